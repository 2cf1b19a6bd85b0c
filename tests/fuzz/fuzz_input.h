// The file a fuzz target writes each input to: one per fuzzing process, removed when it ends.
#pragma once
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace korvane::fuzz {

// "/tmp/korvane-fuzz-<kind>-<pid>.<ext>"; the first call arranges its removal at exit.
inline const std::string& InputPath(const char* kind, const char* ext) {
  static const std::string path =
      std::string("/tmp/korvane-fuzz-") + kind + "-" + std::to_string(getpid()) + "." + ext;
  static const bool removedAtExit = std::atexit([] { std::remove(path.c_str()); }) == 0;
  (void)removedAtExit;
  return path;
}

}  // namespace korvane::fuzz

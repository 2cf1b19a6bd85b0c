// The freeGPS reader (the "gps " box list and the media-data scan) over arbitrary files.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "mp4parse/free_gps.h"

namespace {
// The file each input is written to, one per fuzzing process.
const std::string& InputPath() {
  static const std::string path = "/tmp/korvane-fuzz-freegps-" + std::to_string(getpid()) + ".mp4";
  return path;
}
void RemoveInput() { std::remove(InputPath().c_str()); }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& path = InputPath();
  // The last input's file goes when the run ends.
  static const bool removedAtExit = std::atexit(RemoveInput) == 0;
  (void)removedAtExit;
  std::remove(path.c_str());
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  const std::vector<korvane::GpsFix> fixes = korvane::ReadFreeGps(path);
  if (fixes.size() > korvane::MaxFixes) __builtin_trap();
  korvane::GpsFix fix;
  korvane::DecodeFreeGpsBlock(std::string_view(reinterpret_cast<const char*>(data), size), fix);
  return 0;
}

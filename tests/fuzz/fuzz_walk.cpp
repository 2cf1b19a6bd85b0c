// The box walk, the comment classification and the text-sample reading over arbitrary files.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "mp4parse/binary_stream.h"
#include "mp4parse/mp4_parser.h"

namespace {
// The file each input is written to, one per fuzzing process.
const std::string& InputPath() {
  static const std::string path = "/tmp/korvane-fuzz-walk-" + std::to_string(getpid()) + ".MP4";
  return path;
}
void RemoveInput() { std::remove(InputPath().c_str()); }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& path = InputPath();
  // The last input's file goes when the run ends.
  static const bool removedAtExit = std::atexit(RemoveInput) == 0;
  (void)removedAtExit;
  // A fresh file each time: truncating an existing one makes ext4 flush it to disk.
  std::remove(path.c_str());
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  korvane::Mp4Parser parser;
  const korvane::DataType type = parser.Load(path);
  // What a load reports must be consistent with its lines.
  if (type == korvane::DataTypeNone && !parser.lines.empty()) __builtin_trap();
  if (type == korvane::DataTypeSubtitle && parser.lines.size() != parser.textSampleCount) __builtin_trap();
  for (const std::string& line : parser.lines)
    if (type == korvane::DataTypeSubtitle && line.size() >= korvane::TextSampleBuffer) __builtin_trap();
  return 0;
}

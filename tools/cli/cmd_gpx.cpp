// korvane-cli gpx [--] RECORDING...: one GPX 1.1 document with a track per recording.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/cli/cli_commands.h"
#include "tools/cli/cli_load.h"
#include "tools/cli/cli_text.h"
#include "export/telemetry_text.h"

namespace korvane::cli {

int RunGpx(const std::vector<std::string>& args) {
  // GPX speeds are metres per second by the format: the command has no options, and "--" lets a
  // recording's name start with '-'.
  std::vector<std::string> recordings;
  bool options = true;
  bool wrong = false;
  for (const std::string& a : args) {
    if (options && a == "--")
      options = false;
    else if (options && !a.empty() && a[0] == '-')
      wrong = true;  // an option (anywhere before "--"): gpx knows none
    else
      recordings.push_back(a);
  }
  if (wrong || recordings.empty()) {
    std::fprintf(stderr, "korvane-cli: usage: korvane-cli gpx [--] RECORDING...\n");
    return ExitUsage;
  }
  std::string out = GpxDocumentStart();
  for (const std::string& recording : recordings) {
    LoadedRecording rec;
    if (const int status = LoadRecording(recording, "", rec); status != ExitOk) return status;
    out += GpxTrack(std::filesystem::path(recording).filename().string(), rec.track->samples.data(),
                    rec.FilledSamples(), rec.lines, rec.dataType);
  }
  out += GpxDocumentEnd();
  std::fwrite(out.data(), 1, out.size(), stdout);
  return FinishOutput() ? ExitOk : ExitNoFile;
}

}  // namespace korvane::cli

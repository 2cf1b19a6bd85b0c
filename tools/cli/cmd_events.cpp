// korvane-cli events [--g G] [--brake KMH_PER_S] [--pre-event S] RECORDING...: the events the
// viewer marks (G spikes, hard brakings, an event recording's trigger) as CSV, with the viewer's
// thresholds from the user's settings file unless the options give them.
#include <QDir>
#include <QFile>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/follows_on.h"
#include "core/settings_file.h"
#include "mp4parse/telemetry_events.h"
#include "mp4parse/text_fields.h"
#include "tools/cli/cli_commands.h"
#include "tools/cli/cli_load.h"
#include "tools/cli/cli_text.h"

namespace korvane::cli {

namespace {

constexpr const char* kUsage =
    "korvane-cli: usage: korvane-cli events [--g G] [--brake KMH_PER_S] [--pre-event S] RECORDING...\n";

// The threshold an option sets, or none.
const ThresholdSetting* OptionSetting(const std::string& option) {
  for (const ThresholdSetting& setting : kThresholdSettings)
    if (option == setting.option) return &setting;
  return nullptr;
}

std::string Value(const TelemetryEvent& e) {
  return fields::FormatFixed(e.value, e.kind == EventKind::HardBraking ? 1 : 2);
}

}  // namespace

int RunEvents(const std::vector<std::string>& args) {
  // The viewer's thresholds from the settings file, then the options.
  EventThresholds thresholds = EventThresholdsFrom(ReadSettingsLines(SettingsFilePath()));
  std::vector<std::string> recordings;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (const ThresholdSetting* setting = OptionSetting(a); setting && i + 1 < args.size()) {
      if (!SetThreshold(thresholds, *setting, args[++i])) {
        std::fprintf(stderr, "korvane-cli: %s needs a number from %g to %g, not '%s'\n", a.c_str(), setting->low,
                     setting->high, Printable(args[i]).c_str());
        return ExitUsage;
      }
    } else if (!a.empty() && a[0] != '-') {
      recordings.push_back(a);
    } else {
      std::fputs(kUsage, stderr);
      return ExitUsage;
    }
  }
  if (recordings.empty()) {
    std::fputs(kUsage, stderr);
    return ExitUsage;
  }
  std::string out = "recording,time,kind,value\n";
  for (const std::string& recording : recordings) {
    LoadedRecording rec;
    if (const int status = LoadRecording(recording, "", rec); status != ExitOk) return status;
    const TelemetryTrack& t = *rec.track;
    const bool eventRecording =
        IsTriggeredRecording(QDir::cleanPath(QDir::current().absoluteFilePath(QFile::decodeName(recording.c_str()))),
                             IsEventRecordingName(std::filesystem::path(recording).filename().string()));
    for (const TelemetryEvent& e : DetectEvents(t, t.sampleCount, thresholds, eventRecording)) {
      std::string time = CameraClockAt(t, t.sampleCount, e.sample);
      // Without a clock in the recording: seconds from its start.
      if (time.empty()) time = "+" + fields::FormatFixed(e.sample / 10.0, 1);
      out += CsvField(EscapeName(recording)) + ',' + time + ',' + EventKindName(e.kind) + ',' + Value(e) + '\n';
    }
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  return FinishOutput() ? ExitOk : ExitNoFile;
}

}  // namespace korvane::cli

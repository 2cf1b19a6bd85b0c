#include "tools/cli/cli_load.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include <QFile>

#include "core/follows_on.h"
#include "export/telemetry_text.h"
#include "mp4parse/binary_stream.h"
#include "mp4parse/load_telemetry.h"
#include "mp4parse/nmea_sidecar.h"
#include "mp4parse/sidecar_file.h"
#include "tools/cli/cli_commands.h"
#include "tools/cli/mp4_shape.h"

namespace korvane::cli {

size_t LoadedRecording::FilledSamples() const { return korvane::FilledSamples(dataType, lines.size(), *track); }

std::string Printable(std::string_view text) {
  std::string out;
  for (unsigned char c : text) {
    if (c >= 0x20 && c != 0x7F) {
      out += static_cast<char>(c);
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
    }
  }
  return out;
}

std::optional<int64_t> ClockStartOfName(const std::string& recording) {
  if (const auto name = ParseRecordingName(QFile::decodeName(QByteArray::fromStdString(recording))))
    return name->start;
  return std::nullopt;
}

int LoadRecording(const std::string& recording, const std::string& sidecar, LoadedRecording& out) {
  std::error_code ec;
  if (!std::filesystem::exists(recording, ec)) {
    std::fprintf(stderr, "korvane-cli: %s: File open error (no such file)\n", Printable(recording).c_str());
    return ExitNoFile;
  }
  // A side-car named on the command line must be there and readable; the message names it, not
  // the recording. It is looked at before anything is opened: a FIFO or a link is refused.
  if (!sidecar.empty()) {
    switch (SidecarStateOf(sidecar)) {
      case SidecarState::Usable: break;
      case SidecarState::Missing:
        std::fprintf(stderr, "korvane-cli: %s: File open error (no such side-car file)\n", Printable(sidecar).c_str());
        return ExitNoFile;
      case SidecarState::NotUsable:
      case SidecarState::Unreadable:
        std::fprintf(stderr, "korvane-cli: %s: File open error (side-car file cannot be read)\n",
                     Printable(sidecar).c_str());
        return ExitNoFile;
    }
  }
  Mp4Parser parser;
  bool gpsSeen = false;
  // Another camera's NMEA side-car or acceleration records beside the recording are read with
  // it; the recording itself is still checked below.
  const std::string beside = sidecar.empty() ? FindOtherSidecar(recording) : std::string();
  try {
    out.dataType = LoadTelemetry(recording, sidecar.empty() ? beside : sidecar, parser, out.lines, *out.track, gpsSeen,
                                 ClockStartOfName(recording));
  } catch (const MP4::BinaryStreamException& e) {
    std::fprintf(stderr, "korvane-cli: %s: %s\n", Printable(sidecar.empty() ? recording : sidecar).c_str(), e.what());
    return ExitNoFile;
  } catch (const TelemetryConversionError& e) {
    std::fprintf(stderr, "korvane-cli: %s: G pair '%s' is not hexadecimal\n",
                 Printable(sidecar.empty() ? recording : sidecar).c_str(), Printable(e.Pair()).c_str());
    return ExitBadData;
  }
  // Garbage and recordings cut short are bad input, not recordings without telemetry. With a
  // side-car the recording itself is not read, as in the viewer.
  if (sidecar.empty()) {
    if (const std::string problem = Mp4ShapeProblem(recording); !problem.empty()) {
      std::fprintf(stderr, "korvane-cli: %s: %s\n", Printable(recording).c_str(), problem.c_str());
      return ExitBadData;
    }
  }
  return ExitOk;
}

}  // namespace korvane::cli

// Loading a recording's telemetry: the side-car file when present, else the MP4 itself, then the
// decode into a track.
//
// The viewer keeps its lines and track in its playback channel; it calls
//   LoadTelemetry(channel.mediaPath, channel.sidecarPath, parser, channel.lines, channel.track,
//                 gpsSeen)
// with QString paths given as QFile::encodeName(path).toStdString() (or the LoadChannelTelemetry
// template below, for a channel whose paths are std::string).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "mp4parse/mp4_parser.h"
#include "mp4parse/telemetry_decode.h"
#include "mp4parse/telemetry_types.h"

namespace korvane {

// Largest side-car read: a real one holds a few hundred lines of under a hundred bytes; the rest
// of a larger file is ignored.
inline constexpr uint64_t MaxSidecarBytes = 1u << 20;

struct TelemetryLoadResult {
  DataType dataType = DataTypeNone;
  std::vector<std::string> lines;  // at most MaxKeptLines
  uint64_t lineCount = 0;          // lines found, kept or not
};

// Steps 1 and 2 of a load: the side-car's lines (when something exists at `sidecarPath`;
// `sidecarPath` may be empty) as DataTypeGps without opening the MP4, else Mp4Parser::Load.
// Leaves the lines in `parser.lines` as well. Throws MP4::BinaryStreamException(1) when an
// existing MP4 cannot be opened, or the side-car is no usable one (a link, a FIFO, a folder:
// sidecar_file.h) or cannot be read.
TelemetryLoadResult LoadTelemetryLines(const std::string& mp4Path, const std::string& sidecarPath,
                                       Mp4Parser& parser);

// The whole load: replaces `lines` by the loaded lines (at most MaxKeptLines), decodes them into
// `track` by data type (DataTypeNone leaves the track as the caller left it) and stores the data
// type in track.dataType and the number of lines found in track.sampleCount. Returns the data
// type.
// On MP4::BinaryStreamException nothing is changed. On TelemetryConversionError (a bad G pair)
// `lines` already hold the new lines and `track` what was decoded before the bad line.
// `clockStart` is the camera clock of the recording's start (its name's stamp, seconds counted as
// if UTC) for the forms whose fixes carry the GPS's UTC rather than the camera clock
// (DataTypeFixes, see FillFixTrack); the callers know the recording's name, the loader does not.
DataType LoadTelemetry(const std::string& mp4Path, const std::string& sidecarPath, Mp4Parser& parser,
                       std::vector<std::string>& lines, TelemetryTrack& track, bool& gpsSeen,
                       std::optional<int64_t> clockStart = std::nullopt);

// Decodes `lines` into `track` as LoadTelemetry does for `type` (without storing the type).
void DecodeByType(DataType type, const std::vector<std::string>& lines, TelemetryTrack& track,
                  bool& gpsSeen);

// For a channel with std::string-convertible mediaPath/sidecarPath, std::vector<std::string>
// lines and TelemetryTrack track.
template <class Channel>
DataType LoadChannelTelemetry(Channel& channel, Mp4Parser& parser, bool& gpsSeen) {
  return LoadTelemetry(std::string(channel.mediaPath), std::string(channel.sidecarPath), parser,
                       channel.lines, channel.track, gpsSeen);
}

}  // namespace korvane

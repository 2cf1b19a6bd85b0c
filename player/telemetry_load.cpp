#include "player/telemetry_load.h"

#include "core/follows_on.h"
#include "mp4parse/load_telemetry.h"
#include "platform/file_name_bytes.h"

#include <exception>
#include <optional>

namespace korvane {

LoadedTelemetry ReadTelemetry(const QString& mediaPath, const QString& sidecarPath, const QString& name)
{
    LoadedTelemetry out;
    out.mediaPath = mediaPath;
    out.track = std::make_shared<TelemetryTrack>();
    std::optional<std::int64_t> clockStart;
    if (const auto parsed = ParseRecordingName(name))
        clockStart = parsed->start;
    // A parser of its own: loads of several channels may run at once.
    Mp4Parser parser;
    try {
        LoadTelemetry(EncodeFileNameBytes(mediaPath).toStdString(), EncodeFileNameBytes(sidecarPath).toStdString(),
                      parser, out.lines, *out.track, out.gpsSeen, clockStart);
    } catch (const std::exception& e) {
        out.failure = QString::fromLocal8Bit(e.what());
    } catch (...) {
        out.failure = QStringLiteral("unknown error");
    }
    if (!out.failure.isEmpty()) {
        out.lines.clear();
        out.track->Clear();
        out.gpsSeen = false;
    }
    return out;
}

} // namespace korvane

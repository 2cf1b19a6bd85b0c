#pragma once
// A recording's telemetry read on a worker thread: the window keeps answering while a large or
// hostile file is read. The result is a value handed back to the main thread, which puts it into
// the channel that asked for it only when that channel still plays the same file.
#include <QString>
#include <memory>
#include <string>
#include <vector>

#include "mp4parse/telemetry_types.h"

namespace korvane {

struct LoadedTelemetry {
    QString mediaPath;                      // the file it was read from
    std::vector<std::string> lines;
    std::shared_ptr<TelemetryTrack> track;  // never null
    bool gpsSeen = false;
    QString failure;                        // empty when it could be read
};

// Reads the telemetry of `mediaPath` (and its side-car `sidecarPath`, may be empty); `name` is
// the recording's name on the card, whose stamp is the camera clock of its start. Any thread; a
// file that cannot be read gives empty lines and a cleared track, with the reason in `failure`.
LoadedTelemetry ReadTelemetry(const QString& mediaPath, const QString& sidecarPath, const QString& name);

} // namespace korvane

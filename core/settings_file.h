#pragma once
// The user's settings file <XDG config home>/Korvane/Korvane.conf, a small INI file that the
// viewer and korvane-cli share: [Maps] (the map addresses), [Events] (the event thresholds) and
// [Units] (the speed unit). Keys and section names are compared case-insensitively; "; ..." ends
// a value, lines starting with ';' or '#' are comments.
#include <QHash>
#include <QString>
#include <QStringList>

#include "mp4parse/telemetry_events.h"

namespace korvane {

// The file's path; empty when the system names no configuration folder.
QString SettingsFilePath();

// The file's lines (at most its first MiB); none when it cannot be read.
QStringList ReadSettingsLines(const QString& path);

// Whether a trimmed line opens a section, and which.
bool IsSettingsSection(const QString& trimmed, QString* name);

// key (lower case) -> value (trimmed) of one section.
QHash<QString, QString> SettingsSection(const QStringList& lines, const QString& section);

// The [Events] thresholds of the lines over `thresholds`: a value that is not a number within its
// range is ignored with a warning.
EventThresholds EventThresholdsFrom(const QStringList& lines, EventThresholds thresholds = {});

} // namespace korvane

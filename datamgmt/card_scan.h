#pragma once
// The files of a card that backup copies and clean deletes, the one list both work on.
//
// The camera's own card: every recording of the folder scan, Normal and Event, whether or not
// it got a cell, as bare names. Another camera's card: every file of every moment, its
// channels' recordings and the files the camera wrote beside them (library/camera_moments.h),
// as paths relative to the card folder ("DCIM/Movie/x.MP4"), each once.
#include <QString>
#include <QStringList>
#include <cstdint>

namespace korvane {

struct RecordingCatalogue;

struct CardRecordings {
    QString folder;                      // the card folder, no trailing separator
    QStringList normalFiles, eventFiles; // Normal group's files, Event group's files
    std::uint64_t normalTotalBytes = 0;
    std::uint64_t eventTotalBytes = 0;
    bool listed = false;                 // false: the folder could not be listed
    // The walk stopped at its entry limit: the card holds files that are in no list, so neither
    // a backup nor a clean of it can be complete.
    bool walkCut = false;

    // Normal files first, then Event files: the order the jobs walk.
    QStringList AllNames() const { return normalFiles + eventFiles; }
    std::uint64_t TotalBytes() const { return normalTotalBytes + eventTotalBytes; }
};

// The files of the card a catalogue shows (recordingFolder), from its scan: what the viewer's
// Backup and Clean work on.
CardRecordings CardFilesOf(const RecordingCatalogue& catalogue);

// The job-wide error that makes a backup or a clean of a card whose walk was cut "not completed".
QString WalkCutReason();

// Scans `folder` as the viewer does when it opens it, then CardFilesOf.
CardRecordings ScanCard(const QString& folder);

} // namespace korvane

#pragma once
// Does one recording follow on from another? The one rule continuous play, the route map, the
// export's neighbours and marks and the export itself ask, for the camera's own names and for
// every other camera's form.
//
// A recording's name says its family (the camera's own names, or one of the other cameras'
// forms), its group (the own names' prefix; the other forms' mode group), its channel, the
// folder it lies in and the camera clock of its start. The next recording follows on when all
// of these but the start agree and it starts where its predecessor ends, within
// kFollowTolerance seconds either way. Where the predecessor's length is not known the camera's
// usual length, kUsualRecordingSeconds, stands for it. The camera's own recordings start on a
// one-minute grid: one of them also follows on when it starts a minute after its predecessor
// started, however short the predecessor is (a card of short recordings a minute apart).
#include "core/camera_forms.h"

#include <QString>
#include <QStringView>
#include <optional>

namespace korvane {

inline constexpr qint64 kFollowTolerance = 2;         // seconds
inline constexpr qint64 kUsualRecordingSeconds = 60;  // the camera's own recordings are a minute

struct RecordingName {
    int family = 0;      // 0 the camera's own names, else int(CameraForm)
    QString group;       // the own names' prefix in upper case ("", "G", "H", "P", "PH"); else the
                         // mode group's number
    QChar channel;       // 'F' for the camera's own names
    QString folder;      // the folders above the name as given ("" for a bare name)
    qint64 start = 0;    // camera clock of the start, seconds since 1970 counted as if UTC
    CameraMode mode = CameraMode::Normal;
    bool ownName = false;
};

// The camera's own name ("20230101120000.MP4", "G20230101120000.MP4", any letter case of the
// extension): its prefix and start. Nothing for any other name or an impossible time.
std::optional<RecordingName> ParseOwnName(QStringView fileName);
// Any recording's name, relative to the folder scanned or absolute: the camera's own names
// first, then every other form (with the folders above the name, as the card's walk gives them).
std::optional<RecordingName> ParseRecordingName(QStringView path);

// The rule itself. `previousSeconds` is the predecessor's length in seconds, or a negative
// number when it is not known.
bool FollowsOn(const RecordingName& previous, double previousSeconds, const RecordingName& next);
// The same for two paths; false when either name is of no known form.
bool FollowsOn(QStringView previous, double previousSeconds, QStringView next);

// Whether a recording was made on a trigger and so holds the trigger at the camera's pre-event
// time: the other forms' event, locked, manual, saved and sentry recordings (their mode's group
// is the Event group). The camera's own names, and names of no known form, answer by the
// camera's own rule, `ownRule` (the caller's IsEventRecordingName of the file name); an export
// folder's clip never does, its start is the export's In.
bool IsTriggeredRecording(QStringView path, bool ownRule);

} // namespace korvane

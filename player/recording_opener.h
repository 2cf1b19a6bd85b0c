#pragma once
// Opening recordings: a double click on a cell (after a short delay that lets a second double
// click replace the first), the next recording of continuous play and the open-folder command.
// Opening starts reading the recording's telemetry on a worker thread, launches the kernel in the
// current channel meanwhile and hands over to the controller, which starts the recording once
// the kernel is ready and the telemetry has arrived.
//
//   library.recordingActivated -> RecordingActivated -> (5 x 100 ms) -> OpenRecording
//     -> ReadTelemetry (worker thread) -> telemetryArrived
//     -> LaunchKernel -> PlaybackController::StartWaitReady
#include <QFutureWatcher>
#include <QObject>
#include <QTimer>

#include "library/recording_ref.h"
#include "player/telemetry_load.h"

namespace korvane {

class PlaybackController;
class PlayerHost;
class RecordingLibrary;
struct PlaybackChannel;

class RecordingOpener : public QObject {
    Q_OBJECT
public:
    RecordingOpener(PlaybackController& player, RecordingLibrary& library, PlayerHost& host,
                    QObject* parent = nullptr);

    // Opens a recording in the current channel; true when its kernel was launched. A recording
    // that has gone shows "ファイルが見つかりません!"; one whose telemetry cannot be read plays
    // without telemetry. A cut recording plays its repaired copy, and is refused without one.
    bool OpenRecording(const RecordingRef& ref);
    // True while the telemetry of the recording being opened in `channel` is still read.
    bool TelemetryPendingFor(const PlaybackChannel& channel) const
    {
        return telemetryPending_ && telemetryChannel_ == &channel;
    }
    // Continuous play's prepared partner was loaded with a flag of its own; once it plays, what
    // it found counts as seen.
    void NoteGpsSeen(bool seen) { gpsSeen_ = gpsSeen_ || seen; }
    // File > Open (Ctrl+O): stops playback, asks for a file and opens its folder.
    void OpenFolderCommand();
    // What OpenFolderCommand does once the dialog has given a folder.
    void OpenChosenFolder(const QString& folder);
    // The viewer reset, switch by switch.
    void ResetViewer(bool video, bool maps, bool telemetry, bool buttons, bool grids);

    bool GpsSeen() const { return gpsSeen_; }
    const RecordingRef& Pending() const { return pending_; }
    QTimer& FileRunTimer() { return tmFileRun_; }

public slots:
    // A double click on a recording of the grids.
    void RecordingActivated(const korvane::RecordingRef& ref);

signals:
    // The telemetry of the recording being opened is in its channel (or it could not be read
    // and the channel holds none).
    void telemetryArrived();

private:
    void tmFileRunTimer();
    void PassFinished();
    void StartTelemetryRead(PlaybackChannel& channel, const QString& name);
    void TakeTelemetry();

    PlaybackController& player_;
    RecordingLibrary& library_;
    PlayerHost& host_;
    bool gpsSeen_ = false;
    QFutureWatcher<LoadedTelemetry> telemetryRead_;
    PlaybackChannel* telemetryChannel_ = nullptr;
    bool telemetryPending_ = false;
    QTimer tmFileRun_;
    int fileRunTicks_ = 0;
    RecordingRef pending_;
};

} // namespace korvane

#pragma once
// The clock over the video (plTime): the camera clock of the picture shown, white on grey. It
// shows only while it is wanted (a recording is on screen and Setup > Time is checked) and has
// a clock to show: a recording without a clock leaves no empty box over its picture, and the
// box comes as soon as a clock does. The one home of that rule; the writers of the clock and
// of the wish never show or hide the label themselves.
#include <QLabel>

namespace korvane {

class ClockOverlay : public QLabel {
    Q_OBJECT
public:
    explicit ClockOverlay(QWidget* parent = nullptr);

    // The clock text as shown (empty: no clock here).
    void SetClock(const QString& text);
    // Whether the viewer wants the clock shown at all.
    void SetWanted(bool wanted);
    bool Wanted() const { return wanted_; }

private:
    void Update(bool raiseIfShown);

    bool wanted_ = false;
};

} // namespace korvane

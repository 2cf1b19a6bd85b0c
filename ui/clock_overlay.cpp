#include "ui/clock_overlay.h"

namespace korvane {

ClockOverlay::ClockOverlay(QWidget* parent) : QLabel(parent)
{
    // The clock comes from the card: shown as it stands, never as markup.
    setTextFormat(Qt::PlainText);
    hide();
}

void ClockOverlay::SetClock(const QString& text)
{
    if (this->text() != text)
        setText(text);
    Update(false);
}

void ClockOverlay::SetWanted(bool wanted)
{
    wanted_ = wanted;
    // Wanted again, it goes above the video panels, which may have been raised meanwhile.
    Update(wanted);
}

void ClockOverlay::Update(bool raiseIfShown)
{
    const bool show = wanted_ && !text().isEmpty();
    const bool change = isHidden() == show;
    if (change)
        setVisible(show);
    // Above the video panels, which are native windows too.
    if (show && (change || raiseIfShown))
        raise();
}

} // namespace korvane

#include "CharacterKit/RecordingBarLayout.h"

namespace CharacterKit {

RecordingBarLayout RecordingBarLayout::forElapsed(std::int64_t seconds)
{
    return forBands(seconds >= tenMinutes, seconds >= oneHour);
}

RecordingBarLayout RecordingBarLayout::forBands(bool tenMinutesReached, bool oneHourReached)
{
    const double width = oneHourReached ? barWidthHour : tenMinutesReached ? barWidthTen : barWidthShort;
    RecordingBarLayout layout;
    layout.panelSize = { width + 2 * margin, 90 };
    layout.barRect = Rect(margin, margin, width, barHeight);
    layout.headPeek = headPeekHeight;
    layout.dotCenter = { layout.barRect.minX() + dotInset, layout.barRect.midY() };
    layout.labelOrigin = { layout.dotCenter.x + 3 + gap, layout.barRect.midY() - labelLift };
    layout.stopButtonRect = Rect(
        layout.barRect.maxX() - gap - buttonSize, layout.barRect.midY() - buttonSize / 2, buttonSize, buttonSize);
    layout.notesButtonRect = Rect(layout.stopButtonRect.minX() - gap - buttonSize,
        layout.barRect.midY() - buttonSize / 2, buttonSize, buttonSize);
    return layout;
}

} // namespace CharacterKit

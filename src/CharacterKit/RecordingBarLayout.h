#pragma once

#include <cstdint>

#include "CharacterKit/Geometry.h"

namespace CharacterKit {

// Every rectangle of the recording bar, in the panel's own coordinates from its bottom-left
// corner (y upwards). The bar widens at ten minutes and again at one hour of recording.
struct RecordingBarLayout {
    static constexpr std::int64_t tenMinutes = 600;
    static constexpr std::int64_t oneHour = 3600;
    static constexpr double margin = 10;
    static constexpr double barHeight = 44;
    static constexpr double headPeekHeight = 26;
    static constexpr double barWidthShort = 200;
    static constexpr double barWidthTen = 212;
    static constexpr double barWidthHour = 226;
    static constexpr double dotInset = 14;
    static constexpr double buttonSize = 28;
    static constexpr double gap = 6;
    static constexpr double labelLift = 4;

    Size panelSize;
    Rect barRect;
    double headPeek = 0; // how far the ghost's head peeks out above the bar
    Point dotCenter;
    Point labelOrigin;
    Rect notesButtonRect;
    Rect stopButtonRect;

    // The layout for `seconds` of recording; negative seconds lay out like 0.
    static RecordingBarLayout forElapsed(std::int64_t seconds);
    static RecordingBarLayout forBands(bool tenMinutesReached, bool oneHourReached);

    bool operator==(const RecordingBarLayout&) const = default;
};

} // namespace CharacterKit

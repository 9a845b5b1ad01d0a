#pragma once

#include <string>
#include <string_view>

#include "CharacterKit/Geometry.h"
#include "CharacterKit/PoseTarget.h"
#include "CharacterKit/RecordingBarLayout.h"

namespace CharacterUI {

// The timing curves of the recording bar's entrance, from the scene progress. Every one is 1
// under reduced motion (the glow pulse too).
struct RecordingBarCurves {
    double pop = 1; // vertical scale of the bar and its glow; overshoots above 1 once
    double glowIn = 1; // k: opacity of the glow
    double head = 1; // r1: the head shrinking into the bar and peeking over it
    double texts = 1; // r2: opacity of the bar's items
    double paws = 1; // b: the paws coming in
    double glowPulse = 1; // q: 0.72 ... 1, period 2 s of the clock

    static RecordingBarCurves at(double sceneProgress, double clock, bool reducedMotion);
};

// Where the recording bar's head sits, in the bar scene's own coordinates (y downwards).
struct RecordingBarHead {
    static constexpr double side = 46; // the head's box
    static constexpr double bodyBottom = 41.86; // the body outline's bottom in that box

    double shrink = 1; // uniform scale about the box's bottom centre, 2 ... 1
    CharacterKit::Point centre; // of the unscaled box
    double bottom = 0; // Y: the bottom of the unscaled box

    // `top` and `bottom` are the bar's top and bottom edges (T, U), `midX` its middle.
    static RecordingBarHead place(double head, double top, double bottom, double midX, double headPeek,
        CharacterKit::EdgeSide edgeSide, CharacterKit::Size gaze, double bobY);
};

// The perched scene's settle (a) and paws (b) curves; both 1 under reduced motion.
struct PerchCurves {
    double settle = 1;
    double paws = 1;

    static PerchCurves at(double perchProgress, bool reducedMotion);
};

// The typing bubble's sizes, in points.
namespace BubbleLayout {

inline constexpr double spacing = 2.5; // between the pill and the tail dots
inline constexpr double paddingX = 12;
inline constexpr double paddingY = 9;
inline constexpr double contentHeight = 6.5;
inline constexpr double pillHeight = contentHeight + 2 * paddingY; // 24.5
inline constexpr double largeDot = 7;
inline constexpr double largeDotInset = 11;
inline constexpr double smallDot = 4.5;
inline constexpr double smallDotInset = 5;
inline constexpr double stackHeight = pillHeight + spacing + largeDot + spacing + smallDot; // 41
inline constexpr double barWidth = 3;
inline constexpr double barGap = 3;
inline constexpr double soundBarsWidth = 5 * barWidth + 4 * barGap; // 27
inline constexpr double dotSide = 6.5;
inline constexpr double dotGap = 5.5;
inline constexpr double typingDotsWidth = 3 * dotSide + 2 * dotGap; // 30.5
inline constexpr double labelGap = 5; // between the check mark and the text
inline constexpr double labelPixelSize = 9;

// The label as shown: upper-cased (root locale, full mapping), and when that has 15 or more
// user-perceived characters, its first 13 and "…".
std::string deliveredText(std::string_view deliveredLabel);
// The text after the check mark: "→ " and the label as shown.
std::string arrowText(std::string_view deliveredLabel);

// L = min(1, 0.35 + 0.65 (0.6 energy + 0.4 level)).
double soundLevel(double waveEnergy, double audioLevel);
// The height of bar `i` (0 ... 4) at time `t`: 3.5 ... 3.5 + 9 L.
double soundBarHeight(int i, double level, double t);
// The pulse of typing dot `i` (0 ... 2) at time `t`, 0 ... 1.
double dotPulse(int i, double t);

} // namespace BubbleLayout

} // namespace CharacterUI

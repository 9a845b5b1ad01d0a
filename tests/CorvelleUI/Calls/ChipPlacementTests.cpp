#include <gtest/gtest.h>

#include "CorvelleUI/Calls/ChipPlacement.h"

namespace {

using Support::Rect;

TEST(ChipPlacement, StacksUnderTheAnchorFlipsAboveAtTheBottomAndClampsInsideTheBounds)
{
    const Support::Size chip { 122, 34 };
    const Rect screen { 0, 0, 1280, 800 };
    struct Case {
        const char* what;
        Rect anchor;
        bool onRight;
        int index;
        std::optional<Rect> horizontal;
        std::optional<Rect> vertical;
        Rect expected;
    };
    const std::vector<Case> cases {
        { "first chip under the anchor's right edge", { 500, 400, 300, 100 }, true, 0, screen, screen,
            { 800 - 122 - 8, 400 - 6 - 34, 122, 34 } },
        { "left edge", { 500, 400, 300, 100 }, false, 0, screen, screen, { 508, 360, 122, 34 } },
        // The third chip's top edge is 6 + 2 × 38 = 82 points under the anchor's bottom.
        { "third chip of the stack", { 500, 400, 300, 100 }, true, 2, screen, screen, { 670, 400 - 82 - 34, 122, 34 } },
        // 20 points above the bottom: no room under the anchor, the stack goes above it.
        { "flipped above near the bottom", { 500, 20, 300, 100 }, true, 0, screen, screen,
            { 670, 20 + 100 + 6, 122, 34 } },
        { "flipped stack grows upwards", { 500, 20, 300, 100 }, true, 1, screen, screen,
            { 670, 120 + 6 + 38, 122, 34 } },
        // An anchor at the far right, chip on the left side: still 8 points inside the right edge.
        { "far right, left side", { 1250, 400, 100, 100 }, false, 0, screen, screen, { 1280 - 122 - 8, 360, 122, 34 } },
        { "far left, right side", { -200, 400, 100, 100 }, true, 0, screen, screen, { 8, 360, 122, 34 } },
        // Bounds narrower than the chip plus 16: the right-hand limit wins.
        { "narrow bounds", { 0, 400, 100, 100 }, false, 0, Rect { 0, 0, 100, 800 }, screen,
            { 100 - 122 - 8, 360, 122, 34 } },
        // Flipped above an anchor at the top: its top stays 4 points under the bounds' top.
        { "top clamp", { 500, 10, 300, 780 }, true, 0, screen, screen, { 670, 800 - 34 - 4, 122, 34 } },
        { "no bounds, off screen", { -500, -300, 100, 100 }, false, 3, std::nullopt, std::nullopt,
            { -492, -300 - 6 - 114 - 34, 122, 34 } },
        { "vertical bounds only", { 1250, 20, 100, 100 }, true, 0, std::nullopt, screen, { 1350 - 130, 126, 122, 34 } },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(
            CorvelleUI::ChipPlacement::frame(chip, c.anchor, c.onRight, c.index, c.horizontal, c.vertical), c.expected)
            << c.what;
    }
}

} // namespace

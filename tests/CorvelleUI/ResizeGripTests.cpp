#include "CorvelleUI/ResizeGrip.h"

#include <gtest/gtest.h>

using CharacterKit::Rect;
using CorvelleUI::ResizeGrip;

TEST(ResizeGrip, ResizesAroundTheTopLeftCornerWithTheOffsetOfThePress)
{
    // A 400 × 560 window at (100, 200) (y up: its top edge at 760); pressed 5 in from its
    // bottom-right corner.
    ResizeGrip grip;
    grip.begin(Rect(100, 200, 400, 560), { 495, 205 });
    EXPECT_EQ(grip.anchorTopLeft(), (CharacterKit::Point { 100, 760 }));
    EXPECT_EQ(grip.grabOffset(), (CharacterKit::Size { 5, -5 }));

    struct Case {
        CharacterKit::Point pointer;
        Rect frame;
    };
    const CharacterKit::Size minimum { 400, 560 };
    const std::vector<Case> cases = {
        { { 495, 205 }, Rect(100, 200, 400, 560) }, // no move, no change
        { { 595, 105 }, Rect(100, 100, 500, 660) },
        { { 10, 900 }, Rect(100, 200, 400, 560) }, // up and left of the anchor: the minimum
        { { 5000, -3000 }, Rect(100, -3005, 4905, 3765) }, // far past the screen: nothing clamps
        { { 300, 100 }, Rect(100, 95, 400, 665) }, // width at its minimum, height grown
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.pointer.x) + "," + std::to_string(c.pointer.y));
        const Rect frame = grip.drag(c.pointer, minimum);
        EXPECT_EQ(frame, c.frame);
        EXPECT_EQ(frame.minX(), 100);
        EXPECT_EQ(frame.maxY(), 760) << "the top-left corner stays put";
    }
}

TEST(ResizeGrip, SitsInTheContainersBottomRightCorner)
{
    EXPECT_EQ(ResizeGrip::frameIn(Rect(0, 0, 400, 560)), Rect(382, 0, 18, 18));
}

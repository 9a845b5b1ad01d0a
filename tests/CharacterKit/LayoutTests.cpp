#include <gtest/gtest.h>

#include "CharacterKit/PerchLayout.h"
#include "CharacterKit/RecordingBarLayout.h"
#include "CharacterKit/ShapeHitTest.h"

using CharacterKit::Point;
using CharacterKit::RecordingBarLayout;
using CharacterKit::Rect;
using CharacterKit::Size;
namespace PerchLayout = CharacterKit::PerchLayout;
namespace ShapeHitTest = CharacterKit::ShapeHitTest;

TEST(PerchLayout, SeatsTheGhost32PercentAlongThePanelsTopEdge)
{
    EXPECT_EQ(PerchLayout::perchFrame(Rect(100, 200, 400, 300), Size { 120, 140 }), Rect(168, 364, 120, 140));
    EXPECT_EQ(PerchLayout::perchFrame(Rect(-500, -40, 100, 50), Size { 150, 200 }), Rect(-543, -126, 150, 200));
}

TEST(PerchLayout, TravelsInAnArcThatTakesThePerchSizeAtOnce)
{
    const Rect home(1000, 100, 150, 200);
    const Rect perch(200, 500, 120, 140);
    EXPECT_EQ(PerchLayout::travelFrame(home, perch, 0, false), Rect(1000, 100, 120, 140));
    EXPECT_EQ(PerchLayout::travelFrame(home, perch, 1, false), perch);
    EXPECT_EQ(PerchLayout::travelFrame(home, perch, 1.4, false), perch);
    EXPECT_EQ(PerchLayout::travelFrame(home, perch, -0.3, true), Rect(1000, 100, 120, 140));
    const auto half = PerchLayout::travelFrame(home, perch, 0.5, false);
    EXPECT_DOUBLE_EQ(half.minX(), 600);
    EXPECT_DOUBLE_EQ(half.minY(), 300 + 36);
    const auto halfStill = PerchLayout::travelFrame(home, perch, 0.5, true);
    EXPECT_DOUBLE_EQ(halfStill.minY(), 300);
    EXPECT_EQ(halfStill.size, perch.size);
}

TEST(RecordingBarLayout, LaysOutTheShortBar)
{
    const auto layout = RecordingBarLayout::forElapsed(0);
    EXPECT_EQ(layout.panelSize, (Size { 220, 90 }));
    EXPECT_EQ(layout.barRect, Rect(10, 10, 200, 44));
    EXPECT_EQ(layout.headPeek, 26);
    EXPECT_EQ(layout.dotCenter, (Point { 24, 32 }));
    EXPECT_EQ(layout.labelOrigin, (Point { 33, 28 }));
    EXPECT_EQ(layout.stopButtonRect, Rect(176, 18, 28, 28));
    EXPECT_EQ(layout.notesButtonRect, Rect(142, 18, 28, 28));
    EXPECT_EQ(RecordingBarLayout::forElapsed(-40), layout);
    EXPECT_EQ(RecordingBarLayout::forBands(false, false), layout);
}

TEST(RecordingBarLayout, WidensAtTenMinutesAndAtAnHour)
{
    struct Case {
        std::int64_t seconds;
        double barWidth;
    };
    const Case cases[] = { { 599, 200 }, { 600, 212 }, { 3599, 212 }, { 3600, 226 }, { 400000, 226 } };
    for (const auto& c : cases) {
        const auto layout = RecordingBarLayout::forElapsed(c.seconds);
        EXPECT_EQ(layout.barRect.width(), c.barWidth) << c.seconds;
        EXPECT_EQ(layout.panelSize, (Size { c.barWidth + 20, 90 })) << c.seconds;
        EXPECT_EQ(layout.stopButtonRect.minX(), 10 + c.barWidth - 34) << c.seconds;
        EXPECT_EQ(layout.notesButtonRect.minX(), 10 + c.barWidth - 68) << c.seconds;
        EXPECT_EQ(layout.dotCenter, (Point { 24, 32 }));
    }
    EXPECT_EQ(RecordingBarLayout::forBands(true, true).barRect.width(), 226);
    EXPECT_EQ(RecordingBarLayout::forBands(false, true).barRect.width(), 226);
    EXPECT_EQ(RecordingBarLayout::forBands(true, false).barRect.width(), 212);
}

TEST(ShapeHitTest, HitsTheGhostsEllipseOnly)
{
    const Rect view(0, 0, 150, 200);
    struct Case {
        Point point;
        bool inside;
    };
    const Case cases[] = {
        { { 75, 184 }, true },
        { { 75, 185 }, false },
        { { 15, 100 }, true },
        { { 135, 100 }, true },
        { { 14, 100 }, false },
        { { 75, 100 }, true },
        { { 2, 2 }, false },
        { { 148, 198 }, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShapeHitTest::contains(c.point, view), c.inside) << c.point.x << ", " << c.point.y;
}

TEST(ShapeHitTest, AViewWithoutWidthOrHeightHitsNothing)
{
    EXPECT_FALSE(ShapeHitTest::contains({ 0, 100 }, Rect(0, 0, 0, 200)));
    EXPECT_FALSE(ShapeHitTest::contains({ 75, 0 }, Rect(0, 0, 150, 0)));
    EXPECT_FALSE(ShapeHitTest::contains({ 0, 0 }, Rect(0, 0, -10, -10)));
}

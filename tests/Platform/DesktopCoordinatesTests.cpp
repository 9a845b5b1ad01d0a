#include "Platform/DesktopCoordinates.h"

#include <gtest/gtest.h>

namespace PlatformTests {
namespace {

using CharacterKit::Point;
using CharacterKit::Rect;
using Platform::DesktopCoordinates;

// Two screens side by side in Qt's coordinates: the main one (1920 × 1080) on the left, a taller
// one (1280 × 1440) on its right whose top lies 200 pixels above the main screen's
// and whose bottom lies 160 below it.
TEST(DesktopCoordinates, ConvertsBetweenTopLeftScreensAndTheMainScreensBottomLeft)
{
    const DesktopCoordinates coordinates(QRect(0, 200, 1920, 1080));

    struct Case {
        QRectF screen;
        Rect desktop;
    };
    for (const auto& [screen, desktop] : {
             Case { QRectF(0, 200, 1920, 1080), Rect(0, 0, 1920, 1080) }, // the main screen itself
             Case { QRectF(1920, 0, 1280, 1440), Rect(1920, -160, 1280, 1440) }, // the second screen
             Case { QRectF(1770, 1080, 150, 200), Rect(1770, 0, 150, 200) }, // a panel at the main's bottom right
             Case { QRectF(-100, 300, 150, 200), Rect(-100, 780, 150, 200) }, // hanging off the left edge
             Case { QRectF(2000, 1300, 150, 200), Rect(2000, -220, 150, 200) }, // below the main's bottom edge
         }) {
        EXPECT_EQ(coordinates.toDesktop(screen), desktop);
        EXPECT_EQ(coordinates.toScreen(desktop), screen);
    }
    EXPECT_EQ(coordinates.toDesktop(QPointF(0, 1280)), (Point { 0, 0 }));
    EXPECT_EQ(coordinates.toDesktop(QPointF(2500.5, 100)), (Point { 2500.5, 1180 }));
    EXPECT_EQ(coordinates.toScreen(Point { 2500.5, 1180 }), QPointF(2500.5, 100));

    // With the main screen on the right, points left of it have negative x.
    const DesktopCoordinates rightMain(QRect(1280, 0, 1920, 1080));
    EXPECT_EQ(rightMain.toDesktop(QRectF(0, 56, 1280, 1024)), Rect(-1280, 0, 1280, 1024));
    EXPECT_EQ(rightMain.toScreen(Rect(-1280, 0, 1280, 1024)), QRectF(0, 56, 1280, 1024));
}

} // namespace
} // namespace PlatformTests

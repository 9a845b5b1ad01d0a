#include "CorvelleUI/BalloonPlacement.h"

#include <gtest/gtest.h>

#include "CharacterKit/FakeGhostDesktop.h"

using CorvelleUI::BalloonAnchor;
using Support::Point;
using Support::Rect;
using Support::Screen;
using Support::Size;
namespace BalloonPlacement = CorvelleUI::BalloonPlacement;

namespace {

// A 1280 × 1024 screen whose top 30 points are taken by a panel.
const Screen mainScreen { Rect(0, 0, 1280, 1024), Rect(0, 0, 1280, 994) };
const Screen rightScreen { Rect(1280, 0, 1920, 1080), Rect(1280, 0, 1920, 1080) };

struct PlacementCase {
    const char* name;
    Size size;
    BalloonAnchor anchor;
    std::vector<Screen> screens;
    std::optional<Screen> main;
    Point expected;
};

} // namespace

TEST(BalloonPlacement, PutsTheBalloonBesideTheGhostWithinTheScreenItMeets)
{
    const std::vector<PlacementCase> cases {
        { "docked left, room everywhere", { 280, 100 }, { Rect(100, 200, 150, 200), false }, { mainScreen }, mainScreen,
            { 108, 406 } },
        { "docked right, room everywhere", { 280, 100 }, { Rect(1000, 200, 150, 200), true }, { mainScreen },
            mainScreen, { 1000 + 150 - 280 - 8, 406 } },
        { "docked left at x = 0: the left limit", { 280, 100 }, { Rect(-20, 200, 150, 200), false }, { mainScreen },
            mainScreen, { 8, 406 } },
        { "docked right at the right edge: the right limit", { 280, 100 }, { Rect(1200, 200, 150, 200), true },
            { mainScreen }, mainScreen, { 1280 - 280 - 8, 406 } },
        { "near the top: 4 below the visible frame's top", { 280, 100 }, { Rect(100, 850, 150, 200), false },
            { mainScreen }, mainScreen, { 108, 994 - 100 - 4 } },
        { "wider than the screen less 16: the right limit wins", { 1300, 60 }, { Rect(100, 200, 150, 200), false },
            { mainScreen }, mainScreen, { 1280 - 1300 - 8, 406 } },
        { "spanning two screens: the first in the list sets the limits", { 280, 100 },
            { Rect(1250, 200, 150, 200), true }, { rightScreen, mainScreen }, mainScreen, { 1280 + 8, 406 } },
        { "spanning two screens, the other order", { 280, 100 }, { Rect(1250, 200, 150, 200), true },
            { mainScreen, rightScreen }, mainScreen, { 1280 - 280 - 8, 406 } },
        { "on no screen: the main screen's limits", { 280, 100 }, { Rect(5000, 200, 150, 200), false },
            { mainScreen, rightScreen }, mainScreen, { 1280 - 280 - 8, 406 } },
        { "no screen at all: unclamped", { 280, 100 }, { Rect(5000, 5000, 150, 200), false }, {}, std::nullopt,
            { 5008, 5206 } },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BalloonPlacement::beside(c.size, c.anchor, c.screens, c.main), c.expected) << c.name;
    }
}

TEST(BalloonPlacement, CentresAPanelWithoutAGhostOnTheMainScreensVisibleFrame)
{
    EXPECT_EQ(BalloonPlacement::centred({ 300, 100 }, mainScreen), (Point { 490, 447 }));
    EXPECT_EQ(BalloonPlacement::centred({ 300, 100 }, std::nullopt), (Point {}));
}

// A balloon that would cover an open panel goes above it, or below it when there is no room
// above; one that covers nothing stays.
TEST(BalloonPlacement, KeepsABalloonClearOfThePanelsOpenBesideIt)
{
    const Rect visible = mainScreen.visibleFrame; // up to y 994
    struct ClearCase {
        const char* name;
        Point origin;
        std::vector<Rect> taken;
        Point expected;
    };
    const Size size { 280, 100 };
    const std::vector<ClearCase> cases {
        { "nothing open", { 108, 406 }, {}, { 108, 406 } },
        { "a panel elsewhere", { 108, 406 }, { Rect(600, 400, 300, 200) }, { 108, 406 } },
        { "touching edges only", { 108, 406 }, { Rect(108, 306, 300, 100) }, { 108, 406 } },
        { "over the recovery panel: 6 above it", { 108, 406 }, { Rect(60, 380, 340, 160) }, { 108, 546 } },
        { "over two stacked panels: above both", { 108, 406 }, { Rect(60, 380, 340, 160), Rect(100, 540, 300, 120) },
            { 108, 666 } },
        { "no room above: 6 below it", { 108, 800 }, { Rect(60, 780, 340, 150) }, { 108, 674 } },
        { "no room either way: kept 4 below the top", { 108, 406 }, { Rect(0, 0, 1280, 994) }, { 108, 890 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Point at = BalloonPlacement::clearOf(c.origin, size, c.taken, visible);
        EXPECT_DOUBLE_EQ(at.x, c.expected.x);
        EXPECT_DOUBLE_EQ(at.y, c.expected.y);
    }
    // No screen: above, without a limit.
    const Point unlimited = BalloonPlacement::clearOf({ 0, 0 }, size, { Rect(0, 50, 300, 2000) }, std::nullopt);
    EXPECT_DOUBLE_EQ(unlimited.y, 2056);
}

TEST(BalloonPlacement, OpensAPanelBesideTheGhostOnTheSideFacingItsScreensMiddle)
{
    CharacterKit::FakeScreens screens;
    screens.list = { mainScreen, rightScreen };
    using BalloonPlacement::CentreIn;
    const struct {
        const char* name;
        std::optional<Rect> anchor;
        CentreIn centre;
        const Support::ScreenList* screens;
        Rect expected;
    } cases[] = {
        { "left half: to the ghost's right", Rect(100, 300, 150, 200), CentreIn::visibleFrame, &screens,
            Rect(262, 200, 400, 400) },
        { "right half: to the ghost's left", Rect(1000, 300, 150, 200), CentreIn::visibleFrame, &screens,
            Rect(588, 200, 400, 400) },
        { "on the second screen: its limits", Rect(3000, 300, 150, 200), CentreIn::visibleFrame, &screens,
            Rect(2588, 200, 400, 400) },
        { "near the top: 8 below the visible frame's top", Rect(100, 900, 150, 100), CentreIn::wholeFrame, &screens,
            Rect(262, 994 - 400 - 8, 400, 400) },
        { "near the left edge: 8 inside the frame", Rect(-500, 300, 150, 200), CentreIn::visibleFrame, &screens,
            Rect(8, 200, 400, 400) },
        { "no screen at all: 12 right of the ghost", Rect(100, 300, 150, 200), CentreIn::visibleFrame, nullptr,
            Rect(262, 200, 400, 400) },
        { "no ghost: centred in the visible frame", std::nullopt, CentreIn::visibleFrame, &screens,
            Rect(440, 297, 400, 400) },
        { "no ghost: centred in the whole frame", std::nullopt, CentreIn::wholeFrame, &screens,
            Rect(440, 312, 400, 400) },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BalloonPlacement::panelBesideGhost({ 400, 400 }, c.anchor, c.screens, c.centre), c.expected)
            << c.name;
    }
}

TEST(BalloonPlacement, APanelBesideTheGhostGoesAboveOrBelowOrShrinksWhereItsSideHasNoRoomAndNeverCoversIt)
{
    CharacterKit::FakeScreens screens;
    screens.list = { { Rect(0, 0, 900, 600), Rect(0, 0, 900, 600) } };
    using BalloonPlacement::BesideGhost;
    BesideGhost shrinking;
    shrinking.smallest = Size { 300, 300 };
    const struct {
        const char* name;
        Rect anchor;
        BesideGhost rule;
        Rect expected;
    } cases[] = {
        { "a wide ghost low on the screen: above it, centred on it", Rect(100, 50, 700, 100), {},
            Rect(250, 162, 400, 400) },
        { "a wide ghost high on the screen: below it", Rect(100, 480, 700, 100), {}, Rect(250, 68, 400, 400) },
        { "a ghost in the middle, room nowhere: narrower on the free side", Rect(395, 250, 110, 100), shrinking,
            Rect(517, 100, 892 - 517, 400) },
        { "a panel that keeps its size and fits nowhere: where it covers least", Rect(395, 250, 110, 100), {},
            Rect(492, 100, 400, 400) },
    };
    for (const auto& c : cases) {
        const Rect frame
            = BalloonPlacement::panelBesideGhost({ 400, 400 }, c.anchor, &screens, BalloonPlacement::CentreIn::visibleFrame, c.rule);
        EXPECT_EQ(frame, c.expected) << c.name;
    }
}

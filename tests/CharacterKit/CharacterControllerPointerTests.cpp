#include <cmath>

#include <gtest/gtest.h>

#include "CharacterKit/CharacterController.h"
#include "CharacterKit/RecordingBarLayout.h"
#include "GhostFixture.h"

// The suite compiles a few files to an object; this file's helpers keep their own names.
namespace CharacterControllerPointerTests {

using AppCore::Activity;
using AppCore::CharacterState;
using AppCore::Mood;
using CharacterKit::CharacterController;
using CharacterKit::OneShotKind;
using CharacterKit::Point;
using CharacterKit::RecordingBarLayout;
using CharacterKit::Rect;
using CharacterKit::ScreenEdge;
using CharacterKit::Testing::GhostFixture;
using CharacterKit::Testing::ghostSize;
using CharacterKit::Testing::mainScreen;

namespace {

std::optional<OneShotKind> runningShot(const CharacterController& controller)
{
    const auto& shot = controller.engine().shot;
    return shot ? std::optional(shot->kind) : std::nullopt;
}

Point centreOf(const Rect& r)
{
    return { r.midX(), r.midY() };
}

void click(CharacterController& controller, Point p, int count)
{
    controller.mouseDown(p);
    controller.mouseUp(p, count);
}

struct Counts {
    int doubles = 0;
    int triples = 0;
    int notes = 0;
    int stops = 0;
    int bodies = 0;
    int heads = 0;
};

void countCallbacks(CharacterController& controller, Counts& counts, bool withTriple)
{
    controller.onDoubleClick = [&counts] { ++counts.doubles; };
    if (withTriple)
        controller.onTripleClick = [&counts] { ++counts.triples; };
}

// A shown ghost whose recording bar is complete: the panel is the bar's 220 x 90.
void completeTheBar(GhostFixture& f)
{
    f.show();
    f.controller->render(CharacterState(Activity::recording, Mood::neutral, 0, 0));
    ASSERT_TRUE(f.tickUntil([&] { return f.controller->frame().sceneProgress == 1; }));
    f.tick();
    ASSERT_EQ(f.panel().frame().size, RecordingBarLayout::forElapsed(0).panelSize);
}

// A point of the bar layout (origin at the bar panel's bottom left) on the screen, for a
// complete bar drawn at scale 1 with no rise.
Point onBar(const GhostFixture& f, Point inLayout)
{
    const Rect r = f.panels->made.back()->frame();
    return { r.minX() + inLayout.x, r.minY() + inLayout.y };
}

} // namespace

// Pressing and dragging

TEST(CharacterControllerPointer, StartsADragOnlyPastFourPointsAlongAnAxis)
{
    struct Case {
        const char* name;
        Point offset;
        bool drags;
    };
    const Case cases[] = {
        { "4 points right", { 4, 0 }, false },
        { "4 points down", { 0, -4 }, false },
        { "4 points both ways", { -4, 4 }, false },
        { "4.01 points right", { 4.01, 0 }, true },
        { "4.01 points left", { -4.01, 0 }, true },
        { "4.01 points up", { 0, 4.01 }, true },
        { "4.01 points down", { 0, -4.01 }, true },
    };
    for (const auto& c : cases) {
        GhostFixture f;
        f.show();
        const Rect home = f.panel().frame();
        const Point press = centreOf(home);
        f.controller->mouseDown(press);
        EXPECT_TRUE(f.controller->talkArmed());
        f.controller->mouseDragged({ press.x + c.offset.x, press.y + c.offset.y });
        EXPECT_EQ(f.controller->dragging(), c.drags) << c.name;
        EXPECT_EQ(f.controller->talkArmed(), !c.drags) << c.name;
        if (c.drags) {
            EXPECT_EQ(runningShot(*f.controller), OneShotKind::grip) << c.name;
            EXPECT_EQ(f.panel().frame().origin, (Point { home.minX() + c.offset.x, home.minY() + c.offset.y }))
                << c.name;
        } else {
            EXPECT_EQ(f.panel().frame(), home) << c.name;
        }
    }
}

TEST(CharacterControllerPointer, RefusesADragWhilePerchedOrBesideTheLiveCallPanelAndTakesTheReleaseAsAClick)
{
    for (const char* name : { "perched", "beside the live-call panel" }) {
        GhostFixture f;
        f.show();
        if (std::string(name) == "perched")
            f.controller->beginPerch(Rect(400, 200, 420, 520));
        else
            f.controller->setCallPanelRect(Rect(900, 100, 400, 600));
        const Rect home = f.panel().frame();
        const Point press = centreOf(home);
        f.controller->mouseDown(press);
        f.controller->mouseDragged({ press.x - 50, press.y });
        EXPECT_FALSE(f.controller->dragging()) << name;
        EXPECT_EQ(f.panel().frame(), home) << name;
        f.controller->mouseUp({ press.x - 50, press.y }, 1);
        EXPECT_EQ(runningShot(*f.controller), OneShotKind::shy) << name << ": poked";
        EXPECT_EQ(f.controller->pokeGate().counter, 1) << name;
        EXPECT_FALSE(f.controller->talkArmed());
    }
}

TEST(CharacterControllerPointer, KeepsADraggedPanelInsideTheVisibleFrameVerticallyButNotSideways)
{
    GhostFixture f;
    f.show();
    const Rect home = f.panel().frame();
    const Point press = centreOf(home);
    f.controller->mouseDown(press);
    f.controller->mouseDragged({ press.x - 300, press.y + 1000 });
    EXPECT_EQ(f.panel().frame().origin, (Point { home.minX() - 300, mainScreen.visibleFrame.maxY() - 200 }));
    f.controller->mouseDragged({ press.x - 50, press.y - 1000 });
    EXPECT_EQ(f.panel().frame().origin, (Point { home.minX() - 50, mainScreen.visibleFrame.minY() }));
}

TEST(CharacterControllerPointer, WithoutAPanelPressAndDragDoNothing)
{
    GhostFixture f;
    f.controller->mouseDown({ 10, 10 });
    EXPECT_FALSE(f.controller->talkArmed());
    f.controller->mouseDragged({ 100, 10 });
    EXPECT_FALSE(f.controller->dragging());
    f.controller->mouseUp({ 100, 10 }, 1);
    EXPECT_EQ(f.controller->pokeGate().counter, 0) << "no press armed the click";
}

// Docking and flinging

namespace {

// Drags the shown ghost by `dx` with a last segment of (`vx`, `vy`) points per second over
// 0.05 s, then releases it.
void throwGhost(GhostFixture& f, double dx, double vx, double vy)
{
    const Rect home = f.panel().frame();
    const Point press = centreOf(home);
    f.clock = 0;
    f.controller->mouseDown(press);
    const Point via { press.x + dx - vx * 0.05, press.y - vy * 0.05 };
    f.controller->mouseDragged(via);
    ASSERT_TRUE(f.controller->dragging());
    f.clock = 0.05;
    const Point end { press.x + dx, press.y };
    f.controller->mouseDragged(end);
    f.controller->mouseUp(end, 1);
}

} // namespace

TEST(CharacterControllerPointer, DocksADroppedGhostWithin150PointsOfAnEdgeAndLetsItFloatFurtherIn)
{
    const Rect vis = mainScreen.visibleFrame;
    struct Case {
        const char* name;
        double centreX; // of the dropped panel
        bool docked;
        ScreenEdge edge;
    };
    const Case cases[] = {
        { "149 points from the right", vis.maxX() - 149, true, ScreenEdge::right },
        { "151 points from the right", vis.maxX() - 151, false, ScreenEdge::right },
        { "149 points from the left", vis.minX() + 149, true, ScreenEdge::left },
        { "151 points from the left", vis.minX() + 151, false, ScreenEdge::right },
        { "in the middle", vis.midX(), false, ScreenEdge::right },
    };
    for (const auto& c : cases) {
        GhostFixture f;
        f.show();
        const double dx = c.centreX - f.panel().frame().midX();
        const double vy = -600;
        throwGhost(f, dx, 0, vy);
        EXPECT_DOUBLE_EQ(f.panel().frame().midX(), c.centreX) << c.name;
        EXPECT_EQ(f.controller->docked(), c.docked) << c.name;
        EXPECT_EQ(f.controller->edge(), c.edge) << c.name;
        EXPECT_FALSE(f.controller->dragging()) << c.name;
        if (c.docked) {
            EXPECT_EQ(runningShot(*f.controller), OneShotKind::grip) << c.name << ": no landing";
        } else {
            EXPECT_EQ(runningShot(*f.controller), OneShotKind::land) << c.name;
            // The landing's strength follows the vertical release speed.
            const double releaseVy = (0 - (-vy * 0.05)) / 0.05;
            EXPECT_DOUBLE_EQ(f.controller->engine().shotAmp, std::min(std::abs(releaseVy) / 1200, 1.0)) << c.name;
        }
    }
}

TEST(CharacterControllerPointer, AFastThrowIntoAnEdgeKicksThePeekInProportionToItsSpeed)
{
    struct Case {
        const char* name;
        double vx;
        bool reduced;
    };
    const Case cases[] = {
        { "2000 points per second", -2000, false },
        { "800 points per second", -800, false },
        { "100 points per second", -100, false },
        { "2000 under reduced motion", -2000, true },
    };
    for (const auto& c : cases) {
        GhostFixture f(c.reduced);
        f.show();
        const double before = f.controller->engine().peekS.velocity;
        // Dropped with its centre 20 points from the left side of the visible frame.
        throwGhost(f, 20 - f.panel().frame().midX(), c.vx, 0);
        ASSERT_EQ(f.controller->edge(), ScreenEdge::left) << c.name;
        const double segmentVx = (c.vx * 0.05) / 0.05;
        const double kick = c.reduced ? 0 : -std::min(std::abs(segmentVx) / 400, 3.0);
        EXPECT_DOUBLE_EQ(f.controller->engine().peekS.velocity - before, kick) << c.name;
    }
    // The table's figures.
    EXPECT_EQ(-std::min(2000.0 / 400, 3.0), -3);
    EXPECT_EQ(-std::min(800.0 / 400, 3.0), -2);
}

TEST(CharacterControllerPointer, DockedAtTheLeftTheGhostSlidesToTheLeftEdge)
{
    GhostFixture f;
    f.show();
    throwGhost(f, 20 - f.panel().frame().midX(), 0, 0);
    ASSERT_EQ(f.controller->edge(), ScreenEdge::left);
    EXPECT_FALSE(f.controller->isDockedRight());
    f.tick();
    const double peek = f.controller->frame().peek;
    f.tick();
    EXPECT_EQ(f.panel().frame().minX(), mainScreen.frame.minX() - (1 - (0.72 * std::min(peek, 1.0) + 0.28)) * 150);
}

TEST(CharacterControllerPointer, ReanchorsTheRecordingSceneWhereTheBarWasDropped)
{
    GhostFixture f;
    completeTheBar(f);
    const Rect bar = f.panel().frame();
    const Point press = onBar(f, { 60, 30 });
    f.controller->mouseDown(press);
    f.controller->mouseDragged({ press.x - 300, press.y + 100 });
    f.controller->mouseUp({ press.x - 300, press.y + 100 }, 1);
    const Rect dropped = f.panel().frame();
    EXPECT_EQ(dropped.origin, (Point { bar.minX() - 300, bar.minY() + 100 }));
    const double rise = 28 * f.controller->frame().sceneProgress;
    EXPECT_EQ(f.controller->sceneAnchor(), (Point { dropped.midX(), dropped.minY() - rise }));
}

// Clicks

TEST(CharacterControllerPointer, ThreeQuickClicksWithoutATripleActionGiveOnePokeAndOneDoubleClick)
{
    GhostFixture f;
    f.show();
    Counts counts;
    countCallbacks(*f.controller, counts, false);
    const Point p = centreOf(f.panel().frame());
    click(*f.controller, p, 1);
    click(*f.controller, p, 2);
    click(*f.controller, p, 3);
    EXPECT_EQ(f.controller->pokeGate().counter, 1) << "the third click's poke falls in the cooldown";
    EXPECT_EQ(counts.doubles, 1);
    EXPECT_EQ(f.timers->pendingCount(), 0u);
}

TEST(CharacterControllerPointer, WithATripleActionTheDoubleClickWaitsAndATripleClickCancelsIt)
{
    {
        GhostFixture f;
        f.show();
        Counts counts;
        countCallbacks(*f.controller, counts, true);
        const Point p = centreOf(f.panel().frame());
        click(*f.controller, p, 1);
        click(*f.controller, p, 2);
        EXPECT_EQ(counts.doubles, 0);
        EXPECT_TRUE(f.controller->hasPendingDoubleClick());
        click(*f.controller, p, 3);
        EXPECT_EQ(counts.triples, 1);
        EXPECT_FALSE(f.controller->hasPendingDoubleClick());
        f.timers->advance(5);
        EXPECT_EQ(counts.doubles, 0);
        EXPECT_EQ(f.controller->pokeGate().counter, 1);
    }
    {
        GhostFixture f;
        f.show();
        Counts counts;
        countCallbacks(*f.controller, counts, true);
        f.timers->interval = 0.5;
        click(*f.controller, centreOf(f.panel().frame()), 2);
        f.timers->advance(0.49);
        EXPECT_EQ(counts.doubles, 0);
        f.timers->advance(0.02);
        EXPECT_EQ(counts.doubles, 1) << "after the system's double-click interval";
        EXPECT_FALSE(f.controller->hasPendingDoubleClick());
    }
    {
        GhostFixture f;
        f.show();
        Counts counts;
        countCallbacks(*f.controller, counts, true);
        f.controller->doubleClickDeferralForTest = 0.1;
        click(*f.controller, centreOf(f.panel().frame()), 2);
        f.timers->advance(0.1);
        EXPECT_EQ(counts.doubles, 1) << "the test's wait replaces the system's";
    }
}

TEST(CharacterControllerPointer, ARightClickHideOrDragCancelsAPendingDoubleClick)
{
    struct Case {
        const char* name;
        void (*cancel)(GhostFixture&);
    };
    const Case cases[] = {
        { "right click",
            [](GhostFixture& f) {
                f.controller->quickMenuProvider = [] { return std::make_shared<CharacterKit::QuickMenu>(); };
                f.controller->rightMouseDown({ { 5, 6 } });
            } },
        { "hide", [](GhostFixture& f) { f.controller->hide(); } },
        { "drag",
            [](GhostFixture& f) {
                const Point p = centreOf(f.panel().frame());
                f.controller->mouseDown(p);
                f.controller->mouseDragged({ p.x, p.y + 10 });
            } },
    };
    for (const auto& c : cases) {
        GhostFixture f;
        f.show();
        Counts counts;
        countCallbacks(*f.controller, counts, true);
        click(*f.controller, centreOf(f.panel().frame()), 2);
        ASSERT_TRUE(f.controller->hasPendingDoubleClick());
        c.cancel(f);
        EXPECT_FALSE(f.controller->hasPendingDoubleClick()) << c.name;
        f.timers->advance(5);
        EXPECT_EQ(counts.doubles, 0) << c.name;
    }
}

TEST(CharacterControllerPointer, ARightClickPopsUpTheProvidersMenuAtTheEvent)
{
    GhostFixture f;
    f.controller->rightMouseDown({ { 1, 1 } }); // no provider, no panel: nothing
    auto menu = std::make_shared<CharacterKit::QuickMenu>();
    int built = 0;
    f.controller->quickMenuProvider = [&] {
        ++built;
        return menu;
    };
    f.controller->rightMouseDown({ { 1, 1 } });
    EXPECT_EQ(built, 1) << "built even without a panel, as the provider is asked first";
    f.show();
    f.controller->rightMouseDown({ { 1300, 400 } });
    ASSERT_EQ(f.panel().menusShown.size(), 1u);
    EXPECT_EQ(f.panel().menusShown[0], menu.get());
    EXPECT_EQ(f.panel().menuLocations[0], (Point { 1300, 400 }));
}

TEST(CharacterControllerPointer, DuringACallRecordingAClickGoesToTheHeadActionBeforeAPoke)
{
    GhostFixture f;
    f.show();
    f.controller->setCallRecordingActive(true);
    bool handled = false;
    int heads = 0;
    f.controller->onHeadTapped = [&] {
        ++heads;
        return handled;
    };
    const Point p = centreOf(f.panel().frame());
    click(*f.controller, p, 1);
    EXPECT_EQ(heads, 1);
    EXPECT_EQ(f.controller->pokeGate().counter, 1) << "not handled: poked";
    handled = true;
    f.clock = 20;
    click(*f.controller, p, 1);
    EXPECT_EQ(heads, 2);
    EXPECT_EQ(f.controller->pokeGate().counter, 1) << "handled: no poke";
}

// The recording bar's targets

TEST(CharacterControllerPointer, TheCompleteBarsButtonsHeadAndBodyAreTargets)
{
    const auto layout = RecordingBarLayout::forElapsed(0);
    const Point notes { layout.notesButtonRect.midX(), layout.notesButtonRect.midY() };
    const Point stop { layout.stopButtonRect.midX(), layout.stopButtonRect.midY() };
    const Point head { layout.barRect.midX(), layout.barRect.maxY() + layout.headPeek / 2 };
    // On the bar, just right of the head's column.
    const Point besideHead { layout.barRect.midX() + 20, layout.barRect.maxY() - 1 };
    const Point body { layout.barRect.minX() + 40, layout.barRect.midY() };
    struct Case {
        const char* name;
        Point where;
        int count;
        Counts expected;
        std::int64_t pokes;
        std::optional<OneShotKind> shot;
    };
    const Case cases[] = {
        { "notes, one click", notes, 1, { .notes = 1 }, 0, std::nullopt },
        { "stop, one click", stop, 1, { .stops = 1 }, 0, std::nullopt },
        { "stop, a double click", stop, 2, {}, 0, std::nullopt },
        { "notes, a triple click", notes, 3, {}, 0, std::nullopt },
        { "head, one click, not handled", head, 1, { .heads = 1 }, 0, OneShotKind::shy },
        { "head, a double click (deferred, as a triple action exists)", head, 2, { .doubles = 1 }, 0, std::nullopt },
        { "head, a triple click", head, 3, { .triples = 1 }, 0, std::nullopt },
        { "beside the head, on the bar", besideHead, 1, { .bodies = 1 }, 1, OneShotKind::shy },
        { "body, one click, not handled", body, 1, { .bodies = 1 }, 1, OneShotKind::shy },
    };
    for (const auto& c : cases) {
        GhostFixture f;
        completeTheBar(f);
        Counts counts;
        f.controller->onDoubleClick = [&] { ++counts.doubles; };
        f.controller->onTripleClick = [&] { ++counts.triples; };
        f.controller->onNotesTapped = [&] { ++counts.notes; };
        f.controller->onStopTapped = [&] { ++counts.stops; };
        f.controller->onBarBodyTapped = [&] {
            ++counts.bodies;
            return false;
        };
        f.controller->onHeadTapped = [&] {
            ++counts.heads;
            return false;
        };
        const auto shotBefore = f.controller->engine().shot;
        click(*f.controller, onBar(f, c.where), c.count);
        f.timers->advance(1);
        EXPECT_EQ(counts.notes, c.expected.notes) << c.name;
        EXPECT_EQ(counts.stops, c.expected.stops) << c.name;
        EXPECT_EQ(counts.heads, c.expected.heads) << c.name;
        EXPECT_EQ(counts.bodies, c.expected.bodies) << c.name;
        EXPECT_EQ(counts.doubles, c.expected.doubles) << c.name;
        EXPECT_EQ(counts.triples, c.expected.triples) << c.name;
        EXPECT_EQ(f.controller->pokeGate().counter, c.pokes) << c.name;
        if (c.shot)
            EXPECT_EQ(runningShot(*f.controller), c.shot) << c.name;
        else
            EXPECT_EQ(f.controller->engine().shot, shotBefore) << c.name;
    }
}

TEST(CharacterControllerPointer, AHeadClickWithoutAHeadActionMakesTheGhostShy)
{
    GhostFixture f;
    completeTheBar(f);
    const auto layout = RecordingBarLayout::forElapsed(0);
    click(*f.controller, onBar(f, { layout.barRect.midX(), layout.barRect.maxY() + 5 }), 1);
    EXPECT_EQ(runningShot(*f.controller), OneShotKind::shy);
    EXPECT_EQ(f.controller->pokeGate().counter, 0);
}

TEST(CharacterControllerPointer, AHandledBodyClickDoesNotPoke)
{
    GhostFixture f;
    completeTheBar(f);
    f.controller->onBarBodyTapped = [] { return true; };
    click(*f.controller, onBar(f, { 30, 30 }), 1);
    EXPECT_EQ(f.controller->pokeGate().counter, 0);
}

TEST(CharacterControllerPointer, ABarThatIsNotCompleteHasNoTargets)
{
    GhostFixture f;
    f.show();
    f.controller->render(CharacterState(Activity::recording, Mood::neutral, 0, 0));
    f.ticks(5);
    ASSERT_LT(f.controller->frame().sceneProgress, 0.999);
    int stops = 0;
    f.controller->onStopTapped = [&] { ++stops; };
    const auto layout = RecordingBarLayout::forElapsed(0);
    const Rect r = f.panel().frame();
    // Where the stop button will be, once the bar is complete.
    click(*f.controller, { r.minX() + layout.stopButtonRect.midX(), r.minY() + layout.stopButtonRect.midY() }, 1);
    EXPECT_EQ(stops, 0);
    EXPECT_EQ(f.controller->pokeGate().counter, 1) << "an ordinary click";
}

} // namespace CharacterControllerPointerTests

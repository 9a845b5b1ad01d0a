#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <optional>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "CharacterKit/CharacterController.h"
#include "CharacterKit/DrawnFrame.h"
#include "CharacterKit/RecordingBarLayout.h"
#include "GhostFixture.h"

// The suite compiles a few files to an object; this file's helpers keep their own names.
namespace CharacterControllerFrameLoopTests {

using AppCore::Activity;
using AppCore::CharacterState;
using AppCore::Mood;
using CharacterKit::CharacterController;
using CharacterKit::GhostPanel;
using CharacterKit::OneShotKind;
using CharacterKit::Point;
using CharacterKit::RecordingBarLayout;
using CharacterKit::Rect;
using CharacterKit::Size;
using CharacterKit::Testing::GhostFixture;
using CharacterKit::Testing::ghostSize;
using CharacterKit::Testing::mainScreen;

namespace {

constexpr double pi = std::numbers::pi;

CharacterState stateOf(Activity activity)
{
    return CharacterState(activity, Mood::neutral, 0, 0);
}

Point centreOf(const Rect& r)
{
    return { r.minX() + r.width() / 2, r.minY() + r.height() / 2 };
}

// Where the docked panel's x goes for a peek: 0.28 of the width out at rest, all of it at 1.
double dockedRightX(double peek)
{
    const double q = peek < 0 ? 0.28 : 0.72 * std::min(peek, 1.0) + 0.28;
    return mainScreen.frame.maxX() - q * ghostSize.width;
}

bool justStarted(const CharacterController& controller, OneShotKind kind, double tickSeconds)
{
    const auto& shot = controller.engine().shot;
    return shot && shot->kind == kind && shot->t <= tickSeconds + 1e-12;
}

} // namespace

// Time

TEST(CharacterControllerFrameLoop, BoundsTheTickIntervalAndCutsItIntoSubStepsOfAtMostASixtiethOfASecond)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        double elapsed;
        bool asleep;
        double dt;
        int subSteps;
    };
    const Case cases[] = {
        { "a 120 Hz frame", 1.0 / 120, false, 1.0 / 120, 1 },
        { "a 60 Hz frame", 1.0 / 60, false, 1.0 / 60, 1 },
        { "a twentieth of a second, awake", 1.0 / 20, false, 1.0 / 30, 2 },
        { "a tenth of a second, asleep", 0.1, true, 0.1, 6 },
        { "zero", 0, false, 1.0 / 240, 1 },
        { "negative", -3, false, 1.0 / 240, 1 },
        { "zero, asleep", 0, true, 1.0 / 240, 1 },
        { "minutes, awake", 300, false, 1.0 / 30, 2 },
        { "minutes, asleep", 300, true, 0.1, 6 },
        { "not a number", nan, false, 1.0 / 30, 2 },
        { "infinite", std::numeric_limits<double>::infinity(), true, 0.1, 6 },
    };
    for (const auto& c : cases) {
        const auto step = CharacterController::tickStep(c.elapsed, c.asleep);
        EXPECT_EQ(step.dt, c.dt) << c.name;
        EXPECT_EQ(step.subSteps, c.subSteps) << c.name;
        EXPECT_LE(step.dt / step.subSteps, 1.0 / 60 + 1e-15) << c.name;
    }
}

TEST(CharacterControllerFrameLoop, AdvancesTheEngineByTheBoundedIntervalInItsSubSteps)
{
    struct Case {
        const char* name;
        Activity activity;
        double interval;
        double advance;
        int subSteps;
    };
    const Case cases[] = {
        { "awake, 1/20 s", Activity::peeking, 1.0 / 20, 1.0 / 30, 2 },
        { "asleep, 1/10 s", Activity::sleeping, 0.1, 0.1, 6 },
        { "awake, a stall of minutes", Activity::peeking, 240, 1.0 / 30, 2 },
        { "awake, the clock went back", Activity::peeking, -1, 1.0 / 240, 1 },
    };
    for (const auto& c : cases) {
        GhostFixture f;
        f.controller->render(stateOf(c.activity));
        f.show();
        f.ticks(3);
        const auto before = f.controller->engine();
        const double lastX = f.controller->lastPanelX();
        const Rect panelBefore = f.panel().frame();
        const double stampBefore = f.timestamp;
        f.tick(c.interval);
        // The interval as the time stamps give it, bounded as the loop bounds it.
        const double maxDt = c.activity == Activity::sleeping ? 0.1 : 1.0 / 30;
        const double dt = std::min(maxDt, std::max(f.timestamp - stampBefore, 1.0 / 240));
        EXPECT_NEAR(dt, c.advance, 1e-12) << c.name;

        // The same engine stepped by hand with the inputs of this tick: a far pointer that has
        // not moved, the docked ghost at the right edge, and the panel's own horizontal speed.
        CharacterKit::EngineInputs inputs;
        const auto sense = CharacterController::sensePointer(f.screens->pointer, centreOf(panelBefore));
        inputs.proximity = sense.proximity;
        inputs.cursorGaze = sense.gaze;
        inputs.cursorSpeed = 0;
        const double newX = f.panel().frame().minX();
        inputs.dragVelX = newX != panelBefore.minX() ? (newX - lastX) / dt : 0;
        inputs.state = stateOf(c.activity);
        auto expected = before;
        CharacterKit::CharacterFrame frame;
        for (int i = 0; i < c.subSteps; ++i)
            frame = expected.step(inputs, dt / c.subSteps);
        EXPECT_EQ(f.controller->engine(), expected) << c.name;
        EXPECT_EQ(f.controller->frame(), frame) << c.name;
        if (c.subSteps > 1) {
            auto oneStep = before;
            oneStep.step(inputs, dt);
            EXPECT_NE(oneStep, expected) << c.name << ": the sub-steps make a difference";
        }
    }
}

TEST(CharacterControllerFrameLoop, TheFirstTickAfterShowRunsTheLongestStep)
{
    GhostFixture f;
    f.show();
    f.tick();
    EXPECT_NEAR(f.controller->engine().clock, 1.0 / 30, 1e-15);
}

// Pointer

TEST(CharacterControllerFrameLoop, SensesProximityAndGazeAtThePartsDistances)
{
    struct Case {
        const char* name;
        Point offset;
        double proximity;
        Size gaze;
    };
    const Case cases[] = {
        { "on the centre", { 0, 0 }, 1, { 0, 0 } },
        { "230 points away", { 230, 0 }, 0, { 1, 0 } },
        { "128 points away", { 0, -128 }, 0.5, { 0, 0.8 } },
        { "26 points away", { -26, 0 }, 1, { -26.0 / 160, 0 } },
        { "far right and above", { 200, 400 }, 0, { 1, -1 } },
        { "80 to the left, 80 above", { -80, 80 }, (230 - std::sqrt(2 * 80.0 * 80.0)) / 204, { -0.5, -0.5 } },
    };
    const Point centre { 1000, 400 };
    for (const auto& c : cases) {
        const auto sense = CharacterController::sensePointer({ centre.x + c.offset.x, centre.y + c.offset.y }, centre);
        EXPECT_DOUBLE_EQ(sense.proximity, c.proximity) << c.name;
        EXPECT_DOUBLE_EQ(sense.gaze.width, c.gaze.width) << c.name;
        EXPECT_DOUBLE_EQ(sense.gaze.height, c.gaze.height) << c.name;
    }
}

TEST(CharacterControllerFrameLoop, PerksUpOnceAsThePointerComesNearAndAgainOnlyAfterItLeft)
{
    GhostFixture f;
    f.show();
    f.ticks(5);
    const double tick = 1.0 / 60;
    struct Step {
        double proximity;
        bool perks;
    };
    const Step steps[]
        = { { 0.3, false }, { 0.7, true }, { 0.5, false }, { 0.7, false }, { 0.2, false }, { 0.7, true } };
    for (const auto& s : steps) {
        // The pointer at the distance that gives this proximity from the panel's centre now.
        const Point c = centreOf(f.panel().frame());
        f.screens->pointer = { c.x - (230 - 204 * s.proximity), c.y };
        f.controller->fire(AppCore::CharacterTrigger::take("land")); // a gesture other than perkUp
        f.tick(tick);
        EXPECT_EQ(justStarted(*f.controller, OneShotKind::perkUp, tick), s.perks) << "proximity " << s.proximity;
    }
}

TEST(CharacterControllerFrameLoop, NeverPerksWhileDraggingUndockedOrBusy)
{
    const double tick = 1.0 / 60;
    {
        GhostFixture f;
        f.show();
        f.controller->render(stateOf(Activity::listening));
        const Point c = centreOf(f.panel().frame());
        f.screens->pointer = c;
        f.tick(tick);
        EXPECT_FALSE(justStarted(*f.controller, OneShotKind::perkUp, tick)) << "listening";
    }
    {
        GhostFixture f;
        f.show();
        const Point c = centreOf(f.panel().frame());
        f.controller->mouseDown(c);
        f.controller->mouseDragged({ c.x - 10, c.y });
        ASSERT_TRUE(f.controller->dragging());
        f.screens->pointer = centreOf(f.panel().frame());
        f.tick(tick);
        EXPECT_FALSE(justStarted(*f.controller, OneShotKind::perkUp, tick)) << "dragging";
        EXPECT_TRUE(f.controller->cursorWasNear());
    }
    {
        GhostFixture f;
        f.show();
        const Point c = centreOf(f.panel().frame());
        f.controller->mouseDown(c);
        f.controller->mouseDragged({ c.x - 600, c.y });
        f.controller->mouseUp({ c.x - 600, c.y }, 1);
        ASSERT_FALSE(f.controller->docked());
        f.ticks(200); // the landing has played out
        f.screens->pointer = centreOf(f.panel().frame());
        f.tick(tick);
        EXPECT_FALSE(justStarted(*f.controller, OneShotKind::perkUp, tick)) << "undocked";
    }
}

// The docked slide

TEST(CharacterControllerFrameLoop, TheDockedPanelFollowsThePeekAndStopsMovingInsideTheDeadZone)
{
    GhostFixture f;
    f.show();
    f.tick();
    // The first tick reads the resting frame (peek 0): the panel slides to 0.28 of its width out.
    EXPECT_EQ(f.panel().frame().minX(), dockedRightX(0));
    EXPECT_EQ(f.panel().frame().minY(), mainScreen.visibleFrame.midY() - 100);
    for (int i = 0; i < 600; ++i) {
        const double peekBefore = f.controller->frame().peek;
        const double xBefore = f.controller->lastPanelX();
        const int setsBefore = f.panel().setFrameCount;
        f.tick();
        const double target = dockedRightX(peekBefore);
        if (std::abs(target - xBefore) > 0.25) {
            EXPECT_EQ(f.panel().frame().minX(), target) << "tick " << i;
        } else {
            EXPECT_EQ(f.panel().setFrameCount, setsBefore) << "tick " << i << ": inside the dead zone";
        }
    }
    // Settled: no more window moves.
    const int sets = f.panel().setFrameCount;
    f.ticks(120);
    EXPECT_EQ(f.panel().setFrameCount, sets);
}

// Publication

TEST(CharacterControllerFrameLoop, PublishesAFrameOnlyWhenItChanged)
{
    GhostFixture f(true); // reduced motion: a settled engine stands still
    int published = 0;
    auto subscription
        = f.controller->framePublisher().subscribe([&](const CharacterKit::CharacterFrame&) { ++published; });
    EXPECT_EQ(published, 1); // the current value, at once
    f.show();
    f.ticks(600);
    const int afterSettling = published;
    EXPECT_GT(afterSettling, 1);
    f.ticks(120);
    EXPECT_EQ(published, afterSettling) << "a still ghost publishes nothing";
    EXPECT_EQ(f.controller->framePublisher().value(), f.controller->frame());
    f.controller->setRecordingSeconds(5);
    f.tick();
    EXPECT_EQ(published, afterSettling + 1);
    EXPECT_EQ(f.controller->frame().recordingSeconds, 5);
}

TEST(CharacterControllerFrameLoop, ReportsPanelMovesOfOnePointOrMore)
{
    GhostFixture f;
    f.show();
    std::vector<Rect> reported;
    f.controller->onPanelFrameChanged = [&](const Rect& r) { reported.push_back(r); };
    struct Step {
        Point origin;
        bool reported;
    };
    const Step steps[] = {
        { { 100, 100 }, true }, // the first move
        { { 100.9, 100 }, false },
        { { 100, 100.9 }, false },
        { { 101, 100 }, true }, // 1 point from the last one reported
        { { 101, 99.1 }, false },
        { { 101, 99 }, true },
    };
    for (const auto& s : steps) {
        const auto before = reported.size();
        f.controller->movePanel(Rect(s.origin, ghostSize), false);
        EXPECT_EQ(f.panel().frame().origin, s.origin);
        EXPECT_EQ(reported.size() > before, s.reported) << s.origin.x << ", " << s.origin.y;
    }
    EXPECT_FALSE(f.panel().lastDisplay);
}

// The recording-bar scene

TEST(CharacterControllerFrameLoop, TheRecordingSceneAtHalfProgressIs220By145AndRaised14Points)
{
    const auto layout = RecordingBarLayout::forElapsed(0);
    ASSERT_EQ(layout.panelSize, (Size { 220, 90 }));
    const Point anchor { 700, 300 };
    const Rect vis = mainScreen.visibleFrame;
    struct Case {
        const char* name;
        bool reducedMotion;
        double rise;
    };
    for (const auto& c : { Case { "full motion", false, 14 }, Case { "reduced motion", true, 0 } }) {
        const Rect r = CharacterController::recordingSceneFrame(anchor, 0.5, ghostSize, layout, vis, c.reducedMotion);
        EXPECT_EQ(r.width(), 220) << c.name;
        EXPECT_EQ(r.height(), 200 + 0.5 * (90 - 200)) << c.name;
        EXPECT_EQ(r.height(), 145) << c.name;
        EXPECT_EQ(r.minY() - anchor.y, c.rise) << c.name;
        EXPECT_EQ(r.midX(), anchor.x) << c.name;
    }
}

TEST(CharacterControllerFrameLoop, TheRecordingSceneSlidesOntoTheScreenAndIsClampedWhenComplete)
{
    const auto layout = RecordingBarLayout::forElapsed(0);
    const Rect vis = mainScreen.visibleFrame;
    const Point anchor { 1430, 20 }; // the foot point of a ghost tucked into the right edge, low
    struct Case {
        double progress;
    };
    for (double p : { -0.5, 0.0, 0.25, 0.5, 0.998, 0.999, 1.0, 1.5 }) {
        const Rect r = CharacterController::recordingSceneFrame(anchor, p, ghostSize, layout, vis, false);
        const double q = std::clamp(p, 0.0, 1.0);
        const double cx = std::min(std::max(anchor.x, vis.minX() + 110), vis.maxX() - 110);
        double x = anchor.x + q * (cx - anchor.x) - 110;
        double height = 200 + q * (90 - 200);
        if (q >= 0.999) {
            x = std::min(std::max(x, vis.minX()), vis.maxX() - 220);
            height = 90;
        }
        const double y = std::min(std::max(anchor.y + 28 * q, vis.minY()), vis.maxY() - height);
        EXPECT_EQ(r, Rect(x, y, 220, height)) << "progress " << p;
    }
}

TEST(CharacterControllerFrameLoop, GrowsTheBarOutOfTheGhostsFootAndPutsTheGhostBackOnTheAnchor)
{
    GhostFixture f;
    f.show();
    f.ticks(60);
    const Rect before = f.panel().frame();
    f.controller->render(stateOf(Activity::recording));
    f.tick();
    ASSERT_TRUE(f.controller->sceneAnchor());
    const Point anchor = *f.controller->sceneAnchor();
    EXPECT_EQ(anchor, (Point { before.midX(), before.minY() }));
    // Every tick of the scene places the panel from the anchor and the published progress.
    bool sawHalf = false;
    ASSERT_TRUE(f.tickUntil([&] {
        const auto& frame = f.controller->frame();
        EXPECT_EQ(f.panel().frame(),
            CharacterController::recordingSceneFrame(anchor, frame.sceneProgress, ghostSize,
                RecordingBarLayout::forElapsed(0), mainScreen.visibleFrame, false));
        sawHalf = sawHalf || (frame.sceneProgress > 0.4 && frame.sceneProgress < 0.6);
        return frame.sceneProgress >= 0.999;
    }));
    EXPECT_TRUE(sawHalf);
    f.tick();
    EXPECT_TRUE(f.panel().claimsWholeBounds()) << "the complete bar takes every click";
    EXPECT_EQ(f.panel().frame().size, (Size { 220, 90 }));
    EXPECT_EQ(f.panel().level(), GhostPanel::statusBarLevel);

    f.controller->render(stateOf(Activity::peeking));
    f.tick();
    EXPECT_FALSE(f.panel().claimsWholeBounds());
    ASSERT_TRUE(f.tickUntil([&] { return !f.controller->frame().sceneActive; }));
    EXPECT_FALSE(f.controller->sceneAnchor());
    // The ghost's size around the anchor: its centre on the anchor's x, its bottom on its y.
    const Rect back = f.panel().frame();
    EXPECT_EQ(back.size, ghostSize);
    EXPECT_EQ(back.midX(), anchor.x);
    EXPECT_EQ(back.minY(), std::max(anchor.y, mainScreen.visibleFrame.minY()));
}

TEST(CharacterControllerFrameLoop, PutsTheGhostBackInsideTheVisibleFrameAfterTheScene)
{
    GhostFixture f;
    f.show();
    f.controller->movePanel(Rect(1398, 800, 150, 200), false); // reaching above the visible frame
    f.controller->render(stateOf(Activity::recording));
    f.tick();
    ASSERT_EQ(f.controller->sceneAnchor(), (Point { 1398 + 75, 800 }));
    f.ticks(30);
    f.controller->render(stateOf(Activity::peeking));
    ASSERT_TRUE(f.tickUntil([&] { return !f.controller->frame().sceneActive; }));
    EXPECT_EQ(f.panel().frame().minY(), mainScreen.visibleFrame.maxY() - 200);
    EXPECT_EQ(f.panel().frame().midX(), 1398 + 75);
}

// The window level

TEST(CharacterControllerFrameLoop, SinksBelowFloatingPanelsBesideTheLiveCallPanelOrWhilePerching)
{
    struct Case {
        const char* name;
        bool callPanel;
        bool perch;
        bool recording;
        int level;
    };
    const Case cases[] = {
        { "nothing", false, false, false, GhostPanel::statusBarLevel },
        { "the live-call panel", true, false, false, GhostPanel::belowFloatingLevel },
        { "perching", false, true, false, GhostPanel::belowFloatingLevel },
        { "perching while the bar shows", false, true, true, GhostPanel::statusBarLevel },
        { "the live-call panel while the bar shows", true, false, true, GhostPanel::belowFloatingLevel },
        { "the bar alone", false, false, true, GhostPanel::statusBarLevel },
    };
    for (const auto& c : cases) {
        GhostFixture f;
        f.show();
        f.tick();
        if (c.callPanel)
            f.controller->setCallPanelRect(Rect(900, 100, 400, 600));
        if (c.perch)
            f.controller->beginPerch(Rect(400, 200, 420, 520));
        if (c.recording)
            f.controller->render(stateOf(Activity::recording));
        f.tick();
        EXPECT_EQ(f.panel().level(), c.level) << c.name;
    }
    GhostFixture f;
    f.show();
    f.controller->setCallPanelRect(Rect(900, 100, 400, 600));
    f.ticks(3);
    EXPECT_EQ(f.panel().setLevelCount, 1) << "set only when it differs";
    f.controller->setCallPanelRect(std::nullopt);
    f.tick();
    EXPECT_EQ(f.panel().level(), GhostPanel::statusBarLevel);
}

// The perch

TEST(CharacterControllerFrameLoop, PerchesFliesInAnArcFollowsTheChatPanelAndFliesHome)
{
    GhostFixture f;
    f.show();
    f.ticks(30);
    const Rect home = f.panel().frame();
    const Rect chat(400, 200, 420, 520);
    f.controller->beginPerch(chat);
    ASSERT_EQ(f.controller->prePerchFrame(), home);
    // 32 % along the chat panel, 136 points below its top.
    const Rect seat(400 + 0.32 * 420 - 75, 720 - 136, 150, 200);
    ASSERT_EQ(f.controller->perchTargetFrame(), seat);

    // The flight out: a straight line from home plus an arc of 36 points.
    bool sawFlight = false;
    ASSERT_TRUE(f.tickUntil([&] {
        const double p = f.controller->frame().perchProgress;
        if (p > 0.002 && p < 0.999) {
            sawFlight = true;
            const Rect r = f.panel().frame();
            EXPECT_NEAR(r.minX(), home.minX() + p * (seat.minX() - home.minX()), 1e-9);
            EXPECT_NEAR(r.minY(), home.minY() + p * (seat.minY() - home.minY()) + std::sin(pi * p) * 36, 1e-9);
            EXPECT_EQ(r.size, seat.size);
            EXPECT_EQ(f.panel().level(), GhostPanel::belowFloatingLevel);
        }
        return p >= 0.999;
    }));
    EXPECT_TRUE(sawFlight);

    // Perched: each tick closes 13 × dt of the gap, and jumps onto the seat within half a point.
    auto follow = [&](const Rect& target) {
        for (int i = 0; i < 240; ++i) {
            const Point o0 = f.controller->perchFollowOrigin().value_or(f.panel().frame().origin);
            f.tick();
            const double k = 13.0 / 120;
            Point o { o0.x + k * (target.minX() - o0.x), o0.y + k * (target.minY() - o0.y) };
            if (std::abs(o.x - target.minX()) < 0.5 && std::abs(o.y - target.minY()) < 0.5)
                o = target.origin;
            EXPECT_NEAR(f.panel().frame().minX(), o.x, 1e-9) << "tick " << i;
            EXPECT_NEAR(f.panel().frame().minY(), o.y, 1e-9) << "tick " << i;
            if (f.panel().frame().origin == target.origin)
                return true;
        }
        return false;
    };
    f.tick();
    ASSERT_TRUE(follow(seat));
    const int sets = f.panel().setFrameCount;
    f.ticks(10);
    EXPECT_EQ(f.panel().setFrameCount, sets) << "a perched ghost on a still panel stays put";

    // The chat panel moves 100 points to the left.
    f.controller->perchTargetMoved(Rect(300, 200, 420, 520));
    ASSERT_TRUE(follow(Rect(seat.minX() - 100, seat.minY(), 150, 200)));

    // Home again, then the records are cleared.
    f.controller->endPerch();
    ASSERT_TRUE(f.tickUntil([&] { return !f.controller->prePerchFrame(); }));
    EXPECT_EQ(f.panel().frame(), home);
    EXPECT_FALSE(f.controller->perchChatPanel());
    EXPECT_FALSE(f.controller->perchFollowOrigin());
    EXPECT_LE(f.controller->frame().perchProgress, 0.002);
    EXPECT_EQ(f.panel().level(), GhostPanel::statusBarLevel);
}

TEST(CharacterControllerFrameLoop, APerchUnderReducedMotionFliesStraightAndSitsWithoutSmoothing)
{
    GhostFixture f(true);
    f.show();
    f.ticks(30);
    const Rect home = f.panel().frame();
    f.controller->beginPerch(Rect(400, 200, 420, 520));
    const Rect seat = *f.controller->perchTargetFrame();
    ASSERT_TRUE(f.tickUntil([&] {
        const double p = f.controller->frame().perchProgress;
        if (p > 0.002 && p < 0.999) {
            EXPECT_NEAR(f.panel().frame().minY(), home.minY() + p * (seat.minY() - home.minY()), 1e-9);
        }
        return p >= 0.999;
    }));
    f.tick();
    EXPECT_EQ(f.panel().frame(), seat);
}

TEST(CharacterControllerFrameLoop, KeepsThePerchSeatEightPointsInsideTheScreen)
{
    struct Case {
        const char* name;
        Rect chat;
        Point seat;
    };
    const Case cases[] = {
        { "in the middle", Rect(400, 200, 420, 520), { 400 + 0.32 * 420 - 75, 720 - 136 } },
        // 900 - 136 would put the ghost's top above the visible frame: pushed down to 8 below it.
        { "at the top of the screen", Rect(400, 380, 420, 520), { 400 + 0.32 * 420 - 75, 875 - 8 - 200 } },
        { "at the left edge", Rect(-100, 200, 420, 520), { 8, 720 - 136 } },
        { "at the right edge", Rect(1300, 200, 420, 520), { 1440 - 8 - 150, 720 - 136 } },
        { "at the bottom", Rect(400, 0, 420, 140), { 400 + 0.32 * 420 - 75, 25 + 8 } },
    };
    for (const auto& c : cases) {
        GhostFixture f;
        f.show();
        f.controller->beginPerch(c.chat);
        EXPECT_EQ(f.controller->perchTargetFrame(), Rect(c.seat, ghostSize)) << c.name;
    }
}

TEST(CharacterControllerFrameLoop, TheBarHasPriorityOverThePerch)
{
    GhostFixture f;
    f.show();
    f.ticks(10);
    f.controller->beginPerch(Rect(400, 200, 420, 520));
    f.controller->render(stateOf(Activity::recording));
    f.ticks(300);
    EXPECT_LE(f.controller->frame().perchProgress, 0.002);
    EXPECT_EQ(f.panel().frame().size, (Size { 220, 90 }));
    EXPECT_TRUE(f.controller->prePerchFrame()) << "the perch waits for the scene to end";
}

// Rests

namespace {

// Frames whose lengths and time stamps binary fractions hold exactly, so that a ghost ticked on
// every frame and one catching up after a rest cut time into the same sub-steps.
constexpr double frame64 = 1.0 / 64;

// Two ghosts on two fake desktops, shown alike: one ticked on every display frame, and one whose
// ticker rests as it is asked.
struct RestPair {
    GhostFixture every;
    GhostFixture resting;
    double frameSeconds = frame64;

    explicit RestPair(std::optional<bool> reducedMotion = std::nullopt)
        : every(reducedMotion)
        , resting(reducedMotion)
    {
        resting.ticker->restsAllowed = true;
    }

    void both(const std::function<void(GhostFixture&)>& change)
    {
        change(every);
        change(resting);
    }

    // The resting ghost's next tick after its last one, and the frames up to it for the other.
    // Returns the frames that passed.
    int nextTick()
    {
        const int frames = resting.ticker->resting.value_or(1);
        every.ticks(frames, frameSeconds);
        resting.tick(frames * frameSeconds);
        return frames;
    }
};

CharacterKit::CharacterFrame drawn(const GhostFixture& f)
{
    return CharacterKit::drawnFrame(f.controller->frame());
}

// The fields a resting ghost moves, for a failure's message.
std::string describe(const CharacterKit::CharacterFrame& d)
{
    std::ostringstream o;
    o << "bob " << d.bobY << ", lean " << d.lean << ", scale " << d.scale << ", eyes " << d.eyeOpen << ", gaze "
      << d.gaze.width << " " << d.gaze.height << ", peek " << d.peek << ", mouth " << d.mouthOpen << " " << d.mouthCurve
      << ", clock " << d.clock;
    return o.str();
}

} // namespace

TEST(CharacterControllerFrameLoop, RestsOnlyThroughFramesThatShowTheSamePicture)
{
    struct Case {
        const char* name;
        Activity activity;
        std::optional<bool> reducedMotion;
        Point pointer;
        double frameSeconds;
        int longestRestAtLeast; // frames of the longest rest seen
    };
    const Case cases[] = {
        { "awake, the pointer far", Activity::peeking, std::nullopt, { 200, 800 }, frame64, 3 },
        { "awake, the pointer still beside it", Activity::peeking, std::nullopt, { 1300, 450 }, frame64, 3 },
        { "asleep, a slower frame", Activity::sleeping, std::nullopt, { 200, 800 }, 1.0 / 16, 2 },
        { "reduced motion: frozen, the longest rest", Activity::peeking, true, { 200, 800 }, frame64,
            static_cast<int>(CharacterController::longestRest * 64) },
    };
    for (const auto& c : cases) {
        RestPair pair(c.reducedMotion);
        pair.frameSeconds = c.frameSeconds;
        pair.both([&](GhostFixture& f) {
            f.screens->pointer = c.pointer;
            f.controller->render(stateOf(c.activity));
            f.show();
        });
        // Settled on every frame first, so that both start from the same resting engine.
        for (int i = 0; i < 240; ++i) {
            pair.every.tick(c.frameSeconds);
            pair.resting.tick(c.frameSeconds);
            if (pair.resting.ticker->resting)
                break;
        }
        ASSERT_TRUE(pair.resting.ticker->resting) << c.name;
        ASSERT_EQ(pair.every.controller->engine(), pair.resting.controller->engine()) << c.name;
        int ticks = 0;
        int frames = 0;
        int longest = 0;
        bool blinked = false;
        bool same = true;
        while (frames < 600 && same) {
            const auto shown = drawn(pair.resting);
            const int rest = pair.resting.ticker->resting.value_or(1);
            // Each frame the rest skips would have shown the picture on screen.
            for (int i = 1; i < rest && same; ++i) {
                pair.every.tick(c.frameSeconds);
                same = drawn(pair.every) == shown;
                EXPECT_TRUE(same) << c.name << ", frame " << frames + i << "\n"
                                  << describe(drawn(pair.every)) << "\n"
                                  << describe(shown);
            }
            pair.every.tick(c.frameSeconds);
            pair.resting.tick(rest * c.frameSeconds);
            frames += rest;
            ++ticks;
            longest = std::max(longest, rest);
            blinked = blinked || pair.resting.controller->engine().blinker.dipT.has_value();
            same = same && drawn(pair.resting) == drawn(pair.every);
            EXPECT_TRUE(same) << c.name << ", frame " << frames << "\n"
                              << describe(drawn(pair.resting)) << "\n"
                              << describe(drawn(pair.every));
        }
        EXPECT_LT(ticks, frames) << c.name << ": some frames were skipped";
        EXPECT_GE(longest, c.longestRestAtLeast) << c.name;
        EXPECT_LE(longest, static_cast<int>(CharacterController::longestRest / c.frameSeconds)) << c.name;
        EXPECT_EQ(blinked, c.activity != Activity::sleeping) << c.name;
    }
}

TEST(CharacterControllerFrameLoop, FramesUntilTheNextPictureCountsFromTheNextFrameUpToTheLimit)
{
    CharacterKit::EngineInputs inputs;
    CharacterKit::CharacterEngine engine(CharacterController::engineSeed);
    // Settled at rest on the default inputs.
    CharacterKit::CharacterFrame shown;
    for (int i = 0; i < 600; ++i)
        shown = engine.step(inputs, frame64);
    ASSERT_TRUE(engine.isSettled());
    const auto before = engine;
    const int frames = CharacterController::framesUntilNextPicture(engine, inputs, frame64, shown, 30);
    EXPECT_EQ(engine, before) << "the engine is a copy";
    ASSERT_GE(frames, 1);
    ASSERT_LE(frames, 30);
    auto ahead = engine;
    CharacterKit::CharacterFrame next;
    for (int i = 1; i <= frames; ++i) {
        next = ahead.step(inputs, frame64);
        if (i < frames) {
            EXPECT_EQ(CharacterKit::drawnFrame(next), CharacterKit::drawnFrame(shown)) << "frame " << i;
        }
    }
    if (frames < 30) {
        EXPECT_NE(CharacterKit::drawnFrame(next), CharacterKit::drawnFrame(shown));
    }

    struct Case {
        const char* name;
        int limit;
        bool changeShown; // a shown picture that no frame draws
        int expected;
    };
    const Case cases[] = {
        { "a limit of one frame", 1, false, 1 },
        { "no limit at all", 0, false, 1 },
        { "a picture that differs at once", 30, true, 1 },
    };
    for (const auto& c : cases) {
        auto picture = shown;
        if (c.changeShown)
            picture.mouthCurve += 0.5;
        EXPECT_EQ(CharacterController::framesUntilNextPicture(engine, inputs, frame64, picture, c.limit), c.expected)
            << c.name;
    }
}

TEST(CharacterControllerFrameLoop, NeverRestsWhileSomethingMovesOrIsHandled)
{
    struct Case {
        const char* name;
        std::function<void(GhostFixture&)> change;
        bool rests;
    };
    const Case cases[] = {
        { "nothing: it rests", [](GhostFixture&) {}, true },
        { "a gesture runs", [](GhostFixture& f) { f.controller->fire(AppCore::CharacterTrigger::deliverPulse()); },
            false },
        { "the pointer moves", [](GhostFixture& f) { f.screens->pointer.x += 3; }, false },
        { "a drag",
            [](GhostFixture& f) {
                const Point at = centreOf(f.panel().frame());
                f.controller->mouseDown(at);
                f.controller->mouseDragged({ at.x - 20, at.y });
            },
            false },
        { "a perch", [](GhostFixture& f) { f.controller->beginPerch(Rect(400, 300, 420, 500)); }, false },
        { "the recording scene", [](GhostFixture& f) { f.controller->render(stateOf(Activity::recording)); }, false },
    };
    for (const auto& c : cases) {
        GhostFixture f;
        f.ticker->restsAllowed = true;
        f.show();
        ASSERT_TRUE(f.tickUntil([&] { return f.ticker->resting.has_value(); })) << c.name;
        c.change(f);
        f.ticker->restsAsked.clear();
        f.tick(frame64);
        EXPECT_EQ(!f.ticker->restsAsked.empty(), c.rests) << c.name;
    }
}

TEST(CharacterControllerFrameLoop, AChangeDuringARestFirstCatchesUpWithTheFramesShownMeanwhile)
{
    struct Case {
        const char* name;
        std::function<void(GhostFixture&)> change;
    };
    const Case cases[] = {
        { "a gesture", [](GhostFixture& f) { f.controller->fire(AppCore::CharacterTrigger::deliverPulse()); } },
        { "a new state", [](GhostFixture& f) { f.controller->render(stateOf(Activity::listening)); } },
        { "a poke", [](GhostFixture& f) { f.controller->poke(); } },
        { "a press", [](GhostFixture& f) { f.controller->mouseDown(centreOf(f.panel().frame())); } },
        { "a ceremony's glow", [](GhostFixture& f) { f.controller->setPendingGlow(true); } },
        { "the chat typing", [](GhostFixture& f) { f.controller->setChatTyping(true); } },
    };
    for (const auto& c : cases) {
        RestPair pair;
        pair.both([](GhostFixture& f) { f.show(); });
        for (int i = 0; i < 600 && pair.resting.ticker->resting.value_or(1) < 4; ++i)
            pair.nextTick();
        const int rest = pair.resting.ticker->resting.value_or(1);
        ASSERT_GE(rest, 4) << c.name;
        // Two frames into the rest, and a little more, the change comes to both.
        pair.every.ticks(2, frame64);
        pair.resting.ticker->now = pair.resting.timestamp + 2.3 * frame64;
        pair.both(c.change);
        EXPECT_EQ(pair.resting.ticker->wakeCount, 1) << c.name;
        EXPECT_FALSE(pair.resting.ticker->resting) << c.name;
        EXPECT_EQ(pair.resting.controller->restFrames(), 0) << c.name;
        // The resting ghost's next frame is the third of the rest.
        pair.every.tick(frame64);
        pair.resting.tick(3 * frame64);
        const auto& engine = pair.resting.controller->engine();
        const auto& reference = pair.every.controller->engine();
        EXPECT_NEAR(engine.clock, reference.clock, 1e-9) << c.name;
        EXPECT_EQ(engine.shot.has_value(), reference.shot.has_value()) << c.name;
        if (engine.shot && reference.shot) {
            EXPECT_NEAR(engine.shot->t, reference.shot->t, 1e-9) << c.name;
        }
        for (int i = 0; i < 120; ++i) {
            if (!(drawn(pair.resting) == drawn(pair.every))) {
                ADD_FAILURE() << c.name << ", tick " << i << "\n"
                              << describe(drawn(pair.resting)) << "\n"
                              << describe(drawn(pair.every));
                break;
            }
            pair.nextTick();
        }
    }
}

} // namespace CharacterControllerFrameLoopTests

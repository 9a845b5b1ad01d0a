#include "CharacterKit/CharacterController.h"

#include <cmath>
#include <limits>
#include <numbers>

#include <gtest/gtest.h>

#include "AppCore/CharacterStateHub.h"
#include "GhostFixture.h"

using AppCore::Activity;
using AppCore::CharacterState;
using AppCore::CharacterTrigger;
using AppCore::DailyMood;
using AppCore::Mood;
using CharacterKit::CharacterController;
using CharacterKit::FrameRateRange;
using CharacterKit::GhostPanel;
using CharacterKit::OneShotKind;
using CharacterKit::Rect;
using CharacterKit::ScreenEdge;
using CharacterKit::Testing::GhostFixture;
using CharacterKit::Testing::ghostSize;
using CharacterKit::Testing::mainScreen;
using CharacterKit::Testing::sideScreen;

namespace {

CharacterState stateOf(Activity activity, Mood mood = Mood::neutral, double intensity = 0)
{
    return CharacterState(activity, mood, intensity, 0);
}

std::optional<OneShotKind> runningShot(const CharacterController& controller)
{
    const auto& shot = controller.engine().shot;
    return shot ? std::optional(shot->kind) : std::nullopt;
}

} // namespace

// Lifecycle

TEST(CharacterController, StartsHiddenDockedRightWithNothingStarted)
{
    GhostFixture f;
    EXPECT_FALSE(f.controller->isShown());
    EXPECT_FALSE(f.controller->panelFrame());
    EXPECT_TRUE(f.controller->isDockedRight());
    EXPECT_TRUE(f.controller->docked());
    EXPECT_TRUE(f.panels->made.empty());
    EXPECT_FALSE(f.ticker->running());
    EXPECT_FALSE(f.controller->reducedMotionSource().isWatching());
    EXPECT_EQ(f.controller->frame(), CharacterKit::CharacterFrame());
}

TEST(CharacterController, ShowsTheGhostAtTheRightEdgeWithAThirdOfItsWidthBeyondIt)
{
    GhostFixture f;
    ASSERT_TRUE(f.show());
    ASSERT_EQ(f.panels->made.size(), 1u);
    const Rect expected(mainScreen.frame.maxX() - 0.66 * ghostSize.width,
        mainScreen.visibleFrame.midY() - ghostSize.height / 2, ghostSize.width, ghostSize.height);
    EXPECT_EQ(f.controller->panelFrame(), expected);
    EXPECT_DOUBLE_EQ(mainScreen.frame.maxX() - expected.minX(), 0.66 * ghostSize.width);
    EXPECT_EQ(f.panel().orderFrontCount, 1);
    EXPECT_EQ(f.controller->lastPanelX(), expected.minX());
    EXPECT_TRUE(f.ticker->running());
    EXPECT_EQ(f.ticker->range, CharacterController::awakeFrameRates);
    EXPECT_TRUE(f.controller->reducedMotionSource().isWatching());
    EXPECT_TRUE(f.panel().mouse.onMouseDown && f.panel().mouse.onMouseDragged && f.panel().mouse.onMouseUp
        && f.panel().mouse.onRightMouseDown);
}

TEST(CharacterController, ShowsTheGhostDockedLeftWithAThirdOfItsWidthBeyondTheLeftEdge)
{
    GhostFixture f;
    f.show();
    const Rect home = *f.controller->panelFrame();
    const CharacterKit::Point press { home.midX(), home.midY() };
    f.controller->mouseDown(press);
    const CharacterKit::Point drop { press.x - (home.midX() - 60), press.y };
    f.controller->mouseDragged(drop);
    f.controller->mouseUp(drop, 1);
    ASSERT_EQ(f.controller->edge(), ScreenEdge::left);
    f.controller->hide();
    ASSERT_TRUE(f.show());
    EXPECT_EQ(f.controller->panelFrame()->minX(), mainScreen.frame.minX() - (1 - 0.66) * ghostSize.width);
    EXPECT_DOUBLE_EQ(mainScreen.frame.minX() - f.controller->panelFrame()->minX(), 0.34 * ghostSize.width);
    EXPECT_FALSE(f.controller->isDockedRight());
}

TEST(CharacterController, ShowsOnTheScreenUnderThePointerElseTheMainScreenElseTheFirst)
{
    struct Case {
        const char* name;
        CharacterKit::Point pointer;
        std::size_t mainIndex;
        Support::Screen expected;
    };
    const Case cases[] = {
        { "pointer on the side screen", { 2000, 500 }, 0, sideScreen },
        { "pointer on the main screen", { 100, 500 }, 1, mainScreen },
        { "pointer on no screen, main is the side one", { -500, -500 }, 1, sideScreen },
        { "pointer on no screen, no main screen", { -500, -500 }, 7, mainScreen },
        // The window system's test for unflipped rects: the bottom edge is outside, the top inside.
        { "pointer on the main screen's bottom edge", { 100, 0 }, 1, sideScreen },
        { "pointer on the main screen's top edge", { 100, 900 }, 1, mainScreen },
    };
    for (const auto& c : cases) {
        GhostFixture f;
        f.screens->list = { mainScreen, sideScreen };
        f.screens->pointer = c.pointer;
        f.screens->mainIndex = c.mainIndex;
        ASSERT_TRUE(f.show()) << c.name;
        EXPECT_EQ(f.controller->panelFrame()->minX(), c.expected.frame.maxX() - 0.66 * ghostSize.width) << c.name;
        EXPECT_EQ(f.controller->panelFrame()->minY(), c.expected.visibleFrame.midY() - ghostSize.height / 2) << c.name;
    }
}

TEST(CharacterController, ShowWithoutAnyScreenFailsButStartsTheReducedMotionSourceAndStoresTheSize)
{
    GhostFixture f;
    f.screens->list.clear();
    EXPECT_FALSE(f.controller->show({ 120, 160 }));
    EXPECT_FALSE(f.controller->isShown());
    EXPECT_TRUE(f.panels->made.empty());
    EXPECT_FALSE(f.ticker->running());
    EXPECT_TRUE(f.controller->reducedMotionSource().isWatching());
    EXPECT_EQ(f.controller->size(), (CharacterKit::Size { 120, 160 }));
}

TEST(CharacterController, ShowsWhileSleepingAtTheSleepingFrameRates)
{
    GhostFixture f;
    f.controller->render(stateOf(Activity::napping));
    f.show();
    EXPECT_EQ(f.ticker->range, (FrameRateRange { 10, 15, 12 }));
}

TEST(CharacterController, HideStopsTheTickerClosesThePanelAndKeepsThePoseAndTheEdge)
{
    GhostFixture f;
    f.show();
    f.ticks(30);
    const auto engineBefore = f.controller->engine();
    auto& panel = f.panel();
    f.controller->hide();
    EXPECT_FALSE(f.controller->isShown());
    EXPECT_FALSE(f.controller->panelFrame());
    EXPECT_EQ(panel.closeCount, 1);
    EXPECT_FALSE(f.ticker->running());
    EXPECT_FALSE(f.controller->lastFiredPanelOrigin());
    EXPECT_FALSE(f.controller->reducedMotionSource().isWatching());
    EXPECT_EQ(f.controller->engine(), engineBefore);
    EXPECT_TRUE(f.controller->isDockedRight());
    // A tick that still came in does nothing.
    f.controller->step(f.timestamp + 1);
    EXPECT_EQ(f.controller->engine(), engineBefore);
    f.controller->hide(); // at any time
    EXPECT_EQ(panel.closeCount, 1);
}

TEST(CharacterController, ASecondShowFirstHidesTheEarlierPanel)
{
    GhostFixture f;
    f.show();
    f.controller->deferDoubleClick();
    auto first = f.panels->made.front();
    ASSERT_TRUE(f.show());
    ASSERT_EQ(f.panels->made.size(), 2u);
    EXPECT_EQ(first->closeCount, 1) << "the earlier window is closed";
    EXPECT_EQ(f.panels->made.back()->closeCount, 0);
    EXPECT_EQ(f.ticker->stopCount, 1);
    EXPECT_EQ(f.ticker->startCount, 2);
    EXPECT_TRUE(f.ticker->running());
    EXPECT_EQ(f.timers->pendingCount(), 0u) << "the pending double click went with the first panel";
    EXPECT_TRUE(f.controller->reducedMotionSource().isWatching());
    EXPECT_EQ(f.setting->observerCount(), 1u);
    // Only the new panel is moved from now on.
    const auto firstSets = first->setFrameCount;
    f.ticks(10);
    EXPECT_EQ(first->setFrameCount, firstSets);
    EXPECT_GT(f.panels->made.back()->setFrameCount, 0);
    // Nothing holds the first panel any more but the test.
    EXPECT_EQ(first.use_count(), 2); // the test's copy and the factory's list
}

TEST(CharacterController, ItsCallbacksDoNothingOnceItIsGone)
{
    GhostFixture f;
    f.show();
    auto callbacks = f.panel().mouse;
    f.controller.reset();
    callbacks.onMouseDown({ 1, 1 });
    callbacks.onMouseUp({ 1, 1 }, 1);
    EXPECT_FALSE(f.ticker->tick(200)) << "released with its panel";
}

// State intake

TEST(CharacterController, ARecordingStateShowsAsPeekingWhileACallRecordingIsActive)
{
    GhostFixture f;
    f.show();
    f.controller->setCallRecordingActive(true);
    f.controller->render(stateOf(Activity::recording, Mood::up, 0.4));
    EXPECT_EQ(f.controller->state().activity, Activity::peeking);
    EXPECT_EQ(f.controller->state().mood, Mood::up);
    f.ticks(20);
    EXPECT_FALSE(f.controller->frame().sceneActive);

    f.controller->setCallRecordingActive(false);
    f.controller->render(stateOf(Activity::recording, Mood::up, 0.4));
    EXPECT_EQ(f.controller->state().activity, Activity::recording);
    f.tick();
    EXPECT_TRUE(f.controller->frame().sceneActive);
    EXPECT_EQ(f.controller->frame().activity, Activity::recording);
}

TEST(CharacterController, BumpsTheMoodOnAChangeOfActivityOrMoodOnly)
{
    struct Case {
        const char* name;
        CharacterState first;
        CharacterState second;
        double expectedAfterSecond;
    };
    auto with = [](Activity activity, Mood mood, double intensity) {
        CharacterState state(activity, mood, 0, 0);
        state.moodIntensity = intensity; // unclamped, as a caller may assign it
        return state;
    };
    const Case cases[] = {
        { "the same state twice", with(Activity::listening, Mood::up, 0.5), with(Activity::listening, Mood::up, 0.9),
            0.5 },
        { "a new mood", with(Activity::listening, Mood::up, 0.5), with(Activity::listening, Mood::heavy, 0.8), 0.8 },
        { "a new activity", with(Activity::listening, Mood::up, 0.5), with(Activity::processing, Mood::up, 0.7), 0.7 },
        { "an intensity above 1", with(Activity::listening, Mood::up, 0.5), with(Activity::processing, Mood::up, 1.7),
            1 },
        { "a lower intensity", with(Activity::listening, Mood::up, 0.5), with(Activity::processing, Mood::up, 0.2),
            0.5 },
    };
    for (const auto& c : cases) {
        GhostFixture f;
        f.controller->render(c.first);
        EXPECT_EQ(f.controller->engine().moodIntensityS.value, c.first.moodIntensity) << c.name;
        f.controller->render(c.second);
        EXPECT_EQ(f.controller->engine().moodIntensityS.value, c.expectedAfterSecond) << c.name;
        EXPECT_EQ(f.controller->state(), c.second) << c.name << ": stored whole";
    }
}

TEST(CharacterController, ChangesTheFrameRateOnlyWhenTheActivityChanges)
{
    GhostFixture f;
    f.show();
    const int setsAtShow = f.ticker->rangeSetCount;
    f.controller->render(stateOf(Activity::peeking, Mood::up, 0.3));
    EXPECT_EQ(f.ticker->rangeSetCount, setsAtShow) << "a new mood leaves the rate alone";
    f.controller->render(stateOf(Activity::sleeping, Mood::up, 0.3));
    EXPECT_EQ(f.ticker->range, CharacterController::asleepFrameRates);
    f.controller->render(stateOf(Activity::napping, Mood::up, 0.3));
    EXPECT_EQ(f.ticker->range, CharacterController::asleepFrameRates);
    f.controller->render(stateOf(Activity::listening, Mood::up, 0.3));
    EXPECT_EQ(f.ticker->range, (FrameRateRange { 80, 120, 120 }));
    EXPECT_EQ(f.ticker->rangeSetCount, setsAtShow + 3);
    f.controller->hide();
    f.controller->render(stateOf(Activity::sleeping));
    EXPECT_EQ(f.ticker->rangeSetCount, setsAtShow + 3) << "no ticker while hidden";
}

TEST(CharacterController, TakesStartTheGestureOfExactlyTheirName)
{
    struct Case {
        const char* name;
        std::optional<OneShotKind> expected;
    };
    const Case cases[] = {
        { "wave", OneShotKind::wave },
        { "perkUp", OneShotKind::perkUp },
        { "bigHappyWake", OneShotKind::bigHappyWake },
        { "Wave", std::nullopt },
        { "WAVE", std::nullopt },
        { "perkup", std::nullopt },
        { "wave ", std::nullopt },
        { "", std::nullopt },
        { "dance", std::nullopt },
    };
    for (const auto& c : cases) {
        GhostFixture f;
        f.controller->fire(CharacterTrigger::take(c.name));
        EXPECT_EQ(runningShot(*f.controller), c.expected) << '"' << c.name << '"';
        if (c.expected) {
            EXPECT_EQ(f.controller->engine().shot->t, 0);
            EXPECT_EQ(f.controller->engine().shot->dur, CharacterKit::duration(*c.expected));
            EXPECT_EQ(f.controller->engine().shotAmp, 1);
        } else {
            EXPECT_EQ(f.controller->engine(), CharacterKit::CharacterEngine(CharacterController::engineSeed));
        }
    }
    GhostFixture f;
    f.controller->fire(CharacterTrigger::take("wave"));
    EXPECT_EQ(f.controller->engine().shot->dur, 2.5);
    f.controller->fire(CharacterTrigger::deliverPulse());
    EXPECT_EQ(runningShot(*f.controller), OneShotKind::deliver) << "a new gesture replaces the running one";
    EXPECT_EQ(f.controller->engine().shot->dur, 0.9);
}

TEST(CharacterController, GivesOnePokeReactionPerTenSecondsInTheDaysRotation)
{
    struct Case {
        const char* name;
        DailyMood mood;
        std::vector<double> pokeTimes;
        std::vector<std::optional<OneShotKind>> reactions; // after each poke, the gesture running
        std::int64_t counter;
    };
    using K = OneShotKind;
    const Case cases[] = {
        { "9.9 s apart", DailyMood::calm, { 0, 9.9 }, { K::shy, K::shy }, 1 },
        { "10 s apart", DailyMood::calm, { 0, 10 }, { K::shy, K::perkUp }, 2 },
        { "calm rotates", DailyMood::calm, { 0, 10, 20 }, { K::shy, K::perkUp, K::shy }, 3 },
        { "proud", DailyMood::proud, { 0, 10, 20 }, { K::wave, K::shy, K::wave }, 3 },
        { "energetic", DailyMood::energetic, { 0, 10 }, { K::perkUp, K::wave }, 2 },
        { "cozy", DailyMood::cozy, { 0, 10 }, { K::shy, K::perkUp }, 2 },
        { "a sleepy day yawns", DailyMood::sleepy, { 0, 10, 20.5 }, { K::yawn, K::yawn, K::yawn }, 3 },
    };
    for (const auto& c : cases) {
        GhostFixture f;
        f.controller->dailyMood = c.mood;
        for (std::size_t i = 0; i < c.pokeTimes.size(); ++i) {
            f.clock = c.pokeTimes[i];
            f.controller->fire(CharacterTrigger::poke());
            EXPECT_EQ(runningShot(*f.controller), c.reactions[i]) << c.name << ", poke " << i;
        }
        EXPECT_EQ(f.controller->pokeGate().counter, c.counter) << c.name;
    }
}

TEST(PokeGate, SharesItsCounterAcrossMoodsAndChangesNothingInsideTheCooldown)
{
    CharacterKit::PokeGate gate;
    gate.counter = 3;
    EXPECT_EQ(gate.react(DailyMood::calm, 100), OneShotKind::perkUp); // index 3 mod 2 = 1
    EXPECT_EQ(gate.react(DailyMood::calm, 105), std::nullopt);
    EXPECT_EQ(gate.counter, 4);
    EXPECT_EQ(gate.lastPokeClock, 100);
    EXPECT_EQ(gate.react(DailyMood::calm, 110), OneShotKind::shy);
    EXPECT_EQ(gate.react(DailyMood::energetic, 120), OneShotKind::wave); // index 5 mod 2 = 1
}

TEST(CharacterController, StoresNegativeRecordingSecondsAsZero)
{
    GhostFixture f;
    f.controller->setRecordingSeconds(-5);
    EXPECT_EQ(f.controller->recordingSeconds(), 0);
    f.controller->setRecordingSeconds(61);
    EXPECT_EQ(f.controller->recordingSeconds(), 61);
    f.show();
    f.tick();
    EXPECT_EQ(f.controller->frame().recordingSeconds, 61);
}

TEST(CharacterController, RedrawsTheShownGhostInANewSkinAndOnlyStoresItWhileHidden)
{
    GhostFixture f;
    auto skin = CharacterKit::ResolvedSkinStyle::classic();
    skin.shimmer = !skin.shimmer;
    f.controller->setSkin(skin);
    EXPECT_EQ(f.controller->skin(), skin);
    f.show();
    EXPECT_EQ(f.panel().skinCount, 0);
    f.controller->setSkin(CharacterKit::ResolvedSkinStyle::classic());
    EXPECT_EQ(f.panel().skinCount, 1);
}

// Perch requests

TEST(CharacterController, BeginPerchTwiceKeepsTheFrameFromBeforeTheFirst)
{
    GhostFixture f;
    f.show();
    const auto home = f.controller->panelFrame();
    f.controller->beginPerch(Rect(400, 200, 420, 520));
    f.controller->movePanel(Rect(10, 10, 150, 200), false);
    f.controller->beginPerch(Rect(300, 200, 420, 520));
    EXPECT_EQ(f.controller->prePerchFrame(), home);
    EXPECT_EQ(f.controller->perchChatPanel(), Rect(300, 200, 420, 520));
    EXPECT_TRUE(f.controller->isPerched());
    f.controller->endPerch();
    EXPECT_FALSE(f.controller->isPerched());
    EXPECT_EQ(f.controller->prePerchFrame(), home) << "cleared by the frame loop, not here";
}

TEST(CharacterController, BeginPerchWithoutAPanelRemembersNoHome)
{
    GhostFixture f;
    f.controller->beginPerch(Rect(400, 200, 420, 520));
    EXPECT_FALSE(f.controller->prePerchFrame());
    EXPECT_TRUE(f.controller->isPerched());
}

TEST(CharacterController, IgnoresAPerchRectThatIsNotFiniteThinOrOnNoScreen)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        Rect rect;
        bool taken;
    };
    const Case cases[] = {
        { "usable", Rect(300, 200, 420, 520), true },
        { "just wider and taller than 1", Rect(300, 200, 1.01, 1.01), true },
        { "overlapping the screen's corner", Rect(-100, -100, 101, 101), true },
        { "x not a number", Rect(nan, 200, 420, 520), false },
        { "y infinite", Rect(300, inf, 420, 520), false },
        { "width infinite", Rect(300, 200, inf, 520), false },
        { "height not a number", Rect(300, 200, 420, nan), false },
        { "1 point wide", Rect(300, 200, 1, 520), false },
        { "1 point tall", Rect(300, 200, 420, 1), false },
        { "negative width", Rect(720, 200, -420, 520), false },
        { "beside the screen", Rect(1440, 200, 420, 520), false },
        { "below the screen", Rect(300, -600, 420, 520), false },
    };
    for (const auto& c : cases) {
        GhostFixture f;
        f.show();
        const Rect start(500, 300, 420, 520);
        f.controller->beginPerch(start);
        f.controller->perchTargetMoved(c.rect);
        EXPECT_EQ(f.controller->isUsablePerchRect(c.rect), c.taken) << c.name;
        if (c.taken)
            EXPECT_EQ(f.controller->perchChatPanel(), c.rect) << c.name;
        else
            EXPECT_EQ(f.controller->perchChatPanel(), start) << c.name;
    }
    GhostFixture f;
    f.controller->perchTargetMoved(Rect(300, 200, 420, 520));
    EXPECT_FALSE(f.controller->perchChatPanel()) << "not perching: ignored";
}

// A real character state hub in front of the controller

namespace {

struct HubFixture : GhostFixture {
    std::shared_ptr<AppCore::CharacterStateHub> hub = std::make_shared<AppCore::CharacterStateHub>(
        std::vector<std::shared_ptr<AppCore::CharacterRendering>> { controller }, [this] { return now; });
    Support::Date now = Support::Date::fromSecondsSince1970(1'800'000'000);
};

} // namespace

TEST(CharacterControllerWithHub, ADictationTakeOpensAndClosesTheTypingBubbleAndMovesThePose)
{
    HubFixture f;
    f.show();
    f.ticks(120);
    EXPECT_EQ(f.controller->frame().bubbleScale, 0);
    const double restingLeanZ = f.controller->frame().leanZ;

    f.hub->render(stateOf(Activity::listening));
    EXPECT_EQ(f.controller->state().activity, Activity::listening);
    f.ticks(60);
    EXPECT_EQ(f.controller->frame().activity, Activity::listening);
    EXPECT_GT(f.controller->frame().bubbleScale, 0.9);
    EXPECT_GT(f.controller->frame().leanZ, restingLeanZ + 0.5) << "leans towards the viewer while listening";

    f.hub->render(stateOf(Activity::processing));
    f.ticks(60);
    EXPECT_EQ(f.controller->frame().activity, Activity::processing);
    EXPECT_GT(f.controller->frame().bubbleScale, 0.9);

    f.hub->render(stateOf(Activity::delivering));
    f.ticks(60);
    EXPECT_EQ(f.controller->frame().activity, Activity::delivering);
    EXPECT_GT(f.controller->frame().bubbleScale, 0.9);

    f.hub->render(stateOf(Activity::peeking));
    f.ticks(120);
    EXPECT_EQ(f.controller->frame().activity, Activity::peeking);
    EXPECT_LT(f.controller->frame().bubbleScale, 0.01);
}

TEST(CharacterControllerWithHub, AMuteClaimCoversTheEars)
{
    HubFixture f;
    f.show();
    f.hub->render(stateOf(Activity::listening));
    f.hub->setMuted(true);
    EXPECT_EQ(f.controller->state().activity, Activity::muted);
    f.ticks(30);
    EXPECT_EQ(f.controller->frame().armPose, CharacterKit::ArmPose::coverEars);
    f.hub->setMuted(false);
    f.ticks(30);
    EXPECT_NE(f.controller->frame().armPose, CharacterKit::ArmPose::coverEars);
}

TEST(CharacterControllerWithHub, SleepingSlowsTheTickerAndWakingBringsItBack)
{
    HubFixture f;
    f.show();
    f.hub->setSleeping(true);
    EXPECT_EQ(f.controller->state().activity, Activity::sleeping);
    EXPECT_EQ(f.ticker->range, (FrameRateRange { 10, 15, 12 }));
    f.hub->setSleeping(false);
    EXPECT_EQ(f.ticker->range, (FrameRateRange { 80, 120, 120 }));
}

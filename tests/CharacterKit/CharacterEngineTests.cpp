#include "CharacterKit/CharacterEngine.h"

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

using AppCore::Activity;
using AppCore::CharacterState;
using AppCore::Mood;
using CharacterKit::CharacterEngine;
using CharacterKit::CharacterFrame;
using CharacterKit::EdgeSide;
using CharacterKit::EngineInputs;
using CharacterKit::OneShotKind;
using CharacterKit::Spring;

namespace {

constexpr double dt = 1.0 / 120;
constexpr double pi = std::numbers::pi;

EngineInputs inputsFor(Activity activity)
{
    EngineInputs inputs;
    inputs.state = CharacterState(activity, Mood::neutral, 0, 0);
    return inputs;
}

CharacterFrame run(CharacterEngine& engine, const EngineInputs& inputs, int steps)
{
    CharacterFrame frame;
    for (int i = 0; i < steps; ++i)
        frame = engine.step(inputs, dt);
    return frame;
}

} // namespace

TEST(Spring, TakesOneSemiImplicitEulerStep)
{
    Spring spring(0.2);
    const double k = 120;
    const double c = 2 * 0.55 * std::sqrt(k);
    spring.velocity = 0.5;
    spring.step(1, k, c, dt);
    const double velocity = 0.5 + dt * (-k * (0.2 - 1) - c * 0.5);
    EXPECT_EQ(spring.velocity, velocity);
    EXPECT_EQ(spring.value, 0.2 + dt * velocity);
    EXPECT_EQ(spring.lastTarget, 1);
}

TEST(Spring, SnapsOntoItsTargetBelowATenThousandthOfDistanceAndSpeed)
{
    Spring near(1 - 0.00009);
    near.velocity = 0.00009;
    near.step(1, 120, 10, dt);
    EXPECT_EQ(near.value, 1);
    EXPECT_EQ(near.velocity, 0);
    EXPECT_TRUE(near.isSettled());

    Spring tooFast(1 - 0.00009);
    tooFast.velocity = 0.0001;
    tooFast.step(1, 120, 10, dt);
    EXPECT_NE(tooFast.value, 1);
    EXPECT_FALSE(tooFast.isSettled());

    Spring tooFar(1 - 0.00011);
    tooFar.step(1, 120, 10, dt);
    EXPECT_NE(tooFar.value, 1);
}

TEST(CharacterEngine, AFreshEngineRestsOnItsIdleTargetsWhileTheBobAdvances)
{
    CharacterEngine engine(1);
    const auto frame = engine.step(EngineInputs {}, dt);
    EXPECT_EQ(frame.peek, 0.28);
    EXPECT_EQ(engine.revealProgress(), 0.35);
    EXPECT_EQ(engine.reveal.value, 0.35);
    EXPECT_EQ(frame.eyeOpen, 1);
    EXPECT_FALSE(engine.shot);
    EXPECT_EQ(frame.secretGlow, 0);
    EXPECT_EQ(frame.edgeSide, EdgeSide::right);
    EXPECT_DOUBLE_EQ(engine.bobPhase, dt * 2 * pi / 3.2);
    EXPECT_EQ(frame.clock, dt);
}

TEST(CharacterEngine, OneStepMovesAPoseSpringByTheEulerRule)
{
    CharacterEngine engine(1);
    const auto frame = engine.step(inputsFor(Activity::listening), dt);
    // Peek moves from 0.28 toward 1 with k 120 and damping ratio 0.55.
    const double velocity = dt * (-120 * (0.28 - 1));
    EXPECT_DOUBLE_EQ(frame.peek, 0.28 + dt * velocity);
    // The bubble opens with k 260.
    const double bubbleVelocity = dt * 260;
    EXPECT_DOUBLE_EQ(frame.bubbleScale, dt * bubbleVelocity);
    // Reveal leaves its idle target for 1 with k 200, c 24.
    const double revealVelocity = dt * (-200 * (0.35 - 1));
    EXPECT_DOUBLE_EQ(engine.reveal.value, 0.35 + dt * revealVelocity);
}

TEST(CharacterEngine, ALandingSquashesOnceScaledByTheLandingVelocity)
{
    for (double velocity : { 600.0, -600.0, 3000.0 }) {
        SCOPED_TRACE(velocity);
        CharacterEngine engine(1);
        engine.fire(OneShotKind::land, velocity);
        EXPECT_EQ(engine.shotAmp, std::min(std::abs(velocity) / 1200, 1.0));
        Spring expected(0);
        expected.value += 1.2 * std::min(std::abs(velocity) / 1200, 1.0);
        const EngineInputs inputs;
        for (int i = 0; i < 10; ++i) {
            const auto frame = engine.step(inputs, dt);
            expected.step(0, 260, 26, dt);
            ASSERT_DOUBLE_EQ(engine.squashS.value, expected.value) << i;
            ASSERT_DOUBLE_EQ(frame.squash, std::clamp(expected.value, -0.3, 0.3)) << i;
        }
        EXPECT_TRUE(engine.shot);
    }
}

TEST(CharacterEngine, AGestureWithTwoImpulseWindowsKicksTwice)
{
    CharacterEngine engine(1);
    engine.fire(OneShotKind::bigHappyWake);
    const EngineInputs inputs;
    int kicks = 0;
    while (engine.shot) {
        Spring free = engine.stretchS;
        Spring kicked = engine.stretchS;
        kicked.velocity += 10;
        engine.step(inputs, dt);
        free.step(0, 330, 15, dt);
        kicked.step(0, 330, 15, dt);
        if (engine.stretchS == kicked)
            ++kicks;
        else
            ASSERT_EQ(engine.stretchS, free);
    }
    EXPECT_EQ(kicks, 2);
}

TEST(CharacterEngine, UnderReducedMotionAStartleWidensTheEyesWithoutImpulses)
{
    CharacterEngine engine(1);
    auto inputs = EngineInputs {};
    inputs.reducedMotion = true;
    engine.fire(OneShotKind::startle);
    double widest = 0;
    int steps = 0;
    while (engine.shot) {
        engine.step(inputs, dt);
        widest = std::max(widest, engine.eyeWidenS.lastTarget);
        EXPECT_EQ(engine.squashS.value, 0);
        EXPECT_EQ(engine.stretchS.velocity, 0);
        ++steps;
    }
    EXPECT_EQ(widest, 0.6);
    int expectedSteps = 0;
    for (double t = 0; t < 0.25; t += dt)
        ++expectedSteps;
    EXPECT_EQ(steps, expectedSteps);
}

TEST(CharacterEngine, GlowsDuringTheFirstSecondOfEvery45)
{
    CharacterEngine engine(1);
    auto inputs = EngineInputs {};
    inputs.pendingGlow = true;
    double phase = 0;
    for (int i = 0; i < 120 * 50; ++i) {
        const auto frame = engine.step(inputs, dt);
        phase = std::fmod(phase + dt, 45);
        const double expected = phase < 1 ? (1 - std::cos(2 * pi * phase)) / 2 : 0;
        ASSERT_DOUBLE_EQ(frame.secretGlow, expected) << i;
        if (i == 59) {
            EXPECT_NEAR(frame.secretGlow, 1, 1e-9);
        }
        if (i >= 120 && i < 120 * 44) {
            ASSERT_EQ(frame.secretGlow, 0) << i;
        }
    }
    inputs.pendingGlow = false;
    EXPECT_EQ(engine.step(inputs, dt).secretGlow, 0);
    EXPECT_EQ(engine.glowPhase, 0);
    inputs.pendingGlow = true;
    engine.step(inputs, dt);
    EXPECT_DOUBLE_EQ(engine.glowPhase, dt);
}

TEST(CharacterEngine, AFastPointerKicksTheGlanceOnceUntilItSlowsDown)
{
    CharacterEngine engine(1);
    auto inputs = EngineInputs {};
    inputs.cursorSpeed = 3000;
    Spring expected(0);
    expected.velocity += 6;
    for (int i = 0; i < 60; ++i) {
        engine.step(inputs, dt);
        expected.step(0, 220, 26, dt);
        ASSERT_DOUBLE_EQ(engine.saccadeS.value, expected.value) << i;
    }
    inputs.cursorSpeed = 2500;
    engine.step(inputs, dt);
    expected.step(0, 220, 26, dt);
    EXPECT_FALSE(engine.cursorSpeedWasHigh);
    inputs.cursorSpeed = 2600;
    engine.step(inputs, dt);
    expected.velocity += 6;
    expected.step(0, 220, 26, dt);
    EXPECT_DOUBLE_EQ(engine.saccadeS.value, expected.value);
}

TEST(CharacterEngine, TheGlanceKickScalesWithDiscretion)
{
    CharacterEngine engine(1);
    auto inputs = EngineInputs {};
    inputs.cursorSpeed = 3000;
    inputs.discretion = 0.5;
    engine.step(inputs, dt);
    Spring expected(0);
    expected.velocity = 3;
    expected.step(0, 220, 26, dt);
    EXPECT_DOUBLE_EQ(engine.saccadeS.value, expected.value);
}

TEST(CharacterEngine, DragLeanStartsAbove22PointsASecondAndIsCappedAt12Degrees)
{
    struct Case {
        double velocity;
        double target;
    };
    const Case cases[] = {
        { 22, 0 },
        { -22, 0 },
        { 22.5, -0.013 * 22.5 },
        { -2000, 12 },
        { 2000, -12 },
        { -500, 6.5 },
    };
    for (const auto& c : cases) {
        CharacterEngine engine(1);
        auto inputs = EngineInputs {};
        inputs.dragging = true;
        inputs.docked = false;
        inputs.dragVelX = c.velocity;
        engine.step(inputs, dt);
        EXPECT_DOUBLE_EQ(engine.leanS.lastTarget, c.target) << c.velocity;
    }
}

TEST(CharacterEngine, EdgeLeanFadesAsTheGhostComesOut)
{
    CharacterEngine engine(1);
    auto inputs = EngineInputs {};
    inputs.edgeSide = EdgeSide::left;
    engine.step(inputs, dt);
    EXPECT_DOUBLE_EQ(engine.leanS.lastTarget, -6 * (1 - 0.35));
}

TEST(CharacterEngine, ASleepyDayWeighsTheEyelidsDown)
{
    struct Case {
        AppCore::DailyMood mood;
        double lidHeaviness;
        double target;
    };
    const Case cases[] = {
        { AppCore::DailyMood::sleepy, 0, 1 - 0.35 * 0.5 },
        { AppCore::DailyMood::sleepy, 0.8, 1 - 0.35 * 0.8 },
        { AppCore::DailyMood::calm, 0, 1 },
        { AppCore::DailyMood::calm, 0.4, 1 - 0.35 * 0.4 },
        { AppCore::DailyMood::calm, 7, 1 - 0.35 },
    };
    for (const auto& c : cases) {
        CharacterEngine engine(1);
        auto inputs = EngineInputs {};
        inputs.dailyMood = c.mood;
        inputs.lidHeaviness = c.lidHeaviness;
        engine.step(inputs, dt);
        EXPECT_DOUBLE_EQ(engine.eyeOpenS.lastTarget, c.target) << c.lidHeaviness;
    }
}

TEST(CharacterEngine, ASettledReducedMotionEngineStandsStill)
{
    CharacterEngine engine(5);
    auto inputs = EngineInputs {};
    inputs.reducedMotion = true;
    inputs.pendingGlow = true;
    // A fresh engine starts at rest, so its first step is frozen before the edge lean sets off.
    engine.step(inputs, dt);
    EXPECT_EQ(engine.clock, 0);
    EXPECT_FALSE(engine.isSettled());
    int steps = 0;
    while (!engine.isSettled() && steps < 120 * 30) {
        engine.step(inputs, dt);
        ++steps;
    }
    ASSERT_TRUE(engine.isSettled());
    EXPECT_GT(engine.clock, 0);
    const auto before = engine;
    for (int i = 0; i < 600; ++i) {
        const auto frame = engine.step(inputs, dt);
        ASSERT_EQ(frame.bobY, 0);
        ASSERT_EQ(frame.clock, before.clock);
        ASSERT_EQ(frame.secretGlow, 0);
        ASSERT_TRUE(frame.reducedMotion);
    }
    EXPECT_EQ(engine.clock, before.clock);
    EXPECT_EQ(engine.bobPhase, before.bobPhase);
    EXPECT_EQ(engine.swayPhase, before.swayPhase);
    EXPECT_EQ(engine.pokePhase, before.pokePhase);
    EXPECT_EQ(engine.wavePhase, before.wavePhase);
    EXPECT_EQ(engine.vigilPhase, before.vigilPhase);
    EXPECT_EQ(engine.perchWatchPhase, before.perchWatchPhase);
    EXPECT_EQ(engine.glowPhase, before.glowPhase);
    EXPECT_GT(engine.glowPhase, 0);
    EXPECT_EQ(engine.reveal, before.reveal);
}

TEST(CharacterEngine, UnderReducedMotionALandingRunsItsCourseWithoutSquashing)
{
    CharacterEngine engine(1);
    auto inputs = EngineInputs {};
    inputs.reducedMotion = true;
    engine.fire(OneShotKind::land);
    EXPECT_FALSE(engine.isSettled());
    int steps = 0;
    while (engine.shot) {
        engine.step(inputs, dt);
        EXPECT_EQ(engine.squashS.value, 0);
        ++steps;
    }
    EXPECT_EQ(steps, 60);

    engine.fire(OneShotKind::grip);
    engine.step(inputs, dt);
    EXPECT_DOUBLE_EQ(engine.scaleS.lastTarget, -0.04);
}

TEST(CharacterEngine, TheRecordingSceneStartlesOnEntryAndLandsOnItsWayDown)
{
    CharacterEngine engine(1);
    auto recording = inputsFor(Activity::recording);
    auto frame = engine.step(recording, dt);
    ASSERT_TRUE(engine.shot);
    EXPECT_EQ(engine.shot->kind, OneShotKind::startle);
    EXPECT_EQ(frame.activity, Activity::recording);
    EXPECT_TRUE(frame.sceneActive);
    // The scene spring rises with k 55, critically damped.
    EXPECT_DOUBLE_EQ(engine.sceneS.value, dt * (dt * 55));

    frame = run(engine, recording, 240);
    EXPECT_GT(frame.sceneProgress, 0.99);

    const auto peeking = inputsFor(Activity::peeking);
    bool landed = false;
    double previous = engine.sceneS.value;
    for (int i = 0; i < 240; ++i) {
        frame = engine.step(peeking, dt);
        const double value = engine.sceneS.value;
        if (previous >= 0.5 && value < 0.5) {
            ASSERT_TRUE(engine.shot);
            EXPECT_EQ(engine.shot->kind, OneShotKind::land);
            EXPECT_EQ(engine.shot->t, dt);
            landed = true;
        } else if (landed || value >= 0.5) {
            EXPECT_TRUE(!engine.shot || engine.shot->kind != OneShotKind::land || engine.shot->t > dt);
        }
        EXPECT_EQ(frame.activity, value > 0.002 ? Activity::recording : Activity::peeking) << i;
        EXPECT_EQ(frame.sceneActive, value > 0.002) << i;
        previous = value;
    }
    EXPECT_TRUE(landed);
    EXPECT_FALSE(engine.exitBouncePending);
    EXPECT_EQ(frame.activity, Activity::peeking);
}

TEST(CharacterEngine, ASceneThatNeverHalfFormedPlaysNoLanding)
{
    CharacterEngine engine(1);
    engine.step(inputsFor(Activity::recording), dt);
    engine.shot.reset();
    engine.step(inputsFor(Activity::listening), dt);
    EXPECT_FALSE(engine.exitBouncePending);
    run(engine, inputsFor(Activity::listening), 120);
    EXPECT_FALSE(engine.shot);
}

TEST(CharacterEngine, UnderReducedMotionTheSceneSnapsInWithoutAStartle)
{
    CharacterEngine engine(1);
    auto recording = inputsFor(Activity::recording);
    recording.reducedMotion = true;
    engine.step(recording, dt);
    EXPECT_FALSE(engine.shot);
    EXPECT_DOUBLE_EQ(engine.sceneS.value, dt * (dt * 2000));
    auto frame = run(engine, recording, 30);
    EXPECT_GT(frame.sceneProgress, 0.99);
    auto peeking = inputsFor(Activity::peeking);
    peeking.reducedMotion = true;
    frame = run(engine, peeking, 60);
    EXPECT_FALSE(engine.shot);
    EXPECT_FALSE(frame.sceneActive);
}

TEST(CharacterEngine, PerchingStartlesOnceAndLandsWhenReleasedPastHalfway)
{
    CharacterEngine engine(1);
    auto inputs = inputsFor(Activity::processing);
    inputs.perched = true;
    engine.step(inputs, dt);
    ASSERT_TRUE(engine.shot);
    EXPECT_EQ(engine.shot->kind, OneShotKind::startle);
    EXPECT_DOUBLE_EQ(engine.perchS.value, dt * (dt * 55));
    auto frame = run(engine, inputs, 300);
    EXPECT_GT(frame.perchProgress, 0.99);
    const double p = std::clamp(engine.peekS.value, 0.0, 1.0);
    EXPECT_DOUBLE_EQ(frame.peek, p + frame.perchProgress * (1 - p));
    // Processing looks at the pointer (0, 0); the perch turns the eyes down to the panel and sweeps them.
    EXPECT_DOUBLE_EQ(frame.gaze.height, -0.35 * frame.perchProgress);
    EXPECT_DOUBLE_EQ(frame.gaze.width, frame.perchProgress * 0.25 * std::sin(engine.perchWatchPhase));
    EXPECT_FALSE(engine.shot);

    inputs.perched = false;
    bool landed = false;
    double previous = engine.perchS.value;
    for (int i = 0; i < 120 && !landed; ++i) {
        engine.step(inputs, dt);
        if (previous >= 0.5 && engine.perchS.value < 0.5) {
            ASSERT_TRUE(engine.shot);
            EXPECT_EQ(engine.shot->kind, OneShotKind::land);
            landed = true;
        }
        previous = engine.perchS.value;
    }
    EXPECT_TRUE(landed);
    // The release falls with k 360.
    EXPECT_FALSE(engine.perchWasOn);
}

TEST(CharacterEngine, ARecordingSceneKeepsTheGhostOffThePerchUntilItCollapses)
{
    CharacterEngine engine(1);
    auto inputs = inputsFor(Activity::recording);
    inputs.perched = true;
    run(engine, inputs, 120);
    EXPECT_EQ(engine.perchS.value, 0);
    EXPECT_FALSE(engine.perchWasOn);
    inputs.state.activity = Activity::processing;
    int steps = 0;
    while (engine.sceneS.value > 0.002) {
        engine.step(inputs, dt);
        if (engine.sceneS.value > 0.002) {
            EXPECT_FALSE(engine.perchWasOn);
        }
        ++steps;
    }
    EXPECT_TRUE(engine.perchWasOn);
    EXPECT_EQ(engine.shot->kind, OneShotKind::startle);
}

TEST(CharacterEngine, TheMoodIntensityIsBumpedAndDecays)
{
    CharacterEngine engine(1);
    engine.bumpMood(3);
    EXPECT_EQ(engine.moodIntensityS.value, 1);
    engine.bumpMood(0.4);
    EXPECT_EQ(engine.moodIntensityS.value, 1);
    const auto frame = engine.step(EngineInputs {}, dt);
    const double k = 30;
    const double velocity = dt * (-k * 1);
    EXPECT_DOUBLE_EQ(frame.moodIntensity, 1 + dt * velocity);
}

TEST(CharacterEngine, TheAvertedGazeIsMirroredAtTheLeftEdge)
{
    for (auto side : { EdgeSide::left, EdgeSide::right }) {
        CharacterEngine engine(1);
        auto inputs = inputsFor(Activity::listening);
        inputs.edgeSide = side;
        engine.fire(OneShotKind::shy);
        const auto frame = engine.step(inputs, dt);
        // Listening looks at the pointer (0, 0); shy averts by 0.9 and -0.55.
        EXPECT_DOUBLE_EQ(frame.gaze.width, side == EdgeSide::left ? -0.9 : 0.9);
        EXPECT_DOUBLE_EQ(frame.gaze.height, -0.55);
    }
}

TEST(CharacterEngine, TwoEnginesOfTheSameSeedGiveTheSameFrames)
{
    CharacterEngine a(0xC0FFEE);
    CharacterEngine b(0xC0FFEE);
    for (int i = 0; i < 10000; ++i) {
        EngineInputs inputs;
        inputs.state = CharacterState(AppCore::allActivities[(i / 700) % 10], AppCore::allMoods[(i / 900) % 3], 0.5,
            std::abs(std::sin(i * 0.01)));
        inputs.proximity = std::abs(std::sin(i * 0.003));
        inputs.cursorSpeed = (i % 500) < 20 ? 3000 : 100;
        inputs.cursorGaze = { std::sin(i * 0.002), std::cos(i * 0.002) };
        inputs.perched = (i / 1300) % 2 == 1;
        inputs.pendingGlow = true;
        inputs.deliveredLabel = "Delivered";
        if (i % 1000 == 0) {
            a.fire(OneShotKind::wave);
            b.fire(OneShotKind::wave);
        }
        const double step = (i % 4 == 0) ? 1.0 / 60 : 1.0 / 120;
        ASSERT_EQ(a.step(inputs, step), b.step(inputs, step)) << i;
    }
    EXPECT_EQ(a, b);
}

TEST(CharacterEngine, PerchesThroughTheFourPhasesOfTheSelfCheck)
{
    CharacterEngine engine(0x9E3779B97F4A7C15ULL);
    EngineInputs inputs;
    inputs.docked = true;
    inputs.edgeSide = EdgeSide::right;
    inputs.perched = true;
    inputs.state = CharacterState(Activity::processing, Mood::neutral, 0, 0);

    const double settle = run(engine, inputs, 300).perchProgress;
    inputs.state = CharacterState(Activity::recording, Mood::neutral, 0, 0);
    const double forced = run(engine, inputs, 300).perchProgress;
    inputs.state = CharacterState(Activity::processing, Mood::neutral, 0, 0);
    const double climbed = run(engine, inputs, 360).perchProgress;
    inputs.perched = false;
    const double released = run(engine, inputs, 300).perchProgress;

    EXPECT_GT(settle, 0.99);
    EXPECT_LE(forced, 0.002);
    EXPECT_GT(climbed, 0.99);
    EXPECT_LT(released, 0.01);
}

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "CharacterKit/Spring.h"
#include "CorvelleUI/Onboarding/OnboardingEffects.h"
#include "CorvelleUI/Onboarding/OnboardingSpring.h"

namespace OnboardingSpringTesting {

using CorvelleUI::OnboardingSpring;
namespace Effects = CorvelleUI::OnboardingEffects;

// A spring made as QML makes it: its first target set before the component is complete.
struct MadeSpring {
    explicit MadeSpring(double first, double response, double dampingFraction)
    {
        spring.classBegin();
        spring.setResponse(response);
        spring.setDampingFraction(dampingFraction);
        spring.setTarget(first);
        spring.componentComplete();
        // The test steps the spring itself, frame by frame.
        spring.holdFrames();
    }
    // The values of `frames` frames of 1/60 s.
    std::vector<double> run(int frames)
    {
        std::vector<double> values;
        for (int i = 0; i < frames; ++i) {
            spring.advance(1.0 / 60);
            values.push_back(spring.value());
        }
        return values;
    }
    OnboardingSpring spring;
};

TEST(OnboardingSpring, TheFirstTargetIsTakenAtRestAndLaterOnesAreReachedByTheSpring)
{
    MadeSpring made(0.6, 0.6, 0.62);
    EXPECT_DOUBLE_EQ(made.spring.value(), 0.6);
    EXPECT_FALSE(made.spring.running());
    made.spring.setTarget(1);
    EXPECT_DOUBLE_EQ(made.spring.value(), 0.6) << "nothing moves before a frame";
    const auto values = made.run(120);
    EXPECT_GT(values.front(), 0.6);
    EXPECT_LT(values.front(), 0.7) << "the first frame moves a little";
    EXPECT_GT(*std::max_element(values.begin(), values.end()), 1.0) << "an underdamped spring overshoots";
    EXPECT_DOUBLE_EQ(made.spring.value(), 1.0) << "and rests on its target within two seconds";
}

// The motion is CharacterKit::Spring's with stiffness (2π/r)² and damping 4πζ/r, stepped in
// steps of at most 1/120 s.
TEST(OnboardingSpring, ItMovesAsTheCharacterSpringWithTheResponseAndDampingGiven)
{
    const struct {
        double response;
        double dampingFraction;
        double from;
        double to;
    } cases[] { { 0.26, 0.42, 0, -18 }, { 0.5, 0.6, -18, 0 }, { 0.7, 0.7, 0, 360 }, { 0.3, 0.6, 1, 1.05 } };
    for (const auto& item : cases) {
        MadeSpring made(item.from, item.response, item.dampingFraction);
        made.spring.setTarget(item.to);
        CharacterKit::Spring reference(item.from);
        const auto parameters = Effects::springParameters(item.response, item.dampingFraction);
        for (int frame = 0; frame < 30; ++frame) {
            made.spring.advance(1.0 / 60);
            Effects::stepSpring(reference, item.to, parameters, 1.0 / 120);
            Effects::stepSpring(reference, item.to, parameters, 1.0 / 120);
            ASSERT_NEAR(made.spring.value(), reference.value, 1e-9) << item.response << " frame " << frame;
        }
    }
}

TEST(OnboardingSpring, ReducedMotionPutsTheValueOnItsTargetAtOnce)
{
    MadeSpring made(0, 0.26, 0.42);
    made.spring.setReduced(true);
    made.spring.setTarget(-18);
    EXPECT_DOUBLE_EQ(made.spring.value(), -18);
    EXPECT_FALSE(made.spring.running());
    made.spring.advance(0.1);
    EXPECT_DOUBLE_EQ(made.spring.value(), -18);

    // Turned on in the middle of a motion, it ends the motion where it was going.
    MadeSpring moving(0, 0.7, 0.7);
    moving.spring.setTarget(360);
    moving.run(5);
    ASSERT_GT(moving.spring.value(), 0);
    ASSERT_LT(moving.spring.value(), 360);
    moving.spring.setReduced(true);
    EXPECT_DOUBLE_EQ(moving.spring.value(), 360);
}

TEST(OnboardingSpring, NewParametersTakeOverTheMotionUnderWay)
{
    // The hop: up with a quick bouncy spring, then down with a slower one from wherever it is.
    MadeSpring made(0, 0.26, 0.42);
    made.spring.setTarget(-18);
    made.run(10);
    const double high = made.spring.value();
    ASSERT_LT(high, -9) << "well on its way up after 1/6 s";
    made.spring.setResponse(0.5);
    made.spring.setDampingFraction(0.6);
    made.spring.setTarget(0);
    CharacterKit::Spring reference = CharacterKit::Spring(high);
    // The reference starts from the same place but at rest; the real one keeps its speed, so
    // they part: the speed carried over is what makes the landing one motion.
    const auto slower = Effects::springParameters(0.5, 0.6);
    Effects::stepSpring(reference, 0, slower, 1.0 / 60);
    made.spring.advance(1.0 / 60);
    EXPECT_NE(made.spring.value(), reference.value);
    made.run(180);
    EXPECT_DOUBLE_EQ(made.spring.value(), 0);
}

TEST(OnboardingSpring, AStalledFrameCountsAsATenthOfASecondAndStaysStable)
{
    MadeSpring made(0, 0.26, 0.42);
    made.spring.setTarget(-18);
    made.spring.advance(5.0);
    MadeSpring reference(0, 0.26, 0.42);
    reference.spring.setTarget(-18);
    reference.spring.advance(OnboardingSpring::longestFrameSeconds);
    EXPECT_DOUBLE_EQ(made.spring.value(), reference.spring.value());
    EXPECT_GT(made.spring.value(), -40) << "no blow-up";
    EXPECT_LT(made.spring.value(), 0);
}

TEST(OnboardingPortraitPose, EachStepStandsAsTheTourSays)
{
    const struct {
        const char* step;
        bool listening;
        bool finalized;
        Effects::PortraitPose pose;
    } cases[] {
        { "materialize", false, false, { "peeking", 0.4, 0 } },
        { "permissions", false, false, { "peeking", 0.35, 0 } },
        { "partyTrick", true, false, { "listening", 0.5, 0.6 } },
        // Listening wins over a final text still on the card.
        { "partyTrick", true, true, { "listening", 0.5, 0.6 } },
        { "partyTrick", false, true, { "delivering", 0.5, 0 } },
        { "partyTrick", false, false, { "peeking", 0.5, 0 } },
        { "naming", false, false, { "peeking", 0.5, 0 } },
        { "firstCall", false, false, { "delivering", 0.55, 0 } },
        // Before a model is set the view has no step: it stands as the greeting.
        { "", false, false, { "peeking", 0.4, 0 } },
    };
    for (const auto& item : cases) {
        EXPECT_EQ(Effects::portraitPose(item.step, item.listening, item.finalized), item.pose)
            << item.step << " listening " << item.listening << " final " << item.finalized;
    }
    CorvelleUI::OnboardingEffectsScript script;
    const auto pose = script.pose(QStringLiteral("partyTrick"), true, false);
    EXPECT_EQ(pose.value(QStringLiteral("activity")).toString(), QStringLiteral("listening"));
    EXPECT_EQ(pose.value(QStringLiteral("mood")).toString(), QStringLiteral("up"));
    EXPECT_DOUBLE_EQ(pose.value(QStringLiteral("moodIntensity")).toDouble(), 0.5);
    EXPECT_DOUBLE_EQ(pose.value(QStringLiteral("audioLevel")).toDouble(), 0.6);
}

} // namespace OnboardingSpringTesting

#include "CharacterKit/PoseTarget.h"

#include <unordered_set>

#include <gtest/gtest.h>

#include "CharacterKit/EngineInputs.h"

using AppCore::Activity;
using AppCore::DailyMood;
using AppCore::Mood;
using CharacterKit::ArmPose;
using CharacterKit::EdgeSide;
using CharacterKit::EngineInputs;
using CharacterKit::PoseTarget;

namespace {

EngineInputs inputsWith(double proximity, double audioLevel)
{
    EngineInputs inputs;
    inputs.proximity = proximity;
    inputs.state.audioLevel = audioLevel; // assigned, so not clamped
    return inputs;
}

void expectPose(const PoseTarget& actual, const PoseTarget& expected)
{
    EXPECT_DOUBLE_EQ(actual.peek, expected.peek);
    EXPECT_DOUBLE_EQ(actual.postureLean, expected.postureLean);
    EXPECT_DOUBLE_EQ(actual.leanZ, expected.leanZ);
    EXPECT_DOUBLE_EQ(actual.scaleBias, expected.scaleBias);
    EXPECT_DOUBLE_EQ(actual.eyeOpenBase, expected.eyeOpenBase);
    EXPECT_DOUBLE_EQ(actual.eyeWiden, expected.eyeWiden);
    EXPECT_DOUBLE_EQ(actual.browRaise, expected.browRaise);
    EXPECT_DOUBLE_EQ(actual.browAsym, expected.browAsym);
    EXPECT_DOUBLE_EQ(actual.armL, expected.armL);
    EXPECT_DOUBLE_EQ(actual.armR, expected.armR);
    EXPECT_EQ(actual.armPose, expected.armPose);
    EXPECT_DOUBLE_EQ(actual.mouthOpen, expected.mouthOpen);
    EXPECT_DOUBLE_EQ(actual.mouthCurve, expected.mouthCurve);
    EXPECT_DOUBLE_EQ(actual.recDot, expected.recDot);
    EXPECT_DOUBLE_EQ(actual.waveEnvelope, expected.waveEnvelope);
    EXPECT_DOUBLE_EQ(actual.opacity, expected.opacity);
    EXPECT_DOUBLE_EQ(actual.sink, expected.sink);
    EXPECT_DOUBLE_EQ(actual.confused, expected.confused);
    EXPECT_DOUBLE_EQ(actual.bobPeriod, expected.bobPeriod);
    EXPECT_DOUBLE_EQ(actual.bobAmp, expected.bobAmp);
    EXPECT_DOUBLE_EQ(actual.gazeConverge, expected.gazeConverge);
}

} // namespace

TEST(PoseTarget, StartsOpenEyedOpaqueAndTuckedWithTheRestingBob)
{
    const PoseTarget pose;
    EXPECT_EQ(pose.eyeOpenBase, 1);
    EXPECT_EQ(pose.opacity, 1);
    EXPECT_EQ(pose.bobPeriod, 3.2);
    EXPECT_EQ(pose.armPose, ArmPose::tucked);
    EXPECT_EQ(pose.peek, 0);
    EXPECT_EQ(pose.gazeConverge, 0);
    EXPECT_EQ(pose, PoseTarget {});
    PoseTarget other;
    other.gazeConverge = 0.1;
    EXPECT_NE(pose, other);
}

TEST(PoseTarget, GivesEveryActivityItsPose)
{
    // proximity 0.4 and audio level 0.6 show which activities read them.
    const auto inputs = inputsWith(0.4, 0.6);
    struct Case {
        Activity activity;
        PoseTarget pose;
    };
    const Case cases[] = {
        { Activity::peeking, { .peek = 0.28 + 0.5 * 0.4, .mouthCurve = 0.35, .gazeConverge = 0.5 } },
        { Activity::listening,
            { .peek = 1,
                .leanZ = 1,
                .eyeWiden = 0.2,
                .mouthOpen = 0.05 + 0.25 * 0.6,
                .mouthCurve = 0.3,
                .waveEnvelope = 1,
                .bobPeriod = 2.0 } },
        { Activity::processing, { .peek = 1, .browRaise = -0.6, .mouthOpen = 0.1, .bobPeriod = 2.6 } },
        { Activity::delivering, { .peek = 1, .leanZ = 1, .armPose = ArmPose::gesture, .mouthCurve = 1.0 } },
        { Activity::recording, { .peek = 0.55, .eyeOpenBase = 0.9, .recDot = 1 } },
        { Activity::muted, { .peek = 1, .eyeOpenBase = 0.5, .armL = 1, .armR = 1, .armPose = ArmPose::coverEars } },
        { Activity::needsYou, { .peek = 0.7, .browAsym = 0.8, .mouthOpen = 0.15, .confused = 1 } },
        { Activity::sleeping,
            { .peek = 0.24, .eyeOpenBase = 0, .mouthCurve = 0.1, .opacity = 0.97, .sink = 0.5, .bobPeriod = 7.0 } },
        { Activity::idleSoft,
            { .peek = 0.24, .eyeOpenBase = 0.85, .mouthCurve = 0.25, .bobPeriod = 4.0, .gazeConverge = 0.3 } },
        { Activity::napping, { .peek = 0.26, .eyeOpenBase = 0, .mouthCurve = 0.15, .sink = 0.25, .bobPeriod = 6.0 } },
    };
    ASSERT_EQ(std::size(cases), AppCore::allActivities.size());
    for (const auto& c : cases) {
        SCOPED_TRACE(AppCore::toString(c.activity));
        expectPose(PoseTarget::forActivity(c.activity, inputs), c.pose);
    }
}

TEST(PoseTarget, PeekingFollowsProximityAndListeningFollowsTheUnclampedAudioLevel)
{
    EXPECT_DOUBLE_EQ(PoseTarget::forActivity(Activity::peeking, inputsWith(1, 0)).peek, 0.78);
    EXPECT_DOUBLE_EQ(PoseTarget::forActivity(Activity::peeking, inputsWith(0, 0)).peek, 0.28);
    EXPECT_DOUBLE_EQ(PoseTarget::forActivity(Activity::listening, inputsWith(0, 1)).mouthOpen, 0.3);
    EXPECT_DOUBLE_EQ(PoseTarget::forActivity(Activity::listening, inputsWith(0, 2)).mouthOpen, 0.55);
}

TEST(PoseTarget, TheDaysMoodAdjustsTheBasePose)
{
    const EngineInputs inputs;
    const auto peeking = PoseTarget::forActivity(Activity::peeking, inputs);

    const auto proud = peeking.applyingDailyMood(DailyMood::proud, Activity::peeking);
    EXPECT_DOUBLE_EQ(proud.scaleBias, 0.02);
    EXPECT_DOUBLE_EQ(proud.mouthCurve, 0.45);
    EXPECT_DOUBLE_EQ(peeking.applyingDailyMood(DailyMood::energetic, Activity::peeking).bobPeriod, 3.2 * 0.85);
    EXPECT_DOUBLE_EQ(peeking.applyingDailyMood(DailyMood::cozy, Activity::peeking).bobPeriod, 3.2 * 1.15);
    EXPECT_EQ(peeking.applyingDailyMood(DailyMood::calm, Activity::peeking), peeking);

    struct SleepyCase {
        Activity activity;
        double bobPeriod;
    };
    const SleepyCase sleepy[] = {
        { Activity::peeking, 6.0 },
        { Activity::idleSoft, 6.0 },
        { Activity::sleeping, 7.0 },
        { Activity::listening, 2.0 },
        { Activity::napping, 6.0 },
    };
    for (const auto& c : sleepy) {
        SCOPED_TRACE(AppCore::toString(c.activity));
        const auto base = PoseTarget::forActivity(c.activity, inputs);
        const auto adjusted = base.applyingDailyMood(DailyMood::sleepy, c.activity);
        EXPECT_DOUBLE_EQ(adjusted.bobPeriod, c.bobPeriod);
        auto rest = adjusted;
        rest.bobPeriod = base.bobPeriod;
        EXPECT_EQ(rest, base);
    }
}

TEST(PoseTarget, TheMoodAdjustsBobMouthEyesAndBrowsByItsIntensity)
{
    const EngineInputs inputs;
    const auto peeking = PoseTarget::forActivity(Activity::peeking, inputs);
    const auto heavy = peeking.applyingMood(Mood::heavy, 1);
    EXPECT_DOUBLE_EQ(heavy.bobPeriod, 3.776);
    EXPECT_DOUBLE_EQ(heavy.bobAmp, -0.875);
    EXPECT_DOUBLE_EQ(heavy.mouthCurve, 0.1);
    EXPECT_DOUBLE_EQ(heavy.eyeWiden, -0.1);
    EXPECT_DOUBLE_EQ(heavy.browRaise, -0.15);
    EXPECT_DOUBLE_EQ(heavy.eyeOpenBase, 0.88);

    const auto up = PoseTarget::forActivity(Activity::listening, inputs).applyingMood(Mood::up, 0.5);
    EXPECT_DOUBLE_EQ(up.bobPeriod, 1.82);
    EXPECT_DOUBLE_EQ(up.bobAmp, 0.4375);
    EXPECT_DOUBLE_EQ(up.mouthCurve, 0.425);
    EXPECT_DOUBLE_EQ(up.eyeWiden, 0.25);
    EXPECT_DOUBLE_EQ(up.browRaise, 0.075);
    EXPECT_DOUBLE_EQ(up.eyeOpenBase, 1);

    EXPECT_EQ(peeking.applyingMood(Mood::neutral, 1), peeking);
    EXPECT_EQ(peeking.applyingMood(Mood::up, 0), peeking);
    EXPECT_EQ(peeking.applyingMood(Mood::heavy, -0.5), peeking);
}

TEST(EdgeSideAndArmPose, AreBuiltOnlyFromTheirExactRawValues)
{
    EXPECT_EQ(CharacterKit::edgeSideFromString("left"), EdgeSide::left);
    EXPECT_EQ(CharacterKit::edgeSideFromString("right"), EdgeSide::right);
    EXPECT_EQ(CharacterKit::edgeSideFromString("none"), EdgeSide::none);
    for (const char* bad : { "top", "Left", "" })
        EXPECT_EQ(CharacterKit::edgeSideFromString(bad), std::nullopt) << bad;
    EXPECT_EQ(CharacterKit::armPoseFromString("coverEars"), ArmPose::coverEars);
    EXPECT_EQ(CharacterKit::armPoseFromString("gesture"), ArmPose::gesture);
    EXPECT_EQ(CharacterKit::armPoseFromString("tucked"), ArmPose::tucked);
    EXPECT_EQ(CharacterKit::armPoseFromString("covereears"), std::nullopt);
    EXPECT_EQ(CharacterKit::toString(ArmPose::coverEars), "coverEars");

    const std::unordered_set<EdgeSide> sides { EdgeSide::left, EdgeSide::right, EdgeSide::none, EdgeSide::left };
    EXPECT_EQ(sides.size(), 3u);
}

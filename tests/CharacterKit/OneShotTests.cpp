#include "CharacterKit/OneShot.h"

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

using CharacterKit::ArmPose;
using CharacterKit::OneShotKind;
using CharacterKit::OneShotOffsets;

namespace {

// The offsets at normalised time p of a gesture of its own duration.
OneShotOffsets atProgress(OneShotKind kind, double p)
{
    const double dur = CharacterKit::duration(kind);
    return OneShotOffsets::at(kind, p * dur, dur);
}

} // namespace

TEST(OneShotKind, IsBuiltFromItsExactCaseNameAndKnowsItsDuration)
{
    struct Case {
        const char* name;
        OneShotKind kind;
        double duration;
    };
    const Case cases[] = {
        { "perkUp", OneShotKind::perkUp, 0.26 },
        { "deliver", OneShotKind::deliver, 0.9 },
        { "land", OneShotKind::land, 0.5 },
        { "grip", OneShotKind::grip, 0.2 },
        { "shy", OneShotKind::shy, 1.4 },
        { "startle", OneShotKind::startle, 0.25 },
        { "stretch", OneShotKind::stretch, 2.0 },
        { "wave", OneShotKind::wave, 2.5 },
        { "happyWake", OneShotKind::happyWake, 3.0 },
        { "bigHappyWake", OneShotKind::bigHappyWake, 3.0 },
        { "sigh", OneShotKind::sigh, 2.5 },
        { "yawn", OneShotKind::yawn, 1.6 },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CharacterKit::oneShotKindFromString(c.name), c.kind) << c.name;
        EXPECT_EQ(CharacterKit::toString(c.kind), c.name);
        EXPECT_EQ(CharacterKit::duration(c.kind), c.duration) << c.name;
    }
    for (const char* bad : { "HappyWake", "happywake", "", "wave " })
        EXPECT_EQ(CharacterKit::oneShotKindFromString(bad), std::nullopt) << bad;
}

TEST(OneShotOffsets, PerkUpSquashesFirstAndKicksFromItsSecondPhase)
{
    const auto early = atProgress(OneShotKind::perkUp, 0.2);
    EXPECT_EQ(early.peekOffset, -0.12);
    EXPECT_EQ(early.squashImpulse, 0.6);
    EXPECT_EQ(early.kickImpulse, 0);

    // Exactly at the phase edge: 0.23 of the duration, computed the way the engine does.
    const auto edge = OneShotOffsets::at(OneShotKind::perkUp, 0.23, 1.0);
    EXPECT_EQ(edge.kickImpulse, 14);
    EXPECT_EQ(edge.squashImpulse, 0);
    EXPECT_EQ(edge.eyeWidenOffset, 0.3);
    EXPECT_EQ(edge.browRaiseOffset, 0.4);
    EXPECT_EQ(edge.peekOffset, 0);
}

TEST(OneShotOffsets, WaveHoldsItsArmAtTheEndOfTheWavingAndFadesItsOverride)
{
    const auto atEnd = OneShotOffsets::waveGesture(0.8, 0.6);
    EXPECT_EQ(atEnd.armROffset, 0.5290067270632255);
    EXPECT_NEAR(0.9 * std::abs(std::sin(4 * std::numbers::pi * 0.8)), 0.5290067270632255, 1e-15);
    EXPECT_EQ(atEnd.armPoseOverride, ArmPose::gesture);
    EXPECT_EQ(atEnd.mouthCurveOffset, 0.6);

    const auto tail = OneShotOffsets::waveGesture(0.9, 0.6);
    EXPECT_EQ(tail.armPoseOverride, ArmPose::gesture);
    EXPECT_NEAR(tail.armROffset, 0.5290067270632255 * 0.5, 1e-12);
    EXPECT_NEAR(tail.mouthCurveOffset, 0.3, 1e-12);

    const auto late = OneShotOffsets::waveGesture(0.95, 0.6);
    EXPECT_EQ(late.armPoseOverride, std::nullopt);
    EXPECT_NEAR(late.armROffset, 0.5290067270632255 * 0.25, 1e-12);

    const auto past = OneShotOffsets::waveGesture(1.05, 0.6);
    EXPECT_EQ(past.armROffset, 0);
    EXPECT_EQ(past.mouthCurveOffset, 0);

    const auto start = OneShotOffsets::waveGesture(0.1, 0.6);
    EXPECT_EQ(start.eyeWidenOffset, 0.4);
    EXPECT_EQ(start.kickImpulse, 10);
    EXPECT_EQ(start.armPoseOverride, std::nullopt);

    const auto waving = OneShotOffsets::waveGesture(0.3, 0.6);
    EXPECT_DOUBLE_EQ(waving.armROffset, 0.9 * std::abs(std::sin(4 * std::numbers::pi * 0.3)));
    EXPECT_EQ(waving.kickImpulse, 0);
}

TEST(OneShotOffsets, DeliverOvershootsPastItsEndWhileTheOthersClampAtZero)
{
    const double dur = CharacterKit::duration(OneShotKind::deliver);
    const double t = dur + 1.0 / 120;
    const double p = t / dur;
    const double e = 1 - (p - 0.55) / 0.45;
    ASSERT_LT(e, 0);
    const auto deliver = OneShotOffsets::at(OneShotKind::deliver, t, dur);
    EXPECT_DOUBLE_EQ(deliver.armLOffset, 0.8 * e);
    EXPECT_DOUBLE_EQ(deliver.armROffset, 0.8 * e);
    EXPECT_DOUBLE_EQ(deliver.gestureLean, 8 * e);
    EXPECT_DOUBLE_EQ(deliver.mouthCurveOffset, e);
    EXPECT_EQ(deliver.armPoseOverride, std::nullopt);

    for (auto kind : { OneShotKind::shy, OneShotKind::sigh, OneShotKind::stretch, OneShotKind::wave }) {
        const double d = CharacterKit::duration(kind);
        const auto past = OneShotOffsets::at(kind, d * 1.05, d);
        SCOPED_TRACE(CharacterKit::toString(kind));
        EXPECT_EQ(past.armLOffset, 0);
        EXPECT_EQ(past.armROffset, 0);
        EXPECT_EQ(past.gestureLean, 0);
        EXPECT_EQ(past.mouthCurveOffset, 0);
        EXPECT_EQ(past.eyeOpenOffset, 0);
        EXPECT_EQ(past.gazeAvertX, 0);
        EXPECT_EQ(past.armPoseOverride, std::nullopt);
    }
}

TEST(OneShotOffsets, DeliverPhasesPullBackThenGestureWithAKick)
{
    const auto windUp = atProgress(OneShotKind::deliver, 0.1);
    EXPECT_EQ(windUp.armLOffset, -0.1);
    EXPECT_EQ(windUp.gestureLean, -2);
    const auto kick = atProgress(OneShotKind::deliver, 0.2);
    EXPECT_EQ(kick.kickImpulse, 14);
    EXPECT_EQ(kick.squashImpulse, 0.5);
    EXPECT_EQ(kick.armPoseOverride, ArmPose::gesture);
    const auto hold = atProgress(OneShotKind::deliver, 0.3);
    EXPECT_EQ(hold.kickImpulse, 0);
    EXPECT_EQ(hold.armROffset, 0.8);
    EXPECT_EQ(hold.mouthCurveOffset, 1.0);
}

TEST(OneShotOffsets, YawnOpensTheMouthAlongASineArch)
{
    const double dur = CharacterKit::duration(OneShotKind::yawn);
    const auto middle = OneShotOffsets::at(OneShotKind::yawn, dur / 2, dur);
    EXPECT_DOUBLE_EQ(middle.mouthOpenOffset, 0.8);
    EXPECT_DOUBLE_EQ(middle.eyeOpenOffset, -0.5);
    const auto quarter = OneShotOffsets::at(OneShotKind::yawn, dur / 4, dur);
    EXPECT_DOUBLE_EQ(quarter.mouthOpenOffset, 0.8 * std::sin(std::numbers::pi / 4));
    EXPECT_NEAR(OneShotOffsets::at(OneShotKind::yawn, dur * 1.5, dur).mouthOpenOffset, 0, 1e-15);
    EXPECT_EQ(OneShotOffsets::at(OneShotKind::yawn, -0.1, dur).mouthOpenOffset, 0);
}

TEST(OneShotOffsets, TheOtherKindsFollowTheirPhases)
{
    EXPECT_EQ(atProgress(OneShotKind::land, 0.5).squashImpulse, 1.2);
    EXPECT_EQ(atProgress(OneShotKind::grip, 0.5).scaleOffset, -0.04);

    const auto shy = atProgress(OneShotKind::shy, 0.05);
    EXPECT_EQ(shy.squashImpulse, 0.8);
    EXPECT_EQ(shy.gazeAvertX, 0.9);
    EXPECT_EQ(shy.gazeAvertY, -0.55);
    EXPECT_EQ(shy.eyeOpenOffset, -0.28);
    EXPECT_NEAR(atProgress(OneShotKind::shy, 0.825).gazeAvertX, 0.45, 1e-12);

    EXPECT_EQ(atProgress(OneShotKind::startle, 0.2).squashImpulse, 0.85);
    const auto startled = atProgress(OneShotKind::startle, 0.5);
    EXPECT_EQ(startled.kickImpulse, 16);
    EXPECT_EQ(startled.eyeWidenOffset, 0.6);
    EXPECT_EQ(startled.browRaiseOffset, 0.35);

    EXPECT_EQ(atProgress(OneShotKind::stretch, 0.1).squashImpulse, 0.7);
    const auto reaching = atProgress(OneShotKind::stretch, 0.5);
    EXPECT_EQ(reaching.kickImpulse, 12);
    EXPECT_EQ(reaching.armLOffset, 0.6);
    EXPECT_EQ(reaching.armPoseOverride, ArmPose::gesture);
    const auto settling = atProgress(OneShotKind::stretch, 0.85);
    EXPECT_EQ(settling.kickImpulse, 0);
    EXPECT_NEAR(settling.eyeOpenOffset, -0.2, 1e-12);
    EXPECT_EQ(settling.armPoseOverride, ArmPose::gesture);

    EXPECT_EQ(atProgress(OneShotKind::happyWake, 0.1).squashImpulse, 0.5);
    EXPECT_EQ(atProgress(OneShotKind::happyWake, 0.5).kickImpulse, 0);
    EXPECT_EQ(atProgress(OneShotKind::bigHappyWake, 0.55).kickImpulse, 10);
    EXPECT_EQ(atProgress(OneShotKind::bigHappyWake, 0.55).mouthCurveOffset, 1.0);
    EXPECT_EQ(atProgress(OneShotKind::bigHappyWake, 0.65).kickImpulse, 0);

    const auto sighIn = atProgress(OneShotKind::sigh, 0.2);
    EXPECT_EQ(sighIn.squashImpulse, 0.4);
    EXPECT_EQ(sighIn.eyeOpenOffset, -0.3);
    EXPECT_EQ(atProgress(OneShotKind::sigh, 0.5).gestureLean, 3);
    EXPECT_EQ(atProgress(OneShotKind::sigh, 0.7).gestureLean, -1);
    EXPECT_NEAR(atProgress(OneShotKind::sigh, 0.9).mouthCurveOffset, 0.25, 1e-12);
}

TEST(OneShotOffsets, AGestureOfNoDurationIsEvaluatedAtItsEnd)
{
    EXPECT_EQ(OneShotOffsets::at(OneShotKind::perkUp, 0, 0).kickImpulse, 14);
    EXPECT_EQ(OneShotOffsets::at(OneShotKind::wave, 0, 0), OneShotOffsets::waveGesture(1, 0.6));
}

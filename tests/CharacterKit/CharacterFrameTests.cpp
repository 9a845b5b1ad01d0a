#include "CharacterKit/CharacterFrame.h"

#include <cmath>
#include <functional>
#include <limits>

#include <gtest/gtest.h>

#include "CharacterKit/ElapsedFormat.h"

using AppCore::Activity;
using CharacterKit::ArmPose;
using CharacterKit::CharacterFrame;
using CharacterKit::EdgeSide;

TEST(CharacterFrame, DefaultsToTheGhostAtRest)
{
    const CharacterFrame frame;
    EXPECT_EQ(frame.activity, Activity::peeking);
    EXPECT_EQ(frame.mood, AppCore::Mood::neutral);
    EXPECT_EQ(frame.scale, 0.78);
    EXPECT_EQ(frame.edgeSide, EdgeSide::none);
    EXPECT_EQ(frame.eyeOpen, 1);
    EXPECT_EQ(frame.opacity, 1);
    EXPECT_EQ(frame.armPose, ArmPose::tucked);
    EXPECT_TRUE(frame.deliveredLabel.empty());
    EXPECT_EQ(frame.peek, 0);
    EXPECT_EQ(frame.clock, 0);
    EXPECT_FALSE(frame.sceneActive);
    EXPECT_FALSE(frame.reducedMotion);
    EXPECT_EQ(frame, CharacterFrame {});
}

TEST(CharacterFrame, ChangingAnySingleFieldMakesFramesUnequal)
{
    using Change = std::function<void(CharacterFrame&)>;
    const Change changes[] = {
        [](auto& f) { f.activity = Activity::napping; },
        [](auto& f) { f.mood = AppCore::Mood::up; },
        [](auto& f) { f.moodIntensity = 0.5; },
        [](auto& f) { f.audioLevel = 0.5; },
        [](auto& f) { f.bobY = 1; },
        [](auto& f) { f.sink = 0.1; },
        [](auto& f) { f.scale = 1; },
        [](auto& f) { f.stretch = 0.01; },
        [](auto& f) { f.squash = 0.01; },
        [](auto& f) { f.lean = 2; },
        [](auto& f) { f.leanZ = 1; },
        [](auto& f) { f.peek = 0.5; },
        [](auto& f) { f.edgeSide = EdgeSide::left; },
        [](auto& f) { f.gaze.width = 0.2; },
        [](auto& f) { f.gaze.height = 0.2; },
        [](auto& f) { f.gazeConverge = 0.5; },
        [](auto& f) { f.eyeOpen = 0.5; },
        [](auto& f) { f.eyeWiden = 0.5; },
        [](auto& f) { f.browRaise = 0.5; },
        [](auto& f) { f.browAsym = 0.5; },
        [](auto& f) { f.mouthOpen = 0.5; },
        [](auto& f) { f.mouthCurve = 0.5; },
        [](auto& f) { f.armL = 0.5; },
        [](auto& f) { f.armR = 0.5; },
        [](auto& f) { f.armPose = ArmPose::gesture; },
        [](auto& f) { f.recDot = 0.5; },
        [](auto& f) { f.waveEnergy = 0.5; },
        [](auto& f) { f.waveEnvelope = 0.5; },
        [](auto& f) { f.recordingSeconds = 1; },
        [](auto& f) { f.recordingPaused = true; },
        [](auto& f) { f.sceneProgress = 0.5; },
        [](auto& f) { f.sceneActive = true; },
        [](auto& f) { f.perchProgress = 0.5; },
        [](auto& f) { f.opacity = 0.5; },
        [](auto& f) { f.bubbleScale = 0.5; },
        [](auto& f) { f.deliveredLabel = "Sent to Notes"; },
        [](auto& f) { f.secretGlow = 0.5; },
        [](auto& f) { f.clock = 1e-9; },
        [](auto& f) { f.reducedMotion = true; },
    };
    // 38 fields, the gaze counted twice for its two components.
    ASSERT_EQ(std::size(changes), 39u);
    int index = 0;
    for (const auto& change : changes) {
        CharacterFrame frame;
        change(frame);
        EXPECT_NE(frame, CharacterFrame {}) << "change " << index;
        ++index;
    }
}

TEST(CharacterFrame, ComparesNumbersExactly)
{
    CharacterFrame negativeZero;
    negativeZero.gaze.width = -0.0;
    EXPECT_EQ(negativeZero, CharacterFrame {});

    CharacterFrame notANumber;
    notANumber.lean = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(notANumber == notANumber);

    CharacterFrame tiny;
    tiny.scale = std::nextafter(0.78, 1.0);
    EXPECT_NE(tiny, CharacterFrame {});
}

TEST(CharacterFrame, ComparesTheLabelByItsText)
{
    CharacterFrame a;
    CharacterFrame b;
    a.deliveredLabel = std::string("Delivered to a text editor with a long name");
    b.deliveredLabel = std::string("Delivered to a text editor with a long name");
    EXPECT_EQ(a, b);
    b.deliveredLabel = std::string("Delivered to a text editor with a long name.");
    EXPECT_NE(a, b);
    b.deliveredLabel = std::string();
    a.deliveredLabel = CharacterKit::SharedText();
    EXPECT_EQ(a, b);
}

TEST(CharacterFrame, EyesAreClosedOnlyBelowTheBlinkThreshold)
{
    CharacterFrame frame;
    frame.eyeOpen = 0.35;
    EXPECT_FALSE(frame.eyesClosed());
    frame.eyeOpen = 0.349;
    EXPECT_TRUE(frame.eyesClosed());
}

TEST(ElapsedFormat, WritesMinutesAndSecondsThenHours)
{
    struct Case {
        std::int64_t seconds;
        const char* text;
    };
    const Case cases[] = {
        { -5, "0:00" },
        { 0, "0:00" },
        { 59, "0:59" },
        { 65, "1:05" },
        { 600, "10:00" },
        { 3599, "59:59" },
        { 3600, "1:00:00" },
        { 3723, "1:02:03" },
        { 36000, "10:00:00" },
        { 360000, "100:00:00" },
        { std::numeric_limits<std::int64_t>::min(), "0:00" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(CharacterKit::ElapsedFormat::clock(c.seconds), c.text) << c.seconds;
}

#include "CorvelleUI/Room/ZibPortraitView.h"

#include <QVariantMap>

#include <gtest/gtest.h>

#include "CorvelleUI/Room/SkinMiniBody.h"

using CorvelleUI::ZibPortraitView;

TEST(ZibPortraitView, DrawsTheFramesFaceWithTheBodyMotionLeftToThePainter)
{
    CharacterKit::CharacterFrame frame;
    frame.activity = AppCore::Activity::listening;
    frame.mood = AppCore::Mood::up;
    frame.mouthCurve = 0.4;
    frame.bobY = 3;
    frame.stretch = 0.05;
    frame.squash = 0.1;
    frame.perchProgress = 0.8;
    frame.secretGlow = 0.6;
    frame.sceneProgress = 0.2;
    frame.recordingSeconds = 12;
    frame.clock = 7.5;
    struct Case {
        double eyeOpen;
        bool blink;
    };
    for (const Case& c : { Case { 0.35, false }, Case { 0.349, true }, Case { 1, false }, Case { 0, true } }) {
        frame.eyeOpen = c.eyeOpen;
        const auto face = ZibPortraitView::faceFor(frame);
        EXPECT_EQ(face.blink, c.blink) << c.eyeOpen;
        EXPECT_DOUBLE_EQ(face.eyeOpen, c.eyeOpen);
    }
    const auto face = ZibPortraitView::faceFor(frame);
    EXPECT_EQ(face.activity, AppCore::Activity::listening);
    EXPECT_EQ(face.mood, AppCore::Mood::up);
    EXPECT_DOUBLE_EQ(face.mouthCurve, 0.4);
    EXPECT_DOUBLE_EQ(face.clock, 7.5);
    // Fixed: the body motion is applied outside, the scene finished, no recording or glow.
    EXPECT_DOUBLE_EQ(face.bobY, 0);
    EXPECT_DOUBLE_EQ(face.stretch, 0);
    EXPECT_DOUBLE_EQ(face.squash, 0);
    EXPECT_DOUBLE_EQ(face.perchProgress, 0);
    EXPECT_DOUBLE_EQ(face.secretGlow, 0);
    EXPECT_DOUBLE_EQ(face.sceneProgress, 1);
    EXPECT_EQ(face.recordingSeconds, 0);
}

TEST(ZibPortraitView, ReadsAStateFromItsQmlFormAndTreatsAnythingElseAsResting)
{
    QVariantMap listening { { "activity", "listening" }, { "mood", "heavy" }, { "moodIntensity", 0.7 },
        { "audioLevel", 0.25 } };
    const auto parsed = ZibPortraitView::stateFrom(listening);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(*parsed, AppCore::CharacterState(AppCore::Activity::listening, AppCore::Mood::heavy, 0.7, 0.25));
    for (const QVariant& none : { QVariant(), QVariant(QVariantMap()),
             QVariant(QVariantMap { { "activity", "dancing" }, { "mood", "up" } }),
             QVariant(QVariantMap { { "activity", "peeking" } }) }) {
        EXPECT_FALSE(ZibPortraitView::stateFrom(none));
    }
}

TEST(SkinMiniBody, IsOneFriendlyStillPose)
{
    const auto face = CorvelleUI::SkinMiniBody::face();
    EXPECT_EQ(face.activity, AppCore::Activity::peeking);
    EXPECT_EQ(face.mood, AppCore::Mood::neutral);
    EXPECT_FALSE(face.blink);
    EXPECT_DOUBLE_EQ(face.peek, 1);
    EXPECT_EQ(face.edgeSide, CharacterKit::EdgeSide::none);
    EXPECT_DOUBLE_EQ(face.eyeOpen, 1);
    EXPECT_DOUBLE_EQ(face.mouthCurve, 0.35);
    EXPECT_EQ(face.armPose, CharacterKit::ArmPose::tucked);
    EXPECT_DOUBLE_EQ(face.sceneProgress, 1);
    EXPECT_DOUBLE_EQ(face.opacity, 1);
    EXPECT_EQ(CorvelleUI::SkinMiniBody::face(), face);
}

TEST(SkinMiniBody, DrawsEachSkinSizeAndRatioOnce)
{
    const int before = CorvelleUI::SkinMiniBody::drawnCount();
    const auto& classic = CharacterKit::ResolvedSkinStyle::classic();
    int owner = 0;
    const QImage first = CorvelleUI::SkinMiniBody::picture(&owner, "skin_x", classic, QSize(34, 38), 1);
    const QImage again = CorvelleUI::SkinMiniBody::picture(&owner, "skin_x", classic, QSize(34, 38), 1);
    EXPECT_EQ(CorvelleUI::SkinMiniBody::drawnCount(), before + 1);
    EXPECT_EQ(first, again);
    const QImage sharp = CorvelleUI::SkinMiniBody::picture(&owner, "skin_x", classic, QSize(34, 38), 2);
    EXPECT_EQ(sharp.size(), QSize(68, 76));
    CorvelleUI::SkinMiniBody::picture(&owner, "skin_x", classic, QSize(17, 19), 1);
    EXPECT_EQ(CorvelleUI::SkinMiniBody::drawnCount(), before + 3);
    // Something is drawn, inside the frame.
    int ink = 0;
    for (int y = 0; y < first.height(); ++y) {
        for (int x = 0; x < first.width(); ++x) {
            ink += qAlpha(first.pixel(x, y)) > 200 ? 1 : 0;
        }
    }
    EXPECT_GT(ink, 34 * 38 / 5);
}

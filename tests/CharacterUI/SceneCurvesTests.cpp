#include <gtest/gtest.h>

#include <cmath>

#include "CharacterUI/SceneCurves.h"
#include "Support/Text.h"

namespace {

using namespace CharacterUI;
using CharacterKit::EdgeSide;

TEST(RecordingBarCurves, FollowTheirStretchesOfTheSceneProgress)
{
    const auto start = RecordingBarCurves::at(0, 0, false);
    EXPECT_DOUBLE_EQ(start.pop, 0.0001);
    EXPECT_EQ(start.glowIn, 0);
    EXPECT_EQ(start.head, 0);
    EXPECT_EQ(start.texts, 0);
    EXPECT_EQ(start.paws, 0);

    const auto half = RecordingBarCurves::at(0.5, 0, false);
    EXPECT_NEAR(half.pop, 1.0549, 1e-4); // the bar overshoots
    EXPECT_NEAR(half.glowIn, 0.625, 1e-12);
    EXPECT_NEAR(half.head, 0.2 / 0.63, 1e-12);
    EXPECT_EQ(half.texts, 0);
    EXPECT_EQ(half.paws, 0);

    const auto end = RecordingBarCurves::at(1, 0, false);
    for (double value : { end.pop, end.glowIn, end.head, end.texts, end.paws })
        EXPECT_DOUBLE_EQ(value, 1);
    EXPECT_NEAR(RecordingBarCurves::at(0.95, 0, false).paws, 0.5, 1e-12);
    EXPECT_NEAR(RecordingBarCurves::at(0.665, 0, false).texts, 0.5, 1e-12);
    EXPECT_DOUBLE_EQ(RecordingBarCurves::at(2, 0, false).pop, 1) << "the progress is clamped";
    EXPECT_DOUBLE_EQ(RecordingBarCurves::at(NAN, 0, false).pop, 0.0001);
}

TEST(RecordingBarCurves, GlowPulseSpansItsRangeEveryTwoSecondsAndReducedMotionSetsEverythingToOne)
{
    EXPECT_NEAR(RecordingBarCurves::at(1, 0.5, false).glowPulse, 1, 1e-12);
    EXPECT_NEAR(RecordingBarCurves::at(1, 1.5, false).glowPulse, 0.72, 1e-12);
    EXPECT_NEAR(RecordingBarCurves::at(1, 2.5, false).glowPulse, 1, 1e-12);
    const auto reduced = RecordingBarCurves::at(0.4, 1.5, true);
    for (double value : { reduced.pop, reduced.glowIn, reduced.head, reduced.texts, reduced.paws, reduced.glowPulse })
        EXPECT_EQ(value, 1);
}

TEST(RecordingBarHead, StartsDoubledOnTheBarsBottomAndEndsPeekingOverItsTop)
{
    // The 200-point bar: T = 36, U = 80, middle x 110, head peek 26.
    const auto start = RecordingBarHead::place(0, 36, 80, 110, 26, EdgeSide::right, {}, 0);
    EXPECT_DOUBLE_EQ(start.shrink, 2);
    // The doubled ghost's hem (8.28 above the box's bottom) rests on U.
    EXPECT_NEAR(start.bottom - 2 * (46 - RecordingBarHead::bodyBottom), 80, 1e-9);
    EXPECT_NEAR(start.centre.x, 110, 1e-9);

    const auto end = RecordingBarHead::place(1, 36, 80, 110, 26, EdgeSide::right, { 0.5, 0 }, 0);
    EXPECT_DOUBLE_EQ(end.shrink, 1);
    // The body's top (4.14 below the box's top) 26 points above the bar's top.
    EXPECT_NEAR(end.bottom - 46 + 4.14, 36 - 26, 1e-9);
    EXPECT_NEAR(end.centre.x, 110 + 1.5, 1e-9) << "3 r1 gaze";

    // Half-way through the first phase the head sways 13 points, to the right when docked left.
    const double r1 = 0.3;
    EXPECT_NEAR(RecordingBarHead::place(r1, 36, 80, 110, 26, EdgeSide::left, {}, 0).centre.x, 123, 1e-9);
    EXPECT_NEAR(RecordingBarHead::place(r1, 36, 80, 110, 26, EdgeSide::none, {}, 0).centre.x, 97, 1e-9);
    // A positive bob lifts it, less so once it is in the bar.
    const auto bobbing = RecordingBarHead::place(1, 36, 80, 110, 26, EdgeSide::right, {}, 10);
    EXPECT_NEAR(bobbing.centre.y, end.centre.y - 3, 1e-9);
}

TEST(PerchCurves, SettleAndPawsComeInDuringTheLastPartOfThePerch)
{
    const auto cases = { std::tuple { 0.5, 0.0, 0.0 }, std::tuple { 0.85, 0.5, 0.0 }, std::tuple { 0.95, 1.0, 0.5 },
        std::tuple { 1.0, 1.0, 1.0 }, std::tuple { 1.7, 1.0, 1.0 } };
    for (const auto& [p, settle, paws] : cases) {
        const auto curves = PerchCurves::at(p, false);
        EXPECT_NEAR(curves.settle, settle, 1e-12) << p;
        EXPECT_NEAR(curves.paws, paws, 1e-12) << p;
    }
    const auto reduced = PerchCurves::at(0.01, true);
    EXPECT_EQ(reduced.settle, 1);
    EXPECT_EQ(reduced.paws, 1);
}

TEST(BubbleLayout, DeliveredLabelIsUpperCasedAndCutByUserPerceivedCharacters)
{
    using BubbleLayout::deliveredText;
    EXPECT_EQ(deliveredText("text editor"), "TEXT EDITOR");
    EXPECT_EQ(deliveredText("fourteen chars"), "FOURTEEN CHARS");
    EXPECT_EQ(deliveredText("fifteen chars!!"), "FIFTEEN CHARS\u2026");
    EXPECT_EQ(deliveredText(""), "");
    // 14 characters whose upper case has 15 (ß becomes SS): cut.
    EXPECT_EQ(deliveredText("straße station"), "STRASSE STATI\u2026");
    // Emoji with skin tones and CJK count as one character each.
    std::string thumbs;
    for (int i = 0; i < 15; ++i)
        thumbs += "👍🏽";
    const std::string cut = deliveredText(thumbs);
    EXPECT_EQ(Support::Text::graphemeCount(cut), 14u);
    EXPECT_EQ(Support::Text::graphemeSlice(cut, 0, 1), "👍🏽");
    EXPECT_EQ(deliveredText("日本語のテキストエディタ"), "日本語のテキストエディタ");
    EXPECT_EQ(deliveredText("日本語のテキストエディタですよ"), "日本語のテキストエディタで\u2026");
    EXPECT_EQ(BubbleLayout::arrowText("mail"), "\u2192 MAIL");
    EXPECT_EQ(BubbleLayout::arrowText(""), "\u2192 ");
}

TEST(BubbleLayout, SoundBarsAndTypingDotsFollowTheClock)
{
    using namespace BubbleLayout;
    EXPECT_DOUBLE_EQ(pillHeight, 24.5);
    EXPECT_DOUBLE_EQ(stackHeight, 41);
    EXPECT_DOUBLE_EQ(soundLevel(0, 0), 0.35);
    EXPECT_DOUBLE_EQ(soundLevel(1, 1), 1);
    EXPECT_DOUBLE_EQ(soundLevel(5, 3), 1);
    EXPECT_DOUBLE_EQ(soundLevel(NAN, 0), 0.35);
    // Bar 0 peaks at 9 t = π/2 and rests at 3 π/2.
    const double peak = std::numbers::pi / 18;
    EXPECT_NEAR(soundBarHeight(0, 0.35, peak), 6.65, 1e-12);
    EXPECT_NEAR(soundBarHeight(0, 1, peak), 12.5, 1e-12);
    EXPECT_NEAR(soundBarHeight(0, 1, 3 * peak), 3.5, 1e-12);
    EXPECT_NEAR(soundBarHeight(1, 1, peak), 3.5 + 9 * (0.5 + 0.5 * std::sin(std::numbers::pi / 2 + 1.9)), 1e-12);
    // Dot 0 pulses at 4.2 t = π/2; each dot 0.55 radians behind the one before; half the period at rest.
    EXPECT_NEAR(dotPulse(0, std::numbers::pi / 8.4), 1, 1e-12);
    EXPECT_NEAR(dotPulse(1, (std::numbers::pi / 2 + 0.55) / 4.2), 1, 1e-12);
    EXPECT_EQ(dotPulse(0, 1.5 * std::numbers::pi / 4.2), 0);
}

} // namespace

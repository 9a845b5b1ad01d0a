#include "CallPipeline/VoicedSpanFinder.h"

#include "CallPipeline/PCMFixtures.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <string>

using namespace CallPipeline;
using CallPipelineTests::framedTrack;

namespace {

constexpr double tolerance = 1e-9;

void expectSpans(
    const std::vector<VoicedSpan>& actual, const std::vector<VoicedSpan>& expected, const std::string& name)
{
    ASSERT_EQ(actual.size(), expected.size()) << name;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(actual[i].start, expected[i].start, tolerance) << name << " span " << i;
        EXPECT_NEAR(actual[i].end, expected[i].end, tolerance) << name << " span " << i;
    }
}

// One 480-sample frame after another, each frame's samples given by `sample(frame, index)`.
std::vector<std::uint8_t> trackOf(std::size_t frames, const std::function<int(std::size_t, std::size_t)>& sample)
{
    std::vector<std::uint8_t> bytes;
    bytes.reserve(frames * 480 * 2);
    for (std::size_t frame = 0; frame < frames; ++frame) {
        for (std::size_t i = 0; i < 480; ++i) {
            const auto value = static_cast<std::uint16_t>(static_cast<std::int16_t>(sample(frame, i)));
            bytes.push_back(static_cast<std::uint8_t>(value & 0xFF));
            bytes.push_back(static_cast<std::uint8_t>(value >> 8));
        }
    }
    return bytes;
}

// Each frame's RMS in full-scale units, the plain way.
std::vector<double> frameLevels(const std::vector<std::uint8_t>& pcm)
{
    std::vector<double> levels;
    for (std::size_t first = 0; first + 480 * 2 <= pcm.size(); first += 480 * 2) {
        double sum = 0;
        for (std::size_t i = first; i < first + 480 * 2; i += 2) {
            const double value = static_cast<std::int16_t>(static_cast<std::uint16_t>(pcm[i] | (pcm[i + 1] << 8)));
            sum += value * value;
        }
        levels.push_back(std::sqrt(sum / 480) / 32767.0);
    }
    return levels;
}

} // namespace

TEST(VoicedSpanFinder, FindsTheSpansOfRunsAfterHangoverMergingAndMargins)
{
    struct Case {
        std::string name;
        std::size_t frames;
        std::vector<std::pair<std::size_t, std::size_t>> loud;
        std::vector<VoicedSpan> expected;
    };
    // 480 samples (0.03 s) per frame at 16 kHz.
    const std::vector<Case> cases {
        { "the worked example", 334, { { 100, 120 } }, { { 2.75, 4.45 } } },
        { "one voiced frame is too short", 334, { { 100, 101 } }, {} },
        { "a run of 14 frames survives", 334, { { 100, 114 } }, { { 2.75, 3.42 + 0.6 + 0.25 } } },
        { "a run of 13 frames is dropped", 334, { { 100, 113 } }, {} },
        { "53 silent frames between runs merge them", 400, { { 100, 120 }, { 173, 193 } },
            { { 2.75, 5.79 + 0.6 + 0.25 } } },
        { "54 silent frames between runs keep them apart", 400, { { 100, 120 }, { 174, 194 } },
            { { 2.75, 4.45 }, { 5.22 - 0.25, 5.82 + 0.85 } } },
        { "a run at the start begins at zero", 334, { { 3, 30 } }, { { 0, 0.9 + 0.85 } } },
        { "a run reaching the last frame ends at the track's end", 334, { { 300, 334 } }, { { 8.75, 10.02 } } },
    };
    for (const auto& testCase : cases) {
        const auto pcm = framedTrack(testCase.frames, testCase.loud);
        expectSpans(VoicedSpanFinder::spans(pcm, 16000), testCase.expected, testCase.name);
    }
}

TEST(VoicedSpanFinder, GivesNothingForInputWithoutAWholeVoicedFrame)
{
    const std::vector<std::uint8_t> empty;
    const std::vector<std::uint8_t> shortOfAFrame(479 * 2, 0x40);
    const auto silence = framedTrack(500, {});
    const auto speech = framedTrack(334, { { 100, 120 } });
    EXPECT_TRUE(VoicedSpanFinder::spans(speech, 0).empty());
    EXPECT_TRUE(VoicedSpanFinder::spans(speech, -16000).empty());
    EXPECT_TRUE(VoicedSpanFinder::spans(empty, 16000).empty());
    EXPECT_TRUE(VoicedSpanFinder::spans(shortOfAFrame, 16000).empty());
    EXPECT_TRUE(VoicedSpanFinder::spans(silence, 16000).empty());
}

TEST(VoicedSpanFinder, CountsSamplesPastTheLastFrameOnlyTowardsTheDuration)
{
    // The last run reaches the last whole frame; 100 extra samples and an odd byte follow.
    auto pcm = framedTrack(334, { { 300, 334 } });
    pcm.resize(pcm.size() + 200, 0x7F);
    pcm.push_back(0x7F);
    const auto spans = VoicedSpanFinder::spans(pcm, 16000);
    ASSERT_EQ(spans.size(), 1u);
    EXPECT_NEAR(spans[0].start, 8.75, tolerance);
    EXPECT_NEAR(spans[0].end, (334 * 480 + 100) / 16000.0, tolerance);
}

TEST(VoicedSpanFinder, CutsSpansLongerThanTenMinutesIntoTouchingPieces)
{
    // Below 34 Hz a frame is one sample, so long tracks stay small; a track loud from its first
    // to its last sample is one span of exactly its duration.
    struct Case {
        std::size_t seconds;
        std::vector<VoicedSpan> expected;
    };
    const std::vector<Case> cases {
        { 1300, { { 0, 600 }, { 600, 1200 }, { 1200, 1300 } } },
        { 1200, { { 0, 600 }, { 600, 1200 } } },
        { 600, { { 0, 600 } } },
    };
    for (const auto& testCase : cases) {
        const auto frames = testCase.seconds * 20;
        const auto pcm = framedTrack(frames, { { 0, frames } }, 1);
        expectSpans(VoicedSpanFinder::spans(pcm, 20), testCase.expected, std::to_string(testCase.seconds));
    }
}

TEST(VoicedSpanFinder, KeepsTheAdaptiveThresholdBetweenItsFloorAndCeiling)
{
    const std::vector<std::pair<std::vector<double>, double>> cases {
        { {}, 0.004 },
        { { 0, 0, 0, 0, 0 }, 0.004 },
        { { 0.002, 0.002, 0.5, 0.5, 0.5 }, 0.006 },
        { { 0.01, 0.01, 0.2, 0.3, 0.4 }, 0.015 },
        { { 0.9, 0.001 }, 0.004 },
        // Index 10 × 20 / 100 = 2 of the sorted values.
        { { 0.9, 0.8, 0.7, 0.6, 0.5, 0.4, 0.003, 0.002, 0.001, 0.0 }, 0.006 },
    };
    for (const auto& [values, expected] : cases)
        EXPECT_NEAR(VoicedSpanFinder::adaptiveThreshold(values), expected, 1e-12);
}

TEST(VoicedSpanFinder, PicksTheThresholdOfItsFramesLevelsFromTheSamplesInPlace)
{
    struct Case {
        std::string name;
        std::size_t frames;
        std::function<int(std::size_t, std::size_t)> sample;
    };
    const auto square = [](int amplitude, std::size_t i) { return i % 2 ? amplitude : -amplitude; };
    const std::vector<Case> cases {
        { "a few frames", 10, [&](std::size_t frame, std::size_t i) { return square(int(frame) * 20, i); } },
        { "levels spread across the band", 3000,
            [&](std::size_t frame, std::size_t i) { return square(40 + int(frame * 37 % 200), i); } },
        { "every frame at one level", 2500, [&](std::size_t, std::size_t i) { return square(70, i); } },
        { "loud from start to end", 100, [&](std::size_t, std::size_t i) { return square(8000, i); } },
        // Thousands of distinct levels close together: the selection narrows them pass by pass.
        { "noise of nearly one level", 6000,
            [state = std::uint32_t { 7 }](std::size_t, std::size_t) mutable {
                state = state * 1664525u + 1013904223u;
                return static_cast<int>(state >> 24) - 128;
            } },
    };
    for (const auto& testCase : cases) {
        const auto pcm = trackOf(testCase.frames, testCase.sample);
        const auto expected = VoicedSpanFinder::adaptiveThreshold(frameLevels(pcm));
        EXPECT_EQ(VoicedSpanFinder::adaptiveThreshold(pcm, 16000), expected) << testCase.name;
        EXPECT_EQ(VoicedSpanFinder::spans(pcm, 16000), VoicedSpanFinder::spans(pcm, 16000, expected)) << testCase.name;
    }
}

TEST(VoicedSpanFinder, IgnoresARunThatIsLoudOnlyAgainstSilenceWhenTheTrackIsNoisy)
{
    // A floor of RMS 65/32767 (about 0.002) puts the threshold near 0.006: a run at 150 (about
    // 0.0046) is not speech on this track, though it is above the threshold's lowest value; a
    // run at 250 (about 0.0076) is.
    const auto pcm = trackOf(400, [](std::size_t frame, std::size_t i) {
        const int amplitude = frame >= 100 && frame < 120 ? 250 : frame >= 200 && frame < 220 ? 150 : 65;
        return i % 2 ? amplitude : -amplitude;
    });
    EXPECT_NEAR(VoicedSpanFinder::adaptiveThreshold(pcm, 16000), 3 * 65 / 32767.0, 1e-12);
    expectSpans(VoicedSpanFinder::spans(pcm, 16000), { { 2.75, 4.45 } }, "a noisy track");
}

TEST(VoicedSpanFinder, UsesTheGivenThresholdInsteadOfTheAdaptiveOne)
{
    // A quiet run (amplitude 100, RMS ≈ 0.003) is below the floor of the adaptive threshold but
    // above a given one.
    const auto pcm = framedTrack(334, { { 100, 120 } }, 480, 100);
    EXPECT_TRUE(VoicedSpanFinder::spans(pcm, 16000).empty());
    const auto spans = VoicedSpanFinder::spans(pcm, 16000, 0.002);
    ASSERT_EQ(spans.size(), 1u);
    EXPECT_NEAR(spans[0].start, 2.75, tolerance);
}

// A frame's level is held against the threshold with no slack ("at least"), so its sum of
// squares must be exact: frames whose level, computed the plain way, equals the threshold are
// voiced, and against a threshold the smallest step above that level they are not. Frames of odd
// lengths and samples at both extremes included.
TEST(VoicedSpanFinder, ComparesEachFramesExactLevelWithTheThreshold)
{
    struct Case {
        std::string name;
        int sampleRate;
        std::function<int(std::size_t)> sample;
    };
    const std::vector<Case> cases {
        { "full scale both ways at 16 kHz", 16000, [](std::size_t i) { return i % 2 ? 32767 : -32768; } },
        { "the most negative value in frames of 661 samples", 22050, [](std::size_t) { return -32768; } },
        { "extremes and a small value in frames of 330 samples", 11025,
            [](std::size_t i) {
                return std::array { -32768, 32767, 1 }[i % 3];
            } },
        { "a quiet mixture at 8 kHz", 8000, [](std::size_t i) { return static_cast<int>(i % 75) - 37; } },
    };
    for (const auto& c : cases) {
        const std::size_t length = static_cast<std::size_t>(c.sampleRate) * 30 / 1000;
        std::vector<std::uint8_t> pcm;
        double sum = 0;
        // Forty identical frames (about 1.2 s), then a few samples short of another frame.
        for (std::size_t frame = 0; frame < 40; ++frame) {
            for (std::size_t i = 0; i < length; ++i) {
                const int value = c.sample(i);
                if (frame == 0)
                    sum += static_cast<double>(value) * value;
                const auto bits = static_cast<std::uint16_t>(static_cast<std::int16_t>(value));
                pcm.push_back(static_cast<std::uint8_t>(bits & 0xFF));
                pcm.push_back(static_cast<std::uint8_t>(bits >> 8));
            }
        }
        pcm.insert(pcm.end(), 6, 0);
        const double level = std::sqrt(sum / static_cast<double>(length)) / 32767.0;
        EXPECT_EQ(VoicedSpanFinder::spans(pcm, c.sampleRate, level).size(), 1u) << c.name;
        EXPECT_TRUE(VoicedSpanFinder::spans(pcm, c.sampleRate, std::nextafter(level, 2.0)).empty()) << c.name;
    }
}

#include "CallPipeline/VoicedSpanFinder.h"

#include "CallPipeline/PCMFixtures.h"

#include <gtest/gtest.h>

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

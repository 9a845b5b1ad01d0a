#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "CaptureKit/VAD.h"
#include "SignalGenerators.h"

using namespace CaptureKit;
using namespace CaptureKit::Testing;

TEST(PCM16Energy, MeanAbsIsTheAverageMagnitudeOfWholeSamples)
{
    struct Case {
        std::string name;
        std::vector<std::uint8_t> bytes;
        double expected;
    };
    const std::vector<Case> cases {
        { "empty", {}, 0 }, { "one byte", { 0x10 }, 0 }, { "most negative sample", { 0x00, 0x80 }, 32768 },
        { "trailing odd byte ignored", { 0x10, 0x00, 0xFF }, 16 },
        { "signed samples", { 0x64, 0x00, 0x9C, 0xFF }, 100 }, // +100 and -100
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PCM16Energy::meanAbs(c.bytes), c.expected) << c.name;
    }
}

TEST(PCM16Energy, AgreesWithAPlainSumOverLongBlocks)
{
    // 37 samples: two vector blocks of 16 and a scalar remainder.
    std::vector<std::uint8_t> bytes;
    double sum = 0;
    for (int i = 0; i < 37; ++i) {
        const auto value = static_cast<std::int16_t>((i * 977) % 60000 - 30000);
        sum += std::abs(static_cast<double>(value));
        bytes.push_back(static_cast<std::uint8_t>(value & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>((static_cast<std::uint16_t>(value) >> 8) & 0xFF));
    }
    EXPECT_DOUBLE_EQ(PCM16Energy::meanAbs(bytes), sum / 37);
}

// The mean is summed in blocks of whole integers: every length around a block's end, samples
// at both extremes and bytes that start at an odd address must give what a plain sum in double
// precision gives.
TEST(PCM16Energy, MeanAbsAgreesWithAPlainSumAtEveryLengthAndExtreme)
{
    struct Case {
        std::string name;
        std::size_t samples;
        std::function<int(std::size_t)> sample;
    };
    const std::vector<Case> cases {
        { "one sample", 1, [](std::size_t) { return -32768; } },
        { "fifteen", 15, [](std::size_t i) { return i % 2 ? 32767 : -32768; } },
        { "sixteen", 16, [](std::size_t i) { return static_cast<int>(i) * 2000 - 16000; } },
        { "seventeen", 17, [](std::size_t i) { return -static_cast<int>(i) * 1931; } },
        { "odd length", 1023, [](std::size_t i) { return static_cast<int>((i * 7919) % 65536) - 32768; } },
        { "all at the most negative value, past one block", 200001, [](std::size_t) { return -32768; } },
        { "just below one block", 65534, [](std::size_t) { return 32767; } },
        { "one block", 65535, [](std::size_t) { return -32768; } },
        { "one block and one", 65536, [](std::size_t) { return -32768; } },
        { "alternating extremes over blocks", 131071, [](std::size_t i) { return i % 2 ? 32767 : -32768; } },
    };
    for (const auto& c : cases) {
        // One byte in front, so that the samples start at an odd address.
        std::vector<std::uint8_t> bytes { 0xAB };
        double sum = 0;
        for (std::size_t i = 0; i < c.samples; ++i) {
            const int value = c.sample(i);
            sum += std::abs(static_cast<double>(value));
            const auto bits = static_cast<std::uint16_t>(static_cast<std::int16_t>(value));
            bytes.push_back(static_cast<std::uint8_t>(bits & 0xFF));
            bytes.push_back(static_cast<std::uint8_t>(bits >> 8));
        }
        const auto samples = std::span<const std::uint8_t>(bytes).subspan(1);
        const double expected = sum / static_cast<double>(c.samples);
        EXPECT_EQ(PCM16Energy::meanAbs(samples), expected) << c.name;
        // A trailing odd byte changes nothing.
        bytes.push_back(0x7F);
        EXPECT_EQ(PCM16Energy::meanAbs(std::span<const std::uint8_t>(bytes).subspan(1)), expected) << c.name;
    }
}

TEST(VAD, RmsOfGeneratedSignals)
{
    struct Case {
        std::string name;
        std::vector<float> samples;
        double expected;
        double tolerance;
    };
    Noise noise;
    const std::vector<Case> cases {
        { "empty", {}, 0, 0 },
        { "silence", constant(0), 0, 0 },
        { "constant", constant(0.25F, 37), 0.25, 1e-9 },
        { "full-period tone", tone(1000, 0.5), 0.5 / std::sqrt(2.0), 1e-3 },
        { "white noise", noise.buffer(0.3, 48000), 0.3 / std::sqrt(3.0), 3e-3 },
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(VAD::rms(c.samples), c.expected, c.tolerance) << c.name;
    }
}

TEST(VAD, CallsABufferVoicedOnlyAboveTheAbsoluteAndTheMarginThresholds)
{
    struct Case {
        std::string name;
        std::vector<float> buffer;
        bool voiced;
    };
    const std::vector<Case> cases {
        { "0.02 is above 0.01 and the raised floor", constant(0.02F), true },
        { "0.005 is below 0.01", constant(0.005F), false },
        { "exactly 0.01 is not voiced (strict)", constant(0.01F), false },
        { "silence", constant(0), false },
        { "empty buffer", {}, false },
        { "speech-level tone", tone(220, 0.3), true },
    };
    for (const auto& c : cases) {
        VAD vad(6);
        EXPECT_EQ(vad.observe(c.buffer), c.voiced) << c.name;
    }
}

TEST(VAD, QuietBuffersPullTheFloorFivePercentOfTheGapAndVoicedOnesLeaveIt)
{
    VAD vad(6);
    double expected = 0.0005;
    for (int i = 0; i < 20; ++i) {
        EXPECT_FALSE(vad.observe(constant(0.008F)));
        expected = expected * 0.95 + 0.008 * 0.05;
        EXPECT_NEAR(vad.noiseFloor(), expected, 1e-9) << i;
    }
    EXPECT_TRUE(vad.observe(constant(0.5F)));
    EXPECT_NEAR(vad.noiseFloor(), expected, 1e-9);

    VAD silent(6);
    for (int i = 0; i < 2000; ++i) {
        silent.observe(constant(0));
    }
    EXPECT_NEAR(silent.noiseFloor(), 0.000001, 1e-9);
}

TEST(VAD, ARisenFloorSilencesBuffersWithinTheMargin)
{
    VAD vad(6);
    // Steady background hum of RMS 0.008 (below 0.01, so never voiced) lifts the floor to it;
    // then 0.012 is above 0.01 yet within 6 dB (about 1.995 × 0.008 ≈ 0.016) and counts as
    // noise, while 0.02 is voiced.
    for (int i = 0; i < 400; ++i) {
        EXPECT_FALSE(vad.observe(constant(0.008F)));
    }
    EXPECT_FALSE(vad.observe(constant(0.012F)));
    EXPECT_TRUE(vad.observe(constant(0.02F)));
}

TEST(VAD, TrimSilenceKeepsTheSpanFromTheFirstToTheLastVoicedBuffer)
{
    const auto quiet = constant(0.001F, 8);
    const auto loud = constant(0.2F, 8);
    const auto middle = constant(0.002F, 8);
    struct Case {
        std::string name;
        std::vector<std::vector<float>> buffers;
        std::vector<std::vector<float>> kept;
    };
    const std::vector<Case> cases {
        { "empty", {}, {} },
        { "quiet around speech", { quiet, loud, middle, loud, quiet }, { loud, middle, loud } },
        { "all quiet", { quiet, quiet, quiet }, {} },
        { "all voiced", { loud, loud }, { loud, loud } },
    };
    for (const auto& c : cases) {
        VAD vad(6);
        EXPECT_EQ(vad.trimSilence(c.buffers), c.kept) << c.name;
    }
}

TEST(VAD, TrimsSpeechLikeBurstsInNoise)
{
    // 10 buffers of background noise, three syllable-like bursts with gaps, 10 buffers of noise.
    Noise noise;
    std::vector<std::vector<float>> take;
    for (int i = 0; i < 10; ++i) {
        take.push_back(noise.buffer(0.004));
    }
    std::size_t offset = 0;
    for (int burst = 0; burst < 3; ++burst) {
        for (int i = 0; i < 4; ++i, offset += 1024) {
            take.push_back(mixed(tone(180 + 40 * burst, 0.25, 48000, 1024, offset), noise.buffer(0.004)));
        }
        if (burst < 2) {
            take.push_back(noise.buffer(0.004));
            take.push_back(noise.buffer(0.004));
        }
    }
    for (int i = 0; i < 10; ++i) {
        take.push_back(noise.buffer(0.004));
    }

    VAD vad(6);
    const auto [first, last] = vad.trimmedRange(take);
    EXPECT_EQ(first, 10U);
    EXPECT_EQ(last, 10U + 4 * 3 + 2 * 2);
    // Speech RMS 0.177 over a noise floor near 0.0023 is about 38 dB: 0.62 or so.
    EXPECT_GT(vad.snrEstimate(), 0.55);
    EXPECT_LT(vad.snrEstimate(), 0.7);
}

TEST(VAD, SnrEstimateOfGeneratedTakes)
{
    struct Case {
        std::string name;
        std::vector<std::vector<float>> buffers;
        double expected;
        double tolerance;
    };
    const std::vector<Case> cases {
        { "fresh detector", {}, 0, 0 },
        { "silence only", { constant(0), constant(0) }, 0, 0 },
        { "one loud buffer over the initial floor (60 dB)", { constant(0.5F) }, 1, 0 },
        // Floor 0.0005 and speech 0.05: 40 dB, two thirds.
        { "40 dB above the initial floor", { constant(0.05F) }, 2.0 / 3.0, 1e-6 },
        // A quiet buffer right at the floor keeps it at 0.0005; speech of RMS 0.02 is 32 dB above.
        { "tone in a quiet room",
            { constant(0.0005F), tone(440, 0.02 * std::sqrt(2.0)),
                tone(440, 0.02 * std::sqrt(2.0), 48000, 1024, 1024) },
            std::log10(0.02 / 0.0005) / 3, 2e-3 },
    };
    for (const auto& c : cases) {
        VAD vad(6);
        for (const auto& buffer : c.buffers) {
            vad.observe(buffer);
        }
        EXPECT_NEAR(vad.snrEstimate(), c.expected, c.tolerance) << c.name;
    }
}

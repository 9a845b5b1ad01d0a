#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "CaptureKit/AudioChunk.h"
#include "CaptureKit/CaptureMode.h"

using namespace CaptureKit;

TEST(PCM16, ConvertsFloatsByClampingScalingAndTruncatingTowardZero)
{
    struct Case {
        float input;
        std::int16_t expected;
    };
    const Case cases[] = {
        { 1.5F, 32767 },
        { -1.5F, -32767 },
        { 1.0F, 32767 },
        { -1.0F, -32767 },
        { 0.99999F, 32766 },
        { 0.5F, 16383 },
        { -0.5F, -16383 },
        { 0.0F, 0 },
        { std::numeric_limits<float>::quiet_NaN(), 0 },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PCM16::fromFloat(c.input), c.expected) << c.input;
    }
}

TEST(PCM16, WritesLittleEndianSamples)
{
    const std::vector<float> samples { 1.0F, -1.0F, 0.0F };
    EXPECT_EQ(PCM16::fromFloat(samples), (Bytes { 0xFF, 0x7F, 0x01, 0x80, 0x00, 0x00 }));
}

TEST(AudioChunk, LevelIsTheClampedRootMeanSquareOfTheBuffer)
{
    EXPECT_EQ(PCM16::captureLevel(std::vector<float>(256, 0.0F)), 0.0);
    EXPECT_EQ(PCM16::captureLevel({}), 0.0);
    std::vector<float> fullScale(100);
    for (std::size_t i = 0; i < fullScale.size(); ++i) {
        fullScale[i] = i % 2 ? 1.0F : -1.0F;
    }
    EXPECT_EQ(PCM16::captureLevel(fullScale), 1.0);
    EXPECT_EQ(PCM16::captureLevel(std::vector<float>(10, 3.0F)), 1.0);
    EXPECT_NEAR(PCM16::captureLevel(std::vector<float> { 0.3F, -0.4F }), std::sqrt((0.09 + 0.16) / 2), 1e-7);

    const auto chunk = AudioChunk::fromCaptureBuffer(std::vector<float> { 0.5F, -0.5F });
    EXPECT_EQ(chunk.samples, PCM16::fromFloat(std::vector<float> { 0.5F, -0.5F }));
    EXPECT_DOUBLE_EQ(chunk.level, 0.5);
}

TEST(CaptureMode, RoundTripsItsCaseNames)
{
    for (const auto mode : { CaptureMode::dictation, CaptureMode::call }) {
        EXPECT_EQ(captureModeFromString(toString(mode)), mode);
    }
    EXPECT_EQ(captureModeFromString("Dictation"), std::nullopt);
}

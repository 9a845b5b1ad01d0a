#include <gtest/gtest.h>

#include "CaptureKit/WAV.h"
#include "DictationCoordinator/AudioConversion.h"

using namespace DictationCoordinator;

namespace {

CaptureKit::Bytes tone(std::size_t samples)
{
    CaptureKit::Bytes pcm;
    for (std::size_t i = 0; i < samples; ++i) {
        const auto v = static_cast<std::uint16_t>(static_cast<std::int16_t>((i % 40) * 500 - 10000));
        pcm.push_back(static_cast<std::uint8_t>(v & 0xFF));
        pcm.push_back(static_cast<std::uint8_t>(v >> 8));
    }
    return pcm;
}

} // namespace

TEST(AudioConversion, SendsAFasterCaptureAsSixteenKilohertz)
{
    const auto wav = CaptureKit::WAV::wrap(tone(4800), 48000);
    const auto converted = downsampleWAV(wav, 16000);
    ASSERT_TRUE(converted);
    const auto contents = CaptureKit::WAV::read(*converted);
    ASSERT_TRUE(contents);
    EXPECT_EQ(contents->sampleRate, 16000u);
    EXPECT_NEAR(static_cast<double>(contents->pcm.size()), 1600.0 * 2, 4);
}

TEST(AudioConversion, LeavesEverythingElseAlone)
{
    auto damaged = CaptureKit::WAV::wrap(tone(480), 48000);
    damaged[36] = 'x';
    auto noWave = CaptureKit::WAV::wrap(tone(480), 48000);
    noWave[8] = 'w';
    const std::vector<CaptureKit::Bytes> untouched {
        CaptureKit::WAV::wrap(tone(480), 16000),
        CaptureKit::WAV::wrap(tone(480), 8000),
        CaptureKit::WAV::wrap({}, 48000),
        damaged,
        noWave,
        tone(100),
    };
    for (const auto& audio : untouched) {
        EXPECT_FALSE(downsampleWAV(audio, 16000));
    }
}

TEST(AudioConversion, ResamplesRawPcmAndRefusesTooLittle)
{
    EXPECT_FALSE(resamplePCM16(CaptureKit::Bytes { 1 }, 48000, 16000));
    EXPECT_FALSE(resamplePCM16(tone(10), 0, 16000));
    const auto out = resamplePCM16(tone(3200), 32000, 16000);
    ASSERT_TRUE(out);
    EXPECT_NEAR(static_cast<double>(out->size()), 3200.0, 4);
}

#include <gtest/gtest.h>

#include <vector>

#include "CaptureKit/MockAudioCapture.h"

using namespace CaptureKit;

TEST(MockAudioCapture, EmitsSixScriptedChunksBeforeStartReturns)
{
    MockAudioCapture mock(CaptureMode::dictation);
    std::vector<AudioChunk> chunks;
    mock.start([&](const AudioChunk& chunk) { chunks.push_back(chunk); });

    const std::uint8_t bytes[] = { 40, 120, 160, 100, 140, 60 };
    const double levels[] = { 0.2, 0.6, 0.8, 0.5, 0.7, 0.3 };
    ASSERT_EQ(chunks.size(), 6U);
    for (std::size_t i = 0; i < chunks.size(); ++i) {
        EXPECT_EQ(chunks[i].samples, Bytes(320, bytes[i])) << i;
        EXPECT_DOUBLE_EQ(chunks[i].level, levels[i]) << i;
    }
    // Read as PCM16, every sample repeats its byte in both halves: 40 * 257.
    const auto& first = chunks[0].samples;
    EXPECT_EQ(static_cast<std::int16_t>(first[0] | (first[1] << 8)), 10280);

    EXPECT_EQ(mock.mode(), CaptureMode::dictation);
    EXPECT_EQ(mock.bytesPerSecond(), 16000);
    EXPECT_EQ(mock.captureDiag(), "");
}

TEST(MockAudioCapture, StopHandsBackEverythingEmittedSinceTheLastStop)
{
    MockAudioCapture mock(CaptureMode::call);
    EXPECT_EQ(mock.stop(), (CaptureResult { {}, 0.9 }));

    mock.start({});
    mock.start({});
    const auto take = mock.stop();
    EXPECT_EQ(take.audio.size(), 3840U);
    EXPECT_EQ(take.snrEstimate, 0.9);
    EXPECT_EQ(take.audio[0], 40);
    EXPECT_EQ(take.audio[1920], 40);
    EXPECT_TRUE(mock.stop().audio.empty());
}

TEST(MockAudioCapture, AppendsAChunkBeforeItsHandlerRuns)
{
    MockAudioCapture mock(CaptureMode::dictation);
    std::size_t calls = 0;
    mock.start([&](const AudioChunk&) {
        ++calls;
        if (calls == 1) {
            // The handler of the first chunk sees its bytes already kept: stopping here hands
            // them back.
            EXPECT_EQ(mock.stop().audio, Bytes(320, 40));
        }
    });
    EXPECT_EQ(calls, 6U);
    EXPECT_EQ(mock.stop().audio.size(), 5U * 320U);
}

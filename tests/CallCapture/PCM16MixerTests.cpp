#include "CallCapture/PCM16Mixer.h"

#include <gtest/gtest.h>

#include "CallCaptureTestSupport.h"

using namespace CallCapture;
using namespace CallCaptureTests;

TEST(PCM16Mixer, PassesOneInputThroughAsItArrives)
{
    PCM16Mixer mixer(100);
    mixer.addInput(1);
    EXPECT_EQ(samplesOf(mixer.push(1, pcm16({ 1, -2, 3 }))), (std::vector<std::int16_t> { 1, -2, 3 }));
    // An odd byte waits for its partner.
    const auto bytes = pcm16({ 300, 400 });
    EXPECT_TRUE(mixer.push(1, std::span(bytes).first(1)).empty());
    EXPECT_EQ(samplesOf(mixer.push(1, std::span(bytes).subspan(1))), (std::vector<std::int16_t> { 300, 400 }));
    EXPECT_TRUE(mixer.push(2, bytes).empty()) << "an unknown input is ignored";
}

TEST(PCM16Mixer, SumsAlignedInputsClipsAndDoesNotWaitForAStalledOne)
{
    PCM16Mixer mixer(4);
    mixer.addInput(1);
    mixer.addInput(2);
    EXPECT_TRUE(mixer.push(1, pcm16({ 100, 200, 30000 })).empty()) << "waits for the other input";
    EXPECT_EQ(samplesOf(mixer.push(2, pcm16({ 1, 2, 30000, 7 }))), (std::vector<std::int16_t> { 101, 202, 32767 }));

    // Input 2's last sample meets input 1's first; then input 2 stalls, and once input 1 runs
    // four samples ahead it stops waiting.
    EXPECT_EQ(samplesOf(mixer.push(1, pcm16({ -5, -5, -5 }))), (std::vector<std::int16_t> { 2 }));
    EXPECT_EQ(samplesOf(mixer.push(1, pcm16({ -5, -5 }))), (std::vector<std::int16_t> { -5, -5, -5, -5 }));

    // What a removed input still held is mixed into the next block.
    EXPECT_TRUE(mixer.push(2, pcm16({ 9, 9 })).empty());
    mixer.removeInput(2);
    EXPECT_FALSE(mixer.hasInput(2));
    EXPECT_EQ(samplesOf(mixer.push(1, pcm16({ 1, 1, 1 }))), (std::vector<std::int16_t> { 10, 10, 1 }));
}

// The microphone source on the real PulseAudio engine and device system, against the private
// server's virtual microphone.
#include <cmath>
#include <condition_variable>
#include <mutex>

#include <gtest/gtest.h>

#include "CaptureKit/MicCapture.h"
#include "CaptureKit/WAV.h"
#include "Platform/PulseAudioDeviceSystem.h"
#include "Platform/PulseAudioEngineBuilder.h"
#include "Platform/PulseAudioTestTools.h"

// The suite compiles a few files to an object; this file's helpers keep their own names.
namespace PulseAudioMicCaptureTests {

using namespace std::chrono_literals;
using CaptureKit::AudioChunk;
using CaptureKit::CaptureMode;
using CaptureKit::MicCapture;
using Platform::PulseAudioDeviceSystem;
using Platform::PulseAudioEngineBuilder;
using namespace PlatformTests;

namespace {

constexpr float threshold = 0.05f;

std::vector<float> decodePCM16(const std::uint8_t* bytes, std::size_t size)
{
    std::vector<float> samples;
    for (std::size_t offset = 0; offset + 1 < size; offset += 2) {
        const auto value = static_cast<std::int16_t>(bytes[offset] | (bytes[offset + 1] << 8));
        samples.push_back(float(value) / 32767.0f);
    }
    return samples;
}

std::shared_ptr<MicCapture> dictationCapture()
{
    return MicCapture::create({
        .mode = CaptureMode::dictation,
        .accumulate = true,
        .platform
        = MicCapture::Platform::over(std::make_shared<PulseAudioDeviceSystem>(), PulseAudioEngineBuilder::factory()),
    });
}

// Counts calls of a callback and lets the test thread wait for them.
struct CallCounter {
    std::mutex mutex;
    std::condition_variable called;
    int count = 0;
    std::vector<std::string> messages;

    void record(const std::string& message = {})
    {
        std::lock_guard lock(mutex);
        ++count;
        messages.push_back(message);
        called.notify_all();
    }
    int calls()
    {
        std::lock_guard lock(mutex);
        return count;
    }
    bool waitFor(int calls, std::chrono::milliseconds timeout)
    {
        std::unique_lock lock(mutex);
        return called.wait_for(lock, timeout, [&] { return count >= calls; });
    }
};

} // namespace

TEST(PulseAudioMicCapture, RecordsTheToneSpokenIntoTheChosenMicrophoneAsATakeAtItsRate)
{
    auto capture = dictationCapture();
    capture->setSelectedDeviceUID([] { return std::optional<std::string>("vmic"); });
    CallCounter fallbacks;
    capture->setOnFallback([&](const std::string& message) { fallbacks.record(message); });
    TapRecorder chunks;
    capture->start(
        [&](const AudioChunk& chunk) { chunks.append(decodePCM16(chunk.samples.data(), chunk.samples.size())); });
    EXPECT_EQ(capture->bytesPerSecond(), 32000);

    const auto played = toneWithSilence(16000, 440, 0.5, 0.1, 0.3, 0.1);
    play("micfeed", played, 16000, 1);
    const auto toneLength = offset(played, threshold) - onset(played, threshold);
    ASSERT_TRUE(chunks.waitUntil(
        [&](const auto& samples) {
            const auto start = onset(samples, threshold);
            return start < samples.size() && samples.size() >= start + toneLength + 1600;
        },
        3s));
    const auto result = capture->stop();

    EXPECT_EQ(fallbacks.calls(), 0);
    EXPECT_NE(capture->captureDiag().find(" rate=16000 engine=y lost=n"), std::string::npos) << capture->captureDiag();
    const auto take = CaptureKit::WAV::read(result.audio);
    ASSERT_TRUE(take.has_value()) << "the take is not a WAV file";
    EXPECT_EQ(take->sampleRate, 16000u);
    const auto samples = decodePCM16(take->pcm.data(), take->pcm.size());
    const auto start = onset(samples, threshold);
    ASSERT_LT(start, samples.size()) << "the take holds no tone";
    // A sound server on a machine busy with a parallel build can drop or repeat a sample or two
    // at a block edge; anything more is lost audio.
    EXPECT_NEAR(double(offset(samples, threshold) - start), double(toneLength), 4);
    EXPECT_NEAR(zeroCrossingFrequency(samples, start, start + toneLength, 16000), 440, 5);
    double energy = 0;
    for (std::size_t n = start; n < start + toneLength; ++n) {
        energy += double(samples[n]) * samples[n];
    }
    EXPECT_NEAR(std::sqrt(energy / double(toneLength)), 0.5 / std::sqrt(2.0), 0.01);
}

TEST(PulseAudioMicCapture, StopsCleanlyWhenTheChosenMicrophoneIsUnpluggedAndFallsBackToTheDefaultNextTime)
{
    int module = loadModule("module-remap-source master=micfeed.monitor source_name=vgone "
                            "source_properties=device.description=GoneMic");
    auto capture = dictationCapture();
    capture->setSelectedDeviceUID([] { return std::optional<std::string>("vgone"); });
    CallCounter lost;
    CallCounter fallbacks;
    capture->setOnDeviceLost([&] { lost.record(); });
    capture->setOnFallback([&](const std::string& message) { fallbacks.record(message); });
    capture->start([](const AudioChunk&) {});

    unloadModule(module);
    EXPECT_TRUE(lost.waitFor(1, 3s)) << "the app was not told that the microphone went away";
    capture->stop();
    EXPECT_NE(capture->captureDiag().find(" engine=n lost=y"), std::string::npos) << capture->captureDiag();

    // The chosen microphone is still missing: the next take runs on the default input (vmic).
    TapRecorder chunks;
    capture->start(
        [&](const AudioChunk& chunk) { chunks.append(decodePCM16(chunk.samples.data(), chunk.samples.size())); });
    ASSERT_TRUE(fallbacks.waitFor(1, 1s));
    {
        std::lock_guard lock(fallbacks.mutex);
        EXPECT_EQ(fallbacks.messages.front(), MicCapture::deviceMissingMessage);
    }
    play("micfeed", toneWithSilence(16000, 440, 0.5, 0.05, 0.2, 0.05), 16000, 1);
    EXPECT_TRUE(chunks.waitUntil([](const auto& samples) { return onset(samples, threshold) < samples.size(); }, 3s))
        << "nothing was heard on the default input";
    capture->stop();
    EXPECT_EQ(lost.calls(), 1);
}

} // namespace PulseAudioMicCaptureTests

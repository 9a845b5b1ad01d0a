#include "Platform/PulseAudioEngineBuilder.h"

#include <cmath>
#include <condition_variable>
#include <mutex>

#include <gtest/gtest.h>

#include "CaptureKit/MicCaptureError.h"
#include "Platform/PulseAudioDeviceSystem.h"
#include "Platform/PulseAudioTestTools.h"

using namespace std::chrono_literals;
using CaptureKit::AudioSystemError;
using CaptureKit::MicCaptureError;
using Platform::PulseAudioDeviceSystem;
using Platform::PulseAudioEngineBuilder;
using namespace PlatformTests;

namespace {

constexpr float threshold = 0.05f;

// Unloads the modules a test loaded, even when the test fails half-way.
struct LoadedModules {
    std::vector<int> indices;
    ~LoadedModules()
    {
        for (auto index = indices.rbegin(); index != indices.rend(); ++index) {
            try {
                unloadModule(*index);
            } catch (...) {
            }
        }
    }
    void load(const std::string& arguments) { indices.push_back(loadModule(arguments)); }
    void unloadLast()
    {
        unloadModule(indices.back());
        indices.pop_back();
    }
};

// Expects `captured` to hold the tone of `played` (channel 0 of it when interleaved), sample for
// sample after aligning the two onsets, and nothing but silence before it.
void expectSameTone(const std::vector<float>& captured, const std::vector<float>& played, int rate)
{
    const auto playedStart = onset(played, threshold);
    const auto toneLength = offset(played, threshold) - playedStart;
    const auto start = onset(captured, threshold);
    ASSERT_LT(start + toneLength, captured.size()) << "the tone was not captured whole";
    EXPECT_EQ(
        offset(std::vector<float>(captured.begin(), captured.begin() + long(start + toneLength + rate / 10)), threshold)
            - start,
        toneLength)
        << "the captured tone is longer or shorter than the played one";
    float worst = 0;
    double energy = 0;
    for (std::size_t n = 0; n < toneLength; ++n) {
        worst = std::max(worst, std::fabs(captured[start + n] - played[playedStart + n]));
        energy += double(captured[start + n]) * captured[start + n];
    }
    // The virtual microphone carries 16-bit samples: one step is 1/32768.
    EXPECT_LT(worst, 0.001f);
    EXPECT_NEAR(std::sqrt(energy / double(toneLength)), 0.5 / std::sqrt(2.0), 0.01);
    EXPECT_NEAR(zeroCrossingFrequency(captured, start, start + toneLength, rate), 440, 5);
}

bool holdsWholeTone(const std::vector<float>& samples, std::size_t toneLength, int rate)
{
    const auto start = onset(samples, threshold);
    return start < samples.size() && samples.size() >= start + toneLength + std::size_t(rate / 10);
}

} // namespace

TEST(PulseAudioEngineBuilder, CapturesWhatIsPlayedIntoTheBoundMicrophoneAtItsNativeRate)
{
    PulseAudioDeviceSystem devices;
    const auto vmic = devices.deviceID("vmic");
    ASSERT_TRUE(vmic.has_value());

    PulseAudioEngineBuilder builder;
    builder.createEngine();
    builder.bind(*vmic);
    TapRecorder recorder;
    const double rate = builder.installTap([&](std::vector<float> buffer) { recorder.append(std::move(buffer)); });
    EXPECT_EQ(rate, 16000);
    builder.startEngine();
    EXPECT_TRUE(builder.isRunning());
    EXPECT_EQ(builder.currentDeviceID(), vmic);

    const auto played = toneWithSilence(16000, 440, 0.5, 0.1, 0.3, 0.1);
    play("micfeed", played, 16000, 1);
    const auto toneLength = offset(played, threshold) - onset(played, threshold);
    ASSERT_TRUE(
        recorder.waitUntil([&](const auto& samples) { return holdsWholeTone(samples, toneLength, 16000); }, 3s));
    builder.teardown();

    EXPECT_FALSE(builder.isRunning());
    EXPECT_EQ(builder.currentDeviceID(), std::nullopt);
    expectSameTone(recorder.samples(), played, 16000);
    for (const auto size : recorder.bufferSizes()) {
        ASSERT_EQ(size, 1024u);
    }
}

TEST(PulseAudioEngineBuilder, TakesChannelZeroOfAStereoSourceAtItsOwnRateWithoutMixing)
{
    LoadedModules modules;
    modules.load("module-null-sink sink_name=stfeed rate=48000 channels=2");
    modules.load("module-remap-source master=stfeed.monitor source_name=vstereo channels=2 "
                 "master_channel_map=front-left,front-right channel_map=front-left,front-right");
    PulseAudioDeviceSystem devices;
    const auto vstereo = devices.deviceID("vstereo");
    ASSERT_TRUE(vstereo.has_value());

    PulseAudioEngineBuilder builder;
    builder.createEngine();
    builder.bind(*vstereo);
    TapRecorder recorder;
    const double rate = builder.installTap([&](std::vector<float> buffer) { recorder.append(std::move(buffer)); });
    EXPECT_EQ(rate, 48000);
    builder.startEngine();
    // A new null sink renders in 2-second blocks until it is resumed with a low-latency reader
    // (the running capture) attached.
    runCommand("pactl suspend-sink stfeed 1 && pactl suspend-sink stfeed 0");

    // Left carries the tone, right its negation: a mix of the two would be silence.
    const auto left = toneWithSilence(48000, 440, 0.5, 0.1, 0.3, 0.1);
    std::vector<float> interleaved;
    for (const float sample : left) {
        interleaved.push_back(sample);
        interleaved.push_back(-sample);
    }
    play("stfeed", interleaved, 48000, 2);
    const auto toneLength = offset(left, threshold) - onset(left, threshold);
    ASSERT_TRUE(
        recorder.waitUntil([&](const auto& samples) { return holdsWholeTone(samples, toneLength, 48000); }, 3s));
    builder.teardown();

    expectSameTone(recorder.samples(), left, 48000);
}

TEST(PulseAudioEngineBuilder, FailsTheStreamAndReportsTheChangeWhenTheBoundSourceIsUnloaded)
{
    LoadedModules modules;
    modules.load("module-remap-source master=micfeed.monitor source_name=vgone "
                 "source_properties=device.description=GoneMic");
    PulseAudioDeviceSystem devices;
    const auto vgone = devices.deviceID("vgone");
    ASSERT_TRUE(vgone.has_value());

    PulseAudioEngineBuilder builder;
    builder.createEngine();
    builder.bind(*vgone);
    builder.installTap([](std::vector<float>) {});
    builder.startEngine();
    ASSERT_TRUE(builder.isRunning());

    std::mutex mutex;
    std::condition_variable changed;
    int changes = 0;
    builder.watch([&] {
        std::lock_guard lock(mutex);
        ++changes;
        changed.notify_all();
    });
    modules.unloadLast();
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, 3s, [&] { return changes > 0 && !builder.isRunning(); }));
    }

    // A restart must not land on another source: the bound one is gone.
    try {
        builder.startEngine();
        ADD_FAILURE() << "a restart on a vanished source succeeded";
    } catch (const AudioSystemError& error) {
        EXPECT_EQ(error.domain(), "pulse");
        EXPECT_NE(error.code(), 0);
    }
    EXPECT_FALSE(builder.isRunning());
    builder.teardown();
    builder.teardown();
}

TEST(PulseAudioEngineBuilder, ReportsItsOwnFailuresWithoutAnEngineAndTheServersForAMissingSource)
{
    PulseAudioEngineBuilder idle;
    EXPECT_EQ(idle.currentDeviceID(), std::nullopt);
    EXPECT_THROW(
        {
            try {
                idle.installTap([](std::vector<float>) {});
            } catch (const MicCaptureError& error) {
                EXPECT_EQ(error, MicCaptureError::engineStartFailed("no-input-node"));
                throw;
            }
        },
        MicCaptureError);
    EXPECT_THROW(
        {
            try {
                idle.startEngine();
            } catch (const MicCaptureError& error) {
                EXPECT_EQ(error, MicCaptureError::engineStartFailed("no-engine"));
                throw;
            }
        },
        MicCaptureError);
    idle.teardown();

    PulseAudioEngineBuilder builder;
    builder.createEngine();
    PulseAudioDeviceSystem devices;
    EXPECT_EQ(builder.currentDeviceID(), devices.deviceID("vmic")) << "unbound, the input is the default source";
    builder.bind(987654);
    EXPECT_THROW(builder.installTap([](std::vector<float>) {}), AudioSystemError);
}

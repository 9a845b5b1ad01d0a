// The system-audio tap on the real PulseAudio server: scoped to one application's streams, and
// global on the default sink's monitor.
#include "Platform/PulseAudioSystemAudioTap.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <gtest/gtest.h>

#include "CallCapture/AudioProcessScanner.h"
#include "CallCapture/KnownCallApps.h"
#include "Platform/PulseAudioCallCaptureTools.h"
#include "Platform/PulseAudioClientListing.h"
#include "Platform/PulseAudioTestTools.h"

// The suite compiles a few files to an object; this file's helpers keep their own names.
namespace PulseAudioSystemAudioTapTests {

using namespace std::chrono_literals;
using namespace PlatformTests;

namespace {

constexpr int rate = 16000;
constexpr float threshold = 0.1f;

// The frequency of the tone after its onset, over `seconds`; 0 when no tone was captured.
double capturedFrequency(const std::vector<float>& samples, double seconds)
{
    const auto begin = onset(samples, threshold);
    const auto length = static_cast<std::size_t>(seconds * rate);
    if (begin + length > samples.size()) {
        return 0;
    }
    return zeroCrossingFrequency(samples, begin, begin + length, rate);
}

bool holdsTone(const std::vector<float>& samples, double seconds)
{
    const auto begin = onset(samples, threshold);
    return begin < samples.size() && samples.size() - begin >= static_cast<std::size_t>(seconds * rate);
}

CallCapture::SystemAudioTapping::ChunkHandler into(TapRecorder& recorder)
{
    return [&recorder](const CaptureKit::Bytes& block) { recorder.append(floatsOf(block)); };
}

} // namespace

TEST(PulseAudioSystemAudioTap, ScopedToAnApplicationRecordsOnlyItsStream)
{
    // Leading silence covers the time until the tap has found and attached the stream.
    const auto zoomFile = writeWAV("zoom-call.wav", toneWithSilence(rate, 440, 0.4, 1.5, 2.0, 0.2));
    const auto otherFile = writeWAV("other-sound.wav", toneWithSilence(rate, 1000, 0.4, 0.0, 6.0, 0.0));
    BackgroundProcess zoom(
        { "paplay", "--client-name=Zoom", "--device=spk", zoomFile }, { "PULSE_PROP=application.process.binary=zoom" });

    CallCapture::AudioProcessScanner scanner(std::make_shared<Platform::PulseAudioClientListing>());
    const auto app = *CallCapture::KnownCallApps::match("us.zoom.xos");
    std::vector<std::uint32_t> scope;
    ASSERT_TRUE(pollUntil(
        [&] {
            scope = CallCapture::KnownCallApps::familyObjectIDs(app, scanner.scan());
            return !scope.empty();
        },
        5s));
    EXPECT_EQ(scope, (std::vector<std::uint32_t> { std::uint32_t(zoom.pid()) }));

    Platform::PulseAudioSystemAudioTap tap;
    tap.setScope(scope);
    TapRecorder captured;
    tap.start(into(captured));
    BackgroundProcess other({ "paplay", "--client-name=Music", "--device=spk", otherFile });

    EXPECT_TRUE(captured.waitUntil([](const std::vector<float>& samples) { return holdsTone(samples, 1.5); }, 8s))
        << "the call application's tone never arrived whole";
    tap.stop();
    const auto samples = captured.samples();
    EXPECT_NEAR(capturedFrequency(samples, 1.5), 440, 15) << "only the call application's stream is in the track";
    const auto peak = *std::max_element(samples.begin(), samples.end());
    EXPECT_LT(peak, 0.5f) << "no other stream was mixed in";
}

TEST(PulseAudioSystemAudioTap, ScopedToAProcessThatPlaysNothingYetStartsAndFollowsItsStream)
{
    const auto file = writeWAV("late-call.wav", toneWithSilence(rate, 600, 0.4, 1.0, 1.5, 0.2));
    Platform::PulseAudioSystemAudioTap tap;
    TapRecorder captured;
    // A shell that starts playing (as the same process) only once the tap runs: its pid, known
    // in advance, is the scope.
    const auto flag = file + ".go";
    std::remove(flag.c_str());
    BackgroundProcess caller({ "sh", "-c",
        "while [ ! -e '" + flag + "' ]; do sleep 0.02; done; exec paplay --client-name=Zoom --device=spk '" + file
            + "'" });
    tap.setScope(std::vector<std::uint32_t> { std::uint32_t(caller.pid()) });
    tap.start(into(captured));
    runCommand("touch '" + flag + "'");
    EXPECT_TRUE(captured.waitUntil([](const std::vector<float>& samples) { return holdsTone(samples, 1.0); }, 8s));
    tap.stop();
    EXPECT_NEAR(capturedFrequency(captured.samples(), 1.0), 600, 15);
}

TEST(PulseAudioSystemAudioTap, GlobalFollowsTheDefaultSink)
{
    Platform::PulseAudioSystemAudioTap tap;
    TapRecorder captured;
    tap.start(into(captured));
    play("spk", toneWithSilence(rate, 500, 0.4, 0.2, 0.6, 0.1), rate, 1);
    EXPECT_TRUE(captured.waitUntil([](const std::vector<float>& samples) { return holdsTone(samples, 0.5); }, 5s));
    EXPECT_NEAR(capturedFrequency(captured.samples(), 0.5), 500, 15);

    const int module = loadModule("module-null-sink sink_name=spk2 rate=16000 channels=1");
    struct Restore {
        int module;
        ~Restore()
        {
            try {
                runCommand("pactl set-default-sink spk");
                unloadModule(module);
            } catch (...) {
            }
        }
    } restore { module };
    {
        // A null sink renders in long blocks until a low-latency reader is attached.
        BackgroundProcess reader({ "parec", "-d", "spk2.monitor", "--latency-msec=10" });
        const auto monitorIndex
            = runCommand("pactl list sources short | awk '$2 == \"spk2.monitor\" { printf \"%s\", $1 }'");
        ASSERT_FALSE(monitorIndex.empty());
        ASSERT_TRUE(pollUntil(
            [&] {
                return !runCommand("pactl list source-outputs short | awk '$2 == \"" + monitorIndex + "\"'").empty();
            },
            5s));
        runCommand("pactl suspend-sink spk2 1 && pactl suspend-sink spk2 0");

        TapRecorder afterSwitch;
        tap.stop();
        tap.start(into(afterSwitch));
        runCommand("pactl set-default-sink spk2");
        // Silence first: the tap moves to the new default sink's monitor when the server says so.
        play("spk2", toneWithSilence(rate, 800, 0.4, 1.0, 0.8, 0.1), rate, 1);
        EXPECT_TRUE(
            afterSwitch.waitUntil([](const std::vector<float>& samples) { return holdsTone(samples, 0.6); }, 5s))
            << "the tone played into the new default sink was not captured";
        tap.stop();
        EXPECT_NEAR(capturedFrequency(afterSwitch.samples(), 0.6), 800, 15);
    }
}

} // namespace PulseAudioSystemAudioTapTests

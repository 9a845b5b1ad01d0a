// The audio-process scanner on the real PulseAudio listing, against programs of the private
// server that pose as a call application.
#include "Platform/PulseAudioClientListing.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "CallCapture/AudioProcessScanner.h"
#include "CallCapture/KnownCallApps.h"
#include "Platform/PulseAudioCallCaptureTools.h"
#include "Platform/PulseAudioTestTools.h"

using namespace std::chrono_literals;
using namespace PlatformTests;
using CallCapture::AudioProcessInfo;

namespace {

std::optional<AudioProcessInfo> processWithID(const std::vector<AudioProcessInfo>& snapshot, pid_t pid)
{
    auto found = std::find_if(snapshot.begin(), snapshot.end(),
        [&](const AudioProcessInfo& process) { return process.objectID == static_cast<std::uint32_t>(pid); });
    return found != snapshot.end() ? std::optional(*found) : std::nullopt;
}

} // namespace

TEST(PulseAudioClientListing, LetsTheScannerFindACallApplicationPlayingAndRecording)
{
    CallCapture::AudioProcessScanner scanner(std::make_shared<Platform::PulseAudioClientListing>());
    const auto file = writeWAV("zoom-scan.wav", toneWithSilence(16000, 440, 0.2, 0.0, 20.0, 0.0));
    const std::vector<std::string> zoomProperties { "PULSE_PROP=application.process.binary=zoom" };
    BackgroundProcess player({ "paplay", "--client-name=Zoom", "--device=spk", file }, zoomProperties);
    BackgroundProcess recorder(
        { "parecord", "--client-name=Zoom", "--device=vmic", "--raw", "/dev/null" }, zoomProperties);

    std::vector<AudioProcessInfo> snapshot;
    ASSERT_TRUE(pollUntil(
        [&] {
            snapshot = scanner.scan();
            const auto playing = processWithID(snapshot, player.pid());
            const auto recording = processWithID(snapshot, recorder.pid());
            return playing && recording && recording->micActive;
        },
        5s))
        << "the two programs never showed up as audio processes";

    const auto playing = *processWithID(snapshot, player.pid());
    EXPECT_EQ(playing.processBinary, "zoom");
    EXPECT_EQ(playing.applicationName, "Zoom");
    EXPECT_EQ(playing.bundleID, "zoom");
    EXPECT_FALSE(playing.micActive) << "playing is not using a microphone";
    const auto recording = *processWithID(snapshot, recorder.pid());
    EXPECT_TRUE(recording.micActive);
    const auto app = CallCapture::KnownCallApps::match(recording);
    ASSERT_TRUE(app.has_value());
    EXPECT_EQ(app->displayName, "Zoom");
    const auto family = CallCapture::KnownCallApps::familyObjectIDs(*app, snapshot);
    EXPECT_NE(std::find(family.begin(), family.end(), std::uint32_t(player.pid())), family.end());
    EXPECT_NE(std::find(family.begin(), family.end(), std::uint32_t(recorder.pid())), family.end());

    // The test services' own readers of the sinks' monitors record no microphone, and this test
    // process is never part of a snapshot.
    for (const auto& process : snapshot) {
        if (process.processBinary == "parec") {
            EXPECT_FALSE(process.micActive);
        }
        EXPECT_NE(process.objectID, std::uint32_t(::getpid()));
    }
}

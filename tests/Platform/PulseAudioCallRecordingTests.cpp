// One call end to end on the real PulseAudio server: a program posing as a call application
// records from the microphone and plays the other party's voice, the radar notices it through
// the real scanner, and the recorder writes both tracks from the virtual microphone and the
// scoped system-audio tap.
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "CallCapture/AudioProcessScanner.h"
#include "CallCapture/CallRadar.h"
#include "CallCapture/CallRecorder.h"
#include "CallCapture/KnownCallApps.h"
#include "CaptureKit/MicCapture.h"
#include "CaptureKit/WAV.h"
#include "Platform/PulseAudioCallCaptureTools.h"
#include "Platform/PulseAudioClientListing.h"
#include "Platform/PulseAudioDeviceSystem.h"
#include "Platform/PulseAudioEngineBuilder.h"
#include "Platform/PulseAudioSystemAudioTap.h"
#include "Platform/PulseAudioTestTools.h"
#include "Support/Executor.h"
#include "Support/MainQueue.h"

using namespace std::chrono_literals;
using namespace PlatformTests;
namespace fs = std::filesystem;

namespace {

constexpr int rate = 16000;
constexpr double leadingSilence = 1.2; // covers detection, the recorder's start and the tap's attach
constexpr double toneSeconds = 1.2;
constexpr double trailingSilence = 0.2;
constexpr double playedSeconds = leadingSilence + toneSeconds + trailingSilence;

CaptureKit::Bytes readFile(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return CaptureKit::Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

struct Track {
    CaptureKit::Bytes file;
    std::vector<float> samples;
    double seconds = 0;
};

Track readTrack(const fs::path& path)
{
    Track track;
    track.file = readFile(path);
    if (auto contents = CaptureKit::WAV::read(track.file)) {
        track.samples = floatsOf(contents->pcm);
        track.seconds = double(track.samples.size()) / rate;
    }
    return track;
}

// The header a 16 kHz mono PCM16 file of this payload has.
void expectCallTrackHeader(const Track& track, const std::string& name)
{
    ASSERT_GE(track.file.size(), CaptureKit::WAV::headerSize) << name;
    const CaptureKit::Bytes pcm(track.file.begin() + CaptureKit::WAV::headerSize, track.file.end());
    const auto expected = CaptureKit::WAV::wrap(pcm, rate);
    EXPECT_TRUE(std::equal(expected.begin(), expected.begin() + CaptureKit::WAV::headerSize, track.file.begin()))
        << name << ": not a 44-byte 16 kHz mono PCM16 header with the right sizes";
}

} // namespace

TEST(PulseAudioCallRecording, RecordsBothSidesOfACallTheRadarFound)
{
    const auto theirVoice
        = writeWAV("their-voice.wav", toneWithSilence(rate, 440, 0.4, leadingSilence, toneSeconds, trailingSilence));
    const auto myVoice
        = writeWAV("my-voice.wav", toneWithSilence(rate, 1000, 0.4, leadingSilence, toneSeconds, trailingSilence));
    const std::vector<std::string> zoomProperties { "PULSE_PROP=application.process.binary=zoom" };
    BackgroundProcess zoomMic(
        { "parecord", "--client-name=Zoom", "--device=vmic", "--raw", "/dev/null" }, zoomProperties);
    BackgroundProcess zoomSpeaker({ "paplay", "--client-name=Zoom", "--device=spk", theirVoice }, zoomProperties);
    BackgroundProcess user({ "paplay", "--client-name=User", "--device=micfeed", myVoice });

    // The radar, on the real scanner, prompts for the call.
    auto scanner
        = std::make_shared<CallCapture::AudioProcessScanner>(std::make_shared<Platform::PulseAudioClientListing>());
    auto mainQueue = std::make_shared<Support::ManualMainQueue>();
    auto radar = std::make_shared<CallCapture::CallRadar>(
        scanner, [] { return CallCapture::RadarPrefs {}; }, [] { return CallCapture::CallRadar::LiveState {}; },
        [] { return Support::Date(); }, 3.0, mainQueue, std::make_shared<Support::InlineExecutor>());
    std::optional<CallCapture::KnownCallApp> prompted;
    radar->onPrompt = [&](const CallCapture::KnownCallApp& app) { prompted = app; };
    std::vector<std::uint32_t> scope;
    ASSERT_TRUE(pollUntil(
        [&] {
            radar->tickNow();
            mainQueue->drain();
            if (!prompted)
                return false;
            scope = CallCapture::KnownCallApps::familyObjectIDs(*prompted, scanner->scan());
            return std::find(scope.begin(), scope.end(), std::uint32_t(zoomSpeaker.pid())) != scope.end();
        },
        3s))
        << "the radar never prompted for the call application";
    EXPECT_EQ(prompted->displayName, "Zoom");

    // The recorder, on the real microphone capture and the tap scoped to the call's processes.
    auto mic = CaptureKit::MicCapture::create({
        .mode = CaptureKit::CaptureMode::call,
        .platform = CaptureKit::MicCapture::Platform::over(
            std::make_shared<Platform::PulseAudioDeviceSystem>(), Platform::PulseAudioEngineBuilder::factory()),
    });
    mic->setSelectedDeviceUID([] { return std::optional<std::string>("vmic"); });
    auto tap = std::make_shared<Platform::PulseAudioSystemAudioTap>();
    tap->setScope(scope);
    const char* servicesDir = std::getenv("CORVELLE_TEST_SERVICES_DIR");
    ASSERT_NE(servicesDir, nullptr);
    const fs::path callsDir = fs::path(servicesDir) / "calls";
    TapRecorder systemLive;
    std::atomic<std::size_t> micLiveBytes = 0;
    CallCapture::CallRecorder recorder(
        mic, tap, callsDir, [&](const CaptureKit::Bytes& block) { micLiveBytes += block.size(); },
        [&](const CaptureKit::Bytes& block) { systemLive.append(floatsOf(block)); });
    recorder.start("call-1");

    ASSERT_TRUE(zoomSpeaker.waitForExit(8s)) << "the call application's audio never finished playing";
    ASSERT_TRUE(user.waitForExit(8s));
    // Let the last blocks of both streams arrive: the tail of the played file is silence.
    EXPECT_TRUE(systemLive.waitUntil(
        [](const std::vector<float>& samples) { return offset(samples, 0.1f) + rate / 10 < samples.size(); }, 3s));
    const auto tracks = recorder.stop();

    const auto micTrack = readTrack(tracks.micURL);
    const auto systemTrack = readTrack(tracks.systemURL);
    expectCallTrackHeader(micTrack, "mic.wav");
    expectCallTrackHeader(systemTrack, "system.wav");
    EXPECT_EQ(tracks.micURL, callsDir / "call-1" / "mic.wav");
    EXPECT_EQ(tracks.systemURL, callsDir / "call-1" / "system.wav");

    // Both tracks cover the call from the recorder's start to its stop: no longer than what was
    // played, at most the detection and start-up time shorter, and close to each other.
    for (const auto* track : { &micTrack, &systemTrack }) {
        EXPECT_LT(track->seconds, playedSeconds + 0.5);
        EXPECT_GT(track->seconds, playedSeconds - leadingSilence);
    }
    EXPECT_NEAR(micTrack.seconds, systemTrack.seconds, 0.5);
    EXPECT_NEAR(tracks.duration, std::max(micTrack.seconds, systemTrack.seconds), 0.01);
    EXPECT_EQ(micLiveBytes + CaptureKit::WAV::headerSize, micTrack.file.size()) << "the live sink saw every block";

    // The other party's voice is in the system track, whole and at its pitch; the user's own
    // voice is in the microphone track.
    const auto systemOnset = onset(systemTrack.samples, 0.1f);
    ASSERT_LT(systemOnset + std::size_t(toneSeconds * rate), systemTrack.samples.size() + 1)
        << "the played tone is not in the system track";
    EXPECT_NEAR(offset(systemTrack.samples, 0.1f) - systemOnset, toneSeconds * rate, 0.05 * rate);
    EXPECT_NEAR(zeroCrossingFrequency(systemTrack.samples, systemOnset, systemOnset + rate, rate), 440, 15);
    const auto micOnset = onset(micTrack.samples, 0.1f);
    ASSERT_LT(micOnset + std::size_t(toneSeconds * rate), micTrack.samples.size() + 1)
        << "the user's voice is not in the microphone track";
    EXPECT_NEAR(zeroCrossingFrequency(micTrack.samples, micOnset, micOnset + rate, rate), 1000, 15);
}

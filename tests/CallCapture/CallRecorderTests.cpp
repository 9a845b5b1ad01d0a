#include "CallCapture/CallRecorder.h"

#include <cmath>
#include <numbers>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "CallCapture/FakeSystemAudioTap.h"
#include "CallCaptureTestSupport.h"
#include "CaptureKit/WAV.h"
#include "Support/Log.h"
#include "TestSupport/SmallDisk.h"

using namespace CallCapture;
using namespace CallCaptureTests;
namespace fs = std::filesystem;

namespace {

// Collects what a live sink is handed, from the track's queue.
class SinkLog {
public:
    CallRecorder::LiveSink sink()
    {
        return [this](const CaptureKit::Bytes& block) {
            std::lock_guard lock(mutex_);
            bytes_.insert(bytes_.end(), block.begin(), block.end());
            ++blocks_;
        };
    }
    CaptureKit::Bytes bytes() const
    {
        std::lock_guard lock(mutex_);
        return bytes_;
    }
    int blocks() const
    {
        std::lock_guard lock(mutex_);
        return blocks_;
    }

private:
    mutable std::mutex mutex_;
    CaptureKit::Bytes bytes_;
    int blocks_ = 0;
};

struct RecorderRig {
    explicit RecorderRig(double micRate = 16000)
        : mic(std::make_shared<ScriptedMic>(micRate))
        , recorder(mic, tap, folder.path() / "Corvelle" / "calls")
    {
    }

    ScratchFolder folder;
    std::shared_ptr<ScriptedMic> mic;
    std::shared_ptr<FakeSystemAudioTap> tap = std::make_shared<FakeSystemAudioTap>();
    CallRecorder recorder;
};

CaptureKit::Bytes pcmOf(const fs::path& track)
{
    auto contents = CaptureKit::WAV::read(readFile(track));
    return contents ? contents->pcm : CaptureKit::Bytes {};
}

// Silence with a 1 kHz burst of 50 ms at `burstAt` seconds, at `rate`.
std::vector<std::int16_t> burst(int rate, double seconds, double burstAt)
{
    std::vector<std::int16_t> samples(static_cast<std::size_t>(rate * seconds), 0);
    const auto first = static_cast<std::size_t>(burstAt * rate);
    for (std::size_t n = 0; n < static_cast<std::size_t>(rate / 20); ++n) {
        samples[first + n]
            = static_cast<std::int16_t>(16000 * std::sin(2 * std::numbers::pi * 1000 * double(n) / rate));
    }
    return samples;
}

std::size_t onset(const std::vector<std::int16_t>& samples, int threshold)
{
    for (std::size_t n = 0; n < samples.size(); ++n) {
        if (std::abs(samples[n]) >= threshold) {
            return n;
        }
    }
    return samples.size();
}

mode_t modeOf(const fs::path& path)
{
    struct stat info { };
    return ::stat(path.c_str(), &info) == 0 ? (info.st_mode & 0777) : 0;
}

} // namespace

TEST(CallRecorder, RecordsAMicrophoneAtItsOwnRateAlignedWithTheSystemTrack)
{
    // 44.1 kHz in chunks of 1000 frames: a chunk is not a whole number of 16 kHz samples, so a
    // converter started afresh per chunk would drift by a fraction of a sample every chunk.
    RecorderRig rig(44100);
    SinkLog micSink;
    SinkLog systemSink;
    rig.recorder.micLiveSink = micSink.sink();
    rig.recorder.systemLiveSink = systemSink.sink();
    rig.recorder.start("call-1");
    ASSERT_TRUE(rig.recorder.isRecording());

    constexpr double seconds = 60;
    constexpr double burstAt = 50;
    const auto mic = burst(44100, seconds, burstAt);
    const auto system = burst(16000, seconds, burstAt);
    for (std::size_t at = 0; at < mic.size(); at += 1000) {
        const auto end = std::min(mic.size(), at + 1000);
        rig.mic->emit(
            pcm16({ mic.begin() + static_cast<std::ptrdiff_t>(at), mic.begin() + static_cast<std::ptrdiff_t>(end) }));
    }
    for (std::size_t at = 0; at < system.size(); at += 320) {
        rig.tap->emit(pcm16({ system.begin() + static_cast<std::ptrdiff_t>(at),
            system.begin() + static_cast<std::ptrdiff_t>(at + 320) }));
    }
    const auto tracks = rig.recorder.stop();

    const auto callDir = rig.folder.path() / "Corvelle" / "calls" / "call-1";
    EXPECT_EQ(tracks.micURL, callDir / "mic.wav");
    EXPECT_EQ(tracks.systemURL, callDir / "system.wav");
    const auto micTrack = samplesOf(pcmOf(tracks.micURL));
    const auto systemTrack = samplesOf(pcmOf(tracks.systemURL));
    EXPECT_EQ(systemTrack.size(), 960000u);
    EXPECT_NEAR(double(micTrack.size()), 960000.0, 2.0);
    EXPECT_NEAR(tracks.duration, seconds, 0.001);
    EXPECT_NEAR(double(onset(micTrack, 8000)), double(onset(systemTrack, 8000)), 3.0)
        << "the burst fifty seconds in is at the same place in both tracks";
    EXPECT_EQ(micSink.bytes(), pcmOf(tracks.micURL)) << "the live sink gets what was written";
    EXPECT_EQ(systemSink.bytes(), pcmOf(tracks.systemURL));
}

TEST(CallRecorder, WritesASixteenKilohertzMicrophoneUnchangedAndThirdsAFortyEightKilohertzOne)
{
    {
        RecorderRig rig(16000);
        rig.recorder.start("same-rate");
        const auto chunk = pcm16({ 1, 2, 3, -4, 5 });
        rig.mic->emit(chunk);
        rig.mic->emit(chunk);
        const auto tracks = rig.recorder.stop();
        auto expected = chunk;
        expected.insert(expected.end(), chunk.begin(), chunk.end());
        EXPECT_EQ(pcmOf(tracks.micURL), expected);
    }
    {
        RecorderRig rig(48000);
        SinkLog micSink;
        rig.recorder.micLiveSink = micSink.sink();
        rig.recorder.start("fast-mic");
        rig.mic->emit({ 0x01 });
        rig.mic->emit(pcm16(std::vector<std::int16_t>(47999, 1000)));
        const auto tracks = rig.recorder.stop();
        const auto written = samplesOf(pcmOf(tracks.micURL));
        EXPECT_NEAR(double(written.size()), 16000.0, 1.0);
        EXPECT_NEAR(tracks.duration, 1.0, 0.001);
        EXPECT_EQ(micSink.bytes(), pcmOf(tracks.micURL));
    }
}

// A microphone rate no converter can be made for: its blocks are left out of the track, and
// that is said once, not at every block.
TEST(CallRecorder, SaysOnceThatAMicrophoneRateCannotBeConverted)
{
    Support::Log::Capture log;
    RecorderRig rig(0);
    rig.recorder.start("no-rate");
    for (int n = 0; n < 3; ++n) {
        rig.mic->emit(pcm16({ 1, 2, 3, 4 }));
    }
    const auto tracks = rig.recorder.stop();
    EXPECT_TRUE(pcmOf(tracks.micURL).empty());
    EXPECT_EQ(log.count("CallRecorder: cannot convert the microphone from 0 Hz: "), 1u);
}

TEST(CallRecorder, LeavesPausedAudioOutOfBothTracksAndSinksWithoutAGap)
{
    RecorderRig rig;
    SinkLog micSink;
    SinkLog systemSink;
    rig.recorder.micLiveSink = micSink.sink();
    rig.recorder.systemLiveSink = systemSink.sink();
    rig.recorder.start("paused");
    rig.mic->emit(pcm16({ 1, 1 }));
    rig.tap->emit(pcm16({ 2, 2 }));
    rig.recorder.setPaused(true);
    EXPECT_TRUE(rig.recorder.isPaused());
    rig.mic->emit(pcm16({ 9, 9, 9 }));
    rig.tap->emit(pcm16({ 9, 9, 9 }));
    rig.recorder.setPaused(false);
    rig.mic->emit(pcm16({ 3 }));
    rig.tap->emit(pcm16({ 4 }));
    const auto tracks = rig.recorder.stop();

    EXPECT_EQ(samplesOf(pcmOf(tracks.micURL)), (std::vector<std::int16_t> { 1, 1, 3 }));
    EXPECT_EQ(samplesOf(pcmOf(tracks.systemURL)), (std::vector<std::int16_t> { 2, 2, 4 }));
    EXPECT_EQ(samplesOf(micSink.bytes()), (std::vector<std::int16_t> { 1, 1, 3 }));
    EXPECT_EQ(samplesOf(systemSink.bytes()), (std::vector<std::int16_t> { 2, 2, 4 }));

    rig.recorder.setPaused(true);
    EXPECT_FALSE(rig.recorder.isPaused()) << "pausing is ignored when not recording";
}

TEST(CallRecorder, KeepsTheFirstRecordingOnASecondStartAndStopsIdempotently)
{
    RecorderRig rig;
    rig.recorder.start("first");
    rig.recorder.start("second");
    EXPECT_FALSE(fs::exists(rig.recorder.callsDir() / "second"));
    EXPECT_EQ(rig.mic->starts(), 1);
    rig.tap->emit(pcm16(std::vector<std::int16_t>(16000, 5)));

    const auto first = rig.recorder.stop();
    EXPECT_FALSE(rig.recorder.isRecording());
    EXPECT_FALSE(rig.tap->isRunning());
    EXPECT_FALSE(rig.mic->running());
    const auto size = fs::file_size(first.systemURL);
    rig.tap->emit(pcm16({ 1, 2, 3 }));
    EXPECT_EQ(rig.recorder.stop(), first);
    EXPECT_EQ(fs::file_size(first.systemURL), size);
    EXPECT_DOUBLE_EQ(first.duration, 1.0);
    EXPECT_EQ(rig.mic->stops(), 1);

    // The empty microphone track is a complete, empty WAV file.
    const auto mic = readFile(first.micURL);
    ASSERT_EQ(mic.size(), 44u);
    EXPECT_EQ(littleEndian32(mic, 4), 36u);
    EXPECT_EQ(littleEndian32(mic, 40), 0u);

    rig.recorder.start("third");
    EXPECT_TRUE(rig.recorder.isRecording());
    EXPECT_EQ(rig.recorder.callDir(), rig.recorder.callsDir() / "third");
}

TEST(CallRecorder, UndoesAStartWhoseTapFailsAndRethrowsTheTapsError)
{
    RecorderRig rig;
    rig.tap->failNextStart(TapError(TapError::Kind::ioProc, 6));
    try {
        rig.recorder.start("failing");
        FAIL() << "the start should have thrown";
    } catch (const TapError& error) {
        EXPECT_EQ(error, TapError(TapError::Kind::ioProc, 6));
    }
    EXPECT_FALSE(rig.recorder.isRecording());
    EXPECT_FALSE(rig.mic->running());
    EXPECT_EQ(rig.mic->stops(), 1);
    EXPECT_FALSE(fs::exists(rig.recorder.callsDir() / "failing"));
    EXPECT_FALSE(rig.recorder.callDir().has_value());

    // Stopping an idle recorder that never recorded stops both sources and points at the folder.
    const auto idle = rig.recorder.stop();
    EXPECT_EQ(idle, (CallTracks { rig.recorder.callsDir(), rig.recorder.callsDir(), 0 }));
}

TEST(CallRecorder, RefusesACallIDThatIsNotABareName)
{
    const std::vector<std::pair<std::string, bool>> cases {
        { "6F9619FF-8B86-D011-B42D-00C04FC964FF", true },
        { "call.2024", true },
        { "..hidden", true },
        { "", false },
        { ".", false },
        { "..", false },
        { "../escape", false },
        { "a/b", false },
        { "/etc", false },
        { "a\\b", false },
        { std::string("a\0b", 3), false },
    };
    for (const auto& [name, bare] : cases) {
        EXPECT_EQ(isBareFileName(name), bare) << name;
    }

    RecorderRig rig;
    EXPECT_THROW(rig.recorder.start("../outside"), std::invalid_argument);
    EXPECT_THROW(rig.recorder.start(".."), std::invalid_argument);
    EXPECT_FALSE(rig.recorder.isRecording());
    EXPECT_EQ(rig.mic->starts(), 0);
    EXPECT_FALSE(fs::exists(rig.recorder.callsDir()));
    EXPECT_FALSE(fs::exists(rig.folder.path() / "Corvelle" / "outside"));
}

TEST(CallRecorder, KeepsCallAudioPrivate)
{
    RecorderRig rig;
    const auto previous = ::umask(0);
    rig.recorder.start("private");
    ::umask(previous);
    const auto tracks = rig.recorder.stop();
    EXPECT_EQ(modeOf(rig.folder.path() / "Corvelle"), 0700u);
    EXPECT_EQ(modeOf(rig.recorder.callsDir()), 0700u);
    EXPECT_EQ(modeOf(rig.recorder.callsDir() / "private"), 0700u);
    EXPECT_EQ(modeOf(tracks.micURL), 0600u);
    EXPECT_EQ(modeOf(tracks.systemURL), 0600u);
}

// A call recorded onto a disk that fills up: the system track stops at its first failed write and
// says so once, the live sink still hears the call, and the stop returns the part written as a
// valid track.
TEST(CallRecorder, SaysOnceThatATrackStoppedOnAFullDiskAndKeepsWhatItWrote)
{
    TestSupport::SmallDisk disk(96 * 1024);
    auto mic = std::make_shared<ScriptedMic>(16000);
    auto tap = std::make_shared<FakeSystemAudioTap>();
    CallRecorder recorder(mic, tap, disk.path() / "calls");
    std::mutex mutex;
    std::vector<std::pair<CallRecorder::TrackName, std::error_code>> stopped;
    recorder.onTrackStopped = [&](CallRecorder::TrackName track, const std::error_code& error) {
        std::lock_guard lock(mutex);
        stopped.emplace_back(track, error);
    };
    SinkLog systemSink;
    recorder.systemLiveSink = systemSink.sink();
    recorder.start("call-1");
    const int blocks = 30; // 30 × 6 400 bytes: twice what the disk holds
    for (int block = 0; block < blocks; ++block)
        tap->emit(CaptureKit::Bytes(6400, static_cast<std::uint8_t>(block + 1)));
    const auto tracks = recorder.stop();

    ASSERT_EQ(stopped.size(), 1u);
    EXPECT_EQ(stopped[0].first, CallRecorder::TrackName::system);
    EXPECT_EQ(stopped[0].second, std::errc::no_space_on_device);
    EXPECT_EQ(systemSink.blocks(), blocks) << "the live transcript still hears the whole call";
    const auto kept = pcmOf(tracks.systemURL);
    ASSERT_FALSE(kept.empty());
    EXPECT_EQ(kept.size() % 6400, 0u) << "whole blocks only";
    EXPECT_LT(kept.size(), 6400u * blocks);
    EXPECT_EQ(kept.back(), kept.size() / 6400) << "the blocks before the failure, in order, without a gap";
    EXPECT_NEAR(tracks.duration, double(kept.size()) / 32000, 1e-9);
}

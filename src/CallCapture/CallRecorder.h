#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "CallCapture/SystemAudioTapping.h"
#include "CaptureKit/AudioCapturing.h"

namespace Support {
class SerialQueue;
}

namespace CallCapture {

class WAVTrackWriter;

// The two tracks of a recorded call.
struct CallTracks {
    std::filesystem::path micURL;
    std::filesystem::path systemURL;
    // Seconds: the longer of the two tracks.
    double duration = 0;

    bool operator==(const CallTracks&) const = default;
};

// Whether `name` can name a folder inside another without leaving it: not empty, not "." or
// "..", and without a path separator ('/' or '\') or a NUL.
bool isBareFileName(std::string_view name);

// Records one call as two WAV tracks, PCM16 mono at 16 000 Hz, in a folder of its own inside
// `callsDir`: the microphone ("mic.wav") and the system audio ("system.wav"). Folders are
// created private (0700) and track files are 0600.
//
// The microphone's chunks (at the device's own rate) are resampled by one stateful resampler for
// the whole call, so the track has exactly the length of what was captured and stays aligned
// with the system track however long the call lasts. Each track is written on its own serial
// queue ("com.corvelle.callrecorder.mic", "com.corvelle.callrecorder.system"); the audio
// callbacks only check the pause gate and enqueue. After being written, each block goes to the
// track's live sink (on the track's queue, in order), when one was set at start.
//
// `start`, `setPaused`, `stop` and the fields are used from the UI thread only.
class CallRecorder {
public:
    using LiveSink = std::function<void(const CaptureKit::Bytes& pcm16)>;

    static constexpr int trackSampleRate = 16000;

    CallRecorder(std::shared_ptr<CaptureKit::AudioCapturing> mic, std::shared_ptr<SystemAudioTapping> tap,
        std::filesystem::path callsDir, LiveSink micLiveSink = {}, LiveSink systemLiveSink = {});
    // Stops a recording still running, so its tracks are complete files.
    ~CallRecorder();
    CallRecorder(const CallRecorder&) = delete;
    CallRecorder& operator=(const CallRecorder&) = delete;

    // A track whose file could not be written any more (a full disk): it stopped there, its file
    // kept as a valid WAV of what was written, while the other track records on. Called once per
    // track and recording, on that track's queue, with the error.
    enum class TrackName { mic, system };
    using TrackStopped = std::function<void(TrackName track, const std::error_code& error)>;

    // Read at `start`: a recording keeps the sinks and the handler it started with.
    LiveSink micLiveSink;
    LiveSink systemLiveSink;
    TrackStopped onTrackStopped;

    // Begins recording into `callsDir`/`callID`; does nothing while recording. Throws
    // std::invalid_argument when the call id is not a bare name (nothing is created then); folder
    // and writer errors, and the microphone's and the tap's start errors, reach the caller
    // unchanged after everything begun was undone (the microphone stopped, the folder removed).
    void start(const std::string& callID);
    // Pauses or resumes; ignored when not recording. Audio arriving while paused is in neither
    // track nor sink.
    void setPaused(bool paused);
    // Ends the recording and returns its tracks; a second stop returns the same value.
    CallTracks stop();

    bool isRecording() const { return isRecording_; }
    bool isPaused() const { return isPaused_; }
    // The folder of the current (or last) call.
    const std::optional<std::filesystem::path>& callDir() const { return callDir_; }
    const std::filesystem::path& callsDir() const { return callsDir_; }

private:
    struct PauseGate;
    struct MicTrack;
    struct SystemTrack;

    std::shared_ptr<CaptureKit::AudioCapturing> mic_;
    std::shared_ptr<SystemAudioTapping> tap_;
    std::filesystem::path callsDir_;
    bool isRecording_ = false;
    bool isPaused_ = false;
    std::shared_ptr<PauseGate> pauseGate_;
    std::optional<std::filesystem::path> callDir_;
    std::shared_ptr<MicTrack> micTrack_;
    std::shared_ptr<SystemTrack> systemTrack_;
    std::shared_ptr<Support::SerialQueue> micQueue_;
    std::shared_ptr<Support::SerialQueue> systemQueue_;
    std::optional<CallTracks> finalized_;
};

} // namespace CallCapture

#include "CallCapture/CallRecorder.h"

#include <cerrno>
#include <mutex>
#include <stdexcept>
#include <sys/stat.h>
#include <system_error>

#include "CallCapture/WAVTrackWriter.h"
#include "Support/Log.h"
#include "Support/Resampler.h"
#include "Support/SerialQueue.h"

namespace CallCapture {

namespace fs = std::filesystem;

struct CallRecorder::PauseGate {
    std::mutex mutex;
    bool paused = false;

    bool isPaused()
    {
        std::lock_guard lock(mutex);
        return paused;
    }
    void set(bool value)
    {
        std::lock_guard lock(mutex);
        paused = value;
    }
};

// Touched only on the microphone queue.
namespace {

// Hands `block` to the track's file; the first failed write is reported once.
void writeTrack(WAVTrackWriter& writer, const CaptureKit::Bytes& block, CallRecorder::TrackName name,
    CallRecorder::TrackStopped& stopped)
{
    const bool stoppedBefore = writer.failure().has_value();
    if (writer.append(block) || stoppedBefore) {
        return;
    }
    Support::Log::error("CallRecorder: the {} track stopped: {}", name == CallRecorder::TrackName::mic ? "mic" : "system",
        writer.failure()->message());
    if (stopped) {
        stopped(name, *writer.failure());
    }
}

} // namespace

struct CallRecorder::MicTrack {
    std::shared_ptr<WAVTrackWriter> writer;
    LiveSink sink;
    TrackStopped stopped;
    std::optional<Support::Resampler> resampler;
    // The last source rate no resampler could be made for.
    std::optional<double> failedRate;

    void write(const CaptureKit::Bytes& block)
    {
        if (block.empty()) {
            return;
        }
        writeTrack(*writer, block, TrackName::mic, stopped);
        if (sink) {
            sink(block);
        }
    }

    // Ends the current resampled stream: what is still inside the filter belongs to the track.
    void flush()
    {
        if (resampler) {
            write(resampler->flush());
            resampler.reset();
        }
    }

    void take(const CaptureKit::Bytes& samples, double sourceRate)
    {
        if (sourceRate == trackSampleRate) {
            flush();
            write(samples);
            return;
        }
        if (resampler && resampler->inputRate() != sourceRate) {
            flush();
        }
        if (!resampler) {
            try {
                resampler.emplace(sourceRate, trackSampleRate);
            } catch (const std::exception& error) {
                // The block cannot be converted to the track's rate and is left out; said once
                // for each rate that fails.
                if (failedRate != sourceRate) {
                    failedRate = sourceRate;
                    Support::Log::error("CallRecorder: cannot convert the microphone from {} Hz: {}", sourceRate,
                        error.what());
                }
                return;
            }
        }
        write(resampler->processPCM16(samples));
    }
};

// Touched only on the system queue.
struct CallRecorder::SystemTrack {
    std::shared_ptr<WAVTrackWriter> writer;
    LiveSink sink;
    TrackStopped stopped;
};

bool isBareFileName(std::string_view name)
{
    if (name.empty() || name == "." || name == "..") {
        return false;
    }
    return name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

namespace {

// Creates `folder` and the folders above it that are missing, each private (0700); returns
// whether `folder` itself was created. Throws std::filesystem::filesystem_error.
bool createPrivateFolders(const fs::path& folder)
{
    fs::path current;
    bool createdLast = false;
    for (const auto& part : folder) {
        current /= part;
        if (current == current.root_path()) {
            continue;
        }
        if (::mkdir(current.c_str(), 0700) == 0) {
            createdLast = true;
            continue;
        }
        const int error = errno;
        std::error_code ignored;
        if (error != EEXIST || !fs::is_directory(current, ignored)) {
            throw fs::filesystem_error(
                "cannot create folder", current, std::error_code(error, std::generic_category()));
        }
        createdLast = false;
    }
    // The call folder is ours alone whether it is new or not.
    ::chmod(folder.c_str(), 0700);
    return createdLast;
}

// Undoes a failed start without touching what was there before it.
void removeCallFolder(const fs::path& folder, bool created)
{
    std::error_code ignored;
    if (created) {
        fs::remove_all(folder, ignored);
        return;
    }
    fs::remove(folder / "mic.wav", ignored);
    fs::remove(folder / "system.wav", ignored);
}

} // namespace

CallRecorder::CallRecorder(std::shared_ptr<CaptureKit::AudioCapturing> mic, std::shared_ptr<SystemAudioTapping> tap,
    std::filesystem::path callsDir, LiveSink micLiveSink, LiveSink systemLiveSink)
    : micLiveSink(std::move(micLiveSink))
    , systemLiveSink(std::move(systemLiveSink))
    , mic_(std::move(mic))
    , tap_(std::move(tap))
    , callsDir_(std::move(callsDir))
    , pauseGate_(std::make_shared<PauseGate>())
    , micQueue_(std::make_shared<Support::SerialQueue>("com.corvelle.callrecorder.mic"))
    , systemQueue_(std::make_shared<Support::SerialQueue>("com.corvelle.callrecorder.system"))
{
}

CallRecorder::~CallRecorder()
{
    if (isRecording_) {
        stop();
    }
}

void CallRecorder::start(const std::string& callID)
{
    if (isRecording_) {
        return;
    }
    if (!isBareFileName(callID)) {
        throw std::invalid_argument("call id is not a bare folder name");
    }
    const fs::path folder = callsDir_ / callID;
    const bool created = createPrivateFolders(folder);

    std::shared_ptr<WAVTrackWriter> micWriter;
    std::shared_ptr<WAVTrackWriter> systemWriter;
    try {
        micWriter = std::make_shared<WAVTrackWriter>(folder / "mic.wav", trackSampleRate);
        systemWriter = std::make_shared<WAVTrackWriter>(folder / "system.wav", trackSampleRate);
    } catch (...) {
        micWriter.reset();
        removeCallFolder(folder, created);
        throw;
    }

    auto micTrack = std::make_shared<MicTrack>();
    micTrack->writer = micWriter;
    micTrack->sink = micLiveSink;
    micTrack->stopped = onTrackStopped;
    auto systemTrack = std::make_shared<SystemTrack>();
    systemTrack->writer = systemWriter;
    systemTrack->sink = systemLiveSink;
    systemTrack->stopped = onTrackStopped;
    isPaused_ = false;
    pauseGate_->set(false);

    auto gate = pauseGate_;
    auto micQueue = micQueue_;
    std::weak_ptr<CaptureKit::AudioCapturing> micSource = mic_;
    auto onMicChunk = [gate, micQueue, micSource, micTrack](const CaptureKit::AudioChunk& chunk) {
        if (gate->isPaused()) {
            return;
        }
        micQueue->async([micSource, micTrack, samples = chunk.samples] {
            auto source = micSource.lock();
            if (!source) {
                return;
            }
            micTrack->take(samples, source->bytesPerSecond() / 2);
        });
    };
    auto systemQueue = systemQueue_;
    auto onSystemChunk = [gate, systemQueue, systemTrack](const CaptureKit::Bytes& block) {
        if (gate->isPaused()) {
            return;
        }
        systemQueue->async([systemTrack, block] {
            writeTrack(*systemTrack->writer, block, TrackName::system, systemTrack->stopped);
            if (systemTrack->sink) {
                systemTrack->sink(block);
            }
        });
    };

    try {
        mic_->start(onMicChunk);
        try {
            tap_->start(onSystemChunk);
        } catch (...) {
            mic_->stop();
            throw;
        }
    } catch (...) {
        micQueue_->sync([&] { micWriter->close(); });
        systemQueue_->sync([&] { systemWriter->close(); });
        removeCallFolder(folder, created);
        throw;
    }

    callDir_ = folder;
    micTrack_ = std::move(micTrack);
    systemTrack_ = std::move(systemTrack);
    finalized_.reset();
    isRecording_ = true;
}

void CallRecorder::setPaused(bool paused)
{
    if (!isRecording_) {
        return;
    }
    isPaused_ = paused;
    pauseGate_->set(paused);
}

CallTracks CallRecorder::stop()
{
    if (finalized_) {
        return *finalized_;
    }
    isPaused_ = false;
    pauseGate_->set(false);
    mic_->stop();
    tap_->stop();

    std::optional<WAVTrackWriter::CloseResult> micClosed;
    std::optional<WAVTrackWriter::CloseResult> systemClosed;
    if (micTrack_) {
        micClosed = micQueue_->sync([track = micTrack_] {
            track->flush();
            return track->writer->close();
        });
    }
    if (systemTrack_) {
        systemClosed = systemQueue_->sync([track = systemTrack_] { return track->writer->close(); });
    }

    auto fallback = [&](const char* name) { return callDir_ ? *callDir_ / name : callsDir_; };
    CallTracks tracks;
    tracks.micURL = micClosed ? micClosed->url : fallback("mic.wav");
    tracks.systemURL = systemClosed ? systemClosed->url : fallback("system.wav");
    tracks.duration = std::max(micClosed ? micClosed->seconds : 0.0, systemClosed ? systemClosed->seconds : 0.0);

    finalized_ = tracks;
    micTrack_.reset();
    systemTrack_.reset();
    isRecording_ = false;
    return tracks;
}

} // namespace CallCapture

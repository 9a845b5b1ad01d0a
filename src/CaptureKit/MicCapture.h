#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CaptureKit/AudioCapturing.h"
#include "CaptureKit/AudioDeviceSystem.h"
#include "CaptureKit/MicCaptureError.h"
#include "CaptureKit/MicEngineBuilding.h"
#include "CaptureKit/WAV.h"
#include "Support/Clock.h"
#include "Support/SerialQueue.h"

namespace CaptureKit {

// The microphone as an `AudioCapturing` source: PCM16 chunks at the input device's own rate.
//
// Every start is an attempt with a number (its generation) that brings up a fresh engine on a
// serial queue of its own ("com.corvelle.miccapture.build." + generation) and races a 4-second
// deadline on the queue "com.corvelle.miccapture.deadline"; whichever finishes first answers
// the start, and an engine that comes up after its attempt was given up is torn down on its own
// queue. While capture runs, device and route changes are handled on the attempt's queue (so a
// restart never overlaps a teardown of the same engine): a stopped engine is restarted up to
// five times, and when the chosen microphone vanishes the capture ends cleanly and
// `onDeviceLost` is told. With `Options::accumulate`, the take's buffers are kept so that
// `stop()` can trim the silence and return a WAV file.
//
// Held by std::shared_ptr (`create`); the deadline and the handlers given to an engine hold it
// weakly. Every member may be called from any thread; its lock is never held while calling the
// chunk handler, the settable functions, the platform functions or an engine. The last
// reference must not be dropped on the capture thread.
class MicCapture final : public AudioCapturing,
                         public AsyncStartCapturing,
                         public std::enable_shared_from_this<MicCapture> {
public:
    static constexpr double deviceDeadlineSeconds = 4.0;
    static constexpr std::string_view deviceMissingMessage
        = "Your mic went missing \u2014 using the computer's microphone.";
    // Route restarts allowed for one running engine.
    static constexpr int maxRestartAttempts = 5;

    // What the source needs of the platform.
    struct Platform {
        // Makes a fresh engine builder per attempt.
        MicEngineFactory makeBuilder;
        // A device uid to its current id; nothing when it cannot be found. May block.
        std::function<std::optional<DeviceID>(const std::string& uid)> resolveDeviceID;
        // The uids of the input devices present now. May block.
        std::function<std::vector<std::string>()> presentInputUIDs;
        // Measures the start deadline; the system's clock when none.
        std::shared_ptr<Support::Clock> clock;
        // The longest take kept for `stop()`, in samples: what a WAV file's 32-bit size fields
        // can carry. Later buffers of a longer take still stream as chunks but are not kept,
        // so the take's memory stays bounded. Tests lower it.
        std::size_t maxTakeSamples = WAV::maxPCMBytes / 2;

        // The application's platform: ids and present inputs from `system`
        // (`AudioInputDevices::inputs`), engines from `makeBuilder`.
        static Platform over(std::shared_ptr<AudioDeviceSystem> system, MicEngineFactory makeBuilder,
            std::shared_ptr<Support::Clock> clock = nullptr);
    };

    struct Options {
        CaptureMode mode = CaptureMode::dictation;
        // The take's buffers are kept, so that `stop()` can trim the silence and return a WAV file.
        bool accumulate = false;
        Platform platform;
    };

    static std::shared_ptr<MicCapture> create(Options options);
    ~MicCapture() override;
    MicCapture(const MicCapture&) = delete;
    MicCapture& operator=(const MicCapture&) = delete;

    // Asked at every start for the uid of the microphone the user chose; nothing or "" means
    // the system default. Initially returns nothing. Called on the starting thread.
    void setSelectedDeviceUID(std::function<std::optional<std::string>()> selectedDeviceUID);
    // The same function under its second name.
    void setPreferredDeviceUID(std::function<std::optional<std::string>()> preferredDeviceUID);
    // Told `deviceMissingMessage` when the chosen microphone cannot be found and the default is
    // used. Called on the attempt's queue.
    void setOnFallback(std::function<void(const std::string& message)> onFallback);
    // Told when the input went away, or could not be restarted, during a capture. Called on the
    // attempt's queue.
    void setOnDeviceLost(std::function<void()> onDeviceLost);

    CaptureMode mode() const override { return mode_; }
    // Twice the capture rate: 16000 until an engine has come up, then kept after a stop.
    double bytesPerSecond() const override;
    // Starts capture and blocks until the attempt is answered, at most 4.5 seconds on the
    // clock; throws `MicCaptureError` (`deviceTimeout` when the deadline or the wait ran out,
    // `engineStartFailed` when the engine could not be brought up). Chunks go to `onChunk` on
    // the capture thread, from the moment the engine runs until the next stop, deadline,
    // failure or loss.
    void start(ChunkHandler onChunk) override;
    // The same start without a wait limit of its own (the deadline answers it at the latest).
    void startAsync(ChunkHandler onChunk) override;
    // Ends the capture and returns the take: a WAV file of the trimmed take at the capture rate
    // (empty when nothing was voiced, and always for a source without `accumulate`), and the
    // signal-to-noise estimate (0.9 when no speech was measured). The engine is torn down
    // asynchronously on its own queue.
    CaptureResult stop() override;
    // "frames=N trimmed=N rate=N engine=y|n lost=y|n", describing the last stop.
    std::string captureDiag() const override;

private:
    struct Attempt;
    struct Engine;

    MicCapture(CaptureMode mode, bool accumulate, Platform platform);

    void beginAttempt(ChunkHandler onChunk, std::function<void(std::optional<MicCaptureError>)> completion);
    void build(const std::shared_ptr<Attempt>& attempt);
    Engine bringUp(const Attempt& attempt);
    void adopt(Engine engine, const std::shared_ptr<Attempt>& attempt);
    void handleBuffer(int generation, std::vector<float> samples, const ChunkHandler& onChunk);
    void routeChanged(int generation);
    void handleRouteChange(int generation);
    void markDeviceLost(int generation);
    void tearDownLater(std::shared_ptr<MicEngineBuilding> builder, std::shared_ptr<Support::SerialQueue> queue);
    std::shared_ptr<Support::SerialQueue> deadlineQueue();
    std::shared_ptr<Support::SerialQueue> orphanQueue();

    const CaptureMode mode_;
    const bool accumulate_;
    const double deadlineSeconds_ = deviceDeadlineSeconds;
    const Platform platform_;
    // Holds the take's buffers up to the longest take a WAV file can carry.
    const std::size_t maxAccumulatedSamples_;

    mutable std::mutex mutex_;
    std::function<std::optional<std::string>()> selectedDeviceUID_;
    std::function<void(const std::string&)> onFallback_;
    std::function<void()> onDeviceLost_;
    std::vector<std::vector<float>> frames_;
    std::size_t accumulatedSamples_ = 0;
    bool takeCapped_ = false;
    double byteRate_ = 16000;
    int generation_ = 0;
    int activeToken_ = 0;
    std::shared_ptr<MicEngineBuilding> liveBuilder_;
    std::shared_ptr<Support::SerialQueue> liveQueue_;
    std::optional<std::string> liveBoundUID_;
    std::optional<DeviceID> liveBoundDeviceID_;
    int restartAttempts_ = 0;
    bool deviceLost_ = false;
    std::string lastStopDiag_;
    std::shared_ptr<Support::SerialQueue> deadlineQueue_;
    std::shared_ptr<Support::SerialQueue> orphanQueue_;
};

} // namespace CaptureKit

#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "CaptureKit/MicEngineBuilding.h"

namespace Support {
class SerialQueue;
}

namespace Platform {

class PulseAudioConnection;

// The microphone engine of one capture attempt on PulseAudio: a connection of its own (threaded
// main loop named "corvelle-mic" plus context), the bound source's native sample spec read by
// introspection, and a FLOAT32LE record stream at that rate and channel count with 1024-frame
// fragments, connected with PA_STREAM_DONT_MOVE so that a source that vanishes kills the stream
// instead of moving it. Channel 0 is handed to the tap; other channels are dropped. A restart
// after the stream failed is a new stream on the same connection.
//
// Threads and failures as `CaptureKit::MicEngineBuilding` says. Every wait on the server is
// bounded (`PulseAudioConnection::replyTimeout` per request); a request the server does not
// answer fails with `AudioSystemError` ("pulse", PA_ERR_TIMEOUT).
class PulseAudioEngineBuilder final : public CaptureKit::MicEngineBuilding {
public:
    // The factory that `MicCapture` is given in the application.
    static CaptureKit::MicEngineFactory factory();

    PulseAudioEngineBuilder();
    ~PulseAudioEngineBuilder() override;
    PulseAudioEngineBuilder(const PulseAudioEngineBuilder&) = delete;
    PulseAudioEngineBuilder& operator=(const PulseAudioEngineBuilder&) = delete;

    void createEngine() override;
    void bind(CaptureKit::DeviceID deviceID) override;
    double installTap(BufferHandler onBuffer) override;
    void startEngine() override;
    void watch(ChangeHandler onChange) override;
    void teardown() override;
    bool isRunning() const override;
    std::optional<CaptureKit::DeviceID> currentDeviceID() const override;

private:
    struct Stream;

    std::optional<CaptureKit::DeviceID> inputDevice() const;
    void notifyChange();
    void closeStream();

    // Touched only by the one thread that drives the builder (see the interface).
    std::unique_ptr<PulseAudioConnection> connection_;
    std::optional<CaptureKit::DeviceID> boundDeviceID_;
    std::unique_ptr<Stream> stream_;
    std::shared_ptr<Support::SerialQueue> watchQueue_;

    // Set by the driving thread, read on the loop thread, both with the loop locked.
    BufferHandler onBuffer_;
    ChangeHandler onChange_;
    double rate_ = 0;
    std::optional<CaptureKit::DeviceID> watchedDeviceID_;
    std::vector<float> pending_;

    // Read from any thread without touching the server.
    std::atomic<bool> running_ { false };
    mutable std::mutex deviceMutex_;
    std::optional<CaptureKit::DeviceID> currentDeviceID_;
};

} // namespace Platform

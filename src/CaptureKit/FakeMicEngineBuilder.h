#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "CaptureKit/MicEngineBuilding.h"

namespace CaptureKit {

// An engine builder without an audio system, for tests and the smoke harness. It follows a
// `Script` (rate, failures, a start that hangs, a binding that slips) and lets the caller play
// the capture thread (`emit...`) and the audio system (`simulate...`).
//
// Differences from the real builder, on purpose: buffers are handed to the tap handler
// synchronously on the thread that calls `emit...`, and change handlers run synchronously on
// the thread that calls `simulate...`. Every member may be called from any thread.
class FakeMicEngineBuilder final : public MicEngineBuilding {
public:
    struct Script {
        // The rate `installTap` reports and the tone generators use.
        double sampleRate = 48000;
        // `createEngine` throws this.
        std::optional<AudioSystemError> createError;
        // The engine comes up without an input: `installTap` throws "no-input-node".
        bool noInputNode = false;
        // The first `startEngine` throws this.
        std::optional<AudioSystemError> startError;
        // Every later `startEngine` (a route restart) throws this.
        std::optional<AudioSystemError> restartError;
        // The first `startEngine` blocks until `releaseStart()`: a device that hangs.
        bool holdStart = false;
        // The engine runs on this device whatever it was bound to (a binding that slipped).
        std::optional<DeviceID> landsOn;
        // The system default input's id, used when nothing was bound.
        DeviceID defaultDeviceID = 1;
    };

    explicit FakeMicEngineBuilder(Script script);
    ~FakeMicEngineBuilder() override;

    void createEngine() override;
    void bind(DeviceID deviceID) override;
    double installTap(BufferHandler onBuffer) override;
    void startEngine() override;
    void watch(ChangeHandler onChange) override;
    void teardown() override;
    bool isRunning() const override;
    std::optional<DeviceID> currentDeviceID() const override;

    // Plays the capture thread: hands one buffer to the tap handler on the calling thread when
    // the tap is installed and the engine runs; returns whether it was handed over.
    bool emit(std::vector<float> samples);
    // Emits `buffers` buffers of `frames` samples of a sine at `frequency` Hz and `amplitude`
    // (0...1), with the phase carried across buffers and calls; returns how many were handed
    // over.
    int emitTone(double frequency, double amplitude, int buffers, int frames = 1024);
    // Emits buffers of zeros.
    int emitSilence(int buffers, int frames = 1024);
    // Emits buffers of uniform white noise of peak `amplitude` (deterministic sequence).
    int emitNoise(double amplitude, int buffers, int frames = 1024);

    // The route changed under the engine: capture stops, and the change handler is told.
    void simulateRouteChange();
    // The bound device vanished: capture stops and the change handler is told (remove the
    // device from the device list as well for the source to see it gone).
    void simulateDeviceLoss();
    // The default input changed: the change handler is told while capture keeps running.
    void simulateDefaultChange();

    // Lets a start held by `Script::holdStart` go on.
    void releaseStart();
    // Blocks until a held start is waiting in `startEngine`.
    void waitUntilStartHeld() const;
    // Blocks until `teardown` has run at least once.
    void waitUntilTornDown() const;
    // Blocks until `startEngine` has returned or thrown `count` times in all.
    void waitUntilStarts(int count) const;

    int startCount() const;
    int teardownCount() const;
    bool isWatching() const;
    bool isTapInstalled() const;
    std::optional<DeviceID> boundDeviceID() const;

private:
    void notifyChange();

    const Script script_;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    bool hasEngine_ = false;
    bool hasInput_ = false;
    bool running_ = false;
    bool startHeld_ = false;
    bool startReleased_ = false;
    int starts_ = 0;
    int teardowns_ = 0;
    int emitsInFlight_ = 0;
    std::optional<DeviceID> bound_;
    BufferHandler onBuffer_;
    ChangeHandler onChange_;
    double phase_ = 0;
    std::uint32_t noiseState_ = 0x9e3779b9u;
};

// Hands out `FakeMicEngineBuilder`s, one per capture attempt, following queued scripts first
// and then the default script, and keeps every builder it made so a test can reach each
// attempt's engine. Held by std::shared_ptr; `factory()` keeps it alive.
class FakeMicEngineFactory : public std::enable_shared_from_this<FakeMicEngineFactory> {
public:
    static std::shared_ptr<FakeMicEngineFactory> create(FakeMicEngineBuilder::Script defaultScript = {});

    // The function to hand `MicCapture`.
    MicEngineFactory factory();

    void setDefaultScript(FakeMicEngineBuilder::Script script);
    // The next builder made follows this script (scripts queue up in order).
    void enqueueScript(FakeMicEngineBuilder::Script script);

    std::size_t builderCount() const;
    // Blocks until the builder of that index (0 = the first made) exists, and returns it.
    std::shared_ptr<FakeMicEngineBuilder> waitForBuilder(std::size_t index) const;
    // The builder made last; nothing before the first.
    std::shared_ptr<FakeMicEngineBuilder> latest() const;

private:
    explicit FakeMicEngineFactory(FakeMicEngineBuilder::Script defaultScript);
    std::shared_ptr<MicEngineBuilding> make();

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    FakeMicEngineBuilder::Script default_;
    std::deque<FakeMicEngineBuilder::Script> queued_;
    std::vector<std::shared_ptr<FakeMicEngineBuilder>> builders_;
};

} // namespace CaptureKit

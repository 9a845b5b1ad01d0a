#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "CaptureKit/AudioDeviceSystem.h"
#include "CaptureKit/MicCaptureError.h"

namespace CaptureKit {

// One audio engine for the life of one microphone capture attempt: it binds the input to a
// device, installs the capture tap, starts, watches for device and route changes, and tears
// everything down again. `MicCapture` asks its `MicEngineFactory` for a fresh builder at every
// start, so an attempt abandoned after its deadline can be torn down later without disturbing
// a newer one.
//
// Real form (`Platform`): a PulseAudio threaded main loop and context of its own per builder;
// the source's native sample spec read by introspection; a FLOAT32LE record stream at that
// rate and channel count, connected with PA_STREAM_DONT_MOVE (so a vanished device fails the
// stream instead of moving it elsewhere) and a fragment size of 1024 frames; a restart is a
// new stream on the same context. Fake: `FakeMicEngineBuilder`.
//
// Threads. `MicCapture` calls `createEngine`, `bind`, `installTap`, `startEngine`, `watch` and
// `teardown` from one thread at a time (the attempt's serial queue, or the shared orphan queue
// for a teardown), never concurrently with one another and never from inside the tap handler
// or the change handler; these calls may block (a hung server is what the start deadline is
// for). `isRunning` and `currentDeviceID` may be called from any thread at any time,
// concurrently with everything else, and must not block on the server.
//
// Failures: the builder's own as `MicCaptureError::engineStartFailed` with the reasons given
// below; the audio system's as `AudioSystemError` (PulseAudio: domain "pulse" and the error
// code), which the source reports as "domain:code".
//
// Destroying a builder that was not torn down tears it down first. The destructor may run on
// any thread but the capture thread and the watch queue.
class MicEngineBuilding {
public:
    // One capture buffer: channel 0 of the device's frames, as floats in -1...1 (other channels
    // are dropped, not mixed).
    using BufferHandler = std::function<void(std::vector<float> samples)>;
    using ChangeHandler = std::function<void()>;

    virtual ~MicEngineBuilding() = default;

    // Creates this attempt's engine and its input (PulseAudio: starts the main loop thread,
    // named "corvelle-mic", and connects a context, waiting until it is ready). Called once,
    // right after the builder is made. Throws `AudioSystemError` when the server cannot be
    // reached; the builder then has no engine.
    virtual void createEngine() = 0;

    // Points the input at the device (PulseAudio: the source of this index; the stream is
    // connected to it by `startEngine`). Without an engine it does nothing. Never fails; an id
    // that names no device shows up as a failure of `installTap` or `startEngine`. Without a
    // call of `bind`, the input is the system's default input (the server's default source).
    virtual void bind(DeviceID deviceID) = 0;

    // Installs the capture tap and returns the capture sample rate in Hz: the native rate of
    // the bound device (or the default input), read by introspection. Does not start capture.
    // Once the engine runs, `onBuffer` receives buffers of exactly 1024 frames (a longer read
    // is split and the remainder carried into the next buffer; a read carrying no float data is
    // dropped) on the engine's capture thread (PulseAudio: the main loop thread). The handler
    // must be quick; it is never called once `teardown` has returned.
    // Throws `MicCaptureError::engineStartFailed("no-input-node")` without an engine, and
    // `AudioSystemError` when the device's format cannot be read (e.g. PA_ERR_NOENTITY).
    virtual double installTap(BufferHandler onBuffer) = 0;

    // Starts capture (PulseAudio: connects a record stream to the bound source, or the default
    // one, and waits until it is ready). Called once at bring-up and again for each route
    // restart; when the engine is already running it does nothing; after the stream failed or
    // was terminated it makes a new stream with the same tap. `bind` may be called before a
    // restart to choose the device again.
    // Throws `MicCaptureError::engineStartFailed("no-engine")` without an engine, and
    // `AudioSystemError` when the stream cannot be connected (a vanished device included).
    virtual void startEngine() = 0;

    // Registers for device and route changes: `onChange` is called, without arguments, when the
    // watched device (the bound one, else the one in use) changes or is removed, when the list
    // of devices changes, when the default input changes, and when the running capture stops
    // on its own (PulseAudio: the stream leaves the ready state, as it does when its source
    // vanishes). Calls come on the builder's own serial watch queue, labelled
    // "com.corvelle.miccapture.devicewatch", one at a time, never on the capture thread.
    // Spurious calls are allowed (the source re-checks). Without an engine it does nothing.
    // Called at most once per builder. Calls already queued may still arrive after `teardown`.
    virtual void watch(ChangeHandler onChange) = 0;

    // Undoes all of the above: ends the watch, removes the tap, stops capture and releases the
    // engine. Safe to call repeatedly and on a builder that never got an engine; the bound
    // device id is kept.
    virtual void teardown() = 0;

    // The engine exists and capture is running (PulseAudio: the stream is ready and not corked).
    virtual bool isRunning() const = 0;

    // The device the input uses now: the device the running stream is connected to; before
    // capture starts, the bound device, else the default input's id; nothing without an engine.
    // `MicCapture` compares it with the bound id after a start to notice a binding that slipped.
    virtual std::optional<DeviceID> currentDeviceID() const = 0;
};

// Makes a fresh, engine-less builder for one capture attempt. Called from the attempt's queue;
// must not block.
using MicEngineFactory = std::function<std::shared_ptr<MicEngineBuilding>()>;

} // namespace CaptureKit

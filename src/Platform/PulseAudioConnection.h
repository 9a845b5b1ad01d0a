#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// Only the opaque libpulse handles are named here, so that this header stays free of PulseAudio's
// own headers; the code that drives streams includes <pulse/pulseaudio.h> in its .cpp.
struct pa_threaded_mainloop;
struct pa_context;

namespace Platform {

// One source as PulseAudio's introspection reports it, copied out of the main loop's callback.
struct PulseAudioSourceDescription {
    std::uint32_t index = 0;
    std::string name;
    std::string description;
    std::uint32_t rate = 0;
    int channels = 0;
    // The source's channel positions (`pa_channel_position_t` values), one per channel.
    std::vector<int> channelPositions;
    // The source is the monitor of a sink: the sound a sink plays, not a microphone.
    bool isMonitor = false;
};

// What the server reports about itself; only what the callers need.
struct PulseAudioServerDescription {
    // Empty when the server has no default source.
    std::string defaultSourceName;
    // Empty when the server has no default sink.
    std::string defaultSinkName;
};

// One connection to the PulseAudio server: a threaded main loop (one thread, named as asked) and a
// context connected to the server that `PULSE_SERVER` names, or the user's default server; never
// autospawns one. Every wait on the server is bounded by the reply timeout and fails with
// `CaptureKit::AudioSystemError` (domain "pulse", a `PA_ERR_*` code; `PA_ERR_TIMEOUT` when the
// server did not answer in time) rather than blocking its caller for good.
//
// Threads: the queries may be called from any thread but the loop's own, several at once. Code
// that calls libpulse on `context()` holds a `Lock` while it does. Destruction disconnects, joins
// the loop thread and must not run on it.
class PulseAudioConnection {
public:
    static constexpr std::chrono::milliseconds replyTimeout { 2000 };

    enum class Event {
        sourceAdded,
        sourceRemoved,
        sourceChanged,
        // A server property changed (the default source or sink among them).
        serverChanged,
        // The connection to the server failed or ended; no further event follows.
        connectionLost,
    };
    // Runs on the loop thread with the loop locked: must be quick and must not wait on the server.
    using EventHandler = std::function<void(Event, std::uint32_t index)>;

    // Connects and waits until the context is ready. Throws `CaptureKit::AudioSystemError` when the
    // server cannot be reached within the reply timeout.
    PulseAudioConnection(const std::string& clientName, const std::string& threadName);
    ~PulseAudioConnection();
    PulseAudioConnection(const PulseAudioConnection&) = delete;
    PulseAudioConnection& operator=(const PulseAudioConnection&) = delete;

    pa_threaded_mainloop* mainloop() const { return mainloop_; }
    pa_context* context() const { return context_; }

    // Whether the context is still ready (not failed, not ended). Never blocks on the server.
    bool isReady() const;
    // The last error the context recorded (`pa_context_errno`); takes the loop lock.
    int lastError() const;

    // Every source, in the server's order. Throws `AudioSystemError` on failure or timeout.
    std::vector<PulseAudioSourceDescription> sources() const;
    // The source of that index or name; nothing when none exists (PA_ERR_NOENTITY). Throws
    // `AudioSystemError` on any other failure or on timeout.
    std::optional<PulseAudioSourceDescription> source(std::uint32_t index) const;
    std::optional<PulseAudioSourceDescription> source(const std::string& name) const;
    PulseAudioServerDescription server() const;

    // Starts delivering source and server events to `handler` (replacing an earlier handler);
    // `connectionLost` is delivered whether or not a subscription is asked for. Throws
    // `AudioSystemError` when the server refuses the subscription.
    void subscribe(EventHandler handler);
    // Stops delivering events; once it returns the handler is not called again.
    void unsubscribe();

    // Holds the main loop's lock (recursive, shared with the loop thread's callbacks).
    class Lock {
    public:
        explicit Lock(const PulseAudioConnection& connection);
        ~Lock();
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

    private:
        pa_threaded_mainloop* mainloop_;
    };

private:
    static void onContextState(pa_context* context, void* self);
    // Called on the loop thread with the loop locked, for every subscription event.
    void onSubscriptionEvent(int facilityAndType, std::uint32_t index);
    void release();

    pa_threaded_mainloop* mainloop_ = nullptr;
    pa_context* context_ = nullptr;
    // Touched only with the loop locked.
    EventHandler handler_;
    bool wasReady_ = false;
};

} // namespace Platform

#pragma once

// Internal to Platform's PulseAudio sources: the one way a request to the server is issued
// and awaited, the libpulse callbacks that answer it, and what every record stream does the
// same way. Only .cpp files of this folder include it (it brings in libpulse's headers).

#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <pulse/pulseaudio.h>

#include "Platform/PulseAudioLibrary.h"

#include "CaptureKit/MicCaptureError.h"
#include "Platform/PulseAudioConnection.h"

namespace Platform::PulseAudioRequest {

inline CaptureKit::AudioSystemError pulseError(int code, const std::string& what)
{
    return { "pulse", code, what + ": " + pulse().strerror(code) };
}

// The outcome of something the loop thread answers (a request, a context or a stream getting
// ready), given by a libpulse callback with the loop locked and awaited, with a deadline, by
// the thread that asked. Waiting on our own condition variable instead of
// `pa_threaded_mainloop_wait` is what bounds the wait.
struct Answer {
    std::mutex mutex;
    std::condition_variable answered;
    bool done = false;
    int error = PA_OK;

    // Records the answer; a later one replaces it.
    void finish(int errorCode)
    {
        std::lock_guard lock(mutex);
        error = errorCode;
        done = true;
        answered.notify_all();
    }

    // Records the first answer only: what a stream does after it has settled is its state
    // callback's business, not the waiter's.
    void settle(int errorCode)
    {
        std::lock_guard lock(mutex);
        if (!done) {
            error = errorCode;
            done = true;
            answered.notify_all();
        }
    }

    // Blocks until an answer comes or `PulseAudioConnection::replyTimeout` has passed; must not
    // run on the loop thread.
    void wait()
    {
        std::unique_lock lock(mutex);
        answered.wait_for(lock, PulseAudioConnection::replyTimeout, [&] { return done; });
    }

    bool hasAnswer()
    {
        std::lock_guard lock(mutex);
        return done;
    }

    // The answer's error code (`PA_OK` for success), or `PA_ERR_TIMEOUT` while none has come.
    int result()
    {
        std::lock_guard lock(mutex);
        return done ? error : PA_ERR_TIMEOUT;
    }
};

// An answer that carries a value, filled in by the callback before it finishes.
template <class Value> struct Reply : Answer {
    Value value {};
};

// Issues one request with the loop locked, then waits outside the lock. On timeout the
// request is cancelled with the loop locked again: libpulse calls back only with the loop
// locked, so after the cancel the callback cannot touch `reply` any more.
template <class Value, class Issue>
Value await(const PulseAudioConnection& connection, Reply<Value>& reply, const char* what, Issue issue)
{
    pa_operation* operation = nullptr;
    {
        PulseAudioConnection::Lock lock(connection);
        operation = issue();
        if (operation == nullptr) {
            throw pulseError(pulse().context_errno(connection.context()), what);
        }
    }
    reply.wait();
    {
        PulseAudioConnection::Lock lock(connection);
        if (!reply.hasAnswer()) {
            pulse().operation_cancel(operation);
        }
        pulse().operation_unref(operation);
    }
    if (const int error = reply.result(); error != PA_OK) {
        throw pulseError(error, what);
    }
    std::lock_guard lock(reply.mutex);
    return std::move(reply.value);
}

// The first entry a list request gives; nothing when it gives none or the server has no such
// entity (PA_ERR_NOENTITY). Throws `AudioSystemError` on any other failure or on timeout.
template <class Value, class Issue>
std::optional<Value> awaitFirst(
    const PulseAudioConnection& connection, Reply<std::vector<Value>>& reply, const char* what, Issue issue)
{
    try {
        auto values = await(connection, reply, what, issue);
        if (values.empty()) {
            return std::nullopt;
        }
        return std::move(values.front());
    } catch (const CaptureKit::AudioSystemError& error) {
        if (error.code() == PA_ERR_NOENTITY) {
            return std::nullopt;
        }
        throw;
    }
}

// The callback of a list request (`pa_*_info_cb_t`) whose `userdata` is a
// `Reply<std::vector<Value>>`: each entry is copied out by `describe`, the end of the list (or
// its failure) finishes the reply.
template <class Info, auto describe> void collectList(pa_context* context, const Info* info, int eol, void* userdata)
{
    using Value = decltype(describe(*info));
    auto& reply = *static_cast<Reply<std::vector<Value>>*>(userdata);
    if (eol < 0) {
        reply.finish(pulse().context_errno(context));
    } else if (eol > 0) {
        reply.finish(PA_OK);
    } else if (info != nullptr) {
        std::lock_guard lock(reply.mutex);
        reply.value.push_back(describe(*info));
    }
}

// The callback of a request that answers only success or failure (`pa_context_success_cb_t`)
// whose `userdata` is an `Answer`.
inline void acknowledge(pa_context* context, int success, void* userdata)
{
    static_cast<Answer*>(userdata)->finish(success ? PA_OK : pulse().context_errno(context));
}

// Asks the server for the events of `mask` (a `pa_subscription_mask_t`), replacing the earlier
// mask. Throws `AudioSystemError` when it refuses or does not answer in time.
inline void subscribe(const PulseAudioConnection& connection, int mask)
{
    Reply<int> reply;
    await(connection, reply, "subscribe", [&] {
        return pulse().context_subscribe(
            connection.context(), static_cast<pa_subscription_mask_t>(mask), acknowledge, static_cast<Answer*>(&reply));
    });
}

// --- Record streams --------------------------------------------------------------------------

// The buffer attributes of a record stream that delivers `fragmentBytes` at a time; the
// server's defaults for everything else.
inline pa_buffer_attr recordBufferAttributes(std::uint32_t fragmentBytes)
{
    pa_buffer_attr attributes {};
    attributes.maxlength = static_cast<std::uint32_t>(-1);
    attributes.tlength = static_cast<std::uint32_t>(-1);
    attributes.prebuf = static_cast<std::uint32_t>(-1);
    attributes.minreq = static_cast<std::uint32_t>(-1);
    attributes.fragsize = fragmentBytes;
    return attributes;
}

// Hands each fragment the stream holds to `consume(const void* data, std::size_t bytes)` and
// drops it; a hole (bytes without data behind them) carries no samples and is dropped unseen.
// From a read callback, on the loop thread with the loop locked.
template <class Consume> void drainReadable(pa_stream* stream, Consume consume)
{
    while (pulse().stream_readable_size(stream) > 0) {
        const void* data = nullptr;
        std::size_t bytes = 0;
        if (pulse().stream_peek(stream, &data, &bytes) < 0 || bytes == 0) {
            return;
        }
        if (data != nullptr) {
            consume(data, bytes);
        }
        pulse().stream_drop(stream);
    }
}

// Detaches the stream's callbacks, disconnects it when it is still connected and drops our
// reference; no callback of it runs afterwards. With the loop locked.
inline void releaseStream(pa_stream* stream)
{
    pulse().stream_set_state_callback(stream, nullptr, nullptr);
    pulse().stream_set_read_callback(stream, nullptr, nullptr);
    if (PA_STREAM_IS_GOOD(pulse().stream_get_state(stream))) {
        pulse().stream_disconnect(stream);
    }
    pulse().stream_unref(stream);
}

} // namespace Platform::PulseAudioRequest

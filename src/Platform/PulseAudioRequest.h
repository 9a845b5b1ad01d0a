#pragma once

// Internal to Platform's PulseAudio sources: the one way a request to the server is issued
// and awaited. Only .cpp files of this folder include it (it brings in libpulse's headers).

#include <condition_variable>
#include <mutex>
#include <string>

#include <pulse/pulseaudio.h>

#include "CaptureKit/MicCaptureError.h"
#include "Platform/PulseAudioConnection.h"

namespace Platform::PulseAudioRequest {

inline CaptureKit::AudioSystemError pulseError(int code, const std::string& what)
{
    return { "pulse", code, what + ": " + pa_strerror(code) };
}

// The answer of one request to the server, filled in by a libpulse callback on the loop thread
// and awaited, with a deadline, by the thread that asked. Waiting on our own condition
// variable instead of `pa_threaded_mainloop_wait` is what bounds the wait.
template <class Value> struct Reply {
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    int error = PA_OK;
    Value value {};

    void finish(int errorCode)
    {
        std::lock_guard lock(mutex);
        error = errorCode;
        done = true;
        finished.notify_all();
    }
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
            throw pulseError(pa_context_errno(connection.context()), what);
        }
    }
    bool done = false;
    {
        std::unique_lock lock(reply.mutex);
        done = reply.finished.wait_for(lock, PulseAudioConnection::replyTimeout, [&] { return reply.done; });
    }
    {
        PulseAudioConnection::Lock lock(connection);
        if (!done) {
            pa_operation_cancel(operation);
        }
        pa_operation_unref(operation);
    }
    std::lock_guard lock(reply.mutex);
    if (!reply.done) {
        throw pulseError(PA_ERR_TIMEOUT, what);
    }
    if (reply.error != PA_OK) {
        throw pulseError(reply.error, what);
    }
    return std::move(reply.value);
}

} // namespace Platform::PulseAudioRequest

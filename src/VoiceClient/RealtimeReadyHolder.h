#pragma once

#include <cstdint>
#include <mutex>

namespace VoiceClient {

// The latest press-to-ready latency of the streaming transcriber, in whole milliseconds: written
// by the transcriber's timing report (on its own thread), read by the dictation coordinator's
// timing line (on the UI thread). Starts at 0. Every member may be called from any thread.
class RealtimeReadyHolder {
public:
    explicit RealtimeReadyHolder(std::int64_t ms = 0)
        : ms_(ms)
    {
    }

    std::int64_t ms() const
    {
        std::lock_guard lock(mutex_);
        return ms_;
    }

    void setMs(std::int64_t ms)
    {
        std::lock_guard lock(mutex_);
        ms_ = ms;
    }

private:
    mutable std::mutex mutex_;
    std::int64_t ms_;
};

} // namespace VoiceClient

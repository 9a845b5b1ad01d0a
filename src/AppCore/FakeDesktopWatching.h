#pragma once

#include <mutex>

#include "AppCore/DesktopWatching.h"

namespace AppCore {

// Desktop readings set by hand, for tests and the self-check.
class FakeIdleTimeSource final : public IdleTimeSource {
public:
    double idleSeconds() override { return seconds; }
    double seconds = 0;
};

class FakeActiveWindowProbe final : public ActiveWindowProbe {
public:
    std::optional<ActiveWindowReading> readActiveWindow() override
    {
        std::lock_guard guard(lock_);
        ++reads_;
        return reading_;
    }
    void set(std::optional<ActiveWindowReading> reading)
    {
        std::lock_guard guard(lock_);
        reading_ = reading;
    }
    int reads() const
    {
        std::lock_guard guard(lock_);
        return reads_;
    }

private:
    mutable std::mutex lock_;
    std::optional<ActiveWindowReading> reading_;
    int reads_ = 0;
};

// Notices sent by the test, delivered at once on the caller's thread.
class FakeWakeNotices final : public WakeNotices {
public:
    void observe(std::function<void(WakeNotice)> notice) override
    {
        ++observeCalls;
        notice_ = std::move(notice);
    }
    void send(WakeNotice notice)
    {
        if (notice_) {
            notice_(notice);
        }
    }
    int observeCalls = 0;

private:
    std::function<void(WakeNotice)> notice_;
};

// Mute readings sent by the test, delivered on the caller's thread (which stands in for the
// source's own thread).
class FakeDefaultInputMute final : public DefaultInputMute {
public:
    void start(Listener listener) override
    {
        ++startCalls;
        listener_ = std::move(listener);
    }
    void attach(bool muted)
    {
        if (listener_.attached) {
            listener_.attached(muted);
        }
    }
    void change(bool muted, Instant noted = std::chrono::steady_clock::now())
    {
        if (listener_.changed) {
            listener_.changed(muted, noted);
        }
    }
    int startCalls = 0;

private:
    Listener listener_;
};

} // namespace AppCore

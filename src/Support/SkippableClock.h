#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "Support/CallbackList.h"
#include "Support/Clock.h"
#include "Support/MainThreadTimers.h"

namespace Support {

// The system's clocks, which a test build's walk can also move forward: both readings follow
// real time plus every skip so far. A skip wakes what waits for a deadline on it (SerialQueue,
// Sleeper, Timer, SkippableMainThreadTimers) through the jump listeners, so whatever became due
// runs at once, as if the time had passed. Every member may be called from any thread.
class SkippableClock final : public Clock {
public:
    Date now() const override;
    Instant monotonicNow() const override;
    void waitForDeadline(
        std::condition_variable& condition, std::unique_lock<std::mutex>& lock, Instant deadline) const override;
    Subscription observeJumps(std::function<void()> listener) override;

    // Moves both readings forward by `duration` (which must not be negative), then calls the
    // jump listeners on this thread.
    void skip(Duration duration);

private:
    Duration skipped() const { return Duration(skipped_.load()); }

    std::atomic<Duration::rep> skipped_ { 0 };
    CallbackList<> listeners_;
};

// Main-thread timers that keep their due time on a SkippableClock: each is handed to `timers`
// for the time left, and a skip of the clock hands every pending one over again for what is left
// then (at once when it became due), so a skip fires what it made due, in due order. Main thread
// only (the clock's skips included).
class SkippableMainThreadTimers final : public MainThreadTimers,
                                        public std::enable_shared_from_this<SkippableMainThreadTimers> {
public:
    static std::shared_ptr<SkippableMainThreadTimers> create(
        std::shared_ptr<MainThreadTimers> timers, std::shared_ptr<SkippableClock> clock);

    std::unique_ptr<OneShotTimer> schedule(double seconds, std::function<void()> action) override;
    double doubleClickInterval() const override;

    struct Pending;

private:
    SkippableMainThreadTimers(std::shared_ptr<MainThreadTimers> timers, std::shared_ptr<SkippableClock> clock);
    void arm(const std::shared_ptr<Pending>& pending);
    void rearmAll();

    std::shared_ptr<MainThreadTimers> timers_;
    std::shared_ptr<SkippableClock> clock_;
    std::vector<std::weak_ptr<Pending>> pending_;
    std::uint64_t nextSequence_ = 0;
    Subscription jumps_;
};

} // namespace Support

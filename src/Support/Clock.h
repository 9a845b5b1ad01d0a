#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

#include "Support/CallbackList.h"
#include "Support/Date.h"
#include "Support/Subscription.h"

namespace Support {

// The time as code that is tested reads it: injected (as a std::shared_ptr<Clock>) wherever
// something reads the date, measures a duration or waits for a deadline, so tests run on a
// ManualClock without waiting. Every member may be called from any thread.
class Clock {
public:
    using Duration = std::chrono::nanoseconds;
    // A reading of the monotonic clock: only differences between readings mean anything.
    using Instant = std::chrono::steady_clock::time_point;

    virtual ~Clock() = default;

    // The wall-clock date (may jump when the user sets the system clock).
    virtual Date now() const = 0;
    // The monotonic reading, for durations and deadlines; never goes backwards.
    virtual Instant monotonicNow() const = 0;

    // For code that waits for a deadline on this clock (SerialQueue, Sleeper, Timer).
    //
    // Blocks on `condition`, with `lock` held on entry and on return, until `deadline` may have
    // come, the condition is notified, or spuriously: the caller re-checks its own state and
    // `monotonicNow()` afterwards. A clock whose time moves other than with real time (a manual
    // one) does not time out here; instead it tells `observeJumps` listeners, and a waiter must
    // subscribe there and notify `condition` while holding the mutex of `lock`.
    virtual void waitForDeadline(
        std::condition_variable& condition, std::unique_lock<std::mutex>& lock, Instant deadline) const = 0;

    // Calls `listener` after each jump of the monotonic reading, synchronously on the thread
    // that made the jump, with no lock of the clock held. A clock that follows real time never
    // jumps, and hands back an empty token.
    virtual Subscription observeJumps(std::function<void()> listener) = 0;
};

// The system's clocks: the real-time date and std::chrono::steady_clock.
class SystemClock final : public Clock {
public:
    Date now() const override;
    Instant monotonicNow() const override;
    void waitForDeadline(
        std::condition_variable& condition, std::unique_lock<std::mutex>& lock, Instant deadline) const override;
    Subscription observeJumps(std::function<void()> listener) override;
};

// A clock for tests: time stands still until the test sets or advances it. Advancing it makes
// what was waiting on it due (delayed work of a SerialQueue driven by it, a Timer's next fire, a
// ManualSleeper's sleep) before `advance` returns: a SerialQueue's due work is then queued, in
// due order, ahead of anything posted after the advance.
class ManualClock final : public Clock {
public:
    // Starts at `start` on the wall clock, and at the steady clock's epoch on the monotonic one.
    explicit ManualClock(Date start = Date());

    Date now() const override;
    Instant monotonicNow() const override;
    void waitForDeadline(
        std::condition_variable& condition, std::unique_lock<std::mutex>& lock, Instant deadline) const override;
    Subscription observeJumps(std::function<void()> listener) override;

    // Moves both clocks forward by `duration` (which must not be negative), then calls the jump
    // listeners on this thread.
    void advance(Duration duration);
    // Sets the wall clock to `date` (forwards or backwards), as a user changing the system clock
    // would; the monotonic reading, and so every deadline, is unaffected.
    void setNow(Date date);

private:
    mutable std::mutex mutex_;
    Date wallBase_;
    Instant monotonic_ {};
    Instant monotonicAtWallBase_ {};
    CallbackList<> listeners_;
};

} // namespace Support

#pragma once

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <stop_token>
#include <vector>

#include "Support/Clock.h"
#include "Support/Subscription.h"

namespace Support {

// Waiting for a while, as code that is tested does it: injected (as a std::shared_ptr<Sleeper>)
// so that tests never wait for real.
class Sleeper {
public:
    virtual ~Sleeper() = default;

    // Blocks the calling thread for `duration` or until `stop` is requested, whichever comes
    // first. Returns true when the whole duration passed, false when a stop request cut it short
    // (at once, without sleeping, when stop was already requested). Called from any thread but
    // the UI thread; any number of threads may sleep on one sleeper at the same time.
    virtual bool sleep(Clock::Duration duration, std::stop_token stop) = 0;
};

// Sleeps in real time, on the steady clock.
class SystemSleeper final : public Sleeper {
public:
    bool sleep(Clock::Duration duration, std::stop_token stop) override;
};

// Sleeps on a ManualClock's time, without waiting in real time: a sleep ends when the clock has
// been advanced to or past its deadline (the clock's reading when the sleep began plus its
// duration), or when stop is requested. The sleeper must outlive every sleep in progress.
class ManualSleeper final : public Sleeper {
public:
    explicit ManualSleeper(std::shared_ptr<ManualClock> clock);

    bool sleep(Clock::Duration duration, std::stop_token stop) override;

    // Blocks until at least `count` sleeps are in progress, each with its deadline fixed, so a
    // test may advance the clock knowing which sleeps the advance ends. Never times out.
    void waitForSleepers(std::size_t count) const;
    // Sleeps in progress now.
    std::size_t sleepingCount() const;
    // Every duration asked for, in the order the sleeps began (those refused by an early stop
    // included).
    std::vector<Clock::Duration> requestedDurations() const;

private:
    std::shared_ptr<ManualClock> clock_;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::size_t sleeping_ = 0;
    std::vector<Clock::Duration> requested_;
    Subscription jumps_;
};

} // namespace Support

#include "Support/Sleeper.h"

namespace Support {

bool SystemSleeper::sleep(Clock::Duration duration, std::stop_token stop)
{
    if (stop.stop_requested()) {
        return false;
    }
    std::mutex mutex;
    std::condition_variable_any wakeup;
    std::unique_lock lock(mutex);
    // The predicate's value comes back: true only when stop cut the wait short.
    return !wakeup.wait_for(lock, stop, duration, [&] { return stop.stop_requested(); });
}

ManualSleeper::ManualSleeper(std::shared_ptr<ManualClock> clock)
    : clock_(std::move(clock))
{
    jumps_ = clock_->observeJumps([this] {
        std::lock_guard lock(mutex_);
        changed_.notify_all();
    });
}

bool ManualSleeper::sleep(Clock::Duration duration, std::stop_token stop)
{
    if (stop.stop_requested()) {
        std::lock_guard lock(mutex_);
        requested_.push_back(duration);
        return false;
    }
    // Made before the lock is taken, and so destroyed after it is released: a stop requested
    // now runs the callback right here, and one running on the requesting thread needs the lock
    // to finish while this destructor waits for it.
    std::stop_callback onStop(stop, [this] {
        std::lock_guard lock(mutex_);
        changed_.notify_all();
    });
    const auto deadline = clock_->monotonicNow() + duration;
    std::unique_lock lock(mutex_);
    requested_.push_back(duration);
    ++sleeping_;
    changed_.notify_all();
    while (!stop.stop_requested() && clock_->monotonicNow() < deadline) {
        changed_.wait(lock);
    }
    --sleeping_;
    changed_.notify_all();
    return clock_->monotonicNow() >= deadline;
}

void ManualSleeper::waitForSleepers(std::size_t count) const
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return sleeping_ >= count; });
}

std::size_t ManualSleeper::sleepingCount() const
{
    std::lock_guard lock(mutex_);
    return sleeping_;
}

std::vector<Clock::Duration> ManualSleeper::requestedDurations() const
{
    std::lock_guard lock(mutex_);
    return requested_;
}

} // namespace Support

#include "Support/Clock.h"

#include <stdexcept>

namespace Support {

Date SystemClock::now() const
{
    return Date::now();
}

Clock::Instant SystemClock::monotonicNow() const
{
    return std::chrono::steady_clock::now();
}

void SystemClock::waitForDeadline(
    std::condition_variable& condition, std::unique_lock<std::mutex>& lock, Instant deadline) const
{
    condition.wait_until(lock, deadline);
}

Subscription SystemClock::observeJumps(std::function<void()>)
{
    return {};
}

ManualClock::ManualClock(Date start)
    : wallBase_(start)
{
}

Date ManualClock::now() const
{
    std::lock_guard lock(mutex_);
    const auto elapsed = std::chrono::duration_cast<Date::Microseconds>(monotonic_ - monotonicAtWallBase_);
    return Date(wallBase_.timePoint() + elapsed);
}

Clock::Instant ManualClock::monotonicNow() const
{
    std::lock_guard lock(mutex_);
    return monotonic_;
}

void ManualClock::waitForDeadline(std::condition_variable& condition, std::unique_lock<std::mutex>& lock, Instant) const
{
    // Only an advance brings the deadline closer, and its listeners wake the waiter.
    condition.wait(lock);
}

Subscription ManualClock::observeJumps(std::function<void()> listener)
{
    return listeners_.add(std::move(listener)).subscription;
}

void ManualClock::advance(Duration duration)
{
    if (duration < Duration::zero()) {
        throw std::invalid_argument("ManualClock::advance: a clock does not go backwards");
    }
    {
        std::lock_guard lock(mutex_);
        monotonic_ += duration;
    }
    listeners_.invokeAll();
}

void ManualClock::setNow(Date date)
{
    std::lock_guard lock(mutex_);
    wallBase_ = date;
    monotonicAtWallBase_ = monotonic_;
}

} // namespace Support

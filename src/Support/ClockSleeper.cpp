#include "Support/ClockSleeper.h"

#include <condition_variable>
#include <mutex>
#include <utility>

namespace Support {

ClockSleeper::ClockSleeper(std::shared_ptr<Clock> clock)
    : clock_(std::move(clock))
{
}

bool ClockSleeper::sleep(Clock::Duration duration, std::stop_token stop)
{
    if (stop.stop_requested()) {
        return false;
    }
    std::mutex mutex;
    std::condition_variable wakeup;
    // Told under the mutex, which the sleep holds from its reading of the clock to its wait: no
    // jump or stop falls between them unheard. Both registrations end (waiting for a call under
    // way) before the mutex goes.
    const auto wake = [&] {
        std::lock_guard lock(mutex);
        wakeup.notify_all();
    };
    const auto jumps = clock_->observeJumps(wake);
    const std::stop_callback stopped(stop, wake);
    std::unique_lock lock(mutex);
    const auto deadline = clock_->monotonicNow() + duration;
    while (!stop.stop_requested() && clock_->monotonicNow() < deadline) {
        clock_->waitForDeadline(wakeup, lock, deadline);
    }
    return !stop.stop_requested();
}

} // namespace Support

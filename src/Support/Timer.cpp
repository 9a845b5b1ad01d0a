#include "Support/Timer.h"

#include <condition_variable>
#include <mutex>
#include <stdexcept>

namespace Support {

struct Timer::State {
    SerialQueue* queue; // kept alive by the Timer, which stops every fire before letting it go
    Clock::Duration interval;
    std::function<void()> work;

    std::mutex mutex;
    std::condition_variable fireEnded;
    bool stopped = false;
    bool firing = false;
    Clock::Instant nextDue;
    ScheduledWork pending;

    // Called with the lock held.
    static void arm(const std::shared_ptr<State>& state)
    {
        const auto delay = state->nextDue - state->queue->clock()->monotonicNow();
        state->pending = state->queue->asyncAfter(delay, [state] { fire(state); });
    }

    static void fire(const std::shared_ptr<State>& state)
    {
        {
            std::lock_guard lock(state->mutex);
            if (state->stopped) {
                return;
            }
            state->firing = true;
        }
        // Read unlocked: `work` is released only once no fire runs.
        state->work();
        std::function<void()> released; // destroyed after the lock is released
        std::lock_guard lock(state->mutex);
        state->firing = false;
        state->fireEnded.notify_all();
        if (state->stopped) {
            released = std::exchange(state->work, nullptr);
            return;
        }
        const auto now = state->queue->clock()->monotonicNow();
        state->nextDue += state->interval;
        if (state->nextDue <= now) {
            state->nextDue += ((now - state->nextDue) / state->interval + 1) * state->interval;
        }
        arm(state);
    }
};

Timer::Timer(std::shared_ptr<SerialQueue> queue, Clock::Duration interval, std::function<void()> work)
    : queue_(std::move(queue))
    , state_(std::make_shared<State>())
{
    if (interval <= Clock::Duration::zero()) {
        throw std::invalid_argument("Timer: the interval must be positive");
    }
    state_->queue = queue_.get();
    state_->interval = interval;
    state_->work = std::move(work);
    std::lock_guard lock(state_->mutex);
    state_->nextDue = queue_->clock()->monotonicNow() + interval;
    State::arm(state_);
}

Timer::~Timer()
{
    stop();
}

void Timer::stop()
{
    std::function<void()> released; // destroyed after the lock is released
    std::unique_lock lock(state_->mutex);
    state_->stopped = true;
    state_->pending.cancel();
    if (!queue_->isCurrent()) {
        state_->fireEnded.wait(lock, [&] { return !state_->firing; });
    }
    if (!state_->firing) {
        released = std::exchange(state_->work, nullptr);
    }
}

} // namespace Support

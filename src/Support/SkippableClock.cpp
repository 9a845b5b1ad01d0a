#include "Support/SkippableClock.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace Support {

Date SkippableClock::now() const
{
    return Date(Date::now().timePoint() + std::chrono::duration_cast<Date::Microseconds>(skipped()));
}

Clock::Instant SkippableClock::monotonicNow() const
{
    return std::chrono::steady_clock::now() + skipped();
}

void SkippableClock::waitForDeadline(
    std::condition_variable& condition, std::unique_lock<std::mutex>& lock, Instant deadline) const
{
    // On the steady clock the deadline lies the skips so far earlier; a later skip wakes the
    // waiter through its jump listener, and it waits again for what is left.
    condition.wait_until(lock, deadline - skipped());
}

Subscription SkippableClock::observeJumps(std::function<void()> listener)
{
    return listeners_.add(std::move(listener)).subscription;
}

void SkippableClock::skip(Duration duration)
{
    if (duration < Duration::zero()) {
        throw std::invalid_argument("SkippableClock::skip: a clock does not go backwards");
    }
    skipped_.fetch_add(duration.count());
    listeners_.invokeAll();
}

struct SkippableMainThreadTimers::Pending {
    Clock::Instant due;
    std::uint64_t sequence = 0;
    std::function<void()> action;
    std::unique_ptr<OneShotTimer> inner;
};

namespace {

class SkippableOneShotTimer final : public OneShotTimer {
public:
    explicit SkippableOneShotTimer(std::shared_ptr<SkippableMainThreadTimers::Pending> pending)
        : pending_(std::move(pending))
    {
    }
    ~SkippableOneShotTimer() override { invalidate(); }
    void invalidate() override
    {
        // Released outside the entry: the action may hold what owns this handle.
        auto action = std::exchange(pending_->action, nullptr);
        auto inner = std::move(pending_->inner);
        if (inner) {
            inner->invalidate();
        }
    }

private:
    std::shared_ptr<SkippableMainThreadTimers::Pending> pending_;
};

} // namespace

std::shared_ptr<SkippableMainThreadTimers> SkippableMainThreadTimers::create(
    std::shared_ptr<MainThreadTimers> timers, std::shared_ptr<SkippableClock> clock)
{
    std::shared_ptr<SkippableMainThreadTimers> made(new SkippableMainThreadTimers(std::move(timers), clock));
    std::weak_ptr<SkippableMainThreadTimers> weak = made;
    made->jumps_ = clock->observeJumps([weak] {
        if (const auto self = weak.lock()) {
            self->rearmAll();
        }
    });
    return made;
}

SkippableMainThreadTimers::SkippableMainThreadTimers(
    std::shared_ptr<MainThreadTimers> timers, std::shared_ptr<SkippableClock> clock)
    : timers_(std::move(timers))
    , clock_(std::move(clock))
{
}

std::unique_ptr<OneShotTimer> SkippableMainThreadTimers::schedule(double seconds, std::function<void()> action)
{
    const double bounded = std::isfinite(seconds) ? std::clamp(seconds, 0.0, 2.0e6) : 0.0;
    auto pending = std::make_shared<Pending>();
    pending->due = clock_->monotonicNow()
        + std::chrono::duration_cast<Clock::Duration>(std::chrono::duration<double>(bounded));
    pending->sequence = nextSequence_++;
    pending->action = std::move(action);
    std::erase_if(pending_, [](const std::weak_ptr<Pending>& entry) {
        const auto held = entry.lock();
        return !held || !held->action;
    });
    pending_.push_back(pending);
    arm(pending);
    return std::make_unique<SkippableOneShotTimer>(std::move(pending));
}

double SkippableMainThreadTimers::doubleClickInterval() const
{
    return timers_->doubleClickInterval();
}

void SkippableMainThreadTimers::arm(const std::shared_ptr<Pending>& pending)
{
    const auto left = std::max(pending->due - clock_->monotonicNow(), Clock::Duration::zero());
    std::weak_ptr<Pending> weak = pending;
    pending->inner = timers_->schedule(std::chrono::duration<double>(left).count(), [weak] {
        const auto entry = weak.lock();
        if (!entry) {
            return;
        }
        // Taken out first: the action may drop its own handle.
        const auto action = std::exchange(entry->action, nullptr);
        if (action) {
            action();
        }
    });
}

void SkippableMainThreadTimers::rearmAll()
{
    std::vector<std::shared_ptr<Pending>> live;
    for (const auto& entry : pending_) {
        if (auto held = entry.lock(); held && held->action) {
            live.push_back(std::move(held));
        }
    }
    // Handed over again in due order, so that those a skip made due fire in that order.
    std::sort(live.begin(), live.end(), [](const auto& a, const auto& b) {
        return a->due != b->due ? a->due < b->due : a->sequence < b->sequence;
    });
    for (const auto& pending : live) {
        if (pending->inner) {
            pending->inner->invalidate();
        }
        arm(pending);
    }
}

} // namespace Support

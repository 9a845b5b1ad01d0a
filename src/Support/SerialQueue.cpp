#include "Support/SerialQueue.h"

#include <cstdint>
#include <deque>
#include <mutex>
#include <queue>
#include <vector>

namespace Support {

namespace Detail {

struct DelayedWork {
    enum class Phase { waiting, started, cancelled };

    explicit DelayedWork(std::function<void()> work)
        : work(std::move(work))
    {
    }

    // The work, if it was still waiting; from then on it counts as started.
    std::function<void()> claim()
    {
        std::lock_guard lock(mutex);
        if (phase != Phase::waiting) {
            return {};
        }
        phase = Phase::started;
        return std::exchange(work, nullptr);
    }

    bool cancel()
    {
        std::function<void()> released; // destroyed after the lock is released
        std::lock_guard lock(mutex);
        if (phase != Phase::waiting) {
            return false;
        }
        phase = Phase::cancelled;
        released = std::exchange(work, nullptr);
        return true;
    }

    std::mutex mutex;
    Phase phase = Phase::waiting;
    std::function<void()> work;
};

struct SerialQueueState {
    struct Timed {
        Clock::Instant due;
        std::uint64_t sequence;
        std::shared_ptr<DelayedWork> work;
    };
    struct Later {
        bool operator()(const Timed& a, const Timed& b) const
        {
            return a.due != b.due ? a.due > b.due : a.sequence > b.sequence;
        }
    };

    explicit SerialQueueState(std::shared_ptr<Clock> clock)
        : clock(std::move(clock))
    {
    }

    static std::function<void()> runner(std::shared_ptr<DelayedWork> delayed)
    {
        return [delayed = std::move(delayed)] {
            if (auto work = delayed->claim()) {
                work();
            }
        };
    }

    // Called with the lock held: queues the delayed work whose time has come, in due order.
    bool promoteDue()
    {
        if (delayed.empty()) {
            return false;
        }
        const auto now = clock->monotonicNow();
        bool promoted = false;
        while (!delayed.empty() && delayed.top().due <= now) {
            ready.push_back(runner(delayed.top().work));
            delayed.pop();
            promoted = true;
        }
        return promoted;
    }

    void run()
    {
        std::unique_lock lock(mutex);
        for (;;) {
            promoteDue();
            if (!ready.empty()) {
                auto work = std::move(ready.front());
                ready.pop_front();
                lock.unlock();
                work();
                // Released before the lock is taken again: it may hold the queue's last owner.
                work = nullptr;
                lock.lock();
                continue;
            }
            if (stopping) {
                return;
            }
            if (delayed.empty()) {
                changed.wait(lock);
            } else {
                clock->waitForDeadline(changed, lock, delayed.top().due);
            }
        }
    }

    const std::shared_ptr<Clock> clock;
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::function<void()>> ready;
    std::priority_queue<Timed, std::vector<Timed>, Later> delayed;
    std::uint64_t nextSequence = 0;
    bool stopping = false;
};

} // namespace Detail

namespace {
// The queue whose thread this is, if any.
thread_local const Detail::SerialQueueState* currentQueue = nullptr;
} // namespace

ScheduledWork::ScheduledWork(std::shared_ptr<Detail::DelayedWork> work)
    : work_(std::move(work))
{
}

bool ScheduledWork::cancel() const
{
    return work_ && work_->cancel();
}

SerialQueue::SerialQueue(std::string label, std::shared_ptr<Clock> clock)
    : label_(std::move(label))
    , clock_(clock ? std::move(clock) : std::make_shared<SystemClock>())
    , state_(std::make_shared<Detail::SerialQueueState>(clock_))
{
    std::weak_ptr<Detail::SerialQueueState> weakState = state_;
    jumps_ = clock_->observeJumps([weakState] {
        if (auto state = weakState.lock()) {
            std::lock_guard lock(state->mutex);
            if (state->promoteDue()) {
                state->changed.notify_all();
            }
        }
    });
    thread_ = std::thread([state = state_] {
        currentQueue = state.get();
        state->run();
    });
}

SerialQueue::~SerialQueue()
{
    jumps_.cancel();
    {
        std::lock_guard lock(state_->mutex);
        state_->stopping = true;
        state_->changed.notify_all();
    }
    if (isCurrent()) {
        thread_.detach();
    } else {
        thread_.join();
    }
}

void SerialQueue::async(std::function<void()> work)
{
    std::lock_guard lock(state_->mutex);
    state_->ready.push_back(std::move(work));
    state_->changed.notify_all();
}

ScheduledWork SerialQueue::asyncAfter(Clock::Duration delay, std::function<void()> work)
{
    auto delayed = std::make_shared<Detail::DelayedWork>(std::move(work));
    std::lock_guard lock(state_->mutex);
    if (delay <= Clock::Duration::zero()) {
        state_->ready.push_back(Detail::SerialQueueState::runner(delayed));
    } else {
        state_->delayed.push({ clock_->monotonicNow() + delay, state_->nextSequence++, delayed });
    }
    state_->changed.notify_all();
    return ScheduledWork(std::move(delayed));
}

bool SerialQueue::isCurrent() const
{
    return currentQueue == state_.get();
}

} // namespace Support

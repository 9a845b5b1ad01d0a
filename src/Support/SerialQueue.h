#pragma once

#include <cassert>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>

#include "Support/Clock.h"

namespace Support {

namespace Detail {
struct SerialQueueState;
struct DelayedWork;
} // namespace Detail

// The caller's hold on work given to `SerialQueue::asyncAfter`. Copyable; dropping it does not
// cancel the work. A default handle refers to nothing.
class ScheduledWork {
public:
    ScheduledWork() = default;
    explicit ScheduledWork(std::shared_ptr<Detail::DelayedWork> work);

    // Makes sure the work does not start from now on; returns whether it was still waiting
    // (false once it has started, or when it was cancelled before). Never blocks on the work
    // and may be called from any thread, the queue's own included; work already running is
    // not interrupted.
    bool cancel() const;

private:
    std::shared_ptr<Detail::DelayedWork> work_;
};

// One thread of its own that runs posted work one piece at a time, in posting order: the
// serial dispatch queue of the services that need one (the store, capture, sockets, logs).
// Work must not throw (an exception escaping async work ends the process; `sync` carries it
// back to its caller instead).
//
// Delayed work is driven by the injected clock: it becomes due when the clock's monotonic
// reading reaches its due time, and due work is queued in due-time order (posting order among
// equal times), never before. On a ManualClock that happens inside `ManualClock::advance`.
//
// Destruction runs the work already queued (and whatever that work posts), drops delayed work
// not yet due, and joins the thread. If the last owner lets go from the queue's own thread, the
// thread finishes that queued work on its own instead of being joined.
class SerialQueue {
public:
    // `label` names the queue in diagnostics ("com.corvelle.store"). Without a clock, the
    // system's is used.
    explicit SerialQueue(std::string label, std::shared_ptr<Clock> clock = nullptr);
    ~SerialQueue();
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    const std::string& label() const { return label_; }
    const std::shared_ptr<Clock>& clock() const { return clock_; }

    // Queues `work` after everything posted before it; never waits for it. From any thread.
    void async(std::function<void()> work);

    // Queues `work` to run once `delay` has passed on the queue's clock (at once if it is not
    // positive, yet still through the queue). From any thread.
    ScheduledWork asyncAfter(Clock::Duration delay, std::function<void()> work);

    // Runs `work` on the queue after everything posted before it and blocks until it has run;
    // returns its value or rethrows its exception. Must not be called from the queue's own
    // thread (that would deadlock; debug builds stop with an assertion instead).
    template <class Work> std::invoke_result_t<Work&> sync(Work&& work)
    {
        using Result = std::invoke_result_t<Work&>;
        assert(!isCurrent() && "SerialQueue::sync called from the queue's own thread: it would deadlock");
        // Shared with the queued closure, so the result's state outlives the promise's last
        // touch on the queue's thread even when this caller has already woken and returned.
        auto promise = std::make_shared<std::promise<Result>>();
        auto future = promise->get_future();
        async([promise, &work] {
            try {
                if constexpr (std::is_void_v<Result>) {
                    work();
                    promise->set_value();
                } else {
                    promise->set_value(work());
                }
            } catch (...) {
                promise->set_exception(std::current_exception());
            }
        });
        return future.get();
    }

    // Whether the caller runs on this queue's thread (inside its work).
    bool isCurrent() const;

private:
    std::string label_;
    std::shared_ptr<Clock> clock_;
    std::shared_ptr<Detail::SerialQueueState> state_;
    Subscription jumps_;
    std::thread thread_;
};

} // namespace Support

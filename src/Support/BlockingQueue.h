#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <stop_token>

namespace Support {

// A queue handed from producers to consumers on other threads: `push` never blocks, a pop waits
// until a value is there, the queue is closed, a stop is requested or its time is up. A value that
// is there is handed out even when a stop has been requested. Closing keeps the values already
// pushed for the pops that follow and refuses later pushes, so a producer's last word (an error,
// a closure) can be set beside the queue before it closes it and read by the consumer once the
// pops give none. Any thread may call any member; nothing is called out under the lock.
template <class T> class BlockingQueue {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    // Queues `value`; false (and `value` dropped) when the queue is closed.
    bool push(T value)
    {
        {
            std::lock_guard lock(mutex_);
            if (closed_) {
                return false;
            }
            values_.push_back(std::move(value));
        }
        changed_.notify_all();
        return true;
    }

    // Refuses every later push and wakes every waiting pop. True for the call that closed it.
    bool close()
    {
        {
            std::lock_guard lock(mutex_);
            if (closed_) {
                return false;
            }
            closed_ = true;
        }
        changed_.notify_all();
        return true;
    }

    bool isClosed() const
    {
        std::lock_guard lock(mutex_);
        return closed_;
    }

    // The oldest value; waits for one. None when the queue is closed and empty, or `stop` was
    // requested while it was empty.
    std::optional<T> pop(std::stop_token stop = {})
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, stop, [this] { return !values_.empty() || closed_; });
        return takeLocked();
    }

    // As `pop`, giving none as well once `deadline` has passed with the queue empty.
    std::optional<T> popUntil(TimePoint deadline, std::stop_token stop = {})
    {
        std::unique_lock lock(mutex_);
        changed_.wait_until(lock, stop, deadline, [this] { return !values_.empty() || closed_; });
        return takeLocked();
    }

    template <class Rep, class Period>
    std::optional<T> popFor(std::chrono::duration<Rep, Period> limit, std::stop_token stop = {})
    {
        return popUntil(std::chrono::steady_clock::now() + limit, std::move(stop));
    }

    // The oldest value, without waiting.
    std::optional<T> tryPop()
    {
        std::lock_guard lock(mutex_);
        return takeLocked();
    }

    std::size_t size() const
    {
        std::lock_guard lock(mutex_);
        return values_.size();
    }

private:
    std::optional<T> takeLocked()
    {
        if (values_.empty()) {
            return std::nullopt;
        }
        std::optional<T> value(std::move(values_.front()));
        values_.pop_front();
        return value;
    }

    mutable std::mutex mutex_;
    std::condition_variable_any changed_;
    std::deque<T> values_;
    bool closed_ = false;
};

} // namespace Support

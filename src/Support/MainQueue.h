#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

namespace Support {

// Hands work to the UI thread: state that only the UI thread touches is changed by work posted
// here. The application's form runs on Qt's event loop; tests drain a ManualMainQueue by hand.
// Posted work that outlives its owner holds a weak_ptr to it and re-checks when it runs.
class MainQueue {
public:
    virtual ~MainQueue() = default;

    // Queues `work` to run later on the UI thread, after the work posted before it. Called from
    // any thread, the UI thread included (the work then runs on a later turn, never inside this
    // call); never blocks on the work.
    virtual void post(std::function<void()> work) = 0;
};

// A main queue for tests: posted work waits until the test calls `drain()`; the thread that
// drains plays the UI thread.
class ManualMainQueue final : public MainQueue {
public:
    void post(std::function<void()> work) override;

    // Runs posted work in posting order, including work posted while draining, until none is
    // left; returns how many ran. An exception from the work propagates, leaving the rest
    // queued. Called from one thread at a time.
    std::size_t drain();
    // Work posted and not yet run.
    std::size_t pendingCount() const;

private:
    mutable std::mutex mutex_;
    std::deque<std::function<void()>> queue_;
};

} // namespace Support

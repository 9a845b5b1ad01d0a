#pragma once

#include <functional>
#include <memory>
#include <vector>

namespace CorvelleUI {

// A running repeating timer; destroying the handle stops it.
class RepeatingTimer {
public:
    virtual ~RepeatingTimer() = default;
};

// Repeating timers on the main thread's event loop, injectable so that tests fire them by hand.
// Main thread only; `tick` runs there.
class RepeatingTimers {
public:
    virtual ~RepeatingTimers() = default;
    // Calls `tick` every `intervalSeconds` until the handle is destroyed.
    virtual std::unique_ptr<RepeatingTimer> start(double intervalSeconds, std::function<void()> tick) = 0;
};

// Qt's precise timers, each fire rescheduled from a steady deadline so that a 1/60 s interval
// keeps its rate though Qt's timers count whole milliseconds.
class QtRepeatingTimers final : public RepeatingTimers {
public:
    std::unique_ptr<RepeatingTimer> start(double intervalSeconds, std::function<void()> tick) override;
};

// Timers that fire only when the test says so.
class FakeRepeatingTimers final : public RepeatingTimers {
public:
    std::unique_ptr<RepeatingTimer> start(double intervalSeconds, std::function<void()> tick) override;

    // Timers started and not yet stopped.
    std::size_t running() const;
    // The interval the last timer was started with.
    double lastInterval() const { return lastInterval_; }
    // Each running timer fires once, in the order they started.
    void fire();
    // `count` rounds of fire().
    void fire(int count);

private:
    class Handle;
    struct Entry {
        std::function<void()> tick;
        bool stopped = false;
    };
    std::vector<std::shared_ptr<Entry>> entries_;
    double lastInterval_ = 0;
};

} // namespace CorvelleUI

#pragma once

#include <functional>
#include <memory>

#include "Support/Clock.h"
#include "Support/SerialQueue.h"

namespace Support {

// Periodic work on a SerialQueue, timed by the queue's clock: the repeating timer of services
// (an audio-retention sweep, a one-second tick during a call).
//
// Runs from construction until stopped: the first fire comes one interval after construction,
// then one every interval. A fire that comes late (the clock jumped past several intervals, or
// earlier work held the queue) runs once, and the timer keeps to its original rhythm: missed
// fires are skipped, not made up. `work` must not throw.
class Timer {
public:
    // `interval` must be positive (std::invalid_argument otherwise).
    Timer(std::shared_ptr<SerialQueue> queue, Clock::Duration interval, std::function<void()> work);
    // Stops the timer.
    ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    // No fire starts after this returns. Called from another thread while a fire runs, it waits
    // for that fire to return; from the queue's own thread (inside a fire of this timer
    // included) it returns at once. Calling it again does nothing. The work, and what it
    // captured, is released once no fire runs.
    void stop();

private:
    struct State;
    std::shared_ptr<SerialQueue> queue_;
    std::shared_ptr<State> state_;
};

} // namespace Support

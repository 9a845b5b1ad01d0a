#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>

#include "Support/Executor.h"
#include "Support/Sleeper.h"

namespace LibrarySync {

// A worker's loop on the executor: its work, then a sleep of the interval (or the other way
// round), until it is stopped or the work says its owner is gone. One loop at a time: starting a
// running loop does nothing, and a stopped loop can be started again. Thread-safe; going away
// asks a running loop to stop without waiting for it.
class RepeatingLoop {
public:
    enum class Order { workFirst, sleepFirst };
    // One round of work; false ends the loop (its owner is gone).
    using Work = std::function<bool(std::stop_token)>;

    RepeatingLoop() = default;
    ~RepeatingLoop();
    RepeatingLoop(const RepeatingLoop&) = delete;
    RepeatingLoop& operator=(const RepeatingLoop&) = delete;

    // A negative interval counts as 0.
    void start(Support::Executor& executor, std::shared_ptr<Support::Sleeper> sleeper, double intervalSeconds,
        Order order, Work work);
    // Stops the loop and waits until it has ended.
    void stop();
    // Waits until the loop has ended, without asking it to.
    void wait();
    bool isRunning() const;

private:
    mutable std::mutex mutex_;
    std::optional<Support::TaskHandle> loop_;
    std::uint64_t generation_ = 0;
};

} // namespace LibrarySync

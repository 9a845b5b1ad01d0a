#pragma once

#include <memory>
#include <stop_token>

#include "Support/Clock.h"
#include "Support/Sleeper.h"

namespace Support {

// Sleeps on a clock's time: a sleep ends once the clock's monotonic reading has reached its
// deadline (the reading when it began plus its duration), or when stop is requested. On the
// system clock that is a real-time sleep; on a clock that jumps (the test build's skippable one),
// a jump past the deadline ends it at once, so a skip moves on what waits in a sleep as it does
// what waits for a timer. Any number of threads may sleep on it at the same time.
class ClockSleeper final : public Sleeper {
public:
    explicit ClockSleeper(std::shared_ptr<Clock> clock);

    bool sleep(Clock::Duration duration, std::stop_token stop) override;

private:
    std::shared_ptr<Clock> clock_;
};

} // namespace Support

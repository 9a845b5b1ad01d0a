#pragma once

#include <chrono>
#include <optional>

#include "Support/Clock.h"

namespace VoiceClient {

// Lets a connection warm-up through at most once per interval. A plain value with no clock of
// its own: the caller passes the current time. Not thread-safe; the owner serialises calls.
class PrewarmThrottle {
public:
    using Instant = Support::Clock::Instant;

    explicit PrewarmThrottle(std::chrono::duration<double> interval)
        : interval_(interval)
    {
    }

    // False, changing nothing, when the last warm-up let through is less than the interval
    // before `now` (also when `now` is before it); otherwise records `now` and gives true.
    bool shouldFire(Instant now);

    std::chrono::duration<double> interval() const { return interval_; }
    const std::optional<Instant>& last() const { return last_; }

private:
    std::chrono::duration<double> interval_;
    std::optional<Instant> last_;
};

} // namespace VoiceClient

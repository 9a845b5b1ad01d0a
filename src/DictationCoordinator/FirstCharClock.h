#pragma once

#include <mutex>
#include <optional>

#include "Support/Clock.h"

namespace DictationCoordinator {

// The first moment a streamed piece arrived, marked from whatever thread delivers the pieces and
// read on the UI thread. Only the first mark counts.
class FirstCharClock {
public:
    void stamp(Support::Clock::Instant now)
    {
        std::lock_guard lock(lock_);
        if (!at_) {
            at_ = now;
        }
    }

    std::optional<Support::Clock::Instant> at() const
    {
        std::lock_guard lock(lock_);
        return at_;
    }

private:
    mutable std::mutex lock_;
    std::optional<Support::Clock::Instant> at_;
};

} // namespace DictationCoordinator

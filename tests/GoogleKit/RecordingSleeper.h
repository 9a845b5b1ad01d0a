#pragma once

#include <mutex>
#include <vector>

#include "Support/Sleeper.h"

namespace GoogleKitTests {

// A sleeper that returns at once and remembers every pause asked of it.
class RecordingSleeper final : public Support::Sleeper {
public:
    bool sleep(Support::Clock::Duration duration, std::stop_token) override
    {
        std::lock_guard guard(mutex_);
        pauses_.push_back(duration);
        return true;
    }
    std::vector<Support::Clock::Duration> pauses() const
    {
        std::lock_guard guard(mutex_);
        return pauses_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<Support::Clock::Duration> pauses_;
};

} // namespace GoogleKitTests

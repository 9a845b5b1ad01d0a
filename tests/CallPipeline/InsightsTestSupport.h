#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "Support/MainQueue.h"

namespace CallPipelineTests {

// A main queue drained by the test that also lets the test wait, bounded, until work posted from
// another thread has arrived.
class WaitableMainQueue final : public Support::MainQueue {
public:
    void post(std::function<void()> work) override
    {
        queue_.post(std::move(work));
        std::lock_guard lock(mutex_);
        ++posted_;
        changed_.notify_all();
    }
    std::size_t drain() { return queue_.drain(); }
    std::size_t posted() const
    {
        std::lock_guard lock(mutex_);
        return posted_;
    }
    bool waitForPosts(std::size_t count, std::chrono::milliseconds limit = std::chrono::seconds(10)) const
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, limit, [&] { return posted_ >= count; });
    }

private:
    Support::ManualMainQueue queue_;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::size_t posted_ = 0;
};

// A model that blocks each call until the test answers it (or its stop is requested).
class BlockingModel {
public:
    std::optional<std::string> summarize(const std::string& prompt, std::stop_token stop)
    {
        std::size_t index = 0;
        {
            std::lock_guard lock(mutex_);
            index = prompts_.size();
            prompts_.push_back(prompt);
            answers_.emplace_back();
            answered_.push_back(false);
            changed_.notify_all();
        }
        std::stop_callback wake(stop, [this] {
            std::lock_guard lock(mutex_);
            changed_.notify_all();
        });
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return answered_[index] || stop.stop_requested(); });
        return answered_[index] ? answers_[index] : std::nullopt;
    }

    // Answers call `index` (from 0) with `reply`.
    void answer(std::size_t index, std::optional<std::string> reply)
    {
        std::lock_guard lock(mutex_);
        answers_.at(index) = std::move(reply);
        answered_.at(index) = true;
        changed_.notify_all();
    }
    bool waitForCalls(std::size_t count, std::chrono::milliseconds limit = std::chrono::seconds(10)) const
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, limit, [&] { return prompts_.size() >= count; });
    }
    std::vector<std::string> prompts() const
    {
        std::lock_guard lock(mutex_);
        return prompts_;
    }

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<std::string> prompts_;
    std::vector<std::optional<std::string>> answers_;
    std::vector<bool> answered_;
};

} // namespace CallPipelineTests

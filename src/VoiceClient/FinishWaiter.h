#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <variant>

#include "Support/SerialQueue.h"

namespace VoiceClient {

// The caller of a transcriber's `finish`, blocked until the transcriber's queue resumes it.
// Resumed once: the first result is the one the caller gets and later resumes do nothing, so
// every path that ends a take may resume it without asking whether another already did.
// Shared by the caller and the queue; `resume` and `wait` may be called from any thread.
template <class Result = std::monostate> class FinishWaiter {
public:
    using Pointer = std::shared_ptr<FinishWaiter>;

    // Makes a waiter and posts `onQueue` to run with it on `queue`, for `owner` if it still
    // lives by then; otherwise the waiter is resumed with `whenGone`. Returns at once.
    template <class Owner>
    static Pointer post(Support::SerialQueue& queue, std::weak_ptr<Owner> owner,
        void (Owner::*onQueue)(const Pointer& waiter), Result whenGone = {})
    {
        auto waiter = std::make_shared<FinishWaiter>();
        queue.async([owner = std::move(owner), onQueue, waiter, whenGone = std::move(whenGone)]() mutable {
            if (auto self = owner.lock()) {
                ((*self).*onQueue)(waiter);
            } else {
                waiter->resume(std::move(whenGone));
            }
        });
        return waiter;
    }

    void resume(Result result = {})
    {
        {
            std::lock_guard lock(mutex_);
            if (result_) {
                return;
            }
            result_.emplace(std::move(result));
        }
        changed_.notify_all();
    }

    // Blocks until resumed. Must not run on the queue that resumes it.
    Result wait()
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return result_.has_value(); });
        return *result_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<Result> result_;
};

} // namespace VoiceClient

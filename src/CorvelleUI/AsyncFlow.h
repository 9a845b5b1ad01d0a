#pragma once

#include <functional>
#include <memory>
#include <stop_token>
#include <utility>

#include "Support/Executor.h"
#include "Support/MainQueue.h"

namespace CorvelleUI {

// The view models' one way to run a piece of blocking work: `work` on the executor, then
// `then` with its result on the main queue. The owner (held strongly by the flow) stays alive
// until `then` has run, so a view model's side effects always land, and `then` never runs on a
// half-destroyed owner. `work` must not throw; its result is moved to the UI thread.
class AsyncFlow {
public:
    AsyncFlow(std::shared_ptr<Support::Executor> executor, std::shared_ptr<Support::MainQueue> mainQueue)
        : executor_(std::move(executor))
        , mainQueue_(std::move(mainQueue))
    {
    }

    template <class Owner, class Work, class Then>
    Support::TaskHandle run(std::shared_ptr<Owner> owner, Work work, Then then) const
    {
        return executor_->spawn([owner = std::move(owner), work = std::move(work), then = std::move(then),
                                    mainQueue = mainQueue_](std::stop_token stop) mutable {
            using Result = decltype(work(stop));
            if constexpr (std::is_void_v<Result>) {
                work(stop);
                mainQueue->post([owner = std::move(owner), then = std::move(then)]() mutable { then(); });
            } else {
                auto result = std::make_shared<Result>(work(stop));
                mainQueue->post(
                    [owner = std::move(owner), then = std::move(then), result]() mutable { then(std::move(*result)); });
            }
        });
    }

private:
    std::shared_ptr<Support::Executor> executor_;
    std::shared_ptr<Support::MainQueue> mainQueue_;
};

} // namespace CorvelleUI

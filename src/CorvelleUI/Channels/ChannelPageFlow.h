#pragma once

#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <type_traits>
#include <utility>

#include "Support/AsyncFlow.h"
#include "Support/MainQueue.h"

namespace CorvelleUI::ChannelFlow {

// A blocking call's result or its failure, carried back to the UI thread.
template <class T> struct Outcome {
    std::optional<T> value;
    std::exception_ptr error;

    bool ok() const { return !error; }
};

struct Done {};

template <class Call> auto attempt(Call&& call)
{
    using Result = std::invoke_result_t<Call>;
    using Value = std::conditional_t<std::is_void_v<Result>, Done, Result>;
    Outcome<Value> outcome;
    try {
        if constexpr (std::is_void_v<Result>) {
            call();
            outcome.value = Done {};
        } else {
            outcome.value = call();
        }
    } catch (...) {
        outcome.error = std::current_exception();
    }
    return outcome;
}

// From a worker: runs `read` on the UI thread with the page and waits for its answer. None when
// the page is gone by then, when the stop is requested, or when the queue drops the work
// unrun. Never call it on the UI thread: it would wait for itself.
template <class T, class Page, class Read>
std::optional<T> onPageThread(
    const std::shared_ptr<Support::MainQueue>& mainQueue, std::weak_ptr<Page> page, Read read, std::stop_token stop)
{
    struct Handoff {
        std::mutex mutex;
        std::condition_variable_any ready;
        bool done = false;
        std::optional<T> value;

        void give(std::optional<T> answer)
        {
            {
                const std::lock_guard lock(mutex);
                if (done) {
                    return;
                }
                value = std::move(answer);
                done = true;
            }
            ready.notify_all();
        }
    };
    // Answers none if the posted work is destroyed without having answered.
    struct Promise {
        std::shared_ptr<Handoff> handoff;
        ~Promise()
        {
            if (handoff) {
                handoff->give(std::nullopt);
            }
        }
    };
    if (page.expired()) {
        return std::nullopt;
    }
    auto handoff = std::make_shared<Handoff>();
    auto promise = std::make_shared<Promise>();
    promise->handoff = handoff;
    mainQueue->post([promise, page = std::move(page), read = std::move(read)] {
        if (const auto self = page.lock()) {
            promise->handoff->give(read(*self));
        }
    });
    promise.reset();
    std::unique_lock lock(handoff->mutex);
    handoff->ready.wait(lock, stop, [&] { return handoff->done; });
    return handoff->done ? std::move(handoff->value) : std::nullopt;
}

} // namespace CorvelleUI::ChannelFlow

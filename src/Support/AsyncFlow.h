#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <stop_token>
#include <type_traits>
#include <utility>

#include "Support/Executor.h"
#include "Support/MainQueue.h"

namespace Support {

// A callback that calls `member` on `owner` while the owner lives and does nothing once it is
// gone: the one way an object hands out a callback to itself without keeping itself alive.
// `member` is a member function or anything callable with the owner first (a lambda taking
// `Owner&` and the callback's arguments). From inside the owner, pass `weak_from_this()`.
template <class Owner, class Member> auto weakly(std::weak_ptr<Owner> owner, Member member)
{
    return [weak = std::move(owner), member = std::move(member)](auto&&... arguments) {
        if (const auto self = weak.lock()) {
            std::invoke(member, *self, std::forward<decltype(arguments)>(arguments)...);
        }
    };
}
template <class Owner, class Member> auto weakly(const std::shared_ptr<Owner>& owner, Member member)
{
    return weakly(std::weak_ptr<Owner>(owner), std::move(member));
}

// A callback for another thread that runs `callback` with its arguments on the main queue (each
// one copied, or moved when given as a temporary, so a worker hands a large result over without
// a copy); with `weakly`, the one way a worker's report reaches an owner that may be gone.
template <class Callback> auto onMainQueue(std::shared_ptr<MainQueue> mainQueue, Callback callback)
{
    return [mainQueue = std::move(mainQueue), callback = std::move(callback)](auto&&... arguments) {
        mainQueue->post([callback, ... values = std::forward<decltype(arguments)>(arguments)]() mutable {
            callback(std::move(values)...);
        });
    };
}

// A count of an owner's requests of one kind: a result whose request is no longer the latest is
// dropped. UI thread.
class Generation {
public:
    // A new request; every earlier one moved on.
    std::uint64_t next() { return ++current_; }
    bool isCurrent(std::uint64_t generation) const { return generation == current_; }

private:
    std::uint64_t current_ = 0;
};

// The hold of an owner that is not itself shared (a QObject view model, a panel) on the work it
// handed out: a continuation given with the token runs while the token lives and is dropped once
// it is gone. Held as a member and destroyed with its owner, on the UI thread, where the
// continuations run and check it. Not copyable: each owner has its own.
class OwnerToken {
public:
    OwnerToken() = default;
    OwnerToken(const OwnerToken&) = delete;
    OwnerToken& operator=(const OwnerToken&) = delete;

    // What a continuation keeps: expired once the token is gone.
    std::weak_ptr<const void> watch() const { return alive_; }

private:
    std::shared_ptr<const int> alive_ = std::make_shared<const int>(0);
};

// What a blocking call gave or threw, carried to the UI thread: `value` when it returned (`Done`
// for a call that returns nothing), `error` when it threw.
template <class Value> struct Outcome {
    std::optional<Value> value;
    std::exception_ptr error;

    bool ok() const { return !error; }
};
struct Done {};

// Runs `call()` here and keeps what it returned or what it threw, for work that makes several
// calls and reports each one's failure on its own (AsyncFlow::attempt for work made of one).
template <class Call> auto attempt(Call&& call)
{
    using Result = std::invoke_result_t<Call&>;
    using Value = std::conditional_t<std::is_void_v<Result>, Done, Result>;
    Outcome<Value> outcome;
    try {
        if constexpr (std::is_void_v<Result>) {
            call();
            outcome.value.emplace();
        } else {
            outcome.value.emplace(call());
        }
    } catch (...) {
        outcome.error = std::current_exception();
    }
    return outcome;
}

// The one way to run a piece of blocking work: `work` on the executor with its stop token, then
// its result on the main queue. `work` must not throw; its result is moved to the UI thread.
class AsyncFlow {
public:
    AsyncFlow(std::shared_ptr<Executor> executor, std::shared_ptr<MainQueue> mainQueue)
        : executor_(std::move(executor))
        , mainQueue_(std::move(mainQueue))
    {
    }

    // `then(result)` on the main queue. The owner (held strongly by the flow) stays alive until
    // `then` has run, so a view model's side effects always land, and `then` never runs on a
    // half-destroyed owner.
    template <class Owner, class Work, class Then>
    TaskHandle run(std::shared_ptr<Owner> owner, Work work, Then then) const
    {
        return spawn(std::move(work), [owner = std::move(owner), then = std::move(then)](auto&&... result) mutable {
            then(std::forward<decltype(result)>(result)...);
        });
    }

    // `then(result)` on the main queue, for a caller's callback that looks after its own owner.
    template <class Work, class Then> TaskHandle run(Work work, Then then) const
    {
        return spawn(std::move(work), std::move(then));
    }

    // `then(owner, result)` on the main queue while the owner lives; nothing once it is gone.
    template <class Owner, class Work, class Then>
    TaskHandle runWeakly(const std::shared_ptr<Owner>& owner, Work work, Then then) const
    {
        return runWeakly(std::weak_ptr<Owner>(owner), std::move(work), std::move(then));
    }
    template <class Owner, class Work, class Then>
    TaskHandle runWeakly(std::weak_ptr<Owner> owner, Work work, Then then) const
    {
        return spawn(std::move(work), [weak = std::move(owner), then = std::move(then)](auto&&... result) mutable {
            if (const auto self = weak.lock()) {
                then(*self, std::forward<decltype(result)>(result)...);
            }
        });
    }

    // Blocking work that may fail: `then(value)` (`then()` for void work) on the main queue when
    // `work(stop)` returns, `failed(error)` when it throws (anything but a std::exception arrives
    // as std::runtime_error "unknown error"); neither once `owner` is gone. The one way a worker's
    // result and its failure reach a view model.
    template <class Work, class Then, class Failed>
    TaskHandle attempt(const OwnerToken& owner, Work work, Then then, Failed failed) const
    {
        return spawnAttempt(std::move(work),
            [watch = owner.watch(), then = std::move(then), failed = std::move(failed)](auto&& outcome) mutable {
                if (!watch.expired()) {
                    deliverOutcome(std::move(outcome), then, failed);
                }
            });
    }
    // As above for a shared owner: `then(owner, value)` and `failed(owner, error)` while it lives.
    template <class Owner, class Work, class Then, class Failed>
    TaskHandle attempt(std::weak_ptr<Owner> owner, Work work, Then then, Failed failed) const
    {
        return spawnAttempt(std::move(work),
            [weak = std::move(owner), then = std::move(then), failed = std::move(failed)](auto&& outcome) mutable {
                if (const auto self = weak.lock()) {
                    deliverOutcome(
                        std::move(outcome),
                        [&](auto&&... value) { then(*self, std::forward<decltype(value)>(value)...); },
                        [&](const std::exception& error) { failed(*self, error); });
                }
            });
    }
    template <class Owner, class Work, class Then, class Failed>
    TaskHandle attempt(const std::shared_ptr<Owner>& owner, Work work, Then then, Failed failed) const
    {
        return attempt(std::weak_ptr<Owner>(owner), std::move(work), std::move(then), std::move(failed));
    }

    // As runWeakly, and dropped as well when the owner's `generation` has moved on since.
    template <class Owner, class Work, class Then>
    TaskHandle runLatest(const std::shared_ptr<Owner>& owner, Generation Owner::*generation, Work work, Then then) const
    {
        const auto request = ((*owner).*generation).next();
        return spawn(std::move(work), whileLatest(owner, generation, request, std::move(then)));
    }

    // As runLatest, for work with a part of its result ready before the rest: `work(stop, ahead)`
    // may call `ahead(part)` (any thread, at most as often as it likes), and each part reaches
    // `early(owner, part)` on the main queue, under the same rule, before `then` does.
    template <class Owner, class Work, class Early, class Then>
    TaskHandle runLatestAhead(
        const std::shared_ptr<Owner>& owner, Generation Owner::*generation, Work work, Early early, Then then) const
    {
        const auto request = ((*owner).*generation).next();
        auto ahead = [mainQueue = mainQueue_, deliver = whileLatest(owner, generation, request, std::move(early))](
                         auto part) {
            mainQueue->post([deliver, part = std::move(part)]() mutable { deliver(std::move(part)); });
        };
        return spawn([work = std::move(work), ahead = std::move(ahead)](
                         std::stop_token stop) mutable { return work(stop, ahead); },
            whileLatest(owner, generation, request, std::move(then)));
    }

private:
    // `then(owner, result…)` while the owner lives and `request` is still its latest.
    template <class Owner, class Then>
    static auto whileLatest(
        const std::shared_ptr<Owner>& owner, Generation Owner::*generation, std::uint64_t request, Then then)
    {
        return [weak = std::weak_ptr<Owner>(owner), generation, request, then = std::move(then)](
                   auto&&... result) mutable {
            const auto self = weak.lock();
            if (self && ((*self).*generation).isCurrent(request)) {
                then(*self, std::forward<decltype(result)>(result)...);
            }
        };
    }

    template <class Value, class Then, class Failed>
    static void deliverOutcome(Outcome<Value>&& outcome, Then&& then, Failed&& failed)
    {
        if (outcome.error) {
            try {
                std::rethrow_exception(outcome.error);
            } catch (const std::exception& error) {
                failed(error);
            } catch (...) {
                failed(std::runtime_error("unknown error"));
            }
        } else if constexpr (std::is_same_v<Value, Done>) {
            then();
        } else {
            then(std::move(*outcome.value));
        }
    }

    template <class Work, class Deliver> TaskHandle spawnAttempt(Work work, Deliver deliver) const
    {
        return spawn([work = std::move(work)](
                         std::stop_token stop) mutable { return Support::attempt([&] { return work(stop); }); },
            std::move(deliver));
    }

    template <class Work, class Deliver> TaskHandle spawn(Work work, Deliver deliver) const
    {
        return executor_->spawn([work = std::move(work), deliver = std::move(deliver), mainQueue = mainQueue_](
                                    std::stop_token stop) mutable {
            using Result = decltype(work(stop));
            if constexpr (std::is_void_v<Result>) {
                work(stop);
                mainQueue->post([deliver = std::move(deliver)]() mutable { deliver(); });
            } else {
                auto result = std::make_shared<Result>(work(stop));
                mainQueue->post([deliver = std::move(deliver), result]() mutable { deliver(std::move(*result)); });
            }
        });
    }

    std::shared_ptr<Executor> executor_;
    std::shared_ptr<MainQueue> mainQueue_;
};

} // namespace Support

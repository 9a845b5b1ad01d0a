#pragma once

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "Support/Subscription.h"

namespace Support {

// A thread-safe list of callbacks, each registered behind a Subscription: the common part of
// Observable, Signal and the clock's listeners. Adding, ending and calling may happen on any
// thread; no lock of the list is held while a callback runs, so a callback may add or end
// registrations (its own included) on the same list.
//
// A callback must not throw: an exception escaping it ends the process (std::terminate), since
// the caller that triggered it has no sound way to handle another's failure.
template <class... Args> class CallbackList {
public:
    using Callback = std::function<void(const Args&...)>;

    // One registered callback. Calls of it may overlap when several threads invoke the list.
    class Slot {
    public:
        explicit Slot(Callback callback)
            : callback_(std::move(callback))
        {
        }

        // Calls the callback, unless its registration has ended.
        void invoke(const Args&... args) noexcept
        {
            {
                std::lock_guard lock(mutex_);
                if (!active_) {
                    return;
                }
                runners_.push_back(std::this_thread::get_id());
            }
            // `callback_` is released only once no call is running, so reading it unlocked is safe.
            callback_(args...);
            Callback released;
            std::lock_guard lock(mutex_);
            runners_.erase(std::find(runners_.begin(), runners_.end(), std::this_thread::get_id()));
            if (!active_ && runners_.empty()) {
                released = std::exchange(callback_, nullptr);
            }
            ended_.notify_all();
        }

        // Ends the registration: no call starts afterwards, and calls running on other threads
        // are waited for. The callback (and what it captured) is released by whoever finishes last.
        void end()
        {
            Callback released;
            std::unique_lock lock(mutex_);
            active_ = false;
            const auto self = std::this_thread::get_id();
            ended_.wait(lock,
                [&] { return std::all_of(runners_.begin(), runners_.end(), [&](auto id) { return id == self; }); });
            if (runners_.empty()) {
                released = std::exchange(callback_, nullptr);
            }
            lock.unlock();
        }

    private:
        std::mutex mutex_;
        std::condition_variable ended_;
        bool active_ = true;
        std::vector<std::thread::id> runners_;
        Callback callback_;
    };

    struct Registration {
        Subscription subscription;
        std::shared_ptr<Slot> slot;
    };

    CallbackList() = default;
    CallbackList(const CallbackList&) = delete;
    CallbackList& operator=(const CallbackList&) = delete;

    // Registers `callback` after those already present; the returned token ends it.
    Registration add(Callback callback)
    {
        auto slot = std::make_shared<Slot>(std::move(callback));
        {
            std::lock_guard lock(core_->mutex);
            core_->slots.push_back(slot);
        }
        std::weak_ptr<Core> weakCore = core_;
        Subscription subscription([weakCore, slot] {
            if (auto core = weakCore.lock()) {
                std::lock_guard lock(core->mutex);
                std::erase(core->slots, slot);
            }
            slot->end();
        });
        return { std::move(subscription), std::move(slot) };
    }

    // The callbacks registered now, in registration order.
    std::vector<std::shared_ptr<Slot>> snapshot() const
    {
        std::lock_guard lock(core_->mutex);
        return core_->slots;
    }

    // The same into `out`, reusing its storage (no allocation once it is large enough).
    void snapshotInto(std::vector<std::shared_ptr<Slot>>& out) const
    {
        std::lock_guard lock(core_->mutex);
        out.assign(core_->slots.begin(), core_->slots.end());
    }

    // Calls every callback registered when the call begins, in registration order, on the
    // calling thread. One ended meanwhile is skipped; one added meanwhile is not called.
    void invokeAll(const Args&... args) const
    {
        for (const auto& slot : snapshot()) {
            slot->invoke(args...);
        }
    }

private:
    struct Core {
        mutable std::mutex mutex;
        std::vector<std::shared_ptr<Slot>> slots;
    };
    // Shared with the tokens, so a token may outlive the list.
    std::shared_ptr<Core> core_ = std::make_shared<Core>();
};

} // namespace Support

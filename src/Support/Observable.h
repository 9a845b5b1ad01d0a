#pragma once

#include <cassert>
#include <concepts>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "Support/CallbackList.h"
#include "Support/Subscription.h"

namespace Support {

// When an Observable reports a `set`.
enum class NotifyPolicy {
    whenChanged, // only a value unequal to the current one (needs `operator==`)
    always, // every set, equal or not (events carried as values, types without equality)
};

// A value that tells its subscribers when it is set: the published property of core code.
//
// Threads: every member may be called from any thread. Subscribers are called with no lock
// held, so a callback may read the value, set it, subscribe, or end its own or another
// subscription. Notifications go out one at a time, in the order the values were set, each to
// the subscribers present at its `set`; when a `set` or `subscribe` happens while a notification
// is under way (inside a callback, or on another thread), its notification is queued and the
// delivery already running sends it once the current one is done, so a `set` from another thread
// may return before its callbacks have run (they then run on the delivering thread). A subscriber
// therefore always ends up having seen the latest value. Callbacks must not throw (see
// CallbackList). Not copyable or movable: subscriptions refer to it.
//
// Once it has delivered a notification to its subscribers, a further `set` allocates nothing
// beyond what copying T allocates (the queue and the subscriber lists reuse their storage), so
// a value can be published at a display's frame rate.
template <class T> class Observable {
public:
    using Callback = std::function<void(const T&)>;

    explicit Observable(T initial = T {}, NotifyPolicy policy = NotifyPolicy::whenChanged)
        : value_(std::move(initial))
        , policy_(policy)
    {
        if constexpr (!std::equality_comparable<T>) {
            assert(policy == NotifyPolicy::always && "Observable: a type without == can only notify always");
        }
    }
    Observable(const Observable&) = delete;
    Observable& operator=(const Observable&) = delete;

    // A copy of the current value.
    T value() const
    {
        std::lock_guard lock(mutex_);
        return value_;
    }

    // Stores `newValue` and notifies the subscribers, unless the policy is `whenChanged` and the
    // value equals the current one (then nothing happens).
    void set(T newValue)
    {
        std::unique_lock lock(mutex_);
        if constexpr (std::equality_comparable<T>) {
            if (policy_ == NotifyPolicy::whenChanged && value_ == newValue) {
                return;
            }
        }
        value_ = std::move(newValue);
        pending_.push_back({ value_, spareTargets() });
        callbacks_.snapshotInto(pending_.back().targets);
        deliver(lock);
    }

    // Registers `callback` and hands it the current value at once, on this thread, before
    // returning (or, during a notification, right after the notifications already queued); then
    // every later notification until the token ends.
    Subscription subscribe(Callback callback)
    {
        std::unique_lock lock(mutex_);
        auto registration = callbacks_.add(std::move(callback));
        pending_.push_back({ value_, spareTargets() });
        pending_.back().targets.push_back(registration.slot);
        deliver(lock);
        return std::move(registration.subscription);
    }

private:
    using Slots = std::vector<std::shared_ptr<typename CallbackList<T>::Slot>>;
    struct Delivery {
        T value;
        Slots targets;
    };

    // Called with `lock` held; returns with it held.
    void deliver(std::unique_lock<std::mutex>& lock)
    {
        if (delivering_) {
            return;
        }
        delivering_ = true;
        while (head_ < pending_.size()) {
            Slots targets;
            {
                Delivery delivery = std::move(pending_[head_]);
                ++head_;
                lock.unlock();
                for (const auto& slot : delivery.targets) {
                    slot->invoke(delivery.value);
                }
                delivery.targets.clear();
                targets = std::move(delivery.targets);
            } // the delivery's copies are released before the lock is taken again
            lock.lock();
            spare_.push_back(std::move(targets));
        }
        pending_.clear();
        head_ = 0;
        delivering_ = false;
    }

    // An empty list for a new delivery, with the storage of an earlier one when there is one.
    // Called with the lock held.
    Slots spareTargets()
    {
        if (spare_.empty()) {
            return {};
        }
        Slots targets = std::move(spare_.back());
        spare_.pop_back();
        return targets;
    }

    mutable std::mutex mutex_;
    T value_;
    const NotifyPolicy policy_;
    CallbackList<T> callbacks_;
    // Deliveries from `head_` on are still to be sent; the vector keeps its storage once emptied.
    std::vector<Delivery> pending_;
    std::size_t head_ = 0;
    std::vector<Slots> spare_; // emptied subscriber lists, kept for their storage
    bool delivering_ = false;
};

} // namespace Support

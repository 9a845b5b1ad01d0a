#pragma once

#include <functional>

#include "Support/CallbackList.h"
#include "Support/Subscription.h"

namespace Support {

// An event without a stored value: `emit` hands its arguments to every connected callback.
//
// Threads: `connect` and `emit` may be called from any thread. A callback runs on the thread
// that emits, synchronously, with no lock held, so it may connect, end its own or another
// connection, or emit again (a nested emit is delivered at once, inside the outer one).
// Callbacks must not throw (see CallbackList).
template <class... Args> class Signal {
public:
    using Callback = std::function<void(const Args&...)>;

    Signal() = default;
    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;

    // The connection lasts until the token ends. A callback connected while an emit is under
    // way is called from the next emit on.
    Subscription connect(Callback callback) { return callbacks_.add(std::move(callback)).subscription; }

    // Calls every connected callback in connection order; returns once all have returned.
    void emit(const Args&... args) const { callbacks_.invokeAll(args...); }

private:
    CallbackList<Args...> callbacks_;
};

} // namespace Support

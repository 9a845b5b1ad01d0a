#pragma once

#include <functional>
#include <memory>

namespace Support {

// A scheduled one-shot timer; invalidating it (or destroying the handle) cancels it.
class OneShotTimer {
public:
    virtual ~OneShotTimer() = default;
    virtual void invalidate() = 0;
};

class MainThreadTimers {
public:
    virtual ~MainThreadTimers() = default;
    // Calls `action` once on the main thread after `seconds`, unless the timer is invalidated.
    virtual std::unique_ptr<OneShotTimer> schedule(double seconds, std::function<void()> action) = 0;
    // The system's double-click interval in seconds.
    virtual double doubleClickInterval() const = 0;
};

} // namespace Support

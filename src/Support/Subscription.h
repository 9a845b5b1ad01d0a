#pragma once

#include <functional>
#include <utility>

namespace Support {

// The token of one registration (a subscriber of an Observable, a connection to a Signal, a
// listener of a clock). The registration lasts as long as the token: it ends when the token is
// destroyed, reassigned or `cancel()`ed, whichever comes first. Move-only; a moved-from or
// default-constructed token holds nothing.
//
// Ending a registration from a thread other than the one running its callback waits until no
// call of that callback is running, so whatever the callback captured may be destroyed as soon
// as `cancel()` returns. Ending it from inside its own callback returns at once; no later call
// starts. (Two callbacks that each cancel the other while both run on different threads would
// wait for each other: don't.)
//
// A token may be used from any thread, but one token from one thread at a time.
class [[nodiscard]] Subscription {
public:
    Subscription() noexcept = default;
    // `end` runs once, when the registration ends.
    explicit Subscription(std::function<void()> end)
        : end_(std::move(end))
    {
    }

    Subscription(Subscription&& other) noexcept
        : end_(std::exchange(other.end_, nullptr))
    {
    }
    Subscription& operator=(Subscription&& other) noexcept
    {
        if (this != &other) {
            cancel();
            end_ = std::exchange(other.end_, nullptr);
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;

    ~Subscription() { cancel(); }

    // Ends the registration; does nothing when it has already ended.
    void cancel()
    {
        if (auto end = std::exchange(end_, nullptr)) {
            end();
        }
    }

    // Whether this token still holds a registration.
    bool isActive() const noexcept { return static_cast<bool>(end_); }

private:
    std::function<void()> end_;
};

} // namespace Support

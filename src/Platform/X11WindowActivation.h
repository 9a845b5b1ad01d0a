#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>

namespace Platform {

// Brings a window of another application back to the front on an EWMH desktop: a
// _NET_ACTIVE_WINDOW request with source indication 2 (a pager acting for the user) and the
// user's time, then waits until the window manager made it the active window. A connection of
// its own, one caller at a time; blocking, so call it off the UI thread. Without a display nothing is ever activated.
class X11WindowActivation {
public:
    X11WindowActivation();
    ~X11WindowActivation();
    X11WindowActivation(const X11WindowActivation&) = delete;
    X11WindowActivation& operator=(const X11WindowActivation&) = delete;

    // The time of the user's last input into `ourWindow` (its _NET_WM_USER_TIME, or that of its
    // _NET_WM_USER_TIME_WINDOW); 0 (the current time) when it has none.
    std::uint32_t userTime(std::uint32_t ourWindow);
    // Asks for `window` to become active, naming `requestor` as the window now active (0: none),
    // and waits up to `timeout` for _NET_ACTIVE_WINDOW to say it is. True once it is.
    bool activate(std::uint32_t window, std::uint32_t time, std::uint32_t requestor, std::chrono::milliseconds timeout);

private:
    struct Connection;
    std::mutex mutex_;
    std::unique_ptr<Connection> connection_;
};

} // namespace Platform

#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>

#include "Support/Subscription.h"

namespace DictationCore {

// The application whose window is active on the desktop.
struct FrontmostApplication {
    // The application's identifier: its desktop-entry id where known ("org.gnome.Terminal"),
    // else its WM_CLASS class ("XTerm"); absent when neither can be read.
    std::optional<std::string> identifier;
    // The process id from _NET_WM_PID; absent when the window does not give one.
    std::optional<pid_t> processId;
    // A name to show (the desktop entry's Name, else the WM_CLASS instance).
    std::string name;
    // The active window itself (X11: the window _NET_ACTIVE_WINDOW names), so that text typed as
    // keys can be sent only while the window it is meant for is still the active one.
    std::optional<std::uint32_t> windowId;

    bool operator==(const FrontmostApplication&) const = default;
};

// Reads the active window and its application (X11: the root window's _NET_ACTIVE_WINDOW, then
// the window's WM_CLASS and _NET_WM_PID; an in-memory value in tests and the smoke harness). Held by
// std::shared_ptr.
class FrontmostApplicationSource {
public:
    virtual ~FrontmostApplicationSource() = default;

    // The application in front now, or none (no active window, or it cannot be read). Callable
    // from any thread; blocks for one X round trip at most.
    virtual std::optional<FrontmostApplication> frontmost() = 0;

    // Calls `listener` on the UI thread each time another application becomes active (X11:
    // PropertyNotify of _NET_ACTIVE_WINDOW on the root window, reported once per change of
    // application, not of window).
    virtual Support::Subscription observeActivation(std::function<void(const FrontmostApplication&)> listener) = 0;
};

} // namespace DictationCore

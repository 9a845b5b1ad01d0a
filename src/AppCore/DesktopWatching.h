#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

namespace AppCore {

// What the ambient watchers read of the desktop: the seconds since the last input, the active
// window's frame, the wake and unlock notices, and the default microphone's mute. Each has a
// desktop implementation in Platform and an in-memory fake beside it here.

// Seconds since the last keyboard or pointer input of the session.
class IdleTimeSource {
public:
    virtual ~IdleTimeSource() = default;
    // A quick round trip to the display server; called on the UI thread. 0 when it cannot be read.
    virtual double idleSeconds() = 0;
};

// A rectangle in the desktop's root coordinates (origin at the top left of the first screen).
struct DesktopFrame {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    bool operator==(const DesktopFrame&) const = default;
};

// The active window as the window manager reports it.
struct ActiveWindowReading {
    // The window manager holds it full screen (_NET_WM_STATE_FULLSCREEN).
    bool statedFullscreen = false;
    // Its frame in root coordinates.
    DesktopFrame frame;
    bool operator==(const ActiveWindowReading&) const = default;
};

class ActiveWindowProbe {
public:
    virtual ~ActiveWindowProbe() = default;
    // Blocks on the display server: called off the UI thread, one call at a time. Nothing when
    // there is no active window or it cannot be read.
    virtual std::optional<ActiveWindowReading> readActiveWindow() = 0;
};

// The three notices after which the companion greets the user.
enum class WakeNotice {
    screensWoke, // the machine resumed, or the screen saver ended
    sessionActive, // the user's session became the active one
    screenUnlocked,
};

class WakeNotices {
public:
    virtual ~WakeNotices() = default;
    // Starts listening; `notice` is called on the UI thread once per notice heard. Called once,
    // on the UI thread; never blocks (a service that does not exist is simply not heard).
    virtual void observe(std::function<void(WakeNotice)> notice) = 0;
};

// The mute state of the default input device, followed across changes of that device.
class DefaultInputMute {
public:
    using Instant = std::chrono::steady_clock::time_point;
    struct Listener {
        // A new default input device was attached; its mute is the new baseline.
        std::function<void(bool muted)> attached;
        // The attached device's mute changed; `noted` is when the change was read.
        std::function<void(bool muted, Instant noted)> changed;
    };

    virtual ~DefaultInputMute() = default;
    // Attaches to the current default input device and follows it. May wait for the sound server:
    // called once, off the UI thread. The listener is called on the source's own thread and must
    // hand its work on.
    virtual void start(Listener listener) = 0;
};

} // namespace AppCore

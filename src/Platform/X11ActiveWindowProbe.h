#pragma once

#include <mutex>

#include "AppCore/DesktopWatching.h"

struct _XDisplay;

namespace Platform {

// Reads the active window (`_NET_ACTIVE_WINDOW`), its `_NET_WM_STATE` and its frame in root
// coordinates, over an X connection of its own. Blocks on the X server: call it off the UI
// thread. A window that closes during the read reads as none.
class X11ActiveWindowProbe final : public AppCore::ActiveWindowProbe {
public:
    // Throws std::runtime_error when the display cannot be opened.
    X11ActiveWindowProbe();
    ~X11ActiveWindowProbe() override;
    X11ActiveWindowProbe(const X11ActiveWindowProbe&) = delete;
    X11ActiveWindowProbe& operator=(const X11ActiveWindowProbe&) = delete;

    std::optional<AppCore::ActiveWindowReading> readActiveWindow() override;

private:
    std::mutex mutex_;
    _XDisplay* display_ = nullptr;
    unsigned long activeWindow_ = 0;
    unsigned long wmState_ = 0;
    unsigned long fullscreen_ = 0;
};

} // namespace Platform

#pragma once

#include <mutex>

#include "AppCore/DesktopWatching.h"

struct _XDisplay;

namespace Platform {

// The session's idle time from the X server's screen-saver extension, over an X connection of
// its own (the display `DISPLAY` names). Any thread, one call at a time.
class X11IdleTimeSource final : public AppCore::IdleTimeSource {
public:
    // Throws std::runtime_error when the display cannot be opened or lacks the extension.
    X11IdleTimeSource();
    ~X11IdleTimeSource() override;
    X11IdleTimeSource(const X11IdleTimeSource&) = delete;
    X11IdleTimeSource& operator=(const X11IdleTimeSource&) = delete;

    double idleSeconds() override;

private:
    std::mutex mutex_;
    _XDisplay* display_ = nullptr;
};

} // namespace Platform

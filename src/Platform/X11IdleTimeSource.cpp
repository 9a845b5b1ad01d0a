#include "Platform/X11IdleTimeSource.h"

#include <stdexcept>

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

#include "Platform/X11ErrorTrap.h"

namespace Platform {

X11IdleTimeSource::X11IdleTimeSource()
{
    display_ = XOpenDisplay(nullptr);
    if (display_ == nullptr) {
        throw std::runtime_error("cannot open the X display");
    }
    int eventBase = 0;
    int errorBase = 0;
    if (!XScreenSaverQueryExtension(display_, &eventBase, &errorBase)) {
        XCloseDisplay(display_);
        throw std::runtime_error("the X server has no screen-saver extension");
    }
    X11ErrorTrap::watch(display_);
}

X11IdleTimeSource::~X11IdleTimeSource()
{
    X11ErrorTrap::unwatch(display_);
    XCloseDisplay(display_);
}

double X11IdleTimeSource::idleSeconds()
{
    const std::lock_guard lock(mutex_);
    XScreenSaverInfo info {};
    if (!XScreenSaverQueryInfo(display_, DefaultRootWindow(display_), &info)) {
        return 0;
    }
    return static_cast<double>(info.idle) / 1000.0;
}

} // namespace Platform

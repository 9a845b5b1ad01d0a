#include "Platform/X11ActiveWindowProbe.h"

#include <stdexcept>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include "Platform/X11ErrorTrap.h"

namespace Platform {

namespace {

// The atoms or windows of a 32-bit property; empty when it is missing.
std::vector<unsigned long> readLongs(Display* display, Window window, Atom property, Atom type)
{
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> values;
    if (XGetWindowProperty(
            display, window, property, 0, 1024, False, type, &actualType, &format, &count, &remaining, &data)
            == Success
        && data != nullptr) {
        if (actualType == type && format == 32) {
            const auto* longs = reinterpret_cast<const unsigned long*>(data);
            values.assign(longs, longs + count);
        }
        XFree(data);
    }
    return values;
}

} // namespace

X11ActiveWindowProbe::X11ActiveWindowProbe()
{
    display_ = XOpenDisplay(nullptr);
    if (display_ == nullptr) {
        throw std::runtime_error("cannot open the X display");
    }
    X11ErrorTrap::watch(display_);
    activeWindow_ = XInternAtom(display_, "_NET_ACTIVE_WINDOW", False);
    wmState_ = XInternAtom(display_, "_NET_WM_STATE", False);
    fullscreen_ = XInternAtom(display_, "_NET_WM_STATE_FULLSCREEN", False);
}

X11ActiveWindowProbe::~X11ActiveWindowProbe()
{
    X11ErrorTrap::unwatch(display_);
    XCloseDisplay(display_);
}

std::optional<AppCore::ActiveWindowReading> X11ActiveWindowProbe::readActiveWindow()
{
    const std::lock_guard lock(mutex_);
    const Window root = DefaultRootWindow(display_);
    const auto active = readLongs(display_, root, activeWindow_, XA_WINDOW);
    if (active.empty() || active.front() == None) {
        return std::nullopt;
    }
    const Window window = active.front();
    AppCore::ActiveWindowReading reading;
    for (const auto atom : readLongs(display_, window, wmState_, XA_ATOM)) {
        reading.statedFullscreen = reading.statedFullscreen || atom == fullscreen_;
    }
    Window geometryRoot = None;
    int x = 0;
    int y = 0;
    unsigned width = 0;
    unsigned height = 0;
    unsigned border = 0;
    unsigned depth = 0;
    Window child = None;
    int rootX = 0;
    int rootY = 0;
    const bool read = XGetGeometry(display_, window, &geometryRoot, &x, &y, &width, &height, &border, &depth)
        && XTranslateCoordinates(display_, window, root, 0, 0, &rootX, &rootY, &child);
    if (X11ErrorTrap::syncAndTakeLastError(display_) != 0 || !read) {
        return std::nullopt;
    }
    reading.frame = { static_cast<double>(rootX), static_cast<double>(rootY), static_cast<double>(width),
        static_cast<double>(height) };
    return reading;
}

} // namespace Platform

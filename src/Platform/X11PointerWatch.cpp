#include "Platform/X11PointerWatch.h"

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

#include "Platform/X11ErrorTrap.h"

#include <utility>

namespace Platform {

struct X11PointerWatch::Connection {
    Display* display = nullptr;
    int xinputOpcode = -1;

    ~Connection()
    {
        if (display != nullptr) {
            X11ErrorTrap::unwatch(display);
            XCloseDisplay(display);
        }
    }
};

X11PointerWatch::X11PointerWatch()
{
    auto connection = std::make_unique<Connection>();
    connection->display = XOpenDisplay(nullptr);
    if (connection->display == nullptr) {
        return;
    }
    Display* display = connection->display;
    X11ErrorTrap::watch(display);
    int event = 0;
    int error = 0;
    // 2.1 or later: raw events come whatever grabs other clients hold.
    int major = 2;
    int minor = 2;
    if (!XQueryExtension(display, "XInputExtension", &connection->xinputOpcode, &event, &error)
        || XIQueryVersion(display, &major, &minor) != Success || (major == 2 && minor < 1)) {
        return;
    }
    connection_ = std::move(connection);
}

X11PointerWatch::~X11PointerWatch() = default;

void X11PointerWatch::listen(bool on)
{
    Display* display = connection_->display;
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    if (on) {
        XISetMask(bits, XI_RawMotion);
    }
    XIEventMask mask { XIAllMasterDevices, static_cast<int>(sizeof bits), bits };
    XISelectEvents(display, DefaultRootWindow(display), &mask, 1);
    XFlush(display);
    listening_ = on;
}

bool X11PointerWatch::readEvents()
{
    Display* display = connection_->display;
    bool moved = false;
    // QueuedAfterReading reads what the socket holds without blocking and without a round trip.
    while (XEventsQueued(display, QueuedAfterReading) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        moved = moved
            || (event.xcookie.type == GenericEvent && event.xcookie.extension == connection_->xinputOpcode
                && event.xcookie.evtype == XI_RawMotion);
    }
    return moved;
}

bool X11PointerWatch::takeMotion()
{
    if (!connection_) {
        return true;
    }
    const bool read = readEvents();
    const bool moved = std::exchange(pending_, false) || read;
    if (listening_) {
        return moved;
    }
    listen(true);
    return true;
}

std::optional<X11PointerWatch::Position> X11PointerWatch::pointerPosition()
{
    if (!connection_) {
        return std::nullopt;
    }
    Display* display = connection_->display;
    Window root = None;
    Window child = None;
    Position at;
    int windowX = 0;
    int windowY = 0;
    unsigned int buttons = 0;
    if (!XQueryPointer(
            display, DefaultRootWindow(display), &root, &child, &at.x, &at.y, &windowX, &windowY, &buttons)) {
        return std::nullopt;
    }
    return at;
}

bool X11PointerWatch::motionPending()
{
    if (!connection_ || !listening_) {
        return false;
    }
    pending_ = readEvents() || pending_;
    return pending_;
}

int X11PointerWatch::fileDescriptor() const
{
    return connection_ ? ConnectionNumber(connection_->display) : -1;
}

void X11PointerWatch::stopListening()
{
    if (!connection_ || !listening_) {
        return;
    }
    listen(false);
    readEvents();
    pending_ = false;
}

} // namespace Platform

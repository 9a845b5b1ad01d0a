#include "Platform/X11CompositorWatch.h"

#include <string>

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include "Platform/X11ErrorTrap.h"

namespace Platform {

struct X11CompositorWatch::Connection {
    Display* display = nullptr;
    Atom selection = None;

    ~Connection()
    {
        if (display != nullptr) {
            X11ErrorTrap::unwatch(display);
            XCloseDisplay(display);
        }
    }

    bool ownerPresent() const { return XGetSelectionOwner(display, selection) != None; }
};

X11CompositorWatch::X11CompositorWatch()
{
    auto connection = std::make_unique<Connection>();
    connection->display = XOpenDisplay(nullptr);
    if (connection->display == nullptr) {
        return;
    }
    X11ErrorTrap::watch(connection->display);
    int eventBase = 0;
    int errorBase = 0;
    if (!XFixesQueryExtension(connection->display, &eventBase, &errorBase)) {
        return;
    }
    const std::string name = "_NET_WM_CM_S" + std::to_string(DefaultScreen(connection->display));
    connection->selection = XInternAtom(connection->display, name.c_str(), False);
    // Selected before the first read, so that no change falls between the two.
    XFixesSelectSelectionInput(connection->display, DefaultRootWindow(connection->display), connection->selection,
        XFixesSetSelectionOwnerNotifyMask | XFixesSelectionWindowDestroyNotifyMask
            | XFixesSelectionClientCloseNotifyMask);
    composited_ = connection->ownerPresent();
    connection_ = std::move(connection);
}

X11CompositorWatch::~X11CompositorWatch() = default;

int X11CompositorWatch::fileDescriptor() const
{
    return connection_ ? ConnectionNumber(connection_->display) : -1;
}

bool X11CompositorWatch::update()
{
    if (!connection_) {
        return false;
    }
    Display* display = connection_->display;
    const bool before = composited_;
    // The events say that something happened; the owner says what holds now. The owner's round
    // trip may queue further events, which the socket will not announce again: read until none.
    while (XPending(display) > 0) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
        }
        composited_ = connection_->ownerPresent();
    }
    const bool changed = composited_ != before;
    return changed;
}

} // namespace Platform

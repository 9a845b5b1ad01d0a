#include "Platform/X11DesktopWindows.h"

#include <optional>

#include <QWindow>

#include "Platform/FloatingPanels.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace Platform::X11DesktopWindows {
namespace {

std::optional<unsigned long> cardinal(Display* display, Window window, const char* name)
{
    Atom actualType = None;
    int actualFormat = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    std::optional<unsigned long> value;
    if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 1, False, XA_CARDINAL, &actualType,
            &actualFormat, &count, &remaining, &data)
            == Success
        && data != nullptr && actualFormat == 32 && count == 1) {
        value = *reinterpret_cast<const unsigned long*>(data);
    }
    if (data != nullptr) {
        XFree(data);
    }
    return value;
}

} // namespace

bool isOnCurrentDesktop(QWindow& window)
{
    Display* display = FloatingPanels::display();
    if (display == nullptr || window.handle() == nullptr) {
        return true;
    }
    const auto id = static_cast<Window>(window.winId());
    const auto desktop = cardinal(display, id, "_NET_WM_DESKTOP");
    const auto current = cardinal(display, DefaultRootWindow(display), "_NET_CURRENT_DESKTOP");
    if (!desktop || !current) {
        return true;
    }
    return *desktop == 0xFFFFFFFFUL || *desktop == *current;
}

void setAbove(QWindow& window, bool above)
{
    Display* display = FloatingPanels::display();
    if (display == nullptr || window.handle() == nullptr) {
        return;
    }
    constexpr long stateRemove = 0;
    constexpr long stateAdd = 1;
    constexpr long sourcePager = 2;
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = static_cast<Window>(window.winId());
    event.xclient.message_type = XInternAtom(display, "_NET_WM_STATE", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = above ? stateAdd : stateRemove;
    event.xclient.data.l[1] = static_cast<long>(XInternAtom(display, "_NET_WM_STATE_ABOVE", False));
    event.xclient.data.l[2] = 0;
    event.xclient.data.l[3] = sourcePager;
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(display);
}

} // namespace Platform::X11DesktopWindows

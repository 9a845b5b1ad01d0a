#include "Platform/X11PanelTraits.h"

#include <algorithm>
#include <iterator>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>

namespace Platform::X11PanelTraits {

namespace {

constexpr long allDesktops = 0xFFFFFFFF;
// EWMH's source indication for requests a pager or the user makes; window managers (openbox
// among them) honour stacking requests only from that source.
constexpr long sourcePager = 2;
constexpr long stateAdd = 1;

Atom atom(Display* display, const char* name)
{
    return XInternAtom(display, name, False);
}

const char* const panelStates[]
    = { "_NET_WM_STATE_ABOVE", "_NET_WM_STATE_STICKY", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER" };

// Asks for every atom that showing a panel uses in one round trip: Xlib keeps the answers in the
// display's atom cache, where each later `atom` finds its own instead of asking the server.
void internShowingAtoms(Display* display)
{
    char* names[] = { const_cast<char*>("WM_TAKE_FOCUS"), const_cast<char*>("_NET_WM_DESKTOP"),
        const_cast<char*>("_NET_WM_STATE"), const_cast<char*>(panelStates[0]), const_cast<char*>(panelStates[1]),
        const_cast<char*>(panelStates[2]), const_cast<char*>(panelStates[3]),
        const_cast<char*>("_NET_RESTACK_WINDOW"), const_cast<char*>("_NET_SUPPORTED") };
    Atom atoms[std::size(names)] = {};
    XInternAtoms(display, names, static_cast<int>(std::size(names)), False, atoms);
}

// The 32-bit items of a property (as Xlib hands them: one long each).
std::vector<unsigned long> longProperty(Display* display, Window window, Atom property, Atom type)
{
    Atom actualType = None;
    int actualFormat = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> values;
    if (XGetWindowProperty(
            display, window, property, 0, 4096, False, type, &actualType, &actualFormat, &count, &remaining, &data)
            == Success
        && data != nullptr && actualFormat == 32 && actualType == type) {
        const auto* items = reinterpret_cast<const unsigned long*>(data);
        values.assign(items, items + count);
    }
    if (data != nullptr) {
        XFree(data);
    }
    return values;
}

std::string atomName(Display* display, Atom value)
{
    char* name = XGetAtomName(display, value);
    if (name == nullptr) {
        return {};
    }
    std::string text(name);
    XFree(name);
    return text;
}

void sendToRoot(Display* display, Window window, Atom type, long d0, long d1, long d2, long d3)
{
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = type;
    event.xclient.format = 32;
    event.xclient.data.l[0] = d0;
    event.xclient.data.l[1] = d1;
    event.xclient.data.l[2] = d2;
    event.xclient.data.l[3] = d3;
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
}

bool windowManagerSupports(Display* display, Atom feature)
{
    const auto supported = longProperty(display, DefaultRootWindow(display), atom(display, "_NET_SUPPORTED"), XA_ATOM);
    return std::find(supported.begin(), supported.end(), feature) != supported.end();
}

void setRegion(Display* display, Window window, int kind, const std::optional<std::vector<PixelRect>>& rects,
    Sending sending = Sending::now)
{
    if (!rects) {
        XShapeCombineMask(display, window, kind, 0, 0, None, ShapeSet);
        if (sending == Sending::now) {
            XFlush(display);
        }
        return;
    }
    std::vector<XRectangle> shape;
    shape.reserve(rects->size());
    for (const auto& rect : *rects) {
        if (rect.width > 0 && rect.height > 0) {
            shape.push_back({ static_cast<short>(rect.x), static_cast<short>(rect.y),
                static_cast<unsigned short>(rect.width), static_cast<unsigned short>(rect.height) });
        }
    }
    // Rows given top to bottom, each one band: YXBanded lets the server take them as they are.
    XShapeCombineRectangles(
        display, window, kind, 0, 0, shape.data(), static_cast<int>(shape.size()), ShapeSet, YXBanded);
    if (sending == Sending::now) {
        XFlush(display);
    }
}

std::vector<PixelRect> region(Display* display, Window window, int kind)
{
    int count = 0;
    int ordering = 0;
    XRectangle* rects = XShapeGetRectangles(display, window, kind, &count, &ordering);
    std::vector<PixelRect> result;
    for (int index = 0; index < count; ++index) {
        result.push_back({ rects[index].x, rects[index].y, rects[index].width, rects[index].height });
    }
    if (rects != nullptr) {
        XFree(rects);
    }
    return result;
}

} // namespace

void applyBeforeMapping(Display* display, Window window)
{
    internShowingAtoms(display);
    XWMHints* existing = XGetWMHints(display, window);
    XWMHints hints {};
    if (existing != nullptr) {
        hints = *existing;
        XFree(existing);
    }
    hints.flags |= InputHint;
    hints.input = False;
    XSetWMHints(display, window, &hints);

    // Without WM_TAKE_FOCUS and with the input hint false the window follows ICCCM's "no input"
    // model: a window manager has no way to hand it the focus.
    Atom* protocols = nullptr;
    int count = 0;
    if (XGetWMProtocols(display, window, &protocols, &count) != 0) {
        const Atom takeFocus = atom(display, "WM_TAKE_FOCUS");
        std::vector<Atom> kept;
        for (int index = 0; index < count; ++index) {
            if (protocols[index] != takeFocus) {
                kept.push_back(protocols[index]);
            }
        }
        XFree(protocols);
        XSetWMProtocols(display, window, kept.data(), static_cast<int>(kept.size()));
    }

    // No background: an area the window gains in a resize keeps what the screen showed until the
    // window paints it, rather than being filled black first.
    XSetWindowBackgroundPixmap(display, window, None);

    long desktop = allDesktops;
    XChangeProperty(display, window, atom(display, "_NET_WM_DESKTOP"), XA_CARDINAL, 32, PropModeReplace,
        reinterpret_cast<unsigned char*>(&desktop), 1);

    const Atom stateProperty = atom(display, "_NET_WM_STATE");
    auto states = longProperty(display, window, stateProperty, XA_ATOM);
    for (const char* name : panelStates) {
        const Atom state = atom(display, name);
        if (std::find(states.begin(), states.end(), state) == states.end()) {
            states.push_back(state);
        }
    }
    XChangeProperty(display, window, stateProperty, XA_ATOM, 32, PropModeReplace,
        reinterpret_cast<unsigned char*>(states.data()), static_cast<int>(states.size()));
    XFlush(display);
}

void askAfterMapping(Display* display, Window window)
{
    const Atom stateProperty = atom(display, "_NET_WM_STATE");
    sendToRoot(display, window, stateProperty, stateAdd, static_cast<long>(atom(display, panelStates[0])),
        static_cast<long>(atom(display, panelStates[1])), sourcePager);
    sendToRoot(display, window, stateProperty, stateAdd, static_cast<long>(atom(display, panelStates[2])),
        static_cast<long>(atom(display, panelStates[3])), sourcePager);
    sendToRoot(display, window, atom(display, "_NET_WM_DESKTOP"), allDesktops, sourcePager, 0, 0);
    XFlush(display);
}

bool restackingSupported(Display* display)
{
    return windowManagerSupports(display, atom(display, "_NET_RESTACK_WINDOW"));
}

void restack(Display* display, const std::vector<Window>& bottomToTop, bool throughWindowManager)
{
    if (bottomToTop.empty()) {
        return;
    }
    if (throughWindowManager) {
        const Atom restackWindow = atom(display, "_NET_RESTACK_WINDOW");
        // The lowest goes to the top of its layer; each next one right above the one before.
        Window below = None;
        for (const Window window : bottomToTop) {
            sendToRoot(display, window, restackWindow, sourcePager, static_cast<long>(below), Above, 0);
            below = window;
        }
    } else {
        for (const Window window : bottomToTop) {
            XRaiseWindow(display, window);
        }
    }
    XFlush(display);
}

void setInputRegion(Display* display, Window window, const std::optional<std::vector<PixelRect>>& rects)
{
    setRegion(display, window, ShapeInput, rects);
}

void setBoundingRegion(
    Display* display, Window window, const std::optional<std::vector<PixelRect>>& rects, Sending sending)
{
    setRegion(display, window, ShapeBounding, rects, sending);
}

ReadBack readBack(Display* display, Window window)
{
    ReadBack result;
    if (XWMHints* hints = XGetWMHints(display, window)) {
        if ((hints->flags & InputHint) != 0) {
            result.inputHint = hints->input != False;
        }
        XFree(hints);
    }
    for (const auto state : longProperty(display, window, atom(display, "_NET_WM_STATE"), XA_ATOM)) {
        result.states.push_back(atomName(display, state));
    }
    const auto desktop = longProperty(display, window, atom(display, "_NET_WM_DESKTOP"), XA_CARDINAL);
    if (!desktop.empty()) {
        result.desktop = static_cast<std::uint32_t>(desktop.front());
    }
    for (const auto protocol : longProperty(display, window, atom(display, "WM_PROTOCOLS"), XA_ATOM)) {
        result.protocols.push_back(atomName(display, protocol));
    }
    XWindowAttributes attributes {};
    if (XGetWindowAttributes(display, window, &attributes) != 0) {
        result.viewable = attributes.map_state == IsViewable;
    }
    return result;
}

std::vector<PixelRect> inputRegion(Display* display, Window window)
{
    return region(display, window, ShapeInput);
}

std::vector<PixelRect> boundingRegion(Display* display, Window window)
{
    return region(display, window, ShapeBounding);
}

} // namespace Platform::X11PanelTraits

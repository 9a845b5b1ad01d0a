#include "GhostWindowTestTools.h"

#include <algorithm>
#include <bit>
#include <memory>

#include <dlfcn.h>
#include <stdexcept>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/shape.h>
#include <X11/keysym.h>

#include "Platform/X11ErrorTrap.h"

namespace PlatformTests::GhostX11 {

namespace {

// A connection of its own for each reading. The windows read are other programs', which may
// close them at any moment: an error about a window that is gone is recorded (and the reading
// comes back empty) instead of ending the test's process, as Xlib's default handler would.
struct Connection {
    Display* display = XOpenDisplay(nullptr);
    Connection()
    {
        if (display == nullptr) {
            throw std::runtime_error("no X display");
        }
        Platform::X11ErrorTrap::watch(display);
    }
    ~Connection()
    {
        // Every error of this connection's requests is in before it leaves the trap.
        XSync(display, False);
        Platform::X11ErrorTrap::unwatch(display);
        XCloseDisplay(display);
    }
    Atom atom(const char* name) const { return XInternAtom(display, name, False); }
    ::Window root() const { return DefaultRootWindow(display); }
};

std::vector<unsigned long> cardinals(const Connection& x, ::Window window, const char* property, Atom type)
{
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> values;
    if (XGetWindowProperty(
            x.display, window, x.atom(property), 0, 4096, False, type, &actualType, &format, &count, &remaining, &data)
            == Success
        && data != nullptr && format == 32) {
        const auto* items = reinterpret_cast<const unsigned long*>(data);
        values.assign(items, items + count);
    }
    if (data != nullptr) {
        XFree(data);
    }
    return values;
}

void rootMessage(const Connection& x, ::Window window, const char* type, long d0, long d1 = 0)
{
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = x.atom(type);
    event.xclient.format = 32;
    event.xclient.data.l[0] = d0;
    event.xclient.data.l[1] = d1;
    XSendEvent(x.display, x.root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XSync(x.display, False);
}

} // namespace

std::vector<Window> clientStacking()
{
    Connection x;
    return cardinals(x, x.root(), "_NET_CLIENT_LIST_STACKING", XA_WINDOW);
}

std::vector<Window> windowsOfProcess(long processId)
{
    Connection x;
    std::vector<Window> found;
    for (const auto window : cardinals(x, x.root(), "_NET_CLIENT_LIST_STACKING", XA_WINDOW)) {
        const auto pid = cardinals(x, window, "_NET_WM_PID", XA_CARDINAL);
        if (!pid.empty() && static_cast<long>(pid.front()) == processId) {
            found.push_back(window);
        }
    }
    return found;
}

Geometry geometry(Window window)
{
    Connection x;
    XWindowAttributes attributes {};
    XGetWindowAttributes(x.display, window, &attributes);
    int rootX = 0;
    int rootY = 0;
    ::Window child = 0;
    XTranslateCoordinates(x.display, window, x.root(), 0, 0, &rootX, &rootY, &child);
    return { rootX, rootY, attributes.width, attributes.height };
}

Window topLevelUnderPointer()
{
    Connection x;
    ::Window root = 0;
    ::Window child = 0;
    int rootX = 0;
    int rootY = 0;
    int winX = 0;
    int winY = 0;
    unsigned mask = 0;
    XQueryPointer(x.display, x.root(), &root, &child, &rootX, &rootY, &winX, &winY, &mask);
    return child;
}

Window topLevelOf(Window window)
{
    Connection x;
    ::Window current = window;
    for (int depth = 0; depth < 16; ++depth) {
        ::Window root = 0;
        ::Window parent = 0;
        ::Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(x.display, current, &root, &parent, &children, &count)) {
            return 0;
        }
        if (children != nullptr) {
            XFree(children);
        }
        if (parent == root || parent == 0) {
            return current;
        }
        current = parent;
    }
    return current;
}

Window inputFocus()
{
    Connection x;
    ::Window focus = None;
    int revert = 0;
    XGetInputFocus(x.display, &focus, &revert);
    return focus;
}

Window activeWindow()
{
    Connection x;
    const auto values = cardinals(x, x.root(), "_NET_ACTIVE_WINDOW", XA_WINDOW);
    return values.empty() ? 0 : values.front();
}

Platform::X11PanelTraits::ReadBack readBack(Window window)
{
    Connection x;
    return Platform::X11PanelTraits::readBack(x.display, window);
}

std::vector<Platform::X11PanelTraits::PixelRect> inputRegion(Window window)
{
    Connection x;
    return Platform::X11PanelTraits::inputRegion(x.display, window);
}

std::vector<Platform::X11PanelTraits::PixelRect> boundingRegion(Window window)
{
    Connection x;
    return Platform::X11PanelTraits::boundingRegion(x.display, window);
}

void setDesktopCount(int count)
{
    Connection x;
    rootMessage(x, x.root(), "_NET_NUMBER_OF_DESKTOPS", count);
}

void switchToDesktop(int index)
{
    Connection x;
    rootMessage(x, x.root(), "_NET_CURRENT_DESKTOP", index, CurrentTime);
}

int currentDesktop()
{
    Connection x;
    const auto values = cardinals(x, x.root(), "_NET_CURRENT_DESKTOP", XA_CARDINAL);
    return values.empty() ? -1 : static_cast<int>(values.front());
}

void offerFocus(Window window)
{
    Connection x;
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = x.atom("WM_PROTOCOLS");
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(x.atom("WM_TAKE_FOCUS"));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(x.display, window, False, NoEventMask, &event);
    XSync(x.display, False);
}

void movePointer(int px, int py)
{
    Connection x;
    XTestFakeMotionEvent(x.display, -1, px, py, CurrentTime);
    XSync(x.display, False);
}

void click(int px, int py, int button, bool control)
{
    Connection x;
    const KeyCode controlKey = XKeysymToKeycode(x.display, XK_Control_L);
    XTestFakeMotionEvent(x.display, -1, px, py, CurrentTime);
    if (control) {
        XTestFakeKeyEvent(x.display, controlKey, True, CurrentTime);
    }
    XTestFakeButtonEvent(x.display, static_cast<unsigned>(button), True, CurrentTime);
    XTestFakeButtonEvent(x.display, static_cast<unsigned>(button), False, CurrentTime);
    if (control) {
        XTestFakeKeyEvent(x.display, controlKey, False, CurrentTime);
    }
    XSync(x.display, False);
}

void clicks(int px, int py, int count, unsigned long apartMilliseconds)
{
    Connection x;
    XTestFakeMotionEvent(x.display, -1, px, py, CurrentTime);
    for (int click = 0; click < count; ++click) {
        XTestFakeButtonEvent(x.display, 1, True, click == 0 ? CurrentTime : apartMilliseconds);
        XTestFakeButtonEvent(x.display, 1, False, CurrentTime);
    }
    XSync(x.display, False);
}

Screenshot screenshot()
{
    Connection x;
    XWindowAttributes attributes {};
    XGetWindowAttributes(x.display, x.root(), &attributes);
    XImage* image = XGetImage(x.display, x.root(), 0, 0, static_cast<unsigned>(attributes.width),
        static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (image == nullptr) {
        throw std::runtime_error("no image of the root window");
    }
    Screenshot shot { attributes.width, attributes.height, {} };
    shot.pixels.resize(static_cast<std::size_t>(shot.width) * shot.height);
    // A 24-bit desktop comes as 32-bit pixels, here in this machine's byte order: read row by
    // row rather than a call for each pixel.
    const bool plain = image->bits_per_pixel == 32 && image->red_mask == 0xFF0000 && image->green_mask == 0xFF00
        && image->blue_mask == 0xFF
        && image->byte_order == (std::endian::native == std::endian::little ? LSBFirst : MSBFirst);
    for (int y = 0; y < shot.height; ++y) {
        auto* row = shot.pixels.data() + static_cast<std::size_t>(y) * shot.width;
        if (plain) {
            const auto* from = reinterpret_cast<const std::uint32_t*>(image->data + static_cast<std::size_t>(y) * image->bytes_per_line);
            for (int xx = 0; xx < shot.width; ++xx) {
                row[xx] = from[xx] & 0xFFFFFF;
            }
            continue;
        }
        for (int xx = 0; xx < shot.width; ++xx) {
            row[xx] = static_cast<std::uint32_t>(XGetPixel(image, xx, y) & 0xFFFFFF);
        }
    }
    XDestroyImage(image);
    return shot;
}

namespace {

// libXdamage's calls and event, loaded from its library (the desktop's OpenGL brings it; its
// headers are not installed): the report level of one event per damaged rectangle.
using DamageHandle = XID;
struct DamageNotifyEvent {
    int type;
    unsigned long serial;
    Bool send_event;
    Display* display;
    Drawable drawable;
    DamageHandle damage;
    int level;
    Bool more;
    Time timestamp;
    XRectangle area;
    XRectangle geometry;
};
constexpr int damageReportRawRectangles = 0;

struct DamageLibrary {
    void* handle = ::dlopen("libXdamage.so.1", RTLD_NOW | RTLD_LOCAL);
    Bool (*queryExtension)(Display*, int*, int*) = nullptr;
    DamageHandle (*create)(Display*, Drawable, int) = nullptr;
    void (*destroy)(Display*, DamageHandle) = nullptr;
    DamageLibrary()
    {
        if (handle == nullptr) {
            throw std::runtime_error("libXdamage.so.1 cannot be loaded");
        }
        queryExtension = reinterpret_cast<decltype(queryExtension)>(::dlsym(handle, "XDamageQueryExtension"));
        create = reinterpret_cast<decltype(create)>(::dlsym(handle, "XDamageCreate"));
        destroy = reinterpret_cast<decltype(destroy)>(::dlsym(handle, "XDamageDestroy"));
        if (queryExtension == nullptr || create == nullptr || destroy == nullptr) {
            throw std::runtime_error("libXdamage.so.1 lacks its calls");
        }
    }
};

const DamageLibrary& damageLibrary()
{
    static const DamageLibrary library;
    return library;
}

} // namespace

struct WindowReports::State {
    Connection x;
    ::Window window = 0;
    DamageHandle damage = 0;
    int damageEvents = 0;
    int shapeEvents = 0;
};

WindowReports::WindowReports(Window window)
    : state_(new State)
{
    state_->window = window;
    int errors = 0;
    if (!damageLibrary().queryExtension(state_->x.display, &state_->damageEvents, &errors)) {
        delete state_;
        throw std::runtime_error("the X server has no DAMAGE extension");
    }
    if (!XShapeQueryExtension(state_->x.display, &state_->shapeEvents, &errors)) {
        delete state_;
        throw std::runtime_error("the X server has no SHAPE extension");
    }
    state_->damage = damageLibrary().create(state_->x.display, window, damageReportRawRectangles);
    XShapeSelectInput(state_->x.display, window, ShapeNotifyMask);
    XSync(state_->x.display, False);
    take();
}

WindowReports::~WindowReports()
{
    damageLibrary().destroy(state_->x.display, state_->damage);
    XSync(state_->x.display, False);
    delete state_;
}

WindowReports::Counts WindowReports::take()
{
    Counts counts;
    counts.left = counts.top = 1 << 30;
    XSync(state_->x.display, False);
    while (XPending(state_->x.display) > 0) {
        XEvent event;
        XNextEvent(state_->x.display, &event);
        if (event.type == state_->damageEvents) {
            const auto& notice = reinterpret_cast<const DamageNotifyEvent&>(event);
            ++counts.damage;
            counts.damagedPixels += long(notice.area.width) * notice.area.height;
            counts.left = std::min(counts.left, int(notice.area.x));
            counts.top = std::min(counts.top, int(notice.area.y));
            counts.right = std::max(counts.right, notice.area.x + notice.area.width);
            counts.bottom = std::max(counts.bottom, notice.area.y + notice.area.height);
        } else if (event.type == state_->shapeEvents) {
            ++counts.shapes;
        }
    }
    if (counts.damage == 0) {
        counts.left = counts.top = 0;
    }
    return counts;
}

} // namespace PlatformTests::GhostX11

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct _XDisplay;

namespace Platform::X11PanelTraits {

// The X11 side of our floating panels, on the display connection of the toolkit that made the
// window (so that every request is ordered after the window's creation). Neither Qt nor Xlib
// types in this header: the display is Xlib's `Display`, windows are X window ids.

using Window = unsigned long;

// A rectangle in the window's pixels.
struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const PixelRect&) const = default;
};

// Before the window is mapped: WM_HINTS input false, WM_TAKE_FOCUS left out of WM_PROTOCOLS (so a
// window manager never offers the focus), on every desktop (_NET_WM_DESKTOP 0xFFFFFFFF) and
// _NET_WM_STATE with above, sticky, skip taskbar and skip pager beside whatever it holds.
void applyBeforeMapping(_XDisplay* display, Window window);

// After mapping: the same states and the desktop asked of the window manager again, through
// client messages to the root window, since the window manager owns them once the window is
// managed (and the toolkit rewrote _NET_WM_STATE when it mapped).
void askAfterMapping(_XDisplay* display, Window window);

// Our panels from bottom to top, each raised above the one before: _NET_RESTACK_WINDOW when
// `throughWindowManager` (the window manager's answer, `restackingSupported`), else a raise of
// each in that order.
void restack(_XDisplay* display, const std::vector<Window>& bottomToTop, bool throughWindowManager);
// Whether the window manager lists _NET_RESTACK_WINDOW in _NET_SUPPORTED (one round trip). Asked
// before a window is mapped: a window manager taking in a window just mapped holds the server,
// and a read then waits for it.
bool restackingSupported(_XDisplay* display);

// The input region (XShape ShapeInput): the given rectangles, or the whole window for none.
void setInputRegion(_XDisplay* display, Window window, const std::optional<std::vector<PixelRect>>& rects);
// Whether a request goes to the server at once, or waits on the connection for the next request
// that is sent (one write for both).
enum class Sending { now, withTheNextFlush };
// The bounding shape (XShape ShapeBounding): the given rectangles, or the whole window for none.
void setBoundingRegion(_XDisplay* display, Window window, const std::optional<std::vector<PixelRect>>& rects,
    Sending sending = Sending::now);

// What the window holds now, as the window manager left it.
struct ReadBack {
    std::optional<bool> inputHint; // WM_HINTS input, when the hint is set
    std::vector<std::string> states; // _NET_WM_STATE atom names
    std::optional<std::uint32_t> desktop; // _NET_WM_DESKTOP
    std::vector<std::string> protocols; // WM_PROTOCOLS atom names
    bool viewable = false; // mapped, with every ancestor mapped
};
ReadBack readBack(_XDisplay* display, Window window);

// The rectangles of a window's shape, in the window's pixels.
std::vector<PixelRect> inputRegion(_XDisplay* display, Window window);
std::vector<PixelRect> boundingRegion(_XDisplay* display, Window window);

} // namespace Platform::X11PanelTraits

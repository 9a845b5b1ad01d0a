#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/X11PanelTraits.h"

namespace PlatformTests {

// What the ghost window's tests ask of the X server, on a display connection of their own.
// Neither Qt nor Xlib types here: the tests include Qt, and Xlib's macros clash with it.
namespace GhostX11 {

using Window = unsigned long;

// _NET_CLIENT_LIST_STACKING, bottom to top.
std::vector<Window> clientStacking();
Window inputFocus();
Window activeWindow();
Platform::X11PanelTraits::ReadBack readBack(Window window);
std::vector<Platform::X11PanelTraits::PixelRect> inputRegion(Window window);
std::vector<Platform::X11PanelTraits::PixelRect> boundingRegion(Window window);

// The client windows (_NET_CLIENT_LIST_STACKING) whose _NET_WM_PID is `processId`, bottom to top.
std::vector<Window> windowsOfProcess(long processId);
// A window's rectangle in root coordinates.
struct Geometry {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};
Geometry geometry(Window window);
// The top-level window under the pointer (a child of the root: the window manager's frame of a
// client), as the server finds it for a click, input shapes included; 0 over the bare desktop.
Window topLevelUnderPointer();
// The top-level window that holds `window` (itself when it is one).
Window topLevelOf(Window window);

// Asks the window manager for `count` desktops and shows desktop `index` (EWMH client messages).
void setDesktopCount(int count);
void switchToDesktop(int index);
int currentDesktop();

// A WM_TAKE_FOCUS message to `window`, as a window manager would send it.
void offerFocus(Window window);

// An XTest click (press and release) at a root position; button 1 left, 3 right; with Control
// held when asked.
void click(int x, int y, int button = 1, bool control = false);
// `count` left clicks at a root position, `apartMilliseconds` apart by the X server's clock: the
// server itself waits between them, so a busy test process cannot spread them further apart.
void clicks(int x, int y, int count, unsigned long apartMilliseconds);
void movePointer(int x, int y);

// The root window's pixels (0xRRGGBB each, rows top to bottom).
struct Screenshot {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
    // How many pixels of the rectangle from (left, top) to (right, bottom), both included, are black.
    int blackPixels(int left, int top, int right, int bottom) const
    {
        int black = 0;
        for (int y = top; y <= bottom; ++y) {
            for (int x = left; x <= right; ++x) {
                black += at(x, y) == 0 ? 1 : 0;
            }
        }
        return black;
    }
};
Screenshot screenshot();

// What the X server reports of one window, on a display connection of its own: its DAMAGE, one
// report per damaged rectangle as a compositor gets them, and the changes of its shapes.
class WindowReports {
public:
    explicit WindowReports(Window window);
    ~WindowReports();
    WindowReports(const WindowReports&) = delete;
    WindowReports& operator=(const WindowReports&) = delete;

    struct Counts {
        int damage = 0; // damaged rectangles
        long damagedPixels = 0; // their areas added up
        int shapes = 0; // bounding or input shape changes
        // The union of the damaged rectangles, in the window's coordinates.
        int left = 0;
        int top = 0;
        int right = -1; // past the last column; right < left when nothing was damaged
        int bottom = -1;
    };
    // What came since the last call (or since made), once the server has handled every request
    // sent before it.
    Counts take();

private:
    struct State;
    State* state_;
};

} // namespace GhostX11

} // namespace PlatformTests

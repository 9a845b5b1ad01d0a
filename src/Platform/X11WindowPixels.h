#pragma once

#include <cstdint>
#include <vector>

#include "Platform/X11PanelTraits.h"

struct _XDisplay;
struct _XGC;

namespace Platform {

// Puts a picture of ours straight into one of our windows (XPutImage), on the display connection
// of the toolkit that made the window, so that it is ordered after the window's other requests
// (its shapes above all). A frame then costs one request that no reply is waited for: no toolkit
// backing store to clear and copy into, no round trip to know the server is done reading shared
// memory. The picture is 32-bit premultiplied ARGB in this machine's byte order, the window's
// size in its native pixels; Xlib converts it where the server keeps pixels otherwise. Made once
// the window exists, for that window only; main thread only.
class X11WindowPixels {
public:
    // Asks for the window's visual and depth (one round trip) and makes its graphics context.
    X11WindowPixels(_XDisplay* display, X11PanelTraits::Window window);
    ~X11WindowPixels();
    X11WindowPixels(const X11WindowPixels&) = delete;
    X11WindowPixels& operator=(const X11WindowPixels&) = delete;

    X11PanelTraits::Window window() const { return window_; }
    // False when the window could not be read (it is gone): put then does nothing.
    bool usable() const { return gc_ != nullptr; }

    // Puts `area` of the picture (`width` × `height` pixels, `bytesPerLine` bytes a row) at the same
    // place in the window and sends it; returns without waiting for the server.
    void put(const std::uint32_t* pixels, int width, int height, int bytesPerLine, const X11PanelTraits::PixelRect& area);
    // Sets the window's bounding shape to `rows`, sent with the next put (the shape first, so that
    // the pixels land inside it) or by flush, in the same write.
    void setBoundingRegion(const std::vector<X11PanelTraits::PixelRect>& rows);
    // Sends a bounding shape that no put has carried yet; nothing when there is none.
    void flush();

private:
    _XDisplay* display_;
    X11PanelTraits::Window window_;
    _XGC* gc_ = nullptr;
    void* visual_ = nullptr;
    int depth_ = 0;
    bool unsent_ = false;
};

} // namespace Platform

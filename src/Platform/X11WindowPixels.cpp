#include "Platform/X11WindowPixels.h"

#include <algorithm>
#include <bit>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace Platform {

X11WindowPixels::X11WindowPixels(Display* display, X11PanelTraits::Window window)
    : display_(display)
    , window_(window)
{
    if (display_ == nullptr || window_ == 0) {
        return;
    }
    XWindowAttributes attributes {};
    if (XGetWindowAttributes(display_, window_, &attributes) == 0) {
        return;
    }
    visual_ = attributes.visual;
    depth_ = attributes.depth;
    gc_ = XCreateGC(display_, window_, 0, nullptr);
}

X11WindowPixels::~X11WindowPixels()
{
    if (gc_ != nullptr) {
        XFreeGC(display_, gc_);
    }
}

void X11WindowPixels::put(
    const std::uint32_t* pixels, int width, int height, int bytesPerLine, const X11PanelTraits::PixelRect& area)
{
    const int left = std::max(area.x, 0);
    const int top = std::max(area.y, 0);
    const int right = std::min(area.x + area.width, width);
    const int bottom = std::min(area.y + area.height, height);
    if (gc_ == nullptr || pixels == nullptr || right <= left || bottom <= top) {
        return;
    }
    // An image over the picture's own memory: Xlib reads the area's rows from it, splits a
    // request that is too long and converts the pixels where the server's format differs.
    XImage* image = XCreateImage(display_, static_cast<Visual*>(visual_), static_cast<unsigned>(depth_), ZPixmap, 0,
        reinterpret_cast<char*>(const_cast<std::uint32_t*>(pixels)), static_cast<unsigned>(width),
        static_cast<unsigned>(height), 32, bytesPerLine);
    if (image == nullptr) {
        return;
    }
    // The picture's layout, not the server's: Xlib swaps or repacks when they differ.
    image->bits_per_pixel = 32;
    constexpr int nativeOrder = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
    image->byte_order = nativeOrder;
    image->bitmap_bit_order = nativeOrder;
    if (XInitImage(image) != 0) {
        XPutImage(display_, window_, gc_, image, left, top, left, top, static_cast<unsigned>(right - left),
            static_cast<unsigned>(bottom - top));
        XFlush(display_);
        unsent_ = false;
    }
    // The memory is the picture's.
    image->data = nullptr;
    XDestroyImage(image);
}

void X11WindowPixels::setBoundingRegion(const std::vector<X11PanelTraits::PixelRect>& rows)
{
    if (gc_ == nullptr) {
        return;
    }
    X11PanelTraits::setBoundingRegion(display_, window_, rows, X11PanelTraits::Sending::withTheNextFlush);
    unsent_ = true;
}

void X11WindowPixels::flush()
{
    if (unsent_) {
        XFlush(display_);
        unsent_ = false;
    }
}

} // namespace Platform

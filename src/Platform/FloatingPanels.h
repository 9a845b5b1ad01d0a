#pragma once

#include <optional>
#include <vector>

#include "Platform/X11PanelTraits.h"

class QWindow;

namespace Platform {

// The window traits every floating panel of ours shares, written once: a frameless tool window
// that stays on top and never takes the focus, shown without activation, on every desktop, out
// of task bars and pagers, and kept in its level's order among our other panels by our own
// restacking (the window manager puts them all in its above layer). Main thread only, with a
// QGuiApplication on the xcb platform; on another platform the X11 parts do nothing.
namespace FloatingPanels {

// Before the native window exists: the window flags and the show-without-activation property.
void prepare(QWindow& window);

// Creates the native window when it has none, applies the X11 traits before mapping, shows the
// window, asks the window manager for the desktop and states again, and restacks our shown
// panels (this one among them at `level`).
void show(QWindow& window, int level);

// A new level for a panel; a shown panel is restacked at once.
void setLevel(QWindow& window, int level);

// Hides the window and leaves it out of the stacking order from now on.
void hide(QWindow& window);

// The window's shapes in its native pixels; none means the whole window.
void setInputRegion(QWindow& window, const std::optional<std::vector<X11PanelTraits::PixelRect>>& rects);
void setBoundingRegion(QWindow& window, const std::optional<std::vector<X11PanelTraits::PixelRect>>& rects);

// Qt's own Xlib display (so our requests follow Qt's for the same window), or null off X11.
struct _XDisplay* display();

} // namespace FloatingPanels

} // namespace Platform

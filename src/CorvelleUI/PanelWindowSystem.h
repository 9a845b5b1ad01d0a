#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QRect>
#include <QRectF>

#include "CharacterKit/Geometry.h"

class QWindow;

namespace CorvelleUI {

// What the panels' real host needs of the window system, given by the application (on X11 the
// floating-panel traits, the coordinate conversion and the compositor check of Platform), so
// that this module stays free of X11. A member left empty falls back to plain Qt: flags only,
// QWindow::show and hide, no shapes, the primary screen's geometry for the conversion, and no
// compositor. Main thread only.
struct PanelWindowSystem {
    // Before the native window exists: flags and the show-without-activation property.
    std::function<void(QWindow&)> prepare;
    // Shows the window without activating it, at its level among our panels.
    std::function<void(QWindow&, int level)> show;
    std::function<void(QWindow&)> hide;
    // Shapes in the window's device pixels; none means the whole window.
    std::function<void(QWindow&, const std::optional<std::vector<QRect>>&)> setBoundingRegion;
    std::function<void(QWindow&, const std::optional<std::vector<QRect>>&)> setInputRegion;
    // From desktop coordinates (y up, origin at the main screen's bottom left) to Qt's screen
    // coordinates: the one conversion.
    std::function<QRectF(const CharacterKit::Rect&)> toScreen;
    // Whether windows get per-pixel alpha now (a compositor runs): only then a shadow is drawn.
    std::function<bool()> composited;
};

} // namespace CorvelleUI

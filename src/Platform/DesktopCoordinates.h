#pragma once

#include <QPointF>
#include <QRect>
#include <QRectF>

#include "CharacterKit/Geometry.h"

namespace Platform {

// The one conversion between Qt's screen coordinates (X11's: origin at the top left of the
// virtual desktop, y downwards, in Qt's logical pixels) and the desktop coordinates the character
// code works in (origin at the bottom left of the main screen, y upwards, in points).
class DesktopCoordinates {
public:
    // `mainScreen` is the main screen's geometry in Qt's screen coordinates.
    explicit DesktopCoordinates(const QRect& mainScreen)
        : mainScreen_(mainScreen)
    {
    }
    // From the primary screen of the running application (an empty screen without one).
    static DesktopCoordinates current();

    CharacterKit::Point toDesktop(const QPointF& point) const;
    CharacterKit::Rect toDesktop(const QRectF& rect) const;
    QPointF toScreen(const CharacterKit::Point& point) const;
    QRectF toScreen(const CharacterKit::Rect& rect) const;

private:
    // Qt's y of the main screen's bottom edge, where the desktop's y is 0.
    double baseline() const { return static_cast<double>(mainScreen_.y()) + mainScreen_.height(); }

    QRect mainScreen_;
};

} // namespace Platform

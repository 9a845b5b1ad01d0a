#include "Platform/DesktopCoordinates.h"

#include <QGuiApplication>
#include <QScreen>

namespace Platform {

DesktopCoordinates DesktopCoordinates::current()
{
    const QScreen* primary = QGuiApplication::primaryScreen();
    return DesktopCoordinates(primary != nullptr ? primary->geometry() : QRect());
}

CharacterKit::Point DesktopCoordinates::toDesktop(const QPointF& point) const
{
    return { point.x() - mainScreen_.x(), baseline() - point.y() };
}

CharacterKit::Rect DesktopCoordinates::toDesktop(const QRectF& rect) const
{
    return { rect.x() - mainScreen_.x(), baseline() - (rect.y() + rect.height()), rect.width(), rect.height() };
}

QPointF DesktopCoordinates::toScreen(const CharacterKit::Point& point) const
{
    return { point.x + mainScreen_.x(), baseline() - point.y };
}

QRectF DesktopCoordinates::toScreen(const CharacterKit::Rect& rect) const
{
    return { rect.minX() + mainScreen_.x(), baseline() - rect.maxY(), rect.width(), rect.height() };
}

} // namespace Platform

#include "Platform/QtScreenList.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

#include "Platform/DesktopCoordinates.h"

namespace Platform {

namespace {

CharacterKit::Screen toScreen(const DesktopCoordinates& coordinates, const QScreen& screen)
{
    return { coordinates.toDesktop(QRectF(screen.geometry())),
        coordinates.toDesktop(QRectF(screen.availableGeometry())) };
}

} // namespace

const std::vector<CharacterKit::Screen>& QtScreenList::screens() const
{
    const auto coordinates = DesktopCoordinates::current();
    screens_.clear();
    for (const QScreen* screen : QGuiApplication::screens()) {
        screens_.push_back(toScreen(coordinates, *screen));
    }
    return screens_;
}

std::optional<CharacterKit::Screen> QtScreenList::mainScreen() const
{
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (primary == nullptr) {
        return std::nullopt;
    }
    return toScreen(DesktopCoordinates::current(), *primary);
}

CharacterKit::Point QtScreenList::pointerLocation() const
{
    return DesktopCoordinates::current().toDesktop(QPointF(QCursor::pos()));
}

std::optional<CharacterKit::Screen> QtScreenList::screenFor(const CharacterKit::Rect& frame)
{
    const auto coordinates = DesktopCoordinates::current();
    const QRectF window = coordinates.toScreen(frame);
    const QScreen* best = nullptr;
    double bestArea = 0;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRectF shared = window.intersected(QRectF(screen->geometry()));
        const double area = shared.isEmpty() ? 0 : shared.width() * shared.height();
        if (area > bestArea) {
            bestArea = area;
            best = screen;
        }
    }
    if (best == nullptr) {
        return std::nullopt;
    }
    return toScreen(coordinates, *best);
}

} // namespace Platform

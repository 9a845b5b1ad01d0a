#include "Platform/QtScreenList.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include <algorithm>

#include "Platform/DesktopCoordinates.h"
#include "Platform/X11PointerWatch.h"

namespace Platform {

namespace {

Support::Screen toScreen(const DesktopCoordinates& coordinates, const QScreen& screen)
{
    return { coordinates.toDesktop(QRectF(screen.geometry())),
        coordinates.toDesktop(QRectF(screen.availableGeometry())) };
}

// Longer than the slowest ticking of the ghost (12 a second).
constexpr std::chrono::seconds pointerIdleTime { 2 };

} // namespace

QtScreenList::QtScreenList(PointerQuery query, std::chrono::milliseconds pointerRefresh)
    : query_(std::move(query))
    , pointerRefresh_(pointerRefresh)
    , pointerWatch_(std::make_unique<X11PointerWatch>())
    , pointerIdle_(std::make_unique<QTimer>())
{
    pointerIdle_->setSingleShot(true);
    pointerIdle_->setInterval(pointerIdleTime);
    QObject::connect(pointerIdle_.get(), &QTimer::timeout, [this] { pointerWatch_->stopListening(); });
}

QtScreenList::~QtScreenList() = default;

const std::vector<Support::Screen>& QtScreenList::screens() const
{
    const auto coordinates = DesktopCoordinates::current();
    screens_.clear();
    for (const QScreen* screen : QGuiApplication::screens()) {
        screens_.push_back(toScreen(coordinates, *screen));
    }
    return screens_;
}

std::optional<Support::Screen> QtScreenList::mainScreen() const
{
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (primary == nullptr) {
        return std::nullopt;
    }
    return toScreen(DesktopCoordinates::current(), *primary);
}

CharacterKit::Point QtScreenList::pointerLocation() const
{
    const bool moved = pointerWatch_->takeMotion();
    pointerIdle_->start();
    const auto now = std::chrono::steady_clock::now();
    if (moved || !pointer_ || now - pointerAskedAt_ >= pointerRefresh_) {
        pointer_ = askPointer();
        pointerAskedAt_ = now;
    }
    return DesktopCoordinates::current().toDesktop(QPointF(*pointer_));
}

QPoint QtScreenList::askPointer() const
{
    if (query_) {
        return query_();
    }
    const auto screens = QGuiApplication::screens();
    const bool unscaled = std::all_of(
        screens.begin(), screens.end(), [](const QScreen* screen) { return screen->devicePixelRatio() == 1; });
    if (unscaled) {
        if (const auto at = pointerWatch_->pointerPosition()) {
            return { at->x, at->y };
        }
    }
    return QCursor::pos();
}

std::optional<Support::Screen> QtScreenList::screenFor(const CharacterKit::Rect& frame)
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

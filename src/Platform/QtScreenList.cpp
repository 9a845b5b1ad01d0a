#include "Platform/QtScreenList.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <cstdint>
#include <utility>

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

struct QtScreenList::MotionWatch {
    std::unique_ptr<QSocketNotifier> notifier;
    std::function<void()> moved;
    std::uint64_t generation = 0;

    void call()
    {
        notifier->setEnabled(false);
        if (const auto callback = std::exchange(moved, nullptr)) {
            callback();
        }
    }
};

Support::Subscription QtScreenList::watchPointerMotion(std::function<void()> moved)
{
    const int socket = pointerWatch_->fileDescriptor();
    if (socket < 0) {
        return {};
    }
    if (!motion_) {
        motion_ = std::make_shared<MotionWatch>();
        motion_->notifier = std::make_unique<QSocketNotifier>(socket, QSocketNotifier::Read);
        motion_->notifier->setEnabled(false);
        QObject::connect(motion_->notifier.get(), &QSocketNotifier::activated, [this] {
            // The events are read here and kept for the next look; other events are no motion.
            if (motion_->moved && pointerWatch_->motionPending()) {
                motion_->call();
            }
        });
    }
    motion_->moved = std::move(moved);
    const auto generation = ++motion_->generation;
    motion_->notifier->setEnabled(true);
    if (pointerWatch_->motionPending()) {
        // Read before the socket could tell (a round trip reads the events that came before its
        // reply): called once the caller is done.
        QTimer::singleShot(0, motion_->notifier.get(), [watch = std::weak_ptr(motion_), generation] {
            const auto running = watch.lock();
            if (running && running->generation == generation) {
                running->call();
            }
        });
    }
    return Support::Subscription([watch = std::weak_ptr(motion_), generation] {
        const auto running = watch.lock();
        if (running && running->generation == generation) {
            running->moved = nullptr;
            running->notifier->setEnabled(false);
        }
    });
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

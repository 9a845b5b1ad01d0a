#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QPoint>

#include "CharacterKit/GhostDesktop.h"
#include "Support/Subscription.h"

class QSocketNotifier;
class QTimer;

namespace Platform {

class X11PointerWatch;

// The application's screens in desktop coordinates: QGuiApplication::screens() in the system's
// order, the primary screen as the main screen, each screen's available geometry as its visible
// frame. The pointer is asked of the window system (QCursor::pos(), a round trip) only when a
// device moved it since the last look (X11PointerWatch), or when the last answer is older than
// the refresh period, since a pointer warped by a program moves without a device; a still pointer
// costs no round trip and a moving one no wake-up. Main thread only.
class QtScreenList final : public Support::ScreenList {
public:
    // The pointer's position on the screen, in X11's pixels.
    using PointerQuery = std::function<QPoint()>;
    static constexpr std::chrono::milliseconds defaultPointerRefresh { 500 };

    // `query` asks the window system where the pointer is; when empty, the watch's own connection
    // asks while no screen is scaled (Qt's pixels are then the X server's, and the answer needs no
    // hand-over from Qt's event reader thread), else QCursor::pos().
    explicit QtScreenList(PointerQuery query = {}, std::chrono::milliseconds pointerRefresh = defaultPointerRefresh);
    ~QtScreenList() override;
    QtScreenList(const QtScreenList&) = delete;
    QtScreenList& operator=(const QtScreenList&) = delete;

    const std::vector<Support::Screen>& screens() const override;
    std::optional<Support::Screen> mainScreen() const override;
    CharacterKit::Point pointerLocation() const override;

    // Calls `moved` once, on the main thread, when a device moves the pointer after the last
    // look (pointerLocation), until the subscription ends; never without XInput 2 (the pointer is
    // then asked on every look). A subscription replaces the one before. What a look learns
    // stays for the next look.
    Support::Subscription watchPointerMotion(std::function<void()> moved);

    // The screen whose frame shares the largest area with `frame` (desktop coordinates); none
    // when it overlaps no screen.
    static std::optional<Support::Screen> screenFor(const CharacterKit::Rect& frame);

private:
    QPoint askPointer() const;

    mutable std::vector<Support::Screen> screens_;
    PointerQuery query_;
    std::chrono::milliseconds pointerRefresh_;
    std::unique_ptr<X11PointerWatch> pointerWatch_;
    // Ends the watch's listening once nobody has looked for a while (the ghost hidden).
    std::unique_ptr<QTimer> pointerIdle_;
    // The running motion watch: a notifier of the watch's connection, enabled while it runs, and
    // the callback; held weakly by its subscription, which may outlive the list.
    struct MotionWatch;
    std::shared_ptr<MotionWatch> motion_;
    mutable std::optional<QPoint> pointer_;
    mutable std::chrono::steady_clock::time_point pointerAskedAt_;
};

} // namespace Platform

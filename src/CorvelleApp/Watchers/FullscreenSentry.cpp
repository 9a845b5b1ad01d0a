#include "CorvelleApp/Watchers/FullscreenSentry.h"

#include <cmath>

#include "Support/AsyncFlow.h"
#include "Support/Executor.h"
#include "Support/MainQueue.h"
#include "Support/MainThreadTimers.h"
#include "Support/Screens.h"

namespace CorvelleApp {

FullscreenSentry::FullscreenSentry(Dependencies dependencies)
    : dependencies_(std::move(dependencies))
{
}

FullscreenSentry::~FullscreenSentry() = default;

bool FullscreenSentry::isFullscreen(
    const std::optional<AppCore::ActiveWindowReading>& window, const std::vector<AppCore::DesktopFrame>& screens)
{
    if (!window) {
        return false;
    }
    if (window->statedFullscreen) {
        return true;
    }
    const auto near = [](double a, double b) { return std::fabs(a - b) <= screenMatchTolerance; };
    const auto& frame = window->frame;
    for (const auto& screen : screens) {
        if (near(frame.x, screen.x) && near(frame.y, screen.y) && near(frame.width, screen.width)
            && near(frame.height, screen.height)) {
            return true;
        }
    }
    return false;
}

void FullscreenSentry::start()
{
    if (timer_) {
        return;
    }
    scheduleNext();
    check();
}

void FullscreenSentry::scheduleNext()
{
    timer_ = dependencies_.timers->schedule(tickSeconds, [weak = weak_from_this()] {
        if (const auto self = weak.lock()) {
            self->scheduleNext();
            self->check();
        }
    });
}

void FullscreenSentry::check()
{
    // A read that hangs on the display server holds back the next ones rather than piling up.
    if (reading_ || !dependencies_.probe) {
        return;
    }
    reading_ = true;
    auto screens = dependencies_.screens ? dependencies_.screens() : std::vector<AppCore::DesktopFrame> {};
    Support::AsyncFlow(dependencies_.executor, dependencies_.mainQueue)
        .runWeakly(
            weak_from_this(),
            [probe = dependencies_.probe, screens = std::move(screens)](std::stop_token) {
                return isFullscreen(probe->readActiveWindow(), screens);
            },
            [](FullscreenSentry& self, bool fullscreen) {
                self.reading_ = false;
                self.report(fullscreen);
            });
}

void FullscreenSentry::report(bool fullscreen)
{
    const double value = fullscreen ? fullscreenDiscretion : normalDiscretion;
    if (last_ == value) {
        return;
    }
    last_ = value;
    if (dependencies_.discretion) {
        dependencies_.discretion(value);
    }
}

} // namespace CorvelleApp

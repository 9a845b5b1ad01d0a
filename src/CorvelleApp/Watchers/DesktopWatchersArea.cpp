#include "CorvelleApp/Watchers/DesktopWatchersArea.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>

#include "AppCore/CharacterStateHub.h"
#include "CharacterKit/CharacterController.h"
#include "CorvelleApp/Watchers/FullscreenSentry.h"
#include "CorvelleApp/Watchers/IdleMonitor.h"
#include "CorvelleApp/Watchers/MuteWatcher.h"
#include "CorvelleApp/Watchers/SleepScheduler.h"
#include "CorvelleApp/Watchers/WakeGreeter.h"
#include "Platform/DBusWakeNotices.h"
#include "Platform/PulseAudioInputMute.h"

namespace CorvelleApp {

namespace {

// The screens in X root pixels (Qt's geometry is in device-independent pixels).
std::vector<AppCore::DesktopFrame> rootScreens()
{
    std::vector<AppCore::DesktopFrame> frames;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect geometry = screen->geometry();
        const double ratio = screen->devicePixelRatio();
        frames.push_back(
            { geometry.x() * ratio, geometry.y() * ratio, geometry.width() * ratio, geometry.height() * ratio });
    }
    return frames;
}

} // namespace

DesktopWatchersArea::Readings DesktopWatchersArea::desktop(DesktopConnections::Watching opened)
{
    return Readings {
        .idle = std::move(opened.idle),
        .activeWindow = std::move(opened.activeWindow),
        // The D-Bus notices are Qt's: none without the application's event loop.
        .wake = QCoreApplication::instance() ? std::make_shared<Platform::DBusWakeNotices>() : nullptr,
        .mute = std::make_shared<Platform::PulseAudioInputMute>(),
    };
}

DesktopWatchersArea::DesktopWatchersArea(Dependencies dependencies, Readings readings)
{
    const auto isCallActive = [hub = std::weak_ptr(dependencies.hub)] {
        const auto strong = hub.lock();
        return strong && strong->callOn();
    };
    const std::weak_ptr<CharacterKit::CharacterController> character = dependencies.character;
    idleMonitor_ = std::make_shared<IdleMonitor>(IdleMonitor::Dependencies {
        .hub = dependencies.hub,
        .identity = dependencies.identity,
        .events = dependencies.events,
        .isCallActive = isCallActive,
        .idle = readings.idle,
        .timers = dependencies.timers,
    });
    sleepScheduler_ = std::make_shared<SleepScheduler>(SleepScheduler::Dependencies {
        .hub = dependencies.hub,
        .flags = dependencies.flags,
        .lids =
            [character](double heaviness) {
                if (const auto strong = character.lock()) {
                    strong->lidHeaviness = heaviness;
                }
            },
        .recomputeMood = dependencies.recomputeMood,
        .idle = readings.idle,
        .timers = dependencies.timers,
        .executor = dependencies.executor,
    });
    wakeGreeter_ = std::make_shared<WakeGreeter>(WakeGreeter::Dependencies {
        .hub = dependencies.hub,
        .identity = dependencies.identity,
        .events = dependencies.events,
        .notices = readings.wake,
        .timers = dependencies.timers,
    });
    fullscreenSentry_ = std::make_shared<FullscreenSentry>(FullscreenSentry::Dependencies {
        .discretion =
            [character](double value) {
                if (const auto strong = character.lock()) {
                    strong->discretion = value;
                }
            },
        .probe = readings.activeWindow,
        .screens = rootScreens,
        .timers = dependencies.timers,
        .executor = dependencies.executor,
        .mainQueue = dependencies.mainQueue,
    });
    muteWatcher_ = std::make_shared<MuteWatcher>(MuteWatcher::Dependencies {
        .hub = dependencies.hub,
        .events = dependencies.events,
        .isCallActive = isCallActive,
        .source = readings.mute,
        .mainQueue = dependencies.mainQueue,
        .executor = dependencies.executor,
    });
}

DesktopWatchersArea::~DesktopWatchersArea() = default;

void DesktopWatchersArea::start()
{
    idleMonitor_->start();
    sleepScheduler_->start();
    fullscreenSentry_->start();
}

void DesktopWatchersArea::startListening()
{
    wakeGreeter_->observe();
    muteWatcher_->start();
}

} // namespace CorvelleApp

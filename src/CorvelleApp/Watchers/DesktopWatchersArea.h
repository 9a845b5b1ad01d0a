#pragma once

#include <functional>
#include <memory>

#include "CorvelleApp/DesktopConnections.h"

namespace AppCore {
class ActiveWindowProbe;
class CharacterStateHub;
class DefaultInputMute;
class IdleTimeSource;
class WakeNotices;
} // namespace AppCore
namespace Support {
class MainThreadTimers;
} // namespace Support

namespace CharacterKit {
class CharacterController;
} // namespace CharacterKit
namespace Store {
class EventLog;
class IdentityStore;
class ModeStore;
} // namespace Store
namespace Support {
class Executor;
class MainQueue;
} // namespace Support

namespace CorvelleApp {

class FullscreenSentry;
class IdleMonitor;
class MuteWatcher;
class SleepScheduler;
class WakeGreeter;

// The ambient watchers that follow the desktop for the companion from launch on, signed in or
// not: idleness, the night, the return after a wake or an unlock, a full-screen window and the
// microphone's mute. Built and started on the UI thread.
class DesktopWatchersArea {
public:
    struct Dependencies {
        std::shared_ptr<AppCore::CharacterStateHub> hub;
        std::shared_ptr<CharacterKit::CharacterController> character;
        std::shared_ptr<Store::IdentityStore> identity;
        std::shared_ptr<Store::EventLog> events;
        std::shared_ptr<Store::ModeStore> flags;
        // Works the day's mood out again (the companion's).
        std::function<void()> recomputeMood;
        std::shared_ptr<Support::MainThreadTimers> timers;
        std::shared_ptr<Support::Executor> executor;
        std::shared_ptr<Support::MainQueue> mainQueue;
    };
    // The desktop's readings; a missing one (no X display, no sound server) leaves its watcher
    // without it. `desktop()` gives the real ones, with the X readings opened ahead.
    struct Readings {
        std::shared_ptr<AppCore::IdleTimeSource> idle;
        std::shared_ptr<AppCore::ActiveWindowProbe> activeWindow;
        std::shared_ptr<AppCore::WakeNotices> wake;
        std::shared_ptr<AppCore::DefaultInputMute> mute;
    };
    static Readings desktop(DesktopConnections::Watching opened);

    DesktopWatchersArea(Dependencies dependencies, Readings readings);
    ~DesktopWatchersArea();
    DesktopWatchersArea(const DesktopWatchersArea&) = delete;
    DesktopWatchersArea& operator=(const DesktopWatchersArea&) = delete;

    // Starts the watchers that read the desktop: idle, sleep, full screen.
    void start();
    // Starts the two that subscribe to services, once the launch has armed the talk key: the wake
    // notices (their bus connections) and the microphone's mute (its connection to the sound
    // server loads the PulseAudio library, whose loading holds the dynamic loader's lock while the
    // UI thread shows the ghost).
    void startListening();

    const std::shared_ptr<IdleMonitor>& idleMonitor() const { return idleMonitor_; }
    const std::shared_ptr<SleepScheduler>& sleepScheduler() const { return sleepScheduler_; }
    const std::shared_ptr<WakeGreeter>& wakeGreeter() const { return wakeGreeter_; }
    const std::shared_ptr<FullscreenSentry>& fullscreenSentry() const { return fullscreenSentry_; }
    const std::shared_ptr<MuteWatcher>& muteWatcher() const { return muteWatcher_; }

private:
    std::shared_ptr<IdleMonitor> idleMonitor_;
    std::shared_ptr<SleepScheduler> sleepScheduler_;
    std::shared_ptr<WakeGreeter> wakeGreeter_;
    std::shared_ptr<FullscreenSentry> fullscreenSentry_;
    std::shared_ptr<MuteWatcher> muteWatcher_;
};

} // namespace CorvelleApp

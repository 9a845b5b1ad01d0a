#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "AppCore/DesktopWatching.h"

namespace AppCore {
class CharacterStateHub;
}
namespace Store {
class EventLog;
}
namespace Support {
class Executor;
class MainQueue;
} // namespace Support

namespace CorvelleApp {

// Shows the default microphone's mute on the companion while a call is recorded, and logs
// "ev_mute_toggled" with how long the change took to reach the UI thread. Only a real change of
// mute counts; a new default device becomes the baseline without an event. Built and started on
// the UI thread; the source's readings are handed over to it there.
class MuteWatcher : public std::enable_shared_from_this<MuteWatcher> {
public:
    using Instant = AppCore::DefaultInputMute::Instant;

    struct Dependencies {
        std::shared_ptr<AppCore::CharacterStateHub> hub;
        std::shared_ptr<Store::EventLog> events;
        // UI thread; true while a call recording runs.
        std::function<bool()> isCallActive;
        std::shared_ptr<AppCore::DefaultInputMute> source;
        std::shared_ptr<Support::MainQueue> mainQueue;
        // Where the source is started (it may wait for the sound server).
        std::shared_ptr<Support::Executor> executor;
        std::function<Instant()> now = [] { return std::chrono::steady_clock::now(); };
    };

    explicit MuteWatcher(Dependencies dependencies);
    ~MuteWatcher();

    // Attaches to the default input device and follows it; a second call does nothing.
    void start();

    std::optional<bool> lastDeviceState() const { return lastDeviceState_; }

private:
    void changed(bool muted, Instant noted);

    Dependencies dependencies_;
    bool started_ = false;
    std::optional<bool> lastDeviceState_;
};

} // namespace CorvelleApp

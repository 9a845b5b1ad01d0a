#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "AppCore/CharacterStateHub.h"
#include "AppCore/DesktopWatching.h"
#include "Support/Date.h"

namespace Support {
class MainThreadTimers;
class OneShotTimer;
} // namespace Support

namespace Store {
class EventLog;
class IdentityStore;
} // namespace Store

namespace CorvelleApp {

// Greets the user five seconds after the screens wake, the session becomes active or the screen
// is unlocked; notices within those five seconds fold into one greeting.
// Built once at launch and run for the life of the process. UI thread only: its ticks come from
// the main-thread timers, each holding it weakly.
class WakeGreeter : public std::enable_shared_from_this<WakeGreeter> {
public:
    static constexpr double greetingDelaySeconds = 5;

    struct Dependencies {
        std::shared_ptr<AppCore::CharacterStateHub> hub;
        std::shared_ptr<Store::IdentityStore> identity;
        std::shared_ptr<Store::EventLog> events;
        std::shared_ptr<AppCore::WakeNotices> notices;
        std::shared_ptr<Support::MainThreadTimers> timers;
        std::function<Support::Date()> now = [] { return Support::Date::now(); };
    };

    explicit WakeGreeter(Dependencies dependencies);
    ~WakeGreeter();

    // Starts listening unless it already does.
    void observe();
    // One notice heard: schedules the greeting unless one is pending.
    void noticed();
    bool isPending() const { return pending_ != nullptr; }

private:
    void greet();

    Dependencies dependencies_;
    bool observing_ = false;
    std::unique_ptr<Support::OneShotTimer> pending_;
};

} // namespace CorvelleApp

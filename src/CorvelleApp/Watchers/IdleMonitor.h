#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "AppCore/CharacterStateHub.h"
#include "AppCore/DesktopWatching.h"
#include "AppCore/IdleLadder.h"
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

// The hours since the identity's last activity, and their "absence_h" text (one decimal).
double absenceHours(Support::Date lastActivityAt, Support::Date now);
std::string absenceHoursText(double hours);

// Moves the companion down the idle ladder while nobody touches keyboard or pointer, and welcomes
// the user back after a long absence. The ladder steps every 20 seconds; while the companion is on
// a rung of it (idle or napping), the idle time is also read every second, and a tick runs as soon
// as there was input, so that the ghost wakes within a second of the user's return.
// Built once at launch and run for the life of the process. UI thread only: its ticks come from
// the main-thread timers, each holding it weakly.
class IdleMonitor : public std::enable_shared_from_this<IdleMonitor> {
public:
    static constexpr double tickSeconds = 20;
    static constexpr double wakeCheckSeconds = 1;
    static constexpr double returnAfterIdleSeconds = 60;
    static constexpr double longAbsenceHours = 72;

    struct Dependencies {
        std::shared_ptr<AppCore::CharacterStateHub> hub;
        std::shared_ptr<Store::IdentityStore> identity;
        std::shared_ptr<Store::EventLog> events;
        std::function<bool()> isCallActive;
        std::shared_ptr<AppCore::IdleTimeSource> idle;
        std::shared_ptr<Support::MainThreadTimers> timers;
        std::function<Support::Date()> now = [] { return Support::Date::now(); };
    };

    explicit IdleMonitor(Dependencies dependencies);
    ~IdleMonitor();

    // Ticks once at once and starts the 20-second tick, unless it runs.
    void start();
    void tick();

    double lastIdleSeconds() const { return lastIdleSeconds_; }
    std::optional<AppCore::IdleRung> lastHubRung() const { return lastHubRung_; }

private:
    void scheduleNext();
    // The timer's turn: a tick when one is due or input came while on a rung.
    void check();
    void greetReturn();

    Dependencies dependencies_;
    std::unique_ptr<Support::OneShotTimer> timer_;
    AppCore::IdleLadder ladder_;
    std::optional<AppCore::IdleRung> lastHubRung_;
    double lastIdleSeconds_ = 0;
    // Seconds of timer turns since the last tick.
    double sinceTick_ = 0;
};

} // namespace CorvelleApp

#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "AppCore/CharacterStateHub.h"
#include "AppCore/DesktopWatching.h"
#include "Support/Date.h"

namespace Support {
class Executor;
class MainThreadTimers;
class OneShotTimer;
} // namespace Support

namespace Store {
class ModeStore;
} // namespace Store

namespace CorvelleApp {

// Puts the companion to sleep at night, makes its eyelids heavy in the last hour of the day and
// has the day's mood worked out once a day (the marker is a mode-store flag, so it holds across
// restarts).
// Built once at launch and run for the life of the process. UI thread only: its ticks come from
// the main-thread timers, each holding it weakly.
class SleepScheduler : public std::enable_shared_from_this<SleepScheduler> {
public:
    static constexpr double tickSeconds = 60;
    static constexpr double lateHourHeaviness = 0.6;
    static constexpr unsigned lateHour = 23;

    struct Dependencies {
        std::shared_ptr<AppCore::CharacterStateHub> hub;
        std::shared_ptr<Store::ModeStore> flags;
        std::function<void(double)> lids;
        std::function<void()> recomputeMood;
        std::shared_ptr<AppCore::IdleTimeSource> idle;
        std::shared_ptr<Support::MainThreadTimers> timers;
        // Where the day's marker is written (the store blocks).
        std::shared_ptr<Support::Executor> executor;
        std::function<Support::Date()> now = [] { return Support::Date::now(); };
        Support::Calendar calendar = Support::Calendar::current();
    };

    explicit SleepScheduler(Dependencies dependencies);
    ~SleepScheduler();

    // The flag that marks the day's mood as worked out: "mood.computed." and the local day.
    static std::string moodFlagKey(Support::Date date, const Support::Calendar& calendar);

    void start();
    void tick();

private:
    void scheduleNext();

    Dependencies dependencies_;
    std::unique_ptr<Support::OneShotTimer> timer_;
    std::optional<bool> lastSleep_;
    std::optional<double> lastLids_;
};

} // namespace CorvelleApp

#include "CorvelleApp/Watchers/SleepScheduler.h"

#include "AppCore/SleepScheduleRule.h"
#include "Store/ModeStore.h"
#include "Support/Executor.h"
#include "Support/Log.h"
#include "Support/MainThreadTimers.h"
#include "Support/Screens.h"

namespace CorvelleApp {

SleepScheduler::SleepScheduler(Dependencies dependencies)
    : dependencies_(std::move(dependencies))
{
}

SleepScheduler::~SleepScheduler() = default;

std::string SleepScheduler::moodFlagKey(Support::Date date, const Support::Calendar& calendar)
{
    return "mood.computed." + calendar.dayKey(date);
}

void SleepScheduler::start()
{
    if (timer_) {
        return;
    }
    scheduleNext();
    tick();
}

void SleepScheduler::scheduleNext()
{
    timer_ = dependencies_.timers->schedule(tickSeconds, [weak = weak_from_this()] {
        if (const auto self = weak.lock()) {
            self->scheduleNext();
            self->tick();
        }
    });
}

void SleepScheduler::tick()
{
    const auto& calendar = dependencies_.calendar;
    const auto now = dependencies_.now();
    const double idle = dependencies_.idle ? dependencies_.idle->idleSeconds() : 0;
    const auto lastInput = now.addingSeconds(-idle);
    auto& hub = *dependencies_.hub;

    const bool asleep = AppCore::SleepScheduleRule {}.isAsleep(now, calendar, lastInput);
    if (lastSleep_ != asleep) {
        lastSleep_ = asleep;
        hub.setSleeping(asleep);
    }

    const double heaviness = calendar.fields(now).hour == lateHour ? lateHourHeaviness : 0.0;
    if (lastLids_ != heaviness) {
        lastLids_ = heaviness;
        if (dependencies_.lids) {
            dependencies_.lids(heaviness);
        }
    }

    const auto key = moodFlagKey(now, calendar);
    bool computed = false;
    try {
        computed = dependencies_.flags && dependencies_.flags->isFlagSet(key);
    } catch (const std::exception&) {
        // An unreadable marker counts as not set: the mood may be worked out once more today.
    }
    if (!computed) {
        if (dependencies_.recomputeMood) {
            dependencies_.recomputeMood();
        }
        if (dependencies_.flags) {
            dependencies_.executor->spawn([flags = dependencies_.flags, key](std::stop_token) {
                try {
                    flags->setFlag(key);
                } catch (const std::exception& error) {
                    Support::Log::error(
                        "SleepScheduler: flag write failed (mood may recompute again): {}", error.what());
                }
            });
        }
    }
    hub.refresh();
}

} // namespace CorvelleApp

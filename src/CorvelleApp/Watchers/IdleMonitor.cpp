#include "CorvelleApp/Watchers/IdleMonitor.h"

#include <algorithm>

#include <fmt/format.h>

#include "Store/CompanionStores.h"
#include "Support/Log.h"
#include "Support/MainThreadTimers.h"
#include "Support/Screens.h"

namespace CorvelleApp {

double absenceHours(Support::Date lastActivityAt, Support::Date now)
{
    return now.secondsSince(lastActivityAt) / 3600.0;
}

std::string absenceHoursText(double hours)
{
    return fmt::format("{:.1f}", hours);
}

IdleMonitor::IdleMonitor(Dependencies dependencies)
    : dependencies_(std::move(dependencies))
{
}

IdleMonitor::~IdleMonitor() = default;

void IdleMonitor::start()
{
    if (timer_) {
        return;
    }
    tick();
    scheduleNext();
}

void IdleMonitor::scheduleNext()
{
    const double untilTick = tickSeconds - sinceTick_;
    const double interval = lastHubRung_ ? std::min(wakeCheckSeconds, untilTick) : untilTick;
    timer_ = dependencies_.timers->schedule(interval, [weak = weak_from_this(), interval] {
        if (const auto self = weak.lock()) {
            self->sinceTick_ += interval;
            self->check();
            self->scheduleNext();
        }
    });
}

void IdleMonitor::check()
{
    // A tick is due, or, on a rung, the idle time went down: the user is back.
    const bool due = sinceTick_ >= tickSeconds - 1e-9;
    if (due || (dependencies_.idle && dependencies_.idle->idleSeconds() < lastIdleSeconds_)) {
        tick();
    }
}

void IdleMonitor::tick()
{
    sinceTick_ = 0;
    const double idle = dependencies_.idle ? dependencies_.idle->idleSeconds() : 0;
    if (lastIdleSeconds_ > returnAfterIdleSeconds && idle < lastIdleSeconds_) {
        greetReturn();
    }
    lastIdleSeconds_ = idle;

    const bool inCall = dependencies_.isCallActive && dependencies_.isCallActive();
    const auto step = ladder_.step(inCall, idle);
    auto& hub = *dependencies_.hub;
    if (step.fireStretch) {
        hub.stretch();
    }
    std::optional<AppCore::IdleRung> rung;
    switch (step.rung) {
    case AppCore::IdleLadder::Rung::soft:
    case AppCore::IdleLadder::Rung::stretchFired:
        rung = AppCore::IdleRung::soft;
        break;
    case AppCore::IdleLadder::Rung::nap:
        rung = AppCore::IdleRung::nap;
        break;
    case AppCore::IdleLadder::Rung::none:
        break;
    }
    if (rung != lastHubRung_) {
        lastHubRung_ = rung;
        hub.setIdleRung(rung);
    }
    hub.refresh();
}

void IdleMonitor::greetReturn()
{
    try {
        const auto row = dependencies_.identity->loadIdentity();
        const auto now = dependencies_.now();
        const double hours = absenceHours(row.lastActivityAt, now);
        if (hours >= longAbsenceHours) {
            dependencies_.hub->playSocial(AppCore::SocialTake::longAbsence(hours));
            try {
                dependencies_.events->logEvent("ev_return_after_absence", { { "absence_h", absenceHoursText(hours) } });
            } catch (const std::exception& error) {
                Support::Log::error("IdleMonitor: event log failed: {}", error.what());
            }
        }
        dependencies_.identity->saveIdentity([now](AppCore::GhostIdentityRow& row) { row.lastActivityAt = now; });
    } catch (const std::exception& error) {
        Support::Log::error("IdleMonitor: identity update failed: {}", error.what());
    }
}

} // namespace CorvelleApp

#include "CorvelleApp/Watchers/WakeGreeter.h"

#include "CorvelleApp/Watchers/IdleMonitor.h"
#include "Store/CompanionStores.h"
#include "Support/AsyncFlow.h"
#include "Support/Log.h"
#include "Support/MainThreadTimers.h"
#include "Support/Screens.h"

namespace CorvelleApp {

WakeGreeter::WakeGreeter(Dependencies dependencies)
    : dependencies_(std::move(dependencies))
{
}

WakeGreeter::~WakeGreeter() = default;

void WakeGreeter::observe()
{
    if (observing_ || !dependencies_.notices) {
        return;
    }
    observing_ = true;
    dependencies_.notices->observe([weak = weak_from_this()](AppCore::WakeNotice) {
        if (const auto self = weak.lock()) {
            self->noticed();
        }
    });
}

void WakeGreeter::noticed()
{
    if (pending_) {
        return;
    }
    pending_
        = dependencies_.timers->schedule(greetingDelaySeconds, Support::weakly(weak_from_this(), &WakeGreeter::greet));
}

void WakeGreeter::greet()
{
    // The timer that runs this is released only after it has returned.
    auto finished = std::move(pending_);
    auto& hub = *dependencies_.hub;
    AppCore::GhostIdentityRow row;
    try {
        row = dependencies_.identity->loadIdentity();
    } catch (const std::exception& error) {
        Support::Log::error("WakeGreeter: identity read failed: {}", error.what());
        hub.playSocial(AppCore::SocialTake::wakeWave());
        return;
    }
    const auto now = dependencies_.now();
    const double hours = absenceHours(row.lastActivityAt, now);
    if (hours < IdleMonitor::longAbsenceHours) {
        hub.playSocial(AppCore::SocialTake::wakeWave());
        return;
    }
    hub.playSocial(AppCore::SocialTake::longAbsence(hours));
    try {
        dependencies_.events->logEvent("ev_return_after_absence", { { "absence_h", absenceHoursText(hours) } });
    } catch (const std::exception& error) {
        Support::Log::error("WakeGreeter: event log failed: {}", error.what());
    }
    try {
        dependencies_.identity->saveIdentity([now](AppCore::GhostIdentityRow& row) { row.lastActivityAt = now; });
    } catch (const std::exception& error) {
        Support::Log::error("WakeGreeter: identity update failed: {}", error.what());
    }
}

} // namespace CorvelleApp

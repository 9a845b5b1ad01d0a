#include "ChannelsKit/ReportCatchUp.h"

#include <cmath>

#include "ChannelsKit/RoutinePeriod.h"
#include "Support/Date.h"

namespace ChannelsKit::ReportCatchUp {

std::optional<RoutineKind> routineKindOfSchedule(std::string_view schedule)
{
    return routineKindFromString(schedule);
}

void run(ChannelsService& service, const std::vector<ReportKit>& kits, const Compose& compose, const Observer& observer,
    std::stop_token stop)
{
    auto send = [&](Event::Kind kind, const std::string& kit = {}, const std::string& period = {}) {
        if (!observer)
            return;
        try {
            observer(Event { kind, kit, period });
        } catch (...) {
            // An observer's fault is its own; the catch-up goes on.
        }
    };
    std::optional<Support::Date> now;
    try {
        double ms = service.serverNow(stop);
        if (std::isfinite(ms))
            now = Support::Date::fromSecondsSince1970(ms / 1000);
    } catch (...) {
        // No server clock: reported as unavailable just below.
    }
    if (!now) {
        send(Event::Kind::clockUnavailable);
        return;
    }
    for (const ReportKit& kit : kits) {
        if (stop.stop_requested())
            return;
        if (!kit.enabled)
            continue;
        std::optional<RoutineKind> kind = routineKindOfSchedule(kit.schedule);
        if (!kind)
            continue;
        std::optional<std::string> due = RoutinePeriod::dueKey(*kind, kit.lastPostedPeriod, *now);
        if (!due) {
            send(Event::Kind::notDue, kit.id);
            continue;
        }
        bool won = false;
        try {
            won = service.claimReportKit(kit.id, *due, stop);
        } catch (...) {
            send(Event::Kind::claimFailed, kit.id, *due);
            continue;
        }
        if (!won) {
            send(Event::Kind::claimLost, kit.id, *due);
            continue;
        }
        std::string label = RoutinePeriod::label(*kind, *due);
        std::optional<std::pair<std::string, std::string>> report;
        try {
            if (compose)
                report = compose(kit, *due, label);
        } catch (...) {
            report.reset();
        }
        if (!report) {
            send(Event::Kind::composeUnavailable, kit.id, *due);
            continue;
        }
        try {
            service.generateReport(kit.id, *due, label, report->first, report->second, stop);
            service.confirmReportKit(kit.id, *due, stop);
        } catch (...) {
            send(Event::Kind::generateFailed, kit.id, *due);
            continue;
        }
        send(Event::Kind::generated, kit.id, *due);
    }
}

} // namespace ChannelsKit::ReportCatchUp

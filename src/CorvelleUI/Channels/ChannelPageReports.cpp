// The page's reports: the composer behind the reports tab and the catch-up of scheduled reports.

#include "CorvelleUI/Channels/ChannelPageViewModel.h"

#include <algorithm>

#include "ChannelsKit/ReportCatchUp.h"
#include "ChannelsKit/ReportCompose.h"

namespace CorvelleUI {

ChannelPageViewModel::ReportComposer ChannelPageViewModel::reportComposer()
{
    return ReportComposer { weak_from_this(), context_->service(), context_->channel().id, context_->memberNameMap() };
}

std::optional<std::pair<std::string, std::string>> ChannelPageViewModel::ReportComposer::compose(
    const ChannelsKit::ReportKit& kit, const std::string& periodKey, const std::string& periodLabel,
    const std::string& dashboardPolicy, std::stop_token stop) const
{
    // A page that is gone asks nothing more of the backend.
    if (!service || page.expired()) {
        return std::nullopt;
    }
    std::optional<ChannelsKit::DashboardSnapshot> snapshot;
    std::vector<ChannelsKit::CallSession> sessions;
    try {
        // A dashboard that cannot be read stops the report; missing analyses only thin it.
        if (dashboardPolicy != "none") {
            snapshot = service->dashboard(channelID, stop);
        }
        sessions = service->listSessions(channelID, stop);
    } catch (...) {
        return std::nullopt;
    }
    const auto periodSessions = ChannelsKit::ReportCompose::sessionsInPeriod(kit, periodKey, sessions);
    std::vector<std::string> sharedIDs;
    for (const auto& session : periodSessions) {
        if (session.visibility == "channel") {
            sharedIDs.push_back(session.id);
        }
    }
    std::vector<ChannelsKit::SessionAnalysis> analyses;
    try {
        analyses = service->fetchAnalyses(sharedIDs, stop);
    } catch (...) {
        analyses.clear();
    }
    // A page let go while the backend answered writes nothing.
    if (page.expired()) {
        return std::nullopt;
    }
    return ChannelsKit::ReportCompose::compose(kit, periodKey, periodLabel, snapshot, periodSessions, analyses,
        [&](const std::string& userID) -> std::optional<std::string> {
            const auto found = memberNames.find(userID);
            return found == memberNames.end() ? std::nullopt : std::optional(found->second);
        });
}

void ChannelPageViewModel::catchUpReports()
{
    if (!context_->service() || !context_->runtime().executor) {
        return;
    }
    // The policy as it is when the catch-up starts; the run holds the page only weakly.
    context_->runtime().executor->spawn(
        [composer = reportComposer(), policy = context_->channel().dashboardPolicy](std::stop_token stop) {
            std::vector<ChannelsKit::ReportKit> kits;
            try {
                kits = composer.service->listReportKits(composer.channelID, stop);
            } catch (...) {
                return;
            }
            const bool anyScheduled = std::any_of(kits.begin(), kits.end(),
                [](const ChannelsKit::ReportKit& kit) { return kit.enabled && kit.schedule != "off"; });
            if (!anyScheduled) {
                return;
            }
            ChannelsKit::ReportCatchUp::run(
                *composer.service, kits,
                [&](const ChannelsKit::ReportKit& kit, const std::string& periodKey, const std::string& periodLabel) {
                    return composer.compose(kit, periodKey, periodLabel, policy, stop);
                },
                {}, stop);
        });
}

} // namespace CorvelleUI

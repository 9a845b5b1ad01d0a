// Who may read a session's analysis: the shown choice, the caption's subject and the change.

#include "CorvelleUI/Channels/Calls/ChannelCallsViewModel.h"
#include "CorvelleUI/Channels/ChannelMentions.h"
#include "CorvelleUI/Channels/ChannelPageFlow.h"

namespace CorvelleUI {

using ChannelsKit::ChannelCallRules::AnalysisVisibility;

AnalysisVisibility ChannelCallsViewModel::shownVisibility() const
{
    const auto& open = detail_->session();
    if (!open) {
        return AnalysisVisibility::custom;
    }
    const auto found = analyses_.find(open->id);
    if (found == analyses_.end()) {
        return AnalysisVisibility::custom;
    }
    return ChannelsKit::ChannelCallRules::analysisVisibilityFromString(found->second.visibility)
        .value_or(AnalysisVisibility::custom);
}

std::optional<std::string> ChannelCallsViewModel::analysisSubjectName() const
{
    const auto& open = detail_->session();
    if (!open) {
        return std::nullopt;
    }
    const auto found = analyses_.find(open->id);
    if (found == analyses_.end() || !found->second.subjectID) {
        return std::nullopt;
    }
    const auto& subject = *found->second.subjectID;
    if (rosterProvider) {
        const auto names = rosterProvider();
        if (const auto name = names.find(subject); name != names.end() && !name->second.empty()) {
            return name->second;
        }
    }
    if (!displayProvider) {
        return std::nullopt;
    }
    const auto display = displayProvider(subject);
    if (!display) {
        return std::nullopt;
    }
    return ChannelMentions::memberName(display->email, display->userID);
}

std::vector<ChannelMemberDisplay> ChannelCallsViewModel::members() const
{
    return membersProvider ? membersProvider() : std::vector<ChannelMemberDisplay> {};
}

void ChannelCallsViewModel::updateAnalysisVisibility(const std::string& sessionID, AnalysisVisibility visibility,
    const std::vector<std::string>& viewers, std::function<void(bool accepted)> done)
{
    if (!canRun()) {
        if (done) {
            done(false);
        }
        return;
    }
    analysisVisibilityError_.reset();
    const auto stored = std::string(ChannelsKit::ChannelCallRules::toString(visibility));
    const auto kept = visibility == AnalysisVisibility::custom ? viewers : std::vector<std::string> {};
    // The row as it was, put back when the backend refuses: the refresh may bring nothing.
    std::optional<ChannelsKit::SessionAnalysis> before;
    if (const auto found = analyses_.find(sessionID); found != analyses_.end()) {
        before = found->second;
        found->second.visibility = stored;
        found->second.viewers = kept;
    }
    Q_EMIT analysesChanged();
    Q_EMIT detail_->changed();
    flow().run(
        shared_from_this(),
        [service = service_, sessionID, stored, kept](std::stop_token stop) {
            return ChannelFlow::attempt([&] { service->updateAnalysisVisibility(sessionID, stored, kept, stop); });
        },
        [self = this, sessionID, before, done = std::move(done)](ChannelFlow::Outcome<ChannelFlow::Done> outcome) mutable {
            const bool accepted = outcome.ok();
            if (!accepted) {
                self->analysisVisibilityError_ = "Couldn't update who can see this.";
                if (before) {
                    self->analyses_[sessionID] = *before;
                }
                Q_EMIT self->analysesChanged();
                Q_EMIT self->detail_->changed();
            }
            self->refreshAnalysis(sessionID, [self, accepted, done = std::move(done)] {
                Q_EMIT self->detail_->changed();
                if (done) {
                    done(accepted);
                }
            });
        });
}

} // namespace CorvelleUI

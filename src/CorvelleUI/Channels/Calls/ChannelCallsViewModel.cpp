#include "CorvelleUI/Channels/Calls/ChannelCallsViewModel.h"

#include <QPointer>

#include <algorithm>

#include "CorvelleUI/Channels/ChannelContext.h"
#include "Support/AsyncFlow.h"

namespace CorvelleUI {

namespace {

std::map<std::string, std::vector<std::string>> callsListSharers(
    const std::map<std::string, std::vector<ChannelsKit::ChannelRecording>>& sides)
{
    std::map<std::string, std::vector<std::string>> sharers;
    for (const auto& [sessionID, recordings] : sides) {
        auto& ids = sharers[sessionID];
        for (const auto& recording : recordings) {
            if (std::find(ids.begin(), ids.end(), recording.sharedBy) == ids.end()) {
                ids.push_back(recording.sharedBy);
            }
        }
    }
    return sharers;
}

} // namespace

ChannelCallsViewModel::ChannelCallsViewModel(ChannelContext& context, CallEnrich enrich,
    std::vector<ChannelsKit::CallSession> seededSessions, std::vector<ChannelsKit::MeetingType> seededMeetingTypes,
    std::map<std::string, std::vector<ChannelsKit::ChannelRecording>> seededContributors)
    : context_(context)
    , enrich_(std::move(enrich))
    , meetingTypes_(std::move(seededMeetingTypes))
    , contributorsBySession_(callsListSharers(seededContributors))
{
    setUpPresentation();
    setSessions(std::move(seededSessions));
    if (!sessions_.empty() || !meetingTypes_.empty()) {
        phase_ = ChannelsLoadPhase::loaded;
        hasLoaded_ = true;
    }
    refreshLists();
    onReanalyzeSession = [model = QPointer<ChannelCallsViewModel>(this)](const std::string& sessionID) {
        if (model) {
            model->analysis_->startDefaultReanalysis(sessionID);
        }
    };
}

const ChannelsKit::Channel& ChannelCallsViewModel::channel() const
{
    return context_.channel();
}

const std::shared_ptr<ChannelsKit::ChannelsService>& ChannelCallsViewModel::service() const
{
    return context_.service();
}

const ChannelRuntime& ChannelCallsViewModel::runtime() const
{
    return context_.runtime();
}

void ChannelCallsViewModel::load(std::function<void()> done)
{
    if (!canRun()) {
        if (done) {
            done();
        }
        return;
    }
    setPhase(ChannelsLoadPhase::loading);
    const auto generation = loads_.next();
    struct Reply {
        Support::Outcome<std::vector<ChannelsKit::CallSession>> sessions;
        Support::Outcome<std::vector<ChannelsKit::MeetingType>> types;
        Support::Outcome<std::vector<ChannelsKit::ChannelRecording>> sides;
        Support::Outcome<std::vector<ChannelsKit::SessionAnalysis>> analyses;
    };
    flow().run(
        shared_from_this(),
        [service = context_.service(), channelID = context_.channel().id](std::stop_token stop) {
            Reply reply;
            reply.sessions = Support::attempt([&] { return service->listSessions(channelID, stop); });
            if (!reply.sessions.ok()) {
                return reply;
            }
            reply.types = Support::attempt([&] { return service->listMeetingTypes(channelID, stop); });
            reply.sides
                = Support::attempt([&] { return service->listContributions(channelID, std::nullopt, stop); });
            ChannelsKit::TextList ids;
            for (const auto& session : *reply.sessions.value) {
                ids.push_back(session.id);
            }
            reply.analyses = Support::attempt([&] { return service->fetchAnalyses(ids, stop); });
            return reply;
        },
        [self = this, generation, done = std::move(done)](Reply reply) {
            if (!self->loads_.isCurrent(generation)) {
                if (done) {
                    done();
                }
                return;
            }
            if (!reply.sessions.ok()) {
                self->setPhase(ChannelsLoadPhase::failed);
                if (done) {
                    done();
                }
                return;
            }
            self->setSessions(std::move(*reply.sessions.value));
            if (reply.types.ok()) {
                self->meetingTypes_ = std::move(*reply.types.value);
            }
            if (reply.sides.ok()) {
                std::map<std::string, std::vector<std::string>> sharers;
                for (const auto& side : *reply.sides.value) {
                    if (!side.sessionID) {
                        continue;
                    }
                    auto& ids = sharers[*side.sessionID];
                    if (std::find(ids.begin(), ids.end(), side.sharedBy) == ids.end()) {
                        ids.push_back(side.sharedBy);
                    }
                }
                self->contributorsBySession_ = std::move(sharers);
            }
            Q_EMIT self->listChanged();
            if (reply.analyses.ok()) {
                std::map<std::string, ChannelsKit::SessionAnalysis> rows;
                for (auto& row : *reply.analyses.value) {
                    rows.try_emplace(row.sessionID, std::move(row));
                }
                self->analysis_->replaceAll(std::move(rows));
            }
            self->hasLoaded_ = true;
            self->setPhase(ChannelsLoadPhase::loaded);
            if (done) {
                done();
            }
        });
}

void ChannelCallsViewModel::setSessions(std::vector<ChannelsKit::CallSession> sessions)
{
    sessions_ = std::move(sessions);
    filter_->prune();
}

std::optional<ChannelsKit::MeetingType> ChannelCallsViewModel::meetingType(const ChannelsKit::CallSession& session) const
{
    if (!session.meetingTypeID) {
        return std::nullopt;
    }
    for (const auto& type : meetingTypes_) {
        if (type.id == *session.meetingTypeID) {
            return type;
        }
    }
    return std::nullopt;
}

std::vector<ChannelMemberDisplay> ChannelCallsViewModel::contributors(const std::string& sessionID) const
{
    std::vector<ChannelMemberDisplay> displays;
    const auto found = contributorsBySession_.find(sessionID);
    if (found == contributorsBySession_.end()) {
        return displays;
    }
    for (const auto& userID : found->second) {
        auto display = displayProvider ? displayProvider(userID) : std::nullopt;
        displays.push_back(display ? *display : ChannelMemberDisplay { userID, std::nullopt, "member" });
    }
    return displays;
}

int ChannelCallsViewModel::contributorCount(const std::string& sessionID) const
{
    const auto found = contributorsBySession_.find(sessionID);
    return found == contributorsBySession_.end() ? 0 : static_cast<int>(found->second.size());
}

std::optional<ChannelCallsViewModel::CallListAction> ChannelCallsViewModel::listAction(
    const ChannelsKit::CallSession& session) const
{
    // With no side there is nothing to weave: a run would end before asking for anything, so
    // neither Analyze now nor Reanalyze is offered.
    if (contributorCount(session.id) == 0) {
        return std::nullopt;
    }
    if (analysis_->status(session.id).kind == AnalysisStatus::Kind::none) {
        return canAnalyze(session) ? std::optional(CallListAction::analyze) : std::nullopt;
    }
    return canReanalyze(session) ? std::optional(CallListAction::reanalyze) : std::nullopt;
}

bool ChannelCallsViewModel::isAdmin() const { return isAdminProvider && isAdminProvider(); }

std::optional<std::string> ChannelCallsViewModel::myUserID() const
{
    return myUserIDProvider ? myUserIDProvider() : std::nullopt;
}

std::map<std::string, std::string> ChannelCallsViewModel::roster() const
{
    return rosterProvider ? rosterProvider() : std::map<std::string, std::string> {};
}

bool ChannelCallsViewModel::canManage(const ChannelsKit::CallSession& session) const
{
    if (isAdmin()) {
        return true;
    }
    const auto me = myUserID();
    return me && *me == session.createdBy;
}

bool ChannelCallsViewModel::canAnalyze(const ChannelsKit::CallSession& session) const
{
    if (isAdmin()) {
        return true;
    }
    const auto me = myUserID();
    if (!me) {
        return false;
    }
    return *me == session.createdBy
        || std::find(session.participants.begin(), session.participants.end(), *me) != session.participants.end();
}

bool ChannelCallsViewModel::canReanalyze(const ChannelsKit::CallSession& session) const
{
    return analysis_->rows().contains(session.id) && canAnalyze(session);
}

bool ChannelCallsViewModel::isPrivate(const ChannelsKit::CallSession& session)
{
    return ChannelsKit::ChannelCallRules::isPrivateVisibility(session.visibility);
}

std::vector<ChannelMemberDisplay> ChannelCallsViewModel::members() const
{
    return membersProvider ? membersProvider() : std::vector<ChannelMemberDisplay> {};
}

void ChannelCallsViewModel::schedule()
{
    if (onSchedule) {
        onSchedule();
    }
}

const ChannelsKit::CallSession* ChannelCallsViewModel::listedSession(const std::string& sessionID) const
{
    for (const auto& session : sessions_) {
        if (session.id == sessionID) {
            return &session;
        }
    }
    return nullptr;
}

void ChannelCallsViewModel::setPhase(ChannelsLoadPhase phase)
{
    if (phase_ == phase) {
        return;
    }
    phase_ = phase;
    Q_EMIT phaseChanged();
}

} // namespace CorvelleUI

#include "CorvelleApp/Channels/ChannelCallCoordinator.h"

#include <algorithm>
#include <atomic>
#include <thread>

#include "CallPipeline/PautaCoverage.h"
#include "CallPipeline/SessionExport.h"
#include "ChannelsKit/ChannelPatches.h"
#include "ChannelsKit/ChannelsService.h"
#include "ChannelsKit/MeetingMatchRule.h"
#include "Support/Log.h"

namespace CorvelleApp {

namespace Anchoring = CallPipeline::ChannelCallAnchor;
using CorvelleUI::CallRibbonState;

namespace {

// What one channel adds to the gathering: its meetings in the window, each with its type.
std::vector<Anchoring::Candidate> coordinatorChannelCandidates(ChannelsKit::ChannelsService& service,
    const ChannelsKit::Channel& channel, const std::string& from, const std::string& to, std::stop_token stop)
{
    std::vector<ChannelsKit::ChannelMeeting> meetings;
    try {
        meetings = service.listMeetings(channel.id, from, to, stop);
    } catch (const std::exception&) {
        // Unreachable, the channel offers no meeting this time; nothing is written.
        return {};
    }
    if (meetings.empty())
        return {};
    std::vector<ChannelsKit::MeetingType> types;
    try {
        types = service.listMeetingTypes(channel.id, stop);
    } catch (const std::exception&) {
        // Without the meeting types the meetings still anchor, untyped.
        types.clear();
    }
    std::vector<Anchoring::Candidate> candidates;
    for (auto& meeting : meetings) {
        std::optional<ChannelsKit::MeetingType> type;
        if (meeting.meetingTypeID) {
            const auto found = std::find_if(
                types.begin(), types.end(), [&](const auto& row) { return row.id == *meeting.meetingTypeID; });
            if (found != types.end())
                type = *found;
        }
        candidates.push_back({ std::move(meeting), channel.name, std::move(type) });
    }
    return candidates;
}

std::string coordinatorIso8601(double ms)
{
    return Support::Date::fromMicrosecondsSince1970(static_cast<std::int64_t>(ms * 1000)).iso8601();
}

} // namespace

struct ChannelCallCoordinator::StartResult {
    std::vector<Anchoring::Candidate> candidates;
    std::optional<std::string> userID;
    std::optional<ChannelsKit::CallSession> session;
    Anchoring::Candidate chosen;
    std::vector<Anchoring::Candidate> alternatives;
};

bool ChannelCallCoordinator::agreedToShare(
    const std::string& channelID, const std::optional<ChannelsKit::MeetingType>& type) const
{
    return type && type->autoShare && sharesWithoutAsking && sharesWithoutAsking(channelID, type->id);
}

std::shared_ptr<ChannelCallCoordinator> ChannelCallCoordinator::create(
    std::shared_ptr<ChannelsKit::ChannelsService> service, std::function<double()> nowMs, Support::AsyncFlow flow)
{
    return std::shared_ptr<ChannelCallCoordinator>(
        new ChannelCallCoordinator(std::move(service), std::move(nowMs), std::move(flow)));
}

ChannelCallCoordinator::ChannelCallCoordinator(
    std::shared_ptr<ChannelsKit::ChannelsService> service, std::function<double()> nowMs, Support::AsyncFlow flow)
    : service_(std::move(service))
    , nowMs_(std::move(nowMs))
    , flow_(std::move(flow))
{
}

void ChannelCallCoordinator::beginCall()
{
    anchor_.reset();
    uploaded_ = false;
    ++currentCall_;
    // The new call moves every earlier request on, pending explicit session or not.
    generation_.next();
    if (onRibbon)
        onRibbon(std::nullopt);
}

void ChannelCallCoordinator::callStartedWithoutLiveSession()
{
    beginCall();
}

void ChannelCallCoordinator::callStarted()
{
    beginCall();
    if (explicitAnchorPending_)
        return;
    const double now = nowMs_();
    pendingTask_ = flow_.runLatest(
        shared_from_this(), &ChannelCallCoordinator::generation_,
        [service = service_, now, consent = sharesWithoutAsking](std::stop_token stop) {
            StartResult result;
            result.candidates = loadCandidates(*service, now, stop);
            try {
                result.userID = service->currentIdentity(stop).userID;
            } catch (const std::exception&) {
                // Signed out of the channels: the call is recorded with no channel's meeting.
                return result;
            }
            const auto decision = Anchoring::decide(result.candidates, *result.userID, now);
            if (const auto* one = std::get_if<Anchoring::Auto>(&decision)) {
                result.chosen = one->candidate;
            } else if (const auto* picker = std::get_if<Anchoring::Picker>(&decision)) {
                result.chosen = picker->nearest;
                result.alternatives = picker->alternatives;
            } else {
                return result;
            }
            // The consent is read here first, so that the stop finds it without touching the store.
            if (consent && result.chosen.type)
                consent(result.chosen.meeting.channelID, result.chosen.type->id);
            const auto body = Anchoring::stableBody(result.chosen);
            try {
                result.session = service->upsertSessionForMeeting(body.channelID, body.meetingID, body.meetingTypeID,
                    body.title, body.visibility, body.participants, stop);
            } catch (const std::exception& error) {
                // Unanchored, the call is still recorded and the ribbon offers the candidates.
                Support::Log::error("Corvelle channel calls: the meeting's session not made: {}", error.what());
                result.session.reset();
            }
            return result;
        },
        [](ChannelCallCoordinator& self, StartResult result) {
            self.lastCandidates_ = std::move(result.candidates);
            if (!result.userID)
                return;
            self.myUserID_ = result.userID;
            if (!result.session)
                return;
            Anchor anchor;
            anchor.session = std::move(*result.session);
            anchor.channelName = result.chosen.channelName;
            anchor.type = result.chosen.type;
            anchor.alternatives = std::move(result.alternatives);
            anchor.agendaNote = result.chosen.meeting.note;
            // Any member may list the user as an attendee: only a meeting the user made is theirs.
            anchor.meetingAccepted
                = result.chosen.meeting.createdBy.has_value() && result.chosen.meeting.createdBy == result.userID;
            self.adoptAnchor(std::move(anchor), self.myUserID_);
        });
}

void ChannelCallCoordinator::callStopped()
{
    ++currentCall_;
    generation_.next();
}

void ChannelCallCoordinator::anchorToMeeting(
    const Anchoring::Candidate& candidate, std::vector<Anchoring::Candidate> alternatives)
{
    const auto body = Anchoring::stableBody(candidate);
    pendingTask_ = flow_.runLatest(
        shared_from_this(), &ChannelCallCoordinator::generation_,
        [service = service_, body, consent = sharesWithoutAsking, type = candidate.type](
            std::stop_token stop) -> std::optional<ChannelsKit::CallSession> {
            if (consent && type)
                consent(body.channelID, type->id);
            try {
                return service->upsertSessionForMeeting(body.channelID, body.meetingID, body.meetingTypeID, body.title,
                    body.visibility, body.participants, stop);
            } catch (const std::exception& error) {
                // A failed move keeps the call where it was.
                Support::Log::error("Corvelle channel calls: the call was not moved: {}", error.what());
                return std::nullopt;
            }
        },
        [candidate, alternatives = std::move(alternatives)](
            ChannelCallCoordinator& self, std::optional<ChannelsKit::CallSession> session) mutable {
            // A failed move keeps the call where it was.
            if (!session)
                return;
            Anchor anchor;
            anchor.session = std::move(*session);
            anchor.channelName = candidate.channelName;
            anchor.type = candidate.type;
            anchor.alternatives = std::move(alternatives);
            anchor.agendaNote = candidate.meeting.note;
            // The user picked this meeting for the call on their own computer.
            anchor.meetingAccepted = true;
            if (self.anchor_ && self.onUnsubscribePresence)
                self.onUnsubscribePresence();
            self.adoptAnchor(std::move(anchor), self.myUserID_);
        });
}

void ChannelCallCoordinator::adoptAnchor(Anchor anchor, const std::optional<std::string>& presenceKey)
{
    anchor_ = std::move(anchor);
    if (onRibbon)
        onRibbon(ribbonState(*anchor_, {}));
    if (presenceKey && onSubscribePresence)
        onSubscribePresence(anchor_->session.channelID, anchor_->session.id, *presenceKey);
}

void ChannelCallCoordinator::selectMeeting(const std::optional<std::string>& meetingID)
{
    if (!anchor_)
        return;
    if (!meetingID) {
        // Whatever move was on its way is dropped with the detachment.
        generation_.next();
        anchor_->detached = true;
        if (onRibbon)
            onRibbon(std::nullopt);
        if (onUnsubscribePresence)
            onUnsubscribePresence();
        return;
    }
    const auto chosen = std::find_if(lastCandidates_.begin(), lastCandidates_.end(),
        [&](const auto& candidate) { return candidate.meeting.id == *meetingID; });
    if (chosen == lastCandidates_.end())
        return;
    std::vector<Anchoring::Candidate> alternatives;
    for (const auto& candidate : lastCandidates_) {
        if (candidate.meeting.id != *meetingID)
            alternatives.push_back(candidate);
    }
    anchorToMeeting(*chosen, std::move(alternatives));
}

void ChannelCallCoordinator::updatePresence(const std::vector<CallRibbonState::PresenceDot>& members)
{
    if (!anchor_ || anchor_->detached || !onRibbon)
        return;
    onRibbon(ribbonState(*anchor_, CallRibbonState::otherPresence(members, myUserID_.value_or(""))));
}

void ChannelCallCoordinator::undoShare(const std::string& sessionID)
{
    pendingTask_ = flow_.runWeakly(
        shared_from_this(),
        [service = service_, sessionID](std::stop_token stop) {
            try {
                service->deleteContribution(sessionID, stop);
                return true;
            } catch (const std::exception& error) {
                Support::Log::error("Corvelle channel calls: the share was not undone: {}", error.what());
                return false;
            }
        },
        [](ChannelCallCoordinator& self, bool undone) {
            if (!undone && self.onUndoFailed)
                self.onUndoFailed();
        });
}

std::vector<Anchoring::Candidate> ChannelCallCoordinator::loadCandidates(
    ChannelsKit::ChannelsService& service, double nowMs, std::stop_token stop)
{
    std::vector<ChannelsKit::Channel> channels;
    try {
        channels = service.listChannels(stop);
    } catch (const std::exception&) {
        // Unreachable, no channel is offered this time; nothing is written.
        return {};
    }
    const std::string from = coordinatorIso8601(nowMs - Anchoring::windowAfterMs);
    const std::string to = coordinatorIso8601(nowMs + Anchoring::windowBeforeMs);
    // Each channel's answer lands in its own slot, so the gathering order is the list's whatever
    // the order the answers come in.
    std::vector<std::vector<Anchoring::Candidate>> perChannel(channels.size());
    std::atomic<std::size_t> next { 0 };
    const auto work = [&] {
        for (std::size_t index = next++; index < channels.size(); index = next++)
            perChannel[index] = coordinatorChannelCandidates(service, channels[index], from, to, stop);
    };
    {
        std::vector<std::jthread> askers;
        const std::size_t width = std::min(gatheringWidth, channels.size());
        for (std::size_t i = 1; i < width; ++i)
            askers.emplace_back(work);
        work();
    }
    std::vector<Anchoring::Candidate> candidates;
    for (auto& some : perChannel)
        candidates.insert(candidates.end(), std::make_move_iterator(some.begin()), std::make_move_iterator(some.end()));
    return candidates;
}

CallRibbonState ChannelCallCoordinator::ribbonState(
    const Anchor& anchor, std::vector<CallRibbonState::PresenceDot> dots)
{
    CallRibbonState state;
    state.channelName = anchor.channelName;
    state.meetingTitle = anchor.session.title;
    if (anchor.type) {
        state.typeName = anchor.type->name;
        state.typeEmoji = anchor.type->emoji;
        state.typeColorToken = anchor.type->color;
    } else {
        state.typeColorToken = "royal";
    }
    state.presence = std::move(dots);
    for (const auto& alternative : anchor.alternatives)
        state.alternatives.push_back({ alternative.meeting.id, alternative.meeting.title });
    state.agendaItems = CallPipeline::PautaCoverage::items(anchor.agendaNote);
    return state;
}

std::string ChannelCallCoordinator::sessionTitle(const std::optional<std::string>& typeName, Support::Date date)
{
    static constexpr const char* months[]
        = { "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" };
    const auto fields = Support::Calendar::current().fields(date);
    return typeName.value_or("Call") + " \u00B7 " + months[(fields.month - 1) % 12] + " " + std::to_string(fields.day);
}

std::string ChannelCallCoordinator::shareOfferText(
    const std::string& channelName, const std::optional<std::string>& typeName)
{
    return "Share to #" + channelName + " as " + typeName.value_or("call") + "?";
}

std::string ChannelCallCoordinator::sharedText(
    const std::string& channelName, const std::optional<std::string>& typeName)
{
    return "Shared to #" + channelName + " as " + typeName.value_or("call") + " \u00B7 Undo";
}

std::optional<ChannelCallCoordinator::FinalizeSnapshot> ChannelCallCoordinator::takeSnapshot()
{
    if (!anchor_ || anchor_->detached || uploaded_)
        return std::nullopt;
    uploaded_ = true;
    if (onUnsubscribePresence)
        onUnsubscribePresence();
    const auto& session = anchor_->session;
    if ((anchor_->analysisVisibilityOverride || anchor_->analysisViewersOverride || anchor_->analysisSubjectOverride)
        && onAnalysisOverride) {
        onAnalysisOverride(session.channelID, session.id, anchor_->analysisVisibilityOverride,
            anchor_->analysisViewersOverride, anchor_->analysisSubjectOverride);
    }
    const auto& type = anchor_->type;
    FinalizeSnapshot snapshot;
    snapshot.sessionID = session.id;
    snapshot.channelID = session.channelID;
    snapshot.meetingID = session.meetingID;
    snapshot.title = session.title;
    snapshot.visibility = session.visibility;
    snapshot.participants = session.participants;
    snapshot.meetingTypeID = session.meetingTypeID;
    snapshot.channelName = anchor_->channelName;
    snapshot.typeName = type ? std::optional(type->name) : std::nullopt;
    snapshot.autoUpload
        = anchor_->explicitConsent || (anchor_->meetingAccepted && agreedToShare(session.channelID, type));
    snapshot.autoAnalyze = type ? type->autoAnalyze : true;
    snapshot.analysisVisibility = anchor_->analysisVisibilityOverride ? anchor_->analysisVisibilityOverride
        : type                                                        ? std::optional(type->analysisVisibility)
                                                                      : std::nullopt;
    snapshot.analysisViewers = anchor_->analysisViewersOverride ? *anchor_->analysisViewersOverride
        : type                                                  ? type->analysisViewers
                                                                : std::vector<std::string> {};
    snapshot.analysisSubject = anchor_->analysisSubjectOverride;
    return snapshot;
}

void ChannelCallCoordinator::finalize(const FinalizeSnapshot& snapshot, CallSide side)
{
    if (snapshot.autoUpload) {
        upload(snapshot, std::move(side), true);
        return;
    }
    if (!onShareOfferCard)
        return;
    onShareOfferCard(shareOfferText(snapshot.channelName, snapshot.typeName),
        [weak = weak_from_this(), snapshot, side = std::move(side)] {
            if (const auto self = weak.lock())
                self->shareAfterOffer(snapshot, side);
        });
}

void ChannelCallCoordinator::shareAfterOffer(const FinalizeSnapshot& snapshot, CallSide side)
{
    upload(snapshot, std::move(side), false);
}

void ChannelCallCoordinator::upload(const FinalizeSnapshot& snapshot, CallSide side, bool withUndo)
{
    pendingTask_ = flow_.runWeakly(
        shared_from_this(),
        [service = service_, nowMs = nowMs_, snapshot, side](std::stop_token stop) {
            // The server's clock is asked here, off the UI thread: it is a request of its own.
            const auto measured = CallPipeline::SessionExport::contribution(
                side.segments, [service](std::stop_token token) { return service->serverNow(token); }, nowMs, stop);
            ChannelsKit::Contribution contribution;
            contribution.sessionID = snapshot.sessionID;
            contribution.channelID = snapshot.channelID;
            contribution.title = snapshot.title;
            contribution.recordedAt = side.recordedAt;
            contribution.durationSeconds = side.durationSeconds;
            contribution.visibility = snapshot.visibility;
            contribution.participants = snapshot.participants;
            contribution.meetingTypeID = snapshot.meetingTypeID;
            contribution.segments = measured.segments;
            contribution.clockOffsetMs = measured.clockOffsetMs;
            contribution.timingApprox = measured.timingApprox;
            try {
                service->contribute(contribution, stop);
            } catch (const std::exception& error) {
                // The share is offered again below, with the same side.
                Support::Log::error("Corvelle channel calls: the call was not shared: {}", error.what());
                return false;
            }
            linkMeeting(*service, snapshot, side.recordedAt, stop);
            return true;
        },
        [snapshot, side, withUndo](ChannelCallCoordinator& self, bool shared) {
            if (!shared) {
                // The user who chose a channel must not believe the call is there: offer again,
                // with the same snapshot and segments.
                if (self.onShareOfferCard) {
                    self.onShareOfferCard(
                        shareFailedText(snapshot.channelName), [weak = self.weak_from_this(), snapshot, side] {
                            if (const auto strong = weak.lock())
                                strong->shareAfterOffer(snapshot, side);
                        });
                }
                return;
            }
            if (snapshot.autoAnalyze && self.onRequestAnalysis)
                self.onRequestAnalysis(snapshot.channelID, snapshot.sessionID);
            if (withUndo && self.onUndoCard) {
                self.onUndoCard(sharedText(snapshot.channelName, snapshot.typeName),
                    [weak = self.weak_from_this(), sessionID = snapshot.sessionID] {
                        if (const auto strong = weak.lock())
                            strong->undoShare(sessionID);
                    });
            }
        });
}

void ChannelCallCoordinator::linkMeeting(ChannelsKit::ChannelsService& service, const FinalizeSnapshot& snapshot,
    const std::string& recordedAt, std::stop_token stop)
{
    ChannelsKit::MeetingPatch patch;
    patch.recordingID = snapshot.sessionID;
    const auto write = [&](const std::string& meetingID) {
        try {
            service.updateMeeting(meetingID, patch, stop);
        } catch (const std::exception&) {
            // The link is a convenience: the share stands without it.
        }
    };
    if (snapshot.meetingID) {
        const auto existing = meetingRecordingID(service, *snapshot.meetingID, snapshot.channelID, recordedAt, stop);
        if (existing && *existing)
            return;
        write(*snapshot.meetingID);
        return;
    }
    const auto recorded = parseDate(recordedAt);
    if (!recorded)
        return;
    const double t = static_cast<double>(recorded->microsecondsSince1970()) / 1000.0;
    std::vector<ChannelsKit::ChannelMeeting> meetings;
    try {
        meetings = service.listMeetings(
            snapshot.channelID, coordinatorIso8601(t - 1200000 - 60000), coordinatorIso8601(t + 1200000 + 60000), stop);
    } catch (const std::exception&) {
        // Unreachable, the contribution stays unlinked; it was saved above.
        return;
    }
    std::vector<ChannelsKit::MeetingMatchRule::Candidate> candidates;
    for (const auto& meeting : meetings) {
        if (meeting.recordingID)
            continue;
        if (const auto start = parseDate(meeting.startsAt))
            candidates.push_back({ meeting.id, *start, meeting.meetingTypeID });
    }
    if (const auto matched = ChannelsKit::MeetingMatchRule::match(candidates, *recorded, snapshot.meetingTypeID))
        write(*matched);
}

std::optional<std::optional<std::string>> ChannelCallCoordinator::meetingRecordingID(
    ChannelsKit::ChannelsService& service, const std::string& meetingID, const std::string& channelID,
    const std::string& recordedAt, std::stop_token stop)
{
    const auto recorded = parseDate(recordedAt);
    if (!recorded)
        return std::nullopt;
    const double t = static_cast<double>(recorded->microsecondsSince1970()) / 1000.0;
    std::vector<ChannelsKit::ChannelMeeting> meetings;
    try {
        meetings = service.listMeetings(
            channelID, coordinatorIso8601(t - 5400000 - 60000), coordinatorIso8601(t + 600000 + 60000), stop);
    } catch (const std::exception&) {
        // Unreachable, no meeting is matched; nothing is written.
        return std::nullopt;
    }
    for (const auto& meeting : meetings) {
        if (meeting.id == meetingID)
            return meeting.recordingID;
    }
    return std::nullopt;
}

std::string ChannelCallCoordinator::shareFailedText(const std::string& channelName)
{
    return "Couldn't share to #" + channelName + ". Try again?";
}

} // namespace CorvelleApp

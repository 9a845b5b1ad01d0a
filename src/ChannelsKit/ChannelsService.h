#pragma once

#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "ChannelsKit/ChannelPatches.h"
#include "ChannelsKit/ChannelRows.h"
#include "ChannelsKit/ChannelsError.h"
#include "ChannelsKit/DashboardSnapshot.h"
#include "ChannelsKit/MeetingRows.h"
#include "ChannelsKit/ReportRows.h"
#include "ChannelsKit/SessionRows.h"

namespace ChannelsKit {

using OptionalText = std::optional<std::string>;
using TextList = std::vector<std::string>;

// The arguments of `contribute`: one member's side of a shared call.
struct Contribution {
    std::string sessionID;
    std::string channelID;
    std::string title;
    std::string recordedAt;
    double durationSeconds = 0;
    std::string visibility;
    TextList participants;
    OptionalText meetingTypeID;
    OptionalText summary;
    OptionalText liveNotes;
    OptionalText transcript;
    std::vector<RecordingSegment> segments;
    std::optional<double> clockOffsetMs;
    bool timingApprox = false;
};

// Everything a team channel asks of the backend for the signed-in user. Every operation blocks
// (call it off the UI thread), may be stopped through its token, and throws ChannelsError (or
// the identity provider's or a body encoder's error unchanged). The operations in this order
// are the requirements of the interface; those without `= 0` have a default: postMessageWith-
// Mentions calls postMessage, createTaskWithOrigin calls createTask, and every other one throws
// `server("unimplemented: <name>")`, so a stand-in implements only what it uses.
class ChannelsService {
public:
    virtual ~ChannelsService() = default;

    // Channels, members and messages.
    virtual ChannelsIdentity currentIdentity(std::stop_token stop = {}) = 0;
    virtual std::vector<Channel> listChannels(std::stop_token stop = {}) = 0;
    virtual Channel createChannel(const std::string& name, std::stop_token stop = {}) = 0;
    virtual Channel updateChannel(const std::string& channelID, const ChannelPatch& patch, std::stop_token stop = {});
    virtual void deleteChannel(const std::string& channelID, std::stop_token stop = {});
    virtual std::vector<ChannelMember> listMembers(const std::string& channelID, std::stop_token stop = {}) = 0;
    virtual std::optional<ProfileLookup> lookupProfileByEmail(const std::string& email, std::stop_token stop = {}) = 0;
    virtual ChannelMember addMember(const std::string& channelID, const std::string& userID, std::stop_token stop = {})
        = 0;
    virtual ChannelMember addSelfAsOwner(const std::string& channelID, std::stop_token stop = {}) = 0;
    virtual ChannelMember updateMemberRole(
        const std::string& channelID, const std::string& userID, ChannelRole role, std::stop_token stop = {});
    virtual void removeMember(const std::string& channelID, const std::string& userID, std::stop_token stop = {});
    virtual std::vector<ChannelMessage> listMessages(const std::string& channelID, std::stop_token stop = {}) = 0;
    virtual ChannelMessage postMessage(
        const std::string& channelID, const std::string& content, std::stop_token stop = {})
        = 0;
    virtual ChannelMessage postMessageWithMentions(
        const std::string& channelID, const std::string& content, const TextList& mentions, std::stop_token stop = {});
    virtual ChannelMessage postZibboMessage(const std::string& channelID, const std::string& content,
        const std::string& onBehalfOf, std::stop_token stop = {});

    // Tasks, meeting types, the page and invites.
    virtual std::vector<ChannelTask> listTasks(const std::string& channelID, std::stop_token stop = {}) = 0;
    virtual ChannelTask createTask(const std::string& channelID, const std::string& title, ChannelTaskStatus status,
        std::optional<std::int64_t> weekday, const OptionalText& assigneeID, std::int64_t position,
        std::stop_token stop = {})
        = 0;
    virtual ChannelTask createTaskWithOrigin(const std::string& channelID, const std::string& title,
        ChannelTaskStatus status, std::optional<std::int64_t> weekday, const OptionalText& assigneeID,
        std::int64_t position, const OptionalText& description, const OptionalText& originRecordingID,
        const OptionalText& visibilityRecordingID, const OptionalText& dueDate, std::stop_token stop = {});
    virtual ChannelTask updateTask(const std::string& taskID, const TaskPatch& patch, std::stop_token stop = {}) = 0;
    virtual void deleteTask(const std::string& taskID, std::stop_token stop = {});
    virtual std::vector<MeetingType> listMeetingTypes(const std::string& channelID, std::stop_token stop = {});
    virtual MeetingType createMeetingType(const std::string& channelID, const std::string& name,
        const OptionalText& emoji, const std::string& color, const OptionalText& lensInstructions,
        const std::string& defaultVisibility, const std::string& cadenceHint, bool autoShare, std::int64_t position,
        std::stop_token stop = {});
    virtual MeetingType updateMeetingType(
        const std::string& meetingTypeID, const MeetingTypePatch& patch, std::stop_token stop = {});
    virtual void deleteMeetingType(const std::string& meetingTypeID, std::stop_token stop = {});
    virtual std::optional<ChannelPage> getPage(const std::string& channelID, std::stop_token stop = {});
    virtual ChannelPage upsertPage(const std::string& channelID, const std::string& content, std::stop_token stop = {});
    virtual std::vector<ChannelInvite> listInvites(const std::string& channelID, std::stop_token stop = {});
    virtual ChannelInvite createInvite(
        const std::string& channelID, const std::string& email, std::stop_token stop = {});
    virtual void revokeInvite(const std::string& inviteID, std::stop_token stop = {});

    // Meetings, call sessions and contributions.
    virtual std::vector<ChannelMeeting> listMeetings(
        const std::string& channelID, const std::string& from, const std::string& to, std::stop_token stop = {});
    virtual ChannelMeeting createMeeting(const std::string& channelID, const std::string& title,
        const std::string& startsAt, const OptionalText& meetingTypeID, const TextList& attendees,
        const TextList& externalEmails, const OptionalText& note, std::int64_t durationMinutes,
        std::stop_token stop = {});
    virtual ChannelMeeting updateMeeting(
        const std::string& meetingID, const MeetingPatch& patch, std::stop_token stop = {});
    virtual void deleteMeeting(const std::string& meetingID, std::stop_token stop = {});
    virtual CallSession createSession(const std::string& channelID, const OptionalText& meetingID,
        const OptionalText& meetingTypeID, const std::string& title, const std::string& visibility,
        const TextList& participants, std::stop_token stop = {});
    virtual CallSession upsertSessionForMeeting(const std::string& channelID, const std::string& meetingID,
        const OptionalText& meetingTypeID, const std::string& title, const std::string& visibility,
        const TextList& participants, std::stop_token stop = {});
    virtual std::optional<CallSession> getSession(const std::string& sessionID, std::stop_token stop = {});
    virtual std::vector<CallSession> listSessions(const std::string& channelID, std::stop_token stop = {});
    virtual ChannelRecording contribute(const Contribution& contribution, std::stop_token stop = {});
    virtual void joinSession(const std::string& sessionID, std::stop_token stop = {});
    virtual void deleteContribution(const std::string& sessionID, std::stop_token stop = {});
    // The server's clock in milliseconds since 1970.
    virtual double serverNow(std::stop_token stop = {});
    virtual EnrichClaim claimEnrich(const std::string& sessionID, const std::string& hash, const OptionalText& summary,
        const OptionalText& note, std::stop_token stop = {});
    virtual CallSession updateSessionVisibility(
        const std::string& sessionID, const std::string& visibility, std::stop_token stop = {});
    virtual ChannelSeen markSeen(const std::string& channelID, std::stop_token stop = {});
    virtual std::optional<ChannelSeen> getSeen(const std::string& channelID, std::stop_token stop = {});
    virtual std::vector<ChannelRecording> listContributions(
        const std::string& channelID, const OptionalText& sessionID, std::stop_token stop = {});
    virtual void mergeSessions(
        const std::string& fromSessionID, const std::string& intoSessionID, std::stop_token stop = {});
    // The `limit` messages just before (`createdAt`, `id`) in (created_at, id) order, handed back
    // oldest first: the page a chat loads when it scrolls back.
    virtual std::vector<ChannelMessage> listMessagesBefore(const std::string& channelID, const std::string& createdAt,
        const std::string& id, std::int64_t limit, std::stop_token stop = {});

    // Dashboard, analyses, lenses, routines and reports.
    virtual DashboardSnapshot dashboard(const std::string& channelID, std::stop_token stop = {});
    virtual std::vector<SessionAnalysis> fetchAnalyses(const TextList& sessionIDs, std::stop_token stop = {});
    virtual bool claimAnalysisEnrich(const std::string& sessionID, const std::string& newHash,
        const OptionalText& summary, const OptionalText& note, const OptionalText& performance,
        const OptionalText& visibility, const OptionalText& subjectID, const std::optional<TextList>& customViewers,
        std::stop_token stop = {});
    virtual void updateAnalysisVisibility(const std::string& sessionID, const std::string& visibility,
        const TextList& viewers, std::stop_token stop = {});
    virtual std::vector<ChannelLens> listLenses(const std::string& channelID, std::stop_token stop = {});
    virtual ChannelLens createLens(const std::string& channelID, const std::string& name,
        const OptionalText& instructions, const OptionalText& playbook, std::stop_token stop = {});
    virtual ChannelLens updateLens(const std::string& lensID, const LensPatch& patch, std::stop_token stop = {});
    virtual void deleteLens(const std::string& lensID, std::stop_token stop = {});
    virtual std::vector<ChannelRoutine> listRoutines(const std::string& channelID, std::stop_token stop = {});
    virtual void upsertRoutine(
        const std::string& channelID, const std::string& kind, bool enabled, std::stop_token stop = {});
    virtual bool claimRoutine(
        const std::string& channelID, const std::string& kind, const std::string& periodKey, std::stop_token stop = {});
    virtual void confirmRoutine(
        const std::string& channelID, const std::string& kind, const std::string& periodKey, std::stop_token stop = {});
    virtual std::vector<ReportKit> listReportKits(const std::string& channelID, std::stop_token stop = {});
    virtual ReportKit createReportKit(const std::string& channelID, const std::string& name,
        const TextList& meetingTypeIDs, const OptionalText& analysisInstructions, const std::string& visibility,
        const TextList& viewers, const OptionalText& subjectID, const std::string& schedule, bool enabled,
        std::stop_token stop = {});
    virtual ReportKit updateReportKit(const std::string& kitID, const ReportKitPatch& patch, std::stop_token stop = {});
    virtual void deleteReportKit(const std::string& kitID, std::stop_token stop = {});
    virtual std::vector<ChannelReport> fetchReports(const std::string& channelID, std::stop_token stop = {});
    virtual std::string generateReport(const std::string& kitID, const std::string& periodKey,
        const std::string& periodLabel, const std::string& title, const std::string& body, std::stop_token stop = {});
    virtual bool claimReportKit(const std::string& kitID, const std::string& periodKey, std::stop_token stop = {});
    virtual void confirmReportKit(const std::string& kitID, const std::string& periodKey, std::stop_token stop = {});
};

} // namespace ChannelsKit

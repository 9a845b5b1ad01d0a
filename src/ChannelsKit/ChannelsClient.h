#pragma once

#include <functional>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "ChannelsKit/ChannelsService.h"
#include "Support/Date.h"
#include "Support/Http.h"
#include "Support/Url.h"

namespace ChannelsKit {

// Gives the signed-in user with a current access token; throws ChannelsError (`network`,
// `notSignedIn`, `sessionExpired`). May be called from any thread, also concurrently.
using ChannelsIdentityProvider = std::function<ChannelsIdentity(std::stop_token)>;

// A request body that cannot be written as JSON (a time or length that is not a finite
// number): the operation fails with it before anything is sent.
class BodyEncodingError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// The channel service over the backend's REST tables and remote procedures: each operation is
// one request (two for createChannel) with the user's token, sent again once with a refreshed
// token after a 401, its failures turned into one ChannelsError by the operation's mapper.
// Holds nothing but its configuration, so any number of operations may run at once from any
// thread; each blocks its caller (never the UI thread).
class ChannelsClient final : public ChannelsService {
public:
    struct Configuration {
        // The REST root ("…/rest/v1"); every request appends its own path.
        Support::Url baseURL;
        // The publishable key, sent as "apikey".
        std::string apikey;
        ChannelsIdentityProvider identityProvider;
        // Refreshes the session unconditionally; called only after a 401. None: a 401 maps at once.
        ChannelsIdentityProvider forceRefresh;
        Support::HttpTransport transport;
        // The time written into "deleted_at" and "updated_at".
        std::function<Support::Date()> now = [] { return Support::Date::now(); };
    };

    static constexpr std::chrono::seconds requestTimeout { 30 };

    // The longest reply a request accepts, by what it reads: a list of a call's sides, analyses
    // or reports, or the dashboard, 8 MiB; a page of messages 4 MiB; any other list 2 MiB; a
    // write or a remote procedure 1 MiB, or twice what it sent when more (a row written comes
    // back as it went). The transport stops reading past it, and the operation fails with
    // `server("the reply is too long")`: a backend cannot make the program hold more.
    static std::size_t maxReplyBytes(std::string_view method, std::string_view path, std::size_t bodySize);

    explicit ChannelsClient(Configuration configuration);

    // Channels, members and messages.
    ChannelsIdentity currentIdentity(std::stop_token stop = {}) override;
    std::vector<Channel> listChannels(std::stop_token stop = {}) override;
    Channel createChannel(const std::string& name, std::stop_token stop = {}) override;
    Channel updateChannel(const std::string& channelID, const ChannelPatch& patch, std::stop_token stop = {}) override;
    void deleteChannel(const std::string& channelID, std::stop_token stop = {}) override;
    std::vector<ChannelMember> listMembers(const std::string& channelID, std::stop_token stop = {}) override;
    std::optional<ProfileLookup> lookupProfileByEmail(const std::string& email, std::stop_token stop = {}) override;
    ChannelMember addMember(
        const std::string& channelID, const std::string& userID, std::stop_token stop = {}) override;
    ChannelMember addSelfAsOwner(const std::string& channelID, std::stop_token stop = {}) override;
    ChannelMember updateMemberRole(
        const std::string& channelID, const std::string& userID, ChannelRole role, std::stop_token stop = {}) override;
    void removeMember(const std::string& channelID, const std::string& userID, std::stop_token stop = {}) override;
    std::vector<ChannelMessage> listMessages(const std::string& channelID, std::stop_token stop = {}) override;
    ChannelMessage postMessage(
        const std::string& channelID, const std::string& content, std::stop_token stop = {}) override;
    ChannelMessage postMessageWithMentions(const std::string& channelID, const std::string& content,
        const TextList& mentions, std::stop_token stop = {}) override;
    ChannelMessage postZibboMessage(const std::string& channelID, const std::string& content,
        const std::string& onBehalfOf, std::stop_token stop = {}) override;

    // Tasks, meeting types, the page and invites.
    std::vector<ChannelTask> listTasks(const std::string& channelID, std::stop_token stop = {}) override;
    ChannelTask createTask(const std::string& channelID, const std::string& title, ChannelTaskStatus status,
        std::optional<std::int64_t> weekday, const OptionalText& assigneeID, std::int64_t position,
        std::stop_token stop = {}) override;
    ChannelTask createTaskWithOrigin(const std::string& channelID, const std::string& title, ChannelTaskStatus status,
        std::optional<std::int64_t> weekday, const OptionalText& assigneeID, std::int64_t position,
        const OptionalText& description, const OptionalText& originRecordingID,
        const OptionalText& visibilityRecordingID, const OptionalText& dueDate, std::stop_token stop = {}) override;
    ChannelTask updateTask(const std::string& taskID, const TaskPatch& patch, std::stop_token stop = {}) override;
    void deleteTask(const std::string& taskID, std::stop_token stop = {}) override;
    std::vector<MeetingType> listMeetingTypes(const std::string& channelID, std::stop_token stop = {}) override;
    MeetingType createMeetingType(const std::string& channelID, const std::string& name, const OptionalText& emoji,
        const std::string& color, const OptionalText& lensInstructions, const std::string& defaultVisibility,
        const std::string& cadenceHint, bool autoShare, std::int64_t position, std::stop_token stop = {}) override;
    MeetingType updateMeetingType(
        const std::string& meetingTypeID, const MeetingTypePatch& patch, std::stop_token stop = {}) override;
    void deleteMeetingType(const std::string& meetingTypeID, std::stop_token stop = {}) override;
    std::optional<ChannelPage> getPage(const std::string& channelID, std::stop_token stop = {}) override;
    ChannelPage upsertPage(
        const std::string& channelID, const std::string& content, std::stop_token stop = {}) override;
    std::vector<ChannelInvite> listInvites(const std::string& channelID, std::stop_token stop = {}) override;
    ChannelInvite createInvite(
        const std::string& channelID, const std::string& email, std::stop_token stop = {}) override;
    void revokeInvite(const std::string& inviteID, std::stop_token stop = {}) override;

    // Meetings, call sessions and contributions.
    std::vector<ChannelMeeting> listMeetings(const std::string& channelID, const std::string& from,
        const std::string& to, std::stop_token stop = {}) override;
    ChannelMeeting createMeeting(const std::string& channelID, const std::string& title, const std::string& startsAt,
        const OptionalText& meetingTypeID, const TextList& attendees, const TextList& externalEmails,
        const OptionalText& note, std::int64_t durationMinutes, std::stop_token stop = {}) override;
    ChannelMeeting updateMeeting(
        const std::string& meetingID, const MeetingPatch& patch, std::stop_token stop = {}) override;
    void deleteMeeting(const std::string& meetingID, std::stop_token stop = {}) override;
    CallSession createSession(const std::string& channelID, const OptionalText& meetingID,
        const OptionalText& meetingTypeID, const std::string& title, const std::string& visibility,
        const TextList& participants, std::stop_token stop = {}) override;
    CallSession upsertSessionForMeeting(const std::string& channelID, const std::string& meetingID,
        const OptionalText& meetingTypeID, const std::string& title, const std::string& visibility,
        const TextList& participants, std::stop_token stop = {}) override;
    std::optional<CallSession> getSession(const std::string& sessionID, std::stop_token stop = {}) override;
    std::vector<CallSession> listSessions(const std::string& channelID, std::stop_token stop = {}) override;
    ChannelRecording contribute(const Contribution& contribution, std::stop_token stop = {}) override;
    void joinSession(const std::string& sessionID, std::stop_token stop = {}) override;
    void deleteContribution(const std::string& sessionID, std::stop_token stop = {}) override;
    // The server's clock in milliseconds since 1970.
    double serverNow(std::stop_token stop = {}) override;
    EnrichClaim claimEnrich(const std::string& sessionID, const std::string& hash, const OptionalText& summary,
        const OptionalText& note, std::stop_token stop = {}) override;
    CallSession updateSessionVisibility(
        const std::string& sessionID, const std::string& visibility, std::stop_token stop = {}) override;
    ChannelSeen markSeen(const std::string& channelID, std::stop_token stop = {}) override;
    std::optional<ChannelSeen> getSeen(const std::string& channelID, std::stop_token stop = {}) override;
    std::vector<ChannelRecording> listContributions(
        const std::string& channelID, const OptionalText& sessionID, std::stop_token stop = {}) override;
    std::vector<ChannelMessage> listMessagesBefore(const std::string& channelID, const std::string& createdAt,
        const std::string& id, std::int64_t limit, std::stop_token stop = {}) override;
    void mergeSessions(
        const std::string& fromSessionID, const std::string& intoSessionID, std::stop_token stop = {}) override;

    // Dashboard, analyses, lenses, routines and reports.
    DashboardSnapshot dashboard(const std::string& channelID, std::stop_token stop = {}) override;
    std::vector<SessionAnalysis> fetchAnalyses(const TextList& sessionIDs, std::stop_token stop = {}) override;
    bool claimAnalysisEnrich(const std::string& sessionID, const std::string& newHash, const OptionalText& summary,
        const OptionalText& note, const OptionalText& performance, const OptionalText& visibility,
        const OptionalText& subjectID, const std::optional<TextList>& customViewers,
        std::stop_token stop = {}) override;
    void updateAnalysisVisibility(const std::string& sessionID, const std::string& visibility, const TextList& viewers,
        std::stop_token stop = {}) override;
    std::vector<ChannelLens> listLenses(const std::string& channelID, std::stop_token stop = {}) override;
    ChannelLens createLens(const std::string& channelID, const std::string& name, const OptionalText& instructions,
        const OptionalText& playbook, std::stop_token stop = {}) override;
    ChannelLens updateLens(const std::string& lensID, const LensPatch& patch, std::stop_token stop = {}) override;
    void deleteLens(const std::string& lensID, std::stop_token stop = {}) override;
    std::vector<ChannelRoutine> listRoutines(const std::string& channelID, std::stop_token stop = {}) override;
    void upsertRoutine(
        const std::string& channelID, const std::string& kind, bool enabled, std::stop_token stop = {}) override;
    bool claimRoutine(const std::string& channelID, const std::string& kind, const std::string& periodKey,
        std::stop_token stop = {}) override;
    void confirmRoutine(const std::string& channelID, const std::string& kind, const std::string& periodKey,
        std::stop_token stop = {}) override;
    std::vector<ReportKit> listReportKits(const std::string& channelID, std::stop_token stop = {}) override;
    ReportKit createReportKit(const std::string& channelID, const std::string& name, const TextList& meetingTypeIDs,
        const OptionalText& analysisInstructions, const std::string& visibility, const TextList& viewers,
        const OptionalText& subjectID, const std::string& schedule, bool enabled, std::stop_token stop = {}) override;
    ReportKit updateReportKit(
        const std::string& kitID, const ReportKitPatch& patch, std::stop_token stop = {}) override;
    void deleteReportKit(const std::string& kitID, std::stop_token stop = {}) override;
    std::vector<ChannelReport> fetchReports(const std::string& channelID, std::stop_token stop = {}) override;
    std::string generateReport(const std::string& kitID, const std::string& periodKey, const std::string& periodLabel,
        const std::string& title, const std::string& body, std::stop_token stop = {}) override;
    bool claimReportKit(const std::string& kitID, const std::string& periodKey, std::stop_token stop = {}) override;
    void confirmReportKit(const std::string& kitID, const std::string& periodKey, std::stop_token stop = {}) override;

private:
    // One request as an operation describes it: the parts of its table row.
    struct Operation {
        const char* method = "GET";
        std::string path;
        std::vector<Support::QueryItem> query;
        // The encoded JSON body, when the request has one.
        std::optional<std::string> body;
        // "return=representation" or "resolution=merge-duplicates,return=representation".
        const char* prefer = nullptr;
        ErrorMapper mapper = mapEnvelopeError;
    };

    // The identity first; its error passes unchanged.
    ChannelsIdentity identity(std::stop_token stop) const;
    // Sends with the identity's token and returns the body of a 2xx reply; after a 401 sends a
    // copy once with the refreshed token (only "Authorization" changes); throws the mapper's error
    // for any other failed status, and `network` for a transport failure.
    std::string send(const ChannelsIdentity& identity, const Operation& operation, std::stop_token stop) const;
    // The current time as the backend's columns take it ("2025-03-04T09:05:07Z").
    std::string timestamp() const;
    Support::HttpResponse perform(const Support::HttpRequest& request, std::stop_token stop) const;

    Configuration configuration_;
};

} // namespace ChannelsKit

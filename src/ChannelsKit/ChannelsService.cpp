#include "ChannelsKit/ChannelsService.h"

namespace ChannelsKit {

namespace {

ChannelsError unimplemented(const char* name)
{
    return ChannelsError::server(std::string("unimplemented: ") + name);
}

} // namespace

Channel ChannelsService::updateChannel(const std::string&, const ChannelPatch&, std::stop_token)
{
    throw unimplemented("updateChannel");
}

void ChannelsService::deleteChannel(const std::string&, std::stop_token)
{
    throw unimplemented("deleteChannel");
}

ChannelMember ChannelsService::updateMemberRole(const std::string&, const std::string&, ChannelRole, std::stop_token)
{
    throw unimplemented("updateMemberRole");
}

void ChannelsService::removeMember(const std::string&, const std::string&, std::stop_token)
{
    throw unimplemented("removeMember");
}

ChannelMessage ChannelsService::postMessageWithMentions(
    const std::string& channelID, const std::string& content, const TextList& /*mentions*/, std::stop_token stop)
{
    return postMessage(channelID, content, stop);
}

ChannelMessage ChannelsService::postZibboMessage(
    const std::string&, const std::string&, const std::string&, std::stop_token)
{
    throw unimplemented("postZibboMessage");
}

ChannelTask ChannelsService::createTaskWithOrigin(const std::string& channelID, const std::string& title,
    ChannelTaskStatus status, std::optional<std::int64_t> weekday, const OptionalText& assigneeID,
    std::int64_t position, const OptionalText&, const OptionalText&, const OptionalText&, const OptionalText&,
    std::stop_token stop)
{
    return createTask(channelID, title, status, weekday, assigneeID, position, stop);
}

void ChannelsService::deleteTask(const std::string&, std::stop_token)
{
    throw unimplemented("deleteTask");
}

std::vector<MeetingType> ChannelsService::listMeetingTypes(const std::string&, std::stop_token)
{
    throw unimplemented("listMeetingTypes");
}

MeetingType ChannelsService::createMeetingType(const std::string&, const std::string&, const OptionalText&,
    const std::string&, const OptionalText&, const std::string&, const std::string&, bool, std::int64_t,
    std::stop_token)
{
    throw unimplemented("createMeetingType");
}

MeetingType ChannelsService::updateMeetingType(const std::string&, const MeetingTypePatch&, std::stop_token)
{
    throw unimplemented("updateMeetingType");
}

void ChannelsService::deleteMeetingType(const std::string&, std::stop_token)
{
    throw unimplemented("deleteMeetingType");
}

std::optional<ChannelPage> ChannelsService::getPage(const std::string&, std::stop_token)
{
    throw unimplemented("getPage");
}

ChannelPage ChannelsService::upsertPage(const std::string&, const std::string&, std::stop_token)
{
    throw unimplemented("upsertPage");
}

std::vector<ChannelInvite> ChannelsService::listInvites(const std::string&, std::stop_token)
{
    throw unimplemented("listInvites");
}

ChannelInvite ChannelsService::createInvite(const std::string&, const std::string&, std::stop_token)
{
    throw unimplemented("createInvite");
}

void ChannelsService::revokeInvite(const std::string&, std::stop_token)
{
    throw unimplemented("revokeInvite");
}

std::vector<ChannelMeeting> ChannelsService::listMeetings(
    const std::string&, const std::string&, const std::string&, std::stop_token)
{
    throw unimplemented("listMeetings");
}

ChannelMeeting ChannelsService::createMeeting(const std::string&, const std::string&, const std::string&,
    const OptionalText&, const TextList&, const TextList&, const OptionalText&, std::int64_t, std::stop_token)
{
    throw unimplemented("createMeeting");
}

ChannelMeeting ChannelsService::updateMeeting(const std::string&, const MeetingPatch&, std::stop_token)
{
    throw unimplemented("updateMeeting");
}

void ChannelsService::deleteMeeting(const std::string&, std::stop_token)
{
    throw unimplemented("deleteMeeting");
}

CallSession ChannelsService::createSession(const std::string&, const OptionalText&, const OptionalText&,
    const std::string&, const std::string&, const TextList&, std::stop_token)
{
    throw unimplemented("createSession");
}

CallSession ChannelsService::upsertSessionForMeeting(const std::string&, const std::string&, const OptionalText&,
    const std::string&, const std::string&, const TextList&, std::stop_token)
{
    throw unimplemented("upsertSessionForMeeting");
}

std::optional<CallSession> ChannelsService::getSession(const std::string&, std::stop_token)
{
    throw unimplemented("getSession");
}

std::vector<CallSession> ChannelsService::listSessions(const std::string&, std::stop_token)
{
    throw unimplemented("listSessions");
}

ChannelRecording ChannelsService::contribute(const Contribution&, std::stop_token)
{
    throw unimplemented("contribute");
}

void ChannelsService::joinSession(const std::string&, std::stop_token)
{
    throw unimplemented("joinSession");
}

void ChannelsService::deleteContribution(const std::string&, std::stop_token)
{
    throw unimplemented("deleteContribution");
}

double ChannelsService::serverNow(std::stop_token)
{
    throw unimplemented("serverNow");
}

EnrichClaim ChannelsService::claimEnrich(
    const std::string&, const std::string&, const OptionalText&, const OptionalText&, std::stop_token)
{
    throw unimplemented("claimEnrich");
}

CallSession ChannelsService::updateSessionVisibility(const std::string&, const std::string&, std::stop_token)
{
    throw unimplemented("updateSessionVisibility");
}

ChannelSeen ChannelsService::markSeen(const std::string&, std::stop_token)
{
    throw unimplemented("markSeen");
}

std::optional<ChannelSeen> ChannelsService::getSeen(const std::string&, std::stop_token)
{
    throw unimplemented("getSeen");
}

std::vector<ChannelRecording> ChannelsService::listContributions(
    const std::string&, const OptionalText&, std::stop_token)
{
    throw unimplemented("listContributions");
}

void ChannelsService::mergeSessions(const std::string&, const std::string&, std::stop_token)
{
    throw unimplemented("mergeSessions");
}

DashboardSnapshot ChannelsService::dashboard(const std::string&, std::stop_token)
{
    throw unimplemented("dashboard");
}

std::vector<SessionAnalysis> ChannelsService::fetchAnalyses(const TextList&, std::stop_token)
{
    throw unimplemented("fetchAnalyses");
}

bool ChannelsService::claimAnalysisEnrich(const std::string&, const std::string&, const OptionalText&,
    const OptionalText&, const OptionalText&, const OptionalText&, const OptionalText&, const std::optional<TextList>&,
    std::stop_token)
{
    throw unimplemented("claimAnalysisEnrich");
}

void ChannelsService::updateAnalysisVisibility(const std::string&, const std::string&, const TextList&, std::stop_token)
{
    throw unimplemented("updateAnalysisVisibility");
}

std::vector<ChannelLens> ChannelsService::listLenses(const std::string&, std::stop_token)
{
    throw unimplemented("listLenses");
}

ChannelLens ChannelsService::createLens(
    const std::string&, const std::string&, const OptionalText&, const OptionalText&, std::stop_token)
{
    throw unimplemented("createLens");
}

ChannelLens ChannelsService::updateLens(const std::string&, const LensPatch&, std::stop_token)
{
    throw unimplemented("updateLens");
}

void ChannelsService::deleteLens(const std::string&, std::stop_token)
{
    throw unimplemented("deleteLens");
}

std::vector<ChannelRoutine> ChannelsService::listRoutines(const std::string&, std::stop_token)
{
    throw unimplemented("listRoutines");
}

void ChannelsService::upsertRoutine(const std::string&, const std::string&, bool, std::stop_token)
{
    throw unimplemented("upsertRoutine");
}

bool ChannelsService::claimRoutine(const std::string&, const std::string&, const std::string&, std::stop_token)
{
    throw unimplemented("claimRoutine");
}

void ChannelsService::confirmRoutine(const std::string&, const std::string&, const std::string&, std::stop_token)
{
    throw unimplemented("confirmRoutine");
}

std::vector<ReportKit> ChannelsService::listReportKits(const std::string&, std::stop_token)
{
    throw unimplemented("listReportKits");
}

ReportKit ChannelsService::createReportKit(const std::string&, const std::string&, const TextList&, const OptionalText&,
    const std::string&, const TextList&, const OptionalText&, const std::string&, bool, std::stop_token)
{
    throw unimplemented("createReportKit");
}

ReportKit ChannelsService::updateReportKit(const std::string&, const ReportKitPatch&, std::stop_token)
{
    throw unimplemented("updateReportKit");
}

void ChannelsService::deleteReportKit(const std::string&, std::stop_token)
{
    throw unimplemented("deleteReportKit");
}

std::vector<ChannelReport> ChannelsService::fetchReports(const std::string&, std::stop_token)
{
    throw unimplemented("fetchReports");
}

std::string ChannelsService::generateReport(
    const std::string&, const std::string&, const std::string&, const std::string&, const std::string&, std::stop_token)
{
    throw unimplemented("generateReport");
}

bool ChannelsService::claimReportKit(const std::string&, const std::string&, std::stop_token)
{
    throw unimplemented("claimReportKit");
}

void ChannelsService::confirmReportKit(const std::string&, const std::string&, std::stop_token)
{
    throw unimplemented("confirmReportKit");
}

std::vector<ChannelMessage> ChannelsService::listMessagesBefore(
    const std::string&, const std::string&, const std::string&, std::int64_t, std::stop_token)
{
    throw unimplemented("listMessagesBefore");
}

} // namespace ChannelsKit

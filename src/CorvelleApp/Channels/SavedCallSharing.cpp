#include "CorvelleApp/Channels/SavedCallSharing.h"

#include <algorithm>
#include <set>

#include "AppCore/Recording.h"
#include "ChannelsKit/SessionRows.h"
#include "CorvelleApp/Channels/ChannelCallCoordinator.h"
#include "Store/RecordingStore.h"
#include "Support/Date.h"
#include "Support/Log.h"

namespace CorvelleApp::SavedCallSharing {

namespace {

std::optional<AppCore::Recording> savedCallFor(Store::RecordingStore& store, const std::string& callID)
{
    try {
        return store.recording(callID);
    } catch (const std::exception& error) {
        Support::Log::error("Corvelle calls: the call to share unread: {}", error.what());
        return std::nullopt;
    }
}

double savedCallMilliseconds(const Support::Date& date)
{
    return static_cast<double>(date.microsecondsSince1970()) / 1000.0;
}

} // namespace

std::optional<std::string> ownTitle(const AppCore::Recording& call)
{
    // An empty title is none; one made only of blanks is the user's and is kept as it is.
    if (call.title && !call.title->empty())
        return call.title;
    return std::nullopt;
}

ChannelsKit::Contribution contribution(const AppCore::Recording& call, const ChannelsKit::CallSession& session,
    const std::string& title, const std::optional<std::string>& meetingTypeID)
{
    ChannelsKit::Contribution side;
    side.sessionID = session.id;
    side.channelID = session.channelID;
    side.title = title;
    // Whole seconds in UTC, ending in "Z".
    side.recordedAt = call.createdAt.iso8601();
    side.visibility = session.visibility;
    side.participants = session.participants;
    side.meetingTypeID = meetingTypeID;
    side.summary = call.summary;
    side.transcript = call.transcript;
    side.durationSeconds = call.durationSeconds;
    side.timingApprox = true;
    return side;
}

std::optional<CorvelleUI::CallShareOffer::CompatibleSession> findCompatibleSession(
    ChannelsKit::ChannelsService& service, Store::RecordingStore& store, const std::string& callID,
    const std::string& channelID, std::stop_token stop)
{
    const auto call = savedCallFor(store, callID);
    if (!call)
        return std::nullopt;
    std::string userID;
    std::vector<ChannelsKit::CallSession> sessions;
    try {
        userID = service.currentIdentity(stop).userID;
        sessions = service.listSessions(channelID, stop);
    } catch (const std::exception& error) {
        Support::Log::info("Corvelle calls: the channel's sessions unread: {}", error.what());
        return std::nullopt;
    }
    // A session that already holds the user's side is not offered: adding to it would put this
    // call in place of that side.
    std::set<std::string> mine;
    try {
        for (const auto& side : service.listContributions(channelID, std::nullopt, stop))
            if (side.sharedBy == userID && side.sessionID)
                mine.insert(*side.sessionID);
    } catch (const std::exception& error) {
        Support::Log::info("Corvelle calls: the channel's shared sides unread: {}", error.what());
        return std::nullopt;
    }
    std::vector<ChannelsKit::CallShareCompatibility::Candidate> candidates;
    for (auto& session : sessions) {
        if (mine.count(session.id))
            continue;
        const auto start = Support::Date::parseIso8601(session.startedAt);
        if (!start)
            continue;
        const double startMs = savedCallMilliseconds(*start);
        candidates.push_back({ std::move(session), startMs });
    }
    const auto best = ChannelsKit::CallShareCompatibility::compatibleSession(
        userID, candidates, savedCallMilliseconds(call->createdAt), call->durationSeconds);
    if (!best)
        return std::nullopt;
    return CorvelleUI::CallShareOffer::CompatibleSession { best->id, best->title };
}

bool shareToChannel(ChannelsKit::ChannelsService& service, Store::RecordingStore& store, const std::string& callID,
    const std::string& channelID, const std::optional<std::string>& meetingTypeID, std::stop_token stop)
{
    const auto call = savedCallFor(store, callID);
    if (!call)
        return false;
    std::vector<ChannelsKit::MeetingType> types;
    try {
        types = service.listMeetingTypes(channelID, stop);
    } catch (const std::exception&) {
        // Without the meeting types the call is shared without one.
        types.clear();
    }
    std::optional<ChannelsKit::MeetingType> type;
    if (meetingTypeID) {
        const auto found
            = std::find_if(types.begin(), types.end(), [&](const auto& row) { return row.id == *meetingTypeID; });
        if (found != types.end())
            type = *found;
    }
    const auto title = ownTitle(*call).value_or(
        ChannelCallCoordinator::sessionTitle(type ? std::optional(type->name) : std::nullopt, call->createdAt));
    try {
        const auto session = service.createSession(channelID, std::nullopt,
            type ? std::optional(type->id) : std::nullopt, title, type ? type->defaultVisibility : "channel", {}, stop);
        service.contribute(contribution(*call, session, title, session.meetingTypeID), stop);
    } catch (const std::exception& error) {
        Support::Log::error("Corvelle calls: the call was not shared: {}", error.what());
        return false;
    }
    return true;
}

bool addToSession(ChannelsKit::ChannelsService& service, Store::RecordingStore& store, const std::string& callID,
    const std::string& sessionID, const std::optional<std::string>& meetingTypeID, std::stop_token stop)
{
    const auto call = savedCallFor(store, callID);
    if (!call)
        return false;
    try {
        service.joinSession(sessionID, stop);
    } catch (const std::exception& error) {
        // Already a participant, or a session open to the channel: reading it back decides.
        Support::Log::info("Corvelle calls: joining the session failed: {}", error.what());
    }
    try {
        const auto session = service.getSession(sessionID, stop);
        if (!session)
            return false;
        const auto title = ownTitle(*call).value_or(session->title);
        service.contribute(
            contribution(*call, *session, title, meetingTypeID ? meetingTypeID : session->meetingTypeID), stop);
    } catch (const std::exception& error) {
        Support::Log::error("Corvelle calls: the call was not added to the session: {}", error.what());
        return false;
    }
    return true;
}

} // namespace CorvelleApp::SavedCallSharing

// The meeting, call-session and contribution operations of ChannelsClient.

#include <algorithm>

#include "ChannelsKit/ChannelsClient.h"
#include "ChannelsKit/ClientFrame.h"
#include "Support/Json.h"

namespace ChannelsKit {

using namespace ClientFrame;

namespace {

// The session's body; the signed-in user joins the participants when missing (exact text).
json sessionBody(const std::string& channelID, const OptionalText& meetingID, const OptionalText& meetingTypeID,
    const std::string& title, const std::string& visibility, TextList participants, const std::string& userID)
{
    if (std::find(participants.begin(), participants.end(), userID) == participants.end())
        participants.push_back(userID);
    json body = json::object();
    body["channel_id"] = channelID;
    put(body, "meeting_id", meetingID);
    put(body, "meeting_type_id", meetingTypeID);
    body["title"] = title;
    body["visibility"] = visibility;
    body["participants"] = participants;
    body["created_by"] = userID;
    return body;
}

} // namespace

std::vector<ChannelMeeting> ChannelsClient::listMeetings(
    const std::string& channelID, const std::string& from, const std::string& to, std::stop_token stop)
{
    const auto user = identity(stop);
    // The bounds go as the caller wrote them; the query encoding turns a zone's "+" into %2B,
    // which the server would otherwise read as a space.
    return decode<std::vector<ChannelMeeting>>(send(user,
        { .method = "GET",
            .path = "channel_meetings",
            .query = { { "channel_id", eq(channelID) }, { "select", "*" }, { "starts_at", "gte." + from },
                { "starts_at", "lt." + to }, { "order", "starts_at.asc" } } },
        stop));
}

ChannelMeeting ChannelsClient::createMeeting(const std::string& channelID, const std::string& title,
    const std::string& startsAt, const OptionalText& meetingTypeID, const TextList& attendees,
    const TextList& externalEmails, const OptionalText& note, std::int64_t durationMinutes, std::stop_token stop)
{
    const auto user = identity(stop);
    json body = json::object();
    body["channel_id"] = channelID;
    body["title"] = title;
    body["starts_at"] = startsAt;
    body["created_by"] = user.userID;
    put(body, "meeting_type_id", meetingTypeID);
    body["attendees"] = attendees;
    if (!externalEmails.empty())
        body["external_emails"] = externalEmails;
    put(body, "note", note);
    body["duration_minutes"] = durationMinutes;
    return firstRow<ChannelMeeting>(send(
        user, { .method = "POST", .path = "channel_meetings", .body = encode(body), .prefer = representation }, stop));
}

ChannelMeeting ChannelsClient::updateMeeting(
    const std::string& meetingID, const MeetingPatch& patch, std::stop_token stop)
{
    const auto user = identity(stop);
    return firstRow<ChannelMeeting>(send(user,
        { .method = "PATCH",
            .path = "channel_meetings",
            .query = { { "id", eq(meetingID) } },
            .body = encode(patch),
            .prefer = representation },
        stop));
}

void ChannelsClient::deleteMeeting(const std::string& meetingID, std::stop_token stop)
{
    const auto user = identity(stop);
    send(user, { .method = "DELETE", .path = "channel_meetings", .query = { { "id", eq(meetingID) } } }, stop);
}

CallSession ChannelsClient::createSession(const std::string& channelID, const OptionalText& meetingID,
    const OptionalText& meetingTypeID, const std::string& title, const std::string& visibility,
    const TextList& participants, std::stop_token stop)
{
    const auto user = identity(stop);
    const auto body = sessionBody(channelID, meetingID, meetingTypeID, title, visibility, participants, user.userID);
    return firstRow<CallSession>(send(user,
        { .method = "POST", .path = "channel_call_sessions", .body = encode(body), .prefer = representation }, stop));
}

CallSession ChannelsClient::upsertSessionForMeeting(const std::string& channelID, const std::string& meetingID,
    const OptionalText& meetingTypeID, const std::string& title, const std::string& visibility,
    const TextList& participants, std::stop_token stop)
{
    const auto user = identity(stop);
    const auto body = sessionBody(channelID, meetingID, meetingTypeID, title, visibility, participants, user.userID);
    return firstRow<CallSession>(send(user,
        { .method = "POST",
            .path = "channel_call_sessions",
            .query = { { "on_conflict", "meeting_id" } },
            .body = encode(body),
            .prefer = mergeRepresentation },
        stop));
}

std::optional<CallSession> ChannelsClient::getSession(const std::string& sessionID, std::stop_token stop)
{
    const auto user = identity(stop);
    return firstRowOrNone<CallSession>(send(user,
        { .method = "GET",
            .path = "channel_call_sessions",
            .query = { { "id", eq(sessionID) }, { "select", "*" }, { "limit", "1" } } },
        stop));
}

std::vector<CallSession> ChannelsClient::listSessions(const std::string& channelID, std::stop_token stop)
{
    const auto user = identity(stop);
    return decode<std::vector<CallSession>>(send(user,
        { .method = "GET",
            .path = "channel_call_sessions",
            .query = { { "channel_id", eq(channelID) }, { "select", "*" }, { "deleted_at", "is.null" },
                { "order", "started_at.desc" } } },
        stop));
}

ChannelRecording ChannelsClient::contribute(const Contribution& contribution, std::stop_token stop)
{
    const auto user = identity(stop);
    requireFinite(contribution.durationSeconds, "duration_seconds");
    if (contribution.clockOffsetMs)
        requireFinite(*contribution.clockOffsetMs, "clock_offset_ms");
    for (const auto& segment : contribution.segments) {
        requireFinite(segment.t0, "t0");
        requireFinite(segment.t1, "t1");
    }
    json body = json::object();
    body["session_id"] = contribution.sessionID;
    body["channel_id"] = contribution.channelID;
    body["shared_by"] = user.userID;
    body["title"] = contribution.title;
    body["visibility"] = contribution.visibility;
    body["participants"] = contribution.participants;
    put(body, "meeting_type_id", contribution.meetingTypeID);
    put(body, "summary", contribution.summary);
    put(body, "live_notes", contribution.liveNotes);
    put(body, "transcript", contribution.transcript);
    body["duration_seconds"] = contribution.durationSeconds;
    body["recorded_at"] = contribution.recordedAt;
    auto& segments = body["segments"] = json::array();
    for (const auto& segment : contribution.segments)
        segments.push_back(segment);
    put(body, "clock_offset_ms", contribution.clockOffsetMs);
    body["timing_approx"] = contribution.timingApprox;
    return firstRow<ChannelRecording>(send(user,
        { .method = "POST",
            .path = "channel_recordings",
            .query = { { "on_conflict", "session_id,shared_by" } },
            .body = encode(body),
            .prefer = mergeRepresentation },
        stop));
}

void ChannelsClient::joinSession(const std::string& sessionID, std::stop_token stop)
{
    const auto user = identity(stop);
    send(user,
        { .method = "POST",
            .path = "rpc/join_session",
            .body = encode(json { { "sid", sessionID } }),
            .mapper = mapJoinError },
        stop);
}

void ChannelsClient::deleteContribution(const std::string& sessionID, std::stop_token stop)
{
    const auto user = identity(stop);
    const auto body = send(user,
        { .method = "DELETE",
            .path = "channel_recordings",
            .query = { { "session_id", eq(sessionID) }, { "shared_by", eq(user.userID) } },
            .prefer = representation },
        stop);
    // Counted, not decoded: a removed row the row decoder would refuse is still removed.
    if (countRows(body) == 0)
        throw ChannelsError::server("delete removed 0 rows");
}

double ChannelsClient::serverNow(std::stop_token stop)
{
    const auto user = identity(stop);
    const auto body = send(user, { .method = "POST", .path = "rpc/server_now", .body = std::string("{}") }, stop);
    const auto parsed = Support::Json::parse(body).value_or(json());
    if (!parsed.is_number())
        throw ChannelsError::server("decode: the reply is not a number");
    return parsed.get<double>();
}

EnrichClaim ChannelsClient::claimEnrich(const std::string& sessionID, const std::string& hash,
    const OptionalText& summary, const OptionalText& note, std::stop_token stop)
{
    const auto user = identity(stop);
    json body = json::object();
    put(body, "canonical_summary", summary);
    put(body, "canonical_note", note);
    body["enrich_hash"] = hash;
    body["enrich_by"] = user.userID;
    auto won = firstRowOrNone<CallSession>(send(user,
        { .method = "PATCH",
            .path = "channel_call_sessions",
            .query = { { "id", eq(sessionID) }, { "or", "(enrich_hash.is.null,enrich_hash.neq." + hash + ")" } },
            .body = encode(body),
            .prefer = representation },
        stop));
    return won ? EnrichClaim::won(std::move(*won)) : EnrichClaim::lost();
}

CallSession ChannelsClient::updateSessionVisibility(
    const std::string& sessionID, const std::string& visibility, std::stop_token stop)
{
    const auto user = identity(stop);
    return firstRow<CallSession>(send(user,
        { .method = "PATCH",
            .path = "channel_call_sessions",
            .query = { { "id", eq(sessionID) } },
            .body = encode(json { { "visibility", visibility } }),
            .prefer = representation,
            .mapper = mapSessionVisibilityError },
        stop));
}

ChannelSeen ChannelsClient::markSeen(const std::string& channelID, std::stop_token stop)
{
    const auto user = identity(stop);
    return firstRow<ChannelSeen>(
        send(user, { .method = "POST", .path = "rpc/mark_seen", .body = encode(json { { "cid", channelID } }) }, stop));
}

std::optional<ChannelSeen> ChannelsClient::getSeen(const std::string& channelID, std::stop_token stop)
{
    const auto user = identity(stop);
    return firstRowOrNone<ChannelSeen>(send(user,
        { .method = "GET",
            .path = "channel_seen",
            .query = { { "channel_id", eq(channelID) }, { "user_id", eq(user.userID) }, { "select", "*" },
                { "limit", "1" } } },
        stop));
}

std::vector<ChannelRecording> ChannelsClient::listContributions(
    const std::string& channelID, const OptionalText& sessionID, std::stop_token stop)
{
    const auto user = identity(stop);
    std::vector<Support::QueryItem> query { { "channel_id", eq(channelID) }, { "deleted_at", "is.null" },
        { "order", "recorded_at.asc" } };
    if (sessionID) {
        query.push_back({ "session_id", eq(*sessionID) });
        query.push_back({ "select", "*" });
    } else {
        query.push_back({ "session_id", "not.is.null" });
        query.push_back({ "select", "id,channel_id,session_id,shared_by,title" });
    }
    return decode<std::vector<ChannelRecording>>(
        send(user, { .method = "GET", .path = "channel_recordings", .query = std::move(query) }, stop));
}

void ChannelsClient::mergeSessions(
    const std::string& fromSessionID, const std::string& intoSessionID, std::stop_token stop)
{
    const auto user = identity(stop);
    send(user,
        { .method = "POST",
            .path = "rpc/merge_sessions",
            .body = encode(json { { "from_sid", fromSessionID }, { "into_sid", intoSessionID } }),
            .mapper = mapMergeError },
        stop);
}

} // namespace ChannelsKit

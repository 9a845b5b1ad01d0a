#include "ChannelsKit/SessionRows.h"

#include <algorithm>
#include <cmath>

#include "ChannelsKit/RowCoding.h"

namespace ChannelsKit {

using namespace RowCoding;

void to_json(json& out, const CallSession& row)
{
    out = json::object();
    out["id"] = row.id;
    out["channel_id"] = row.channelID;
    put(out, "meeting_id", row.meetingID);
    put(out, "meeting_type_id", row.meetingTypeID);
    out["title"] = row.title;
    out["visibility"] = row.visibility;
    out["participants"] = row.participants;
    out["started_at"] = row.startedAt;
    out["created_by"] = row.createdBy;
    put(out, "canonical_summary", row.canonicalSummary);
    put(out, "canonical_note", row.canonicalNote);
    put(out, "enrich_hash", row.enrichHash);
    put(out, "enrich_by", row.enrichBy);
    put(out, "created_at", row.createdAt);
    put(out, "deleted_at", row.deletedAt);
}

void from_json(const json& in, CallSession& row)
{
    row.id = text(in, "id");
    row.channelID = text(in, "channel_id");
    row.meetingID = maybe<std::string>(in, "meeting_id");
    row.meetingTypeID = maybe<std::string>(in, "meeting_type_id");
    row.title = text(in, "title");
    row.visibility = valueOr<std::string>(in, "visibility", CallSession::defaultVisibility);
    row.participants = textList(in, "participants");
    row.startedAt = valueOr<std::string>(in, "started_at", "");
    row.createdBy = text(in, "created_by");
    row.canonicalSummary = maybe<std::string>(in, "canonical_summary");
    row.canonicalNote = maybe<std::string>(in, "canonical_note");
    row.enrichHash = maybe<std::string>(in, "enrich_hash");
    row.enrichBy = maybe<std::string>(in, "enrich_by");
    row.createdAt = maybe<std::string>(in, "created_at");
    row.deletedAt = maybe<std::string>(in, "deleted_at");
}

void to_json(json& out, const ChannelRecording& row)
{
    out = json::object();
    out["id"] = row.id;
    out["channel_id"] = row.channelID;
    out["shared_by"] = row.sharedBy;
    put(out, "meeting_type_id", row.meetingTypeID);
    out["visibility"] = row.visibility;
    out["participants"] = row.participants;
    out["title"] = row.title;
    put(out, "summary", row.summary);
    put(out, "live_notes", row.liveNotes);
    put(out, "transcript", row.transcript);
    out["duration_seconds"] = row.durationSeconds;
    put(out, "recorded_at", row.recordedAt);
    put(out, "created_at", row.createdAt);
    put(out, "deleted_at", row.deletedAt);
    put(out, "session_id", row.sessionID);
    if (row.segments) {
        auto& list = out["segments"] = json::array();
        for (const auto& segment : *row.segments)
            list.push_back(segment);
    }
    put(out, "clock_offset_ms", row.clockOffsetMs);
    out["timing_approx"] = row.timingApprox;
}

void from_json(const json& in, ChannelRecording& row)
{
    row.id = text(in, "id");
    row.channelID = text(in, "channel_id");
    row.sharedBy = text(in, "shared_by");
    row.meetingTypeID = maybe<std::string>(in, "meeting_type_id");
    row.visibility = valueOr<std::string>(in, "visibility", "channel");
    row.participants = textList(in, "participants");
    row.title = text(in, "title");
    row.summary = maybe<std::string>(in, "summary");
    row.liveNotes = maybe<std::string>(in, "live_notes");
    row.transcript = maybe<std::string>(in, "transcript");
    row.durationSeconds = valueOr<double>(in, "duration_seconds", 0);
    row.recordedAt = maybe<std::string>(in, "recorded_at");
    row.createdAt = maybe<std::string>(in, "created_at");
    row.deletedAt = maybe<std::string>(in, "deleted_at");
    row.sessionID = maybe<std::string>(in, "session_id");
    row.segments.reset();
    if (const auto found = in.find("segments"); found != in.end() && !found->is_null()) {
        if (!found->is_array())
            throw Support::Json::DecodeError("\"segments\" is not an array");
        std::vector<RecordingSegment> segments;
        segments.reserve(found->size());
        for (const auto& element : *found)
            segments.push_back(element.get<RecordingSegment>());
        row.segments = std::move(segments);
    }
    row.clockOffsetMs = maybe<double>(in, "clock_offset_ms");
    row.timingApprox = valueOr<bool>(in, "timing_approx", false);
}

void to_json(json& out, const ChannelSeen& row)
{
    out = json::object();
    out["channel_id"] = row.channelID;
    out["user_id"] = row.userID;
    put(out, "last_seen_at", row.lastSeenAt);
}

void from_json(const json& in, ChannelSeen& row)
{
    row.channelID = text(in, "channel_id");
    row.userID = text(in, "user_id");
    row.lastSeenAt = maybe<std::string>(in, "last_seen_at");
}

std::optional<CallSession> CallShareCompatibility::compatibleSession(
    const std::string& userID, const std::vector<Candidate>& candidates, double callStartMs, double durationSeconds)
{
    // A negative or not-a-number length counts as an instant.
    const double duration = durationSeconds >= 0 ? durationSeconds : 0;
    const double end = callStartMs + duration * 1000;
    const double lower = callStartMs - windowMs;
    const double upper = end + windowMs;
    const double mid = (callStartMs + end) * 0.5;
    const Candidate* best = nullptr;
    double bestScore = 0;
    for (const auto& candidate : candidates) {
        const auto& session = candidate.session;
        if (session.deletedAt || !(lower <= candidate.startMs && candidate.startMs <= upper))
            continue;
        const bool visible = session.visibility == "channel"
            || std::find(session.participants.begin(), session.participants.end(), userID)
                != session.participants.end();
        if (!visible)
            continue;
        const double score = std::fabs(candidate.startMs - mid);
        if (best == nullptr || score < bestScore || (score == bestScore && session.id < best->session.id)) {
            best = &candidate;
            bestScore = score;
        }
    }
    if (best == nullptr)
        return std::nullopt;
    return best->session;
}

std::string_view label(AnalysisVisibility value)
{
    switch (value) {
    case AnalysisVisibility::inherit:
        return "Everyone who can see the call";
    case AnalysisVisibility::participants:
        return "Participants only";
    case AnalysisVisibility::ownerAdmins:
        return "Person + admins";
    case AnalysisVisibility::custom:
        return "Custom people\u2026";
    }
    return {};
}

void to_json(json& out, const SessionAnalysis& row)
{
    out = json::object();
    out["session_id"] = row.sessionID;
    out["channel_id"] = row.channelID;
    put(out, "summary", row.summary);
    put(out, "note", row.note);
    put(out, "performance", row.performance);
    put(out, "subject_id", row.subjectID);
    out["visibility"] = row.visibility;
    out["viewers"] = row.viewers;
    put(out, "enrich_hash", row.enrichHash);
    put(out, "enrich_by", row.enrichBy);
    put(out, "enriched_at", row.enrichedAt);
    put(out, "updated_at", row.updatedAt);
}

void from_json(const json& in, SessionAnalysis& row)
{
    row.sessionID = text(in, "session_id");
    row.channelID = text(in, "channel_id");
    row.summary = maybe<std::string>(in, "summary");
    row.note = maybe<std::string>(in, "note");
    row.performance = maybe<std::string>(in, "performance");
    row.subjectID = maybe<std::string>(in, "subject_id");
    const auto visibility = maybe<std::string>(in, "visibility");
    if (visibility && analysisVisibilityFromString(*visibility)) {
        row.visibility = *visibility;
        row.viewers = textList(in, "viewers");
    } else {
        row.visibility = SessionAnalysis::fallbackVisibility;
        row.viewers.clear();
    }
    row.enrichHash = maybe<std::string>(in, "enrich_hash");
    row.enrichBy = maybe<std::string>(in, "enrich_by");
    row.enrichedAt = maybe<std::string>(in, "enriched_at");
    row.updatedAt = maybe<std::string>(in, "updated_at");
}

} // namespace ChannelsKit

#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ChannelsKit/RecordingSegment.h"
#include "ChannelsKit/Vocabulary.h"
#include "Support/Json.h"

namespace ChannelsKit {

// A row of "channel_call_sessions": the channel's one shared record of a call. A session
// without a visibility is "restricted" (only its participants see it).
struct CallSession {
    static constexpr const char* defaultVisibility = "restricted";

    std::string id;
    std::string channelID;
    std::optional<std::string> meetingID;
    std::optional<std::string> meetingTypeID;
    std::string title;
    std::string visibility = defaultVisibility;
    std::vector<std::string> participants;
    std::string startedAt;
    std::string createdBy;
    std::optional<std::string> canonicalSummary;
    std::optional<std::string> canonicalNote;
    std::optional<std::string> enrichHash;
    std::optional<std::string> enrichBy;
    std::optional<std::string> createdAt;
    std::optional<std::string> deletedAt;

    bool operator==(const CallSession&) const = default;
};

// A row of "channel_recordings": one member's shared side of a call. Only "id", "channel_id",
// "shared_by" and "title" are required, so the five-column rows of the channel-wide listing
// decode; a recording without a visibility is visible to the whole channel. Segment times and
// the clock offset are milliseconds, the duration seconds.
struct ChannelRecording {
    std::string id;
    std::string channelID;
    std::string sharedBy;
    std::optional<std::string> meetingTypeID;
    std::string visibility = "channel";
    std::vector<std::string> participants;
    std::string title;
    std::optional<std::string> summary;
    std::optional<std::string> liveNotes;
    std::optional<std::string> transcript;
    double durationSeconds = 0;
    std::optional<std::string> recordedAt;
    std::optional<std::string> createdAt;
    std::optional<std::string> deletedAt;
    std::optional<std::string> sessionID;
    std::optional<std::vector<RecordingSegment>> segments;
    std::optional<double> clockOffsetMs;
    bool timingApprox = false;

    bool operator==(const ChannelRecording&) const = default;
};

// A row of "channel_seen" (also what "rpc/mark_seen" answers with).
struct ChannelSeen {
    std::string channelID;
    std::string userID;
    std::optional<std::string> lastSeenAt;

    bool operator==(const ChannelSeen&) const = default;
};

// The answer to a claim on a session's shared summary: won, with the session as the server
// wrote it, or lost to an enrichment made from the same inputs.
struct EnrichClaim {
    enum class Kind { won, lost };

    Kind kind = Kind::lost;
    // Set only when won.
    std::optional<CallSession> session;

    static EnrichClaim won(CallSession session) { return { Kind::won, std::move(session) }; }
    static EnrichClaim lost() { return {}; }
    bool operator==(const EnrichClaim&) const = default;
};

// Which existing session a freshly recorded call belongs to.
namespace CallShareCompatibility {
inline constexpr double windowMs = 5'400'000;

struct Candidate {
    CallSession session;
    // The session's start in milliseconds since 1970.
    double startMs = 0;
};

// The live session the user may see whose start lies within 90 minutes of the call, closest to
// the call's middle (the smaller id on a tie); none when no candidate qualifies. Pure.
std::optional<CallSession> compatibleSession(
    const std::string& userID, const std::vector<Candidate>& candidates, double callStartMs, double durationSeconds);
} // namespace CallShareCompatibility

// Who may read a session's analysis.
enum class AnalysisVisibility { inherit, participants, ownerAdmins, custom };
inline constexpr RawValueTable<AnalysisVisibility, 4> analysisVisibilityTexts { {
    { AnalysisVisibility::inherit, "inherit" },
    { AnalysisVisibility::participants, "participants" },
    { AnalysisVisibility::ownerAdmins, "owner_admins" },
    { AnalysisVisibility::custom, "custom" },
} };
inline std::string_view toString(AnalysisVisibility value)
{
    return rawValue(analysisVisibilityTexts, value);
}
inline std::optional<AnalysisVisibility> analysisVisibilityFromString(std::string_view text)
{
    return fromRawValue(analysisVisibilityTexts, text);
}
std::string_view label(AnalysisVisibility value);

// A row of "channel_session_analyses". A visibility that is not one of the four texts reads as
// "custom" with no viewers, and then "viewers" is not read at all.
struct SessionAnalysis {
    static constexpr const char* fallbackVisibility = "custom";

    std::string sessionID;
    std::string channelID;
    std::optional<std::string> summary;
    std::optional<std::string> note;
    std::optional<std::string> performance;
    std::optional<std::string> subjectID;
    std::string visibility = fallbackVisibility;
    std::vector<std::string> viewers;
    std::optional<std::string> enrichHash;
    std::optional<std::string> enrichBy;
    std::optional<std::string> enrichedAt;
    std::optional<std::string> updatedAt;

    bool operator==(const SessionAnalysis&) const = default;
};

void to_json(Support::Json::json& out, const CallSession& row);
void from_json(const Support::Json::json& in, CallSession& row);
void to_json(Support::Json::json& out, const ChannelRecording& row);
void from_json(const Support::Json::json& in, ChannelRecording& row);
void to_json(Support::Json::json& out, const ChannelSeen& row);
void from_json(const Support::Json::json& in, ChannelSeen& row);
void to_json(Support::Json::json& out, const SessionAnalysis& row);
void from_json(const Support::Json::json& in, SessionAnalysis& row);

} // namespace ChannelsKit

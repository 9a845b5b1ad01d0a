#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "ChannelsKit/MeetingRows.h"

// Whether a call that starts now is one of the meetings scheduled in the user's channels, and
// the body of that meeting's channel session. Pure: no state, no input or output, never fails;
// callable from any thread. Times are epoch milliseconds.
namespace CallPipeline::ChannelCallAnchor {

// A call may begin this long before a meeting's scheduled start and still belong to it...
inline constexpr double windowBeforeMs = 600000;
// ...and this long after it.
inline constexpr double windowAfterMs = 5400000;

// A channel meeting a call may belong to. `type` is the meeting's type row when the caller knows
// it.
struct Candidate {
    ChannelsKit::ChannelMeeting meeting;
    std::string channelName;
    std::optional<ChannelsKit::MeetingType> type;

    bool operator==(const Candidate&) const = default;
};

// Exactly one meeting fits: anchor to it without asking.
struct Auto {
    Candidate candidate;
    bool operator==(const Auto&) const = default;
};

// Two or more fit: `nearest` first by `isNearer`, the others in that order (never empty).
struct Picker {
    Candidate nearest;
    std::vector<Candidate> alternatives;
    bool operator==(const Picker&) const = default;
};

// No meeting fits.
struct None {
    bool operator==(const None&) const = default;
};

using Decision = std::variant<None, Auto, Picker>;

// The values of a meeting's channel session: equal on every client that anchors to the meeting.
struct StableBody {
    std::string channelID;
    std::string meetingID;
    std::string title;
    std::string visibility;
    std::optional<std::string> meetingTypeID;
    std::vector<std::string> participants;

    bool operator==(const StableBody&) const = default;
};

// Epoch milliseconds of an ISO 8601 meeting start (with or without fractional seconds, with a
// zone), sub-millisecond fractions kept; none when the text does not parse.
std::optional<double> startMs(std::string_view startsAt);

// The user is among the meeting's attendees and the call time lies in
// [start - windowBeforeMs, start + windowAfterMs].
bool isCandidate(const ChannelsKit::ChannelMeeting& meeting, std::string_view userID, double callMs);

// The fitting candidates, kept in input order and then stably sorted by `isNearer`.
Decision decide(const std::vector<Candidate>& candidates, std::string_view userID, double callMs);

// A strict order: nearer start to the call first (an unparsable start last), then the earlier
// start, then the smaller meeting id.
bool isNearer(const Candidate& a, const Candidate& b, double callMs);

// The session body: distinct attendees in ascending order, the type's default visibility
// ("channel" without a type), and the meeting's own ids, title and type id.
StableBody stableBody(const Candidate& candidate);

} // namespace CallPipeline::ChannelCallAnchor

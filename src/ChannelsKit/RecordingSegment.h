#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Support/Json.h"

namespace ChannelsKit {

// One timed utterance of a member's shared side of a call: milliseconds from the start of the
// sharer's recording (its pauses already folded in), before any clock offset.
struct RecordingSegment {
    // The audio side an utterance came from.
    enum class Track {
        self_, // "self": the sharer's own microphone
        far, // "far": the call's other side, from the system audio
    };

    double t0 = 0;
    double t1 = 0;
    Track track = Track::self_;
    std::string text;

    bool operator==(const RecordingSegment&) const = default;
};

std::string_view toString(RecordingSegment::Track track);
// Only the exact texts "self" and "far".
std::optional<RecordingSegment::Track> trackFromString(std::string_view raw);

// {"t0", "t1", "track", "text"}, all required. A track reads as `self_` only for exactly "self",
// as `far` for any other text; a value of the wrong type throws Support::Json::DecodeError.
void to_json(Support::Json::json& out, const RecordingSegment& segment);
void from_json(const Support::Json::json& in, RecordingSegment& segment);

// One member's recording of a shared call, as the channel's weaving takes it.
struct WeaveContribution {
    std::string recordingID;
    std::string memberID;
    std::string displayName;
    std::vector<RecordingSegment> segments;
    // Added to every time of this recording to put it on the call's common clock.
    std::optional<double> clockOffsetMs;
    bool timingApprox = false;

    bool operator==(const WeaveContribution&) const = default;
};

} // namespace ChannelsKit

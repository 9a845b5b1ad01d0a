#pragma once

#include <string>
#include <vector>

#include "Support/Json.h"

namespace CallPipeline {

// One transcribed piece of one track: seconds from the beginning of the track, and the words.
struct SpokenSegment {
    double start = 0;
    double end = 0;
    std::string text;

    bool operator==(const SpokenSegment&) const = default;
};

// What each track of a call said, as its transcription gave it.
struct SpokenTracks {
    std::vector<SpokenSegment> you;
    std::vector<SpokenSegment> them;

    bool operator==(const SpokenTracks&) const = default;
};

// Coded as {"start", "end", "text"}; decoding requires all three keys (Support::Json::DecodeError).
void to_json(Support::Json::json& out, const SpokenSegment& segment);
void from_json(const Support::Json::json& in, SpokenSegment& segment);

} // namespace CallPipeline

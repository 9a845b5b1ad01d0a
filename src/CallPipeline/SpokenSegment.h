#pragma once

#include <string>

#include "Support/Json.h"

namespace CallPipeline {

// One transcribed piece of one track: seconds from the beginning of the track, and the words.
struct SpokenSegment {
    double start = 0;
    double end = 0;
    std::string text;

    bool operator==(const SpokenSegment&) const = default;
};

// Coded as {"start", "end", "text"}; decoding requires all three keys (Support::Json::DecodeError).
void to_json(Support::Json::json& out, const SpokenSegment& segment);
void from_json(const Support::Json::json& in, SpokenSegment& segment);

} // namespace CallPipeline

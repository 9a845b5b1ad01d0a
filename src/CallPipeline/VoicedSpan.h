#pragma once

namespace CallPipeline {

// One stretch of a track where someone speaks, in seconds from the beginning of the track.
struct VoicedSpan {
    double start = 0;
    double end = 0;

    bool operator==(const VoicedSpan&) const = default;
};

} // namespace CallPipeline

#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "CallPipeline/VoicedSpan.h"

// Where someone speaks in one recorded track. Pure and reentrant: any thread may call it.
namespace CallPipeline::VoicedSpanFinder {

// The voiced stretches of `pcm` (signed 16-bit little-endian mono samples, no file header) at
// `sampleRate`, in increasing time order, none overlapping and none longer than 600 s. Without a
// `threshold` (an RMS level in full-scale units) the track's own noise level picks one. Reads
// the samples in place in one pass; never fails (bad input gives an empty list).
std::vector<VoicedSpan> spans(
    std::span<const std::uint8_t> pcm, int sampleRate, std::optional<double> threshold = std::nullopt);

// The threshold used when none is given: three times the 20th-percentile frame RMS, kept between
// 0.004 and 0.015.
double adaptiveThreshold(const std::vector<double>& frameRMS);

} // namespace CallPipeline::VoicedSpanFinder

#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "CallPipeline/VoicedSpan.h"

// Where someone speaks in one recorded track. Pure and reentrant: any thread may call it.
namespace CallPipeline::VoicedSpanFinder {

// Samples read piece by piece (a track file on disk, say): `size` bytes, and `read`, which fills
// `into` with the bytes from `offset` on and throws when they cannot be read.
struct PCMSource {
    std::uint64_t size = 0;
    std::function<void(std::uint64_t offset, std::span<std::uint8_t> into)> read;
};

// The voiced stretches of `pcm` (signed 16-bit little-endian mono samples, no file header) at
// `sampleRate`, in increasing time order, none overlapping and none longer than 600 s. Without a
// `threshold` (an RMS level in full-scale units) the track's own noise level picks one. Reads
// the samples in place, in a few passes and holding no per-frame array, so what it adds to memory
// stays a few kilobytes however long the track; never fails (bad input gives an empty list).
std::vector<VoicedSpan> spans(
    std::span<const std::uint8_t> pcm, int sampleRate, std::optional<double> threshold = std::nullopt);
// The same for samples read from `pcm` block by block: the memory used is a block of about 64 KB
// whatever the track's length. A read error of the source reaches the caller.
std::vector<VoicedSpan> spans(const PCMSource& pcm, int sampleRate, std::optional<double> threshold = std::nullopt);

// The threshold used when none is given: three times the 20th-percentile frame RMS, kept between
// 0.004 and 0.015.
double adaptiveThreshold(const std::vector<double>& frameRMS);
// The same threshold for the 30 ms frames of a track, computed from the samples in place.
double adaptiveThreshold(std::span<const std::uint8_t> pcm, int sampleRate);
double adaptiveThreshold(const PCMSource& pcm, int sampleRate);

} // namespace CallPipeline::VoicedSpanFinder

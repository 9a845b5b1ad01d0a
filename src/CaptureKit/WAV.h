#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "CaptureKit/Bytes.h"

namespace CaptureKit {

// The one audio file format the system writes: RIFF/WAVE, 16-bit PCM, one channel, behind a
// fixed 44-byte header with no other chunks. Readers rely on the fixed layout ("RIFF" at 0,
// "WAVE" at 8, the rate at 24, "data" at 36, samples from 44 to the end), so a writer never
// adds chunks or a longer format chunk.
namespace WAV {

constexpr std::size_t headerSize = 44;
// Largest PCM payload the 32-bit size fields can describe (it plus 36 must fit).
constexpr std::uint64_t maxPCMBytes = 4'294'967'259ULL;

// The complete file: the header for `sampleRate` followed by `pcm` unchanged (an odd byte
// count included). Throws std::length_error when `pcm` exceeds `maxPCMBytes`, and
// std::invalid_argument unless 0 < `sampleRate` < 2^31 (twice it must fit in 32 bits).
Bytes wrap(std::span<const std::uint8_t> pcm, std::int64_t sampleRate);

// A file read back by the fixed offsets.
struct Contents {
    std::uint32_t sampleRate = 0;
    Bytes pcm;

    bool operator==(const Contents&) const = default;
};

// Reads a file of this layout: nothing unless it is at least 44 bytes with "RIFF", "WAVE" and
// "data" at their offsets; the samples are everything from offset 44 on.
std::optional<Contents> read(std::span<const std::uint8_t> file);

} // namespace WAV

} // namespace CaptureKit

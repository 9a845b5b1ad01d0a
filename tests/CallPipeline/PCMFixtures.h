#pragma once

#include <cstdint>
#include <utility>
#include <vector>

// Little-endian PCM16 tracks built frame by frame for the pipeline's suites.
namespace CallPipelineTests {

// `frames` frames of `frameLength` samples, silent except the [first, last) frame ranges, which
// hold a square wave of `amplitude`.
inline std::vector<std::uint8_t> framedTrack(std::size_t frames,
    const std::vector<std::pair<std::size_t, std::size_t>>& loud, std::size_t frameLength = 480,
    std::int16_t amplitude = 8000)
{
    std::vector<std::uint8_t> bytes(frames * frameLength * 2, 0);
    for (const auto& [first, last] : loud) {
        for (auto sample = first * frameLength; sample < last * frameLength; ++sample) {
            const auto value = static_cast<std::uint16_t>(sample % 2 ? amplitude : -amplitude);
            bytes[sample * 2] = static_cast<std::uint8_t>(value & 0xFF);
            bytes[sample * 2 + 1] = static_cast<std::uint8_t>(value >> 8);
        }
    }
    return bytes;
}

} // namespace CallPipelineTests

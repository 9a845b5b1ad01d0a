#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

// Reading the 44-byte-header PCM16 mono tracks a call recorder writes.
namespace CallPipeline::WAVTrack {

inline constexpr std::size_t headerSize = 44;
inline constexpr int fallbackSampleRate = 16000;

// The little-endian unsigned 32-bit value at byte 24 when the file holds at least 28 bytes and
// it is not 0; otherwise 16 000.
int sampleRate(std::span<const std::uint8_t> file);

// Everything after the 44-byte header; empty for a file of 44 bytes or fewer.
std::span<const std::uint8_t> samples(std::span<const std::uint8_t> file);

// The whole file, or nothing when it cannot be read.
std::optional<std::vector<std::uint8_t>> read(const std::filesystem::path& file);

} // namespace CallPipeline::WAVTrack

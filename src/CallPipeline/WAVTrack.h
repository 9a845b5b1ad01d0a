#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

#include "CallPipeline/VoicedSpanFinder.h"

// Reading the 44-byte-header PCM16 mono tracks a call recorder writes.
namespace CallPipeline::WAVTrack {

inline constexpr std::size_t headerSize = 44;
inline constexpr int fallbackSampleRate = 16000;

// The little-endian unsigned 32-bit value at byte 24 when the file holds at least 28 bytes and
// it is not 0; otherwise 16 000.
int sampleRate(std::span<const std::uint8_t> file);

// A track file read piece by piece, so that no one holds a whole track in memory. `read` may be
// called from any thread.
class File {
public:
    // None when the file cannot be opened or its size read.
    static std::optional<File> open(const std::filesystem::path& path);
    ~File();
    File(File&& other) noexcept;
    File& operator=(File&&) = delete;
    File(const File&) = delete;

    // As `sampleRate` above, from the header.
    int sampleRate() const { return sampleRate_; }
    // The bytes after the 44-byte header.
    std::uint64_t sampleBytes() const { return sampleBytes_; }
    // Fills `into` with the sample bytes from `offset` on; throws std::system_error when they
    // cannot be read (the file shrank, a read error).
    void read(std::uint64_t offset, std::span<std::uint8_t> into) const;
    // The samples for the span finder; refers to this file, which must outlive it.
    VoicedSpanFinder::PCMSource samples() const;

private:
    File(int descriptor, int sampleRate, std::uint64_t sampleBytes);

    int descriptor_ = -1;
    int sampleRate_ = fallbackSampleRate;
    std::uint64_t sampleBytes_ = 0;
};

} // namespace CallPipeline::WAVTrack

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

#include <filesystem>
#include <fstream>

namespace CallPipelineTests {

// A 44-byte PCM16 mono header for `dataLength` bytes at `sampleRate`.
inline std::vector<std::uint8_t> wavFile(const std::vector<std::uint8_t>& pcm, std::uint32_t sampleRate = 16000)
{
    std::vector<std::uint8_t> out;
    auto le32 = [&](std::uint32_t value) {
        for (int shift = 0; shift < 32; shift += 8)
            out.push_back(static_cast<std::uint8_t>(value >> shift));
    };
    auto le16 = [&](std::uint16_t value) {
        out.push_back(static_cast<std::uint8_t>(value));
        out.push_back(static_cast<std::uint8_t>(value >> 8));
    };
    auto text = [&](const char* four) { out.insert(out.end(), four, four + 4); };
    text("RIFF");
    le32(36 + static_cast<std::uint32_t>(pcm.size()));
    text("WAVE");
    text("fmt ");
    le32(16);
    le16(1);
    le16(1);
    le32(sampleRate);
    le32(sampleRate * 2);
    le16(2);
    le16(16);
    text("data");
    le32(static_cast<std::uint32_t>(pcm.size()));
    out.insert(out.end(), pcm.begin(), pcm.end());
    return out;
}

inline void writeFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// `count` loud runs of 20 frames (0.6 s), 100 frames (3 s) apart, each its own span; run i is
// (i + 1) frames longer than 20 so that every span's file has its own size.
inline std::vector<std::uint8_t> separateSpansTrack(std::size_t count)
{
    std::vector<std::pair<std::size_t, std::size_t>> loud;
    for (std::size_t i = 0; i < count; ++i)
        loud.push_back({ 50 + i * 130, 50 + i * 130 + 20 + i + 1 });
    return framedTrack(50 + count * 130 + 100, loud);
}

} // namespace CallPipelineTests

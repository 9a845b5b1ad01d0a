#include "CaptureKit/WAV.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace CaptureKit::WAV {

namespace {

void appendText(Bytes& out, const char (&text)[5])
{
    out.insert(out.end(), text, text + 4);
}

void append32(Bytes& out, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<std::uint8_t>((value >> shift) & 0xFF));
    }
}

void append16(Bytes& out, std::uint16_t value)
{
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

bool hasText(std::span<const std::uint8_t> file, std::size_t offset, const char (&text)[5])
{
    return std::memcmp(file.data() + offset, text, 4) == 0;
}

} // namespace

Bytes wrap(std::span<const std::uint8_t> pcm, std::int64_t sampleRate)
{
    if (pcm.size() > maxPCMBytes) {
        throw std::length_error("WAV: PCM too large for a 32-bit RIFF size");
    }
    if (sampleRate <= 0 || sampleRate >= 2'147'483'648LL) {
        throw std::invalid_argument("WAV: sample rate out of range");
    }
    const auto n = static_cast<std::uint32_t>(pcm.size());
    const auto rate = static_cast<std::uint32_t>(sampleRate);
    Bytes out;
    out.reserve(pcm.size() + headerSize);
    appendText(out, "RIFF");
    append32(out, n + 36);
    appendText(out, "WAVE");
    appendText(out, "fmt ");
    append32(out, 16);
    append16(out, 1);
    append16(out, 1);
    append32(out, rate);
    append32(out, rate * 2);
    append16(out, 2);
    append16(out, 16);
    appendText(out, "data");
    append32(out, n);
    out.insert(out.end(), pcm.begin(), pcm.end());
    return out;
}

std::optional<Contents> read(std::span<const std::uint8_t> file)
{
    if (file.size() < headerSize || !hasText(file, 0, "RIFF") || !hasText(file, 8, "WAVE")
        || !hasText(file, 36, "data")) {
        return std::nullopt;
    }
    Contents contents;
    for (int i = 3; i >= 0; --i) {
        contents.sampleRate = (contents.sampleRate << 8) | file[24 + static_cast<std::size_t>(i)];
    }
    contents.pcm.assign(file.begin() + headerSize, file.end());
    return contents;
}

} // namespace CaptureKit::WAV

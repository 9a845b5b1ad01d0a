#include "CaptureKit/AudioChunk.h"

#include <algorithm>
#include <cmath>

#include "CaptureKit/VAD.h"

namespace CaptureKit {

AudioChunk AudioChunk::fromCaptureBuffer(std::span<const float> buffer)
{
    return { PCM16::fromFloat(buffer), PCM16::captureLevel(buffer) };
}

namespace PCM16 {

std::int16_t fromFloat(float sample)
{
    // A NaN from a misbehaving driver would make the conversion undefined.
    if (std::isnan(sample)) {
        return 0;
    }
    const double clamped = std::clamp(static_cast<double>(sample), -1.0, 1.0);
    return static_cast<std::int16_t>(clamped * 32767.0);
}

void append(Bytes& out, std::span<const float> samples)
{
    const std::size_t start = out.size();
    out.resize(start + samples.size() * 2);
    std::uint8_t* cursor = out.data() + start;
    for (const float sample : samples) {
        const auto bits = static_cast<std::uint16_t>(fromFloat(sample));
        *cursor++ = static_cast<std::uint8_t>(bits & 0xFF);
        *cursor++ = static_cast<std::uint8_t>(bits >> 8);
    }
}

Bytes fromFloat(std::span<const float> samples)
{
    Bytes out;
    append(out, samples);
    return out;
}

double captureLevel(std::span<const float> samples)
{
    return std::clamp(VAD::rms(samples), 0.0, 1.0);
}

} // namespace PCM16

} // namespace CaptureKit

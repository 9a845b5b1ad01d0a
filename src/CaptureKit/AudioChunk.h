#pragma once

#include <cstdint>
#include <span>

#include "CaptureKit/Bytes.h"

namespace CaptureKit {

// A slice of captured audio.
struct AudioChunk {
    // PCM16: signed 16-bit samples, least significant byte first, one channel, no header, at
    // the source's rate (its `bytesPerSecond` / 2).
    Bytes samples;
    // Loudness in 0...1 (linear, not decibels).
    double level = 0;

    AudioChunk(Bytes samples, double level)
        : samples(std::move(samples))
        , level(level)
    {
    }

    // The chunk of one float capture buffer: its PCM16 form and its level, as the microphone
    // source produces them.
    static AudioChunk fromCaptureBuffer(std::span<const float> buffer);

    bool operator==(const AudioChunk&) const = default;
};

// The conversions of float capture buffers that every source and consumer shares.
namespace PCM16 {

// clamp(x, -1, 1) × 32767, truncated toward zero: full scale is ±32767; -32768 never occurs.
std::int16_t fromFloat(float sample);
// Appends the PCM16 form of the samples to `out`.
void append(Bytes& out, std::span<const float> samples);
Bytes fromFloat(std::span<const float> samples);
// The root mean square of the buffer in double precision (0 for an empty buffer), clamped to
// 0...1.
double captureLevel(std::span<const float> samples);

} // namespace PCM16

} // namespace CaptureKit

#pragma once

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace CaptureKit::Testing {

// Buffers of generated sound for the measuring tests: deterministic, 1024 frames by default.

inline std::vector<float> constant(float value, std::size_t frames = 1024)
{
    return std::vector<float>(frames, value);
}

inline std::vector<float> tone(
    double frequency, double amplitude, double rate = 48000, std::size_t frames = 1024, std::size_t offset = 0)
{
    std::vector<float> samples(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        samples[i] = static_cast<float>(
            amplitude * std::sin(2 * std::numbers::pi * frequency * static_cast<double>(offset + i) / rate));
    }
    return samples;
}

// Uniform white noise of peak `amplitude` (RMS amplitude / sqrt(3)).
class Noise {
public:
    explicit Noise(std::uint32_t seed = 12345)
        : state_(seed)
    {
    }

    std::vector<float> buffer(double amplitude, std::size_t frames = 1024)
    {
        std::vector<float> samples(frames);
        for (auto& sample : samples) {
            state_ ^= state_ << 13;
            state_ ^= state_ >> 17;
            state_ ^= state_ << 5;
            sample = static_cast<float>(amplitude * (static_cast<double>(state_) / 4294967295.0 * 2.0 - 1.0));
        }
        return samples;
    }

private:
    std::uint32_t state_;
};

inline std::vector<float> mixed(std::vector<float> a, const std::vector<float>& b)
{
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
        a[i] += b[i];
    }
    return a;
}

} // namespace CaptureKit::Testing

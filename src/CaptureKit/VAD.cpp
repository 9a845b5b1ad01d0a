#include "CaptureKit/VAD.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "Support/LittleEndian.h"

namespace CaptureKit {

namespace {

// Sixteen independent lanes, so the compiler can vectorise the sum without reassociating it.
constexpr std::size_t lanes = 16;

} // namespace

VAD::VAD(double marginDB)
    : marginDB_(marginDB)
    , marginFactor_(std::pow(10.0, marginDB / 20.0))
{
}

double VAD::rms(std::span<const float> samples)
{
    if (samples.empty()) {
        return 0;
    }
    double partial[lanes] = {};
    const std::size_t whole = samples.size() - samples.size() % lanes;
    for (std::size_t i = 0; i < whole; i += lanes) {
        for (std::size_t lane = 0; lane < lanes; ++lane) {
            const double x = samples[i + lane];
            partial[lane] += x * x;
        }
    }
    double sum = 0;
    for (const double lane : partial) {
        sum += lane;
    }
    for (std::size_t i = whole; i < samples.size(); ++i) {
        const double x = samples[i];
        sum += x * x;
    }
    return std::sqrt(sum / static_cast<double>(samples.size()));
}

bool VAD::observe(std::span<const float> buffer)
{
    const double r = rms(buffer);
    const bool voiced = r > 0.01 && marginFactor_ * noiseFloor_ < r;
    if (voiced) {
        speechAccum_ += r;
        speechCount_ += 1;
    } else {
        noiseFloor_ = noiseFloor_ * 0.95 + std::max(r, 0.000001) * 0.05;
    }
    return voiced;
}

std::pair<std::size_t, std::size_t> VAD::trimmedRange(const std::vector<std::vector<float>>& buffers)
{
    std::size_t first = buffers.size();
    std::size_t last = 0;
    for (std::size_t i = 0; i < buffers.size(); ++i) {
        if (observe(buffers[i])) {
            first = std::min(first, i);
            last = i + 1;
        }
    }
    if (first == buffers.size()) {
        return { 0, 0 };
    }
    return { first, last };
}

std::vector<std::vector<float>> VAD::trimSilence(const std::vector<std::vector<float>>& buffers)
{
    const auto [first, last] = trimmedRange(buffers);
    return { buffers.begin() + static_cast<std::ptrdiff_t>(first),
        buffers.begin() + static_cast<std::ptrdiff_t>(last) };
}

double VAD::snrEstimate() const
{
    if (speechCount_ < 1) {
        return 0;
    }
    const double mean = speechAccum_ / speechCount_;
    const double floor = std::max(noiseFloor_, 0.000001);
    return std::clamp(std::log10(mean / floor) / 3.0, 0.0, 1.0);
}

namespace PCM16Energy {

double meanAbs(std::span<const std::uint8_t> data)
{
    const std::size_t count = data.size() / 2;
    if (count == 0) {
        return 0;
    }
    // Magnitudes are whole numbers, so an integer sum is exact and equals the sum in double
    // precision; it also lets the compiler vectorise the loop. The magnitudes of a block (at
    // most 32 768 each) fit a 32-bit sum.
    constexpr std::size_t block = 65535;
    static_assert(block * 32768 <= UINT32_MAX);
    std::uint64_t total = 0;
    for (std::size_t first = 0; first < count; first += block) {
        const std::size_t n = std::min(block, count - first);
        const std::uint8_t* bytes = data.data() + first * 2;
        std::uint32_t sum = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const std::int32_t value = Support::loadLE16(bytes + i * 2);
            sum += static_cast<std::uint32_t>(value < 0 ? -value : value);
        }
        total += sum;
    }
    return static_cast<double>(total) / static_cast<double>(count);
}

} // namespace PCM16Energy

} // namespace CaptureKit

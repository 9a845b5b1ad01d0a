#include "CallPipeline/VoicedSpanFinder.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace CallPipeline::VoicedSpanFinder {

namespace {

constexpr double fullScale = 32767.0;
constexpr double noiseFactor = 3.0;
constexpr double lowestThreshold = 0.004;
constexpr double highestThreshold = 0.015;
constexpr double shortestRun = 0.4;
constexpr double hangover = 0.6;
constexpr double mergeGap = 1.0;
constexpr double margin = 0.25;
constexpr double longestSpan = 600.0;

// Sample `index` of the little-endian bytes, read where it lies.
inline std::int16_t sampleAt(std::span<const std::uint8_t> pcm, std::size_t index)
{
    const auto low = pcm[index * 2];
    const auto high = pcm[index * 2 + 1];
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(low | (high << 8)));
}

} // namespace

double adaptiveThreshold(const std::vector<double>& frameRMS)
{
    if (frameRMS.empty())
        return lowestThreshold;
    auto sorted = frameRMS;
    std::sort(sorted.begin(), sorted.end());
    const auto index = std::min(sorted.size() * 20 / 100, sorted.size() - 1);
    const auto threshold = std::min(noiseFactor * sorted[index], highestThreshold);
    return threshold >= lowestThreshold ? threshold : lowestThreshold;
}

std::vector<VoicedSpan> spans(std::span<const std::uint8_t> pcm, int sampleRate, std::optional<double> threshold)
{
    if (sampleRate < 1)
        return {};
    const auto product = static_cast<std::int64_t>(sampleRate) * 30;
    const auto frameLength = product < 1000 ? std::size_t { 1 } : static_cast<std::size_t>(product / 1000);
    const auto sampleCount = pcm.size() / 2;
    const auto frameCount = sampleCount / frameLength;
    if (frameCount == 0)
        return {};

    std::vector<double> rms(frameCount);
    for (std::size_t frame = 0; frame < frameCount; ++frame) {
        double sumOfSquares = 0;
        const auto first = frame * frameLength;
        for (std::size_t i = first; i < first + frameLength; ++i) {
            const auto value = static_cast<double>(sampleAt(pcm, i));
            sumOfSquares += value * value;
        }
        rms[frame] = std::sqrt(sumOfSquares / static_cast<double>(frameLength)) / fullScale;
    }

    const auto level = threshold ? *threshold : adaptiveThreshold(rms);
    std::vector<bool> voiced(frameCount);
    for (std::size_t frame = 0; frame < frameCount; ++frame)
        voiced[frame] = rms[frame] >= level;

    const auto frameSeconds = static_cast<double>(frameLength) / static_cast<double>(sampleRate);
    std::vector<VoicedSpan> candidates;
    for (std::size_t frame = 0; frame < frameCount;) {
        if (!voiced[frame]) {
            ++frame;
            continue;
        }
        auto runEnd = frame;
        while (runEnd < frameCount && voiced[runEnd])
            ++runEnd;
        const VoicedSpan run { static_cast<double>(frame) * frameSeconds, static_cast<double>(runEnd) * frameSeconds };
        if (run.end - run.start >= shortestRun)
            candidates.push_back({ run.start, run.end + hangover });
        frame = runEnd;
    }
    if (candidates.empty())
        return {};

    std::vector<VoicedSpan> merged;
    for (const auto& candidate : candidates) {
        if (!merged.empty() && candidate.start - merged.back().end < mergeGap)
            merged.back().end = std::max(merged.back().end, candidate.end);
        else
            merged.push_back(candidate);
    }

    const auto duration = static_cast<double>(sampleCount) / static_cast<double>(sampleRate);
    std::vector<VoicedSpan> result;
    result.reserve(merged.size());
    for (auto span : merged) {
        span.start = span.start - margin >= 0 ? span.start - margin : 0;
        span.end = span.end + margin < duration ? span.end + margin : duration;
        while (span.end - span.start > longestSpan) {
            result.push_back({ span.start, span.start + longestSpan });
            span.start += longestSpan;
        }
        result.push_back(span);
    }
    return result;
}

} // namespace CallPipeline::VoicedSpanFinder

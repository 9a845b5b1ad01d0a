#include "CallPipeline/VoicedSpanFinder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <memory>

#include "Support/LittleEndian.h"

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
// The 20th percentile of the frame levels.
constexpr std::size_t percentile = 20;

// The sum of the squares of `count` little-endian samples at `bytes`. Squares are whole numbers
// below 2^30 and a frame's sum stays far below 2^53, so the integer sum is exact and is the very
// value a running sum in double precision gives, in whatever order; in integers the compiler can
// vectorise it.
inline double sumOfSquares(const std::uint8_t* bytes, std::size_t count)
{
    std::int64_t sum = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::int32_t value = Support::loadLE16(bytes + i * 2);
        sum += value * value;
    }
    return static_cast<double>(sum);
}

// How many bytes of samples a pass reads at a time from a source.
constexpr std::size_t blockBytes = 64 * 1024;

// The 30 ms frames of one track (at least one sample each). Each frame's sum of squares is
// computed again by every pass that needs it, so no per-frame array is ever held (an hour at
// 16 kHz has 120 000 frames).
struct Frames {
    std::size_t length = 0;
    std::size_t count = 0;
    // The bytes from `offset` on, `size` of them: in place, or read into a buffer of its own.
    std::function<std::span<const std::uint8_t>(std::uint64_t offset, std::size_t size)> bytes;

    // Hands every frame's sum of squares to `visit(frame, sum)`, in order.
    template <class Visit> void sweep(Visit&& visit) const
    {
        const auto frameBytes = length * 2;
        const auto perBlock = std::max<std::size_t>(1, blockBytes / frameBytes);
        for (std::size_t first = 0; first < count; first += perBlock) {
            const auto n = std::min(perBlock, count - first);
            const auto block = bytes(static_cast<std::uint64_t>(first) * frameBytes, n * frameBytes);
            for (std::size_t frame = 0; frame < n; ++frame)
                visit(first + frame, sumOfSquares(block.data() + frame * frameBytes, length));
        }
    }
    double rms(double sumOfSquares) const { return std::sqrt(sumOfSquares / static_cast<double>(length)) / fullScale; }
};

// A sum of squares is never negative, so the bits of the double order like the values.
std::uint64_t keyOf(double sumOfSquares)
{
    return std::bit_cast<std::uint64_t>(sumOfSquares);
}

// The frames of `byteCount` bytes of samples at `sampleRate`; none when not one whole frame is
// there.
std::optional<Frames> framesOf(std::uint64_t byteCount, int sampleRate,
    std::function<std::span<const std::uint8_t>(std::uint64_t, std::size_t)> bytes)
{
    if (sampleRate < 1)
        return std::nullopt;
    const auto product = static_cast<std::int64_t>(sampleRate) * 30;
    Frames frames { product < 1000 ? std::size_t { 1 } : static_cast<std::size_t>(product / 1000), 0,
        std::move(bytes) };
    frames.count = static_cast<std::size_t>(byteCount / 2 / frames.length);
    if (frames.count == 0)
        return std::nullopt;
    return frames;
}

std::optional<Frames> framesOf(std::span<const std::uint8_t> pcm, int sampleRate)
{
    return framesOf(pcm.size(), sampleRate,
        [pcm](std::uint64_t offset, std::size_t size) { return pcm.subspan(static_cast<std::size_t>(offset), size); });
}

std::optional<Frames> framesOf(const PCMSource& pcm, int sampleRate)
{
    auto buffer = std::make_shared<std::vector<std::uint8_t>>();
    return framesOf(pcm.size, sampleRate, [&pcm, buffer](std::uint64_t offset, std::size_t size) {
        buffer->resize(size);
        pcm.read(offset, *buffer);
        return std::span<const std::uint8_t>(*buffer);
    });
}

double clampedThreshold(double percentileRMS)
{
    const auto threshold = std::min(noiseFactor * percentileRMS, highestThreshold);
    return threshold >= lowestThreshold ? threshold : lowestThreshold;
}

std::size_t percentileIndex(std::size_t count)
{
    return std::min(count * percentile / 100, count - 1);
}

// The `rank`-th smallest frame key (0-based), found by radix selection over repeated passes:
// each pass narrows the keys sharing the prefix found so far by 12 more bits, and once few enough
// remain they are gathered and selected directly. Memory stays a few kilobytes whatever the
// track's length.
std::uint64_t selectKey(const Frames& frames, std::size_t rank)
{
    constexpr int digitBits = 12;
    constexpr std::size_t gatherLimit = 2048;
    std::uint64_t prefix = 0;
    int knownBits = 0;
    std::size_t matching = frames.count;
    const auto matches = [&](std::uint64_t key) { return knownBits == 0 || (key >> (64 - knownBits)) == prefix; };
    while (knownBits < 64) {
        if (matching <= gatherLimit) {
            std::vector<std::uint64_t> keys;
            keys.reserve(matching);
            frames.sweep([&](std::size_t, double sum) {
                if (const auto key = keyOf(sum); matches(key))
                    keys.push_back(key);
            });
            std::nth_element(keys.begin(), keys.begin() + static_cast<std::ptrdiff_t>(rank), keys.end());
            return keys[rank];
        }
        const int bits = std::min(digitBits, 64 - knownBits);
        const int shift = 64 - knownBits - bits;
        std::array<std::uint32_t, std::size_t { 1 } << digitBits> histogram {};
        frames.sweep([&](std::size_t, double sum) {
            if (const auto key = keyOf(sum); matches(key))
                ++histogram[(key >> shift) & ((std::uint64_t { 1 } << bits) - 1)];
        });
        std::size_t digit = 0;
        while (rank >= histogram[digit]) {
            rank -= histogram[digit];
            ++digit;
        }
        prefix = (prefix << bits) | digit;
        knownBits += bits;
        matching = histogram[digit];
    }
    return prefix;
}

double thresholdOf(const Frames& frames)
{
    // The level is a rising function of the sum of squares, so the percentile frame by sum is
    // the percentile frame by level.
    const auto key = selectKey(frames, percentileIndex(frames.count));
    return clampedThreshold(frames.rms(std::bit_cast<double>(key)));
}

std::vector<VoicedSpan> spansOf(const Frames& frames, std::uint64_t byteCount, int sampleRate, double level)
{
    const auto frameSeconds = static_cast<double>(frames.length) / static_cast<double>(sampleRate);
    std::vector<VoicedSpan> candidates;
    std::optional<std::size_t> runStart;
    const auto endRun = [&](std::size_t end) {
        const VoicedSpan run { static_cast<double>(*runStart) * frameSeconds, static_cast<double>(end) * frameSeconds };
        if (run.end - run.start >= shortestRun)
            candidates.push_back({ run.start, run.end + hangover });
        runStart.reset();
    };
    frames.sweep([&](std::size_t frame, double sum) {
        const bool voiced = frames.rms(sum) >= level;
        if (voiced && !runStart)
            runStart = frame;
        else if (!voiced && runStart)
            endRun(frame);
    });
    if (runStart)
        endRun(frames.count);
    if (candidates.empty())
        return {};

    std::vector<VoicedSpan> merged;
    for (const auto& candidate : candidates) {
        if (!merged.empty() && candidate.start - merged.back().end < mergeGap)
            merged.back().end = std::max(merged.back().end, candidate.end);
        else
            merged.push_back(candidate);
    }

    const auto duration = static_cast<double>(byteCount / 2) / static_cast<double>(sampleRate);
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

} // namespace

double adaptiveThreshold(const std::vector<double>& frameRMS)
{
    if (frameRMS.empty())
        return lowestThreshold;
    auto sorted = frameRMS;
    std::sort(sorted.begin(), sorted.end());
    return clampedThreshold(sorted[percentileIndex(sorted.size())]);
}

double adaptiveThreshold(std::span<const std::uint8_t> pcm, int sampleRate)
{
    const auto frames = framesOf(pcm, sampleRate);
    return frames ? thresholdOf(*frames) : lowestThreshold;
}

double adaptiveThreshold(const PCMSource& pcm, int sampleRate)
{
    const auto frames = framesOf(pcm, sampleRate);
    return frames ? thresholdOf(*frames) : lowestThreshold;
}

std::vector<VoicedSpan> spans(std::span<const std::uint8_t> pcm, int sampleRate, std::optional<double> threshold)
{
    const auto frames = framesOf(pcm, sampleRate);
    if (!frames)
        return {};
    return spansOf(*frames, pcm.size(), sampleRate, threshold ? *threshold : thresholdOf(*frames));
}

std::vector<VoicedSpan> spans(const PCMSource& pcm, int sampleRate, std::optional<double> threshold)
{
    const auto frames = framesOf(pcm, sampleRate);
    if (!frames)
        return {};
    return spansOf(*frames, pcm.size, sampleRate, threshold ? *threshold : thresholdOf(*frames));
}

} // namespace CallPipeline::VoicedSpanFinder

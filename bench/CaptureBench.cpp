// Per-chunk cost of the capture path's measuring and conversion, on 1024-frame chunks at
// 48 kHz, each reported as the fraction of the chunk's real-time duration it takes (the
// "realtime" counter: 0.01 means the work uses 1 % of the time the chunk lasts).
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "CaptureKit/AudioChunk.h"
#include "CaptureKit/VAD.h"
#include "Support/Resampler.h"

namespace {

constexpr std::size_t frames = 1024;
constexpr double captureRate = 48000;
constexpr double chunkSeconds = frames / captureRate;

std::vector<float> speechLikeChunk()
{
    std::vector<float> samples(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / captureRate;
        samples[i] = static_cast<float>(0.3 * std::sin(2 * std::numbers::pi * 220 * t)
            + 0.1 * std::sin(2 * std::numbers::pi * 1760 * t) + 0.01 * std::sin(2 * std::numbers::pi * 7000 * t));
    }
    return samples;
}

void reportRealtimeFraction(benchmark::State& state)
{
    // Audio seconds processed per second, inverted: time spent per second of audio.
    state.counters["realtime"] = benchmark::Counter(static_cast<double>(state.iterations()) * chunkSeconds,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_ChunkLevelAndPCM16(benchmark::State& state)
{
    const auto chunk = speechLikeChunk();
    for (auto _ : state) {
        auto made = CaptureKit::AudioChunk::fromCaptureBuffer(chunk);
        benchmark::DoNotOptimize(made);
    }
    reportRealtimeFraction(state);
}
BENCHMARK(BM_ChunkLevelAndPCM16);

void BM_VoiceActivity(benchmark::State& state)
{
    const auto chunk = speechLikeChunk();
    CaptureKit::VAD vad(6);
    for (auto _ : state) {
        benchmark::DoNotOptimize(vad.observe(chunk));
    }
    reportRealtimeFraction(state);
}
BENCHMARK(BM_VoiceActivity);

void BM_PCM16MeanAbs(benchmark::State& state)
{
    const auto pcm = CaptureKit::PCM16::fromFloat(speechLikeChunk());
    for (auto _ : state) {
        benchmark::DoNotOptimize(CaptureKit::PCM16Energy::meanAbs(pcm));
    }
    reportRealtimeFraction(state);
}
BENCHMARK(BM_PCM16MeanAbs);

void BM_ResampleFloatToPCM16(benchmark::State& state)
{
    const auto chunk = speechLikeChunk();
    Support::Resampler resampler(captureRate, static_cast<double>(state.range(0)));
    for (auto _ : state) {
        auto out = resampler.process(chunk);
        benchmark::DoNotOptimize(out);
    }
    reportRealtimeFraction(state);
}
BENCHMARK(BM_ResampleFloatToPCM16)->Arg(16000)->Arg(24000);

} // namespace

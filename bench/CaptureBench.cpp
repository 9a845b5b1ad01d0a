// Per-chunk cost of the capture path's measuring and conversion, on 1024-frame chunks at
// 48 kHz, each reported as the fraction of the chunk's real-time duration it takes (the
// "realtime" counter: 0.01 means the work uses 1 % of the time the chunk lasts). Each case has a
// floor beside it, the same work written bare: one pass of plain loops the compiler vectorises
// into a buffer made once (float to 16-bit with the same clamp and scale, the root mean square,
// the mean absolute sample), and for the resampling libsoxr driven directly at the same quality
// into a buffer made once. Goal: each case within twice its floor, and every case under 1 % of
// real time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numbers>
#include <vector>

#include <soxr.h>

#include "CaptureKit/AudioChunk.h"
#include "CaptureKit/VAD.h"
#include "FailingRuns.h"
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

// Sums of squares in double precision, as a level over a long take needs, over sixteen
// independent lanes so the compiler can vectorise without reordering one running sum.
constexpr std::size_t floorLanes = 16;

double bareRMS(const std::vector<float>& samples)
{
    double partial[floorLanes] = {};
    const std::size_t count = samples.size();
    const std::size_t whole = count - count % floorLanes;
    for (std::size_t i = 0; i < whole; i += floorLanes)
        for (std::size_t lane = 0; lane < floorLanes; ++lane)
            partial[lane] += static_cast<double>(samples[i + lane]) * samples[i + lane];
    double sum = 0;
    for (const double lane : partial)
        sum += lane;
    for (std::size_t i = whole; i < count; ++i)
        sum += static_cast<double>(samples[i]) * samples[i];
    return std::sqrt(sum / static_cast<double>(count));
}

void BM_Floor_ChunkLevelAndPCM16(benchmark::State& state)
{
    const auto chunk = speechLikeChunk();
    std::vector<std::int16_t> pcm(chunk.size());
    for (auto _ : state) {
        for (std::size_t i = 0; i < chunk.size(); ++i)
            pcm[i] = static_cast<std::int16_t>(std::clamp(chunk[i], -1.0f, 1.0f) * 32767.0f);
        benchmark::DoNotOptimize(pcm.data());
        benchmark::DoNotOptimize(std::min(bareRMS(chunk), 1.0));
    }
    reportRealtimeFraction(state);
}
BENCHMARK(BM_Floor_ChunkLevelAndPCM16);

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

void BM_Floor_VoiceActivity(benchmark::State& state)
{
    const auto chunk = speechLikeChunk();
    double noiseFloor = 0.001;
    for (auto _ : state) {
        const double level = bareRMS(chunk);
        const bool voiced = level > 0.01 && 6 * noiseFloor < level;
        if (!voiced)
            noiseFloor = noiseFloor * 0.95 + level * 0.05;
        benchmark::DoNotOptimize(voiced);
    }
    reportRealtimeFraction(state);
}
BENCHMARK(BM_Floor_VoiceActivity);

void BM_PCM16MeanAbs(benchmark::State& state)
{
    const auto pcm = CaptureKit::PCM16::fromFloat(speechLikeChunk());
    for (auto _ : state) {
        benchmark::DoNotOptimize(CaptureKit::PCM16Energy::meanAbs(pcm));
    }
    reportRealtimeFraction(state);
}
BENCHMARK(BM_PCM16MeanAbs);

void BM_Floor_PCM16MeanAbs(benchmark::State& state)
{
    const auto chunk = speechLikeChunk();
    std::vector<std::int16_t> samples(chunk.size());
    for (std::size_t i = 0; i < chunk.size(); ++i)
        samples[i] = static_cast<std::int16_t>(chunk[i] * 32767.0f);
    for (auto _ : state) {
        std::int64_t sum = 0;
        for (const std::int16_t sample : samples)
            sum += std::abs(static_cast<std::int32_t>(sample));
        benchmark::DoNotOptimize(static_cast<double>(sum) / static_cast<double>(samples.size()));
    }
    reportRealtimeFraction(state);
}
BENCHMARK(BM_Floor_PCM16MeanAbs);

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

// libsoxr at the same quality, float in and 16-bit out done by soxr itself, buffers made once.
void BM_Floor_ResampleFloatToPCM16(benchmark::State& state)
{
    const auto chunk = speechLikeChunk();
    const double outputRate = static_cast<double>(state.range(0));
    soxr_error_t error = nullptr;
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_INT16_I);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    soxr_t handle = soxr_create(captureRate, outputRate, 1, &error, &io, &quality, nullptr);
    if (error != nullptr || handle == nullptr) {
        state.SkipWithError("soxr_create failed");
        return;
    }
    std::vector<std::int16_t> out(static_cast<std::size_t>(std::ceil(frames * outputRate / captureRate)) + 64);
    for (auto _ : state) {
        std::size_t taken = 0;
        std::size_t produced = 0;
        soxr_process(handle, chunk.data(), chunk.size(), &taken, out.data(), out.size(), &produced);
        benchmark::DoNotOptimize(out.data());
        benchmark::DoNotOptimize(produced);
    }
    soxr_delete(handle);
    reportRealtimeFraction(state);
}
BENCHMARK(BM_Floor_ResampleFloatToPCM16)->Arg(16000)->Arg(24000);

} // namespace

int main(int argc, char** argv)
{
    return Bench::runSpecifiedBenchmarks(argc, argv);
}

// The call recorder's real paths (the microphone's resampling to 16 kHz, both WAV writers, both
// live sinks) on fake engines: the microphone delivers 1024-frame chunks at its own rate, the
// tap 20 ms blocks at 16 kHz.
//
// BM_CallRecorderCostPerSecond: the "core_fraction" counter is the process CPU time (every
// thread: the feeding one and both track queues) per second of call audio; 0.01 means 1 % of
// one core. Its floor, BM_Floor_CallRecorderCostPerSecond, does the same work bare on one
// thread: libsoxr resampling each microphone chunk to 16 kHz at the same quality, both tracks
// appended to files with write(2), each block handed to a counting sink. Goal: within twice the
// floor, and under 1 % of a core.
// BM_CallRecorderDriftAfterAnHour/<ppm>: one simulated hour of a microphone whose clock runs
// <ppm> parts per million fast (it says 48 000 frames per second and delivers 48 000 × (1 + ppm
// / 10^6) for every second of the tap, which keeps the nominal 16 kHz): "drift_ms" is how much
// longer the microphone track ends than the system track, in milliseconds, beside
// "clock_difference_ms", what the two clocks drift apart in that hour. The recorder writes
// each device's frames as they come, so the tracks differ by the clocks' difference.
#include <benchmark/benchmark.h>

#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <numbers>
#include <string>
#include <vector>

#include <fcntl.h>
#include <soxr.h>
#include <unistd.h>

#include "CallCapture/CallRecorder.h"
#include "CallCapture/FakeSystemAudioTap.h"
#include "CaptureKit/AudioCapturing.h"
#include "CaptureKit/WAV.h"
#include "FailingRuns.h"

namespace fs = std::filesystem;

namespace {

constexpr std::size_t micFrames = 1024;
constexpr std::size_t systemFrames = 320; // 20 ms at 16 kHz

// A microphone that delivers what the driver hands it, at a fixed rate.
class DrivenMic final : public CaptureKit::AudioCapturing {
public:
    explicit DrivenMic(double rate)
        : rate_(rate)
    {
    }
    CaptureKit::CaptureMode mode() const override { return CaptureKit::CaptureMode::call; }
    double bytesPerSecond() const override { return rate_ * 2; }
    void start(ChunkHandler onChunk) override { handler_ = std::move(onChunk); }
    CaptureKit::CaptureResult stop() override
    {
        handler_ = {};
        return {};
    }
    void emit(const CaptureKit::AudioChunk& chunk) { handler_(chunk); }

private:
    double rate_;
    ChunkHandler handler_;
};

// Bytes that reached a live sink, for the driver to wait until a track's queue has caught up.
class SinkCounter {
public:
    CallCapture::CallRecorder::LiveSink sink()
    {
        return [this](const CaptureKit::Bytes& block) {
            std::lock_guard lock(mutex_);
            bytes_ += block.size();
            changed_.notify_all();
        };
    }
    void waitFor(std::size_t bytes)
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return bytes_ >= bytes; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t bytes_ = 0;
};

CaptureKit::Bytes tone(std::size_t frames, double rate, double frequency)
{
    CaptureKit::Bytes bytes(frames * 2);
    for (std::size_t i = 0; i < frames; ++i) {
        auto value = static_cast<std::int16_t>(8000 * std::sin(2 * std::numbers::pi * frequency * double(i) / rate));
        bytes[2 * i] = static_cast<std::uint8_t>(value & 0xff);
        bytes[2 * i + 1] = static_cast<std::uint8_t>((value >> 8) & 0xff);
    }
    return bytes;
}

fs::path scratchFolder()
{
    std::string pattern = (fs::temp_directory_path() / "corvelle-callbench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    return pattern;
}

// One recording driven second by second.
struct Call {
    // `micClock`: the microphone's frames per second of the tap's clock, over its stated rate.
    explicit Call(double micRate, double micClock = 1.0)
        : micRate(micRate)
        , micClock(micClock)
        , mic(std::make_shared<DrivenMic>(micRate))
        , tap(std::make_shared<CallCapture::FakeSystemAudioTap>())
        , folder(scratchFolder())
        , recorder(mic, tap, folder, micSink.sink(), systemSink.sink())
        , micChunk(tone(micFrames, micRate, 440), 0.2)
        , systemBlock(tone(systemFrames, 16000, 300))
    {
        recorder.start("bench");
    }
    ~Call()
    {
        recorder.stop();
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    // Feeds `seconds` of both tracks and waits until both queues have written them.
    void feed(std::size_t seconds)
    {
        for (std::size_t second = 0; second < seconds; ++second) {
            // Exactly one second of microphone frames per second, the last chunk shortened.
            auto target = static_cast<std::size_t>(std::llround(micRate * micClock * double(fedSeconds + 1)));
            while (micFramesFed < target) {
                auto frames = std::min(micFrames, target - micFramesFed);
                if (frames == micFrames) {
                    mic->emit(micChunk);
                } else {
                    mic->emit(CaptureKit::AudioChunk(
                        CaptureKit::Bytes(micChunk.samples.begin(), micChunk.samples.begin() + frames * 2), 0.2));
                }
                micFramesFed += frames;
            }
            for (std::size_t block = 0; block < 16000 / systemFrames; ++block)
                tap->emit(systemBlock);
            ++fedSeconds;
        }
        // Within a filter's delay of the microphone audio fed so far.
        micSink.waitFor(fedSeconds * 32000 - 3200);
        systemSink.waitFor(fedSeconds * 32000);
    }

    double micRate;
    double micClock;
    std::shared_ptr<DrivenMic> mic;
    std::shared_ptr<CallCapture::FakeSystemAudioTap> tap;
    fs::path folder;
    SinkCounter micSink;
    SinkCounter systemSink;
    CallCapture::CallRecorder recorder;
    CaptureKit::AudioChunk micChunk;
    CaptureKit::Bytes systemBlock;
    std::size_t micFramesFed = 0;
    std::size_t fedSeconds = 0;
};

void BM_CallRecorderCostPerSecond(benchmark::State& state)
{
    Call call(static_cast<double>(state.range(0)));
    for (auto _ : state)
        call.feed(1);
    state.counters["core_fraction"] = benchmark::Counter(
        static_cast<double>(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CallRecorderCostPerSecond)->Arg(44100)->Arg(48000)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

void BM_Floor_CallRecorderCostPerSecond(benchmark::State& state)
{
    const double micRate = static_cast<double>(state.range(0));
    const fs::path folder = scratchFolder();
    const int micFile = ::open((folder / "mic.raw").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int systemFile = ::open((folder / "system.raw").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    soxr_error_t error = nullptr;
    const soxr_io_spec_t io = soxr_io_spec(SOXR_INT16_I, SOXR_INT16_I);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    soxr_t resampler = soxr_create(micRate, 16000, 1, &error, &io, &quality, nullptr);
    if (micFile < 0 || systemFile < 0 || error != nullptr) {
        state.SkipWithError("could not set up the bare recorder");
        return;
    }
    const CaptureKit::Bytes micChunk = tone(micFrames, micRate, 440);
    const CaptureKit::Bytes systemBlock = tone(systemFrames, 16000, 300);
    std::vector<std::int16_t> resampled(micFrames);
    std::size_t sunk = 0;
    std::size_t micFramesFed = 0;
    std::size_t fedSeconds = 0;
    bool written = true;
    for (auto _ : state) {
        const auto target = static_cast<std::size_t>(std::llround(micRate * double(fedSeconds + 1)));
        while (micFramesFed < target) {
            const auto frames = std::min(micFrames, target - micFramesFed);
            std::size_t taken = 0;
            std::size_t produced = 0;
            soxr_process(resampler, micChunk.data(), frames, &taken, resampled.data(), resampled.size(), &produced);
            written &= ::write(micFile, resampled.data(), produced * 2) == static_cast<ssize_t>(produced * 2);
            sunk += produced * 2;
            micFramesFed += frames;
        }
        for (std::size_t block = 0; block < 16000 / systemFrames; ++block) {
            written &= ::write(systemFile, systemBlock.data(), systemBlock.size())
                == static_cast<ssize_t>(systemBlock.size());
            sunk += systemBlock.size();
        }
        ++fedSeconds;
        benchmark::DoNotOptimize(sunk);
    }
    soxr_delete(resampler);
    ::close(micFile);
    ::close(systemFile);
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    if (!written)
        state.SkipWithError("a bare write failed");
    state.counters["core_fraction"] = benchmark::Counter(
        static_cast<double>(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Floor_CallRecorderCostPerSecond)
    ->Arg(44100)
    ->Arg(48000)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

void BM_CallRecorderDriftAfterAnHour(benchmark::State& state)
{
    constexpr int seconds = 3600;
    const double ppm = static_cast<double>(state.range(0));
    double driftMs = 0;
    for (auto _ : state) {
        CallCapture::CallTracks tracks;
        std::uintmax_t micBytes = 0;
        std::uintmax_t systemBytes = 0;
        {
            Call call(48000, 1.0 + ppm / 1e6);
            for (int minute = 0; minute < seconds / 60; ++minute)
                call.feed(60);
            tracks = call.recorder.stop();
            micBytes = fs::file_size(tracks.micURL) - CaptureKit::WAV::headerSize;
            systemBytes = fs::file_size(tracks.systemURL) - CaptureKit::WAV::headerSize;
        }
        auto difference = static_cast<double>(micBytes) - static_cast<double>(systemBytes);
        driftMs = difference / 2 / 16000 * 1000;
    }
    state.counters["drift_ms"] = driftMs;
    state.counters["clock_difference_ms"] = seconds * ppm / 1e6 * 1000;
}
BENCHMARK(BM_CallRecorderDriftAfterAnHour)->Arg(100)->Iterations(1)->MeasureProcessCPUTime()->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv)
{
    return Bench::runSpecifiedBenchmarks(argc, argv);
}

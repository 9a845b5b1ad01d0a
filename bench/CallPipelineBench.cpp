// A generated two-hour call through a live call session with in-process scripted transcribers,
// the main queue drained here as the UI thread would, an insights engine and a line observer
// attached; and the span finder on an hour of audio beside a bare pass over the same frames.

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <time.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "CallPipeline/LiveCallSession.h"
#include "CallPipeline/LiveInsightsEngine.h"
#include "CallPipeline/VoicedSpanFinder.h"
#include "FailingRuns.h"
#include "Support/Clock.h"
#include "Support/Executor.h"
#include "Support/MainQueue.h"
#include "VoiceClient/LiveCallTranscribing.h"

namespace {

// A transcriber whose reports the benchmark hands it; it hears nothing.
class ScriptedTranscriber final : public VoiceClient::LiveCallHandlerSlots {
public:
    void start(const std::optional<std::string>&, int) override { }
    void feed(std::span<const std::uint8_t>) override { }
    void finish() override { }
    void stop() override { }

    void say(const std::vector<VoiceClient::CallToken>& tokens) { onFinalTokens()(tokens); }
    void hear(const std::string& interim) { onInterim()(interim); }
};

double threadCPUSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

std::size_t heapInUse()
{
    return mallinfo2().uordblks;
}

constexpr std::int64_t callMs = 2 * 3600 * 1000;
constexpr std::int64_t windowMs = 10 * 60 * 1000;
// One side talks without a sentence end from 40 to 60 minutes.
constexpr std::int64_t runOnFromMs = 40 * 60 * 1000;
constexpr std::int64_t runOnToMs = 60 * 60 * 1000;

void BM_TwoHourLiveCall(benchmark::State& state)
{
    const std::vector<std::string> vocabulary
        = { "budget", "launch", "we", "should", "review", "the", "plan", "for", "next", "quarter", "and", "hiring",
              "caf\u00E9", "numbers", "look", "good", "maybe", "Friday", "team", "update" };
    for (auto _ : state) {
        std::size_t heapBefore = heapInUse();
        auto clock = std::make_shared<Support::ManualClock>();
        auto mainQueue = std::make_shared<Support::ManualMainQueue>();
        auto executor = std::make_shared<Support::InlineExecutor>();
        std::vector<std::shared_ptr<ScriptedTranscriber>> sides;
        CallPipeline::LiveCallSession session(
            [&] {
                sides.push_back(std::make_shared<ScriptedTranscriber>());
                return sides.back();
            },
            mainQueue, executor);
        std::size_t modelCalls = 0;
        auto engine = CallPipeline::LiveInsightsEngine::create(
            session.transcript(),
            [&modelCalls](const std::string&, std::stop_token) -> std::optional<std::string> {
                ++modelCalls;
                return "## context\n- A planning call\n## key_points\n- The budget @01:00\nOPEN_QUESTION: no";
            },
            clock, mainQueue, executor);
        std::size_t observed = 0;
        auto appended = session.transcript()->lineAppended().connect([&](const auto&) { ++observed; });
        auto changed = session.transcript()->lineChanged().connect([&](const auto&, const auto&) { ++observed; });
        session.start(std::nullopt, 16000);

        std::mt19937 random(42);
        std::int64_t ms = 0;
        std::int64_t tokens = 0;
        std::int64_t firstWindowTokens = 0;
        std::int64_t lastWindowTokens = 0;
        double firstWindowCPU = 0;
        double lastWindowCPU = 0;
        int speaker = 0;
        std::int64_t turnEndsAt = 20000;
        std::int64_t nextPauseAt = 30 * 60 * 1000;
        int wordsInSentence = 0;
        double cpuStart = threadCPUSeconds();
        while (ms < callMs) {
            double burstStart = threadCPUSeconds();
            bool runOn = ms >= runOnFromMs && ms < runOnToMs;
            if (runOn)
                speaker = 0;
            else if (ms >= turnEndsAt) {
                speaker = 1 - speaker;
                turnEndsAt = ms + 5000 + static_cast<std::int64_t>(random() % 25000);
            }
            std::vector<VoiceClient::CallToken> burst;
            int words = 1 + static_cast<int>(random() % 4);
            for (int i = 0; i < words; ++i) {
                std::string word = " " + vocabulary[random() % vocabulary.size()];
                if (!runOn && ++wordsInSentence >= 12) {
                    word += ".";
                    wordsInSentence = 0;
                }
                burst.emplace_back(word, true, ms, ms + 350);
                ms += 400; // speaking pace: 150 words a minute
            }
            sides[static_cast<std::size_t>(speaker)]->say(burst);
            sides[static_cast<std::size_t>(speaker)]->hear(" and the");
            clock->advance(std::chrono::milliseconds(400 * words));
            mainQueue->drain();
            if (ms >= nextPauseAt) {
                session.transcript()->appendMarker(
                    CallPipeline::LiveTranscript::pauseMarkerText(ms / 1000, ms / 1000 + 60));
                nextPauseAt += 30 * 60 * 1000;
            }
            double spent = threadCPUSeconds() - burstStart;
            tokens += words;
            if (ms <= windowMs) {
                firstWindowCPU += spent;
                firstWindowTokens += words;
            } else if (ms > callMs - windowMs) {
                lastWindowCPU += spent;
                lastWindowTokens += words;
            }
        }
        double cpu = threadCPUSeconds() - cpuStart;
        session.finish([&] { session.transcript()->foldInterimIntoLastLine(); });
        mainQueue->drain();

        std::size_t textBytes = 0;
        for (const auto& line : session.transcript()->lines())
            textBytes += line.text.size();
        std::size_t heapHeld = heapInUse() - heapBefore;

        double tokenShareOfRealTime = static_cast<double>(callMs) / 1000.0 / static_cast<double>(tokens);
        state.counters["tokens"] = static_cast<double>(tokens);
        state.counters["cpu_us_per_token"] = cpu / static_cast<double>(tokens) * 1e6;
        state.counters["real_time_us_per_token"] = tokenShareOfRealTime * 1e6;
        state.counters["core_percent"] = cpu / static_cast<double>(tokens) / tokenShareOfRealTime * 100;
        state.counters["last_over_first_10min"] = (lastWindowCPU / static_cast<double>(lastWindowTokens))
            / (firstWindowCPU / static_cast<double>(firstWindowTokens));
        state.counters["heap_held_KB"] = static_cast<double>(heapHeld) / 1024;
        state.counters["transcript_text_KB"] = static_cast<double>(textBytes) / 1024;
        state.counters["heap_over_text"] = static_cast<double>(heapHeld) / static_cast<double>(textBytes);
        state.counters["lines"] = static_cast<double>(session.transcript()->lines().size());
        state.counters["model_runs"] = static_cast<double>(modelCalls);
        benchmark::DoNotOptimize(observed);
    }
}
BENCHMARK(BM_TwoHourLiveCall)->Iterations(1)->Unit(benchmark::kMillisecond);

// An hour of 16 kHz audio: speech-like bursts over a low noise floor.
std::vector<std::uint8_t> hourTrack()
{
    std::vector<std::uint8_t> bytes(3600 * 16000 * 2);
    std::mt19937 random(3);
    for (std::size_t i = 0; i < bytes.size() / 2; ++i) {
        bool voiced = (i / 16000 / 4) % 3 != 0;
        double sample = (voiced ? 6000 * std::sin(static_cast<double>(i) * 0.07) : 0)
            + static_cast<double>(static_cast<int>(random() % 61) - 30);
        auto value = static_cast<std::int16_t>(sample);
        bytes[i * 2] = static_cast<std::uint8_t>(value & 0xFF);
        bytes[i * 2 + 1] = static_cast<std::uint8_t>((static_cast<std::uint16_t>(value) >> 8) & 0xFF);
    }
    return bytes;
}

const std::vector<std::uint8_t>& sharedHourTrack()
{
    static const std::vector<std::uint8_t> track = hourTrack();
    return track;
}

void BM_VoicedSpansOfAnHour(benchmark::State& state)
{
    const auto& track = sharedHourTrack();
    for (auto _ : state)
        benchmark::DoNotOptimize(CallPipeline::VoicedSpanFinder::spans(track, 16000));
}
BENCHMARK(BM_VoicedSpansOfAnHour)->Unit(benchmark::kMillisecond);

// Floor: the same 30 ms frame energies in one bare pass, nothing else.
void BM_FrameEnergiesOfAnHourFloor(benchmark::State& state)
{
    const auto& track = sharedHourTrack();
    for (auto _ : state) {
        constexpr std::size_t frame = 480;
        std::size_t frames = track.size() / 2 / frame;
        std::vector<double> rms(frames);
        const std::uint8_t* bytes = track.data();
        for (std::size_t f = 0; f < frames; ++f) {
            double sum = 0;
            for (std::size_t s = f * frame; s < (f + 1) * frame; ++s) {
                auto value = static_cast<double>(static_cast<std::int16_t>(bytes[s * 2] | (bytes[s * 2 + 1] << 8)));
                sum += value * value;
            }
            rms[f] = std::sqrt(sum / frame) / 32767.0;
        }
        benchmark::DoNotOptimize(rms.data());
    }
}
BENCHMARK(BM_FrameEnergiesOfAnHourFloor)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return Bench::runSpecifiedBenchmarks(argc, argv);
}

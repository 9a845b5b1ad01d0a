// The dictation coordinator's own cost from key release to the insert call, on fakes: a 10-second
// take, a 500-entry personal dictionary, and a transport that answers the upload after a fixed
// 100 ms. The overhead is the total minus those 100 ms (stopping the capture, the hand-offs
// between the UI thread and the executor, the dictionary, the route and the timing lines). The
// argument is how many words of the transcript the dictionary replaces (0 or 3); the dictionary
// rules on their own are measured by BM_DictionaryOnTranscript. The take runs with the coordinator's own settle delay after the
// insert, as in the program; it comes after the measured span.
//
// Floors, in the same run: BM_Floor_ReleaseToInsert makes the same hand-offs bare (the release
// on the UI thread wakes one worker thread, which waits the same 100 ms, replaces the words and
// posts the insert back to the UI thread), so its overhead is what the threads and the sleep
// alone cost; BM_Floor_DictionaryOnTranscript replaces the same words with one hash lookup per
// word of the lower-cased text, the fastest form of a whole-word, case-insensitive replacement of
// single words. Goal against real time: the coordinator's overhead under 2 ms (2 % of this upload,
// well under 1 % of a real one).

#include <benchmark/benchmark.h>

#include <cctype>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>

#include "AppCore/BuiltinModes.h"
#include "AppCore/DictionaryEntry.h"
#include "CaptureKit/WAV.h"
#include "DictationCoordinator/DictationCoordinator.h"
#include "DictationCoordinator/DictionaryApplication.h"
#include "DictationCore/WorkspaceFrontmostProvider.h"
#include "FailingRuns.h"
#include "Store/MemoryStore.h"
#include "Support/Log.h"

namespace {

using SteadyClock = std::chrono::steady_clock;
constexpr auto transportTime = std::chrono::milliseconds(100);

class NullSink final : public Support::LogSink {
public:
    void write(Support::LogLevel, std::string_view) override { }
};

// The UI thread of the benchmark: one thread running posted work in order.
class ThreadMainQueue final : public Support::MainQueue {
public:
    ThreadMainQueue()
        : thread_([this] { run(); })
    {
    }
    ~ThreadMainQueue() override
    {
        post(nullptr);
        thread_.join();
    }
    void post(std::function<void()> work) override
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(work));
        ready_.notify_one();
    }

private:
    void run()
    {
        for (;;) {
            std::function<void()> work;
            {
                std::unique_lock lock(mutex_);
                ready_.wait(lock, [&] { return !queue_.empty(); });
                work = std::move(queue_.front());
                queue_.pop_front();
            }
            if (!work) {
                return;
            }
            work();
        }
    }
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::function<void()>> queue_;
    std::thread thread_;
};

class TenSecondCapture final : public CaptureKit::AudioCapturing {
public:
    TenSecondCapture()
    {
        CaptureKit::Bytes pcm(10 * 32000);
        for (std::size_t i = 0; i < pcm.size(); i += 2) {
            pcm[i] = static_cast<std::uint8_t>((i / 2) % 200);
        }
        audio_ = CaptureKit::WAV::wrap(pcm, 16000);
        chunk_.assign(pcm.begin(), pcm.begin() + 640);
    }
    CaptureKit::CaptureMode mode() const override { return CaptureKit::CaptureMode::dictation; }
    double bytesPerSecond() const override { return 32000; }
    void start(ChunkHandler onChunk) override
    {
        for (int i = 0; i < 500; ++i) {
            onChunk(CaptureKit::AudioChunk(chunk_, 0.4));
        }
    }
    CaptureKit::CaptureResult stop() override { return { audio_, 0.9 }; }

private:
    CaptureKit::Bytes audio_;
    CaptureKit::Bytes chunk_;
};

class SlowTransport final : public VoiceClient::VoiceTransport {
public:
    VoiceClient::TranscriptionResult transcribe(
        std::span<const std::uint8_t>, const AppCore::RoutingSignals&, std::stop_token) override
    {
        calledAt = SteadyClock::now();
        std::this_thread::sleep_for(transportTime);
        answeredAt = SteadyClock::now();
        return { transcript, "bench", 1.0, 0 };
    }
    VoiceClient::EnhancementResult enhance(
        const std::string& text, const AppCore::Mode&, const AppCore::RoutingSignals&, std::stop_token) override
    {
        return { text, "bench" };
    }
    std::string title(const std::string&, std::stop_token) override { return {}; }
    std::string summarize(const std::string&, std::stop_token) override { return {}; }
    std::string summarize(
        const std::string&, const AppCore::RoutingSignals&, const std::optional<std::string>&, std::stop_token) override
    {
        return {};
    }
    std::string polish(const std::string&, std::stop_token) override { return {}; }
    std::string enhanceNotes(const std::string&, const AppCore::RoutingSignals&, std::stop_token) override
    {
        return {};
    }

    // Three words of the transcript are dictionary entries' wrong forms, or none.
    std::string transcript;
    SteadyClock::time_point calledAt;
    SteadyClock::time_point answeredAt;
};

class TimedInserter final : public DictationCore::TextInserting {
public:
    using TextInserting::insert;
    DictationCore::InsertionOutcome insert(std::string_view, std::function<void()>) override
    {
        insertedAt = SteadyClock::now();
        return DictationCore::InsertionOutcome::inserted("com.example.editor");
    }
    SteadyClock::time_point insertedAt;
};

struct NoRenderer final : AppCore::CharacterRendering {
    void render(const AppCore::CharacterState&) override { }
    void fire(const AppCore::CharacterTrigger&) override { }
};

struct NoDiagnostics final : DictationCore::DiagnosticLog {
    void log(std::string, Fields) override { }
};

void BM_ReleaseToInsert(benchmark::State& state)
{
    Support::Log::setSink(std::make_shared<NullSink>());
    auto mainQueue = std::make_shared<ThreadMainQueue>();
    auto inserter = std::make_shared<TimedInserter>();
    auto store = std::make_shared<Store::MemoryStore>();
    for (int i = 0; i < 500; ++i) {
        store->saveDictionaryEntry(AppCore::DictionaryEntry("e" + std::to_string(i), "wrong" + std::to_string(i),
            "Right" + std::to_string(i), AppCore::DictionaryEntry::Kind::replacement,
            AppCore::DictionaryEntry::Source::manual, 1, 0, false, false, Support::Date(), std::nullopt));
    }
    store->saveDictionaryEntry(
        AppCore::DictionaryEntry("corvelle", "corvel", "Corvelle", AppCore::DictionaryEntry::Kind::replacement,
            AppCore::DictionaryEntry::Source::manual, 1, 0, false, false, Support::Date(), std::nullopt));

    DictationCoordinator::DictationCoordinator::Dependencies d;
    d.capture = std::make_shared<TenSecondCapture>();
    auto transport = std::make_shared<SlowTransport>();
    transport->transcript = state.range(0) > 0
        ? "so the corvel build is ready and wrong17 can ship it to the team today after lunch with the release "
          "notes and the wrong230 checklist once everyone had a look"
        : "so the build is ready and we can ship it to the team today after lunch with the release notes and "
          "the checklist once everyone had a good look at it";
    d.transport = transport;
    d.inserter = inserter;
    d.renderer = std::make_shared<NoRenderer>();
    d.frontmost = std::make_shared<DictationCore::MockFrontmostProvider>("com.example.editor");
    auto mode = AppCore::BuiltinModes::instant();
    d.resolveMode = [mode](const std::optional<std::string>&) { return mode; };
    d.recordings = store;
    d.dictionary = store;
    d.languageHint = [] { return std::optional<std::string>("en"); };
    d.mainQueue = mainQueue;
    d.executor = std::make_shared<Support::ThreadPoolExecutor>();
    d.clock = std::make_shared<Support::SystemClock>();
    d.sleeper = std::make_shared<Support::SystemSleeper>();
    d.diagnostics = std::make_shared<NoDiagnostics>();
    auto coordinator = DictationCoordinator::DictationCoordinator::create(std::move(d));

    double overheadSum = 0;
    double beforeUploadSum = 0;
    double afterUploadSum = 0;
    for (auto _ : state) {
        std::promise<SteadyClock::time_point> released;
        std::promise<void> finished;
        mainQueue->post([&] {
            coordinator->press();
            released.set_value(SteadyClock::now());
            coordinator->release([&] { finished.set_value(); });
        });
        const auto releaseAt = released.get_future().get();
        finished.get_future().get();
        const auto total = std::chrono::duration<double>(inserter->insertedAt - releaseAt).count();
        state.SetIterationTime(total);
        overheadSum += total - std::chrono::duration<double>(transportTime).count();
        beforeUploadSum += std::chrono::duration<double>(transport->calledAt - releaseAt).count();
        afterUploadSum += std::chrono::duration<double>(inserter->insertedAt - transport->answeredAt).count();
    }
    coordinator->lastSave().wait();
    const double overheadMs = overheadSum / static_cast<double>(state.iterations()) * 1000;
    state.counters["overhead_ms"] = overheadMs;
    state.counters["overhead_pct"] = overheadMs / 100.0 * 100;
    state.counters["release_to_upload_ms"] = beforeUploadSum / static_cast<double>(state.iterations()) * 1000;
    state.counters["answer_to_insert_ms"] = afterUploadSum / static_cast<double>(state.iterations()) * 1000;
    // The coordinator goes away on the UI thread, before that thread is joined.
    std::promise<void> gone;
    mainQueue->post([&, coordinator = std::move(coordinator)]() mutable {
        coordinator.reset();
        gone.set_value();
    });
    gone.get_future().get();
    Support::Log::setSink(nullptr);
}

} // namespace

BENCHMARK(BM_ReleaseToInsert)->Arg(0)->Arg(3)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

namespace {

std::string lowered(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The wrong forms, lower-cased, to their right forms.
std::unordered_map<std::string, std::string> bareDictionary()
{
    std::unordered_map<std::string, std::string> map;
    for (int i = 0; i < 500; ++i)
        map.emplace("wrong" + std::to_string(i), "Right" + std::to_string(i));
    map.emplace("corvel", "Corvelle");
    return map;
}

std::string bareReplace(const std::unordered_map<std::string, std::string>& map, std::string_view text)
{
    const std::string folded = lowered(text);
    std::string out;
    out.reserve(text.size() + 16);
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = start;
        while (end < text.size() && std::isalnum(static_cast<unsigned char>(text[end])))
            ++end;
        if (end > start) {
            const auto found = map.find(folded.substr(start, end - start));
            out.append(found != map.end() ? std::string_view(found->second) : text.substr(start, end - start));
            start = end;
        } else {
            out.push_back(text[start++]);
        }
    }
    return out;
}

void BM_Floor_ReleaseToInsert(benchmark::State& state)
{
    const auto map = bareDictionary();
    const std::string transcript = state.range(0) > 0
        ? "so the corvel build is ready and wrong17 can ship it to the team today after lunch with the release "
          "notes and the wrong230 checklist once everyone had a look"
        : "so the build is ready and we can ship it to the team today after lunch with the release notes and "
          "the checklist once everyone had a good look at it";
    auto mainQueue = std::make_shared<ThreadMainQueue>();
    std::mutex mutex;
    std::condition_variable wake;
    std::function<void()> job;
    bool stopping = false;
    std::thread worker([&] {
        std::unique_lock lock(mutex);
        while (true) {
            wake.wait(lock, [&] { return stopping || job; });
            if (stopping)
                return;
            auto work = std::move(job);
            job = nullptr;
            lock.unlock();
            work();
            lock.lock();
        }
    });
    double overheadSum = 0;
    for (auto _ : state) {
        std::promise<SteadyClock::time_point> released;
        std::promise<SteadyClock::time_point> inserted;
        mainQueue->post([&] {
            released.set_value(SteadyClock::now());
            std::lock_guard lock(mutex);
            job = [&] {
                std::this_thread::sleep_for(transportTime);
                auto text = std::make_shared<std::string>(bareReplace(map, transcript));
                mainQueue->post([&, text] {
                    benchmark::DoNotOptimize(text->data());
                    inserted.set_value(SteadyClock::now());
                });
            };
            wake.notify_one();
        });
        const auto releaseAt = released.get_future().get();
        const auto insertedAt = inserted.get_future().get();
        const auto total = std::chrono::duration<double>(insertedAt - releaseAt).count();
        state.SetIterationTime(total);
        overheadSum += total - std::chrono::duration<double>(transportTime).count();
    }
    {
        std::lock_guard lock(mutex);
        stopping = true;
    }
    wake.notify_one();
    worker.join();
    state.counters["overhead_ms"] = overheadSum / static_cast<double>(state.iterations()) * 1000;
}

} // namespace

BENCHMARK(BM_Floor_ReleaseToInsert)->Arg(0)->Arg(3)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

namespace {

void BM_DictionaryOnTranscript(benchmark::State& state)
{
    std::vector<AppCore::DictionaryEntry> entries;
    for (int i = 0; i < 500; ++i) {
        entries.emplace_back("e" + std::to_string(i), "wrong" + std::to_string(i), "Right" + std::to_string(i),
            AppCore::DictionaryEntry::Kind::replacement, AppCore::DictionaryEntry::Source::manual, 1, 0, false, false,
            Support::Date(), std::nullopt);
    }
    const std::string text = "so the corvel build is ready and wrong17 can ship it to the team today after lunch with "
                             "the release notes and the wrong230 checklist once everyone had a look at it";
    for (auto _ : state) {
        benchmark::DoNotOptimize(DictationCoordinator::applyDictionary(entries, text));
    }
}

} // namespace

BENCHMARK(BM_DictionaryOnTranscript)->Unit(benchmark::kMillisecond);

namespace {

void BM_Floor_DictionaryOnTranscript(benchmark::State& state)
{
    const auto map = bareDictionary();
    const std::string text = "so the corvel build is ready and wrong17 can ship it to the team today after lunch with "
                             "the release notes and the wrong230 checklist once everyone had a look at it";
    for (auto _ : state) {
        benchmark::DoNotOptimize(bareReplace(map, text));
    }
}

} // namespace

BENCHMARK(BM_Floor_DictionaryOnTranscript)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return Bench::runSpecifiedBenchmarks(argc, argv);
}

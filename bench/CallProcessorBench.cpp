// After-call processing of a one-hour two-track call against the local fake of the speech API,
// which answers every request after a fixed delay; beside the floor: the same span uploads and
// chat requests written bare and sent with libcurl's multi interface on one thread on the fastest
// schedule the fake allows, every span of both tracks in flight at once (up to 64), then the
// three chat requests, one after the other. The spans are the call's voiced spans, found before
// the clock starts (the processor finds its own as it goes). Each upload's WAV is cut by hand (its
// 44-byte header and the span's samples) straight into its multipart body. Before the clock
// starts, every upload and chat body is checked to be byte for byte what the application's
// transport sends for the same span or text (but for the multipart boundary, a fresh random one
// of the same length in each).
// For reference, the schedule the processor keeps to (four spans of one track at a time, the
// tracks one after the other, so as not to flood a real service) is measured the same way.
// Counters: process_s, floor_s and x_floor (process_s over floor_s, the goal being within twice),
// the four-at-a-time schedule's time, the processing time as a share of the call's length, and
// the peak memory added beside its goal.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "CallPipeline/CallProcessor.h"
#include "CallPipeline/CallTranscriber.h"
#include "CallPipeline/VoicedSpanFinder.h"
#include "CallPipeline/WAVTrack.h"
#include "Store/MemoryStore.h"
#include "Support/Clock.h"
#include "Support/CurlHttpTransport.h"
#include "Support/Executor.h"
#include "Support/MainQueue.h"
#include "Support/Url.h"
#include "TestSupport/FakeSpeechApi.h"
#include "VoiceClient/APIKeyProviding.h"
#include "VoiceClient/DirectOpenAIBackend.h"
#include "VoiceClient/LiveTransport.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "BareSpeechRequests.h"
#include "FailingRuns.h"

namespace {

using Clock = std::chrono::steady_clock;
using VoiceClientTests::FakeSpeechApi;

constexpr int sampleRate = 16000;
constexpr double callSeconds = 3600;
constexpr auto replyDelay = std::chrono::milliseconds(15);

double statusKB(const char* key)
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(key, 0) == 0)
            return std::stod(line.substr(std::string(key).size()));
    return 0;
}

void resetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

// Speech-like bursts: `burst` seconds of a wavering tone every `period` seconds from `offset`,
// with a low noise floor between, so that each burst is one voiced span.
std::vector<std::uint8_t> track(double offset, double burst, double period)
{
    const auto samples = static_cast<std::size_t>(callSeconds * sampleRate);
    std::vector<std::uint8_t> pcm(samples * 2);
    std::uint32_t noise = 12345;
    for (std::size_t i = 0; i < samples; ++i) {
        const double t = static_cast<double>(i) / sampleRate;
        const double phase = std::fmod(t - offset + period, period);
        noise = noise * 1664525u + 1013904223u;
        double value = static_cast<double>(static_cast<int>(noise >> 24) - 128) * 2;
        if (phase < burst)
            value += 6000 * std::sin(t * 2 * 3.14159 * (180 + 40 * std::sin(t * 3)));
        const auto sample = static_cast<std::uint16_t>(static_cast<std::int16_t>(value));
        pcm[i * 2] = static_cast<std::uint8_t>(sample);
        pcm[i * 2 + 1] = static_cast<std::uint8_t>(sample >> 8);
    }
    return pcm;
}

void writeTrack(const std::filesystem::path& path, const std::vector<std::uint8_t>& pcm)
{
    const auto header = CallPipeline::CallTranscriber::wavHeader(sampleRate, static_cast<std::uint32_t>(pcm.size()));
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(header.data()), static_cast<std::streamsize>(header.size()));
    out.write(reinterpret_cast<const char*>(pcm.data()), static_cast<std::streamsize>(pcm.size()));
}

// One span of one track, to be uploaded.
struct SpanUpload {
    const std::vector<std::uint8_t>* pcm;
    CallPipeline::VoicedSpan span;
};

std::vector<SpanUpload> uploadsOf(
    const std::vector<std::uint8_t>& pcm, const std::vector<CallPipeline::VoicedSpan>& spans)
{
    std::vector<SpanUpload> uploads;
    for (const auto& span : spans)
        uploads.push_back({ &pcm, span });
    return uploads;
}

constexpr const char* chatText = "[00:00] You: words";

// Uploads every span with at most `inFlight` requests on their way, the next span sent as soon as
// a request is answered, each span's body cut when it is due.
void sendSpans(BareSpeech::Client& client, const std::string& baseURL, const std::vector<SpanUpload>& uploads,
    std::size_t inFlight)
{
    client.post(
        uploads.size(), inFlight,
        [&](std::size_t index) {
            const auto& upload = uploads[index];
            return BareSpeech::spanUpload(
                baseURL, BareSpeech::newBoundary(), *upload.pcm, sampleRate, upload.span.start, upload.span.end);
        },
        [](std::size_t, std::string&& reply) { BareSpeech::transcriptionText(reply); });
}

void sendChats(BareSpeech::Client& client, const std::string& baseURL)
{
    for (const auto make : { &BareSpeech::polish, &BareSpeech::summary, &BareSpeech::title })
        client.post(
            1, 1, [&](std::size_t) { return make(baseURL, chatText); },
            [](std::size_t, std::string&& reply) { BareSpeech::chatContent(reply); });
}

// Whether the floor's requests are those the application's transport sends: every span's upload
// (address, fields and body, given the transport's own boundary) and the three chats, recorded
// from a transport whose HTTP layer answers at once without a network.
std::optional<std::string> floorDiffersFromTheTransport(
    const std::string& baseURL, const std::vector<SpanUpload>& uploads, const AppCore::RoutingSignals& signals)
{
    Support::HttpRequest sent;
    const Support::HttpTransport record = [&](const Support::HttpRequest& request, std::stop_token) {
        // Kept whole: a take's bytes are borrowed for the call only.
        sent = request;
        sent.body = request.wholeBody();
        sent.borrowedBody.clear();
        return Support::HttpResponse { 200, {},
            R"({"text":"words","choices":[{"message":{"role":"assistant","content":"words"}}]})" };
    };
    auto transport = VoiceClient::LiveTransport::create(
        std::make_shared<VoiceClient::DirectOpenAIBackend>(
            std::make_shared<VoiceClient::StaticKeyProvider>(std::string("sk-bench")), *Support::Url::parse(baseURL)),
        { record, {} }, std::make_shared<Support::InlineExecutor>(), std::make_shared<Support::ManualClock>(), {});
    const auto same = [&](const BareSpeech::Request& bare) {
        return sent.method == "POST" && sent.url.string() == bare.url && sent.body == bare.body
            && sent.headers
            == Support::HttpHeaders { { "Authorization", "Bearer sk-bench" }, { "Content-Type", bare.contentType } };
    };
    for (std::size_t i = 0; i < uploads.size(); ++i) {
        const auto& upload = uploads[i];
        transport->transcribe(
            CallPipeline::CallTranscriber::spanWAV(upload.span.start, upload.span.end, *upload.pcm, sampleRate),
            signals, {});
        const auto contentType = sent.headers.value("Content-Type").value_or("");
        const auto boundary = contentType.substr(contentType.find('=') + 1);
        if (boundary.size() != BareSpeech::newBoundary().size())
            return "the transport's boundary is not of the floor's length";
        if (!same(
                BareSpeech::spanUpload(baseURL, boundary, *upload.pcm, sampleRate, upload.span.start, upload.span.end)))
            return "the upload of span " + std::to_string(i) + " differs";
    }
    transport->polish(chatText, {});
    if (!same(BareSpeech::polish(baseURL, chatText)))
        return std::string("the polish request differs");
    transport->summarize(chatText, signals, std::nullopt, {});
    if (!same(BareSpeech::summary(baseURL, chatText)))
        return std::string("the summary request differs");
    transport->title(chatText, {});
    if (!same(BareSpeech::title(baseURL, chatText)))
        return std::string("the title request differs");
    return std::nullopt;
}

// The fake runs in a child process, so that what it keeps of every request is not counted in
// this process's memory; forked before any thread of ours exists.
struct FakeInAChild {
    pid_t pid = -1;
    int port = 0;

    FakeInAChild()
    {
        int toParent[2], toChild[2];
        if (::pipe(toParent) != 0 || ::pipe(toChild) != 0)
            return;
        pid = ::fork();
        if (pid == 0) {
            ::close(toParent[0]);
            ::close(toChild[1]);
            {
                FakeSpeechApi api;
                auto reply = FakeSpeechApi::jsonReply(200,
                    R"({"text":"a few words said here","choices":[{"message":{"role":"assistant","content":"[00:00] You: words"},"finish_reason":"stop"}]})");
                reply.delay = replyDelay;
                api.setDefaultReply(reply);
                const auto url = api.directBaseURL().string();
                const auto colon = url.rfind(':');
                const int served = std::atoi(url.c_str() + colon + 1);
                (void)!::write(toParent[1], &served, sizeof served);
                char ignored;
                (void)!::read(toChild[0], &ignored, 1);
            }
            ::_exit(0);
        }
        ::close(toParent[1]);
        ::close(toChild[0]);
        keepAlive_ = toChild[1];
        if (::read(toParent[0], &port, sizeof port) != sizeof port)
            port = 0;
        ::close(toParent[0]);
    }
    ~FakeInAChild()
    {
        if (pid > 0) {
            ::close(keepAlive_);
            ::waitpid(pid, nullptr, 0);
        }
    }

private:
    int keepAlive_ = -1;
};

void BM_OneHourCallAfterProcessing(benchmark::State& state)
{
    FakeInAChild fake;
    if (fake.port == 0) {
        state.SkipWithError("the fake speech API did not start");
        return;
    }
    const char* tmp = std::getenv("TMPDIR");
    const std::filesystem::path root
        = std::filesystem::path(tmp && *tmp ? tmp : "/tmp") / ("corvelle-call-bench-" + std::to_string(::getpid()));
    const auto calls = root / "calls";
    std::filesystem::create_directories(calls);
    // The two sides take turns: 4 s bursts every 8 s, the other side 4 s later.
    auto mic = track(0.5, 3.0, 8.0);
    auto system = track(4.5, 3.0, 8.0);
    const auto micSpans = CallPipeline::VoicedSpanFinder::spans(mic, sampleRate);
    const auto systemSpans = CallPipeline::VoicedSpanFinder::spans(system, sampleRate);
    const double trackMB = static_cast<double>(mic.size()) / (1024 * 1024);

    const std::string baseURL = "http://127.0.0.1:" + std::to_string(fake.port) + "/v1";
    auto curl = Support::CurlHttpTransport::create();
    auto backend = std::make_shared<VoiceClient::DirectOpenAIBackend>(
        std::make_shared<VoiceClient::StaticKeyProvider>(std::string("sk-bench")), *Support::Url::parse(baseURL));
    auto transport = VoiceClient::LiveTransport::create(backend, { curl->transport(), curl->streamingTransport() },
        std::make_shared<Support::InlineExecutor>(), std::make_shared<Support::ManualClock>(), {});
    const AppCore::RoutingSignals signals { .mode = "call", .durationSeconds = callSeconds };

    auto everySpan = uploadsOf(mic, micSpans);
    for (const auto& upload : uploadsOf(system, systemSpans))
        everySpan.push_back(upload);
    if (auto difference = floorDiffersFromTheTransport(baseURL, everySpan, signals)) {
        state.SkipWithError(("the floor's requests are not the transport's: " + *difference).c_str());
        return;
    }

    double floorSeconds = 0, fourAtATimeSeconds = 0, processSeconds = 0, peakAddedMB = 0;
    for (auto _ : state) {
        // Floor: the same uploads, every one in flight at once, and the three chat requests, from
        // memory. Its client, and the connections it keeps, end before the processor starts.
        try {
            BareSpeech::Client client("Bearer sk-bench");
            auto start = Clock::now();
            sendSpans(client, baseURL, everySpan, 64);
            sendChats(client, baseURL);
            floorSeconds = std::chrono::duration<double>(Clock::now() - start).count();

            // The processor's own schedule, bare.
            start = Clock::now();
            const auto fourAtATime = static_cast<std::size_t>(CallPipeline::CallTranscriber::maxConcurrentSpans);
            sendSpans(client, baseURL, uploadsOf(mic, micSpans), fourAtATime);
            sendSpans(client, baseURL, uploadsOf(system, systemSpans), fourAtATime);
            sendChats(client, baseURL);
            fourAtATimeSeconds = std::chrono::duration<double>(Clock::now() - start).count();
        } catch (const std::exception& error) {
            state.SkipWithError((std::string("the floor failed: ") + error.what()).c_str());
            break;
        }

        const auto folder = calls / "bench-call";
        std::filesystem::create_directories(folder);
        writeTrack(folder / "mic.wav", mic);
        writeTrack(folder / "system.wav", system);
        // The call's audio is on disk only: the processor's memory is measured from here.
        std::vector<std::uint8_t>().swap(mic);
        std::vector<std::uint8_t>().swap(system);
        auto store = std::make_shared<Store::MemoryStore>();
        auto queue = std::make_shared<Support::ManualMainQueue>();
        CallPipeline::CallProcessor::Services services;
        services.store = store;
        services.transport = transport;
        services.executor = std::make_shared<Support::ThreadPoolExecutor>();
        services.mainQueue = queue;
        services.callsFolder = calls;
        services.costReportHome = root;
        auto processor = CallPipeline::CallProcessor::make(std::move(services));
        const CallCapture::CallTracks tracks { folder / "mic.wav", folder / "system.wav", callSeconds };

        const double baseKB = statusKB("VmRSS:");
        resetPeak();
        const auto start = Clock::now();
        processor->process("bench-call", tracks, std::nullopt, std::nullopt, nullptr).wait();
        processSeconds = std::chrono::duration<double>(Clock::now() - start).count();
        peakAddedMB = (statusKB("VmHWM:") - baseKB) / 1024;
        queue->drain();
        if (!store->recording("bench-call") || !store->recording("bench-call")->summary)
            state.SkipWithError("the call was not recapped");
        state.SetIterationTime(processSeconds);
        mic = track(0.5, 3.0, 8.0);
        system = track(4.5, 3.0, 8.0);
    }
    std::filesystem::remove_all(root);
    state.counters["spans_per_track"] = static_cast<double>(micSpans.size());
    state.counters["process_s"] = processSeconds;
    state.counters["floor_s"] = floorSeconds;
    state.counters["x_floor"] = floorSeconds > 0 ? processSeconds / floorSeconds : 0;
    state.counters["four_at_a_time_s"] = fourAtATimeSeconds;
    state.counters["x_four_at_a_time"] = fourAtATimeSeconds > 0 ? processSeconds / fourAtATimeSeconds : 0;
    state.counters["process_pct_of_call"] = processSeconds / callSeconds * 100;
    state.counters["peak_added_MB"] = peakAddedMB;
    // The goal: one track's PCM and the four span files in flight.
    double longestSpan = 0;
    for (const auto* spans : { &micSpans, &systemSpans })
        for (const auto& span : *spans)
            longestSpan = std::max(longestSpan, span.end - span.start);
    state.counters["goal_MB"] = trackMB + 4 * (44 + longestSpan * sampleRate * 2) / (1024 * 1024);
}

} // namespace

BENCHMARK(BM_OneHourCallAfterProcessing)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
int main(int argc, char** argv)
{
    return Bench::runSpecifiedBenchmarks(argc, argv);
}

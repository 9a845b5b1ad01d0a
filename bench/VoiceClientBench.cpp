// The speech transport's own cost, against a local https peer (a certificate made for the run)
// that answers at once: the time from the call to its result minus the peer's own time from the
// moment the request's body is in (writing the reply); the body's transfer, and the peer's
// reading of it as it arrives, count as the client's. The batch upload runs beside its floor,
// bare libcurl posting the same form (the same fields and take) on a kept connection, measured
// the same way in the same iterations. And what reusing one kept-alive connection saves over
// opening a new one per request.
//
// Counters of the two overhead benchmarks:
//   client_overhead_us        the client's own time per call
//   peer_us                   the peer's time per call, left out of the overhead
//   overhead_of_300ms_reply_% the overhead as a share of a reply that takes the peer 300 ms
//                             (the goal: under 2 %, i.e. under 6 ms)
// and of the batch upload and the streamed enhancement beside them:
//   floor_overhead_us         bare libcurl's client time per call: for the upload the same form
//                             on a kept connection; for the stream the same chat body (the
//                             fields the client sent, read once at the peer, built with
//                             nlohmann::json per call) on a kept connection, its events cut
//                             at blank lines and each delta parsed with nlohmann::json
//   x_floor                   client_overhead_us / floor_overhead_us

#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <httplib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "AppCore/Mode.h"
#include "AppCore/RoutingSignals.h"
#include "FailingRuns.h"
#include "Support/Clock.h"
#include "Support/CurlHttpTransport.h"
#include "Support/Executor.h"
#include "Support/Json.h"
#include "Support/LocalHttpServer.h"
#include "Support/Log.h"
#include "VoiceClient/DirectOpenAIBackend.h"
#include "VoiceClient/LiveTransport.h"
#include "VoiceClient/LocalRouter.h"

namespace {

using Clock = std::chrono::steady_clock;

class NullSink final : public Support::LogSink {
public:
    void write(Support::LogLevel, std::string_view) override { }
};

// Adds the time from construction to destruction to a shared total.
class PeerTimer {
public:
    explicit PeerTimer(std::atomic<std::int64_t>& total)
        : total_(total)
        , start_(Clock::now())
    {
    }
    ~PeerTimer() { total_ += std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start_).count(); }

private:
    std::atomic<std::int64_t>& total_;
    Clock::time_point start_;
};

std::string deltaEvent(std::string_view content)
{
    Support::Json::json choice
        = { { "index", 0 }, { "delta", { { "content", content } } }, { "finish_reason", nullptr } };
    return "data: " + Support::Json::json { { "choices", { choice } } }.dump() + "\n\n";
}

// The API's three routes, answered at once with canned replies.
class Peer {
public:
    Peer()
    {
        for (int word = 0; word < 200; ++word)
            events_.push_back(deltaEvent(word == 0 ? "Word" : " word"));
        events_.push_back("data: [DONE]\n\n");

        trustedFile
            = std::filesystem::temp_directory_path() / ("corvelle-voice-bench-" + std::to_string(::getpid()) + ".pem");
        certificate_.writeCertificate(trustedFile);
        server_->set_tcp_nodelay(true);
        server_->set_keep_alive_max_count(100000);
        server_->Post("/v1/audio/transcriptions",
            [this](const httplib::Request&, httplib::Response& response, const httplib::ContentReader& reader) {
                // The upload arrives while it is read: its transfer is the client's time, so the
                // peer's timer starts once the whole body is in.
                std::size_t received = 0;
                reader([&](const httplib::MultipartFormData&) { return true; },
                    [&](const char*, std::size_t size) {
                        received += size;
                        return true;
                    });
                PeerTimer timer(peerNanoseconds);
                response.set_content(R"({"text":"thirty seconds of speech"})", "application/json");
            });
        server_->Post("/v1/chat/completions",
            [this](const httplib::Request& request, httplib::Response& response, const httplib::ContentReader& reader) {
                std::string body;
                reader([&](const char* data, std::size_t size) {
                    body.append(data, size);
                    return true;
                });
                PeerTimer timer(peerNanoseconds);
                if (body.find("\"stream\":true") == std::string::npos) {
                    response.set_content(R"({"choices":[{"message":{"content":"A title"},"finish_reason":"stop"}]})",
                        "application/json");
                    return;
                }
                {
                    std::lock_guard guard(lastStreamedLock_);
                    lastStreamedBody_ = body;
                }
                (void)request;
                auto next = std::make_shared<std::size_t>(0);
                response.set_chunked_content_provider(
                    "text/event-stream", [this, next](std::size_t, httplib::DataSink& sink) {
                        PeerTimer chunkTimer(peerNanoseconds);
                        if (*next < events_.size()) {
                            const std::string& event = events_[(*next)++];
                            sink.write(event.data(), event.size());
                        } else {
                            sink.done();
                        }
                        return true;
                    });
            });
        port_ = server_->bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_->listen_after_bind(); });
        while (!server_->is_running())
            std::this_thread::yield();
    }

    ~Peer()
    {
        server_->stop();
        thread_.join();
        std::filesystem::remove(trustedFile);
    }

    Support::Url baseURL() const { return *Support::Url::parse("https://127.0.0.1:" + std::to_string(port_) + "/v1"); }
    // The body of the last streamed chat request received.
    std::string lastStreamedBody() const
    {
        std::lock_guard guard(lastStreamedLock_);
        return lastStreamedBody_;
    }

    std::atomic<std::int64_t> peerNanoseconds { 0 };
    // The peer's certificate, for the clients to trust.
    std::filesystem::path trustedFile;

private:
    TestPeers::TestCertificate certificate_ = TestPeers::TestCertificate::selfSigned({ "IP:127.0.0.1" });
    std::unique_ptr<httplib::Server> server_ = TestPeers::makeHttpsServer(certificate_);
    std::thread thread_;
    int port_ = 0;
    std::vector<std::string> events_;
    mutable std::mutex lastStreamedLock_;
    std::string lastStreamedBody_;
};

std::shared_ptr<VoiceClient::LiveTransport> makeTransport(
    const Peer& peer, Support::CurlHttpTransport::ConnectionReuse reuse)
{
    auto curl = Support::CurlHttpTransport::create(
        { .connectionReuse = reuse, .extraTrustedCertificates = peer.trustedFile });
    return VoiceClient::LiveTransport::create(std::make_shared<VoiceClient::StaticKeyProvider>("sk-bench"),
        { curl->transport(), curl->streamingTransport() }, peer.baseURL(), std::make_shared<Support::InlineExecutor>(),
        std::make_shared<Support::SystemClock>());
}

// A 30-second take: the 44-byte header of 16 kHz mono PCM16 and a quiet tone.
std::vector<std::uint8_t> thirtySecondWav()
{
    constexpr std::uint32_t rate = 16000;
    constexpr std::uint32_t dataBytes = rate * 2 * 30;
    std::vector<std::uint8_t> wav(44 + dataBytes);
    auto put32 = [&](std::size_t at, std::uint32_t value) { std::memcpy(&wav[at], &value, 4); };
    auto put16 = [&](std::size_t at, std::uint16_t value) { std::memcpy(&wav[at], &value, 2); };
    std::memcpy(&wav[0], "RIFF", 4);
    put32(4, 36 + dataBytes);
    std::memcpy(&wav[8], "WAVEfmt ", 8);
    put32(16, 16);
    put16(20, 1);
    put16(22, 1);
    put32(24, rate);
    put32(28, rate * 2);
    put16(32, 2);
    put16(34, 16);
    std::memcpy(&wav[36], "data", 4);
    put32(40, dataBytes);
    for (std::size_t sample = 0; sample < dataBytes / 2; ++sample)
        put16(44 + sample * 2, static_cast<std::uint16_t>((sample % 32) * 64));
    return wav;
}

AppCore::RoutingSignals signals(double durationSeconds)
{
    return {
        .mode = "builtin.cleanup",
        .snrEstimate = 0.9,
        .durationSeconds = durationSeconds,
        .languageHint = "en",
        .modeWeight = AppCore::ModeWeight::light,
        .vocabulary = { "Kubernetes", "Supabase" },
    };
}

// The reply time of a real service that the overhead is compared with.
constexpr double referenceReplyMicroseconds = 300'000.0;

// Runs `call` per iteration and reports the client's and the peer's share of its time.
template <class Call> void measureOverhead(benchmark::State& state, Peer& peer, Call call)
{
    std::int64_t clientNanoseconds = 0;
    std::int64_t peerNanoseconds = 0;
    for (auto _ : state) {
        const std::int64_t peerBefore = peer.peerNanoseconds.load();
        const auto start = Clock::now();
        call();
        const auto total = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count();
        const std::int64_t peerSpent = peer.peerNanoseconds.load() - peerBefore;
        clientNanoseconds += total - peerSpent;
        peerNanoseconds += peerSpent;
    }
    const double iterations = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    const double overheadMicroseconds = static_cast<double>(clientNanoseconds) / 1000.0 / iterations;
    state.counters["client_overhead_us"] = overheadMicroseconds;
    state.counters["peer_us"] = static_cast<double>(peerNanoseconds) / 1000.0 / iterations;
    state.counters["overhead_of_300ms_reply_%"] = 100.0 * overheadMicroseconds / referenceReplyMicroseconds;
}

std::size_t discardReply(char*, std::size_t size, std::size_t count, void*)
{
    return size * count;
}

// Bare libcurl posting the transcription form (the transport's fields and the take) on one kept
// connection, with the same verification; false when the reply was not 200.
class BareUpload {
public:
    BareUpload(const Peer& peer, const std::vector<std::uint8_t>& wav, const AppCore::RoutingSignals& take)
        : easy_(curl_easy_init())
        , model_(VoiceClient::LocalRouter::model(VoiceClient::LocalRouter::transcriptionRole(take)))
        , url_(peer.baseURL().string() + "/audio/transcriptions")
        , trustedFile_(peer.trustedFile.string())
    {
        headers_ = curl_slist_append(headers_, "Authorization: Bearer sk-bench");
        headers_ = curl_slist_append(headers_, "Expect:");
        form_ = curl_mime_init(easy_);
        const auto field = [&](const char* name, const char* value) {
            curl_mimepart* part = curl_mime_addpart(form_);
            curl_mime_name(part, name);
            curl_mime_data(part, value, CURL_ZERO_TERMINATED);
        };
        field("model", model_.c_str());
        field("response_format", "json");
        field("language", "en");
        field("prompt", "Kubernetes, Supabase");
        curl_mimepart* file = curl_mime_addpart(form_);
        curl_mime_name(file, "file");
        curl_mime_filename(file, "file.wav");
        curl_mime_type(file, "audio/wav");
        curl_mime_data(file, reinterpret_cast<const char*>(wav.data()), wav.size());
        curl_easy_setopt(easy_, CURLOPT_URL, url_.c_str());
        curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy_, CURLOPT_CAINFO, trustedFile_.c_str());
        curl_easy_setopt(easy_, CURLOPT_HTTPHEADER, headers_);
        curl_easy_setopt(easy_, CURLOPT_MIMEPOST, form_);
        curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &discardReply);
    }
    ~BareUpload()
    {
        curl_mime_free(form_);
        curl_slist_free_all(headers_);
        curl_easy_cleanup(easy_);
    }
    BareUpload(const BareUpload&) = delete;
    BareUpload& operator=(const BareUpload&) = delete;

    bool post()
    {
        long status = 0;
        return curl_easy_perform(easy_) == CURLE_OK
            && curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK && status == 200;
    }

private:
    CURL* easy_;
    std::string model_;
    std::string url_;
    std::string trustedFile_;
    curl_slist* headers_ = nullptr;
    curl_mime* form_ = nullptr;
};

// The client's time of `call`: its whole time less what the peer spent on it.
template <class Call> std::int64_t clientNanosecondsOf(Peer& peer, Call call)
{
    const std::int64_t peerBefore = peer.peerNanoseconds.load();
    const auto start = Clock::now();
    call();
    const auto total = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count();
    return total - (peer.peerNanoseconds.load() - peerBefore);
}

void BM_BatchTranscriptionOfA30SecondTake(benchmark::State& state)
{
    Support::Log::setSink(std::make_shared<NullSink>());
    Peer peer;
    auto transport = makeTransport(peer, Support::CurlHttpTransport::ConnectionReuse::shared);
    const auto wav = thirtySecondWav();
    const auto take = signals(30);
    BareUpload bare(peer, wav, take);
    std::int64_t clientNanoseconds = 0;
    std::int64_t floorNanoseconds = 0;
    for (auto _ : state) {
        clientNanoseconds += clientNanosecondsOf(peer, [&] {
            auto result = transport->transcribe(wav, take, {});
            benchmark::DoNotOptimize(result);
        });
        bool posted = false;
        floorNanoseconds += clientNanosecondsOf(peer, [&] { posted = bare.post(); });
        if (!posted) {
            state.SkipWithError("the bare upload failed");
            break;
        }
    }
    const double iterations = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    const double overheadMicroseconds = static_cast<double>(clientNanoseconds) / 1000.0 / iterations;
    const double floorMicroseconds = static_cast<double>(floorNanoseconds) / 1000.0 / iterations;
    state.counters["client_overhead_us"] = overheadMicroseconds;
    state.counters["floor_overhead_us"] = floorMicroseconds;
    state.counters["x_floor"] = floorMicroseconds > 0 ? overheadMicroseconds / floorMicroseconds : 0;
    state.counters["overhead_of_300ms_reply_%"] = 100.0 * overheadMicroseconds / referenceReplyMicroseconds;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(wav.size()));
    transport.reset();
    Support::Log::setSink(nullptr);
}
BENCHMARK(BM_BatchTranscriptionOfA30SecondTake)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Bare libcurl streaming the same chat completion on one kept connection: the body (the fields the
// client sent for the same take, read once at the peer) built per call, the events cut at blank
// lines as they arrive, each delta's content parsed out and appended.
class BareStream {
public:
    BareStream(const Peer& peer, Support::Json::json request)
        : easy_(curl_easy_init())
        , url_(peer.baseURL().string() + "/chat/completions")
        , trustedFile_(peer.trustedFile.string())
        , request_(std::move(request))
    {
        headers_ = curl_slist_append(headers_, "Authorization: Bearer sk-bench");
        headers_ = curl_slist_append(headers_, "Content-Type: application/json");
        headers_ = curl_slist_append(headers_, "Expect:");
        curl_easy_setopt(easy_, CURLOPT_URL, url_.c_str());
        curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy_, CURLOPT_CAINFO, trustedFile_.c_str());
        curl_easy_setopt(easy_, CURLOPT_HTTPHEADER, headers_);
        curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &BareStream::received);
        curl_easy_setopt(easy_, CURLOPT_WRITEDATA, this);
    }
    ~BareStream()
    {
        curl_slist_free_all(headers_);
        curl_easy_cleanup(easy_);
    }
    BareStream(const BareStream&) = delete;
    BareStream& operator=(const BareStream&) = delete;

    // The streamed text; empty when the request failed.
    std::string run(std::size_t& pieces)
    {
        const Support::Json::json request = request_;
        const std::string body = request.dump();
        curl_easy_setopt(easy_, CURLOPT_POSTFIELDS, body.c_str());
        curl_easy_setopt(easy_, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
        pending_.clear();
        text_.clear();
        pieces_ = 0;
        long status = 0;
        if (curl_easy_perform(easy_) != CURLE_OK
            || curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK || status != 200)
            return {};
        pieces += pieces_;
        return text_;
    }

private:
    static std::size_t received(char* data, std::size_t size, std::size_t count, void* self)
    {
        auto& stream = *static_cast<BareStream*>(self);
        stream.pending_.append(data, size * count);
        for (std::size_t end; (end = stream.pending_.find("\n\n")) != std::string::npos;) {
            const std::string_view event(stream.pending_.data(), end);
            if (event.starts_with("data: ") && event != "data: [DONE]") {
                const auto parsed = Support::Json::json::parse(event.substr(6), nullptr, false);
                if (!parsed.is_discarded()) {
                    stream.text_ += parsed["choices"][0]["delta"]["content"].get<std::string>();
                    ++stream.pieces_;
                }
            }
            stream.pending_.erase(0, end + 2);
        }
        return size * count;
    }

    CURL* easy_;
    std::string url_;
    std::string trustedFile_;
    Support::Json::json request_;
    curl_slist* headers_ = nullptr;
    std::string pending_;
    std::string text_;
    std::size_t pieces_ = 0;
};

void BM_StreamedEnhancementOf200Words(benchmark::State& state)
{
    Support::Log::setSink(std::make_shared<NullSink>());
    Peer peer;
    auto transport = makeTransport(peer, Support::CurlHttpTransport::ConnectionReuse::shared);
    const AppCore::Mode mode("builtin.cleanup", "Clean-up", "Clean up the transcript.", AppCore::ModeWeight::light,
        std::nullopt, {}, AppCore::Mode::Scope::system);
    std::string raw;
    for (int word = 0; word < 200; ++word)
        raw += word == 0 ? "word" : " word";
    const auto take = signals(60);
    // One call before the clock, so that the floor sends the very fields the client sends.
    if (transport->enhanceStreaming(raw, mode, take, [](std::string_view) {}, {}).empty()) {
        state.SkipWithError("the client's stream failed");
        return;
    }
    auto sent = Support::Json::json::parse(peer.lastStreamedBody(), nullptr, false);
    if (sent.is_discarded() || !sent.contains("messages")) {
        state.SkipWithError("the peer did not keep the client's chat body");
        return;
    }
    BareStream bare(peer, std::move(sent));
    std::size_t pieces = 0;
    std::size_t floorPieces = 0;
    std::int64_t clientNanoseconds = 0;
    std::int64_t floorNanoseconds = 0;
    std::int64_t peerNanoseconds = 0;
    for (auto _ : state) {
        const std::int64_t peerBefore = peer.peerNanoseconds.load();
        clientNanoseconds += clientNanosecondsOf(peer, [&] {
            benchmark::DoNotOptimize(
                transport->enhanceStreaming(raw, mode, take, [&](std::string_view) { ++pieces; }, {}));
        });
        peerNanoseconds += peer.peerNanoseconds.load() - peerBefore;
        std::string streamed;
        floorNanoseconds += clientNanosecondsOf(peer, [&] { streamed = bare.run(floorPieces); });
        if (streamed.empty()) {
            state.SkipWithError("the bare stream failed");
            break;
        }
    }
    const double iterations = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    const double overheadMicroseconds = static_cast<double>(clientNanoseconds) / 1000.0 / iterations;
    const double floorMicroseconds = static_cast<double>(floorNanoseconds) / 1000.0 / iterations;
    state.counters["client_overhead_us"] = overheadMicroseconds;
    state.counters["peer_us"] = static_cast<double>(peerNanoseconds) / 1000.0 / iterations;
    state.counters["floor_overhead_us"] = floorMicroseconds;
    state.counters["x_floor"] = floorMicroseconds > 0 ? overheadMicroseconds / floorMicroseconds : 0;
    state.counters["overhead_of_300ms_reply_%"] = 100.0 * overheadMicroseconds / referenceReplyMicroseconds;
    state.counters["pieces"] = benchmark::Counter(static_cast<double>(pieces), benchmark::Counter::kAvgIterations);
    state.counters["floor_pieces"]
        = benchmark::Counter(static_cast<double>(floorPieces), benchmark::Counter::kAvgIterations);
    transport.reset();
    Support::Log::setSink(nullptr);
}
BENCHMARK(BM_StreamedEnhancementOf200Words)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Ten sequential title requests: arg 1 on one kept-alive connection, arg 0 on a new one each.
void BM_TenSequentialRequests(benchmark::State& state)
{
    Support::Log::setSink(std::make_shared<NullSink>());
    Peer peer;
    const auto reuse = state.range(0) == 1 ? Support::CurlHttpTransport::ConnectionReuse::shared
                                           : Support::CurlHttpTransport::ConnectionReuse::none;
    auto transport = makeTransport(peer, reuse);
    for (auto _ : state) {
        for (int request = 0; request < 10; ++request)
            benchmark::DoNotOptimize(transport->title("notes of the call", {}));
    }
    state.SetLabel(state.range(0) == 1 ? "reused connection" : "new connection per request");
    transport.reset();
    Support::Log::setSink(nullptr);
}
BENCHMARK(BM_TenSequentialRequests)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return Bench::runSpecifiedBenchmarks(argc, argv);
}

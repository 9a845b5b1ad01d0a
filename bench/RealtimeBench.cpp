// Press-to-first-audio on a pooled realtime session, beside its floor (a bare websocket already
// open sending the first chunk) and, for reference, a cold socket; and the cost of encoding and
// sending audio beside the same write done bare; against a local peer whose session set-up
// takes 150 ms, as a distant service's does. The floors resample with libsoxr called directly (the
// capture path's rates and quality), write the append event as text with OpenSSL's base64 and send
// it on a bare Beast websocket; before the clock starts, each checks that its events are byte for
// byte those the product sends for the same chunks. Goal: the pooled take within twice the floor. The idle
// drop case: the first take after the peer ended every idle socket, against the first take on
// freshly warmed sessions.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/websocket/stream.hpp>

#include <openssl/evp.h>
#include <soxr.h>
#include <sys/types.h>

#include "AppCore/Mode.h"
#include "CorvelleApp/Speech/SocketEnhancer.h"
#include "FailingRuns.h"
#include "Support/BeastWebSocket.h"
#include "Support/Executor.h"
#include "Support/Json.h"
#include "Support/LocalWebSocketServer.h"
#include "Support/Resampler.h"
#include "VoiceClient/LiveRealtimeTranscriber.h"
#include "VoiceClient/RealtimeProtocol.h"
#include "VoiceClient/RealtimeSessionPool.h"
#include "VoiceClient/RealtimeTextEnhancer.h"

namespace {

using namespace std::chrono_literals;
using TestPeers::LocalWebSocketServer;
using TestPeers::WebSocketStep;

class KeyAuth final : public VoiceClient::RealtimeAuthProviding {
public:
    std::optional<std::string> directKey() override { return "sk-bench"; }
    std::optional<std::string> transcriptionToken(std::stop_token) override { return "sk-bench"; }
    std::optional<VoiceClient::RealtimeMint> mint(VoiceClient::RealtimeMintPurpose, std::stop_token) override
    {
        return VoiceClient::RealtimeMint { "sk-bench", std::nullopt };
    }
    std::optional<VoiceClient::RealtimeMint> mint(
        VoiceClient::RealtimeMintPurpose, const VoiceClient::RealtimeMintScope&, std::stop_token) override
    {
        return VoiceClient::RealtimeMint { "sk-bench", std::nullopt };
    }
    bool canMint() const override { return false; }
    void willReconnect() override { }
};

// A peer that sits 150 ms on every upgrade and signals each audio append it receives. A
// rewrite request is answered at once with two deltas and the end of the response.
class Peer {
public:
    explicit Peer(LocalWebSocketServer::Options options = { .handshakeDelay = 150ms })
        : server(options)
    {
        server.onConnect({ WebSocketStep::text(R"({"type":"session.created"})") });
        server.onMessage([this](const Support::WebSocketMessage& message) -> std::vector<WebSocketStep> {
            if (message.data.find("input_audio_buffer.append") != std::string::npos) {
                std::lock_guard lock(mutex);
                ++appends;
                changed.notify_all();
            }
            if (message.data.find("\"response.create\"") != std::string::npos)
                return rewrite(message.data);
            return {};
        });
        server.start();
    }

    static std::vector<WebSocketStep> rewrite(const std::string& request)
    {
        using Support::Json::json;
        auto tag = json::parse(request)["response"]["metadata"][VoiceClient::RealtimeTextEnhancer::metadataKey];
        std::string id = "resp_" + tag.get<std::string>();
        std::vector<WebSocketStep> steps { WebSocketStep::text(json { { "type", "response.created" },
            { "response",
                { { "id", id }, { "metadata", { { VoiceClient::RealtimeTextEnhancer::metadataKey, tag } } } } } }
                                                                   .dump()) };
        for (const char* piece : { "Clean", " text." })
            steps.push_back(WebSocketStep::text(
                json { { "type", "response.output_text.delta" }, { "response_id", id }, { "delta", piece } }.dump()));
        steps.push_back(WebSocketStep::text(
            json { { "type", "response.done" }, { "response", { { "id", id }, { "status", "completed" } } } }.dump()));
        return steps;
    }

    std::size_t appendCount()
    {
        std::lock_guard lock(mutex);
        return appends;
    }
    void waitForAppends(std::size_t count)
    {
        std::unique_lock lock(mutex);
        changed.wait_for(lock, 10s, [&] { return appends >= count; });
    }

    LocalWebSocketServer server;
    std::mutex mutex;
    std::condition_variable changed;
    std::size_t appends = 0;
};

AppCore::RoutingSignals signals()
{
    return { .mode = "builtin.cleanup", .modeWeight = AppCore::ModeWeight::light };
}

std::vector<std::uint8_t> chunk(std::size_t frames)
{
    std::vector<std::uint8_t> bytes(frames * 2);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 7);
    return bytes;
}

// The floors' resampling and encoding of 48 kHz PCM16 capture, written bare: one libsoxr stream
// at 48 to 24 kHz with the capture path's settings (high quality, float samples in and out), the
// samples scaled by 1/32768 on the way in and, on the way out, scaled back, clamped and rounded to
// the nearest value, ties to even; then the append event as text, its base64 by OpenSSL. Its
// buffers are kept from chunk to chunk. One thread at a time.
class BareAppendEncoder {
public:
    BareAppendEncoder()
    {
        soxr_error_t error = nullptr;
        const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
        const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
        soxr_ = soxr_create(48000, 24000, 1, &error, &io, &quality, nullptr);
        if (error || !soxr_)
            throw std::runtime_error("soxr_create failed");
    }
    ~BareAppendEncoder() { soxr_delete(soxr_); }
    BareAppendEncoder(const BareAppendEncoder&) = delete;
    BareAppendEncoder& operator=(const BareAppendEncoder&) = delete;

    // The append event of the stream's next chunk (a whole number of samples); valid until the
    // next call.
    const std::string& message(std::span<const std::uint8_t> pcm48k)
    {
        const std::size_t frames = pcm48k.size() / 2;
        input_.resize(frames);
        for (std::size_t i = 0; i < frames; ++i) {
            std::int16_t sample;
            std::memcpy(&sample, pcm48k.data() + i * 2, 2);
            input_[i] = static_cast<float>(sample) * (1.0F / 32768);
        }
        output_.resize(frames / 2 + 64);
        pcm_.clear();
        std::size_t consumed = 0;
        while (true) {
            std::size_t taken = 0, produced = 0;
            if (soxr_process(soxr_, input_.data() + consumed, frames - consumed, &taken, output_.data(), output_.size(),
                    &produced))
                throw std::runtime_error("soxr_process failed");
            consumed += taken;
            const std::size_t at = pcm_.size();
            pcm_.resize(at + produced * 2);
            for (std::size_t i = 0; i < produced; ++i) {
                float scaled = output_[i] * 32768.0F;
                scaled = scaled < -32768.0F ? -32768.0F : scaled > 32767.0F ? 32767.0F : scaled;
                const auto sample = static_cast<std::int16_t>(std::lrint(scaled));
                std::memcpy(pcm_.data() + at + i * 2, &sample, 2);
            }
            if (consumed == frames && produced < output_.size())
                break;
        }

        static constexpr std::string_view head = R"({"type":"input_audio_buffer.append","audio":")";
        static constexpr std::string_view tail = R"("})";
        const std::size_t encoded = 4 * ((pcm_.size() + 2) / 3);
        message_.resize(head.size() + encoded + 1); // EVP_EncodeBlock ends its text with a NUL
        std::memcpy(message_.data(), head.data(), head.size());
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(message_.data() + head.size()), pcm_.data(),
            static_cast<int>(pcm_.size()));
        message_.resize(head.size() + encoded);
        message_ += tail;
        return message_;
    }

private:
    soxr_t soxr_ = nullptr;
    std::vector<float> input_;
    std::vector<float> output_;
    std::vector<std::uint8_t> pcm_;
    std::string message_;
};

// Whether the bare encoder's events are those the product sends, chunk after chunk of one
// stream: its resampler and its append event, from the first chunk, whose samples are still
// partly inside the filter, to the steady state.
bool bareAppendsMatchTheProduct(const std::vector<std::uint8_t>& audio)
{
    Support::Resampler resampler(48000, 24000);
    BareAppendEncoder bare;
    for (int i = 0; i < 50; ++i) {
        auto pcm = resampler.processPCM16(audio);
        if (bare.message(audio) != VoiceClient::inputAudioBufferAppend(std::span<const std::uint8_t>(pcm)))
            return false;
    }
    return true;
}

// The dictation road's realtime parts on one peer: the pool with both slots, the streaming
// transcriber on it and the socket enhancer on its text slot.
// Without the pool, every take opens its own socket.
struct Road {
    enum class Sessions { pooled, cold };

    explicit Road(LocalWebSocketServer::Options options, Sessions sessions = Sessions::pooled)
        : peer(options)
    {
        if (sessions == Sessions::pooled) {
            VoiceClient::RealtimeSessionPool::Config poolConfig;
            poolConfig.auth = auth;
            poolConfig.transcriptionURL = peer.server.url("/v1/realtime?intent=transcription");
            poolConfig.transcriptionModel = [] { return std::string("gpt-4o-mini-transcribe"); };
            poolConfig.textModel = [] { return std::string("gpt-realtime-mini"); };
            poolConfig.sockets = Support::BeastWebSocket::factory();
            poolConfig.executor = executor;
            pool = VoiceClient::RealtimeSessionPool::create(std::move(poolConfig));
        }
        VoiceClient::LiveRealtimeTranscriber::Config config;
        config.realtimeAuth = auth;
        config.wsURL = peer.server.url("/v1/realtime?intent=transcription");
        config.pool = pool;
        config.sockets = Support::BeastWebSocket::factory();
        config.executor = executor;
        transcriber = VoiceClient::LiveRealtimeTranscriber::create(std::move(config));
        enhancer = std::make_unique<CorvelleApp::SocketEnhancer>(
            [weak = std::weak_ptr(pool)]() -> std::shared_ptr<VoiceClient::RealtimeTextChannel> {
                auto strong = weak.lock();
                return strong ? strong->takeText() : nullptr;
            },
            std::make_shared<Support::SystemClock>());
    }

    bool waitUntil(const std::function<bool()>& condition)
    {
        auto limit = std::chrono::steady_clock::now() + 10s;
        while (!condition()) {
            if (std::chrono::steady_clock::now() > limit)
                return false;
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }

    bool waitForBothSlots()
    {
        using Slot = VoiceClient::RealtimeSessionPool::SlotID;
        return waitUntil(
            [&] { return pool->hasReadySession(Slot::transcription) && pool->hasReadySession(Slot::text); });
    }

    // From begin to the peer receiving the first audio of the take.
    double pressToFirstAudioMs()
    {
        auto before = peer.appendCount();
        auto start = std::chrono::steady_clock::now();
        transcriber->begin(signals(), 24000);
        transcriber->feed(chunk(480));
        peer.waitForAppends(before + 1);
        auto elapsed = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        transcriber->cancel();
        return elapsed;
    }

    // From the start of the rewrite to its first character; a rewrite that goes no socket way
    // (the take would be enhanced another way) or fails counts as an error.
    double enhanceToFirstDeltaMs(benchmark::State& state)
    {
        AppCore::Mode mode(
            "m", "Clean", "Tidy the text.", AppCore::ModeWeight::light, std::nullopt, {}, AppCore::Mode::Scope::user);
        std::optional<std::chrono::steady_clock::time_point> first;
        auto start = std::chrono::steady_clock::now();
        try {
            bool streamed = enhancer->enhance("um ship it", mode, signals(),
                [&](std::string_view) {
                    if (!first)
                        first = std::chrono::steady_clock::now();
                },
                {});
            if (!streamed)
                state.SkipWithError("no text session");
        } catch (const std::exception& error) {
            state.SkipWithError(error.what());
        }
        return first ? std::chrono::duration<double, std::milli>(*first - start).count() : 0;
    }

    Peer peer;
    std::shared_ptr<KeyAuth> auth = std::make_shared<KeyAuth>();
    std::shared_ptr<Support::Executor> executor = std::make_shared<Support::ThreadPoolExecutor>(4);
    std::shared_ptr<VoiceClient::RealtimeSessionPool> pool;
    std::shared_ptr<VoiceClient::LiveRealtimeTranscriber> transcriber;
    std::unique_ptr<CorvelleApp::SocketEnhancer> enhancer;
};

// From begin to the peer receiving the first audio of the take, on a warm pooled session or a
// socket of its own.
void pressToFirstAudio(benchmark::State& state, Road::Sessions sessions)
{
    Road road(LocalWebSocketServer::Options { .handshakeDelay = 150ms }, sessions);
    for (auto _ : state) {
        state.PauseTiming();
        if (road.pool) {
            road.pool->prewarm();
            while (!road.pool->hasReadySession(VoiceClient::RealtimeSessionPool::SlotID::transcription))
                std::this_thread::sleep_for(1ms); // set-up outside the measured time
        }
        auto before = road.peer.appendCount();
        state.ResumeTiming();
        road.transcriber->begin(signals(), 24000);
        road.transcriber->feed(chunk(480));
        road.peer.waitForAppends(before + 1);
        state.PauseTiming();
        road.transcriber->cancel();
        state.ResumeTiming();
    }
}

void BM_PressToFirstAudioPooled(benchmark::State& state)
{
    pressToFirstAudio(state, Road::Sessions::pooled);
}
void BM_PressToFirstAudioCold(benchmark::State& state)
{
    pressToFirstAudio(state, Road::Sessions::cold);
}
// The floor of press-to-first-audio: a bare Beast websocket opened and greeted before the clock
// starts, which sends the take's first chunk, resampled and encoded bare, as its only message. What
// the pooled session adds over it is the product's whole cost of starting a take.
void BM_Floor_PressToFirstAudioBare(benchmark::State& state)
{
    namespace beast = boost::beast;
    const auto audio = chunk(960);
    if (!bareAppendsMatchTheProduct(audio)) {
        state.SkipWithError("the floor's append events are not the product's");
        return;
    }
    Peer peer;
    BareAppendEncoder encoder;
    boost::asio::io_context io;
    const auto url = peer.server.url("/");
    beast::websocket::stream<beast::tcp_stream> bare(io);
    boost::asio::ip::tcp::resolver resolver(io);
    bare.next_layer().connect(resolver.resolve(std::string(url.host()), std::to_string(*url.port())));
    bare.handshake(std::string(url.host()), "/");
    beast::flat_buffer greeting;
    bare.read(greeting); // session.created
    bare.text(true);
    for (auto _ : state) {
        const auto before = peer.appendCount();
        bare.write(boost::asio::buffer(encoder.message(audio)));
        peer.waitForAppends(before + 1);
    }
    boost::system::error_code ignored;
    bare.close(beast::websocket::close_code::normal, ignored);
}

// The same floor as a take meets it: each chunk on a bare socket of its own, opened and greeted
// before the clock starts, so that it goes out after the peer's 150 ms set-up as the pooled take's
// does after its session's, rather than right after the previous chunk with every thread and
// cache still warm.
void BM_Floor_PressToFirstAudioBareAfterSetUp(benchmark::State& state)
{
    namespace beast = boost::beast;
    const auto audio = chunk(960);
    if (!bareAppendsMatchTheProduct(audio)) {
        state.SkipWithError("the floor's append events are not the product's");
        return;
    }
    Peer peer;
    BareAppendEncoder encoder;
    boost::asio::io_context io;
    const auto url = peer.server.url("/");
    boost::asio::ip::tcp::resolver resolver(io);
    for (auto _ : state) {
        state.PauseTiming();
        beast::websocket::stream<beast::tcp_stream> bare(io);
        bare.next_layer().connect(resolver.resolve(std::string(url.host()), std::to_string(*url.port())));
        bare.handshake(std::string(url.host()), "/");
        beast::flat_buffer greeting;
        bare.read(greeting); // session.created
        bare.text(true);
        const auto before = peer.appendCount();
        state.ResumeTiming();
        bare.write(boost::asio::buffer(encoder.message(audio)));
        peer.waitForAppends(before + 1);
        state.PauseTiming();
        boost::system::error_code ignored;
        bare.close(beast::websocket::close_code::normal, ignored);
        state.ResumeTiming();
    }
}

BENCHMARK(BM_Floor_PressToFirstAudioBare)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();
BENCHMARK(BM_Floor_PressToFirstAudioBareAfterSetUp)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();
BENCHMARK(BM_PressToFirstAudioPooled)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();
// For reference, not a floor: a socket of its own per take, which waits out the peer's 150 ms
// set-up each time.
BENCHMARK(BM_PressToFirstAudioCold)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

// Each iteration measures a take (press to first audio, and enhancement to its first character)
// on freshly warmed sessions, the floor, and one on a peer that has just ended every idle socket
// (the pool's two warm ones and the text session the enhancer kept from an earlier take) with a
// close frame, once the pool has rebuilt its slots. The time is the take after the drop; the
// counters give both, and their ratio.
void BM_IdleDropTake(benchmark::State& state)
{
    double freshAudio = 0, freshDelta = 0, droppedAudio = 0, droppedDelta = 0;
    for (auto _ : state) {
        Road fresh(LocalWebSocketServer::Options { .handshakeDelay = 150ms });
        fresh.pool->prewarm();
        if (!fresh.waitForBothSlots()) {
            state.SkipWithError("the fresh pool did not warm");
            break;
        }
        double audio = fresh.pressToFirstAudioMs();
        double delta = fresh.enhanceToFirstDeltaMs(state);
        freshAudio += audio;
        freshDelta += delta;

        // The first two connections are the pool's, the third the text slot's refill after the
        // enhancer took the first: all three idle out; their replacements stay open.
        Road dropped(LocalWebSocketServer::Options { .handshakeDelay = 150ms,
            .idleLimit = 300ms,
            .idleEnd = LocalWebSocketServer::IdleEnd::closeFrame,
            .idleEndsAtMost = 3 });
        dropped.pool->prewarm();
        if (!dropped.waitForBothSlots()) {
            state.SkipWithError("the pool did not warm");
            break;
        }
        dropped.enhanceToFirstDeltaMs(state); // an earlier take: the enhancer keeps its session
        if (!dropped.peer.server.waitForIdleEnds(3) || !dropped.peer.server.waitForConnections(5)
            || !dropped.waitForBothSlots()) {
            state.SkipWithError("the peer did not drop the idle sockets, or the pool did not rebuild");
            break;
        }
        double afterAudio = dropped.pressToFirstAudioMs();
        double afterDelta = dropped.enhanceToFirstDeltaMs(state);
        droppedAudio += afterAudio;
        droppedDelta += afterDelta;
        state.SetIterationTime((afterAudio + afterDelta) / 1000.0);
    }
    double n = static_cast<double>(state.iterations());
    if (n == 0)
        return;
    state.counters["fresh_first_audio_ms"] = freshAudio / n;
    state.counters["drop_first_audio_ms"] = droppedAudio / n;
    state.counters["first_audio_ratio"] = freshAudio > 0 ? droppedAudio / freshAudio : 0;
    state.counters["fresh_first_delta_ms"] = freshDelta / n;
    state.counters["drop_first_delta_ms"] = droppedDelta / n;
    state.counters["first_delta_ratio"] = freshDelta > 0 ? droppedDelta / freshDelta : 0;
}
BENCHMARK(BM_IdleDropTake)->Unit(benchmark::kMillisecond)->Iterations(10)->UseManualTime();

// The CPU time one thread has used so far, from the kernel's scheduler figures (nanoseconds;
// /proc/self/task/<id>/schedstat), for a thread of this process that is not the caller's.
std::int64_t threadCpuNanoseconds(pid_t thread)
{
    std::ifstream stat("/proc/self/task/" + std::to_string(thread) + "/schedstat");
    std::int64_t running = 0;
    stat >> running;
    return running;
}

std::int64_t callerCpuNanoseconds()
{
    timespec now {};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

std::set<pid_t> threadsOfThisProcess()
{
    std::set<pid_t> threads;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
        threads.insert(static_cast<pid_t>(std::stol(entry.path().filename().string())));
    return threads;
}

// At most this many appends are on their way (sent, not yet received by the peer): the sender
// waits for the peer before it sends more, as audio arrives at its own pace and a queue that
// only grows would measure memory, not the cost of an append.
constexpr std::size_t appendsInFlight = 8;

// One 20 ms chunk of 48 kHz capture resampled to 24 kHz, base64-encoded into an append message
// and sent on an open socket: the caller's CPU time and that of the socket's own thread (which
// writes the message), per chunk, beside the floor: the same resampling (libsoxr called directly)
// and message (written as text, OpenSSL's base64) sent by the caller itself on a bare Beast
// websocket, with no thread between. The same peer, the same
// bound on appends in flight. Counters, per chunk:
//   caller_cpu_us, socket_thread_cpu_us, cpu_us   the append's cost, split and summed
//   floor_cpu_us                                  the bare write's (the caller's CPU time)
//   x_floor                                       cpu_us / floor_cpu_us
//   core_share_%                                  cpu_us over the chunk's 20 ms
void BM_AppendChunkCost(benchmark::State& state)
{
    const auto audio = chunk(960);
    if (!bareAppendsMatchTheProduct(audio)) {
        state.SkipWithError("the floor's append events are not the product's");
        return;
    }
    Peer peer;

    // The floor first, on a connection of its own.
    std::int64_t floorNanoseconds = 0;
    std::size_t floorChunks = 0;
    {
        namespace beast = boost::beast;
        boost::asio::io_context io;
        const auto url = peer.server.url("/");
        beast::websocket::stream<beast::tcp_stream> bare(io);
        boost::asio::ip::tcp::resolver resolver(io);
        bare.next_layer().connect(resolver.resolve(std::string(url.host()), std::to_string(*url.port())));
        bare.handshake(std::string(url.host()), "/");
        beast::flat_buffer greeting;
        bare.read(greeting); // session.created
        bare.text(true);
        BareAppendEncoder encoder;
        const std::size_t before = peer.appendCount();
        for (auto _ : state) {
            const auto start = callerCpuNanoseconds();
            bare.write(boost::asio::buffer(encoder.message(audio)));
            floorNanoseconds += callerCpuNanoseconds() - start;
            ++floorChunks;
            if (floorChunks > appendsInFlight)
                peer.waitForAppends(before + floorChunks - appendsInFlight);
        }
        peer.waitForAppends(before + floorChunks);
        boost::system::error_code ignored;
        bare.close(beast::websocket::close_code::normal, ignored);
    }

    Support::Resampler resampler(48000, 24000);
    const auto threadsBefore = threadsOfThisProcess();
    auto socket = Support::BeastWebSocket::factory()(Support::WebSocketRequest { peer.server.url("/"), {}, 10s });
    Support::WebSocketReceiver receiver;
    socket->start(receiver.handlers());
    receiver.receive({}); // session.created: the socket is open
    std::vector<pid_t> socketThreads;
    for (const pid_t thread : threadsOfThisProcess())
        if (!threadsBefore.contains(thread))
            socketThreads.push_back(thread);
    const auto socketThreadsCpu = [&] {
        std::int64_t total = 0;
        for (const pid_t thread : socketThreads)
            total += threadCpuNanoseconds(thread);
        return total;
    };

    // The same number of chunks as the floor, timed as a whole: the socket's thread works on
    // after each call returns.
    const std::size_t before = peer.appendCount();
    const auto socketBefore = socketThreadsCpu();
    const auto callerBefore = callerCpuNanoseconds();
    for (std::size_t sent = 1; sent <= floorChunks; ++sent) {
        auto pcm = resampler.processPCM16(audio);
        socket->sendText(VoiceClient::inputAudioBufferAppend(std::span<const std::uint8_t>(pcm)));
        if (sent > appendsInFlight)
            peer.waitForAppends(before + sent - appendsInFlight);
    }
    const auto callerNanoseconds = callerCpuNanoseconds() - callerBefore;
    peer.waitForAppends(before + floorChunks);
    const auto socketNanoseconds = socketThreadsCpu() - socketBefore;
    socket->close();

    if (socketThreads.empty()) {
        state.SkipWithError("the socket's thread was not found");
        return;
    }
    const double chunks = static_cast<double>(std::max<std::size_t>(floorChunks, 1));
    const double callerUs = static_cast<double>(callerNanoseconds) / 1000.0 / chunks;
    const double socketUs = static_cast<double>(socketNanoseconds) / 1000.0 / chunks;
    const double floorUs = static_cast<double>(floorNanoseconds) / 1000.0 / chunks;
    state.counters["caller_cpu_us"] = callerUs;
    state.counters["socket_thread_cpu_us"] = socketUs;
    state.counters["cpu_us"] = callerUs + socketUs;
    state.counters["floor_cpu_us"] = floorUs;
    state.counters["x_floor"] = floorUs > 0 ? (callerUs + socketUs) / floorUs : 0;
    state.counters["core_share_%"] = 100.0 * (callerUs + socketUs) / 20'000.0;
}
BENCHMARK(BM_AppendChunkCost)->Unit(benchmark::kMicrosecond)->Iterations(2000);

} // namespace

int main(int argc, char** argv)
{
    return Bench::runSpecifiedBenchmarks(argc, argv);
}

// Press-to-first-audio on a pooled realtime session against a cold one, and the cost of
// encoding and sending audio, against a local peer whose session set-up takes 150 ms.
#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Support/BeastWebSocket.h"
#include "Support/Executor.h"
#include "Support/Json.h"
#include "Support/LocalWebSocketServer.h"
#include "VoiceClient/LiveRealtimeTranscriber.h"
#include "VoiceClient/RealtimeProtocol.h"
#include "VoiceClient/RealtimeSessionPool.h"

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

// A peer that sits 150 ms on every upgrade and signals each audio append it receives.
class Peer {
public:
    Peer()
        : server(LocalWebSocketServer::Options { .handshakeDelay = 150ms })
    {
        server.onConnect({ WebSocketStep::text(R"({"type":"session.created"})") });
        server.onMessage([this](const Support::WebSocketMessage& message) -> std::vector<WebSocketStep> {
            if (message.data.find("input_audio_buffer.append") != std::string::npos) {
                std::lock_guard lock(mutex);
                ++appends;
                changed.notify_all();
            }
            return {};
        });
        server.start();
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
    return AppCore::RoutingSignals(
        "builtin.cleanup", false, 1.0, 0, std::nullopt, false, std::nullopt, AppCore::ModeWeight::light, {});
}

std::vector<std::uint8_t> chunk(std::size_t frames)
{
    std::vector<std::uint8_t> bytes(frames * 2);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 7);
    return bytes;
}

// From begin to the peer receiving the first audio of the take.
void pressToFirstAudio(benchmark::State& state, bool pooled)
{
    Peer peer;
    auto auth = std::make_shared<KeyAuth>();
    auto executor = std::make_shared<Support::ThreadPoolExecutor>(4);
    std::shared_ptr<VoiceClient::RealtimeSessionPool> pool;
    if (pooled) {
        VoiceClient::RealtimeSessionPool::Config config;
        config.auth = auth;
        config.transcriptionURL = peer.server.url("/v1/realtime?intent=transcription");
        config.transcriptionModel = [] { return std::string("gpt-4o-mini-transcribe"); };
        config.sockets = Support::BeastWebSocket::factory();
        config.executor = executor;
        pool = VoiceClient::RealtimeSessionPool::create(std::move(config));
    }
    VoiceClient::LiveRealtimeTranscriber::Config config;
    config.realtimeAuth = auth;
    config.wsURL = peer.server.url("/v1/realtime?intent=transcription");
    config.pool = pool;
    config.sockets = Support::BeastWebSocket::factory();
    config.executor = executor;
    auto transcriber = VoiceClient::LiveRealtimeTranscriber::create(std::move(config));
    auto audio = chunk(480);
    for (auto _ : state) {
        state.PauseTiming();
        if (pool) {
            pool->prewarm();
            while (!pool->hasReadySession(VoiceClient::RealtimeSessionPool::SlotID::transcription))
                std::this_thread::sleep_for(1ms); // set-up outside the measured time
        }
        auto before = peer.appendCount();
        state.ResumeTiming();
        transcriber->begin(signals(), 24000);
        transcriber->feed(audio);
        peer.waitForAppends(before + 1);
        state.PauseTiming();
        transcriber->cancel();
        state.ResumeTiming();
    }
}

void BM_PressToFirstAudioPooled(benchmark::State& state)
{
    pressToFirstAudio(state, true);
}
void BM_PressToFirstAudioCold(benchmark::State& state)
{
    pressToFirstAudio(state, false);
}
BENCHMARK(BM_PressToFirstAudioPooled)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();
BENCHMARK(BM_PressToFirstAudioCold)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

// One 20 ms chunk of 48 kHz capture resampled to 24 kHz, base64-encoded into an append message
// and handed to an open socket. Its CPU time over the chunk's 20 ms is the share of one core that
// streaming takes.
void BM_AppendChunkCost(benchmark::State& state)
{
    Peer peer;
    auto socket = Support::BeastWebSocket::factory()(Support::WebSocketRequest { peer.server.url("/"), {}, 10s });
    Support::WebSocketReceiver receiver;
    socket->start(receiver.handlers());
    receiver.receive({}); // session.created: the socket is open
    Support::Resampler resampler(48000, 24000);
    auto audio = chunk(960);
    for (auto _ : state) {
        auto pcm = resampler.processPCM16(audio);
        socket->sendText(VoiceClient::inputAudioBufferAppend(std::span<const std::uint8_t>(pcm)));
    }
    socket->close();
}
BENCHMARK(BM_AppendChunkCost)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();

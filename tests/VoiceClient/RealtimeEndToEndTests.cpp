// The realtime clients against a real local websocket peer that speaks the realtime protocol.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "RealtimeFakes.h"
#include "Support/BeastWebSocket.h"
#include "Support/Clock.h"
#include "Support/Executor.h"
#include "Support/Json.h"
#include "Support/LocalWebSocketServer.h"
#include "Support/SerialQueue.h"
#include "VoiceClient/LiveRealtimeTranscriber.h"
#include "VoiceClient/RealtimeSessionPool.h"
#include "VoiceClient/RealtimeTextEnhancer.h"
#include "VoiceClient/VoiceTransportError.h"

// The suite compiles a few files to an object; this file's helpers keep their own names.
namespace RealtimeEndToEndTests {

using RealtimeFakes::FakeAuth;
using Support::WebSocketMessage;
using Support::Json::json;
using TestPeers::LocalWebSocketServer;
using TestPeers::WebSocketStep;
using VoiceClient::LiveRealtimeTranscriber;
using VoiceClient::RealtimeEnhanceError;
using VoiceClient::RealtimeSessionPool;
using VoiceClient::VoiceTransportError;
using namespace std::chrono_literals;

namespace {

using Outcome = std::variant<std::string, VoiceTransportError>;

// What the peer does when the client commits its audio.
enum class OnCommit { transcribe, error, drop, nothing };

std::string type(const WebSocketMessage& message)
{
    auto parsed = json::parse(message.data, nullptr, false);
    return parsed.is_object() ? parsed.value("type", "") : "";
}

// A realtime peer: every session update is answered "session.updated"; a commit as scripted;
// a text response request with deltas and "response.done" unless the response stalls.
std::unique_ptr<LocalWebSocketServer> realtimePeer(
    OnCommit onCommit, LocalWebSocketServer::Options options = {}, bool stallResponses = false)
{
    auto server = std::make_unique<LocalWebSocketServer>(options);
    server->onConnect({ WebSocketStep::text(R"({"type":"session.created"})") });
    server->onMessage([onCommit, stallResponses](const WebSocketMessage& message) -> std::vector<WebSocketStep> {
        auto kind = type(message);
        if (kind == "session.update")
            return { WebSocketStep::text(R"({"type":"session.updated"})") };
        if (kind == "input_audio_buffer.commit") {
            switch (onCommit) {
            case OnCommit::transcribe:
                return { WebSocketStep::text(RealtimeFakes::committed("item1")),
                    WebSocketStep::text(RealtimeFakes::delta("item1", "hello ")),
                    WebSocketStep::text(RealtimeFakes::completed("item1", "Hello from the peer.")) };
            case OnCommit::error:
                return { WebSocketStep::text(RealtimeFakes::serverError("server exploded")) };
            case OnCommit::drop:
                return { WebSocketStep::drop() };
            case OnCommit::nothing:
                return {};
            }
        }
        if (kind == "response.create") {
            auto tag
                = json::parse(message.data)["response"]["metadata"][VoiceClient::RealtimeTextEnhancer::metadataKey];
            json created = { { "type", "response.created" },
                { "response",
                    { { "id", "resp_" + tag.get<std::string>() },
                        { "metadata", { { VoiceClient::RealtimeTextEnhancer::metadataKey, tag } } } } } };
            std::vector<WebSocketStep> steps { WebSocketStep::text(created.dump()) };
            if (stallResponses)
                return steps;
            auto id = "resp_" + tag.get<std::string>();
            for (const char* piece : { "Clean", " text." })
                steps.push_back(
                    WebSocketStep::text(json { { "type", "response.output_text.delta" }, { "response_id", id },
                        { "delta", piece } }.dump()));
            steps.push_back(WebSocketStep::text(
                json { { "type", "response.done" }, { "response", { { "id", id }, { "status", "completed" } } } }
                    .dump()));
            return steps;
        }
        return {};
    });
    server->start();
    return server;
}

std::vector<std::uint8_t> speech(std::size_t frames)
{
    std::vector<std::uint8_t> bytes(frames * 2);
    for (std::size_t i = 0; i < frames; ++i)
        bytes[2 * i] = static_cast<std::uint8_t>(i);
    return bytes;
}

AppCore::RoutingSignals signals()
{
    return { .mode = "builtin.cleanup", .languageHint = "en", .modeWeight = AppCore::ModeWeight::light };
}

class RealtimeEndToEnd : public ::testing::Test {
protected:
    // A transcriber that opens its own socket with `key`, or takes one of `pool`'s sessions first.
    std::shared_ptr<LiveRealtimeTranscriber> coldTranscriber(LocalWebSocketServer& server, const std::string& key,
        std::shared_ptr<VoiceClient::RealtimeSessionPool> pool = nullptr)
    {
        auth->key = key;
        LiveRealtimeTranscriber::Config config;
        config.realtimeAuth = auth;
        config.pool = std::move(pool);
        config.wsURL = server.url("/v1/realtime?intent=transcription");
        config.sockets = Support::BeastWebSocket::factory();
        config.clock = clock;
        config.executor = executor;
        config.queue = queue;
        return LiveRealtimeTranscriber::create(std::move(config));
    }

    static std::future<Outcome> finishAsync(const std::shared_ptr<LiveRealtimeTranscriber>& transcriber)
    {
        return std::async(std::launch::async, [transcriber]() -> Outcome {
            try {
                return transcriber->finish({});
            } catch (const VoiceTransportError& error) {
                return error;
            }
        });
    }

    // Message types the peer received on a connection.
    static std::vector<std::string> received(LocalWebSocketServer& server, std::size_t connection)
    {
        std::vector<std::string> types;
        for (const auto& message : server.messages(connection))
            types.push_back(type(message));
        return types;
    }

    RealtimeFakes::ScopedWaitableLog log;
    std::shared_ptr<Support::ManualClock> clock = std::make_shared<Support::ManualClock>();
    std::shared_ptr<Support::SerialQueue> queue = std::make_shared<Support::SerialQueue>("test.realtime.e2e", clock);
    std::shared_ptr<Support::Executor> executor = std::make_shared<Support::ThreadPoolExecutor>(2);
    std::shared_ptr<FakeAuth> auth = std::make_shared<FakeAuth>();
};

TEST_F(RealtimeEndToEnd, TranscribesATakeOnItsOwnSocket)
{
    auto server = realtimePeer(OnCommit::transcribe);
    auto transcriber = coldTranscriber(*server, "sk-live");
    std::vector<std::string> interims;
    transcriber->setOnInterim([&](const std::string& text) { interims.push_back(text); });
    transcriber->begin(signals(), 16000);
    for (int i = 0; i < 5; ++i)
        transcriber->feed(speech(1600));
    ASSERT_TRUE(server->waitForMessages(0, 2)); // configuration and the first audio once ready
    auto result = finishAsync(transcriber);
    EXPECT_EQ(std::get<std::string>(result.get()), "Hello from the peer.");
    EXPECT_EQ(interims.back(), "Hello from the peer.");
    auto upgrade = server->upgrades().at(0);
    EXPECT_EQ(upgrade.target, "/v1/realtime?intent=transcription");
    EXPECT_EQ(upgrade.headers.value("Authorization"), "Bearer sk-live");
    auto types = received(*server, 0);
    EXPECT_EQ(types.front(), "session.update");
    EXPECT_EQ(std::count(types.begin(), types.end(), "input_audio_buffer.append"), 6); // five chunks and the tail
    EXPECT_EQ(std::find(types.begin(), types.end(), "input_audio_buffer.commit") - types.begin(), 7);
    EXPECT_TRUE(server->waitForEnd(0));
}

TEST_F(RealtimeEndToEnd, AServerErrorAfterTheCommitFailsTheFinish)
{
    auto server = realtimePeer(OnCommit::error);
    auto transcriber = coldTranscriber(*server, "sk-live");
    transcriber->begin(signals(), 24000);
    transcriber->feed(speech(2400));
    ASSERT_TRUE(server->waitForMessages(0, 2));
    EXPECT_EQ(
        std::get<VoiceTransportError>(finishAsync(transcriber).get()), VoiceTransportError::network("server exploded"));
}

TEST_F(RealtimeEndToEnd, ASocketDroppedDuringTheTakeFailsTheFinishWithTheReceiveError)
{
    auto server = realtimePeer(OnCommit::drop);
    auto transcriber = coldTranscriber(*server, "sk-live");
    transcriber->begin(signals(), 24000);
    transcriber->feed(speech(2400));
    ASSERT_TRUE(server->waitForMessages(0, 2));
    auto error = std::get<VoiceTransportError>(finishAsync(transcriber).get());
    EXPECT_EQ(error.kind(), VoiceTransportError::Kind::network);
    EXPECT_EQ(error.message().rfind("ws receive: ", 0), 0u) << error.message();
}

TEST_F(RealtimeEndToEnd, AServerThatNeverAnswersTheCommitTimesOut)
{
    auto server = realtimePeer(OnCommit::nothing);
    auto transcriber = coldTranscriber(*server, "sk-live");
    transcriber->begin(signals(), 24000);
    transcriber->feed(speech(2400));
    ASSERT_TRUE(server->waitForMessages(0, 2));
    auto result = finishAsync(transcriber);
    ASSERT_TRUE(server->waitForMessages(0, 3)); // configuration, audio, commit: 24 kHz passes through
    queue->sync([] {});
    clock->advance(1200ms);
    EXPECT_EQ(std::get<VoiceTransportError>(result.get()), VoiceTransportError::network("realtime finish timeout"));
}

TEST_F(RealtimeEndToEnd, AnExpiredCredentialDropsTheTakeSoTheCallerGoesToBatch)
{
    auto server = realtimePeer(OnCommit::transcribe,
        LocalWebSocketServer::Options { .upgrade = LocalWebSocketServer::Upgrade::decline, .declineStatus = 401 });
    auto transcriber = coldTranscriber(*server, "sk-expired");
    transcriber->begin(signals(), 24000);
    transcriber->feed(speech(2400));
    // The refused upgrade fails the queued configuration's send first.
    ASSERT_TRUE(log->waitFor("Corvelle realtime fail: ws send: "));
    EXPECT_FALSE(log->contains("sk-expired"));
    EXPECT_EQ(std::get<VoiceTransportError>(finishAsync(transcriber).get()), VoiceTransportError::notConfigured());
}

class PooledEndToEnd : public RealtimeEndToEnd {
protected:
    void makePool(LocalWebSocketServer& server, RealtimeSessionPool::Options options = {})
    {
        RealtimeSessionPool::Config config;
        config.options = options;
        config.auth = auth;
        config.transcriptionURL = server.url("/v1/realtime?intent=transcription");
        config.transcriptionModel = [] { return std::string("gpt-4o-mini-transcribe"); };
        config.textModel = [] { return std::string("gpt-realtime-mini"); };
        config.sockets = Support::BeastWebSocket::factory();
        config.clock = clock;
        config.executor = executor;
        pool = RealtimeSessionPool::create(std::move(config));
        pool->prewarm();
    }

    // The session-ready events come back on the sockets' own threads; the pool tells nobody.
    bool waitForReady(RealtimeSessionPool::SlotID slot)
    {
        auto limit = std::chrono::steady_clock::now() + 10s;
        while (!pool->hasReadySession(slot)) {
            if (std::chrono::steady_clock::now() > limit)
                return false;
            std::this_thread::yield();
        }
        return true;
    }

    // The pool's connection whose configuration is of this session type.
    // The pool's connection (of its two) whose first message configured a session of
    // `sessionType`; 99 for none. The peer lists what arrives on its own thread, so a message the
    // client has already sent may not be listed yet: each connection's first is waited for.
    static std::size_t connectionOf(LocalWebSocketServer& server, const std::string& sessionType)
    {
        for (std::size_t connection = 0; connection < 2; ++connection) {
            server.waitForMessages(connection, 1);
            auto messages = server.messages(connection);
            if (!messages.empty() && json::parse(messages[0].data)["session"]["type"] == sessionType)
                return connection;
        }
        return 99;
    }

    std::shared_ptr<RealtimeSessionPool> pool;
};

TEST_F(PooledEndToEnd, WarmsBothSlotsAndServesATakeOnTheWarmSession)
{
    auto server = realtimePeer(OnCommit::transcribe);
    makePool(*server);
    ASSERT_TRUE(server->waitForMessages(0, 1));
    ASSERT_TRUE(server->waitForMessages(1, 1));
    std::vector<std::string> targets;
    for (const auto& upgrade : server->upgrades()) {
        targets.push_back(upgrade.target);
        EXPECT_EQ(upgrade.headers.value("Authorization"), "Bearer ek_test");
    }
    std::sort(targets.begin(), targets.end());
    EXPECT_EQ(targets,
        (std::vector<std::string> { "/v1/realtime?intent=transcription", "/v1/realtime?model=gpt-realtime-mini" }));

    ASSERT_TRUE(waitForReady(RealtimeSessionPool::SlotID::transcription));

    LiveRealtimeTranscriber::Config config;
    config.realtimeAuth = auth;
    config.pool = pool;
    config.clock = clock;
    config.executor = executor;
    config.queue = queue;
    auto transcriber = LiveRealtimeTranscriber::create(std::move(config));
    VoiceClient::DictationTiming timing;
    transcriber->setOnTiming([&](const VoiceClient::DictationTiming& t) { timing = t; });
    transcriber->begin(signals(), 24000);
    transcriber->feed(speech(2400));
    std::size_t transcription = connectionOf(*server, "transcription");
    // The pool's configuration, the take's own and the audio: the take has adopted the session.
    ASSERT_TRUE(server->waitForMessages(transcription, 3));
    auto outcome = finishAsync(transcriber).get();
    if (auto* error = std::get_if<VoiceTransportError>(&outcome))
        FAIL() << error->what() << " " << error->message();
    EXPECT_EQ(std::get<std::string>(outcome), "Hello from the peer.");
    queue->sync([] {});
    EXPECT_EQ(timing.path, VoiceClient::DictationTiming::Path::pooled);
}

} // namespace

namespace {

TEST_F(PooledEndToEnd, RewritesATextOverTheWarmTextSession)
{
    auto server = realtimePeer(OnCommit::nothing);
    makePool(*server);
    ASSERT_TRUE(waitForReady(RealtimeSessionPool::SlotID::text));
    auto channel = pool->takeText();
    ASSERT_NE(channel, nullptr);
    auto enhancer = VoiceClient::RealtimeTextEnhancer::create(channel, 2500ms, clock);
    EXPECT_EQ(enhancer->enhance("um so ship it", "Clean it up.")->collect(), "Clean text.");
    // A second take gets its own response, with no trace of the first one's text.
    EXPECT_EQ(enhancer->enhance("second take", "Clean it up.")->collect(), "Clean text.");
    std::size_t textConnection = connectionOf(*server, "realtime");
    std::vector<json> requests;
    for (const auto& message : server->messages(textConnection))
        if (type(message) == "response.create")
            requests.push_back(json::parse(message.data));
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1]["response"]["conversation"], "none");
    EXPECT_EQ(requests[1]["response"]["input"][0]["content"][0]["text"], "second take");
    EXPECT_EQ(requests[1]["response"]["instructions"], "Clean it up.");
    auto types = received(*server, textConnection);
    EXPECT_EQ(std::count(types.begin(), types.end(), "conversation.item.create"), 0);
}

TEST_F(PooledEndToEnd, AStalledResponseIsCancelledAndFails)
{
    auto server = realtimePeer(OnCommit::nothing, {}, true);
    makePool(*server);
    ASSERT_TRUE(waitForReady(RealtimeSessionPool::SlotID::text));
    auto channel = pool->takeText();
    auto timers = std::make_shared<Support::SerialQueue>("test.enhance.stall", clock);
    auto enhancer = VoiceClient::RealtimeTextEnhancer::create(channel, 2500ms, clock, timers);
    auto stream = enhancer->enhance("text", "Clean it up.");
    clock->advance(2500ms);
    try {
        stream->collect();
        FAIL() << "the stream should have failed";
    } catch (const RealtimeEnhanceError& error) {
        EXPECT_EQ(error, RealtimeEnhanceError::socketFailed("enhance stalled"));
    }
    EXPECT_TRUE(log->contains("Corvelle realtime enhance stall=2.5s"));
    std::size_t textConnection = connectionOf(*server, "realtime");
    ASSERT_TRUE(server->waitForMessages(textConnection, 3)) << [&] {
        std::string seen = "connection " + std::to_string(textConnection) + ":";
        for (std::size_t c = 0; c < 3; ++c)
            for (const auto& m : server->messages(c))
                seen += " [" + std::to_string(c) + "] " + m.data.substr(0, 60);
        return seen;
    }();
    EXPECT_EQ(received(*server, textConnection).back(), "response.cancel");
}

} // namespace

namespace {

using IdleEnd = LocalWebSocketServer::IdleEnd;

// A take on the pool's warm transcription session, or on a socket of its own when the pool has
// none to give; its text and the way it went.
struct TakeOutcome {
    Outcome outcome;
    VoiceClient::DictationTiming::Path path = VoiceClient::DictationTiming::Path::coldWS;
};

class IdleDropEndToEnd : public PooledEndToEnd {
protected:
    std::shared_ptr<LiveRealtimeTranscriber> pooledTranscriber(LocalWebSocketServer& server)
    {
        return coldTranscriber(server, "sk-live", pool); // the key is the cold path's
    }

    // Begins a take; `whileTaking` runs once the take has asked the pool.
    TakeOutcome take(LocalWebSocketServer& server, const std::function<void()>& whileTaking = {})
    {
        auto transcriber = pooledTranscriber(server);
        TakeOutcome result;
        transcriber->setOnTiming([&](const VoiceClient::DictationTiming& t) { result.path = t.path; });
        transcriber->begin(signals(), 24000);
        transcriber->feed(speech(2400));
        if (whileTaking)
            whileTaking();
        // The take is let go only once its audio is on a socket, as a user's would be.
        EXPECT_TRUE(waitForAudio(server));
        result.outcome = finishAsync(transcriber).get();
        queue->sync([] {});
        return result;
    }

    static bool waitForAudio(LocalWebSocketServer& server)
    {
        auto limit = std::chrono::steady_clock::now() + 10s;
        while (std::chrono::steady_clock::now() < limit) {
            for (std::size_t connection = 0; connection < server.connectionCount(); ++connection) {
                auto types = received(server, connection);
                if (std::find(types.begin(), types.end(), "input_audio_buffer.append") != types.end())
                    return true;
            }
            std::this_thread::yield();
        }
        return false;
    }

    std::string rewrite()
    {
        auto channel = pool->takeText();
        if (!channel)
            return "no text session";
        auto enhancer = VoiceClient::RealtimeTextEnhancer::create(channel, 2500ms, clock);
        try {
            return enhancer->enhance("um so ship it", "Clean it up.")->collect();
        } catch (const RealtimeEnhanceError& error) {
            return std::string("failed: ") + error.what();
        }
    }
};

TEST_F(IdleDropEndToEnd, ASessionTheServerEndsWhileIdleLeavesThePoolAtOnceAndTheNextTakeIsWarm)
{
    for (IdleEnd end : { IdleEnd::closeFrame, IdleEnd::reset, IdleEnd::endOfStream }) {
        SCOPED_TRACE(static_cast<int>(end));
        auto server = realtimePeer(OnCommit::transcribe,
            LocalWebSocketServer::Options { .idleLimit = 150ms, .idleEnd = end, .idleEndsAtMost = 2 });
        makePool(*server);
        ASSERT_TRUE(server->waitForIdleEnds(2));
        // Both slots were rebuilt the moment their sockets ended: the pool's clock never moved,
        // so no tick, time-out or back-off played a part.
        ASSERT_TRUE(server->waitForUpgrades(4));
        ASSERT_TRUE(waitForReady(RealtimeSessionPool::SlotID::transcription));
        ASSERT_TRUE(waitForReady(RealtimeSessionPool::SlotID::text));

        auto taken = take(*server);
        ASSERT_TRUE(std::holds_alternative<std::string>(taken.outcome))
            << std::get<VoiceTransportError>(taken.outcome).message();
        EXPECT_EQ(std::get<std::string>(taken.outcome), "Hello from the peer.");
        EXPECT_EQ(taken.path, VoiceClient::DictationTiming::Path::pooled);
        EXPECT_EQ(rewrite(), "Clean text.");
        EXPECT_FALSE(log->contains("stall"));
        EXPECT_FALSE(log->contains("warm-failed"));
        pool.reset();
    }
}

TEST_F(IdleDropEndToEnd, AQuietSessionWhoseServerFellSilentIsNotHandedOutAndTheTakeGoesCold)
{
    auto server = realtimePeer(OnCommit::transcribe,
        LocalWebSocketServer::Options { .idleLimit = 100ms, .idleEnd = IdleEnd::silence, .idleEndsAtMost = 2 });
    makePool(*server, { .autoMaintain = false });
    ASSERT_TRUE(waitForReady(RealtimeSessionPool::SlotID::transcription));
    ASSERT_TRUE(server->waitForIdleEnds(2));
    clock->advance(20s);

    auto taken = take(*server, [&] {
        // The take waits for a pong that never comes until its deadline passes on the pool's
        // clock; then it opens a socket of its own (the fourth, after the refill's).
        for (int step = 0; step < 15 && !server->waitForUpgrades(4, 50ms); ++step)
            clock->advance(150ms);
    });
    ASSERT_TRUE(std::holds_alternative<std::string>(taken.outcome));
    EXPECT_EQ(std::get<std::string>(taken.outcome), "Hello from the peer.");
    EXPECT_EQ(taken.path, VoiceClient::DictationTiming::Path::coldWS);
    EXPECT_TRUE(log->contains("Corvelle realtime pool unanswered slot=transcription"));
    EXPECT_FALSE(log->contains("warm-failed"));
}

TEST_F(IdleDropEndToEnd, AQuietSessionWhoseServerIsStillThereIsHandedOutOnItsPong)
{
    auto server = realtimePeer(OnCommit::transcribe);
    makePool(*server, { .autoMaintain = false });
    ASSERT_TRUE(waitForReady(RealtimeSessionPool::SlotID::transcription));
    ASSERT_TRUE(waitForReady(RealtimeSessionPool::SlotID::text));
    clock->advance(20s);
    // No time passes on the pool's clock: only the server's pong lets the take go.
    std::promise<std::shared_ptr<VoiceClient::PooledRealtimeSession>> taken;
    pool->take(RealtimeSessionPool::SlotID::transcription,
        [&](std::shared_ptr<VoiceClient::PooledRealtimeSession> session) { taken.set_value(std::move(session)); });
    auto answer = taken.get_future();
    ASSERT_EQ(answer.wait_for(10s), std::future_status::ready);
    auto session = answer.get();
    ASSERT_NE(session, nullptr);
    EXPECT_FALSE(session->hasFailed());
    EXPECT_EQ(rewrite(), "Clean text.");
    EXPECT_FALSE(log->contains("unanswered"));
}

TEST_F(IdleDropEndToEnd, AKeptTextSessionTheServerEndsFailsTheNextRewriteAtOnceWithoutAStall)
{
    auto server = realtimePeer(OnCommit::nothing,
        LocalWebSocketServer::Options { .idleLimit = 150ms, .idleEnd = IdleEnd::closeFrame, .idleEndsAtMost = 2 });
    makePool(*server);
    ASSERT_TRUE(waitForReady(RealtimeSessionPool::SlotID::text));
    auto channel = pool->takeText();
    ASSERT_NE(channel, nullptr);
    auto enhancer = VoiceClient::RealtimeTextEnhancer::create(channel, 2500ms, clock);
    std::promise<void> failed;
    enhancer->setOnChannelFailure([&] { failed.set_value(); });
    ASSERT_EQ(failed.get_future().wait_for(10s), std::future_status::ready);
    EXPECT_TRUE(enhancer->channelFailed());
    try {
        enhancer->enhance("text", "Clean it up.")->collect();
        FAIL() << "a rewrite on a closed session must fail";
    } catch (const RealtimeEnhanceError& error) {
        EXPECT_EQ(error.kind(), RealtimeEnhanceError::Kind::socketFailed);
        EXPECT_NE(error.text(), VoiceClient::RealtimeTextEnhancer::stallReason);
    }
    EXPECT_FALSE(log->contains("stall"));
}

} // namespace

} // namespace RealtimeEndToEndTests

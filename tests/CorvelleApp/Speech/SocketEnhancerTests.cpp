#include "CorvelleApp/Speech/SocketEnhancer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "AppCore/Mode.h"
#include "AppCore/RoutingSignals.h"
#include "Support/BeastWebSocket.h"
#include "Support/Clock.h"
#include "Support/Json.h"
#include "Support/LocalWebSocketServer.h"
#include "Support/Log.h"
#include "VoiceClient/RealtimeAuth.h"
#include "VoiceClient/RealtimeSessionPool.h"
#include "VoiceClient/RealtimeTextChannel.h"
#include "VoiceClient/RealtimeTextEnhancer.h"
#include "VoiceClient/RealtimeTextStream.h"

// The suite compiles a few files to an object; this file's helpers keep their own names.
namespace SocketEnhancerTests {

using CorvelleApp::SocketEnhancer;
using Support::Json::json;
using VoiceClient::RealtimeEnhanceError;

namespace {

// A text session that answers every rewrite request at once, on the sender's thread, with the
// scripted reply: the deltas and a completed response, a failed response, or a dead socket.
class ScriptedTextSession final : public VoiceClient::RealtimeTextChannel {
public:
    enum class Reply { deltas, failedResponse, socketDies, deltasThenSocketDies };

    explicit ScriptedTextSession(std::vector<std::string> deltas, Reply reply = Reply::deltas)
        : deltas_(std::move(deltas))
        , reply_(reply)
    {
    }

    void send(std::string message) override
    {
        const auto request = json::parse(message);
        if (request["type"] != "response.create") {
            return;
        }
        instructions.push_back(request["response"]["instructions"]);
        const auto tag = request["response"]["metadata"][VoiceClient::RealtimeTextEnhancer::metadataKey];
        const std::string id = "resp_" + std::to_string(instructions.size());
        if (reply_ == Reply::socketDies) {
            onFailure_("socket closed by peer");
            return;
        }
        onMessage_(json { { "type", "response.created" },
            { "response",
                { { "id", id }, { "metadata", { { VoiceClient::RealtimeTextEnhancer::metadataKey, tag } } } } } }
                       .dump());
        for (const auto& piece : deltas_) {
            onMessage_(
                json { { "type", "response.output_text.delta" }, { "response_id", id }, { "delta", piece } }.dump());
        }
        if (reply_ == Reply::deltasThenSocketDies) {
            onFailure_("socket closed by peer");
            return;
        }
        const std::string status = reply_ == Reply::failedResponse ? "failed" : "completed";
        onMessage_(json { { "type", "response.done" }, { "response", { { "id", id }, { "status", status } } } }.dump());
    }

    void setHandlers(MessageHandler onMessage, FailureHandler onFailure) override
    {
        onMessage_ = std::move(onMessage);
        onFailure_ = std::move(onFailure);
    }

    // The server ends the session while no request is in flight.
    void die() { onFailure_("ws receive: The server closed the connection (code 1001)."); }

    std::vector<std::string> instructions;

private:
    std::vector<std::string> deltas_;
    Reply reply_;
    MessageHandler onMessage_;
    FailureHandler onFailure_;
};

AppCore::Mode mode(std::optional<std::string> tone)
{
    return AppCore::Mode(
        "m", "Clean", "Tidy the text.", AppCore::ModeWeight::light, std::move(tone), {}, AppCore::Mode::Scope::user);
}

AppCore::RoutingSignals signals(std::vector<std::string> vocabulary)
{
    return {
        .mode = "Clean",
        .snrEstimate = 0,
        .durationSeconds = 1.0,
        .modeWeight = AppCore::ModeWeight::light,
        .vocabulary = std::move(vocabulary),
    };
}

struct Rig {
    // Hands out the given sessions in order, then none.
    std::vector<std::shared_ptr<ScriptedTextSession>> sessions;
    int asked = 0;
    SocketEnhancer enhancer { [this]() -> std::shared_ptr<VoiceClient::RealtimeTextChannel> {
                                 ++asked;
                                 if (static_cast<std::size_t>(asked) > sessions.size()) {
                                     return nullptr;
                                 }
                                 return sessions[asked - 1];
                             },
        std::make_shared<Support::ManualClock>() };

    std::string pieces;
    bool enhance()
    {
        return enhancer.enhance(
            "raw words", mode(std::nullopt), signals({}),
            [this](std::string_view piece) { pieces += std::string(piece) + "|"; }, std::stop_token());
    }
};

} // namespace

TEST(SocketEnhancer, WritesTheTemplateThenTheToneThenTheCanonicalSpellings)
{
    struct Case {
        std::optional<std::string> tone;
        std::vector<std::string> vocabulary;
        std::string expected;
    } cases[] = {
        { std::nullopt, {}, "Tidy the text." },
        { "", {}, "Tidy the text.\n\nTone: " },
        { "warm", {}, "Tidy the text.\n\nTone: warm" },
        { std::nullopt, { "Corvelle", "Zib" }, "Tidy the text.\n\nCanonical spellings: Corvelle, Zib." },
        { "dry", { "Qt" }, "Tidy the text.\n\nTone: dry\n\nCanonical spellings: Qt." },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SocketEnhancer::enhanceInstructions(mode(c.tone), signals(c.vocabulary)), c.expected);
    }
}

TEST(SocketEnhancer, RelaysTheDeltasInOrderAndKeepsTheEnhancerForTheNextTake)
{
    Rig rig;
    auto session = std::make_shared<ScriptedTextSession>(std::vector<std::string> { "Raw", " words", "." });
    rig.sessions = { session };
    ASSERT_TRUE(rig.enhance());
    EXPECT_EQ(rig.pieces, "Raw| words|.|");
    const auto first = rig.enhancer.current();
    ASSERT_NE(first, nullptr);

    rig.pieces.clear();
    ASSERT_TRUE(rig.enhance());
    EXPECT_EQ(rig.pieces, "Raw| words|.|");
    EXPECT_EQ(rig.asked, 1);
    EXPECT_EQ(rig.enhancer.current(), first);
    EXPECT_EQ(session->instructions, (std::vector<std::string> { "Tidy the text.", "Tidy the text." }));
}

TEST(SocketEnhancer, AnswersNoStreamWhileThePoolHasNoTextSession)
{
    Rig rig;
    EXPECT_FALSE(rig.enhance());
    EXPECT_FALSE(rig.enhance());
    EXPECT_EQ(rig.asked, 2);
    EXPECT_EQ(rig.pieces, "");
    EXPECT_EQ(rig.enhancer.current(), nullptr);
}

TEST(SocketEnhancer, ATakeWhoseSessionDiesBeforeAnyTextIsServedByAFreshSession)
{
    Rig rig;
    rig.sessions
        = { std::make_shared<ScriptedTextSession>(std::vector<std::string> {}, ScriptedTextSession::Reply::socketDies),
              std::make_shared<ScriptedTextSession>(std::vector<std::string> { "Fresh" }) };
    ASSERT_TRUE(rig.enhance());
    EXPECT_EQ(rig.asked, 2);
    EXPECT_EQ(rig.pieces, "Fresh|");
    ASSERT_NE(rig.enhancer.current(), nullptr);
    EXPECT_FALSE(rig.enhancer.current()->channelFailed());
}

TEST(SocketEnhancer, AnswersNoStreamWhenItsSessionDiedAndNoFreshOneIsReady)
{
    Rig rig;
    rig.sessions = { std::make_shared<ScriptedTextSession>(
        std::vector<std::string> {}, ScriptedTextSession::Reply::socketDies) };
    EXPECT_FALSE(rig.enhance());
    EXPECT_EQ(rig.asked, 2);
    EXPECT_EQ(rig.enhancer.current(), nullptr);
}

TEST(SocketEnhancer, LetsGoOfTheEnhancerTheMomentItsSessionFailsBetweenTakes)
{
    Rig rig;
    auto first = std::make_shared<ScriptedTextSession>(std::vector<std::string> { "One" });
    rig.sessions = { first, std::make_shared<ScriptedTextSession>(std::vector<std::string> { "Two" }) };
    ASSERT_TRUE(rig.enhance());
    ASSERT_NE(rig.enhancer.current(), nullptr);
    first->die();
    EXPECT_EQ(rig.enhancer.current(), nullptr);

    rig.pieces.clear();
    ASSERT_TRUE(rig.enhance());
    EXPECT_EQ(rig.pieces, "Two|");
    EXPECT_EQ(rig.asked, 2);
    EXPECT_EQ(first->instructions.size(), 1u); // nothing went to the dead session
}

TEST(SocketEnhancer, ASessionThatDiesAfterTextCameFailsTheTakeWithoutASecondTry)
{
    Rig rig;
    rig.sessions = { std::make_shared<ScriptedTextSession>(
                         std::vector<std::string> { "Half" }, ScriptedTextSession::Reply::deltasThenSocketDies),
        std::make_shared<ScriptedTextSession>(std::vector<std::string> { "Unused" }) };
    try {
        rig.enhance();
        FAIL() << "a socket that dies mid-rewrite must surface as the stream's error";
    } catch (const RealtimeEnhanceError& error) {
        EXPECT_EQ(error.kind(), RealtimeEnhanceError::Kind::socketFailed);
    }
    EXPECT_EQ(rig.pieces, "Half|");
    EXPECT_EQ(rig.asked, 1);
    EXPECT_EQ(rig.enhancer.current(), nullptr);
}

TEST(SocketEnhancer, KeepsTheEnhancerWhenOnlyTheResponseFailed)
{
    Rig rig;
    rig.sessions = { std::make_shared<ScriptedTextSession>(
        std::vector<std::string> { "Half" }, ScriptedTextSession::Reply::failedResponse) };
    EXPECT_THROW(rig.enhance(), RealtimeEnhanceError);
    EXPECT_NE(rig.enhancer.current(), nullptr);
    EXPECT_THROW(rig.enhance(), RealtimeEnhanceError);
    EXPECT_EQ(rig.asked, 1);
}

namespace {

// A realtime peer for text sessions that ends every idle socket of the first `idleEnds` after
// `idleLimit`: each session update is answered "session.updated", each rewrite request with two
// deltas and a completed response.
std::unique_ptr<TestPeers::LocalWebSocketServer> idleDroppingTextPeer(
    TestPeers::LocalWebSocketServer::IdleEnd end, std::size_t idleEnds)
{
    using TestPeers::WebSocketStep;
    auto server = std::make_unique<TestPeers::LocalWebSocketServer>(TestPeers::LocalWebSocketServer::Options {
        .idleLimit = std::chrono::milliseconds(150), .idleEnd = end, .idleEndsAtMost = idleEnds });
    server->onConnect({ WebSocketStep::text(R"({"type":"session.created"})") });
    server->onMessage([](const Support::WebSocketMessage& message) -> std::vector<WebSocketStep> {
        const auto request = json::parse(message.data, nullptr, false);
        const auto type = request.is_object() ? request.value("type", "") : "";
        if (type == "session.update") {
            return { WebSocketStep::text(R"({"type":"session.updated"})") };
        }
        if (type != "response.create") {
            return {};
        }
        const auto tag = request["response"]["metadata"][VoiceClient::RealtimeTextEnhancer::metadataKey];
        const std::string id = "resp_" + tag.get<std::string>();
        std::vector<WebSocketStep> steps { WebSocketStep::text(json { { "type", "response.created" },
            { "response",
                { { "id", id }, { "metadata", { { VoiceClient::RealtimeTextEnhancer::metadataKey, tag } } } } } }
                                                                   .dump()) };
        for (const char* piece : { "Clean", " text." }) {
            steps.push_back(WebSocketStep::text(
                json { { "type", "response.output_text.delta" }, { "response_id", id }, { "delta", piece } }.dump()));
        }
        steps.push_back(WebSocketStep::text(
            json { { "type", "response.done" }, { "response", { { "id", id }, { "status", "completed" } } } }.dump()));
        return steps;
    });
    server->start();
    return server;
}

class KeyAuth final : public VoiceClient::RealtimeAuthProviding {
public:
    std::optional<std::string> directKey() override { return "sk-test"; }
    std::optional<std::string> transcriptionToken(std::stop_token) override { return "sk-test"; }
    std::optional<VoiceClient::RealtimeMint> mint(VoiceClient::RealtimeMintPurpose, std::stop_token) override
    {
        return VoiceClient::RealtimeMint { "sk-test", std::nullopt };
    }
    std::optional<VoiceClient::RealtimeMint> mint(
        VoiceClient::RealtimeMintPurpose, const VoiceClient::RealtimeMintScope&, std::stop_token) override
    {
        return VoiceClient::RealtimeMint { "sk-test", std::nullopt };
    }
    bool canMint() const override { return false; }
    void willReconnect() override { }
};

} // namespace

TEST(SocketEnhancer, TheFirstTakeAfterTheServerEndedIdleSocketsGoesOverAFreshSessionWithoutAStall)
{
    using IdleEnd = TestPeers::LocalWebSocketServer::IdleEnd;
    for (IdleEnd end : { IdleEnd::closeFrame, IdleEnd::reset, IdleEnd::endOfStream }) {
        SCOPED_TRACE(static_cast<int>(end));
        Support::Log::Capture log;
        auto clock = std::make_shared<Support::ManualClock>();
        // The two warm sockets and the first refill of the text slot end while idle.
        auto server = idleDroppingTextPeer(end, 3);
        VoiceClient::RealtimeSessionPool::Config config;
        config.auth = std::make_shared<KeyAuth>();
        config.transcriptionURL = server->url("/v1/realtime?intent=transcription");
        config.transcriptionModel = [] { return std::string("gpt-4o-mini-transcribe"); };
        config.textModel = [] { return std::string("gpt-realtime-mini"); };
        config.sockets = Support::BeastWebSocket::factory();
        config.clock = clock;
        auto pool = VoiceClient::RealtimeSessionPool::create(std::move(config));
        SocketEnhancer enhancer([pool] { return pool->takeText(); }, clock);
        auto waitForText = [&] {
            const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (!pool->hasReadySession(VoiceClient::RealtimeSessionPool::SlotID::text)
                && std::chrono::steady_clock::now() < limit) {
                std::this_thread::yield();
            }
            return pool->hasReadySession(VoiceClient::RealtimeSessionPool::SlotID::text);
        };
        pool->prewarm();
        ASSERT_TRUE(waitForText());

        std::string pieces;
        const auto onPiece = [&](std::string_view piece) { pieces += piece; };
        ASSERT_TRUE(enhancer.enhance("um ship it", mode(std::nullopt), signals({}), onPiece, {}));
        EXPECT_EQ(pieces, "Clean text.");
        const auto kept = enhancer.current();
        ASSERT_NE(kept, nullptr);

        // The server ends the kept session, the pool's warm ones and the text slot's refill.
        ASSERT_TRUE(server->waitForIdleEnds(3));
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (enhancer.current() && std::chrono::steady_clock::now() < limit) {
            std::this_thread::yield();
        }
        EXPECT_EQ(enhancer.current(), nullptr);
        // Three sockets before the drops, and one replacement for each of the two pool sessions.
        ASSERT_TRUE(server->waitForConnections(5));
        ASSERT_TRUE(waitForText());

        pieces.clear();
        ASSERT_TRUE(enhancer.enhance("second take", mode(std::nullopt), signals({}), onPiece, {}));
        EXPECT_EQ(pieces, "Clean text.");
        EXPECT_NE(enhancer.current(), kept);
        EXPECT_FALSE(log.contains("Corvelle realtime enhance stall"));
    }
}

} // namespace SocketEnhancerTests

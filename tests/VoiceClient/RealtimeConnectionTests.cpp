#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Support/BeastWebSocket.h"
#include "Support/Json.h"
#include "Support/LocalWebSocketServer.h"
#include "Support/SerialQueue.h"
#include "VoiceClient/RealtimeConnection.h"
#include "VoiceClient/RealtimeProtocol.h"

using Support::WebSocketMessage;
using TestPeers::LocalWebSocketServer;
using TestPeers::WebSocketStep;
using VoiceClient::RealtimeConnection;
using VoiceClient::RealtimeConnectionOptions;
using VoiceClient::RealtimeServerEvent;
using VoiceClient::RealtimeSessionMachine;
using VoiceClient::WebSocketRealtimeConnection;

namespace {

constexpr auto waitLimit = std::chrono::seconds(10);

// What a connection handed to its handlers, with bounded waits for it.
class Recorder {
public:
    void install(RealtimeConnection& connection)
    {
        connection.setOnMessage([this](std::string message) {
            std::lock_guard lock(mutex_);
            messages_.push_back(std::move(message));
            changed_.notify_all();
        });
        connection.setOnFailure([this](std::string reason) {
            std::lock_guard lock(mutex_);
            failures_.push_back(std::move(reason));
            changed_.notify_all();
        });
    }

    bool waitForMessages(std::size_t count)
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, waitLimit, [&] { return messages_.size() >= count; });
    }
    bool waitForFailures(std::size_t count)
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, waitLimit, [&] { return failures_.size() >= count; });
    }

    std::vector<std::string> messages() const
    {
        std::lock_guard lock(mutex_);
        return messages_;
    }
    std::vector<std::string> failures() const
    {
        std::lock_guard lock(mutex_);
        return failures_;
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> messages_;
    std::vector<std::string> failures_;
};

bool startsWith(const std::string& text, std::string_view prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

// --- Against the real local websocket peer -------------------------------------------------

class RealtimeConnectionPeerTest : public ::testing::Test {
protected:
    std::shared_ptr<WebSocketRealtimeConnection> connect(
        const std::string& pathAndQuery = "/v1/realtime?intent=transcription",
        std::chrono::milliseconds openTimeout = std::chrono::seconds(60))
    {
        auto connection
            = WebSocketRealtimeConnection::create(Support::BeastWebSocket::factory(), server->url(pathAndQuery),
                "ek_test", RealtimeConnectionOptions { .openTimeout = openTimeout, .queue = queue });
        recorder.install(*connection);
        return connection;
    }

    // Waits until everything the connection's queue was given so far has been handled.
    void drainQueue()
    {
        queue->sync([] {});
    }

    std::unique_ptr<LocalWebSocketServer> server = std::make_unique<LocalWebSocketServer>();
    std::shared_ptr<Support::SerialQueue> queue = std::make_shared<Support::SerialQueue>("test.realtime.conn");
    Recorder recorder;
};

TEST_F(RealtimeConnectionPeerTest, CarriesATranscriptionSessionEndToEnd)
{
    server->onMessage([](const WebSocketMessage& message) -> std::vector<WebSocketStep> {
        auto type = Support::Json::parse(message.data).value_or(Support::Json::json()).value("type", "");
        if (type == "session.update")
            return { WebSocketStep::text(R"({"type":"session.created","session":{"id":"sess_1"}})"),
                WebSocketStep::text(R"({"type":"session.updated"})") };
        if (type == "input_audio_buffer.commit")
            return {
                WebSocketStep::text(R"({"type":"input_audio_buffer.committed","item_id":"item_1"})"),
                WebSocketStep::text(
                    R"({"type":"conversation.item.input_audio_transcription.delta","item_id":"item_1","delta":"Hello"})"),
                WebSocketStep::text(R"({"type":"conversation.item.input_audio_transcription.completed",)"
                                    R"("item_id":"item_1","transcript":"Hello there."})"),
            };
        return {};
    });
    server->start();
    auto connection = connect();
    connection->start();

    std::string pcm(480, '\x01');
    connection->send(
        VoiceClient::transcriptionSessionUpdate("gpt-4o-mini-transcribe", std::nullopt, std::nullopt, 300, 400));
    connection->send(VoiceClient::inputAudioBufferAppend(pcm));
    connection->send(VoiceClient::inputAudioBufferCommit());

    ASSERT_TRUE(recorder.waitForMessages(5));
    RealtimeSessionMachine machine;
    for (const auto& message : recorder.messages())
        machine.apply(RealtimeServerEvent::decode(message));
    EXPECT_TRUE(machine.isReady);
    EXPECT_EQ(machine.finalTranscript(true), "Hello there.");
    EXPECT_TRUE(recorder.failures().empty());

    ASSERT_TRUE(server->waitForUpgrades(1));
    auto upgrade = server->upgrades().at(0);
    EXPECT_EQ(upgrade.path, "/v1/realtime");
    EXPECT_EQ(upgrade.query, "intent=transcription");
    EXPECT_EQ(upgrade.headers.value("Authorization"), "Bearer ek_test");

    ASSERT_TRUE(server->waitForMessages(0, 3));
    auto received = server->messages(0);
    for (const auto& message : received)
        EXPECT_EQ(message.kind, WebSocketMessage::Kind::text) << "JSON travels as text frames";
    EXPECT_EQ(received[0].data,
        VoiceClient::transcriptionSessionUpdate("gpt-4o-mini-transcribe", std::nullopt, std::nullopt, 300, 400));
    EXPECT_EQ(received[1].data, VoiceClient::inputAudioBufferAppend(pcm));
    EXPECT_EQ(received[2].data, R"({"type":"input_audio_buffer.commit"})");
}

TEST_F(RealtimeConnectionPeerTest, DeliversTextAsItsBytesAndBinaryUnchangedInArrivalOrder)
{
    const std::string binary("\x00\xff{\x80", 4);
    server->onConnect({
        WebSocketStep::text(R"({"type":"error","error":{"message":"invalid_api_key"}})"),
        WebSocketStep::binary(binary),
        WebSocketStep::text("caf\u00e9"),
    });
    server->start();
    auto connection = connect();
    connection->start();

    ASSERT_TRUE(recorder.waitForMessages(3));
    auto messages = recorder.messages();
    EXPECT_EQ(RealtimeServerEvent::decode(messages[0]),
        RealtimeServerEvent(RealtimeServerEvent::ServerError { "invalid_api_key" }));
    EXPECT_EQ(messages[1], binary);
    EXPECT_EQ(messages[2], "caf\u00e9");
    drainQueue();
    EXPECT_TRUE(recorder.failures().empty()) << "an error event is a message, not a failure";
}

TEST_F(RealtimeConnectionPeerTest, ReportsADroppedSocketOnceAndDeliversNothingAfterIt)
{
    server->onConnect({ WebSocketStep::text(R"({"type":"session.created"})"), WebSocketStep::drop() });
    server->start();
    auto connection = connect();
    connection->start();

    ASSERT_TRUE(recorder.waitForFailures(1));
    connection->send(VoiceClient::inputAudioBufferCommit()); // on a dead socket: adds no report
    drainQueue();
    server->stop();
    drainQueue();
    EXPECT_EQ(recorder.messages(), (std::vector<std::string> { R"({"type":"session.created"})" }));
    auto failures = recorder.failures();
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_TRUE(startsWith(failures[0], "ws receive: ")) << failures[0];
}

TEST_F(RealtimeConnectionPeerTest, ReportsTheServersCloseAsAReceiveFailure)
{
    server->onConnect({ WebSocketStep::close(1011, "internal") });
    server->start();
    auto connection = connect();
    connection->start();

    ASSERT_TRUE(recorder.waitForFailures(1));
    EXPECT_TRUE(startsWith(recorder.failures().at(0), "ws receive: "));
    EXPECT_TRUE(recorder.messages().empty());
}

TEST_F(RealtimeConnectionPeerTest, FailsWithinItsOpenTimeoutWhenTheServerNeverAnswersTheUpgrade)
{
    server = std::make_unique<LocalWebSocketServer>(
        LocalWebSocketServer::Options { .upgrade = LocalWebSocketServer::Upgrade::neverAnswer });
    server->start();
    auto connection = connect("/v1/realtime?intent=transcription", std::chrono::milliseconds(200));
    connection->start();

    ASSERT_TRUE(recorder.waitForFailures(1));
    EXPECT_TRUE(startsWith(recorder.failures().at(0), "ws receive: "));
    EXPECT_TRUE(recorder.messages().empty());
}

TEST_F(RealtimeConnectionPeerTest, FailsWhenTheServerDeclinesTheUpgrade)
{
    server = std::make_unique<LocalWebSocketServer>(
        LocalWebSocketServer::Options { .upgrade = LocalWebSocketServer::Upgrade::decline, .declineStatus = 401 });
    server->start();
    auto connection = connect();
    connection->start();

    ASSERT_TRUE(recorder.waitForFailures(1));
    auto reason = recorder.failures().at(0);
    EXPECT_TRUE(startsWith(reason, "ws receive: ")) << reason;
    EXPECT_EQ(reason.find("ek_test"), std::string::npos) << "the bearer never shows in a reason";
}

TEST_F(RealtimeConnectionPeerTest, ClosesNormallyAndReportsNothingAfterwards)
{
    server->onConnect({ WebSocketStep::text(R"({"type":"session.created"})") });
    server->start();
    auto connection = connect();
    connection->start();
    ASSERT_TRUE(recorder.waitForMessages(1));

    connection->close();
    connection->close(); // harmless
    ASSERT_TRUE(server->waitForEnd(0));
    EXPECT_EQ(server->clientClose(0), (std::pair<int, std::string> { 1000, "" }));
    connection->send(VoiceClient::inputAudioBufferCommit());
    drainQueue();
    server->stop();
    drainQueue();
    EXPECT_TRUE(recorder.failures().empty());
    EXPECT_EQ(recorder.messages().size(), 1u);
}

TEST_F(RealtimeConnectionPeerTest, FactoryOpensEachConnectionWithItsOwnBearer)
{
    server->start();
    auto factory = WebSocketRealtimeConnection::factory(
        Support::BeastWebSocket::factory(), server->url("/v1/realtime?model=gpt-realtime-mini"));
    auto first = factory("ek_one");
    auto second = factory("ek_two");
    first->start();
    ASSERT_TRUE(server->waitForUpgrades(1));
    second->start();
    ASSERT_TRUE(server->waitForUpgrades(2));
    std::vector<std::string> bearers;
    for (const auto& upgrade : server->upgrades()) {
        bearers.push_back(upgrade.headers.value("Authorization").value_or(""));
        EXPECT_EQ(upgrade.query, "model=gpt-realtime-mini");
    }
    EXPECT_EQ(bearers, (std::vector<std::string> { "Bearer ek_one", "Bearer ek_two" }));
}

// --- Against a scripted socket -------------------------------------------------------------

// A socket whose events the test raises by hand.
class ScriptedSocket final : public Support::WebSocket {
public:
    void start(Handlers given) override
    {
        std::lock_guard lock(mutex);
        handlers = std::move(given);
        ++starts;
    }
    void sendText(std::string text, SendCompletion completion) override
    {
        std::lock_guard lock(mutex);
        sent.push_back(std::move(text));
        completions.push_back(std::move(completion));
    }
    void sendBinary(std::string, SendCompletion) override { }
    void ping(std::string, SendCompletion) override
    {
        std::lock_guard lock(mutex);
        ++pings;
    }
    void close(int code, std::string) override
    {
        std::lock_guard lock(mutex);
        closeCodes.push_back(code);
    }
    std::optional<Support::WebSocketClosure> closure() const override { return std::nullopt; }

    std::mutex mutex;
    Handlers handlers;
    int starts = 0;
    int pings = 0;
    std::vector<std::string> sent;
    std::vector<SendCompletion> completions;
    std::vector<int> closeCodes;
};

class RealtimeConnectionScriptedTest : public ::testing::Test {
protected:
    std::shared_ptr<WebSocketRealtimeConnection> connect(
        std::string_view address = "wss://api.example.test/v1/realtime")
    {
        auto connection = WebSocketRealtimeConnection::create(
            [this](const Support::WebSocketRequest& request) {
                requests.push_back(request);
                return socket;
            },
            *Support::Url::parse(address), "ek", RealtimeConnectionOptions { .queue = queue });
        recorder.install(*connection);
        return connection;
    }
    void drainQueue()
    {
        queue->sync([] {});
    }

    std::shared_ptr<ScriptedSocket> socket = std::make_shared<ScriptedSocket>();
    std::shared_ptr<Support::SerialQueue> queue = std::make_shared<Support::SerialQueue>("test.realtime.conn");
    std::vector<Support::WebSocketRequest> requests;
    Recorder recorder;
};

TEST_F(RealtimeConnectionScriptedTest, OpensWithTheBearerAsItsOnlyHeaderAndASixtySecondBound)
{
    auto connection = connect();
    EXPECT_EQ(socket->starts, 0) << "not started at construction";
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].url.string(), "wss://api.example.test/v1/realtime");
    EXPECT_EQ(requests[0].headers, (Support::HttpHeaders { { "Authorization", "Bearer ek" } }));
    EXPECT_EQ(requests[0].timeout, std::chrono::seconds(60));
    connection->start();
    connection->start();
    EXPECT_EQ(socket->starts, 1);
}

TEST_F(RealtimeConnectionScriptedTest, ReportsEachFailedSendAndKeepsReceiving)
{
    auto connection = connect();
    connection->start();
    connection->send("{\"type\":\"input_audio_buffer.commit\"}");
    connection->send(std::string("{\"text\":\"\xff\"}"));
    ASSERT_EQ(socket->sent.size(), 2u);
    EXPECT_EQ(socket->sent[1], "{\"text\":\"\uFFFD\"}") << "ill-formed UTF-8 is replaced in text frames";

    socket->completions[0](std::nullopt);
    socket->completions[1](Support::WebSocketError(Support::HttpErrorCode::networkConnectionLost));
    socket->handlers.onMessage(WebSocketMessage { WebSocketMessage::Kind::text, R"({"type":"session.updated"})" });
    drainQueue();
    auto failures = recorder.failures();
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0],
        "ws send: " + Support::WebSocketError(Support::HttpErrorCode::networkConnectionLost).description());
    EXPECT_EQ(recorder.messages(), (std::vector<std::string> { R"({"type":"session.updated"})" }));
}

TEST_F(RealtimeConnectionScriptedTest, IgnoresTheFailureThatItsOwnCloseCauses)
{
    auto connection = connect();
    connection->start();
    connection->close();
    EXPECT_EQ(socket->closeCodes, (std::vector<int> { 1000 }));
    socket->handlers.onMessage(WebSocketMessage { WebSocketMessage::Kind::text, "late" });
    socket->handlers.onClose(
        Support::WebSocketClosure { 1006, "", Support::WebSocketError(Support::HttpErrorCode::cancelled) });
    drainQueue();
    EXPECT_TRUE(recorder.failures().empty());
    EXPECT_TRUE(recorder.messages().empty());
}

TEST_F(RealtimeConnectionScriptedTest, StopsDeliveringOnceReleased)
{
    auto connection = connect();
    connection->start();
    socket->handlers.onMessage(WebSocketMessage { WebSocketMessage::Kind::text, "first" });
    drainQueue();
    connection.reset();
    socket->handlers.onMessage(WebSocketMessage { WebSocketMessage::Kind::text, "after release" });
    socket->handlers.onClose(Support::WebSocketClosure {});
    drainQueue();
    EXPECT_EQ(recorder.messages(), (std::vector<std::string> { "first" }));
    EXPECT_TRUE(recorder.failures().empty());
}

TEST_F(RealtimeConnectionScriptedTest, AppliesAHandlerSetLaterToWhatIsHandledAfterIt)
{
    auto connection = connect();
    connection->start();
    socket->handlers.onMessage(WebSocketMessage { WebSocketMessage::Kind::text, "one" });
    drainQueue();
    std::vector<std::string> later;
    connection->setOnMessage([&](std::string message) { later.push_back(std::move(message)); });
    socket->handlers.onMessage(WebSocketMessage { WebSocketMessage::Kind::text, "two" });
    drainQueue();
    EXPECT_EQ(recorder.messages(), (std::vector<std::string> { "one" }));
    EXPECT_EQ(later, (std::vector<std::string> { "two" }));
}

TEST_F(RealtimeConnectionScriptedTest, NeverOpensAPlainSocketToAnotherMachine)
{
    auto connection = connect("ws://api.example.test/v1/realtime");
    EXPECT_TRUE(requests.empty()) << "the bearer must not travel in the clear";
    connection->send("{}");
    connection->start();
    ASSERT_TRUE(recorder.waitForFailures(1));
    drainQueue();
    auto failures = recorder.failures();
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_TRUE(startsWith(failures[0], "ws receive: ")) << failures[0];
    EXPECT_TRUE(socket->sent.empty());
}

} // namespace

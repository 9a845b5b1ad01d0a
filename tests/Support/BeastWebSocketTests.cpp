#include <Support/BeastWebSocket.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <mutex>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include <Support/LocalWebSocketServer.h>
#include <TestSupport/ScratchFolder.h>

namespace Support {
// Readable failures.
void PrintTo(const WebSocketClosure& closure, std::ostream* out)
{
    *out << "{code " << closure.code << ", reason \"" << closure.reason << "\", error ";
    if (closure.error) {
        *out << closure.error->code() << " \"" << closure.error->description() << "\"}";
    } else {
        *out << "none}";
    }
}
} // namespace Support

using namespace std::chrono_literals;
using Support::BeastWebSocket;
namespace HttpErrorCode = Support::HttpErrorCode;
using Support::WebSocket;
using Support::WebSocketClosure;
using Support::WebSocketError;
using Support::WebSocketMessage;
using Support::WebSocketReceiver;
using Support::WebSocketRequest;
using TestPeers::LocalWebSocketServer;
using TestPeers::TestCertificate;
using TestPeers::WebSocketStep;

namespace {

constexpr auto patience = 10s;

WebSocketMessage text(std::string data)
{
    return WebSocketMessage { .kind = WebSocketMessage::Kind::text, .data = std::move(data) };
}

WebSocketMessage binary(std::string data)
{
    return WebSocketMessage { .kind = WebSocketMessage::Kind::binary, .data = std::move(data) };
}

// A started socket and what it received, read through the blocking receiver.
struct Client {
    WebSocketReceiver receiver;
    std::shared_ptr<WebSocket> socket;

    explicit Client(const WebSocketRequest& request, const BeastWebSocket::Options& options = {})
        : socket(BeastWebSocket::create(request, options))
    {
        socket->start(receiver.handlers());
    }

    explicit Client(const Support::Url& url, const BeastWebSocket::Options& options = {})
        : Client(WebSocketRequest { .url = url, .headers = {}, .timeout = 60s }, options)
    {
    }

    std::optional<WebSocketMessage> nextMessage()
    {
        auto event = receiver.receive({}, patience);
        if (!event || !std::holds_alternative<WebSocketMessage>(*event)) {
            return std::nullopt;
        }
        return std::get<WebSocketMessage>(*event);
    }

    // Skips messages until the closure; a closure of "none" fails the test.
    WebSocketClosure closure()
    {
        for (;;) {
            auto event = receiver.receive({}, patience);
            if (!event) {
                ADD_FAILURE() << "the socket did not close in time";
                return WebSocketClosure { .code = 0, .reason = "none", .error = std::nullopt };
            }
            if (auto* closure = std::get_if<WebSocketClosure>(&*event)) {
                return *closure;
            }
        }
    }
};

// The result of a send, as its completion reports it.
struct SendResult {
    std::promise<std::optional<WebSocketError>> promise;
    std::future<std::optional<WebSocketError>> future = promise.get_future();

    WebSocket::SendCompletion completion()
    {
        return [this](std::optional<WebSocketError> error) { promise.set_value(std::move(error)); };
    }

    std::optional<WebSocketError> wait()
    {
        EXPECT_EQ(future.wait_for(patience), std::future_status::ready);
        return future.get();
    }
};

} // namespace

TEST(BeastWebSocket, RoundTripsTextAndBinaryFramesWithTheUpgradeHeaders)
{
    LocalWebSocketServer server;
    server.onMessage([](const WebSocketMessage& message) {
        return std::vector { message.kind == WebSocketMessage::Kind::text ? WebSocketStep::text("echo:" + message.data)
                                                                          : WebSocketStep::binary(message.data) };
    });
    server.start();

    Client client(WebSocketRequest {
        .url = server.url("/v1/realtime?intent=transcription"),
        .headers = { { "Authorization", "Bearer sk-test" }, { "OpenAI-Beta", "realtime=v1" } },
        .timeout = 60s,
    });
    // Queued before the upgrade has finished: goes out once it has.
    SendResult sent;
    client.socket->sendText(R"({"type":"héllo"})", sent.completion());
    const std::string bytes("\x00\x01\xff\xfe binary", 11);
    client.socket->sendBinary(bytes);

    EXPECT_EQ(sent.wait(), std::nullopt);
    EXPECT_EQ(client.nextMessage(), text(R"(echo:{"type":"héllo"})"));
    EXPECT_EQ(client.nextMessage(), binary(bytes));
    EXPECT_TRUE(client.receiver.isOpen());
    EXPECT_EQ(server.messages(0), (std::vector { text(R"({"type":"héllo"})"), binary(bytes) }));

    const auto upgrades = server.upgrades();
    ASSERT_EQ(upgrades.size(), 1u);
    EXPECT_EQ(upgrades[0].path, "/v1/realtime");
    EXPECT_EQ(upgrades[0].query, "intent=transcription");
    EXPECT_EQ(upgrades[0].headers.value("Authorization"), "Bearer sk-test");
    EXPECT_EQ(upgrades[0].headers.value("OpenAI-Beta"), "realtime=v1");
    EXPECT_EQ(upgrades[0].headers.value("Host"), "127.0.0.1:" + std::to_string(server.port()));
    EXPECT_EQ(client.socket->closure(), std::nullopt);
}

TEST(BeastWebSocket, APauseOfTheServerHoldsOnlyItsOwnConnectionsLaterFramesAndReportsWhenItEnded)
{
    std::atomic<bool> pauseEnded = false;
    std::atomic<bool> heldWritten = false;
    LocalWebSocketServer server;
    server.onMessage([&](const WebSocketMessage& message) {
        if (message.data == "slow") {
            return std::vector { WebSocketStep::text("before"),
                WebSocketStep::pause(3s).then([&] { pauseEnded = true; }),
                WebSocketStep::text("held").then([&] { heldWritten = true; }) };
        }
        return std::vector { WebSocketStep::text("quick") };
    });
    server.start();

    Client slow(server.url("/"));
    slow.socket->sendText("slow");
    EXPECT_EQ(slow.nextMessage(), text("before"));
    // Another connection is answered while the first one's pause runs.
    Client quick(server.url("/"));
    quick.socket->sendText("quick?");
    EXPECT_EQ(quick.nextMessage(), text("quick"));
    EXPECT_FALSE(pauseEnded);
    // The frame after the pause comes once the pause has ended, and its own hook runs after it.
    EXPECT_EQ(slow.nextMessage(), text("held"));
    EXPECT_TRUE(pauseEnded);
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (!heldWritten && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_TRUE(heldWritten);
}

TEST(BeastWebSocket, DeliversTheServersCloseCodeAndReasonAfterItsMessages)
{
    LocalWebSocketServer server;
    server.onConnect({ WebSocketStep::text("last words"), WebSocketStep::close(4001, "session expired") });
    server.start();

    Client client(server.url("/"));

    EXPECT_EQ(client.nextMessage(), text("last words"));
    const auto closure = client.closure();
    EXPECT_EQ(closure, (WebSocketClosure { .code = 4001, .reason = "session expired", .error = std::nullopt }));
    EXPECT_EQ(client.socket->closure(), closure);
    // A send after the end fails through its completion.
    SendResult late;
    client.socket->sendText("too late", late.completion());
    auto error = late.wait();
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->code(), HttpErrorCode::cancelled);
}

TEST(BeastWebSocket, ReportsAConnectionDroppedWithoutACloseFrameAsAbnormal)
{
    LocalWebSocketServer server;
    server.onMessage([](const WebSocketMessage&) { return std::vector { WebSocketStep::drop() }; });
    server.start();

    Client client(server.url("/"));
    client.socket->sendText("anything");

    const auto closure = client.closure();
    EXPECT_EQ(closure.code, Support::WebSocketCloseCode::abnormalClosure);
    ASSERT_TRUE(closure.error.has_value());
    EXPECT_EQ(closure.error->code(), HttpErrorCode::networkConnectionLost);
}

TEST(BeastWebSocket, ClosesWithItsCodeAfterTheFramesQueuedBeforeIt)
{
    LocalWebSocketServer server;
    server.start();

    Client client(server.url("/"));
    SendResult opened;
    client.socket->sendText("first", opened.completion());
    EXPECT_EQ(opened.wait(), std::nullopt);
    client.socket->sendText("second");
    client.socket->close(Support::WebSocketCloseCode::normalClosure, "done");
    client.socket->close(4000, "ignored: already closing");

    // The peer's answer echoes the code (Beast sends no reason back).
    EXPECT_EQ(client.closure(), (WebSocketClosure { .code = 1000, .reason = "", .error = std::nullopt }));
    ASSERT_TRUE(server.waitForEnd(0));
    EXPECT_EQ(server.messages(0), (std::vector { text("first"), text("second") }));
    EXPECT_EQ(server.clientClose(0), std::make_pair(1000, std::string("done")));
}

TEST(BeastWebSocket, GivesUpAConnectionWithoutACloseFrameForCodesThatCannotTravel)
{
    LocalWebSocketServer server;
    server.start();

    Client client(server.url("/"));
    SendResult sent;
    client.socket->sendText("hello", sent.completion());
    EXPECT_EQ(sent.wait(), std::nullopt);
    client.socket->close(Support::WebSocketCloseCode::abnormalClosure);

    EXPECT_EQ(client.closure(),
        (WebSocketClosure {
            .code = Support::WebSocketCloseCode::abnormalClosure, .reason = {}, .error = std::nullopt }));
    ASSERT_TRUE(server.waitForEnd(0));
    EXPECT_EQ(server.clientClose(0), std::nullopt);
}

TEST(BeastWebSocket, DropsTheConnectionWhenThePeerNeverAnswersItsClose)
{
    LocalWebSocketServer server(LocalWebSocketServer::Options { .readMessages = false });
    server.start();

    Client client(server.url("/"), BeastWebSocket::Options { .closeTimeout = 100ms, .extraTrustedCertificates = {} });
    SendResult opened;
    client.socket->sendText("unheard", opened.completion());
    EXPECT_EQ(opened.wait(), std::nullopt);
    client.socket->close();

    const auto closure = client.closure();
    EXPECT_EQ(closure.code, Support::WebSocketCloseCode::abnormalClosure);
    EXPECT_EQ(closure.error, std::nullopt);
    EXPECT_TRUE(server.waitForEnd(0));
}

TEST(BeastWebSocket, AStopRequestEndsABlockedReceiveAndDestroyingTheSocketDropsTheConnection)
{
    LocalWebSocketServer server(LocalWebSocketServer::Options { .readMessages = false });
    server.start();

    auto client = std::make_unique<Client>(server.url("/"));
    ASSERT_TRUE(server.waitForUpgrades(1));

    std::promise<bool> received;
    std::jthread reader([&](std::stop_token stop) { received.set_value(client->receiver.receive(stop).has_value()); });
    reader.request_stop();
    auto result = received.get_future();
    ASSERT_EQ(result.wait_for(patience), std::future_status::ready);
    EXPECT_FALSE(result.get());
    reader.join();

    // The peer never says a word: destruction must not wait for it.
    client.reset();
    EXPECT_TRUE(server.waitForEnd(0));
}

TEST(BeastWebSocket, FailsAtOnceOnAPortWhereNothingListens)
{
    std::uint16_t port = 0;
    {
        LocalWebSocketServer gone;
        gone.start();
        port = gone.port();
    }
    // The opening would be allowed a minute; the refusal must come long before.
    Client client(WebSocketRequest {
        .url = *Support::Url::parse("ws://127.0.0.1:" + std::to_string(port) + "/"), .headers = {}, .timeout = 60s });

    const auto closure = client.closure();
    EXPECT_EQ(closure.code, Support::WebSocketCloseCode::abnormalClosure);
    ASSERT_TRUE(closure.error.has_value());
    EXPECT_EQ(closure.error->code(), HttpErrorCode::cannotConnectToHost);
}

TEST(BeastWebSocket, BoundsTheOpeningByTheRequestTimeout)
{
    struct Case {
        const char* name;
        LocalWebSocketServer::Options server;
        std::chrono::milliseconds timeout;
        bool opens;
    };
    const std::vector<Case> cases {
        { "never answered", { .upgrade = LocalWebSocketServer::Upgrade::neverAnswer }, 100ms, false },
        { "answered after the timeout", { .handshakeDelay = 5s }, 100ms, false },
        { "answered after a short delay", { .handshakeDelay = 50ms }, 10s, true },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        LocalWebSocketServer server(testCase.server);
        server.start();
        Client client(WebSocketRequest { .url = server.url("/"), .headers = {}, .timeout = testCase.timeout });
        if (testCase.opens) {
            client.socket->sendText("ping");
            ASSERT_TRUE(server.waitForMessages(0, 1));
            EXPECT_TRUE(client.receiver.isOpen());
            continue;
        }
        const auto closure = client.closure();
        EXPECT_FALSE(client.receiver.isOpen());
        ASSERT_TRUE(closure.error.has_value());
        EXPECT_EQ(closure.error->code(), HttpErrorCode::timedOut);
    }
}

TEST(BeastWebSocket, AbandonsAnOpeningWhenClosedWhileConnecting)
{
    LocalWebSocketServer server(
        LocalWebSocketServer::Options { .upgrade = LocalWebSocketServer::Upgrade::neverAnswer });
    server.start();

    Client client(server.url("/"));
    SendResult queued;
    client.socket->sendText("never sent", queued.completion());
    ASSERT_TRUE(server.waitForConnections(1));
    client.socket->close();

    const auto closure = client.closure();
    ASSERT_TRUE(closure.error.has_value());
    EXPECT_EQ(closure.error->code(), HttpErrorCode::cancelled);
    auto error = queued.wait();
    ASSERT_TRUE(error.has_value());
}

TEST(BeastWebSocket, ReportsADeclinedUpgradeWithItsStatus)
{
    LocalWebSocketServer server(
        LocalWebSocketServer::Options { .upgrade = LocalWebSocketServer::Upgrade::decline, .declineStatus = 401 });
    server.start();

    Client client(server.url("/v1/realtime"));

    const auto closure = client.closure();
    ASSERT_TRUE(closure.error.has_value());
    EXPECT_EQ(closure.error->code(), HttpErrorCode::badServerResponse);
    EXPECT_EQ(closure.error->httpStatus(), 401);
}

TEST(BeastWebSocket, VerifiesTheServersCertificateAndHostName)
{
    const TestSupport::ScratchFolder folder("ws");
    struct Case {
        const char* name;
        std::vector<std::string> certificateNames;
        bool trusted;
        const char* host;
        std::optional<std::string> failure;
    };
    const std::vector<Case> cases {
        { "self-signed, not trusted", { "DNS:localhost", "IP:127.0.0.1" }, false, "127.0.0.1",
            "The server's certificate is not trusted (self-signed certificate)." },
        { "trusted, for another host", { "DNS:other.example" }, true, "127.0.0.1",
            "The server's certificate does not match its host name." },
        { "trusted, by address", { "IP:127.0.0.1" }, true, "127.0.0.1", std::nullopt },
        { "trusted, by name (with SNI)", { "DNS:localhost" }, true, "localhost", std::nullopt },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const auto certificate = TestCertificate::selfSigned(testCase.certificateNames);
        const auto certificateFile = folder.path() / "peer.pem";
        certificate.writeCertificate(certificateFile);
        LocalWebSocketServer server(LocalWebSocketServer::Options { .tls = certificate });
        server.onMessage(
            [](const WebSocketMessage& message) { return std::vector { WebSocketStep::text(message.data) }; });
        server.start();

        BeastWebSocket::Options options;
        if (testCase.trusted) {
            options.extraTrustedCertificates = certificateFile;
        }
        const auto url = *Support::Url::parse(
            std::string("wss://") + testCase.host + ":" + std::to_string(server.port()) + "/secure");
        Client client(
            WebSocketRequest { .url = url, .headers = { { "Authorization", "Bearer k" } }, .timeout = 10s }, options);
        client.socket->sendText("over tls");

        if (!testCase.failure) {
            EXPECT_EQ(client.nextMessage(), text("over tls"));
            ASSERT_EQ(server.upgrades().size(), 1u);
            EXPECT_EQ(server.upgrades()[0].headers.value("Authorization"), "Bearer k");
            // SNI names a host, never an address.
            EXPECT_EQ(server.upgrades()[0].serverName,
                std::string(testCase.host) == "localhost" ? std::optional<std::string>("localhost") : std::nullopt);
            continue;
        }
        const auto closure = client.closure();
        ASSERT_TRUE(closure.error.has_value());
        EXPECT_EQ(closure.error->code(), HttpErrorCode::secureConnectionFailed);
        EXPECT_EQ(closure.error->description(), *testCase.failure);
        EXPECT_TRUE(server.upgrades().empty());
    }
}

TEST(BeastWebSocket, RefusesRequestsItMustNotSendBeforeConnecting)
{
    struct Case {
        const char* url;
        Support::HttpHeaders headers;
        std::optional<int> refusal;
    };
    const std::vector<Case> cases {
        { "ws://api.example.com/v1/realtime", { { "Authorization", "Bearer sk-secret" } },
            Support::WebSocketErrorCode::insecureConnection },
        { "ws://10.0.0.8:8080/", { { "authorization", "Bearer sk-secret" } },
            Support::WebSocketErrorCode::insecureConnection },
        { "https://api.example.com/v1/realtime", {}, HttpErrorCode::unsupportedURL },
        { "wss://api.example.com/v1/realtime", { { "Authorization", "Bearer sk-secret" } }, std::nullopt },
        { "ws://localhost:9/", { { "Authorization", "Bearer sk-secret" } }, std::nullopt },
        { "ws://[::1]:9/", { { "Authorization", "Bearer sk-secret" } }, std::nullopt },
        { "ws://stt.example.com/", {}, std::nullopt },
    };
    auto factory = BeastWebSocket::factory();
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.url);
        const WebSocketRequest request {
            .url = *Support::Url::parse(testCase.url), .headers = testCase.headers, .timeout = 1s
        };
        if (!testCase.refusal) {
            // Made, never started: nothing goes out.
            EXPECT_NE(factory(request), nullptr);
            continue;
        }
        try {
            factory(request);
            ADD_FAILURE() << "not refused";
        } catch (const WebSocketError& error) {
            EXPECT_EQ(error.code(), *testCase.refusal);
            EXPECT_EQ(std::string(error.what()).find("sk-secret"), std::string::npos);
        }
    }
    EXPECT_THROW(factory(WebSocketRequest { .url = *Support::Url::parse("wss://api.example.com/"),
                     .headers = { { "X-Injected", "a\r\nHost: evil" } },
                     .timeout = 1s }),
        std::invalid_argument);
}

namespace {

// The pongs a socket received, in order.
struct Pongs {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> payloads;

    std::function<void(std::string)> handler()
    {
        return [this](std::string payload) {
            {
                std::lock_guard lock(mutex);
                payloads.push_back(std::move(payload));
            }
            changed.notify_all();
        };
    }

    bool waitFor(std::size_t count, std::chrono::milliseconds limit)
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, limit, [&] { return payloads.size() >= count; });
    }
};

// A started socket whose pongs are counted beside what the receiver takes.
struct PingingClient {
    WebSocketReceiver receiver;
    Pongs pongs;
    std::shared_ptr<WebSocket> socket;

    explicit PingingClient(const Support::Url& url)
        : socket(BeastWebSocket::create(WebSocketRequest { .url = url, .headers = {}, .timeout = 60s }))
    {
        auto handlers = receiver.handlers();
        handlers.onPong = pongs.handler();
        socket->start(std::move(handlers));
    }
};

} // namespace

// A factory reads its trusted certificates when its first wss socket is made, not when it is
// made itself (that is on the UI thread at launch); a file it could not read fails that socket
// only, and a later socket reads it again.
TEST(BeastWebSocket, AFactoryReadsItsTrustedCertificatesWithItsFirstSecureSocket)
{
    TestSupport::ScratchFolder folder("ws-trust");
    const auto certificateFile = folder.path() / "later.pem";
    const auto factory
        = BeastWebSocket::factory(BeastWebSocket::Options { .extraTrustedCertificates = certificateFile });
    const auto request
        = [](const char* url) { return WebSocketRequest { .url = *Support::Url::parse(url), .timeout = 1s }; };

    EXPECT_NE(factory(request("ws://127.0.0.1:9/")), nullptr);
    try {
        factory(request("wss://127.0.0.1:9/"));
        ADD_FAILURE() << "a secure socket was made without its trusted certificates";
    } catch (const WebSocketError& error) {
        EXPECT_EQ(error.code(), HttpErrorCode::secureConnectionFailed);
    }
    TestCertificate::selfSigned().writeCertificate(certificateFile);
    EXPECT_NE(factory(request("wss://127.0.0.1:9/")), nullptr);
}

TEST(BeastWebSocket, HandsThePeersAnswerToEachPingToOnPong)
{
    LocalWebSocketServer server;
    server.onConnect({ WebSocketStep::text("hello") });
    server.start();
    PingingClient client(server.url("/"));
    ASSERT_TRUE(client.receiver.receive({}, patience).has_value()); // open

    SendResult first;
    client.socket->ping("one", first.completion());
    client.socket->ping(std::string(200, 'x')); // cut to what a control frame holds
    EXPECT_EQ(first.wait(), std::nullopt);
    ASSERT_TRUE(client.pongs.waitFor(2, patience));
    std::lock_guard lock(client.pongs.mutex);
    EXPECT_EQ(client.pongs.payloads, (std::vector<std::string> { "one", std::string(125, 'x') }));
}

TEST(BeastWebSocket, APingAfterTheCloseFailsThroughItsCompletion)
{
    LocalWebSocketServer server;
    server.start();
    PingingClient client(server.url("/"));
    client.socket->close();
    SendResult late;
    client.socket->ping("late", late.completion());
    auto error = late.wait();
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->code(), HttpErrorCode::cancelled);
}

TEST(BeastWebSocket, NoticesEveryWayAPeerEndsAnIdleConnectionWithoutSendingAnything)
{
    using IdleEnd = LocalWebSocketServer::IdleEnd;
    struct Case {
        IdleEnd end;
        int code;
        std::optional<int> error;
    } cases[] = {
        { IdleEnd::closeFrame, Support::WebSocketCloseCode::goingAway, std::nullopt },
        { IdleEnd::reset, Support::WebSocketCloseCode::abnormalClosure, HttpErrorCode::networkConnectionLost },
        { IdleEnd::endOfStream, Support::WebSocketCloseCode::abnormalClosure, HttpErrorCode::networkConnectionLost },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.end));
        LocalWebSocketServer server(LocalWebSocketServer::Options { .idleLimit = 100ms, .idleEnd = c.end });
        server.start();
        Client client(server.url("/"));
        const auto closure = client.closure();
        EXPECT_EQ(closure.code, c.code);
        EXPECT_EQ(closure.error ? std::optional(closure.error->code()) : std::nullopt, c.error);
        EXPECT_EQ(server.idleEnded(), std::vector<std::size_t> { 0 });
    }
}

TEST(BeastWebSocket, APeerThatFellSilentLeavesItsPingUnansweredAndTheConnectionOpen)
{
    LocalWebSocketServer server(
        LocalWebSocketServer::Options { .idleLimit = 50ms, .idleEnd = LocalWebSocketServer::IdleEnd::silence });
    server.start();
    PingingClient client(server.url("/"));
    ASSERT_TRUE(server.waitForIdleEnds(1));
    SendResult written;
    client.socket->ping("anyone?", written.completion());
    EXPECT_EQ(written.wait(), std::nullopt);
    // A live peer on this machine answers within a millisecond.
    EXPECT_FALSE(client.pongs.waitFor(1, 300ms));
    EXPECT_EQ(client.socket->closure(), std::nullopt);
}

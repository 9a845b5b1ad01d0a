#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <Support/Http.h>
#include <Support/TestCertificate.h>
#include <Support/Url.h>
#include <Support/WebSocket.h>

namespace TestPeers {

// One thing the server does on a connection: send a frame, close with a code, drop the TCP
// connection without a close frame, or wait before the steps after it (a service that takes its
// time to answer). Each connection runs its steps in order; a pause holds only its own.
struct WebSocketStep {
    enum class Kind { text, binary, close, drop, pause };

    Kind kind = Kind::text;
    // The payload, or the close reason.
    std::string data;
    int code = Support::WebSocketCloseCode::normalClosure;
    // How long a pause waits.
    std::chrono::milliseconds wait { 0 };
    // Runs on the server thread once a text or binary frame has been written, or a pause has
    // ended; a peer that reports when it answered stamps its time here.
    std::function<void()> done;

    static WebSocketStep text(std::string text) { return { Kind::text, std::move(text), 0 }; }
    static WebSocketStep binary(std::string bytes) { return { Kind::binary, std::move(bytes), 0 }; }
    static WebSocketStep close(int code, std::string reason = {}) { return { Kind::close, std::move(reason), code }; }
    static WebSocketStep drop() { return { Kind::drop, {}, 0 }; }
    static WebSocketStep pause(std::chrono::milliseconds wait) { return { Kind::pause, {}, 0, wait }; }
    // This step, with `done` to run after it.
    WebSocketStep then(std::function<void()> after) &&
    {
        done = std::move(after);
        return std::move(*this);
    }
};

// A real websocket server on 127.0.0.1 and an ephemeral port, for suites that run their client
// code against the real BeastWebSocket. It serves on a thread of its own; every upgrade request
// and every message it receives is recorded. What it answers is scripted:
//
//     LocalWebSocketServer server;
//     server.onMessage([](const Support::WebSocketMessage& message) {
//         return std::vector {WebSocketStep::text(R"({"type":"session.created"})")};
//     });
//     server.start();
//     ... client connects to server.url("/v1/realtime?intent=transcription") ...
//     EXPECT_EQ(server.upgrades().at(0).headers.value("Authorization"), "Bearer k");
//
// Connections are numbered from 0 in the order they were accepted. With `onHttp` the same port
// also answers plain HTTP requests (a service whose REST routes and realtime socket share an
// address); those connections are numbered too, but record no upgrade.
class LocalWebSocketServer {
public:
    enum class Upgrade {
        accept,
        // Answer the upgrade with `declineStatus` and close.
        decline,
        // Accept the TCP connection (and TLS), then never answer the upgrade.
        neverAnswer,
    };

    // How the server ends a connection that has been idle for `idleLimit`.
    enum class IdleEnd {
        // A close frame with code 1001 ("going away"), the handshake completed.
        closeFrame,
        // A TCP reset, no close frame.
        reset,
        // The end of the stream (a TCP FIN), no close frame.
        endOfStream,
        // Nothing at all: the server stops reading and writing and keeps the connection open,
        // as a peer does that vanished behind a NAT or proxy. Pings go unanswered.
        silence,
    };

    struct Options {
        // Serve wss with this certificate instead of ws.
        std::optional<TestCertificate> tls;
        Upgrade upgrade = Upgrade::accept;
        int declineStatus = 401;
        // How long the server sits on a received upgrade request before answering it.
        std::chrono::milliseconds handshakeDelay { 0 };
        // When false the server reads no frames after the upgrade: client messages and close
        // frames go unanswered and unrecorded; only the end of the connection is noticed.
        bool readMessages = true;
        // The port to listen on; 0 for a free one. A service that comes back on the address its
        // clients know asks for the port it had.
        std::uint16_t port = 0;
        // Ends every upgraded connection that has received no message for this long (pings do
        // not count), the way `idleEnd` says; none keeps idle connections open.
        std::optional<std::chrono::milliseconds> idleLimit;
        IdleEnd idleEnd = IdleEnd::closeFrame;
        // Ends at most this many connections for idleness; later ones stay open however idle.
        std::size_t idleEndsAtMost = std::numeric_limits<std::size_t>::max();
    };

    struct UpgradeRequest {
        // The request target as sent: the path with its query.
        std::string target;
        std::string path;
        // The text after "?", empty when none.
        std::string query;
        Support::HttpHeaders headers;
        // The host name the client gave in the TLS handshake (SNI), if any.
        std::optional<std::string> serverName;
        // The number of the connection it came on.
        std::size_t connection = 0;
    };

    // A plain HTTP request (one that asks for no websocket upgrade).
    struct HttpRequest {
        std::string method;
        std::string target;
        std::string path;
        Support::HttpHeaders headers;
        std::string body;
    };

    struct HttpReply {
        // What becomes of the request: answered, its connection closed before any reply, or
        // left unanswered (the connection stays open until the client or `stop` ends it).
        enum class Delivery { answer, drop, never };

        int status = 404;
        std::string contentType = "text/plain";
        std::string body;
        Delivery delivery = Delivery::answer;
    };

    // Answers one plain HTTP request; runs on the server thread. The connection is kept alive
    // for the next request when the client asks for that.
    using HttpHandler = std::function<HttpReply(const HttpRequest&)>;

    // The steps to run for one received message; empty for none. Runs on the server thread.
    using MessageHandler = std::function<std::vector<WebSocketStep>(const Support::WebSocketMessage&)>;
    // The same, told the number of the connection the message came on (a peer that keeps state per
    // connection, or answers other connections with `send`).
    using ConnectionMessageHandler
        = std::function<std::vector<WebSocketStep>(std::size_t connection, const Support::WebSocketMessage&)>;

    LocalWebSocketServer();
    explicit LocalWebSocketServer(Options options);
    ~LocalWebSocketServer();
    LocalWebSocketServer(const LocalWebSocketServer&) = delete;
    LocalWebSocketServer& operator=(const LocalWebSocketServer&) = delete;

    // Steps run on every connection right after its upgrade. Call before start().
    void onConnect(std::vector<WebSocketStep> steps);
    // The script for received messages. Call before start().
    void onMessage(MessageHandler handler);
    void onMessage(ConnectionMessageHandler handler);
    // Called once, on the server thread, when an upgraded connection ends (closed, dropped or
    // broken). Call before start().
    void onEnd(std::function<void(std::size_t connection)> handler);
    // Serves plain HTTP requests beside the upgrades. Call before start(). Without it every
    // request is taken for an upgrade.
    void onHttp(HttpHandler handler);

    // Binds 127.0.0.1 on a free port and serves. Throws when it cannot bind.
    void start();
    // Drops every connection and waits for the server thread. Idempotent.
    void stop();

    std::uint16_t port() const { return port_; }
    // "ws://127.0.0.1:<port>" (or wss) followed by the path and query given.
    Support::Url url(std::string_view pathAndQuery = "/") const;

    // Runs the steps on an upgraded connection, after the steps queued before them.
    void send(std::size_t connection, std::vector<WebSocketStep> steps);

    std::size_t connectionCount() const;
    std::vector<UpgradeRequest> upgrades() const;
    std::vector<Support::WebSocketMessage> messages(std::size_t connection) const;
    // The code and reason of the client's close frame on that connection, once received.
    std::optional<std::pair<int, std::string>> clientClose(std::size_t connection) const;
    // Whether that connection has ended (closed, dropped or broken).
    bool hasEnded(std::size_t connection) const;

    // Bounded waits; each returns whether the condition was met within the limit.
    bool waitForConnections(std::size_t count, std::chrono::milliseconds limit = std::chrono::seconds(10)) const;
    bool waitForUpgrades(std::size_t count, std::chrono::milliseconds limit = std::chrono::seconds(10)) const;
    bool waitForMessages(
        std::size_t connection, std::size_t count, std::chrono::milliseconds limit = std::chrono::seconds(10)) const;
    bool waitForEnd(std::size_t connection, std::chrono::milliseconds limit = std::chrono::seconds(10)) const;
    // The connections ended for idleness, in that order.
    std::vector<std::size_t> idleEnded() const;
    bool waitForIdleEnds(std::size_t count, std::chrono::milliseconds limit = std::chrono::seconds(10)) const;

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
    std::uint16_t port_ = 0;
    bool secure_ = false;
};

} // namespace TestPeers

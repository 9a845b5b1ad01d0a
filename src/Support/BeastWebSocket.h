#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <thread>

#include <Support/WebSocket.h>

namespace Support {

// The real websocket client on Boost.Beast: ws and wss, one reader thread per socket (started
// by start(), joined by the destructor), the contract of WebSocket.
//
// wss verifies the server's certificate against the system's trusted authorities and its host
// name (or IP address), and names the host in the TLS handshake (SNI). Opening is bounded by
// the request's timeout; an open socket has no idle limit. Nothing of a request or a message
// (address, header fields, payloads) is ever logged or put into an error.
class BeastWebSocket final : public WebSocket {
public:
    struct Options {
        // How long a close handshake we started may wait for the peer's answer before the
        // connection is dropped.
        std::chrono::milliseconds closeTimeout = std::chrono::seconds(3);
        // For tests only: a PEM file of certificate authorities trusted besides the system's,
        // so that a local peer with a certificate of its own can be reached over wss.
        std::optional<std::filesystem::path> extraTrustedCertificates;
    };

    // A socket for the request, not yet started. Throws WebSocketError as WebSocketFactory
    // says, WebSocketError secureConnectionFailed when extraTrustedCertificates cannot be
    // read, and std::invalid_argument for a header field whose name or value holds a line break.
    static std::shared_ptr<BeastWebSocket> create(const WebSocketRequest& request, const Options& options);
    static std::shared_ptr<BeastWebSocket> create(const WebSocketRequest& request);

    // The factory handed to clients. Its sockets share one TLS configuration, made with the first
    // wss socket (the trusted authorities are read once, and not by the caller of factory());
    // that socket throws as create() does when extraTrustedCertificates cannot be read.
    static WebSocketFactory factory(Options options);
    static WebSocketFactory factory();

    // Drops a connection that is still open (no close frame) and stops the reader thread.
    ~BeastWebSocket() override;
    BeastWebSocket(const BeastWebSocket&) = delete;
    BeastWebSocket& operator=(const BeastWebSocket&) = delete;

    void start(Handlers handlers) override;
    void sendText(std::string text, SendCompletion completion = {}) override;
    void sendBinary(std::string bytes, SendCompletion completion = {}) override;
    void ping(std::string payload = {}, SendCompletion completion = {}) override;
    void close(int code = WebSocketCloseCode::normalClosure, std::string reason = {}) override;
    std::optional<WebSocketClosure> closure() const override;

    // Opaque outside the implementation: the shared TLS configuration of a factory's sockets,
    // and the reader thread's side of one socket.
    struct TlsConfiguration;
    class Session;

private:
    explicit BeastWebSocket(std::shared_ptr<Session> session);

    std::shared_ptr<Session> session_;
    std::atomic<bool> started_ { false };
    std::thread thread_;
};

} // namespace Support

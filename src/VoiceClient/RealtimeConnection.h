#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Support/SerialQueue.h"
#include "Support/Url.h"
#include "Support/WebSocket.h"

namespace VoiceClient {

// One websocket to the speech API's realtime endpoint, opened with a bearer credential. It
// hands on every received message as bytes and reports failures as a short reason text
// ("ws receive: …", "ws send: …"); it never throws. Held by std::shared_ptr, so that the
// session pool can be given another implementation (an in-memory one in tests).
//
// Lifecycle: created (not connecting) → start() → open → failed (a receive failure was
// reported once; nothing more arrives) or closed (close(); nothing more is reported, not even
// the failure the closing itself causes). Closing twice, or closing a failed connection, is
// harmless.
//
// Threading: start(), send() and close() may be called from any thread and never wait for the
// network. The handlers run on the connection's own serial queue, one call at a time, in arrival
// order. Set both before start(); a handler set later applies to what is handled after it.
class RealtimeConnection {
public:
    // The bytes of one received message (a text frame's UTF-8, a binary frame unchanged).
    using MessageHandler = std::function<void(std::string message)>;
    using FailureHandler = std::function<void(std::string reason)>;

    virtual ~RealtimeConnection() = default;

    virtual MessageHandler onMessage() const = 0;
    virtual void setOnMessage(MessageHandler handler) = 0;
    virtual FailureHandler onFailure() const = 0;
    virtual void setOnFailure(FailureHandler handler) = 0;

    // Opens the socket and starts receiving. A second call is ignored.
    virtual void start() = 0;
    // Sends one message as a text frame. Not queued, retried or acknowledged here: a failure
    // comes back through the failure handler.
    virtual void send(std::string message) = 0;
    // Asks the server to show it is still there (a websocket ping). `onAnswer` runs once on
    // the connection's queue when its answer arrives; a connection that is dead, closed, or
    // whose server has silently gone never calls it, so the caller bounds its wait.
    virtual void ping(std::function<void()> onAnswer) = 0;
    // Closes the socket normally (code 1000).
    virtual void close() = 0;
};

// Opens a connection with the given bearer (the session pool's `connect`).
using RealtimeConnectionFactory = std::function<std::shared_ptr<RealtimeConnection>(const std::string& bearer)>;

// How a WebSocketRealtimeConnection is opened.
struct RealtimeConnectionOptions {
    // Bounds the opening (connect, TLS and upgrade); an open socket has no idle limit.
    std::chrono::milliseconds openTimeout = std::chrono::seconds(60);
    // The serial queue its messages and failures are handled on; none makes one of its own,
    // labelled "corvelle.realtime.pool.conn". Tests pass theirs to wait for it.
    std::shared_ptr<Support::SerialQueue> queue;
};

// The real connection, on a Support::WebSocket: a request for the address with the header
// "Authorization" = "Bearer " + bearer and nothing else of its own, bounded by `openTimeout`
// while opening. Received messages and failures are handled on a serial queue of its own.
// The bearer goes only to wss or loopback addresses: for any other address no socket is made,
// and start() reports the failure.
//
// Releasing the connection drops its socket at once and stops every delivery, including those
// already on their way.
class WebSocketRealtimeConnection final : public RealtimeConnection,
                                          public std::enable_shared_from_this<WebSocketRealtimeConnection> {
public:
    // Makes the socket (not yet started). Never throws: a socket the factory refuses to make
    // is reported as a failure by start().
    static std::shared_ptr<WebSocketRealtimeConnection> create(Support::WebSocketFactory factory,
        const Support::Url& url, const std::string& bearer, RealtimeConnectionOptions options = {});

    // A factory of connections to `url` for the session pool.
    static RealtimeConnectionFactory factory(Support::WebSocketFactory sockets, Support::Url url,
        std::chrono::milliseconds openTimeout = std::chrono::seconds(60));

    ~WebSocketRealtimeConnection() override;
    WebSocketRealtimeConnection(const WebSocketRealtimeConnection&) = delete;
    WebSocketRealtimeConnection& operator=(const WebSocketRealtimeConnection&) = delete;

    MessageHandler onMessage() const override;
    void setOnMessage(MessageHandler handler) override;
    FailureHandler onFailure() const override;
    void setOnFailure(FailureHandler handler) override;

    void start() override;
    void send(std::string message) override;
    void ping(std::function<void()> onAnswer) override;
    void close() override;

private:
    struct Private { };

public:
    WebSocketRealtimeConnection(Private, std::shared_ptr<Support::SerialQueue> queue,
        std::shared_ptr<Support::WebSocket> socket, std::optional<Support::WebSocketError> openError);

private:
    // On the queue.
    void deliver(std::string message);
    void reportReceiveFailure(const std::string& reason);
    void reportSendFailure(const std::string& reason);
    void reportFailure(const std::string& reason);
    void answerPings();

    const std::shared_ptr<Support::SerialQueue> queue_;
    const std::shared_ptr<Support::WebSocket> socket_;
    // Why no socket could be made; reported by start().
    const std::optional<Support::WebSocketError> openError_;

    mutable std::mutex handlersMutex_;
    MessageHandler onMessage_;
    FailureHandler onFailure_;
    // Pings sent and not yet answered; one pong answers them all.
    std::vector<std::function<void()>> pingAnswers_;

    std::atomic<bool> started_ = false;
    // Touched only on the queue.
    bool closed_ = false;
    bool dead_ = false;
};

} // namespace VoiceClient

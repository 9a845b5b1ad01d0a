#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "Support/Url.h"
#include "Support/WebSocket.h"

namespace ChannelsKit {

// The realtime client's socket: one connection, read one message at a time.
class RealtimeSocket {
public:
    using Completion = std::function<void(std::optional<Support::WebSocketError>)>;
    // The next message's text, or the error that ended the socket.
    using Received = std::variant<std::string, Support::WebSocketError>;

    virtual ~RealtimeSocket() = default;
    virtual void connect() = 0;
    // Sends one text frame; the completion tells that send's error, or none.
    virtual void send(std::string text, Completion completion) = 0;
    // Calls `handler` once, with the next message or with the socket's end.
    virtual void receive(std::function<void(Received)> handler) = 0;
    // Closes with 1000 and lets the connection go.
    virtual void close() = 0;
};

using RealtimeSocketFactory = std::function<std::shared_ptr<RealtimeSocket>(const Support::Url& url)>;

// What a server may make a realtime socket hold: one message of `maxMessageBytes`, and messages
// received but not yet asked for up to `maxQueuedMessages` and `maxQueuedBytes`.
struct RealtimeSocketLimits {
    std::size_t maxMessageBytes = 2 * 1024 * 1024;
    std::size_t maxQueuedMessages = 256;
    std::size_t maxQueuedBytes = 8 * 1024 * 1024;
};

// RealtimeSocket over Support::WebSocket. A binary message reads as UTF-8, a bad byte as U+FFFD.
// Handlers run on the socket's reader thread; the client re-posts them to its own queue.
//
// A longer message ends the socket. A server that sends faster than the client reads, past the
// queue's limits, loses the connection: the queue is emptied, the socket dropped, and the next
// `receive` gets the error dataLengthExceedsMaximum, which the client treats as any other failure
// (reconnect, then give up).
class WebSocketRealtimeSocket final : public RealtimeSocket {
public:
    using Limits = RealtimeSocketLimits;

    WebSocketRealtimeSocket(Support::Url url, Support::WebSocketFactory factory, Limits limits = {});
    ~WebSocketRealtimeSocket() override;

    // Sockets over `factory` (BeastWebSocket's by default).
    static RealtimeSocketFactory factory(Support::WebSocketFactory factory = nullptr, Limits limits = {});

    void connect() override;
    void send(std::string text, Completion completion) override;
    void receive(std::function<void(Received)> handler) override;
    void close() override;

private:
    struct Shared;
    Support::Url url_;
    Support::WebSocketFactory factory_;
    Limits limits_;
    std::shared_ptr<Shared> shared_;
    std::shared_ptr<Support::WebSocket> socket_;
};

} // namespace ChannelsKit

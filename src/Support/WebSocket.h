#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <variant>

#include <Support/BlockingQueue.h>
#include <Support/Http.h>
#include <Support/Url.h>

namespace Support {

// Close codes callers send and compare (RFC 6455, section 7.4).
namespace WebSocketCloseCode {
inline constexpr int normalClosure = 1000;
inline constexpr int goingAway = 1001;
inline constexpr int protocolError = 1002;
inline constexpr int unsupportedData = 1003;
// Never travels in a close frame: the peer's close frame carried no code.
inline constexpr int noStatusReceived = 1005;
// Never travels in a close frame: the connection ended without a close handshake.
inline constexpr int abnormalClosure = 1006;
inline constexpr int invalidFramePayloadData = 1007;
inline constexpr int policyViolation = 1008;
inline constexpr int messageTooBig = 1009;
inline constexpr int internalServerError = 1011;
} // namespace WebSocketCloseCode

// Codes of websocket failures: the transport codes of Http.h where the meaning is the same
// (timed out, cannot connect, connection lost, TLS failure, bad reply to the upgrade,
// cancelled), plus the one below.
namespace WebSocketErrorCode {
// The address is ws:// to another machine while the request carries credentials: keys and
// tokens go only over wss, or to this machine.
inline constexpr int insecureConnection = -1022;
} // namespace WebSocketErrorCode

// A websocket that could not be opened, or that failed. `code` is one of HttpErrorCode or
// WebSocketErrorCode; the description is a sentence for people and for log lines ("ws receive:
// " + description). Neither ever holds the address, a header or a message. `httpStatus` is the
// status of a reply that declined the upgrade (401 for a bad key, for instance), else none.
class WebSocketError : public std::exception {
public:
    explicit WebSocketError(int code);
    WebSocketError(int code, std::string description, std::optional<int> httpStatus = std::nullopt);

    int code() const { return code_; }
    const std::string& description() const { return description_; }
    const std::optional<int>& httpStatus() const { return httpStatus_; }
    const char* what() const noexcept override { return description_.c_str(); }

    // The standard sentence for a code.
    static std::string describe(int code);

    bool operator==(const WebSocketError& other) const
    {
        return code_ == other.code_ && description_ == other.description_ && httpStatus_ == other.httpStatus_;
    }

private:
    int code_;
    std::string description_;
    std::optional<int> httpStatus_;
};

// What a socket is opened with. `timeout` bounds the whole opening (name lookup, TCP connect,
// TLS handshake and the HTTP upgrade); an open socket has no idle limit. Every header field is
// sent on the upgrade request as given (an "Authorization" bearer, for instance); the
// websocket fields of the upgrade itself are the socket's own. `maxMessageBytes` bounds one
// received message: a longer one is not read past the bound, and it ends the socket with close
// code messageTooBig and the error dataLengthExceedsMaximum.
struct WebSocketRequest {
    Url url;
    HttpHeaders headers;
    std::chrono::milliseconds timeout = std::chrono::seconds(60);
    std::size_t maxMessageBytes = defaultMaxResponseBodyBytes;

    bool operator==(const WebSocketRequest&) const = default;
};

// One whole message as received (frames of a fragmented message are joined).
struct WebSocketMessage {
    enum class Kind { text, binary };

    Kind kind = Kind::text;
    // The text in UTF-8, or the binary payload, unchanged.
    std::string data;

    bool operator==(const WebSocketMessage&) const = default;
};

// How a socket ended.
struct WebSocketClosure {
    // The code of the peer's close frame (noStatusReceived when it carried none), or
    // abnormalClosure when the connection ended without receiving one: it failed to open, broke,
    // was dropped by the peer, or was ended by us without a close frame.
    int code = WebSocketCloseCode::abnormalClosure;
    // The reason text of the peer's close frame, else empty.
    std::string reason;
    // Set when the socket ended by failure (opening failed, the connection broke or timed out,
    // a protocol violation); empty for a close handshake, from either side, and for a local
    // close without a frame.
    std::optional<WebSocketError> error;

    bool operator==(const WebSocketClosure&) const = default;
};

// One websocket client connection, held by std::shared_ptr.
//
// Threading: every member may be called from any thread and never waits for the network.
// The socket has a thread of its own (the reader thread) that connects, reads and writes; it
// calls the handlers given to start() there, one call at a time and in order, so a handler
// never runs concurrently with another handler of the same socket. Handlers should hand the
// event to their owner's queue and return; they may call any member of this socket (close()
// included). A handler must not wait for work that may itself be waiting to destroy this
// socket. After the socket is destroyed no handler is called any more.
//
// Lifecycle: created (by a WebSocketFactory, not yet connecting) → start() → connecting →
// open → closing → closed. `onClose` is called exactly once, last, unless the socket is
// destroyed first; destroying a socket that is still open drops the connection at once.
class WebSocket {
public:
    struct Handlers {
        // The upgrade succeeded; queued messages are being sent.
        std::function<void()> onOpen;
        // One whole message, in arrival order.
        std::function<void(WebSocketMessage)> onMessage;
        // The end, with the peer's close code or the failure.
        std::function<void(const WebSocketClosure&)> onClose;
        // A pong frame from the peer, with its payload: the answer to a ping(), or one the peer
        // sent unasked.
        std::function<void(std::string payload)> onPong;
    };

    // Called once a send has been written to the connection (an empty optional) or has failed
    // (the socket closed before it went out, or the write failed). Runs on the reader thread.
    using SendCompletion = std::function<void(std::optional<WebSocketError>)>;

    virtual ~WebSocket() = default;

    // Starts connecting; returns at once. Empty handlers are skipped. A second call is ignored.
    virtual void start(Handlers handlers) = 0;

    // Queues one text frame (UTF-8: the caller makes sure of it) or one binary frame. Frames
    // go out in the order queued, also when queued before the socket is open. After close()
    // or the end of the socket, a send fails through its completion.
    virtual void sendText(std::string text, SendCompletion completion = {}) = 0;
    virtual void sendBinary(std::string bytes, SendCompletion completion = {}) = 0;

    // Queues one ping frame (a payload of at most 125 bytes; a longer one is cut) in order
    // with the other frames. The peer's answer comes to `onPong`; a peer that is gone never
    // answers, so the caller bounds its wait. The completion says whether the ping was written.
    // Pings from the peer are answered by the socket itself.
    virtual void ping(std::string payload = {}, SendCompletion completion = {}) = 0;

    // Closes after the frames queued before it. A code that may travel in a close frame
    // (1000–1003, 1007–1014, 3000–4999) starts the close handshake: the frame with the code and
    // reason (cut to 123 bytes) goes out, and the connection ends when the peer answers or after
    // a short bound. Any other code (abnormalClosure, for a connection to be given up) drops
    // the connection at once without a frame. While still connecting, the opening is abandoned.
    // Later calls are ignored.
    virtual void close(int code = WebSocketCloseCode::normalClosure, std::string reason = {}) = 0;

    // How the socket ended, once `onClose` has been called (also from inside it); else none.
    virtual std::optional<WebSocketClosure> closure() const = 0;
};

// Makes a socket for the request, not yet started. Throws WebSocketError when the request
// cannot be honoured at all, before anything is sent: an address that is not ws or wss
// (unsupportedURL), or credentials over ws to another machine (insecureConnection). Clients
// are handed one of these so that tests can give them fakes; the application's is
// BeastWebSocket::factory().
using WebSocketFactory = std::function<std::shared_ptr<WebSocket>(const WebSocketRequest&)>;

// For callers that read a socket from a blocking function rather than from handlers: start()
// the socket with handlers() and take what arrives with receive(). Thread-safe.
//
//     WebSocketReceiver receiver;
//     auto socket = factory(request);
//     socket->start(receiver.handlers());
//     while (auto event = receiver.receive(stop)) { ... }
class WebSocketReceiver {
public:
    using Event = std::variant<WebSocketMessage, WebSocketClosure>;

    WebSocketReceiver();

    // Handlers that queue every message and the closure here. The receiver's state is shared
    // with them, so the socket may outlive the receiver.
    WebSocket::Handlers handlers() const;

    // The next message, or the closure once every message before it has been taken (and again
    // on every later call). Blocks until one is there; gives none when `stop` is requested
    // first, or `limit` (when given) passes.
    std::optional<Event> receive(std::stop_token stop, std::optional<std::chrono::milliseconds> limit = std::nullopt);

    // Whether the socket's upgrade succeeded.
    bool isOpen() const;

private:
    struct State {
        // Guards `closure` and `open`.
        mutable std::mutex mutex;
        // Closed once the closure is set.
        BlockingQueue<WebSocketMessage> messages;
        std::optional<WebSocketClosure> closure;
        bool open = false;
    };
    std::shared_ptr<State> state_;
};

} // namespace Support

#include "VoiceClient/RealtimeConnection.h"

#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "Support/Text.h"
#include "VoiceClient/QueueLabels.h"

namespace VoiceClient {

namespace {

// Text frames must hold UTF-8: ill-formed sequences become U+FFFD. JSON from our own builders
// is ASCII or UTF-8 already, so the common case is a plain copy.
std::string asUtf8(std::string message)
{
    bool ascii
        = std::all_of(message.begin(), message.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii)
        return message;
    return Support::Text::utf8(Support::Text::codePoints(message));
}

// Why the socket ended, as the tail of "ws receive: ".
std::string describeEnd(const Support::WebSocketClosure& closure)
{
    if (closure.error)
        return closure.error->description();
    return fmt::format("The server closed the connection (code {}).", closure.code);
}

} // namespace

std::shared_ptr<WebSocketRealtimeConnection> WebSocketRealtimeConnection::create(Support::WebSocketFactory factory,
    const Support::Url& url, const std::string& bearer, RealtimeConnectionOptions options)
{
    std::shared_ptr<Support::WebSocket> socket;
    std::optional<Support::WebSocketError> openError;
    if (!url.isSecureOrLoopback()) {
        // The bearer would travel in the clear.
        openError = Support::WebSocketError(Support::WebSocketErrorCode::insecureConnection);
    } else if (!factory) {
        openError = Support::WebSocketError(Support::HttpErrorCode::unsupportedURL);
    } else {
        Support::WebSocketRequest request;
        request.url = url;
        request.headers.set("Authorization", "Bearer " + bearer);
        request.timeout = options.openTimeout;
        try {
            socket = factory(request);
            if (!socket)
                openError = Support::WebSocketError(Support::HttpErrorCode::unknown);
        } catch (const Support::WebSocketError& error) {
            openError = error;
        } catch (const std::exception&) {
            // A bearer with a line break cannot go into a header.
            openError = Support::WebSocketError(Support::HttpErrorCode::badURL);
        }
    }
    auto queue = options.queue ? std::move(options.queue)
                               : std::make_shared<Support::SerialQueue>(std::string(QueueLabels::realtimeConnection));
    return std::make_shared<WebSocketRealtimeConnection>(
        Private {}, std::move(queue), std::move(socket), std::move(openError));
}

RealtimeConnectionFactory WebSocketRealtimeConnection::factory(
    Support::WebSocketFactory sockets, Support::Url url, std::chrono::milliseconds openTimeout)
{
    return [sockets = std::move(sockets), url = std::move(url), openTimeout](
               const std::string& bearer) -> std::shared_ptr<RealtimeConnection> {
        return create(sockets, url, bearer, RealtimeConnectionOptions { .openTimeout = openTimeout });
    };
}

WebSocketRealtimeConnection::WebSocketRealtimeConnection(Private, std::shared_ptr<Support::SerialQueue> queue,
    std::shared_ptr<Support::WebSocket> socket, std::optional<Support::WebSocketError> openError)
    : queue_(std::move(queue))
    , socket_(std::move(socket))
    , openError_(std::move(openError))
{
}

WebSocketRealtimeConnection::~WebSocketRealtimeConnection() = default;

RealtimeConnection::MessageHandler WebSocketRealtimeConnection::onMessage() const
{
    std::lock_guard lock(handlersMutex_);
    return onMessage_;
}

void WebSocketRealtimeConnection::setOnMessage(MessageHandler handler)
{
    std::lock_guard lock(handlersMutex_);
    onMessage_ = std::move(handler);
}

RealtimeConnection::FailureHandler WebSocketRealtimeConnection::onFailure() const
{
    std::lock_guard lock(handlersMutex_);
    return onFailure_;
}

void WebSocketRealtimeConnection::setOnFailure(FailureHandler handler)
{
    std::lock_guard lock(handlersMutex_);
    onFailure_ = std::move(handler);
}

void WebSocketRealtimeConnection::start()
{
    if (started_.exchange(true))
        return;
    std::weak_ptr<WebSocketRealtimeConnection> weak = weak_from_this();
    if (!socket_) {
        std::string reason = "ws receive: " + openError_.value_or(Support::WebSocketError(-1)).description();
        queue_->async([weak, reason] {
            if (auto self = weak.lock())
                self->reportReceiveFailure(reason);
        });
        return;
    }
    // The socket's handlers hold the queue, never the connection: its reader thread must not be
    // the one that releases it.
    Support::WebSocket::Handlers handlers;
    handlers.onMessage = [queue = queue_, weak](Support::WebSocketMessage message) {
        queue->async([weak, data = std::move(message.data)]() mutable {
            if (auto self = weak.lock())
                self->deliver(std::move(data));
        });
    };
    handlers.onPong = [queue = queue_, weak](std::string) {
        queue->async([weak] {
            if (auto self = weak.lock())
                self->answerPings();
        });
    };
    handlers.onClose = [queue = queue_, weak](const Support::WebSocketClosure& closure) {
        queue->async([weak, reason = "ws receive: " + describeEnd(closure)] {
            if (auto self = weak.lock())
                self->reportReceiveFailure(reason);
        });
    };
    socket_->start(std::move(handlers));
}

void WebSocketRealtimeConnection::send(std::string message)
{
    if (!socket_)
        return;
    std::weak_ptr<WebSocketRealtimeConnection> weak = weak_from_this();
    socket_->sendText(asUtf8(std::move(message)), [queue = queue_, weak](std::optional<Support::WebSocketError> error) {
        if (!error)
            return;
        queue->async([weak, reason = "ws send: " + error->description()] {
            if (auto self = weak.lock())
                self->reportSendFailure(reason);
        });
    });
}

void WebSocketRealtimeConnection::ping(std::function<void()> onAnswer)
{
    if (!socket_ || !onAnswer)
        return;
    {
        std::lock_guard lock(handlersMutex_);
        pingAnswers_.push_back(std::move(onAnswer));
    }
    // A ping that cannot be written goes unanswered; the socket's end is reported by onClose.
    socket_->ping();
}

void WebSocketRealtimeConnection::answerPings()
{
    if (closed_ || dead_)
        return;
    std::vector<std::function<void()>> answers;
    {
        std::lock_guard lock(handlersMutex_);
        answers = std::exchange(pingAnswers_, {});
    }
    for (auto& answer : answers)
        answer();
}

void WebSocketRealtimeConnection::close()
{
    // Completions are handled on the queue in order, so everything that arrives after this
    // point is ignored.
    std::weak_ptr<WebSocketRealtimeConnection> weak = weak_from_this();
    queue_->async([weak] {
        if (auto self = weak.lock())
            self->closed_ = true;
    });
    if (socket_)
        socket_->close(Support::WebSocketCloseCode::normalClosure);
}

void WebSocketRealtimeConnection::deliver(std::string message)
{
    if (closed_ || dead_)
        return;
    if (auto handler = onMessage())
        handler(std::move(message));
}

void WebSocketRealtimeConnection::reportReceiveFailure(const std::string& reason)
{
    if (closed_ || dead_)
        return;
    dead_ = true;
    {
        // A dead connection answers no ping.
        std::lock_guard lock(handlersMutex_);
        pingAnswers_.clear();
    }
    reportFailure(reason);
}

void WebSocketRealtimeConnection::reportSendFailure(const std::string& reason)
{
    // A dead connection has reported its end already; sends that fail because of it add nothing.
    if (closed_ || dead_)
        return;
    reportFailure(reason);
}

void WebSocketRealtimeConnection::reportFailure(const std::string& reason)
{
    if (auto handler = onFailure())
        handler(reason);
}

} // namespace VoiceClient

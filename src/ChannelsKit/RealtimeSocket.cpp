#include "ChannelsKit/RealtimeSocket.h"

#include <condition_variable>
#include <deque>
#include <mutex>

#include <nlohmann/json.hpp>

#include "Support/BeastWebSocket.h"

namespace ChannelsKit {

namespace {

// Bytes as UTF-8 text: every invalid sequence becomes U+FFFD.
std::string asUtf8(const std::string& bytes)
{
    const auto quoted = nlohmann::json(bytes).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return nlohmann::json::parse(quoted).get<std::string>();
}

} // namespace

// What the socket's handlers and the reader share: the messages not yet asked for, the end, and
// the handler waiting for the next one.
struct WebSocketRealtimeSocket::Shared {
    explicit Shared(Limits limits)
        : limits(limits)
    {
    }

    const Limits limits;
    std::mutex mutex;
    std::deque<std::string> messages;
    std::size_t queuedBytes = 0;
    // The connection, dropped when the queue overflows.
    std::weak_ptr<Support::WebSocket> socket;
    std::optional<Support::WebSocketError> end;
    std::function<void(Received)> waiting;
    // Set once the socket has ended (its close handshake answered, or the connection gone).
    bool ended = false;
    std::condition_variable endedChanged;

    void deliver(std::optional<std::string> message, std::optional<Support::WebSocketError> error)
    {
        std::function<void(Received)> handler;
        Received result;
        std::shared_ptr<Support::WebSocket> overflowed;
        {
            std::lock_guard lock(mutex);
            if (message && !end) {
                queuedBytes += message->size();
                messages.push_back(std::move(*message));
                if (messages.size() > limits.maxQueuedMessages || queuedBytes > limits.maxQueuedBytes) {
                    messages.clear();
                    queuedBytes = 0;
                    end = Support::WebSocketError(Support::HttpErrorCode::dataLengthExceedsMaximum,
                        "The server sent more than the connection reads.");
                    overflowed = socket.lock();
                }
            } else if (!message && !end) {
                end = std::move(error);
            }
            if (waiting && (!messages.empty() || end)) {
                if (!messages.empty()) {
                    result = std::move(messages.front());
                    messages.pop_front();
                    queuedBytes -= std::get<std::string>(result).size();
                } else {
                    result = *end;
                }
                handler = std::exchange(waiting, nullptr);
            }
        }
        // Dropped at once, without a close handshake that would wait behind what is still coming.
        if (overflowed)
            overflowed->close(Support::WebSocketCloseCode::abnormalClosure);
        if (handler)
            handler(std::move(result));
    }
};

WebSocketRealtimeSocket::WebSocketRealtimeSocket(Support::Url url, Support::WebSocketFactory factory, Limits limits)
    : url_(std::move(url))
    , factory_(std::move(factory))
    , limits_(limits)
    , shared_(std::make_shared<Shared>(limits))
{
}

WebSocketRealtimeSocket::~WebSocketRealtimeSocket()
{
    close();
    // Destroying the socket drops its connection at once: give the close frame a short moment to
    // go out and be answered, as a healthy peer does within milliseconds.
    std::unique_lock lock(shared_->mutex);
    shared_->endedChanged.wait_for(lock, std::chrono::milliseconds(250), [&] { return shared_->ended || !socket_; });
}

RealtimeSocketFactory WebSocketRealtimeSocket::factory(Support::WebSocketFactory factory, Limits limits)
{
    if (!factory)
        factory = Support::BeastWebSocket::factory();
    return [factory, limits](
               const Support::Url& url) { return std::make_shared<WebSocketRealtimeSocket>(url, factory, limits); };
}

void WebSocketRealtimeSocket::connect()
{
    try {
        socket_ = factory_(Support::WebSocketRequest {
            .url = url_, .timeout = std::chrono::seconds(10), .maxMessageBytes = limits_.maxMessageBytes });
    } catch (const Support::WebSocketError& error) {
        shared_->deliver(std::nullopt, error);
        return;
    }
    {
        std::lock_guard lock(shared_->mutex);
        shared_->socket = socket_;
    }
    Support::WebSocket::Handlers handlers;
    handlers.onMessage = [shared = shared_](Support::WebSocketMessage message) {
        shared->deliver(
            message.kind == Support::WebSocketMessage::Kind::text ? std::move(message.data) : asUtf8(message.data),
            std::nullopt);
    };
    handlers.onClose = [shared = shared_](const Support::WebSocketClosure& closure) {
        {
            std::lock_guard lock(shared->mutex);
            shared->ended = true;
        }
        shared->endedChanged.notify_all();
        shared->deliver(std::nullopt,
            closure.error.value_or(Support::WebSocketError(Support::HttpErrorCode::networkConnectionLost,
                "The connection was closed (" + std::to_string(closure.code) + ").")));
    };
    socket_->start(std::move(handlers));
}

void WebSocketRealtimeSocket::send(std::string text, Completion completion)
{
    if (!socket_) {
        if (completion)
            completion(Support::WebSocketError(Support::HttpErrorCode::networkConnectionLost));
        return;
    }
    socket_->sendText(std::move(text), std::move(completion));
}

void WebSocketRealtimeSocket::receive(std::function<void(Received)> handler)
{
    {
        std::lock_guard lock(shared_->mutex);
        shared_->waiting = std::move(handler);
    }
    // Hands over what is already there.
    shared_->deliver(std::nullopt, std::nullopt);
}

void WebSocketRealtimeSocket::close()
{
    {
        std::lock_guard lock(shared_->mutex);
        shared_->waiting = nullptr;
    }
    if (socket_)
        socket_->close(Support::WebSocketCloseCode::normalClosure);
}

} // namespace ChannelsKit

#include <Support/WebSocket.h>

#include <utility>

namespace Support {

WebSocketError::WebSocketError(int code)
    : WebSocketError(code, describe(code))
{
}

WebSocketError::WebSocketError(int code, std::string description, std::optional<int> httpStatus)
    : code_(code)
    , description_(std::move(description))
    , httpStatus_(httpStatus)
{
}

std::string WebSocketError::describe(int code)
{
    switch (code) {
    case WebSocketErrorCode::insecureConnection:
        return "Credentials are sent only over a secure connection (wss), or to this machine.";
    case HttpErrorCode::cancelled:
        return "The connection was cancelled.";
    case HttpErrorCode::badServerResponse:
        return "The server did not accept the websocket upgrade.";
    case HttpErrorCode::timedOut:
        return "The connection timed out.";
    default:
        return HttpError::describe(code);
    }
}

WebSocketReceiver::WebSocketReceiver()
    : state_(std::make_shared<State>())
{
}

WebSocket::Handlers WebSocketReceiver::handlers() const
{
    WebSocket::Handlers handlers;
    handlers.onOpen = [state = state_] {
        {
            std::lock_guard lock(state->mutex);
            state->open = true;
        }
        state->changed.notify_all();
    };
    handlers.onMessage = [state = state_](WebSocketMessage message) {
        {
            std::lock_guard lock(state->mutex);
            state->messages.push_back(std::move(message));
        }
        state->changed.notify_all();
    };
    handlers.onClose = [state = state_](const WebSocketClosure& closure) {
        {
            std::lock_guard lock(state->mutex);
            state->closure = closure;
        }
        state->changed.notify_all();
    };
    return handlers;
}

std::optional<WebSocketReceiver::Event> WebSocketReceiver::receive(
    std::stop_token stop, std::optional<std::chrono::milliseconds> limit)
{
    std::unique_lock lock(state_->mutex);
    auto ready = [&] { return !state_->messages.empty() || state_->closure.has_value(); };
    bool arrived = false;
    if (limit) {
        arrived = state_->changed.wait_for(lock, stop, *limit, ready);
    } else {
        arrived = state_->changed.wait(lock, stop, ready);
    }
    if (!arrived) {
        return std::nullopt;
    }
    if (!state_->messages.empty()) {
        auto message = std::move(state_->messages.front());
        state_->messages.pop_front();
        return Event(std::move(message));
    }
    return Event(*state_->closure);
}

bool WebSocketReceiver::isOpen() const
{
    std::lock_guard lock(state_->mutex);
    return state_->open;
}

} // namespace Support

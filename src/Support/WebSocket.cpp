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
        std::lock_guard lock(state->mutex);
        state->open = true;
    };
    handlers.onMessage = [state = state_](WebSocketMessage message) { state->messages.push(std::move(message)); };
    handlers.onClose = [state = state_](const WebSocketClosure& closure) {
        std::lock_guard lock(state->mutex);
        state->closure = closure;
        state->messages.close();
    };
    return handlers;
}

std::optional<WebSocketReceiver::Event> WebSocketReceiver::receive(
    std::stop_token stop, std::optional<std::chrono::milliseconds> limit)
{
    auto message = limit ? state_->messages.popFor(*limit, stop) : state_->messages.pop(stop);
    if (message) {
        return Event(std::move(*message));
    }
    // The closure is set before the queue closes.
    std::lock_guard lock(state_->mutex);
    if (state_->messages.isClosed() && state_->closure) {
        return Event(*state_->closure);
    }
    return std::nullopt;
}

bool WebSocketReceiver::isOpen() const
{
    std::lock_guard lock(state_->mutex);
    return state_->open;
}

} // namespace Support

#include "ObservedSocketFactory.h"

#include "Support/BeastWebSocket.h"

namespace VoiceClientTests {

struct ObservedSocketFactory::State {
    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    std::vector<Support::WebSocketRequest> requests;
    std::size_t messages = 0;
    std::size_t closes = 0;

    void bump(std::size_t State::*counter)
    {
        std::lock_guard lock(mutex);
        ++(this->*counter);
        changed.notify_all();
    }

    template <class Predicate> bool waitFor(std::chrono::milliseconds limit, Predicate predicate) const
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, limit, predicate);
    }
};

namespace {

// Forwards everything to the real socket; counts what its handlers were given.
class ObservedSocket final : public Support::WebSocket {
public:
    ObservedSocket(std::shared_ptr<Support::WebSocket> inner, std::shared_ptr<ObservedSocketFactory::State> state)
        : inner_(std::move(inner))
        , state_(std::move(state))
    {
    }

    void start(Handlers handlers) override
    {
        Handlers observed;
        observed.onOpen = std::move(handlers.onOpen);
        observed.onPong = std::move(handlers.onPong);
        observed.onMessage = [state = state_, next = std::move(handlers.onMessage)](Support::WebSocketMessage message) {
            if (next)
                next(std::move(message));
            state->bump(&ObservedSocketFactory::State::messages);
        };
        observed.onClose = [state = state_, next = std::move(handlers.onClose)](const Support::WebSocketClosure& end) {
            if (next)
                next(end);
            state->bump(&ObservedSocketFactory::State::closes);
        };
        inner_->start(std::move(observed));
    }
    void sendText(std::string text, SendCompletion completion) override
    {
        inner_->sendText(std::move(text), std::move(completion));
    }
    void sendBinary(std::string bytes, SendCompletion completion) override
    {
        inner_->sendBinary(std::move(bytes), std::move(completion));
    }
    void ping(std::string payload, SendCompletion completion) override
    {
        inner_->ping(std::move(payload), std::move(completion));
    }
    void close(int code, std::string reason) override { inner_->close(code, std::move(reason)); }
    std::optional<Support::WebSocketClosure> closure() const override { return inner_->closure(); }

private:
    std::shared_ptr<Support::WebSocket> inner_;
    std::shared_ptr<ObservedSocketFactory::State> state_;
};

} // namespace

ObservedSocketFactory::ObservedSocketFactory()
    : state_(std::make_shared<State>())
{
}

Support::WebSocketFactory ObservedSocketFactory::factory()
{
    return [state = state_, real = Support::BeastWebSocket::factory()](
               const Support::WebSocketRequest& request) -> std::shared_ptr<Support::WebSocket> {
        auto inner = real(request);
        {
            std::lock_guard lock(state->mutex);
            state->requests.push_back(request);
            state->changed.notify_all();
        }
        return std::make_shared<ObservedSocket>(std::move(inner), state);
    };
}

std::size_t ObservedSocketFactory::socketCount() const
{
    std::lock_guard lock(state_->mutex);
    return state_->requests.size();
}

std::vector<Support::WebSocketRequest> ObservedSocketFactory::requests() const
{
    std::lock_guard lock(state_->mutex);
    return state_->requests;
}

std::size_t ObservedSocketFactory::messageCount() const
{
    std::lock_guard lock(state_->mutex);
    return state_->messages;
}

std::size_t ObservedSocketFactory::closeCount() const
{
    std::lock_guard lock(state_->mutex);
    return state_->closes;
}

bool ObservedSocketFactory::waitForMessages(std::size_t count, std::chrono::milliseconds limit) const
{
    return state_->waitFor(limit, [&] { return state_->messages >= count; });
}

bool ObservedSocketFactory::waitForCloses(std::size_t count, std::chrono::milliseconds limit) const
{
    return state_->waitFor(limit, [&] { return state_->closes >= count; });
}

bool ObservedSocketFactory::waitForSockets(std::size_t count, std::chrono::milliseconds limit) const
{
    return state_->waitFor(limit, [&] { return state_->requests.size() >= count; });
}

} // namespace VoiceClientTests

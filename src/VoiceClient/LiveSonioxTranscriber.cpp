#include "VoiceClient/LiveSonioxTranscriber.h"

#include <algorithm>

#include "Support/BeastWebSocket.h"
#include "Support/Log.h"
#include "VoiceClient/QueueLabels.h"
#include "VoiceClient/QueuedSocketHandlers.h"
#include "VoiceClient/SonioxProtocol.h"

namespace VoiceClient {

std::shared_ptr<LiveSonioxTranscriber> LiveSonioxTranscriber::create(std::shared_ptr<APIKeyProviding> keyProvider,
    Support::Url wsURL, std::string model, std::chrono::milliseconds finishTimeout, Options options)
{
    return std::make_shared<LiveSonioxTranscriber>(
        Private {}, std::move(keyProvider), std::move(wsURL), std::move(model), finishTimeout, std::move(options));
}

LiveSonioxTranscriber::LiveSonioxTranscriber(Private, std::shared_ptr<APIKeyProviding> keyProvider, Support::Url wsURL,
    std::string model, std::chrono::milliseconds finishTimeout, Options options)
    : keyProvider_(std::move(keyProvider))
    , wsURL_(std::move(wsURL))
    , model_(std::move(model))
    , finishTimeout_(finishTimeout)
    , sockets_(options.sockets ? std::move(options.sockets) : Support::BeastWebSocket::factory())
    , q_(std::make_shared<Support::SerialQueue>(std::string(QueueLabels::liveSoniox), std::move(options.clock)))
{
}

LiveSonioxTranscriber::~LiveSonioxTranscriber()
{
    if (finishWaiter_)
        finishWaiter_->resume();
    if (socket_)
        socket_->close(Support::WebSocketCloseCode::normalClosure);
}

void LiveSonioxTranscriber::start(const std::optional<std::string>& languageHint, int sampleRate)
{
    q_->async([weak = weak_from_this(), languageHint, sampleRate] {
        if (auto self = weak.lock())
            self->startOnQueue(languageHint, sampleRate);
    });
}

void LiveSonioxTranscriber::feed(std::span<const std::uint8_t> pcm16)
{
    q_->async([weak = weak_from_this(), bytes = std::string(pcm16.begin(), pcm16.end())]() mutable {
        auto self = weak.lock();
        if (!self || !self->active_)
            return;
        if (self->ready_ && self->socket_)
            self->sendAudio(std::move(bytes));
        else
            self->pending_.push_back(std::move(bytes));
    });
}

void LiveSonioxTranscriber::finish()
{
    FinishWaiter<>::post(*q_, weak_from_this(), &LiveSonioxTranscriber::finishOnQueue)->wait();
}

void LiveSonioxTranscriber::stop()
{
    q_->async([weak = weak_from_this()] {
        if (auto self = weak.lock()) {
            self->releaseFinishWaiter();
            self->tearDown();
        }
    });
}

// --- On the queue -------------------------------------------------------------------------------

void LiveSonioxTranscriber::startOnQueue(const std::optional<std::string>& languageHint, int sampleRate)
{
    if (active_)
        return;
    auto key = keyProvider_ ? keyProvider_->apiKey() : std::nullopt;
    if (!key)
        return;
    if (!wsURL_.isSecureOrLoopback()) {
        // The key would travel in the clear.
        Support::Log::info("Corvelle live STT: not started — the Soniox address is not wss");
        return;
    }
    active_ = true;
    ready_ = false;
    pending_.clear();

    Support::WebSocketRequest request;
    request.url = wsURL_;
    std::shared_ptr<Support::WebSocket> socket;
    try {
        socket = sockets_(request);
    } catch (const std::exception&) {
        socket = nullptr;
    }
    std::uint64_t id = ++socketID_;
    if (!socket) {
        q_->async([weak = weak_from_this(), id] {
            if (auto self = weak.lock())
                self->handleFailure(id);
        });
        return;
    }
    socket_ = socket;
    socket->start(queuedSocketHandlers(
        weak_from_this(), q_, id, &LiveSonioxTranscriber::handleMessage, &LiveSonioxTranscriber::socketClosed));
    socket->sendText(sonioxConfiguration(*key, model_, sampleRate, languageHint, std::nullopt), sendCompletion());

    ready_ = true;
    flushPending();
    Support::Log::info(fmt::format("Corvelle live STT: begin (rate={})", sampleRate));
}

Support::WebSocket::SendCompletion LiveSonioxTranscriber::sendCompletion()
{
    return [weak = weak_from_this(), queue = q_, id = socketID_](std::optional<Support::WebSocketError> error) {
        if (!error)
            return;
        queue->async([weak, id] {
            if (auto self = weak.lock())
                self->handleFailure(id);
        });
    };
}

void LiveSonioxTranscriber::sendAudio(std::string bytes)
{
    if (socket_)
        socket_->sendBinary(std::move(bytes), sendCompletion());
}

void LiveSonioxTranscriber::flushPending()
{
    if (!ready_)
        return;
    for (auto& chunk : pending_)
        sendAudio(std::move(chunk));
    pending_.clear();
}

void LiveSonioxTranscriber::socketClosed(std::uint64_t socketID)
{
    handleFailure(socketID);
    // The socket has ended: nothing of it is needed any more.
    closing_.erase(socketID);
}

void LiveSonioxTranscriber::handleFailure(std::uint64_t socketID)
{
    if (socketID != socketID_ || !active_)
        return;
    // The session ends (and says so) before its finish caller is released.
    tearDown();
    releaseFinishWaiter();
}

void LiveSonioxTranscriber::handleMessage(std::uint64_t socketID, const std::string& bytes)
{
    if (socketID != socketID_ || !active_)
        return;
    auto message = SonioxMessage::parse(bytes);
    if (!message.finals.empty()) {
        if (auto handler = onFinalTokens()) {
            std::vector<CallToken> tokens;
            tokens.reserve(message.finals.size());
            for (const auto& token : message.finals)
                tokens.emplace_back(token.text, true, token.startMs, std::max(token.endMs, token.startMs));
            handler(tokens);
        }
        finalCount_ += static_cast<int>(message.finals.size());
    }
    if (auto handler = onInterim())
        handler(message.interim);
    if (message.errorMessage) {
        Support::Log::info(fmt::format("Corvelle live STT: server error: {}", *message.errorMessage));
        tearDown();
        releaseFinishWaiter();
    } else if (message.finished) {
        tearDown();
        releaseFinishWaiter();
    }
}

void LiveSonioxTranscriber::finishOnQueue(const Waiter& waiter)
{
    if (!active_ || !socket_) {
        waiter->resume();
        return;
    }
    if (finishWaiter_) {
        // One caller waits for the service; nobody else may be left waiting for ever.
        waiter->resume();
        return;
    }
    flushPending();
    socket_->sendText(std::string(sonioxEndOfAudio), sendCompletion());
    finishWaiter_ = waiter;
    auto delay = std::chrono::duration_cast<Support::Clock::Duration>(finishTimeout_);
    deadline_ = q_->asyncAfter(delay, [weak = weak_from_this()] {
        if (auto self = weak.lock())
            self->releaseFinishWaiter();
    });
}

void LiveSonioxTranscriber::releaseFinishWaiter()
{
    deadline_.cancel();
    if (auto waiter = std::exchange(finishWaiter_, nullptr))
        waiter->resume();
}

void LiveSonioxTranscriber::tearDown()
{
    if (active_)
        Support::Log::info(fmt::format("Corvelle live STT: session end ({} final tokens)", finalCount_));
    if (socket_) {
        // Kept until its close handshake has ended, so the close frame goes out.
        auto socket = std::move(socket_);
        socket_.reset();
        closing_.emplace(socketID_, socket);
        socket->close(Support::WebSocketCloseCode::normalClosure);
    }
    ++socketID_;
    active_ = false;
    ready_ = false;
    pending_.clear();
}

} // namespace VoiceClient

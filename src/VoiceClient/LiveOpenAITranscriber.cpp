#include "VoiceClient/LiveOpenAITranscriber.h"

#include <algorithm>
#include <cmath>

#include "Support/BeastWebSocket.h"
#include "Support/Json.h"
#include "Support/Log.h"
#include "Support/Text.h"
#include "VoiceClient/LiveTransport.h"
#include "VoiceClient/QueueLabels.h"
#include "VoiceClient/QueuedSocketHandlers.h"

namespace VoiceClient {

namespace {

constexpr const char* logPrefix = "Corvelle live call STT (openai): ";

void logLine(std::string_view tail)
{
    Support::Log::info(fmt::format("{}{}", logPrefix, tail));
}

bool isLatinLetter(char32_t c)
{
    return (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z') || (c >= 0x00C0 && c <= 0x00FF)
        || (c >= 0x0100 && c <= 0x024F) || (c >= 0x1E00 && c <= 0x1EFF);
}

bool contains(const std::string& text, std::string_view fragment)
{
    return text.find(fragment) != std::string::npos;
}

// The "item_id" of an "input_audio_buffer.speech_started" message, which the event decoder
// does not surface.
std::optional<std::string> speechStartedItem(const std::string& message)
{
    auto json = Support::Json::parse(message).value_or(Support::Json::json());
    if (!json.is_object())
        return std::nullopt;
    auto type = json.find("type");
    auto item = json.find("item_id");
    if (type == json.end() || !type->is_string() || *type != "input_audio_buffer.speech_started")
        return std::nullopt;
    if (item == json.end() || !item->is_string())
        return std::nullopt;
    return item->get<std::string>();
}

} // namespace

std::shared_ptr<LiveOpenAITranscriber> LiveOpenAITranscriber::create(
    std::shared_ptr<RealtimeAuthProviding> realtimeAuth, Support::Url wsURL, std::chrono::milliseconds finishTimeout,
    Glossary glossary, Options options)
{
    return std::make_shared<LiveOpenAITranscriber>(
        Private {}, std::move(realtimeAuth), std::move(wsURL), finishTimeout, std::move(glossary), std::move(options));
}

LiveOpenAITranscriber::LiveOpenAITranscriber(Private, std::shared_ptr<RealtimeAuthProviding> realtimeAuth,
    Support::Url wsURL, std::chrono::milliseconds finishTimeout, Glossary glossary, Options options)
    : realtimeAuth_(std::move(realtimeAuth))
    , wsURL_(std::move(wsURL))
    , finishTimeout_(finishTimeout)
    , glossary_(std::move(glossary))
    , sockets_(options.sockets ? std::move(options.sockets) : Support::BeastWebSocket::factory())
    , executor_(options.executor ? std::move(options.executor) : std::make_shared<Support::ThreadPoolExecutor>(1))
    , stripEcho_(std::move(options.stripEcho))
    , q_(std::make_shared<Support::SerialQueue>(std::string(QueueLabels::liveOpenAI), std::move(options.clock)))
{
}

LiveOpenAITranscriber::~LiveOpenAITranscriber()
{
    // Nobody may be left waiting for a transcriber that is gone.
    if (finishWaiter_)
        finishWaiter_->resume();
}

void LiveOpenAITranscriber::start(const std::optional<std::string>& languageHint, int sampleRate)
{
    q_->async([weak = weak_from_this(), languageHint, sampleRate] {
        if (auto self = weak.lock())
            self->startOnQueue(languageHint, sampleRate);
    });
}

void LiveOpenAITranscriber::feed(std::span<const std::uint8_t> pcm16)
{
    q_->async([weak = weak_from_this(), chunk = std::vector<std::uint8_t>(pcm16.begin(), pcm16.end())]() mutable {
        if (auto self = weak.lock())
            self->feedOnQueue(std::move(chunk));
    });
}

void LiveOpenAITranscriber::finish()
{
    FinishWaiter<>::post(*q_, weak_from_this(), &LiveOpenAITranscriber::finishOnQueue)->wait();
}

void LiveOpenAITranscriber::stop()
{
    q_->async([weak = weak_from_this()] {
        if (auto self = weak.lock()) {
            self->tearDown();
        }
    });
}

bool LiveOpenAITranscriber::isForeignScriptFinal(
    const std::string& text, const std::optional<std::string>& languageHint)
{
    if (!languageHint)
        return false;
    auto base = Support::Text::lowercased(languageHint->substr(0, languageHint->find('-')));
    static const std::vector<std::string> latinLanguages { "pt", "en", "es", "fr", "de", "it" };
    if (std::find(latinLanguages.begin(), latinLanguages.end(), base) == latinLanguages.end())
        return false;
    int latin = 0;
    int other = 0;
    for (char32_t c : Support::Text::codePoints(text)) {
        if (!Support::Text::isAlphabetic(c))
            continue;
        if (isLatinLetter(c))
            ++latin;
        else
            ++other;
    }
    return other > latin;
}

// --- On the queue -------------------------------------------------------------------------------

void LiveOpenAITranscriber::startOnQueue(const std::optional<std::string>& languageHint, int sampleRate)
{
    if (active_ || sampleRate <= 0)
        return;
    if (!wsURL_.isSecureOrLoopback()) {
        // The bearer would travel in the clear.
        logLine("not started — the realtime address is not wss");
        return;
    }
    if (auto key = realtimeAuth_->directKey()) {
        resetSession(languageHint, sampleRate);
        connect(*key);
        return;
    }
    if (!realtimeAuth_->canMint())
        return;
    resetSession(languageHint, sampleRate);
    mintThenConnect(sessionEpoch_, false);
}

void LiveOpenAITranscriber::mintThenConnect(std::uint64_t epoch, bool isReconnect)
{
    executor_->spawn(
        [weak = weak_from_this(), auth = realtimeAuth_, queue = q_, epoch, isReconnect](std::stop_token stop) {
            auto token = auth->transcriptionToken(stop);
            queue->async([weak, token = std::move(token), epoch, isReconnect] {
                auto self = weak.lock();
                if (!self || epoch != self->sessionEpoch_ || !self->active_)
                    return;
                if (isReconnect) {
                    if (self->committed_)
                        return;
                    if (!token) {
                        logLine("socket lost — live preview off, WAV covers");
                        self->tearDown();
                        return;
                    }
                    self->openSocket(*token);
                    return;
                }
                if (self->socket_)
                    return;
                if (!token) {
                    self->tearDown();
                    return;
                }
                self->connect(*token);
            });
        });
}

void LiveOpenAITranscriber::resetSession(const std::optional<std::string>& languageHint, int sampleRate)
{
    ++sessionEpoch_;
    active_ = true;
    wasReady_ = false;
    committed_ = false;
    awaitingCommitAck_ = false;
    machine_ = {};
    pending_.clear();
    pendingBytes_ = 0;
    notedPendingDrop_ = false;
    bytesFed_ = 0;
    itemStartMs_.clear();
    currentItemID_.reset();
    currentPreview_.clear();
    emittedAnyFinal_ = false;
    finalCount_ = 0;
    languageHint_ = languageHint;
    sessionPrimer_.reset();
    lastAcceptedFinalNorm_.reset();
    lastAcceptedFinalStartMs_ = 0;
    reconnectAttempts_ = 0;
    if (pendingReconnect_)
        pendingReconnect_->cancel();
    pendingReconnect_.reset();
    inputRate_ = sampleRate;
    resampler_.reset();
    try {
        resampler_.emplace(inputRate_, wireSampleRate);
    } catch (const std::exception& error) {
        // Without a converter every chunk is dropped; the audio clock still runs.
        logLine(fmt::format("no rate converter: {}", error.what()));
    }
}

void LiveOpenAITranscriber::connect(const std::string& bearer)
{
    openSocket(bearer);
    logLine(fmt::format("begin (rate={})", static_cast<int>(inputRate_)));
}

void LiveOpenAITranscriber::openSocket(const std::string& bearer)
{
    closeSocket(Support::WebSocketCloseCode::normalClosure);
    std::uint64_t id = ++socketID_;
    Support::WebSocketRequest request;
    request.url = wsURL_;
    request.timeout = requestTimeout;
    std::shared_ptr<Support::WebSocket> socket;
    try {
        request.headers.set("Authorization", "Bearer " + bearer);
        socket = sockets_(request);
    } catch (const std::exception&) {
        socket = nullptr;
    }
    if (!socket) {
        // A socket that cannot even be made counts as lost, like one that fails to open.
        q_->async([weak = weak_from_this(), id] {
            if (auto self = weak.lock())
                self->socketLost(id);
        });
        return;
    }
    socket_ = socket;

    auto words = glossary_ ? glossary_() : std::vector<std::string> {};
    sessionPrimer_ = LiveTransport::transcriptionPrompt(languageHint_, words, LiveTransport::CleanStyle::off);
    send(transcriptionSessionUpdate(
        transcriptionModel, languageHint_, sessionPrimer_, prefixPaddingMs, silenceDurationMs));

    socket->start(queuedSocketHandlers(
        weak_from_this(), q_, id, &LiveOpenAITranscriber::handleMessage, &LiveOpenAITranscriber::socketClosed));
}

void LiveOpenAITranscriber::socketClosed(std::uint64_t socketID)
{
    socketLost(socketID);
    // The socket has ended: nothing of it is needed any more.
    closing_.erase(socketID);
}

void LiveOpenAITranscriber::send(std::string message)
{
    if (!socket_)
        return;
    socket_->sendText(std::move(message),
        [weak = weak_from_this(), queue = q_, id = socketID_](std::optional<Support::WebSocketError> error) {
            if (!error)
                return;
            queue->async([weak, id] {
                if (auto self = weak.lock())
                    self->socketLost(id);
            });
        });
}

void LiveOpenAITranscriber::feedOnQueue(std::vector<std::uint8_t> chunk)
{
    if (!active_)
        return;
    bytesFed_ += chunk.size();
    if (!resampler_)
        return;
    auto converted = resampler_->processPCM16(chunk);
    if (converted.empty())
        return;
    if (machine_.isReady && socket_) {
        send(inputAudioBufferAppend(std::span<const std::uint8_t>(converted)));
        return;
    }
    pendingBytes_ += converted.size();
    pending_.push_back(std::move(converted));
    bool dropped = false;
    while (pendingBytes_ > preReadyCapBytes && pending_.size() >= 2) {
        pendingBytes_ -= pending_.front().size();
        pending_.erase(pending_.begin());
        dropped = true;
    }
    if (dropped && !notedPendingDrop_) {
        notedPendingDrop_ = true;
        logLine("pre-ready buffer capped — dropping oldest audio");
    }
}

void LiveOpenAITranscriber::flushPending()
{
    if (!machine_.isReady)
        return;
    for (const auto& chunk : pending_)
        send(inputAudioBufferAppend(std::span<const std::uint8_t>(chunk)));
    pending_.clear();
    pendingBytes_ = 0;
}

std::int64_t LiveOpenAITranscriber::audioPositionMs() const
{
    auto rate = static_cast<std::uint64_t>(inputRate_);
    if (rate == 0)
        return 0;
    return static_cast<std::int64_t>(bytesFed_ * 1000 / (rate * 2));
}

void LiveOpenAITranscriber::noteItemStart(const std::string& itemID)
{
    itemStartMs_.try_emplace(itemID, audioPositionMs());
}

void LiveOpenAITranscriber::emitInterim(const std::string& text)
{
    if (auto handler = onInterim())
        handler(text);
}

void LiveOpenAITranscriber::handleMessage(std::uint64_t socketID, const std::string& message)
{
    if (socketID != socketID_ || !socket_ || !active_)
        return;
    if (auto item = speechStartedItem(message))
        noteItemStart(*item);

    auto event = RealtimeServerEvent::decode(message);
    machine_.apply(event);

    if (auto committed = event.as<RealtimeServerEvent::Committed>()) {
        noteItemStart(committed->itemId);
        awaitingCommitAck_ = false;
    } else if (auto delta = event.as<RealtimeServerEvent::TranscriptDelta>()) {
        noteItemStart(delta->itemId);
        if (currentItemID_ != delta->itemId) {
            currentItemID_ = delta->itemId;
            currentPreview_.clear();
        }
        currentPreview_ += delta->delta;
        emitInterim(currentPreview_);
    } else if (auto completed = event.as<RealtimeServerEvent::TranscriptCompleted>()) {
        handleCompleted(completed->itemId, completed->transcript);
    } else if (auto error = event.as<RealtimeServerEvent::ServerError>()) {
        handleServerError(error->message);
        if (!active_)
            return;
    } else if (event.is<RealtimeServerEvent::SessionReady>()) {
        wasReady_ = true;
        if (reconnectAttempts_ >= 1) {
            logLine("reconnected");
            reconnectAttempts_ = 0;
        }
    }

    if (machine_.isReady)
        flushPending();
    if (committed_ && !awaitingCommitAck_ && machine_.finalTranscript(true)) {
        tearDown();
    }
}

void LiveOpenAITranscriber::handleCompleted(const std::string& itemID, const std::string& transcript)
{
    noteItemStart(itemID);
    std::int64_t startMs = audioPositionMs();
    if (auto found = itemStartMs_.find(itemID); found != itemStartMs_.end()) {
        startMs = found->second;
        itemStartMs_.erase(found);
    }
    if (!transcript.empty())
        deliverFinal(itemID, startMs, transcript);
    if (!currentItemID_ || *currentItemID_ == itemID) {
        currentItemID_.reset();
        currentPreview_.clear();
        emitInterim("");
    }
}

void LiveOpenAITranscriber::deliverFinal(const std::string&, std::int64_t startMs, const std::string& transcript)
{
    std::string text = transcript;
    if (stripEcho_)
        text = stripEcho_(transcript, sessionPrimer_).value_or("");
    if (text.empty())
        return;
    if (isForeignScriptFinal(text, languageHint_))
        return;
    auto norm = Support::Text::lowercased(Support::Text::trimmed(text));
    if (lastAcceptedFinalNorm_ && norm == *lastAcceptedFinalNorm_ && startMs >= lastAcceptedFinalStartMs_
        && startMs - lastAcceptedFinalStartMs_ <= repeatWindowMs)
        return;
    if (auto handler = onFinalTokens()) {
        std::string tokenText = emittedAnyFinal_ ? " " + text : text;
        handler({ CallToken(std::move(tokenText), true, startMs, std::max(audioPositionMs(), startMs)) });
    }
    emittedAnyFinal_ = true;
    ++finalCount_;
    lastAcceptedFinalNorm_ = std::move(norm);
    lastAcceptedFinalStartMs_ = startMs;
}

void LiveOpenAITranscriber::handleServerError(const std::string& message)
{
    auto lower = Support::Text::lowercased(message);
    bool tooSmall = contains(lower, "too small");
    bool empty = contains(lower, "empty");
    if (committed_) {
        if (!tooSmall && !empty)
            logLine(fmt::format("server error: {}", message));
        tearDown();
        return;
    }
    if (tooSmall || empty || wasReady_) {
        logLine(fmt::format("server error mid-call: {}", message));
        return;
    }
    logLine(fmt::format("fatal pre-ready server error: {}", message));
    tearDown();
}

void LiveOpenAITranscriber::finishOnQueue(const Waiter& waiter)
{
    if (!active_ || !socket_) {
        if (pendingReconnect_)
            pendingReconnect_->cancel();
        pendingReconnect_.reset();
        if (active_)
            tearDown();
        waiter->resume();
        return;
    }
    if (finishWaiter_) {
        waiter->resume();
        return;
    }
    flushPending();
    committed_ = true;
    awaitingCommitAck_ = true;
    send(inputAudioBufferCommit());
    finishWaiter_ = waiter;
    auto delay = std::chrono::duration_cast<Support::Clock::Duration>(finishTimeout_);
    deadline_ = q_->asyncAfter(delay, [weak = weak_from_this(), epoch = sessionEpoch_] {
        auto self = weak.lock();
        if (!self || epoch != self->sessionEpoch_)
            return;
        logLine("finish=timeout-drain");
        self->tearDown();
    });
}

void LiveOpenAITranscriber::socketLost(std::uint64_t socketID)
{
    if (socketID != socketID_ || !active_ || pendingReconnect_)
        return;
    if (!committed_ && reconnectAttempts_ < maxReconnectAttempts) {
        int attempt = ++reconnectAttempts_;
        logLine(fmt::format("socket lost — reconnect attempt {}/{}", attempt, maxReconnectAttempts));
        realtimeAuth_->willReconnect();
        ++sessionEpoch_;
        closeSocket(Support::WebSocketCloseCode::abnormalClosure);
        machine_ = {};
        itemStartMs_.clear();
        currentItemID_.reset();
        currentPreview_.clear();
        auto delay = std::chrono::duration_cast<Support::Clock::Duration>(std::chrono::seconds(1 << (attempt - 1)));
        pendingReconnect_ = q_->asyncAfter(delay, [weak = weak_from_this(), epoch = sessionEpoch_] {
            if (auto self = weak.lock())
                self->reconnectFired(epoch);
        });
        return;
    }
    logLine("socket lost — live preview off, WAV covers");
    tearDown();
}

void LiveOpenAITranscriber::reconnectFired(std::uint64_t epoch)
{
    if (epoch != sessionEpoch_)
        return;
    pendingReconnect_.reset();
    if (!active_ || committed_)
        return;
    if (auto key = realtimeAuth_->directKey()) {
        openSocket(*key);
        return;
    }
    mintThenConnect(sessionEpoch_, true);
}

void LiveOpenAITranscriber::closeSocket(int code)
{
    if (!socket_)
        return;
    auto socket = std::move(socket_);
    socket_.reset();
    // A new id makes every late event of the old socket harmless.
    closing_.emplace(socketID_, socket);
    ++socketID_;
    socket->close(code);
}

void LiveOpenAITranscriber::releaseFinishWaiter()
{
    if (auto waiter = std::exchange(finishWaiter_, nullptr))
        waiter->resume();
}

void LiveOpenAITranscriber::tearDown()
{
    if (active_)
        logLine(fmt::format("session end ({} finals)", finalCount_));
    releaseFinishWaiter();
    ++sessionEpoch_;
    deadline_.cancel();
    if (pendingReconnect_)
        pendingReconnect_->cancel();
    pendingReconnect_.reset();
    reconnectAttempts_ = 0;
    closeSocket(Support::WebSocketCloseCode::normalClosure);
    active_ = false;
    committed_ = false;
    awaitingCommitAck_ = false;
    pending_.clear();
    pendingBytes_ = 0;
    itemStartMs_.clear();
    currentItemID_.reset();
    currentPreview_.clear();
}

} // namespace VoiceClient

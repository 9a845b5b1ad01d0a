#include "VoiceClient/LiveRealtimeTranscriber.h"

#include <utility>
#include <variant>

#include <fmt/format.h>

#include "Support/Log.h"
#include "Support/Text.h"
#include "VoiceClient/LiveTransport.h"
#include "VoiceClient/PrimerEchoGuard.h"
#include "VoiceClient/QueueLabels.h"
#include "VoiceClient/VoiceTransportError.h"

namespace VoiceClient {

namespace {
constexpr double socketRate = 24000;
// The server's turn detection for a take: audio kept before speech, and silence that ends a turn.
constexpr int takeTurnPaddingMs = 300;
constexpr int takeSilenceMs = 400;
} // namespace

std::shared_ptr<LiveRealtimeTranscriber> LiveRealtimeTranscriber::create(Config config)
{
    return std::make_shared<LiveRealtimeTranscriber>(Private {}, std::move(config));
}

LiveRealtimeTranscriber::LiveRealtimeTranscriber(Private, Config config)
    : realtimeAuth_(std::move(config.realtimeAuth))
    , pool_(std::move(config.pool))
    , clock_(config.clock ? std::move(config.clock) : std::make_shared<Support::SystemClock>())
    , executor_(config.executor ? std::move(config.executor) : std::make_shared<Support::ThreadPoolExecutor>(2))
    , connect_(config.connect ? std::move(config.connect)
                              : WebSocketRealtimeConnection::factory(std::move(config.sockets), config.wsURL))
    , finishTimeout_(std::chrono::duration<double>(config.finishTimeout).count())
    , finishTimeoutDuration_(config.finishTimeout)
    , q_(config.queue ? std::move(config.queue)
                      : std::make_shared<Support::SerialQueue>(std::string(QueueLabels::realtime), clock_))
    , plainSessionConfig_(
          transcriptionSessionUpdate(transcriptionModel, std::nullopt, std::nullopt, takeTurnPaddingMs, takeSilenceMs))
{
}

LiveRealtimeTranscriber::~LiveRealtimeTranscriber()
{
    // Nothing reaches this object any more: settle what it still owes.
    deadline_.cancel();
    if (finishWaiter_)
        finishWaiter_->resume(VoiceTransportError::network("realtime cancelled"));
    if (conn_)
        conn_->close();
    if (pooledSession_)
        pooledSession_->retire();
}

void LiveRealtimeTranscriber::setOnInterim(InterimHandler handler)
{
    std::lock_guard lock(handlersMutex_);
    onInterim_ = std::move(handler);
}

void LiveRealtimeTranscriber::setOnTiming(TimingHandler handler)
{
    std::lock_guard lock(handlersMutex_);
    onTiming_ = std::move(handler);
}

double LiveRealtimeTranscriber::now() const
{
    return std::chrono::duration<double>(clock_->monotonicNow().time_since_epoch()).count();
}

// --- Public calls ----------------------------------------------------------------------------

void LiveRealtimeTranscriber::begin(const AppCore::RoutingSignals& signals, double sampleRate)
{
    std::weak_ptr<LiveRealtimeTranscriber> weak = weak_from_this();
    q_->async([weak, hint = signals.languageHint, vocabulary = signals.vocabulary, sampleRate]() mutable {
        if (auto self = weak.lock())
            self->beginOnQueue(std::move(hint), std::move(vocabulary), sampleRate);
    });
}

void LiveRealtimeTranscriber::feed(std::span<const std::uint8_t> pcm16)
{
    std::weak_ptr<LiveRealtimeTranscriber> weak = weak_from_this();
    q_->async([weak, chunk = std::vector<std::uint8_t>(pcm16.begin(), pcm16.end())]() mutable {
        if (auto self = weak.lock())
            self->feedOnQueue(std::move(chunk));
    });
}

std::string LiveRealtimeTranscriber::finish(std::stop_token stop)
{
    std::weak_ptr<LiveRealtimeTranscriber> weak = weak_from_this();
    const auto waiter = TakeWaiter::post(
        *q_, weak, &LiveRealtimeTranscriber::finishOnQueue, TakeResult(VoiceTransportError::notConfigured()));
    std::stop_callback onStop(stop, [weak] {
        if (auto self = weak.lock())
            self->cancel();
    });
    auto result = waiter->wait();
    if (auto* error = std::get_if<VoiceTransportError>(&result))
        throw *error;
    return std::get<std::string>(std::move(result));
}

void LiveRealtimeTranscriber::cancel()
{
    std::weak_ptr<LiveRealtimeTranscriber> weak = weak_from_this();
    q_->async([weak] {
        if (auto self = weak.lock())
            self->tearDown();
    });
}

// --- Starting a take -------------------------------------------------------------------------

void LiveRealtimeTranscriber::beginOnQueue(
    std::optional<std::string> languageHint, std::vector<std::string> vocabulary, double rate)
{
    if (active_)
        return;
    if (pool_) {
        resetForTake(std::move(languageHint), std::move(vocabulary), rate);
        takeFromPool();
        return;
    }
    if (auto key = realtimeAuth_ ? realtimeAuth_->directKey() : std::nullopt) {
        resetForTake(std::move(languageHint), std::move(vocabulary), rate);
        connectCold(*key);
        return;
    }
    if (!realtimeAuth_ || !realtimeAuth_->canMint())
        return;
    resetForTake(std::move(languageHint), std::move(vocabulary), rate);
    startMint();
}

void LiveRealtimeTranscriber::resetForTake(
    std::optional<std::string> languageHint, std::vector<std::string> vocabulary, double rate)
{
    ++sessionEpoch_;
    active_ = true;
    committed_ = awaitingCommitAck_ = commitRacedAudio_ = false;
    graceExtensionsUsed_ = 0;
    lastInboundAt_.reset();
    sessionPrimer_.reset();
    machine_ = RealtimeSessionMachine {};
    pending_.clear();
    sampleRate_ = rate;
    resampler_.reset();
    if (rate != socketRate) {
        try {
            resampler_.emplace(rate, socketRate);
        } catch (const std::exception& error) {
            // No usable rate: the take's audio is dropped and finish falls back to batch.
            Support::Log::error("Corvelle realtime resampler: {}", error.what());
        }
    }
    languageHint_ = std::move(languageHint);
    vocabulary_ = std::move(vocabulary);
    beginAt_ = now();
    readyAt_.reset();
    finishAt_.reset();
    timingPath_ = DictationTiming::Path::coldWS;
}

void LiveRealtimeTranscriber::takeFromPool()
{
    // A session heard from lately is handed out at once, on this thread, so it is adopted here and
    // the take's first audio goes out without a hop to another thread and back. Only one that must
    // first answer a ping is decided on the pool's side, and comes back through the queue.
    std::weak_ptr<LiveRealtimeTranscriber> weak = weak_from_this();
    auto result = [weak, epoch = sessionEpoch_](std::shared_ptr<PooledRealtimeSession> session) {
        if (auto self = weak.lock())
            self->poolResult(epoch, std::move(session));
        else if (session)
            session->retire();
    };
    pool_->take(RealtimeSessionPool::SlotID::transcription,
        [result, queue = q_](std::shared_ptr<PooledRealtimeSession> session) {
            if (queue->isCurrent())
                result(std::move(session));
            else
                queue->async([result, session = std::move(session)]() mutable { result(std::move(session)); });
        });
}

void LiveRealtimeTranscriber::poolResult(int epoch, std::shared_ptr<PooledRealtimeSession> session)
{
    if (epoch != sessionEpoch_ || !active_ || attached()) {
        if (session)
            session->retire();
        return;
    }
    if (session) {
        adoptPooledSession(std::move(session));
        return;
    }
    timingPath_ = DictationTiming::Path::coldWS;
    if (auto key = realtimeAuth_ ? realtimeAuth_->directKey() : std::nullopt) {
        connectCold(*key);
    } else if (!realtimeAuth_ || !realtimeAuth_->canMint()) {
        tearDown();
    } else {
        startMint();
    }
}

void LiveRealtimeTranscriber::startMint()
{
    std::weak_ptr<LiveRealtimeTranscriber> weak = weak_from_this();
    executor_->spawn([weak, auth = realtimeAuth_, queue = q_, epoch = sessionEpoch_](std::stop_token stop) {
        auto bearer = auth->transcriptionToken(stop);
        queue->async([weak, epoch, bearer = std::move(bearer)]() mutable {
            if (auto self = weak.lock())
                self->mintResult(epoch, std::move(bearer));
        });
    });
}

void LiveRealtimeTranscriber::mintResult(int epoch, std::optional<std::string> bearer)
{
    if (epoch != sessionEpoch_ || !active_ || attached())
        return;
    if (bearer)
        connectCold(*bearer);
    else
        tearDown();
}

RealtimeConnection::MessageHandler LiveRealtimeTranscriber::messageHandler(int epoch)
{
    std::weak_ptr<LiveRealtimeTranscriber> weak = weak_from_this();
    return [weak, queue = std::weak_ptr(q_), epoch](std::string message) {
        auto target = queue.lock();
        if (!target)
            return;
        target->async([weak, epoch, message = std::move(message)] {
            if (auto self = weak.lock())
                self->handleMessage(epoch, message);
        });
    };
}

RealtimeConnection::FailureHandler LiveRealtimeTranscriber::failureHandler(int epoch)
{
    std::weak_ptr<LiveRealtimeTranscriber> weak = weak_from_this();
    return [weak, queue = std::weak_ptr(q_), epoch](std::string reason) {
        auto target = queue.lock();
        if (!target)
            return;
        target->async([weak, epoch, reason = std::move(reason)] {
            if (auto self = weak.lock())
                self->handleFailure(epoch, reason);
        });
    };
}

void LiveRealtimeTranscriber::adoptPooledSession(std::shared_ptr<PooledRealtimeSession> session)
{
    pooledSession_ = session;
    timingPath_ = DictationTiming::Path::pooled;
    auto taken = session->handOver(messageHandler(sessionEpoch_), failureHandler(sessionEpoch_));
    sendSessionConfig();
    // Replayed here, on the queue, so they come before anything the connection delivers next.
    int epoch = sessionEpoch_;
    for (const auto& message : taken.buffered) {
        handleMessage(epoch, message);
        if (epoch != sessionEpoch_)
            return;
    }
    if (taken.failed) {
        fail(pooledSocketFailedBeforeHandover);
        return;
    }
    flushPending();
}

void LiveRealtimeTranscriber::connectCold(const std::string& bearer)
{
    auto conn = connect_ ? connect_(bearer) : nullptr;
    if (!conn) {
        tearDown();
        return;
    }
    conn_ = conn;
    conn->setOnMessage(messageHandler(sessionEpoch_));
    conn->setOnFailure(failureHandler(sessionEpoch_));
    conn->start();
    sendSessionConfig();
}

void LiveRealtimeTranscriber::sendSessionConfig()
{
    sessionPrimer_ = LiveTransport::transcriptionPrompt(languageHint_, vocabulary_, LiveTransport::CleanStyle::on);
    std::optional<std::string> prompt;
    if (sessionPrimer_ && !sessionPrimer_->empty())
        prompt = sessionPrimer_;
    auto config = languageHint_ || prompt
        ? transcriptionSessionUpdate(transcriptionModel, languageHint_, prompt, takeTurnPaddingMs, takeSilenceMs)
        : plainSessionConfig_;
    // A warm session was configured when it opened; when that is the take's configuration
    // already, a second update would only hold back the first audio behind it.
    if (pooledSession_ && pooledSession_->defaultConfig() == config)
        return;
    send(std::move(config));
}

void LiveRealtimeTranscriber::send(std::string message)
{
    if (pooledSession_)
        pooledSession_->send(std::move(message));
    else if (conn_)
        conn_->send(std::move(message));
}

// --- Audio -----------------------------------------------------------------------------------

void LiveRealtimeTranscriber::feedOnQueue(std::vector<std::uint8_t> chunk)
{
    if (!active_)
        return;
    std::string pcm24k;
    if (sampleRate_ == socketRate) {
        pcm24k.assign(chunk.begin(), chunk.end() - static_cast<std::ptrdiff_t>(chunk.size() % 2));
    } else if (resampler_) {
        auto out = resampler_->processPCM16(chunk);
        pcm24k.assign(out.begin(), out.end());
    }
    if (pcm24k.empty())
        return;
    sendOrQueue(std::move(pcm24k));
}

void LiveRealtimeTranscriber::sendOrQueue(std::string pcm24k)
{
    if (machine_.isReady && attached())
        send(inputAudioBufferAppend(std::string_view(pcm24k)));
    else
        pending_.push_back(std::move(pcm24k));
}

void LiveRealtimeTranscriber::flushPending()
{
    if (!machine_.isReady)
        return;
    auto queued = std::exchange(pending_, {});
    for (const auto& chunk : queued)
        send(inputAudioBufferAppend(std::string_view(chunk)));
}

// --- Server events ---------------------------------------------------------------------------

void LiveRealtimeTranscriber::handleMessage(int epoch, const std::string& message)
{
    if (epoch != sessionEpoch_ || !active_)
        return;
    auto event = RealtimeServerEvent::decode(message);
    bool wasReady = machine_.isReady;
    machine_.apply(event);
    if (!wasReady && machine_.isReady && !readyAt_)
        readyAt_ = now();

    if (event.is<RealtimeServerEvent::Committed>()) {
        lastInboundAt_ = now();
        awaitingCommitAck_ = false;
    } else if (event.is<RealtimeServerEvent::TranscriptDelta>()
        || event.is<RealtimeServerEvent::TranscriptCompleted>()) {
        lastInboundAt_ = now();
        InterimHandler interim;
        {
            std::lock_guard lock(handlersMutex_);
            interim = onInterim_;
        }
        if (interim)
            interim(machine_.partialTranscript());
    } else if (const auto* error = event.as<RealtimeServerEvent::ServerError>()) {
        if (!committed_) {
            Support::Log::info("Corvelle realtime error pre-commit: {}", error->message);
        } else {
            auto lower = Support::Text::lowercased(error->message);
            bool nothingToCommit
                = lower.find("too small") != std::string::npos || lower.find("empty") != std::string::npos;
            if (!nothingToCommit) {
                fail(error->message);
                return;
            }
            auto partial = machine_.partialTranscript();
            if (!partial.empty()) {
                complete(partial, "final");
                return;
            }
            if (!machine_.hasPendingCompletions()) {
                complete(std::string(), "final");
                return;
            }
            awaitingCommitAck_ = false;
        }
    }

    if (machine_.isReady)
        flushPending();
    if (committed_ && !awaitingCommitAck_)
        if (auto final = machine_.finalTranscript(true))
            complete(*final, "final");
}

void LiveRealtimeTranscriber::handleFailure(int epoch, const std::string& reason)
{
    if (epoch != sessionEpoch_ || !active_)
        return;
    fail(reason);
}

// --- Finishing -------------------------------------------------------------------------------

void LiveRealtimeTranscriber::finishOnQueue(const TakeWaiter::Pointer& waiter)
{
    if (finishWaiter_) {
        // One finish per take: a second caller must not take the first one's place.
        waiter->resume(VoiceTransportError::notConfigured());
        return;
    }
    finishAt_ = now();
    if (!active_) {
        waiter->resume(VoiceTransportError::notConfigured());
        return;
    }
    if (!attached()) {
        tearDown();
        waiter->resume(VoiceTransportError::notConfigured());
        return;
    }
    // The samples still inside the resampler's filter belong to the take's last word.
    if (resampler_) {
        auto tail = resampler_->flush();
        if (!tail.empty())
            sendOrQueue(std::string(tail.begin(), tail.end()));
    }
    flushPending();
    commitRacedAudio_ = !machine_.isReady && !pending_.empty();
    committed_ = true;
    awaitingCommitAck_ = true;
    send(inputAudioBufferCommit());
    finishWaiter_ = waiter;
    if (!lastInboundAt_)
        lastInboundAt_ = finishAt_;
    armFinishDeadline();
}

void LiveRealtimeTranscriber::armFinishDeadline()
{
    deadline_.cancel();
    std::weak_ptr<LiveRealtimeTranscriber> weak = weak_from_this();
    deadline_ = q_->asyncAfter(finishTimeoutDuration_, [weak, epoch = sessionEpoch_] {
        if (auto self = weak.lock())
            self->finishDeadlineFired(epoch);
    });
}

void LiveRealtimeTranscriber::finishDeadlineFired(int epoch)
{
    if (epoch != sessionEpoch_ || !active_)
        return;
    auto partial = machine_.partialTranscript();
    bool recent = lastInboundAt_ && now() - *lastInboundAt_ < finishTimeout_;
    if (graceExtensionsUsed_ < 2
        && (machine_.hasUntranscribedItems() || (recent && (machine_.hasPendingCompletions() || awaitingCommitAck_)))) {
        ++graceExtensionsUsed_;
        Support::Log::info("Corvelle realtime finish=grace-extend n={}", graceExtensionsUsed_);
        armFinishDeadline();
        return;
    }
    if (!partial.empty()) {
        if (machine_.hasUntranscribedItems()) {
            fail("realtime finish timeout \u2014 segment never landed");
            return;
        }
        timingPath_ = DictationTiming::Path::partialTail;
        complete(partial, "salvage");
        return;
    }
    fail("realtime finish timeout");
}

void LiveRealtimeTranscriber::complete(const std::string& text, const char* pathWord)
{
    auto cleaned = PrimerEchoGuard::strip(text, sessionPrimer_).value_or(std::string());
    if (commitRacedAudio_ && cleaned.empty()) {
        fail("finish raced pre-ready audio \u2014 deferring to batch");
        return;
    }
    if (auto waiter = std::exchange(finishWaiter_, nullptr)) {
        Support::Log::info("Corvelle realtime finish path={} grace={}", pathWord, graceExtensionsUsed_);
        emitTiming(timingPath_);
        waiter->resume(std::move(cleaned));
    }
    tearDown();
}

void LiveRealtimeTranscriber::fail(const std::string& reason)
{
    Support::Log::info("Corvelle realtime fail: {}", reason);
    if (auto waiter = std::exchange(finishWaiter_, nullptr)) {
        emitTiming(DictationTiming::Path::batchFallback);
        waiter->resume(VoiceTransportError::network(reason));
    }
    tearDown();
}

void LiveRealtimeTranscriber::tearDown()
{
    if (auto waiter = std::exchange(finishWaiter_, nullptr))
        waiter->resume(VoiceTransportError::network("realtime cancelled"));
    ++sessionEpoch_;
    deadline_.cancel();
    deadline_ = {};
    if (auto conn = std::exchange(conn_, nullptr))
        conn->close();
    if (auto session = std::exchange(pooledSession_, nullptr))
        session->retire();
    active_ = committed_ = awaitingCommitAck_ = commitRacedAudio_ = false;
    graceExtensionsUsed_ = 0;
    lastInboundAt_.reset();
    pending_.clear();
    resampler_.reset();
}

void LiveRealtimeTranscriber::emitTiming(DictationTiming::Path path)
{
    TimingHandler handler;
    {
        std::lock_guard lock(handlersMutex_);
        handler = onTiming_;
    }
    if (!handler)
        return;
    double t = now();
    double end = finishAt_.value_or(t);
    DictationTiming timing;
    timing.pressToReady = readyAt_ ? *readyAt_ - beginAt_ : 0;
    timing.feedSeconds = end - beginAt_;
    timing.releaseToFinal = t - end;
    timing.path = path;
    handler(timing);
}

} // namespace VoiceClient

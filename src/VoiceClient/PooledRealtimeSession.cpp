#include "VoiceClient/PooledRealtimeSession.h"

#include <utility>

#include "VoiceClient/RealtimeProtocol.h"

namespace VoiceClient {

std::shared_ptr<PooledRealtimeSession> PooledRealtimeSession::create(std::string bearer,
    std::optional<Support::Date> expiresAt, Support::Date mintedAt, std::shared_ptr<RealtimeConnection> conn,
    std::string defaultConfig, std::shared_ptr<Support::SerialQueue> timerQueue)
{
    return std::make_shared<PooledRealtimeSession>(Private {}, std::move(bearer), std::move(expiresAt), mintedAt,
        std::move(conn), std::move(defaultConfig), std::move(timerQueue));
}

PooledRealtimeSession::PooledRealtimeSession(Private, std::string bearer, std::optional<Support::Date> expiresAt,
    Support::Date mintedAt, std::shared_ptr<RealtimeConnection> conn, std::string defaultConfig,
    std::shared_ptr<Support::SerialQueue> timerQueue)
    : bearer_(std::move(bearer))
    , expiresAt_(std::move(expiresAt))
    , mintedAt_(mintedAt)
    , conn_(std::move(conn))
    , defaultConfig_(std::move(defaultConfig))
    , timerQueue_(std::move(timerQueue))
{
}

PooledRealtimeSession::~PooledRealtimeSession()
{
    readyTimer_.cancel();
}

bool PooledRealtimeSession::isReady() const
{
    std::lock_guard lock(mutex_);
    return ready_;
}

bool PooledRealtimeSession::hasFailed() const
{
    std::lock_guard lock(mutex_);
    return failed_;
}

bool PooledRealtimeSession::isHandedOver() const
{
    std::lock_guard lock(mutex_);
    return handedOver_;
}

void PooledRealtimeSession::open()
{
    std::weak_ptr<PooledRealtimeSession> weak = weak_from_this();
    conn_->setOnMessage([weak](std::string message) {
        if (auto self = weak.lock())
            self->handleMessage(std::move(message));
    });
    conn_->setOnFailure([weak](std::string reason) {
        if (auto self = weak.lock())
            self->handleFailure(reason);
    });
    conn_->start();
    conn_->send(defaultConfig_);
}

void PooledRealtimeSession::send(std::string message)
{
    conn_->send(std::move(message));
}

PooledRealtimeSession::HandOver PooledRealtimeSession::handOver(MessageHandler onMessage, FailureHandler onFailure)
{
    std::lock_guard lock(mutex_);
    downstream_ = std::move(onMessage);
    failureDownstream_ = std::move(onFailure);
    handedOver_ = true;
    HandOver result;
    result.buffered = std::exchange(buffered_, {});
    result.failed = failed_;
    return result;
}

void PooledRealtimeSession::setHandlers(MessageHandler onMessage, FailureHandler onFailure)
{
    auto taken = handOver(onMessage, onFailure);
    for (auto& message : taken.buffered)
        if (onMessage)
            onMessage(std::move(message));
    if (taken.failed && onFailure)
        onFailure(pooledSocketFailedBeforeHandover);
}

void PooledRealtimeSession::retire()
{
    {
        std::lock_guard lock(mutex_);
        handedOver_ = true;
    }
    conn_->close();
}

void PooledRealtimeSession::handleMessage(std::string message)
{
    bool becameReady = false;
    MessageHandler downstream;
    {
        std::lock_guard lock(mutex_);
        if (!ready_ && RealtimeServerEvent::decode(message).is<RealtimeServerEvent::SessionReady>()) {
            ready_ = true;
            becameReady = true;
        }
        if (!handedOver_)
            buffered_.push_back(message);
        else
            downstream = downstream_;
    }
    if (downstream)
        downstream(std::move(message));
    if (becameReady)
        resolveReady(true);
}

void PooledRealtimeSession::handleFailure(const std::string& reason)
{
    FailureHandler failureDownstream;
    std::function<void()> deadWhileWarm;
    {
        std::lock_guard lock(mutex_);
        failed_ = true;
        if (!handedOver_)
            deadWhileWarm = std::exchange(onDeadWhileWarm_, {});
        else
            failureDownstream = failureDownstream_;
    }
    resolveReady(false);
    if (failureDownstream)
        failureDownstream(reason);
    else if (deadWhileWarm)
        deadWhileWarm();
}

void PooledRealtimeSession::resolveReady(bool value)
{
    std::function<void(bool)> waiter;
    Support::ScheduledWork timer;
    {
        std::lock_guard lock(mutex_);
        if (readyResolved_)
            return;
        readyResolved_ = true;
        waiter = std::exchange(readyWaiter_, {});
        timer = std::exchange(readyTimer_, {});
    }
    timer.cancel();
    if (waiter)
        waiter(value);
}

void PooledRealtimeSession::awaitReady(Support::Clock::Duration timeout, std::function<void(bool)> done)
{
    bool decided = false;
    bool value = false;
    {
        std::lock_guard lock(mutex_);
        if (readyResolved_) {
            decided = true;
            value = ready_ && !failed_;
        } else {
            readyWaiter_ = std::move(done);
        }
    }
    if (decided) {
        done(value);
        return;
    }
    std::weak_ptr<PooledRealtimeSession> weak = weak_from_this();
    auto timer = timerQueue_->asyncAfter(timeout, [weak] {
        if (auto self = weak.lock())
            self->resolveReady(false);
    });
    bool resolvedMeanwhile = false;
    {
        std::lock_guard lock(mutex_);
        if (readyResolved_)
            resolvedMeanwhile = true;
        else
            readyTimer_ = timer;
    }
    if (resolvedMeanwhile)
        timer.cancel();
}

bool PooledRealtimeSession::setOnDeadWhileWarm(std::function<void()> callback)
{
    std::lock_guard lock(mutex_);
    if (failed_)
        return false;
    onDeadWhileWarm_ = std::move(callback);
    return true;
}

} // namespace VoiceClient

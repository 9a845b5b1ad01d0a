#include "VoiceClient/PooledRealtimeSession.h"

#include <algorithm>
#include <utility>

#include "VoiceClient/RealtimeProtocol.h"

namespace VoiceClient {

struct PooledRealtimeSession::LivenessCheck {
    std::function<void(bool)> alive;
    Support::ScheduledWork deadline;
};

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
    , lastHeard_(monotonicNow())
{
}

Support::Clock::Instant PooledRealtimeSession::monotonicNow() const
{
    return timerQueue_ ? timerQueue_->clock()->monotonicNow() : std::chrono::steady_clock::now();
}

PooledRealtimeSession::~PooledRealtimeSession()
{
    readyTimer_.cancel();
    for (const auto& check : livenessChecks_)
        check->deadline.cancel();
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
    closeConnection();
}

void PooledRealtimeSession::closeConnection()
{
    {
        std::lock_guard lock(mutex_);
        if (std::exchange(connectionClosed_, true))
            return;
    }
    conn_->close();
}

void PooledRealtimeSession::handleMessage(std::string message)
{
    bool becameReady = false;
    MessageHandler downstream;
    heard();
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
    std::vector<std::shared_ptr<LivenessCheck>> checks;
    {
        std::lock_guard lock(mutex_);
        // A session given up on for not answering has reported its end already.
        const bool reported = std::exchange(failed_, true);
        if (!reported && !handedOver_)
            deadWhileWarm = std::exchange(onDeadWhileWarm_, {});
        else if (!reported)
            failureDownstream = failureDownstream_;
        checks = std::exchange(livenessChecks_, {});
    }
    resolveReady(false);
    if (failureDownstream)
        failureDownstream(reason);
    else if (deadWhileWarm)
        deadWhileWarm();
    for (const auto& check : checks) {
        check->deadline.cancel();
        check->alive(false);
    }
}

void PooledRealtimeSession::heard()
{
    std::vector<std::shared_ptr<LivenessCheck>> checks;
    {
        std::lock_guard lock(mutex_);
        lastHeard_ = monotonicNow();
        checks = std::exchange(livenessChecks_, {});
    }
    for (const auto& check : checks) {
        check->deadline.cancel();
        check->alive(true);
    }
}

void PooledRealtimeSession::confirmAlive(std::function<void(bool alive)> alive)
{
    confirmAliveIfQuietFor(quietTimeBeforeLivenessCheck, std::move(alive));
}

void PooledRealtimeSession::confirmAliveIfQuietFor(
    Support::Clock::Duration quietLimit, std::function<void(bool alive)> alive)
{
    if (!alive)
        alive = [](bool) {};
    std::optional<bool> decided;
    auto check = std::make_shared<LivenessCheck>();
    {
        std::lock_guard lock(mutex_);
        if (failed_)
            decided = false;
        else if (!timerQueue_ || monotonicNow() - lastHeard_ < quietLimit)
            decided = true;
        else {
            check->alive = std::move(alive);
            livenessChecks_.push_back(check);
        }
    }
    if (decided) {
        alive(*decided);
        return;
    }
    std::weak_ptr<PooledRealtimeSession> weak = weak_from_this();
    auto deadline = timerQueue_->asyncAfter(livenessAnswerDeadline, [weak, check] {
        if (auto self = weak.lock())
            self->livenessDeadlinePassed(check);
    });
    bool pending = false;
    {
        std::lock_guard lock(mutex_);
        pending = std::find(livenessChecks_.begin(), livenessChecks_.end(), check) != livenessChecks_.end();
        if (pending)
            check->deadline = deadline;
    }
    if (!pending) {
        deadline.cancel();
        return;
    }
    conn_->ping([weak] {
        if (auto self = weak.lock())
            self->heard();
    });
}

void PooledRealtimeSession::livenessDeadlinePassed(const std::shared_ptr<LivenessCheck>& check)
{
    FailureHandler failureDownstream;
    std::function<void()> deadWhileWarm;
    std::vector<std::shared_ptr<LivenessCheck>> checks;
    {
        std::lock_guard lock(mutex_);
        if (std::find(livenessChecks_.begin(), livenessChecks_.end(), check) == livenessChecks_.end())
            return;
        // The server did not answer: every check waiting on it fails with this one.
        checks = std::exchange(livenessChecks_, {});
        failed_ = true;
        if (!handedOver_)
            deadWhileWarm = std::exchange(onDeadWhileWarm_, {});
        else
            failureDownstream = failureDownstream_;
    }
    // Nothing more is taken from a connection given up on, not even a late answer.
    closeConnection();
    resolveReady(false);
    if (failureDownstream)
        failureDownstream(pooledSocketUnanswered);
    else if (deadWhileWarm)
        deadWhileWarm();
    for (const auto& pending : checks) {
        pending->deadline.cancel();
        pending->alive(false);
    }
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

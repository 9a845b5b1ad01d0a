#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Support/Clock.h"
#include "Support/Date.h"
#include "Support/SerialQueue.h"
#include "VoiceClient/RealtimeConnection.h"
#include "VoiceClient/RealtimeTextChannel.h"

namespace VoiceClient {

// The reason a consumer's failure handler gets when the session died before it was taken over.
inline constexpr const char* pooledSocketFailedBeforeHandover = "pooled socket failed before handover";

// One pre-warmed realtime session of the session pool: its socket, the credential it was opened
// with, and everything received before a consumer takes it over. Guarded by its own mutex,
// which is never held while a handler or waiter is called.
//
// Lifecycle: warming (socket started, configuration sent) → ready (session-ready event), failed
// or timed out → installed in a pool slot → handed over (`setHandlers`/`handOver`) or retired.
// Once handed over, messages go to the consumer's handler and failures to its failure handler;
// the pool no longer owns the session.
class PooledRealtimeSession final : public RealtimeTextChannel,
                                    public std::enable_shared_from_this<PooledRealtimeSession> {
public:
    // What a hand-over takes from the session.
    struct HandOver {
        std::vector<std::string> buffered; // in arrival order
        bool failed = false;
    };

    // `timerQueue` runs the ready time-out (on its clock). The bearer is a secret: never logged.
    static std::shared_ptr<PooledRealtimeSession> create(std::string bearer, std::optional<Support::Date> expiresAt,
        Support::Date mintedAt, std::shared_ptr<RealtimeConnection> conn, std::string defaultConfig,
        std::shared_ptr<Support::SerialQueue> timerQueue);

    ~PooledRealtimeSession() override;
    PooledRealtimeSession(const PooledRealtimeSession&) = delete;
    PooledRealtimeSession& operator=(const PooledRealtimeSession&) = delete;

    const std::string& bearer() const { return bearer_; }
    const std::optional<Support::Date>& expiresAt() const { return expiresAt_; }
    Support::Date mintedAt() const { return mintedAt_; }
    const std::shared_ptr<RealtimeConnection>& connection() const { return conn_; }
    const std::string& defaultConfig() const { return defaultConfig_; }

    bool isReady() const;
    bool hasFailed() const;
    bool isHandedOver() const;

    // Wires the connection's handlers to this session, starts it and sends the configuration at
    // once, without waiting for the server's first event.
    void open();

    // Passes the message to the connection; no check of the session's state.
    void send(std::string message) override;
    // Takes the session over and replays (see RealtimeTextChannel).
    void setHandlers(MessageHandler onMessage, FailureHandler onFailure) override;
    // The same take-over without the replay: installs both handlers, marks the session handed
    // over and hands back the buffered messages (leaving none) and whether it had failed. The
    // caller replays them itself (onto its own queue, for instance).
    HandOver handOver(MessageHandler onMessage, FailureHandler onFailure);
    // Marks the session handed over, then closes its connection. For every session the pool
    // drops and for a consumer that took one it no longer wants.
    void retire();

    // Pool side. Calls `done` once with whether the session is ready and has not failed: at once
    // when that is decided already, else on the first session-ready event (true), failure
    // (false) or after `timeout` on the timer queue (false). `done` runs on the thread that
    // decides: the caller's, the connection's queue or the timer queue.
    void awaitReady(Support::Clock::Duration timeout, std::function<void(bool)> done);
    // The first resolution wins, with or without a waiter.
    void resolveReady(bool value);
    // Stores the pool's notice of a death while warm; false (nothing stored) when the session
    // had failed already.
    bool setOnDeadWhileWarm(std::function<void()> callback);

private:
    struct Private { };

public:
    PooledRealtimeSession(Private, std::string bearer, std::optional<Support::Date> expiresAt, Support::Date mintedAt,
        std::shared_ptr<RealtimeConnection> conn, std::string defaultConfig,
        std::shared_ptr<Support::SerialQueue> timerQueue);

private:
    void handleMessage(std::string message);
    void handleFailure(const std::string& reason);

    const std::string bearer_;
    const std::optional<Support::Date> expiresAt_;
    const Support::Date mintedAt_;
    const std::shared_ptr<RealtimeConnection> conn_;
    const std::string defaultConfig_;
    const std::shared_ptr<Support::SerialQueue> timerQueue_;

    mutable std::mutex mutex_;
    bool ready_ = false;
    bool failed_ = false;
    bool handedOver_ = false;
    std::vector<std::string> buffered_;
    MessageHandler downstream_;
    FailureHandler failureDownstream_;
    std::function<void(bool)> readyWaiter_;
    Support::ScheduledWork readyTimer_;
    bool readyResolved_ = false;
    std::function<void()> onDeadWhileWarm_;
};

} // namespace VoiceClient

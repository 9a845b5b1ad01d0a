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
// The reason when a quiet session did not answer its liveness check in time.
inline constexpr const char* pooledSocketUnanswered = "pooled socket did not answer";

// A server, or a proxy or NAT on the way, may drop a websocket that has carried nothing for a
// while without the close ever reaching us. A session that has heard nothing from its server
// for this long is asked to answer a ping before it is used. Twenty seconds is under the idle
// limits such middle boxes are commonly set to (thirty seconds and up), and equal to the pool's
// maintenance interval, so a session in use or just checked goes out without a round trip.
inline constexpr std::chrono::seconds quietTimeBeforeLivenessCheck { 20 };
// How long a live server may take to answer that ping: a round trip on the networks people
// dictate over is tens of milliseconds, and a take cannot wait much longer without the wait
// being felt; well under the cold path's own set-up and the enhancer's stall time-out.
inline constexpr std::chrono::milliseconds livenessAnswerDeadline { 150 };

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

    // Liveness: when the session has heard from its server (a message or a pong) within
    // `quietLimit`, `alive(true)` at once; when it has failed, `alive(false)` at once. Otherwise
    // a ping goes out, and the first of its answer (or any message), a failure and
    // `livenessAnswerDeadline` on the timer queue decides. A session that misses the deadline
    // counts as dead: its connection is closed and its death reported as a failure would be
    // (to the pool while warm, with pooledSocketUnanswered to the consumer after hand-over)
    // before `alive(false)`. `alive` runs on the deciding thread: the caller's, the connection's
    // queue or the timer queue.
    void confirmAliveIfQuietFor(Support::Clock::Duration quietLimit, std::function<void(bool alive)> alive);
    // The same with quietTimeBeforeLivenessCheck.
    void confirmAlive(std::function<void(bool alive)> alive) override;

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
    struct LivenessCheck;
    void heard();
    void livenessDeadlinePassed(const std::shared_ptr<LivenessCheck>& check);
    Support::Clock::Instant monotonicNow() const;
    // Closes the connection the first time only.
    void closeConnection();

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
    bool connectionClosed_ = false;
    Support::Clock::Instant lastHeard_;
    std::vector<std::shared_ptr<LivenessCheck>> livenessChecks_;
};

} // namespace VoiceClient

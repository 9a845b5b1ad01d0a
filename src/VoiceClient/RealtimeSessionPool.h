#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "Support/Clock.h"
#include "Support/Date.h"
#include "Support/Executor.h"
#include "Support/SerialQueue.h"
#include "Support/Url.h"
#include "Support/WebSocket.h"
#include "VoiceClient/PooledRealtimeSession.h"
#include "VoiceClient/RealtimeAuth.h"
#include "VoiceClient/RealtimeConnection.h"

namespace VoiceClient {

// Keeps at most one ready realtime session in each of two slots, ahead of the moment a take
// needs it: `transcription` for the streaming dictation transcriber and `text` for the text
// enhancer. It mints a credential per session, opens and configures the socket and waits for
// the session to be ready; it replaces a session before its credential expires, closes
// everything after `idleTimeout` without use, rebuilds a ready session that dies, and backs off
// after failed warm-ups (0 s, 60 s, then 300 s).
//
// A ready session whose server closes it (a close frame, a reset, the end of the stream) leaves
// its slot as soon as its socket reports that, and is rebuilt at once. One whose server went
// without a word is found by a ping: the maintenance tick pings every quiet ready session and a
// take pings the one it hands out when that has been quiet for long (see take()).
//
// Threading: every member may be called from any thread and returns at once; the pool's state
// sits behind one mutex that is never held while calling out. Mints run on the executor;
// time-outs and the maintenance ticks run as delayed work on the pool's timer queue, driven by
// the clock (a ManualClock in tests).
class RealtimeSessionPool final : public std::enable_shared_from_this<RealtimeSessionPool> {
public:
    enum class SlotID { transcription, text };

    struct Options {
        double refreshFraction = 0.8;
        Support::Clock::Duration idleTimeout = std::chrono::seconds(300);
        Support::Clock::Duration readyTimeout = std::chrono::seconds(3);
        Support::Clock::Duration maintainInterval = std::chrono::seconds(20);
        bool autoMaintain = true;
    };

    struct Config {
        std::shared_ptr<RealtimeAuthProviding> auth;
        // The transcription slot's socket address ("/v1/realtime?intent=transcription" under
        // the realtime address); the text slot uses the same address with "model=<text model>".
        Support::Url transcriptionURL;
        std::function<std::string()> transcriptionModel;
        // Replaces the sockets made from the addresses; with `connect` given the pool has a text
        // slot only when `textConnect` is given too.
        RealtimeConnectionFactory connect;
        std::function<std::string()> textModel;
        RealtimeConnectionFactory textConnect;
        // Makes the sockets of the address-based factories.
        Support::WebSocketFactory sockets;
        std::shared_ptr<Support::Clock> clock;
        std::shared_ptr<Support::Executor> executor;
        // Runs ready time-outs and maintenance ticks; none makes one on the clock. Tests pass
        // theirs to wait for it.
        std::shared_ptr<Support::SerialQueue> timerQueue;
        Options options;
    };

    // Nothing is opened and no work starts here.
    static std::shared_ptr<RealtimeSessionPool> create(Config config);

    ~RealtimeSessionPool();
    RealtimeSessionPool(const RealtimeSessionPool&) = delete;
    RealtimeSessionPool& operator=(const RealtimeSessionPool&) = delete;

    using TakeHandler = std::function<void(std::shared_ptr<PooledRealtimeSession>)>;

    // Records activity and starts whatever warming is due.
    void prewarm();
    // Hands out the slot's ready session (none when there is none, or no text slot) and starts
    // refilling. The consumer then owns it: it calls `setHandlers`/`handOver` or `retire()`.
    // A session that has been quiet for quietTimeBeforeLivenessCheck is handed out only once
    // its server has answered a ping, which takes a round trip and at most
    // livenessAnswerDeadline; one that does not answer is retired and none is handed out, so
    // the caller goes the cold way at once. These block for that check: call them off the UI
    // thread and never from the pool's timer queue or a connection's queue.
    std::shared_ptr<PooledRealtimeSession> takeTranscription() { return take(SlotID::transcription); }
    std::shared_ptr<PooledRealtimeSession> takeText() { return take(SlotID::text); }
    std::shared_ptr<PooledRealtimeSession> take(SlotID slot);
    // The same without blocking: `done` gets the session or none, on the caller's thread when
    // no check is needed, else on the thread that decides it (a connection's queue or the
    // timer queue).
    void take(SlotID slot, TakeHandler done);

    bool hasTextSlot() const { return text_ != nullptr; }
    // For tests and diagnostics.
    bool hasReadySession(SlotID slot) const;
    bool isBuilding(SlotID slot) const;
    bool isMaintaining() const;
    int consecutiveFailures(SlotID slot) const;
    std::optional<Support::Date> refreshDeadline(SlotID slot) const;

    // The text slot's address: the transcription address with the query "model=<name>" (or
    // without a query when that is no valid address).
    static Support::Url textURL(const Support::Url& transcriptionURL, const std::string& model);

private:
    struct Slot;
    struct Private { };

public:
    RealtimeSessionPool(Private, Config config);

private:
    Slot* slot(SlotID id) const;
    Support::Date now() const;
    bool isIdle(Support::Date now) const;

    // With the mutex held; each appends the sessions to retire after unlocking and the slots
    // whose build should be started.
    struct Effects;
    void retireDueLocked(Slot& slot, Support::Date now, Effects& effects);
    void ensureBuildingLocked(SlotID id, Support::Date now, Effects& effects);
    void ensureMaintainingLocked(Effects& effects);
    void recordWarmFailureLocked(Slot& slot, Support::Date now);
    void apply(Effects& effects);

    void build(SlotID id, std::stop_token stop);
    void install(SlotID id, std::shared_ptr<PooledRealtimeSession> session);
    std::shared_ptr<PooledRealtimeSession> takeReady(SlotID id);
    void sessionDied(SlotID id, const std::shared_ptr<PooledRealtimeSession>& session);
    void scheduleTick();
    bool maintainTick();

    const std::shared_ptr<RealtimeAuthProviding> auth_;
    const std::shared_ptr<Support::Clock> clock_;
    const std::shared_ptr<Support::Executor> executor_;
    const Options options_;
    const std::shared_ptr<Support::SerialQueue> timerQueue_;
    std::unique_ptr<Slot> transcription_;
    std::unique_ptr<Slot> text_;

    mutable std::mutex mutex_;
    std::optional<Support::Date> lastActivity_;
    bool maintaining_ = false;
    Support::ScheduledWork maintainWork_;
};

} // namespace VoiceClient

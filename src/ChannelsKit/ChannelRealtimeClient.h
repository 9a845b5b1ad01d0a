#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ChannelsKit/ChannelRealtime.h"
#include "ChannelsKit/ChannelsClient.h"
#include "ChannelsKit/RealtimeSocket.h"
#include "Support/Clock.h"
#include "Support/Executor.h"
#include "Support/SerialQueue.h"
#include "Support/Timer.h"

namespace ChannelsKit {

// Keeps a channel page or a recorded call live over one realtime socket: joins its topics as
// private ones (the backend admits members only), hands inserted messages and recordings of the
// joined topics to the callbacks, keeps who is present on them, sends heartbeats and takes a
// heartbeat left unanswered for a dead connection, and after a failure reconnects after 1, 2 and
// 4 seconds, each stretched by up to half of it at random (asking the identity provider again
// each time), before it gives up as `degraded`. The count of reconnects starts again only once a
// connection has stayed up for `stableConnection`, so a server that accepts and then drops every
// connection is given up on, not hammered. Presence, changes and closes of a topic that is not
// joined are dropped, and presence keeps at most `maxPresenceEntries` people.
//
// Its state lives on the serial queue "corvelle.channel.realtime" (on the injected clock); the
// callbacks run there. `start`, `stop` and `track` only post work and return. The identity is
// fetched on the executor. Destroying the client closes its socket and cancels its timers
// without calling anything.
class ChannelRealtimeClient final : public ChannelRealtime,
                                    public PresenceConnection,
                                    public std::enable_shared_from_this<ChannelRealtimeClient> {
public:
    using PresenceCallback = std::function<void(const std::vector<PresenceEntry>&)>;

    struct Configuration {
        ChannelsIdentityProvider identity;
        Support::Url socketURL;
        // None: sockets over BeastWebSocket.
        RealtimeSocketFactory socketFactory;
        double heartbeatInterval = 30;
        double joinTimeout = 10;
        // When false no heartbeat, join timeout or reconnect delay is ever scheduled (the work is
        // still recorded as pending).
        bool schedulesTimers = true;
        std::shared_ptr<Support::Clock> clock;
        std::shared_ptr<Support::Executor> executor;
        // A number in [0, 1) for each reconnect's stretch. None: from the system's random source.
        std::function<double()> jitter;
    };

    static constexpr std::chrono::seconds stableConnection { 60 };
    static constexpr std::size_t maxPresenceEntries = 500;

    static std::shared_ptr<ChannelRealtimeClient> create(Configuration configuration);
    ~ChannelRealtimeClient() override;
    ChannelRealtimeClient(const ChannelRealtimeClient&) = delete;
    ChannelRealtimeClient& operator=(const ChannelRealtimeClient&) = delete;

    // The backend's base URL + "realtime/v1/websocket" with "apikey" and "vsn"="1.0.0"; https
    // becomes wss, and http becomes ws only for this machine (else wss).
    static Support::Url makeSocketURL(const Support::Url& baseURL, const std::string& apikey);

    MessageCallback onMessageInsert() const override;
    void setOnMessageInsert(MessageCallback callback) override;
    RecordingCallback onRecordingInsert() const override;
    void setOnRecordingInsert(RecordingCallback callback) override;
    StateCallback connectionState() const override;
    void setConnectionState(StateCallback callback) override;
    TaskCallback onTaskChange() const override;
    void setOnTaskChange(TaskCallback callback) override;
    PresenceCallback onPresence() const;
    void setOnPresence(PresenceCallback callback);

    void start(std::vector<RealtimeTopic> topics) override;
    void stop() override;
    // Tracks this presence on every joined presence topic, now and after every re-join.
    void track(std::map<std::string, std::string> presence);

    const std::shared_ptr<Support::SerialQueue>& queue() const { return q_; }

private:
    explicit ChannelRealtimeClient(Configuration configuration);

    // All below run on q_.
    void fetchIdentityThenOpen(std::uint64_t generation, bool reconnecting);
    void openConnection(const std::string& accessToken);
    void armReceive(std::uint64_t generation, const std::shared_ptr<RealtimeSocket>& socket);
    void sendFrame(std::string frame, std::uint64_t generation);
    void inbound(const std::string& text);
    void applyPresence(const RealtimeInbound& event);
    void deliverChange(const RealtimeInbound& event);
    void flushPresence();
    void emitPresence();
    void startHeartbeat(std::uint64_t generation);
    void heartbeatTick(std::uint64_t generation);
    void scheduleJoinTimeout(std::uint64_t generation);
    void scheduleReconnect(std::uint64_t generation);
    void giveUp();
    void tearDown();
    void report(RealtimeConnectionState state);
    std::string nextRef();

    Configuration configuration_;
    std::shared_ptr<Support::SerialQueue> q_;

    mutable std::mutex callbacksMutex_;
    MessageCallback onMessageInsert_;
    RecordingCallback onRecordingInsert_;
    PresenceCallback onPresence_;
    StateCallback connectionState_;
    TaskCallback onTaskChange_;

    std::shared_ptr<RealtimeSocket> socket_;
    std::uint64_t generation_ = 0;
    bool active_ = false;
    std::vector<RealtimeTopic> topics_;
    std::string accessToken_;
    std::uint64_t refCounter_ = 0;
    std::map<std::string, std::string> joinRefs_;
    std::set<std::string> joinedTopics_;
    int reconnectAttempts_ = 0;
    // When every topic of the current connection was last acknowledged.
    std::optional<Support::Clock::Instant> connectedSince_;
    std::optional<Support::ScheduledWork> pendingReconnect_;
    std::optional<Support::ScheduledWork> pendingJoinTimeout_;
    std::optional<std::map<std::string, std::string>> pendingPresence_;
    std::map<std::string, PresenceEntry> presence_;
    std::unique_ptr<Support::Timer> heartbeatTimer_;
    // The last heartbeat's ref, and whether its reply came: a heartbeat due while the previous
    // one is unanswered means the server has gone silent.
    std::optional<std::string> lastHeartbeatRef_;
    bool heartbeatAnswered_ = true;
};

} // namespace ChannelsKit

#pragma once

#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ChannelsKit/ChannelsService.h"
#include "CorvelleUI/Channels/ChannelPageTypes.h"
#include "Support/AsyncFlow.h"
#include "Support/Executor.h"

namespace CorvelleUI {

class ChannelContext;
class ChannelPageViewModel;

// How the page gets its members, messages and tasks: the first full reload, the quick refresh,
// the older pages of the chat, and the live feed with its catch-up and its restarts while the
// page is shown. Made by the page, which it belongs to and whose message list and tabs it fills.
// UI thread; the feed's own callbacks come back to it there.
class ChannelPageFeed final : public QObject {
    Q_OBJECT
    Q_PROPERTY(int phase READ phaseValue NOTIFY phaseChanged)
    Q_PROPERTY(bool isRefreshing READ isRefreshing NOTIFY isRefreshingChanged)
    Q_PROPERTY(bool hasOlderMessages READ hasOlderMessages NOTIFY hasOlderMessagesChanged)
    Q_PROPERTY(bool realtimeDegraded READ realtimeDegraded NOTIFY realtimeDegradedChanged)

public:
    // Rows a page asks for at a time.
    static constexpr std::int64_t messagePageSize = 200;
    // The wait before a degraded feed is started again, doubling up to the ceiling.
    static constexpr double firstRestartDelay = 5;
    static constexpr double restartDelayCeiling = 60;

    // `loaded`: the page was made with its rows, and needs no full reload.
    ChannelPageFeed(ChannelContext& context, ChannelPageViewModel& page, bool loaded);
    ~ChannelPageFeed() override;

    ChannelsLoadPhase phase() const { return phase_; }
    bool hasLoaded() const { return hasLoaded_; }
    bool isRefreshing() const { return isRefreshing_; }
    bool hasOlderMessages() const { return hasOlderMessages_; }
    bool realtimeDegraded() const { return realtimeDegraded_; }
    std::int64_t realtimeEpoch() const { return realtimeEpoch_; }
    bool hasRealtime() const { return realtime_ != nullptr; }
    const std::optional<std::string>& openRecordingSessionID() const { return openRecordingSessionID_; }
    // The call whose sides the feed also brings; a running feed starts again with it.
    void setOpenRecordingSessionID(std::optional<std::string> sessionID);
    std::vector<ChannelsKit::RealtimeTopic> realtimeTopics() const;

    // Each time the page becomes the content of a shown window: the first time a full reload,
    // then only the feed again.
    Q_INVOKABLE void load();
    Q_INVOKABLE void reload();
    Q_INVOKABLE void refresh();
    // The page of messages before the oldest held, at the front in one insert.
    Q_INVOKABLE void loadOlderMessages();
    // When the page stops being shown.
    Q_INVOKABLE void stopRealtime();

Q_SIGNALS:
    void phaseChanged();
    void isRefreshingChanged();
    void hasOlderMessagesChanged();
    void realtimeDegradedChanged();
    // The feed is connected again after a break: what it missed meanwhile is read again.
    void reconnected();
    // A side of the open call came in.
    void recordingArrived(const ChannelsKit::ChannelRecording& recording);

private:
    int phaseValue() const { return static_cast<int>(phase_); }
    void setPhase(ChannelsLoadPhase phase);
    void setIsRefreshing(bool refreshing);
    void setHasOlderMessages(bool older);
    void setRealtimeDegraded(bool degraded);

    // Reload steps, in order; each continues on the UI thread.
    struct LocalSettings {
        std::optional<std::string> tasksView;
        std::optional<std::string> welcomed;
        std::optional<std::string> seen;
    };
    void applySettings(const LocalSettings& settings);
    // A step that failed: the page shows the failure.
    void reloadFailed(const std::exception& failure);
    // Runs what waited for the reload (a load's epoch test).
    void finishReload();
    void reloadIdentity(LocalSettings settings);
    void reloadMembers(LocalSettings settings);
    void reloadMessagesAndTasks(LocalSettings settings);
    void reloadTasks(LocalSettings settings);
    void storeMessagePage(std::vector<ChannelsKit::ChannelMessage> page);

    void startRealtime();
    void restartRealtimeClient();
    void messageArrived(const ChannelsKit::ChannelMessage& message);
    void connectionChanged(ChannelsKit::RealtimeConnectionState state);
    void catchUpMissedMessages();
    void mergeMessages(std::vector<ChannelsKit::ChannelMessage> page);
    void scheduleRealtimeRestart();
    void cancelRealtimeRestart();

    ChannelContext& context_;
    ChannelPageViewModel& page_;
    ChannelsLoadPhase phase_ = ChannelsLoadPhase::idle;
    bool hasLoaded_ = false;
    bool isRefreshing_ = false;
    bool hasOlderMessages_ = true;
    // An older page is on its way: reaching the top again asks for nothing more meanwhile.
    bool loadingOlderMessages_ = false;
    std::vector<std::function<void()>> pendingAfterReload_;
    std::shared_ptr<ChannelsKit::ChannelRealtime> realtime_;
    // One per client made: a report of a client the feed no longer holds is stale.
    Support::Generation clients_;
    std::int64_t realtimeEpoch_ = 0;
    bool realtimeDegraded_ = false;
    // A reload has just fetched the newest messages: the next "connected" needs no catch-up.
    bool messagesJustFetched_ = false;
    double restartDelay_ = firstRestartDelay;
    Support::TaskHandle restartWait_;
    std::uint64_t restartGeneration_ = 0;
    std::optional<std::string> openRecordingSessionID_;
    Support::OwnerToken alive_;
};

} // namespace CorvelleUI

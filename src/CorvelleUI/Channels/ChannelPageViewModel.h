#pragma once

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

#include "ChannelsKit/ChannelsService.h"
#include "ChannelsKit/ReportRows.h"
#include "CorvelleUI/Channels/ChannelContext.h"
#include "CorvelleUI/Channels/ChannelFollowUps.h"
#include "CorvelleUI/Channels/ChannelMentions.h"
#include "CorvelleUI/Channels/ChannelMessageListModel.h"
#include "CorvelleUI/Channels/ChannelPageTypes.h"
#include "CorvelleUI/Channels/ChannelTaskRules.h"
#include "CorvelleUI/Channels/ChannelTimestamps.h"
#include "CorvelleUI/Channels/Chat/ChannelChatTab.h"
#include "CorvelleUI/Channels/Tasks/ChannelTasksTab.h"
#include "Support/Executor.h"

namespace CorvelleUI {

class ChannelAgendaViewModel;
class ChannelCallsViewModel;
class ChannelDashboardViewModel;
class ChannelOverviewViewModel;
class ChannelReportsViewModel;
class ChannelSettingsViewModel;

// One channel's page: members, the messages with their seen marker and unseen mentions, the
// welcome card and the live feed, and the tabs' models (the Chat and Tasks tabs' among them). One instance per channel, made and cached by ChannelsViewModel
// and held by std::shared_ptr. Its state lives on the UI thread; every service call blocks on
// the executor and continues here.
class ChannelPageViewModel final : public QObject, public std::enable_shared_from_this<ChannelPageViewModel> {
    Q_OBJECT
    Q_PROPERTY(QString channelID READ channelIDText CONSTANT)
    Q_PROPERTY(QString channelName READ channelName NOTIFY channelChanged)
    Q_PROPERTY(int phase READ phaseValue NOTIFY phaseChanged)
    Q_PROPERTY(QString subTab READ subTabText WRITE setSubTabText NOTIFY subTabChanged)
    Q_PROPERTY(bool showWelcome READ showWelcome NOTIFY showWelcomeChanged)
    Q_PROPERTY(bool isRefreshing READ isRefreshing NOTIFY isRefreshingChanged)
    Q_PROPERTY(int unseenMentionCount READ unseenMentionCount NOTIFY unseenMentionCountChanged)
    Q_PROPERTY(bool realtimeDegraded READ realtimeDegraded NOTIFY realtimeDegradedChanged)
    Q_PROPERTY(QString addMemberEmail READ addMemberEmailText WRITE setAddMemberEmailText NOTIFY addMemberEmailChanged)
    Q_PROPERTY(QString addMemberError READ addMemberErrorText NOTIFY addMemberErrorChanged)
    Q_PROPERTY(bool isAddingMember READ isAddingMember NOTIFY isAddingMemberChanged)
    Q_PROPERTY(bool hasOlderMessages READ hasOlderMessages NOTIFY hasOlderMessagesChanged)
    Q_PROPERTY(QObject* messages READ messageModel CONSTANT)
    Q_PROPERTY(bool overviewDirty READ overviewDirty NOTIFY overviewDirtyChanged)
    Q_PROPERTY(bool canManage READ canManage NOTIFY membersChanged)
    Q_PROPERTY(bool canSeeDashboard READ canSeeDashboard NOTIFY membersChanged)
    // The Settings tab's model, made at the first read and kept for the life of the page.
    Q_PROPERTY(QObject* settingsModel READ settingsModelObject CONSTANT)
    // The Chat tab's draft, mentions, send and the companion's answer (ChannelChatTab).
    Q_PROPERTY(QObject* chat READ chatObject CONSTANT)
    // The Tasks tab's tasks, board, composers, sheet and follow-ups (ChannelTasksTab).
    Q_PROPERTY(QObject* tasks READ tasksObject CONSTANT)

public:
    // Rows a page asks for at a time.
    static constexpr std::int64_t messagePageSize = 200;
    // The wait before a degraded feed is started again, doubling up to the ceiling.
    static constexpr double firstRestartDelay = 5;
    static constexpr double restartDelayCeiling = 60;

    struct Seeds {
        std::vector<ChannelsKit::ChannelMember> members;
        std::vector<ChannelsKit::ChannelMessage> messages;
        std::vector<ChannelsKit::ChannelTask> tasks;
        std::map<std::string, std::string> emailByUserID;
        // Ready-made tab models, wired like new ones at their getter's first call.
        std::shared_ptr<ChannelSettingsViewModel> seededSettings;
        std::shared_ptr<ChannelOverviewViewModel> seededOverview;
        std::shared_ptr<ChannelAgendaViewModel> seededAgenda;
        std::shared_ptr<ChannelCallsViewModel> seededCalls;
        std::shared_ptr<ChannelDashboardViewModel> seededDashboard;
        std::shared_ptr<ChannelReportsViewModel> seededReports;
    };

    static std::shared_ptr<ChannelPageViewModel> create(ChannelsKit::Channel channel,
        std::shared_ptr<ChannelsKit::ChannelsService> service, std::optional<ChannelsKit::ChannelsIdentity> identity,
        Seeds seeds, ChannelRuntime runtime);
    ~ChannelPageViewModel() override;

    // Set by the list model right after construction.
    ChannelCallbacks callbacks;
    std::function<void(const std::string& channelID, int count)> onUnseenCountChanged;
    std::function<void(const ChannelsKit::Channel&)> onChannelChanged;
    std::function<void()> onChannelDeleted;
    // The backend refused one of the page's requests as `forbidden`: the user was removed from
    // the channel, or it was deleted. The list reloads, and the page gives way once the channel
    // is no longer listed.
    std::function<void()> onRefused;

    // --- State -----------------------------------------------------------------------------
    // The channel, its service, the user and the members, shared with every tab.
    ChannelContext& context() const { return *context_; }
    const std::vector<ChannelsKit::ChannelMessage>& messages() const { return messageModel_->rows(); }
    ChannelsLoadPhase phase() const { return phase_; }
    ChannelSubTab subTab() const { return subTab_; }
    bool showWelcome() const { return showWelcome_; }
    bool isRefreshing() const { return isRefreshing_; }
    int unseenMentionCount() const { return unseenMentionCount_; }
    const std::optional<std::string>& seenMarker() const { return seenMarker_; }
    bool realtimeDegraded() const { return realtimeDegraded_; }
    bool hasLoaded() const { return hasLoaded_; }
    bool hasOlderMessages() const { return hasOlderMessages_; }
    std::int64_t realtimeEpoch() const { return realtimeEpoch_; }
    bool hasRealtime() const { return realtime_ != nullptr; }
    const std::string& addMemberEmail() const { return addMemberEmail_; }
    const std::optional<std::string>& addMemberError() const { return addMemberError_; }
    bool isAddingMember() const { return isAddingMember_; }
    const std::optional<std::string>& openRecordingSessionID() const { return openRecordingSessionID_; }
    ChannelMessageListModel* messageModel() const { return messageModel_; }
    // The Chat tab: its draft, its mentions, its send and the companion's answer.
    ChannelChatTab& chat() const { return *chat_; }
    // The Tasks tab: the tasks held, the board, its composers and sheet, the follow-ups.
    ChannelTasksTab& tasks() const { return *tasks_; }

    void setSubTab(ChannelSubTab tab);
    void setAddMemberEmail(std::string email);
    void setOpenRecordingSessionID(std::optional<std::string> sessionID);
    // Tells the list when a request's failure was the backend's `forbidden`; true when it was.
    bool noteRefusal(const std::exception_ptr& failure);

    // --- Members and the welcome card ----------------------------------------------------------
    bool canManage() const;
    bool canSeeDashboard() const;
    static std::string welcomeTitle(const std::string& channelName);
    std::string emptyChatHint() const;
    Q_INVOKABLE void addMember();
    Q_INVOKABLE void dismissWelcome();

    // --- Loading ----------------------------------------------------------------------------
    // Each time the page becomes the content of a shown window: the first time a full reload,
    // then only the feed again.
    Q_INVOKABLE void load();
    Q_INVOKABLE void reload();
    Q_INVOKABLE void refresh();
    // The page of messages before the oldest held, at the front in one insert.
    Q_INVOKABLE void loadOlderMessages();
    // When the page stops being shown.
    Q_INVOKABLE void stopRealtime();

    // --- Seen marker --------------------------------------------------------------------------
    Q_INVOKABLE void markSeen();
    void recountUnseenMentions();
    std::vector<ChannelsKit::RealtimeTopic> realtimeTopics() const;

    // --- Tab models ---------------------------------------------------------------------------
    // Each made (or taken from the seeds) and wired at its first call, then the same instance
    // for the life of the page. The tab holds the page only weakly.
    std::shared_ptr<ChannelOverviewViewModel> overviewViewModel();
    std::shared_ptr<ChannelAgendaViewModel> agendaViewModel();
    std::shared_ptr<ChannelCallsViewModel> callsViewModel();
    std::shared_ptr<ChannelDashboardViewModel> dashboardViewModel();
    std::shared_ptr<ChannelReportsViewModel> reportsViewModel();
    std::shared_ptr<ChannelSettingsViewModel> settingsViewModel();
    QObject* settingsModelObject();
    bool overviewDirty() const { return overviewDirty_; }

    // --- Reports ------------------------------------------------------------------------------
    // Writes the report of one kit and period from the channel's figures and calls. Made on the
    // UI thread, with the members' names as they are then; `compose` blocks, on a worker and
    // never on the UI thread. None for every failure, and once the page is gone.
    struct ReportComposer {
        std::weak_ptr<ChannelPageViewModel> page;
        std::shared_ptr<ChannelsKit::ChannelsService> service;
        std::string channelID;
        std::map<std::string, std::string> memberNames;

        std::optional<std::pair<std::string, std::string>> compose(const ChannelsKit::ReportKit& kit,
            const std::string& periodKey, const std::string& periodLabel, const std::string& dashboardPolicy,
            std::stop_token stop) const;
    };
    ReportComposer reportComposer();

private:
    ChannelPageViewModel(ChannelsKit::Channel channel, std::shared_ptr<ChannelsKit::ChannelsService> service,
        std::optional<ChannelsKit::ChannelsIdentity> identity, Seeds seeds, ChannelRuntime runtime);

    QString channelIDText() const { return QString::fromStdString(context_->channel().id); }
    QString channelName() const { return QString::fromStdString(context_->channel().name); }
    int phaseValue() const { return static_cast<int>(phase_); }
    QString subTabText() const { return QString::fromStdString(toString(subTab_)); }
    void setSubTabText(const QString& text);
    QString addMemberEmailText() const { return QString::fromStdString(addMemberEmail_); }
    void setAddMemberEmailText(const QString& text) { setAddMemberEmail(text.toStdString()); }
    QString addMemberErrorText() const { return QString::fromStdString(addMemberError_.value_or(std::string())); }
    QObject* chatObject() const;
    QObject* tasksObject() const;

    void setPhase(ChannelsLoadPhase phase);
    void setShowWelcome(bool shown);
    void setIsRefreshing(bool refreshing);
    void setRealtimeDegraded(bool degraded);
    void setAddMemberError(std::optional<std::string> error);
    void setIsAddingMember(bool adding);
    void setHasOlderMessages(bool older);
    void setUnseenMentionCount(int count);
    void noteSubTabChange(ChannelSubTab previous);
    void markSeenOrRecount();

    // Reload steps, in order; each continues on the UI thread.
    struct LocalSettings {
        std::optional<std::string> tasksView;
        std::optional<std::string> welcomed;
        std::optional<std::string> seen;
    };
    void applySettings(const LocalSettings& settings);
    // Runs what waited for the reload (a load's epoch test).
    void finishReload();
    void reloadIdentity(std::shared_ptr<ChannelPageViewModel> self, LocalSettings settings);
    void reloadMembers(std::shared_ptr<ChannelPageViewModel> self, LocalSettings settings);
    void reloadMessagesAndTasks(std::shared_ptr<ChannelPageViewModel> self, LocalSettings settings);
    void loadSeen(std::shared_ptr<ChannelPageViewModel> self, std::optional<std::string> localMarker);
    void storeMessagePage(std::vector<ChannelsKit::ChannelMessage> page);
    void writeSeen(const std::string& marker);

    // The live feed.
    void startRealtime();
    void restartRealtimeClient();
    void messageArrived(const ChannelsKit::ChannelMessage& message);
    void connectionChanged(ChannelsKit::RealtimeConnectionState state);
    void catchUpMissedMessages();
    void mergeMessages(std::vector<ChannelsKit::ChannelMessage> page);
    void scheduleRealtimeRestart();
    void cancelRealtimeRestart();

    // The tab models' view of the page.
    void channelWasChanged(const ChannelsKit::Channel& channel);
    void membersWereChanged(std::vector<ChannelsKit::ChannelMember> members);
    void setOverviewDirty(bool dirty);
    // The tabs' view of `emailByUserID`, holding the page weakly: none once the page is gone.
    std::function<std::optional<std::string>(const std::string& userID)> knownEmails();
    void recordingArrived(const ChannelsKit::ChannelRecording& recording);
    // Posts the due scheduled reports, off the UI thread; holds the page weakly.
    void catchUpReports();

    ChannelContext* context_;
    ChannelMessageListModel* messageModel_;
    ChannelChatTab* chat_;
    ChannelTasksTab* tasks_;
    ChannelsLoadPhase phase_ = ChannelsLoadPhase::idle;
    ChannelSubTab subTab_ = ChannelSubTab::overview;
    bool showWelcome_ = false;
    bool isRefreshing_ = false;
    int unseenMentionCount_ = 0;
    std::optional<std::string> seenMarker_;
    // The visits marked on this page, so that a record of the visit read before one of them
    // cannot replace it.
    std::uint64_t seenMarks_ = 0;
    ParsedTimestamps times_;
    std::shared_ptr<ChannelsKit::ChannelRealtime> realtime_;
    std::int64_t realtimeEpoch_ = 0;
    bool realtimeDegraded_ = false;
    // A reload has just fetched the newest messages: the next "connected" needs no catch-up.
    bool messagesJustFetched_ = false;
    double restartDelay_ = firstRestartDelay;
    Support::TaskHandle restartWait_;
    std::uint64_t restartGeneration_ = 0;
    std::string addMemberEmail_;
    std::optional<std::string> addMemberError_;
    bool isAddingMember_ = false;
    bool hasLoaded_ = false;
    bool hasOlderMessages_ = true;
    std::optional<std::string> openRecordingSessionID_;
    std::vector<std::function<void()>> pendingAfterReload_;
    bool overviewDirty_ = false;
    std::shared_ptr<ChannelSettingsViewModel> seededSettings_;
    std::shared_ptr<ChannelSettingsViewModel> settings_;
    std::shared_ptr<ChannelOverviewViewModel> seededOverview_;
    std::shared_ptr<ChannelOverviewViewModel> overview_;
    std::shared_ptr<ChannelAgendaViewModel> seededAgenda_;
    std::shared_ptr<ChannelAgendaViewModel> agenda_;
    std::shared_ptr<ChannelCallsViewModel> seededCalls_;
    std::shared_ptr<ChannelCallsViewModel> calls_;
    std::shared_ptr<ChannelDashboardViewModel> seededDashboard_;
    std::shared_ptr<ChannelDashboardViewModel> dashboard_;
    std::shared_ptr<ChannelReportsViewModel> seededReports_;
    std::shared_ptr<ChannelReportsViewModel> reportsPane_;
    // An older page is on its way: reaching the top again asks for nothing more meanwhile.
    bool loadingOlderMessages_ = false;

Q_SIGNALS:
    void channelChanged();
    void phaseChanged();
    void subTabChanged();
    void showWelcomeChanged();
    void isRefreshingChanged();
    void unseenMentionCountChanged();
    void realtimeDegradedChanged();
    void addMemberEmailChanged();
    void addMemberErrorChanged();
    void isAddingMemberChanged();
    void hasOlderMessagesChanged();
    void overviewDirtyChanged();
    void membersChanged();
};

// The user text of a failed channel operation.
std::string channelFailureText(const std::exception_ptr& failure);

} // namespace CorvelleUI

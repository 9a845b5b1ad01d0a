#pragma once

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ChannelsKit/ChannelsService.h"
#include "CorvelleUI/Channels/ChannelFollowUps.h"
#include "CorvelleUI/Channels/ChannelMentions.h"
#include "CorvelleUI/Channels/ChannelMessageListModel.h"
#include "CorvelleUI/Channels/ChannelPageTypes.h"
#include "CorvelleUI/Channels/ChannelTimestamps.h"
#include "Support/Executor.h"

namespace CorvelleUI {

// One channel's page: members, the chat with its seen marker and unseen mentions, tasks, the
// welcome card and the live feed. One instance per channel, made and cached by ChannelsViewModel
// and held by std::shared_ptr. Its state lives on the UI thread; every service call blocks on
// the executor and continues here.
class ChannelPageViewModel final : public QObject, public std::enable_shared_from_this<ChannelPageViewModel> {
    Q_OBJECT
    Q_PROPERTY(QString channelID READ channelIDText CONSTANT)
    Q_PROPERTY(QString channelName READ channelName NOTIFY channelChanged)
    Q_PROPERTY(int phase READ phaseValue NOTIFY phaseChanged)
    Q_PROPERTY(QString subTab READ subTabText WRITE setSubTabText NOTIFY subTabChanged)
    Q_PROPERTY(bool showWelcome READ showWelcome NOTIFY showWelcomeChanged)
    Q_PROPERTY(QString messageDraft READ messageDraftText WRITE setMessageDraftText NOTIFY messageDraftChanged)
    Q_PROPERTY(QString messageError READ messageErrorText NOTIFY messageErrorChanged)
    Q_PROPERTY(bool isSending READ isSending NOTIFY isSendingChanged)
    Q_PROPERTY(bool isRefreshing READ isRefreshing NOTIFY isRefreshingChanged)
    Q_PROPERTY(int unseenMentionCount READ unseenMentionCount NOTIFY unseenMentionCountChanged)
    Q_PROPERTY(bool zibboThinking READ zibboThinking NOTIFY zibboThinkingChanged)
    Q_PROPERTY(QString zibboAskError READ zibboAskErrorText NOTIFY zibboAskErrorChanged)
    Q_PROPERTY(bool realtimeDegraded READ realtimeDegraded NOTIFY realtimeDegradedChanged)
    Q_PROPERTY(QString addMemberEmail READ addMemberEmailText WRITE setAddMemberEmailText NOTIFY addMemberEmailChanged)
    Q_PROPERTY(QString addMemberError READ addMemberErrorText NOTIFY addMemberErrorChanged)
    Q_PROPERTY(bool isAddingMember READ isAddingMember NOTIFY isAddingMemberChanged)
    Q_PROPERTY(bool hasOlderMessages READ hasOlderMessages NOTIFY hasOlderMessagesChanged)
    Q_PROPERTY(QString followUpError READ followUpErrorText NOTIFY followUpErrorChanged)
    Q_PROPERTY(QString taskError READ taskErrorText NOTIFY taskErrorChanged)
    Q_PROPERTY(QObject* messages READ messageModel CONSTANT)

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

    // --- State -----------------------------------------------------------------------------
    const ChannelsKit::Channel& channel() const { return channel_; }
    const std::vector<ChannelsKit::ChannelMember>& members() const { return members_; }
    const std::vector<ChannelsKit::ChannelMessage>& messages() const { return messageModel_->rows(); }
    const std::vector<ChannelsKit::ChannelTask>& tasks() const { return tasks_; }
    ChannelsLoadPhase phase() const { return phase_; }
    ChannelSubTab subTab() const { return subTab_; }
    ChannelTasksView tasksView() const { return tasksView_; }
    bool showWelcome() const { return showWelcome_; }
    const std::string& messageDraft() const { return messageDraft_; }
    const std::optional<std::string>& messageError() const { return messageError_; }
    bool isSending() const { return isSending_; }
    bool isRefreshing() const { return isRefreshing_; }
    int unseenMentionCount() const { return unseenMentionCount_; }
    const std::optional<std::string>& seenMarker() const { return seenMarker_; }
    bool zibboThinking() const { return zibboThinking_; }
    const std::optional<std::string>& zibboAskError() const { return zibboAskError_; }
    bool realtimeDegraded() const { return realtimeDegraded_; }
    bool hasLoaded() const { return hasLoaded_; }
    bool hasOlderMessages() const { return hasOlderMessages_; }
    std::int64_t realtimeEpoch() const { return realtimeEpoch_; }
    bool hasRealtime() const { return realtime_ != nullptr; }
    const std::optional<ChannelsKit::ChannelsIdentity>& identity() const { return identity_; }
    const std::map<std::string, std::string>& emailByUserID() const { return emailByUserID_; }
    const std::vector<MentionToken>& mentionTokens() const { return mentionTokens_; }
    const std::string& addMemberEmail() const { return addMemberEmail_; }
    const std::optional<std::string>& addMemberError() const { return addMemberError_; }
    bool isAddingMember() const { return isAddingMember_; }
    const std::optional<std::string>& openRecordingSessionID() const { return openRecordingSessionID_; }
    ChannelMessageListModel* messageModel() const { return messageModel_; }

    void setSubTab(ChannelSubTab tab);
    void setMessageDraft(std::string draft);
    void setAddMemberEmail(std::string email);
    void setOpenRecordingSessionID(std::optional<std::string> sessionID);

    // --- Members and the welcome card ----------------------------------------------------------
    ChannelsKit::ChannelRole myRole() const;
    std::optional<std::string> myUserID() const;
    std::vector<ChannelMemberDisplay> memberDisplays() const;
    std::optional<ChannelMemberDisplay> memberDisplay(const std::optional<std::string>& userID) const;
    std::map<std::string, std::string> memberNameMap() const;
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

    // --- Tasks and follow-ups -------------------------------------------------------------------
    const std::optional<std::string>& followUpError() const { return followUpError_; }
    const std::optional<std::string>& taskError() const { return taskError_; }
    ZibboCore::EmailDraft memberFollowUpDraft(const TaskPersonGroup& group) const;
    ZibboCore::EmailDraft taskFollowUpDraft(const ChannelsKit::ChannelTask& task) const;
    // Opens the draft in the mail composer; false, with the error shown, when none opened.
    bool sendFollowUpEmail(const ZibboCore::EmailDraft& draft);
    // Sends one task's change and takes the stored row back; no row changes before the answer.
    void patchTask(const ChannelsKit::ChannelTask& task, const ChannelsKit::TaskPatch& patch);

    // --- Chat ---------------------------------------------------------------------------------
    Q_INVOKABLE void sendMessage();
    void insertMention(const ChannelMemberDisplay& member);
    Q_INVOKABLE void insertZibboMention();
    void askZibbo(std::string question);

private:
    ChannelPageViewModel(ChannelsKit::Channel channel, std::shared_ptr<ChannelsKit::ChannelsService> service,
        std::optional<ChannelsKit::ChannelsIdentity> identity, Seeds seeds, ChannelRuntime runtime);

    QString channelIDText() const { return QString::fromStdString(channel_.id); }
    QString channelName() const { return QString::fromStdString(channel_.name); }
    int phaseValue() const { return static_cast<int>(phase_); }
    QString subTabText() const { return QString::fromStdString(toString(subTab_)); }
    void setSubTabText(const QString& text);
    QString messageDraftText() const { return QString::fromStdString(messageDraft_); }
    void setMessageDraftText(const QString& text) { setMessageDraft(text.toStdString()); }
    QString messageErrorText() const { return QString::fromStdString(messageError_.value_or(std::string())); }
    QString zibboAskErrorText() const { return QString::fromStdString(zibboAskError_.value_or(std::string())); }
    QString addMemberEmailText() const { return QString::fromStdString(addMemberEmail_); }
    void setAddMemberEmailText(const QString& text) { setAddMemberEmail(text.toStdString()); }
    QString addMemberErrorText() const { return QString::fromStdString(addMemberError_.value_or(std::string())); }
    QString followUpErrorText() const { return QString::fromStdString(followUpError_.value_or(std::string())); }
    QString taskErrorText() const { return QString::fromStdString(taskError_.value_or(std::string())); }
    void setFollowUpError(std::optional<std::string> error);
    void setTaskError(std::optional<std::string> error);

    void setPhase(ChannelsLoadPhase phase);
    void setShowWelcome(bool shown);
    void setMessageError(std::optional<std::string> error);
    void setIsSending(bool sending);
    void setIsRefreshing(bool refreshing);
    void setZibboThinking(bool thinking);
    void setZibboAskError(std::optional<std::string> error);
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

    void finishAsk(std::uint64_t token, std::optional<std::string> error);

    ChannelsKit::Channel channel_;
    std::shared_ptr<ChannelsKit::ChannelsService> service_;
    std::optional<ChannelsKit::ChannelsIdentity> identity_;
    ChannelRuntime runtime_;
    std::vector<ChannelsKit::ChannelMember> members_;
    ChannelMessageListModel* messageModel_;
    std::vector<ChannelsKit::ChannelTask> tasks_;
    std::map<std::string, std::string> emailByUserID_;
    ChannelsLoadPhase phase_ = ChannelsLoadPhase::idle;
    ChannelSubTab subTab_ = ChannelSubTab::overview;
    ChannelTasksView tasksView_ = ChannelTasksView::board;
    bool showWelcome_ = false;
    std::string messageDraft_;
    std::optional<std::string> messageError_;
    bool isSending_ = false;
    bool isRefreshing_ = false;
    bool mentionSuppressed_ = false;
    int mentionHighlightIndex_ = 0;
    std::vector<MentionToken> mentionTokens_;
    int unseenMentionCount_ = 0;
    std::optional<std::string> seenMarker_;
    ParsedTimestamps times_;
    bool zibboThinking_ = false;
    std::optional<std::string> zibboAskError_;
    std::uint64_t zibboAskToken_ = 0;
    int zibboInFlight_ = 0;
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
    std::optional<std::string> followUpError_;
    std::optional<std::string> taskError_;

Q_SIGNALS:
    void channelChanged();
    void phaseChanged();
    void subTabChanged();
    void showWelcomeChanged();
    void messageDraftChanged();
    void messageErrorChanged();
    void isSendingChanged();
    void isRefreshingChanged();
    void unseenMentionCountChanged();
    void zibboThinkingChanged();
    void zibboAskErrorChanged();
    void realtimeDegradedChanged();
    void addMemberEmailChanged();
    void addMemberErrorChanged();
    void isAddingMemberChanged();
    void hasOlderMessagesChanged();
    void followUpErrorChanged();
    void taskErrorChanged();
    void tasksChanged();
};

// The user text of a failed channel operation.
std::string channelFailureText(const std::exception_ptr& failure);

} // namespace CorvelleUI

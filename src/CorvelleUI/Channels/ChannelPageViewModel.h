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
#include "CorvelleUI/Channels/ChannelPageFeed.h"
#include "CorvelleUI/Channels/ChannelPageMemberForm.h"
#include "CorvelleUI/Channels/ChannelPageSeen.h"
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

// One channel's page: the messages, the sub-tab shown, the welcome card, and its parts: the
// loading and live feed, the seen marker, the add-member form and the tabs' models (the Chat and
// Tasks tabs' among them). One instance per channel, made and cached by ChannelsViewModel
// and held by std::shared_ptr. Its state lives on the UI thread; every service call blocks on
// the executor and continues here.
class ChannelPageViewModel final : public QObject, public std::enable_shared_from_this<ChannelPageViewModel> {
    Q_OBJECT
    Q_PROPERTY(QString channelID READ channelIDText CONSTANT)
    Q_PROPERTY(QString channelName READ channelName NOTIFY channelChanged)
    Q_PROPERTY(QString subTab READ subTabText WRITE setSubTabText NOTIFY subTabChanged)
    Q_PROPERTY(bool showWelcome READ showWelcome NOTIFY showWelcomeChanged)
    Q_PROPERTY(QObject* messages READ messageModel CONSTANT)
    Q_PROPERTY(bool overviewDirty READ overviewDirty NOTIFY overviewDirtyChanged)
    Q_PROPERTY(bool canManage READ canManage NOTIFY membersChanged)
    Q_PROPERTY(bool canSeeDashboard READ canSeeDashboard NOTIFY membersChanged)
    // The Settings tab's model, made at the first read and kept for the life of the page.
    Q_PROPERTY(QObject* settingsModel READ settingsModelObject CONSTANT)
    // The Chat tab's draft, mentions, send and the companion's answer (ChannelChatTab).
    Q_PROPERTY(ChannelChatTab* chat MEMBER chat_ CONSTANT)
    // The Tasks tab's tasks, board, composers, sheet and follow-ups (ChannelTasksTab).
    Q_PROPERTY(ChannelTasksTab* tasks MEMBER tasks_ CONSTANT)
    // The loading, the refresh, the older pages and the live feed (ChannelPageFeed).
    Q_PROPERTY(ChannelPageFeed* feed MEMBER feed_ CONSTANT)
    // The seen marker and the unseen mentions (ChannelPageSeen).
    Q_PROPERTY(ChannelPageSeen* seen MEMBER seen_ CONSTANT)
    // The header's form that adds a member (ChannelPageMemberForm).
    Q_PROPERTY(ChannelPageMemberForm* memberForm MEMBER memberForm_ CONSTANT)

public:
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
    ChannelSubTab subTab() const { return subTab_; }
    bool showWelcome() const { return showWelcome_; }
    ChannelMessageListModel* messageModel() const { return messageModel_; }
    // The loading and the live feed: the phase, the refresh, the older pages.
    ChannelPageFeed& feed() const { return *feed_; }
    // The seen marker and the unseen mentions.
    ChannelPageSeen& seen() const { return *seen_; }
    // The header's form that adds a member by address.
    ChannelPageMemberForm& memberForm() const { return *memberForm_; }
    // The Chat tab: its draft, its mentions, its send and the companion's answer.
    ChannelChatTab& chat() const { return *chat_; }
    // The Tasks tab: the tasks held, the board, its composers and sheet, the follow-ups.
    ChannelTasksTab& tasks() const { return *tasks_; }

    void setSubTab(ChannelSubTab tab);
    // Set from the stored settings at each reload; dismissing it writes the setting.
    void setShowWelcome(bool shown);
    // Tells the list when a request's failure was the backend's `forbidden`; true when it was.
    bool noteRefusal(const std::exception_ptr& failure);
    bool noteRefusal(const std::exception& failure);

    // --- Members and the welcome card ----------------------------------------------------------
    bool canManage() const;
    bool canSeeDashboard() const;
    static std::string welcomeTitle(const std::string& channelName);
    std::string emptyChatHint() const;
    Q_INVOKABLE void dismissWelcome();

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
    // Posts the due scheduled reports, off the UI thread; holds the page weakly.
    void catchUpReports();

private:
    ChannelPageViewModel(ChannelsKit::Channel channel, std::shared_ptr<ChannelsKit::ChannelsService> service,
        std::optional<ChannelsKit::ChannelsIdentity> identity, Seeds seeds, ChannelRuntime runtime);

    QString channelIDText() const { return QString::fromStdString(context_->channel().id); }
    QString channelName() const { return QString::fromStdString(context_->channel().name); }
    QString subTabText() const { return QString::fromStdString(toString(subTab_)); }
    void setSubTabText(const QString& text);

    void noteSubTabChange(ChannelSubTab previous);

    // The tab models' view of the page.
    void channelWasChanged(const ChannelsKit::Channel& channel);
    void membersWereChanged(std::vector<ChannelsKit::ChannelMember> members);
    void setOverviewDirty(bool dirty);

    ChannelContext* context_;
    ChannelMessageListModel* messageModel_;
    ChannelChatTab* chat_;
    ChannelTasksTab* tasks_;
    ChannelPageFeed* feed_ = nullptr;
    ChannelPageSeen* seen_ = nullptr;
    ChannelPageMemberForm* memberForm_ = nullptr;
    ChannelSubTab subTab_ = ChannelSubTab::overview;
    bool showWelcome_ = false;
    bool overviewDirty_ = false;
    // Each tab's model: the one seeded, until it is wired and made the page's at the first call.
    template <class Model> struct TabSlot {
        std::shared_ptr<Model> seeded;
        std::shared_ptr<Model> made;
    };
    TabSlot<ChannelSettingsViewModel> settings_;
    TabSlot<ChannelOverviewViewModel> overview_;
    TabSlot<ChannelAgendaViewModel> agenda_;
    TabSlot<ChannelCallsViewModel> calls_;
    TabSlot<ChannelDashboardViewModel> dashboard_;
    TabSlot<ChannelReportsViewModel> reports_;

Q_SIGNALS:
    void channelChanged();
    void subTabChanged();
    void showWelcomeChanged();
    void overviewDirtyChanged();
    void membersChanged();
};

// The user text of a failed channel operation.
std::string channelFailureText(const std::exception_ptr& failure);
std::string channelFailureText(const std::exception& failure);

} // namespace CorvelleUI

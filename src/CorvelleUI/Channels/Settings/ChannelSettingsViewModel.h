#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantList>

#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ChannelsKit/ChannelLensResolver.h"
#include "ChannelsKit/ChannelPlaybookTemplates.h"
#include "ChannelsKit/ChannelsService.h"
#include "ChannelsKit/MeetingRows.h"
#include "ChannelsKit/ReportRows.h"
#include "CorvelleUI/Channels/ChannelPageTypes.h"
#include "CorvelleUI/Channels/Settings/ChannelSettingsChannel.h"
#include "CorvelleUI/Channels/Settings/ChannelSettingsEditors.h"
#include "CorvelleUI/Channels/Settings/ChannelSettingsImports.h"
#include "CorvelleUI/Channels/Settings/ChannelSettingsLenses.h"
#include "CorvelleUI/Channels/Settings/ChannelSettingsMeetingTypes.h"
#include "CorvelleUI/Channels/Settings/ChannelSettingsMembers.h"
#include "CorvelleUI/Channels/Settings/ChannelSettingsMenus.h"
#include "CorvelleUI/Channels/Settings/ChannelSettingsPolicies.h"
#include "CorvelleUI/Channels/Settings/ChannelSettingsReportKits.h"
#include "CorvelleUI/Kit/HubListModel.h"
#include "Support/AsyncFlow.h"

namespace CorvelleUI {

// The channel's settings: the five lists (members, invites, meeting types, report kits, lenses)
// with their rows and their load, and the user's standing. Members and invites, meeting types,
// lenses, report types, the policies and the channel's name and deletion are each edited in an
// editor of its own, which this model owns and offers to the view. Made by its channel page
// with the members the page holds then; with no seeded invites or meeting types it starts idle
// and loads when its view starts it.
//
// UI thread. Every service call blocks on the executor and continues on the main queue; an
// operation once started finishes even when its view has gone (the flow keeps the model alive).
// Each list keeps a version that every local change raises, so a load answered after a change
// never brings back what the change removed; of two loads the newer one wins.
class ChannelSettingsViewModel final : public QObject, public std::enable_shared_from_this<ChannelSettingsViewModel> {
    Q_OBJECT
    Q_PROPERTY(int phase READ phaseValue NOTIFY phaseChanged)
    Q_PROPERTY(bool hasLoaded READ hasLoaded NOTIFY hasLoadedChanged)
    Q_PROPERTY(QString channelName READ channelNameText NOTIFY channelChanged)
    // The signed-in user's standing, from the identity and the member list.
    Q_PROPERTY(QString myRole READ myRoleText NOTIFY permissionsChanged)
    Q_PROPERTY(bool canManage READ canManage NOTIFY permissionsChanged)
    Q_PROPERTY(bool isOwner READ isOwner NOTIFY permissionsChanged)
    // The members and invites editor.
    Q_PROPERTY(CorvelleUI::ChannelSettingsMembers* membersEditor READ membersEditor CONSTANT)
    // The meeting-type editor.
    Q_PROPERTY(CorvelleUI::ChannelSettingsMeetingTypes* meetingTypesEditor READ meetingTypesEditor CONSTANT)
    // The editors' menus and their captions.
    Q_PROPERTY(CorvelleUI::ChannelSettingsMenus* menus READ menus CONSTANT)
    // The lenses editor.
    Q_PROPERTY(CorvelleUI::ChannelSettingsLenses* lensesEditor READ lensesEditor CONSTANT)
    // The report types editor.
    Q_PROPERTY(CorvelleUI::ChannelSettingsReportKits* reportKitsEditor READ reportKitsEditor CONSTANT)
    // The channel itself: its policies, and its name and deletion.
    Q_PROPERTY(CorvelleUI::ChannelSettingsPolicies* policiesEditor READ policiesEditor CONSTANT)
    Q_PROPERTY(CorvelleUI::ChannelSettingsChannel* channelEditor READ channelEditor CONSTANT)

public:
    struct Seeds {
        std::vector<ChannelsKit::ChannelMember> members;
        std::vector<ChannelsKit::ChannelInvite> invites;
        std::vector<ChannelsKit::MeetingType> meetingTypes;
        std::vector<ChannelsKit::ReportKit> reportKits;
        std::vector<ChannelsKit::ChannelLens> lenses;
        std::map<std::string, std::string> emailByUserID;
    };

    // Member rows' roles, after the row id (the user id).
    enum MemberRole {
        memberNameRole = HubListModel::firstRowRole, // display name (QString)
        memberInitialsRole, // the avatar's initials (QString)
        memberRoleLabelRole, // "Owner", "Admin" or "Member" (QString)
        memberIsSelfRole, // the signed-in user's own row (bool)
        memberCanPromoteRole, // "Make admin" is offered (bool)
        memberCanDemoteRole, // "Remove admin" is offered (bool)
        memberCanRemoveRole, // the remove button is offered (bool)
    };

    ChannelSettingsViewModel(ChannelsKit::Channel channel, std::shared_ptr<ChannelsKit::ChannelsService> service,
        std::optional<ChannelsKit::ChannelsIdentity> identity, Seeds seeds, ChannelRuntime runtime);
    ~ChannelSettingsViewModel() override;

    // Set by the page; each called on the UI thread after the change was stored.
    std::function<void(const ChannelsKit::Channel&)> onChannelChanged;
    std::function<void()> onChannelDeleted;
    std::function<void(const std::vector<ChannelsKit::ChannelMember>&)> onMembersChanged;
    // The page's e-mails of its members, the one place every tab names members from: asked for a
    // member's address, and told of each address this model learns (an account found by e-mail).
    std::function<std::optional<std::string>(const std::string& userID)> emailResolver;
    std::function<void(const std::string& userID, const std::string& email)> onEmailLearned;
    // The page learnt an address: the member rows name that member by it.
    void emailsChanged();
    // The settings kept on this computer (the page's, thread-safe): where the user's own consent
    // to share their calls of a meeting type unasked is kept. None: that switch shows off and
    // changes nothing.
    std::function<std::optional<std::string>(const std::string& key)> readSetting;
    std::function<void(const std::string& key, const std::string& value)> writeSetting;

    const ChannelsKit::Channel& channel() const { return channel_; }
    const std::shared_ptr<ChannelsKit::ChannelsService>& service() const { return service_; }
    const std::optional<ChannelsKit::ChannelsIdentity>& identity() const { return identity_; }
    const std::map<std::string, std::string>& emailByUserID() const { return emailByUserID_; }
    ChannelsLoadPhase phase() const { return phase_; }
    bool hasLoaded() const { return hasLoaded_; }

    // --- Permissions -------------------------------------------------------------------------
    ChannelsKit::ChannelRole myRole() const;
    bool canManage() const;
    bool isOwner() const;

    // --- Member naming -----------------------------------------------------------------------
    std::optional<std::string> email(const ChannelsKit::ChannelMember& member) const;
    std::string displayName(const ChannelsKit::ChannelMember& member) const;
    std::string initials(const ChannelsKit::ChannelMember& member) const;

    // --- Members and invites -----------------------------------------------------------------
    ChannelSettingsMembers* membersEditor() const { return membersEditor_.get(); }
    // Keeps an address learnt for a user, and tells the page of it.
    void recordEmail(const std::string& userID, const std::string& email);

    // --- Meeting types -------------------------------------------------------------------------
    ChannelSettingsMeetingTypes* meetingTypesEditor() const { return meetingTypesEditor_.get(); }

    // --- Lenses --------------------------------------------------------------------------------
    ChannelSettingsLenses* lensesEditor() const { return lensesEditor_.get(); }

    // --- Report types ----------------------------------------------------------------------------
    ChannelSettingsReportKits* reportKitsEditor() const { return reportKitsEditor_.get(); }

    // --- Imported documents and menus ---------------------------------------------------
    ChannelSettingsImports& imports() { return imports_; }
    ChannelSettingsMenus* menus() const { return menus_.get(); }
    // Whether work can go off the UI thread (an executor and a main queue to come back on).
    bool runsInBackground() const { return runtime_.executor && runtime_.mainQueue; }

    // --- The channel itself ------------------------------------------------------------------
    ChannelSettingsPolicies* policiesEditor() const { return policiesEditor_.get(); }
    ChannelSettingsChannel* channelEditor() const { return channelEditor_.get(); }
    // Stores a channel the backend returned, re-seeds the drafts that still showed the old one
    // and tells the page.
    void storeUpdatedChannel(const ChannelsKit::Channel& channel);
    // Announces the derived values that a change of their inputs (the members, the identity)
    // may have moved.
    void announceDerived();
    // The flow every editor's service call runs on, owned here so that one model keeps it alive.
    const Support::AsyncFlow& flow() const { return flow_; }

    // --- For the view --------------------------------------------------------------------------
    // Loads the identity, when missing, and the five lists in turn; does nothing without a service.
    Q_INVOKABLE void load();

Q_SIGNALS:
    void phaseChanged();
    void hasLoadedChanged();
    void channelChanged();
    void permissionsChanged();

private:
    struct LoadRun;

    void loadStep(std::shared_ptr<LoadRun> run);
    void finishLoad(std::uint64_t generation);

    // Each setter stores, then announces what changed with it.
    void setPhase(ChannelsLoadPhase phase);
    void setHasLoaded(bool loaded);
    void setIdentity(ChannelsKit::ChannelsIdentity identity);

    int phaseValue() const { return static_cast<int>(phase_); }
    QString channelNameText() const { return QString::fromStdString(channel_.name); }
    QString myRoleText() const;

    ChannelsKit::Channel channel_;
    std::shared_ptr<ChannelsKit::ChannelsService> service_;
    std::optional<ChannelsKit::ChannelsIdentity> identity_;
    ChannelRuntime runtime_;
    Support::AsyncFlow flow_;
    std::map<std::string, std::string> emailByUserID_;
    ChannelsLoadPhase phase_ = ChannelsLoadPhase::idle;
    bool hasLoaded_ = false;
    std::uint64_t loadGeneration_ = 0;

    // The last announced derived values, so each is announced only when it moved.
    ChannelsKit::ChannelRole shownRole_ = ChannelsKit::ChannelRole::member;

    std::unique_ptr<ChannelSettingsMeetingTypes> meetingTypesEditor_;
    std::unique_ptr<ChannelSettingsMenus> menus_;
    ChannelSettingsImports imports_ { *this };
    std::unique_ptr<ChannelSettingsPolicies> policiesEditor_;
    std::unique_ptr<ChannelSettingsChannel> channelEditor_;
    std::unique_ptr<ChannelSettingsMembers> membersEditor_;
    std::unique_ptr<ChannelSettingsLenses> lensesEditor_;
    std::unique_ptr<ChannelSettingsReportKits> reportKitsEditor_;
};

} // namespace CorvelleUI

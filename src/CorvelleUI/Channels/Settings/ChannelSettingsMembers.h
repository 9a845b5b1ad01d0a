#pragma once

#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ChannelsKit/ChannelRows.h"
#include "CorvelleUI/Channels/Settings/ChannelSettingsInvites.h"
#include "CorvelleUI/Kit/HubListModel.h"

namespace CorvelleUI {

class ChannelSettingsViewModel;

// The members editor of the channel's settings: the member list and its rows, role changes and
// removal after a confirmation; the pending invites in an editor of their own that it owns. The
// settings model loads the lists and names the members.
//
// UI thread. Owned by its settings model; an operation once started finishes even when the view
// has gone (the settings model's flow keeps that model, and so this editor, alive).
class ChannelSettingsMembers final : public QObject {
    Q_OBJECT
    // The members; each row's id is its member's user id, its roles the settings model's
    // `MemberRole`s.
    Q_PROPERTY(CorvelleUI::HubListModel* memberRows READ memberRows CONSTANT)
    Q_PROPERTY(QString confirmingRemoveUserID READ confirmingRemoveUserIDText NOTIFY confirmingRemoveUserIDChanged)
    Q_PROPERTY(QString busyMemberUserID READ busyMemberUserIDText NOTIFY busyMemberUserIDChanged)
    Q_PROPERTY(QString membersError READ membersErrorText NOTIFY membersErrorChanged)
    // The pending invites.
    Q_PROPERTY(CorvelleUI::ChannelSettingsInvites* invitesEditor READ invitesEditor CONSTANT)

public:
    ChannelSettingsMembers(ChannelSettingsViewModel& settings, std::vector<ChannelsKit::ChannelMember> seeded);
    ~ChannelSettingsMembers() override;

    ChannelSettingsInvites* invitesEditor() const { return invitesEditor_.get(); }

    // The members as loaded, or as the user's own change left them.
    const std::vector<ChannelsKit::ChannelMember>& members() const { return members_; }
    HubListModel* memberRows() const { return memberRows_.get(); }
    // Stores a list the user's own change produced, raising its version first.
    void changeMembers(std::vector<ChannelsKit::ChannelMember> members);
    // For the settings model's load: the version each local change raises, and a loaded list
    // stored (applied only while that version held).
    std::uint64_t membersVersion() const { return membersVersion_; }
    void setMembers(std::vector<ChannelsKit::ChannelMember> members);
    // The rows again, after the user's standing or a member's name moved.
    void rebuildMemberRows();
    // Tells the page the member list as it is now.
    void notifyMembersChanged();
    // What the signed-in user may do to a member's row.
    bool isSelf(const ChannelsKit::ChannelMember& member) const;
    bool canPromote(const ChannelsKit::ChannelMember& member) const;
    bool canDemote(const ChannelsKit::ChannelMember& member) const;
    bool canRemove(const ChannelsKit::ChannelMember& member) const;

    const std::optional<std::string>& confirmingRemoveUserID() const { return confirmingRemoveUserID_; }
    const std::optional<std::string>& busyMemberUserID() const { return busyMemberUserID_; }
    const std::optional<std::string>& membersError() const { return membersError_; }

    void setRole(const ChannelsKit::ChannelMember& member, ChannelsKit::ChannelRole role);
    void askToRemove(const ChannelsKit::ChannelMember& member);
    void remove(const ChannelsKit::ChannelMember& member);

    // The member with that user id made admin, or made a plain member again.
    Q_INVOKABLE void promote(const QString& userID);
    Q_INVOKABLE void demote(const QString& userID);
    // Opens the removal confirmation of that member (closing any other), or closes it.
    Q_INVOKABLE void askToRemove(const QString& userID);
    Q_INVOKABLE void cancelRemove();
    Q_INVOKABLE void remove(const QString& userID);

Q_SIGNALS:
    void membersChanged();
    void confirmingRemoveUserIDChanged();
    void busyMemberUserIDChanged();
    void membersErrorChanged();

private:
    const ChannelsKit::ChannelMember* memberWithID(const QString& userID) const;

    QString confirmingRemoveUserIDText() const;
    QString busyMemberUserIDText() const;
    QString membersErrorText() const;

    ChannelSettingsViewModel& settings_;
    std::vector<ChannelsKit::ChannelMember> members_;
    std::unique_ptr<HubListModel> memberRows_;
    std::uint64_t membersVersion_ = 0;
    std::unique_ptr<ChannelSettingsInvites> invitesEditor_;
    std::optional<std::string> confirmingRemoveUserID_;
    std::optional<std::string> busyMemberUserID_;
    std::optional<std::string> membersError_;
};

} // namespace CorvelleUI

#pragma once

#include <QObject>
#include <QString>

#include <optional>
#include <memory>
#include <cstdint>
#include <string>
#include <vector>

#include "ChannelsKit/ChannelRows.h"
#include "CorvelleUI/Kit/HubListModel.h"

namespace CorvelleUI {

class ChannelSettingsViewModel;

// The members and invites editor of the channel's settings: role changes, removal after a
// confirmation, invites by e-mail and their revocation. The lists themselves, and the rows the
// view shows of them, stay with the settings model, which loads them and names the members.
//
// UI thread. Owned by its settings model; an operation once started finishes even when the view
// has gone (the settings model's flow keeps that model, and so this editor, alive).
class ChannelSettingsMembers final : public QObject {
    Q_OBJECT
    // The members; each row's id is its member's user id, its roles the settings model's
    // `MemberRole`s.
    Q_PROPERTY(CorvelleUI::HubListModel* memberRows READ memberRows CONSTANT)
    // The list; each row's id is the invite's id.
    Q_PROPERTY(CorvelleUI::HubListModel* inviteRows READ inviteRows CONSTANT)
    Q_PROPERTY(QString confirmingRemoveUserID READ confirmingRemoveUserIDText NOTIFY confirmingRemoveUserIDChanged)
    Q_PROPERTY(QString busyMemberUserID READ busyMemberUserIDText NOTIFY busyMemberUserIDChanged)
    Q_PROPERTY(QString membersError READ membersErrorText NOTIFY membersErrorChanged)
    Q_PROPERTY(QString inviteEmail READ inviteEmailText WRITE setInviteEmailText NOTIFY inviteEmailChanged)
    Q_PROPERTY(bool isInviting READ isInviting NOTIFY isInvitingChanged)
    Q_PROPERTY(QString inviteError READ inviteErrorText NOTIFY inviteErrorChanged)
    Q_PROPERTY(QString inviteNotice READ inviteNoticeText NOTIFY inviteNoticeChanged)
    Q_PROPERTY(QString revokingInviteID READ revokingInviteIDText NOTIFY revokingInviteIDChanged)

public:
    explicit ChannelSettingsMembers(ChannelSettingsViewModel& settings, std::vector<ChannelsKit::ChannelMember> seeded);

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

    // The list as loaded, or as the user's own change left it.
    const std::vector<ChannelsKit::ChannelInvite>& invites() const { return invites_; }
    HubListModel* inviteRows() const { return inviteRows_.get(); }
    // Stores a list the user's own change produced, raising its version first.
    void changeInvites(std::vector<ChannelsKit::ChannelInvite> rows);
    // For the settings model's load: the version each local change raises, and a loaded list
    // stored (applied only while that version held).
    std::uint64_t listVersion() const { return listVersion_; }
    void setInvites(std::vector<ChannelsKit::ChannelInvite> rows);

    const std::optional<std::string>& confirmingRemoveUserID() const { return confirmingRemoveUserID_; }
    const std::optional<std::string>& busyMemberUserID() const { return busyMemberUserID_; }
    const std::optional<std::string>& membersError() const { return membersError_; }
    const std::string& inviteEmail() const { return inviteEmail_; }
    bool isInviting() const { return isInviting_; }
    const std::optional<std::string>& inviteError() const { return inviteError_; }
    const std::optional<std::string>& inviteNotice() const { return inviteNotice_; }
    const std::optional<std::string>& revokingInviteID() const { return revokingInviteID_; }
    void setInviteEmail(std::string email);

    void setRole(const ChannelsKit::ChannelMember& member, ChannelsKit::ChannelRole role);
    void askToRemove(const ChannelsKit::ChannelMember& member);
    void remove(const ChannelsKit::ChannelMember& member);
    void revoke(const ChannelsKit::ChannelInvite& invite);

    // The member with that user id made admin, or made a plain member again.
    Q_INVOKABLE void promote(const QString& userID);
    Q_INVOKABLE void demote(const QString& userID);
    // Opens the removal confirmation of that member (closing any other), or closes it.
    Q_INVOKABLE void askToRemove(const QString& userID);
    Q_INVOKABLE void cancelRemove();
    Q_INVOKABLE void remove(const QString& userID);
    // Invites the trimmed address: an account joins at once, anyone else gets a pending invite.
    // Nothing while an invite runs.
    Q_INVOKABLE void sendInvite();
    Q_INVOKABLE void revoke(const QString& inviteID);

Q_SIGNALS:
    void membersChanged();
    void invitesChanged();
    void confirmingRemoveUserIDChanged();
    void busyMemberUserIDChanged();
    void membersErrorChanged();
    void inviteEmailChanged();
    void isInvitingChanged();
    void inviteErrorChanged();
    void inviteNoticeChanged();
    void revokingInviteIDChanged();

private:
    const ChannelsKit::ChannelMember* memberWithID(const QString& userID) const;
    // Each stores, then announces the change.
    void setOptional(
        std::optional<std::string>& field, std::optional<std::string> value, void (ChannelSettingsMembers::*changed)());
    void setInviting(bool inviting);

    QString confirmingRemoveUserIDText() const;
    QString busyMemberUserIDText() const;
    QString membersErrorText() const;
    QString inviteEmailText() const { return QString::fromStdString(inviteEmail_); }
    void setInviteEmailText(const QString& text) { setInviteEmail(text.toStdString()); }
    QString inviteErrorText() const;
    QString inviteNoticeText() const;
    QString revokingInviteIDText() const;

    ChannelSettingsViewModel& settings_;
    std::vector<ChannelsKit::ChannelMember> members_;
    std::unique_ptr<HubListModel> memberRows_;
    std::uint64_t membersVersion_ = 0;
    std::vector<ChannelsKit::ChannelInvite> invites_;
    std::unique_ptr<HubListModel> inviteRows_;
    std::uint64_t listVersion_ = 0;
    std::optional<std::string> confirmingRemoveUserID_;
    std::optional<std::string> busyMemberUserID_;
    std::optional<std::string> membersError_;
    std::string inviteEmail_;
    bool isInviting_ = false;
    std::optional<std::string> inviteError_;
    std::optional<std::string> inviteNotice_;
    std::optional<std::string> revokingInviteID_;
};

} // namespace CorvelleUI

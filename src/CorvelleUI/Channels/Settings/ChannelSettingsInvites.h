#pragma once

#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ChannelsKit/ChannelRows.h"
#include "CorvelleUI/Kit/HubListModel.h"

namespace CorvelleUI {

class ChannelSettingsMembers;
class ChannelSettingsViewModel;

// The channel's pending invites: the list and its rows, an invite by e-mail (an account found
// by its address joins the members at once) and a revocation.
//
// UI thread. Owned by the members editor; an operation once started finishes even when the view
// has gone (the settings model's flow keeps that model, and so this editor, alive).
class ChannelSettingsInvites final : public QObject {
    Q_OBJECT
    // The list; each row's id is the invite's id.
    Q_PROPERTY(CorvelleUI::HubListModel* inviteRows READ inviteRows CONSTANT)
    Q_PROPERTY(QString inviteEmail READ inviteEmailText WRITE setInviteEmailText NOTIFY inviteEmailChanged)
    Q_PROPERTY(bool isInviting READ isInviting NOTIFY isInvitingChanged)
    Q_PROPERTY(QString inviteError READ inviteErrorText NOTIFY inviteErrorChanged)
    Q_PROPERTY(QString inviteNotice READ inviteNoticeText NOTIFY inviteNoticeChanged)
    Q_PROPERTY(QString revokingInviteID READ revokingInviteIDText NOTIFY revokingInviteIDChanged)

public:
    ChannelSettingsInvites(ChannelSettingsViewModel& settings, ChannelSettingsMembers& members);

    // The list as loaded, or as the user's own change left it.
    const std::vector<ChannelsKit::ChannelInvite>& invites() const { return invites_; }
    HubListModel* inviteRows() const { return inviteRows_.get(); }
    // Stores a list the user's own change produced, raising its version first.
    void changeInvites(std::vector<ChannelsKit::ChannelInvite> rows);
    // For the settings model's load: the version each local change raises, and a loaded list
    // stored (applied only while that version held).
    std::uint64_t listVersion() const { return listVersion_; }
    void setInvites(std::vector<ChannelsKit::ChannelInvite> rows);

    const std::string& inviteEmail() const { return inviteEmail_; }
    bool isInviting() const { return isInviting_; }
    const std::optional<std::string>& inviteError() const { return inviteError_; }
    const std::optional<std::string>& inviteNotice() const { return inviteNotice_; }
    const std::optional<std::string>& revokingInviteID() const { return revokingInviteID_; }
    void setInviteEmail(std::string email);
    void revoke(const ChannelsKit::ChannelInvite& invite);

    // Invites the trimmed address: an account joins at once, anyone else gets a pending invite.
    // Nothing while an invite runs.
    Q_INVOKABLE void sendInvite();
    Q_INVOKABLE void revoke(const QString& inviteID);

Q_SIGNALS:
    void invitesChanged();
    void inviteEmailChanged();
    void isInvitingChanged();
    void inviteErrorChanged();
    void inviteNoticeChanged();
    void revokingInviteIDChanged();

private:
    void setInviting(bool inviting);

    QString inviteEmailText() const { return QString::fromStdString(inviteEmail_); }
    void setInviteEmailText(const QString& text) { setInviteEmail(text.toStdString()); }
    QString inviteErrorText() const;
    QString inviteNoticeText() const;
    QString revokingInviteIDText() const;

    ChannelSettingsViewModel& settings_;
    ChannelSettingsMembers& members_;
    std::vector<ChannelsKit::ChannelInvite> invites_;
    std::unique_ptr<HubListModel> inviteRows_;
    std::uint64_t listVersion_ = 0;
    std::string inviteEmail_;
    bool isInviting_ = false;
    std::optional<std::string> inviteError_;
    std::optional<std::string> inviteNotice_;
    std::optional<std::string> revokingInviteID_;
};

} // namespace CorvelleUI

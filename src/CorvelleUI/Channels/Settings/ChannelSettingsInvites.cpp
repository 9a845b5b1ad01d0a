#include "CorvelleUI/Channels/Settings/ChannelSettingsInvites.h"

#include "CorvelleUI/Channels/Settings/ChannelSettingsFields.h"

#include <algorithm>

#include "CorvelleUI/Channels/Settings/ChannelSettingsCopy.h"
#include "CorvelleUI/Channels/Settings/ChannelSettingsMembers.h"
#include "CorvelleUI/Channels/Settings/ChannelSettingsViewModel.h"
#include "Support/AsyncFlow.h"
#include "Support/Text.h"

namespace CorvelleUI {

using Support::attempt;
using Support::Outcome;
using ChannelsKit::ChannelInvite;
using ChannelsKit::ChannelMember;

namespace {

// Replaces the row with the same key, or appends it; true when the list changed.
template <class Row, class Key> bool invitesReplaceOrAppend(std::vector<Row>& rows, Row row, Key key)
{
    const auto found = std::find_if(rows.begin(), rows.end(), [&](const Row& shown) { return key(shown) == key(row); });
    if (found == rows.end()) {
        rows.push_back(std::move(row));
        return true;
    }
    if (*found == row) {
        return false;
    }
    *found = std::move(row);
    return true;
}

} // namespace

ChannelSettingsInvites::ChannelSettingsInvites(ChannelSettingsViewModel& settings, ChannelSettingsMembers& members)
    : settings_(settings)
    , members_(members)
    , inviteRows_(std::make_unique<HubListModel>(QList<QByteArray> { "email" }))
{
}

void ChannelSettingsInvites::setInviteEmail(std::string email)
{
    if (inviteEmail_ != email) {
        inviteEmail_ = std::move(email);
        Q_EMIT inviteEmailChanged();
    }
}

void ChannelSettingsInvites::sendInvite()
{
    // A second Return while the first invite runs would send the address again.
    if (!settings_.service() || isInviting_) {
        return;
    }
    const auto address = Support::Text::trimmed(inviteEmail_);
    if (address.empty()) {
        return;
    }
    setInviting(true);
    setOptional(*this, inviteError_, std::nullopt, &ChannelSettingsInvites::inviteErrorChanged);
    setOptional(*this, inviteNotice_, std::nullopt, &ChannelSettingsInvites::inviteNoticeChanged);
    const auto failed = [this](const std::exception_ptr& error) {
        setOptional(
            *this, inviteError_, ChannelSettingsCopy::errorText(error), &ChannelSettingsInvites::inviteErrorChanged);
        setInviting(false);
    };
    settings_.flow().run(
        settings_.shared_from_this(),
        [service = settings_.service(), address](
            std::stop_token stop) { return attempt([&] { return service->lookupProfileByEmail(address, stop); }); },
        [this, address, failed](Outcome<std::optional<ChannelsKit::ProfileLookup>> looked) {
            if (!looked.ok()) {
                failed(looked.error);
                return;
            }
            const auto& profile = *looked.value;
            if (!profile) {
                settings_.flow().run(
                    settings_.shared_from_this(),
                    [service = settings_.service(), channelID = settings_.channel().id, address](std::stop_token stop) {
                        return attempt([&] { return service->createInvite(channelID, address, stop); });
                    },
                    [this, failed](Outcome<ChannelInvite> created) {
                        if (!created.ok()) {
                            failed(created.error);
                            return;
                        }
                        auto invites = invites_;
                        invitesReplaceOrAppend(
                            invites, *created.value, [](const ChannelInvite& invite) { return invite.id; });
                        changeInvites(std::move(invites));
                        setOptional(*this, inviteNotice_, std::string(ChannelSettingsCopy::inviteSentNotice),
                            &ChannelSettingsInvites::inviteNoticeChanged);
                        setInviteEmail({});
                        setInviting(false);
                    });
                return;
            }
            settings_.recordEmail(profile->userID, profile->email);
            const auto& members = members_.members();
            const bool isMember = std::any_of(members.begin(), members.end(),
                [&](const ChannelMember& member) { return member.userID == profile->userID; });
            if (isMember) {
                setOptional(*this, inviteNotice_, std::string(ChannelSettingsCopy::alreadyMemberNotice),
                    &ChannelSettingsInvites::inviteNoticeChanged);
                setInviteEmail({});
                setInviting(false);
                return;
            }
            settings_.flow().run(
                settings_.shared_from_this(),
                [service = settings_.service(), channelID = settings_.channel().id, userID = profile->userID](
                    std::stop_token stop) {
                    return attempt([&] { return service->addMember(channelID, userID, stop); });
                },
                [this, failed](Outcome<ChannelMember> added) {
                    if (!added.ok()) {
                        failed(added.error);
                        return;
                    }
                    auto members = members_.members();
                    invitesReplaceOrAppend(
                        members, *added.value, [](const ChannelMember& member) { return member.userID; });
                    members_.changeMembers(std::move(members));
                    members_.notifyMembersChanged();
                    setInviteEmail({});
                    setInviting(false);
                });
        });
}

void ChannelSettingsInvites::revoke(const QString& inviteID)
{
    const auto id = inviteID.toStdString();
    const auto& invites = invites_;
    const auto found
        = std::find_if(invites.begin(), invites.end(), [&](const ChannelInvite& invite) { return invite.id == id; });
    if (found != invites.end()) {
        revoke(*found);
    }
}

void ChannelSettingsInvites::revoke(const ChannelInvite& invite)
{
    if (!settings_.service()) {
        return;
    }
    const auto inviteID = invite.id;
    setOptional(*this, revokingInviteID_, inviteID, &ChannelSettingsInvites::revokingInviteIDChanged);
    setOptional(*this, inviteError_, std::nullopt, &ChannelSettingsInvites::inviteErrorChanged);
    settings_.flow().run(
        settings_.shared_from_this(),
        [service = settings_.service(), inviteID](
            std::stop_token stop) { return attempt([&] { service->revokeInvite(inviteID, stop); }); },
        [this, inviteID](Outcome<Support::Done> revoked) {
            if (revoked.ok()) {
                auto invites = invites_;
                std::erase_if(invites, [&](const ChannelInvite& shown) { return shown.id == inviteID; });
                changeInvites(std::move(invites));
            } else {
                setOptional(*this, inviteError_, ChannelSettingsCopy::errorText(revoked.error),
                    &ChannelSettingsInvites::inviteErrorChanged);
            }
            setOptional(*this, revokingInviteID_, std::nullopt, &ChannelSettingsInvites::revokingInviteIDChanged);
        });
}

QString ChannelSettingsInvites::inviteErrorText() const
{
    return settingsText(inviteError_);
}

QString ChannelSettingsInvites::inviteNoticeText() const
{
    return settingsText(inviteNotice_);
}

QString ChannelSettingsInvites::revokingInviteIDText() const
{
    return settingsText(revokingInviteID_);
}

void ChannelSettingsInvites::changeInvites(std::vector<ChannelsKit::ChannelInvite> rows)
{
    ++listVersion_;
    setInvites(std::move(rows));
}

void ChannelSettingsInvites::setInvites(std::vector<ChannelsKit::ChannelInvite> rows)
{
    const bool changed = rows != invites_;
    invites_ = std::move(rows);
    QList<HubListRow> shown;
    shown.reserve(static_cast<qsizetype>(invites_.size()));
    for (const auto& row : invites_) {
        shown.append({ QString::fromStdString(row.id), { QString::fromStdString(row.email) } });
    }
    inviteRows_->setRows(std::move(shown));
    if (changed) {
        Q_EMIT invitesChanged();
    }
}

void ChannelSettingsInvites::setInviting(bool inviting)
{
    if (isInviting_ != inviting) {
        isInviting_ = inviting;
        Q_EMIT isInvitingChanged();
    }
}

} // namespace CorvelleUI

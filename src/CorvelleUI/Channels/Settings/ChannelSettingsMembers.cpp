#include "CorvelleUI/Channels/Settings/ChannelSettingsMembers.h"

#include <algorithm>

#include "CorvelleUI/Channels/ChannelPageFlow.h"
#include "CorvelleUI/Channels/Settings/ChannelSettingsCopy.h"
#include "CorvelleUI/Channels/Settings/ChannelSettingsViewModel.h"
#include "Support/Text.h"

namespace CorvelleUI {

using ChannelFlow::attempt;
using ChannelFlow::Outcome;
using ChannelsKit::ChannelInvite;
using ChannelsKit::ChannelMember;
using ChannelsKit::ChannelRole;

namespace {

// Replaces the row with the same key, or appends it; true when the list changed.
template <class Row, class Key> bool settingsMembersReplaceOrAppend(std::vector<Row>& rows, Row row, Key key)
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

QString settingsMembersText(const std::optional<std::string>& text)
{
    return text ? QString::fromStdString(*text) : QString();
}

} // namespace

ChannelSettingsMembers::ChannelSettingsMembers(
    ChannelSettingsViewModel& settings, std::vector<ChannelsKit::ChannelMember> seeded)
    : settings_(settings)
    , members_(std::move(seeded))
    , memberRows_(std::make_unique<HubListModel>(
          QList<QByteArray> { "name", "initials", "roleLabel", "isSelf", "canPromote", "canDemote", "canRemove" }))
    , inviteRows_(std::make_unique<HubListModel>(QList<QByteArray> { "email" }))
{
}

void ChannelSettingsMembers::setInviteEmail(std::string email)
{
    if (inviteEmail_ != email) {
        inviteEmail_ = std::move(email);
        Q_EMIT inviteEmailChanged();
    }
}

void ChannelSettingsMembers::setOptional(
    std::optional<std::string>& field, std::optional<std::string> value, void (ChannelSettingsMembers::*changed)())
{
    if (field != value) {
        field = std::move(value);
        (this->*changed)();
    }
}

void ChannelSettingsMembers::setInviting(bool inviting)
{
    if (isInviting_ != inviting) {
        isInviting_ = inviting;
        Q_EMIT isInvitingChanged();
    }
}

const ChannelMember* ChannelSettingsMembers::memberWithID(const QString& userID) const
{
    const auto id = userID.toStdString();
    const auto& members = members_;
    const auto found = std::find_if(
        members.begin(), members.end(), [&](const ChannelMember& member) { return member.userID == id; });
    return found == members.end() ? nullptr : &*found;
}

void ChannelSettingsMembers::promote(const QString& userID)
{
    if (const auto* member = memberWithID(userID)) {
        setRole(*member, ChannelRole::admin);
    }
}

void ChannelSettingsMembers::demote(const QString& userID)
{
    if (const auto* member = memberWithID(userID)) {
        setRole(*member, ChannelRole::member);
    }
}

void ChannelSettingsMembers::askToRemove(const QString& userID)
{
    if (const auto* member = memberWithID(userID)) {
        askToRemove(*member);
    }
}

void ChannelSettingsMembers::remove(const QString& userID)
{
    if (const auto* member = memberWithID(userID)) {
        remove(*member);
    }
}

void ChannelSettingsMembers::revoke(const QString& inviteID)
{
    const auto id = inviteID.toStdString();
    const auto& invites = invites_;
    const auto found
        = std::find_if(invites.begin(), invites.end(), [&](const ChannelInvite& invite) { return invite.id == id; });
    if (found != invites.end()) {
        revoke(*found);
    }
}

void ChannelSettingsMembers::setRole(const ChannelMember& member, ChannelRole role)
{
    if (!settings_.service() || member.role == role) {
        return;
    }
    const auto userID = member.userID;
    setOptional(busyMemberUserID_, userID, &ChannelSettingsMembers::busyMemberUserIDChanged);
    setOptional(membersError_, std::nullopt, &ChannelSettingsMembers::membersErrorChanged);
    settings_.flow().run(
        settings_.shared_from_this(),
        [service = settings_.service(), channelID = settings_.channel().id, userID, role](std::stop_token stop) {
            return attempt([&] { return service->updateMemberRole(channelID, userID, role, stop); });
        },
        [this](Outcome<ChannelMember> changed) {
            if (changed.ok()) {
                // The returned row replaces its own user's row; a row for a user no longer
                // listed is dropped.
                auto members = members_;
                const auto found = std::find_if(members.begin(), members.end(),
                    [&](const ChannelMember& shown) { return shown.userID == changed.value->userID; });
                if (found != members.end()) {
                    *found = *changed.value;
                    changeMembers(std::move(members));
                }
                notifyMembersChanged();
            } else {
                setOptional(membersError_, ChannelSettingsCopy::errorText(changed.error),
                    &ChannelSettingsMembers::membersErrorChanged);
            }
            setOptional(busyMemberUserID_, std::nullopt, &ChannelSettingsMembers::busyMemberUserIDChanged);
        });
}

void ChannelSettingsMembers::askToRemove(const ChannelMember& member)
{
    setOptional(confirmingRemoveUserID_, member.userID, &ChannelSettingsMembers::confirmingRemoveUserIDChanged);
    setOptional(membersError_, std::nullopt, &ChannelSettingsMembers::membersErrorChanged);
}

void ChannelSettingsMembers::cancelRemove()
{
    setOptional(confirmingRemoveUserID_, std::nullopt, &ChannelSettingsMembers::confirmingRemoveUserIDChanged);
}

void ChannelSettingsMembers::remove(const ChannelMember& member)
{
    if (!settings_.service()) {
        return;
    }
    const auto userID = member.userID;
    setOptional(busyMemberUserID_, userID, &ChannelSettingsMembers::busyMemberUserIDChanged);
    setOptional(membersError_, std::nullopt, &ChannelSettingsMembers::membersErrorChanged);
    settings_.flow().run(
        settings_.shared_from_this(),
        [service = settings_.service(), channelID = settings_.channel().id, userID](
            std::stop_token stop) { return attempt([&] { service->removeMember(channelID, userID, stop); }); },
        [this, userID](Outcome<ChannelFlow::Done> removed) {
            if (removed.ok()) {
                auto members = members_;
                std::erase_if(members, [&](const ChannelMember& shown) { return shown.userID == userID; });
                changeMembers(std::move(members));
                setOptional(
                    confirmingRemoveUserID_, std::nullopt, &ChannelSettingsMembers::confirmingRemoveUserIDChanged);
                notifyMembersChanged();
            } else {
                setOptional(membersError_, ChannelSettingsCopy::errorText(removed.error),
                    &ChannelSettingsMembers::membersErrorChanged);
            }
            setOptional(busyMemberUserID_, std::nullopt, &ChannelSettingsMembers::busyMemberUserIDChanged);
        });
}

void ChannelSettingsMembers::sendInvite()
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
    setOptional(inviteError_, std::nullopt, &ChannelSettingsMembers::inviteErrorChanged);
    setOptional(inviteNotice_, std::nullopt, &ChannelSettingsMembers::inviteNoticeChanged);
    const auto failed = [this](const std::exception_ptr& error) {
        setOptional(inviteError_, ChannelSettingsCopy::errorText(error), &ChannelSettingsMembers::inviteErrorChanged);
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
                        settingsMembersReplaceOrAppend(
                            invites, *created.value, [](const ChannelInvite& invite) { return invite.id; });
                        changeInvites(std::move(invites));
                        setOptional(inviteNotice_, std::string(ChannelSettingsCopy::inviteSentNotice),
                            &ChannelSettingsMembers::inviteNoticeChanged);
                        setInviteEmail({});
                        setInviting(false);
                    });
                return;
            }
            settings_.recordEmail(profile->userID, profile->email);
            const auto& members = members_;
            const bool isMember = std::any_of(members.begin(), members.end(),
                [&](const ChannelMember& member) { return member.userID == profile->userID; });
            if (isMember) {
                setOptional(inviteNotice_, std::string(ChannelSettingsCopy::alreadyMemberNotice),
                    &ChannelSettingsMembers::inviteNoticeChanged);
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
                    auto members = members_;
                    settingsMembersReplaceOrAppend(
                        members, *added.value, [](const ChannelMember& member) { return member.userID; });
                    changeMembers(std::move(members));
                    notifyMembersChanged();
                    setInviteEmail({});
                    setInviting(false);
                });
        });
}

void ChannelSettingsMembers::revoke(const ChannelInvite& invite)
{
    if (!settings_.service()) {
        return;
    }
    const auto inviteID = invite.id;
    setOptional(revokingInviteID_, inviteID, &ChannelSettingsMembers::revokingInviteIDChanged);
    setOptional(inviteError_, std::nullopt, &ChannelSettingsMembers::inviteErrorChanged);
    settings_.flow().run(
        settings_.shared_from_this(),
        [service = settings_.service(), inviteID](
            std::stop_token stop) { return attempt([&] { service->revokeInvite(inviteID, stop); }); },
        [this, inviteID](Outcome<ChannelFlow::Done> revoked) {
            if (revoked.ok()) {
                auto invites = invites_;
                std::erase_if(invites, [&](const ChannelInvite& shown) { return shown.id == inviteID; });
                changeInvites(std::move(invites));
            } else {
                setOptional(inviteError_, ChannelSettingsCopy::errorText(revoked.error),
                    &ChannelSettingsMembers::inviteErrorChanged);
            }
            setOptional(revokingInviteID_, std::nullopt, &ChannelSettingsMembers::revokingInviteIDChanged);
        });
}

QString ChannelSettingsMembers::confirmingRemoveUserIDText() const
{
    return settingsMembersText(confirmingRemoveUserID_);
}
QString ChannelSettingsMembers::busyMemberUserIDText() const
{
    return settingsMembersText(busyMemberUserID_);
}
QString ChannelSettingsMembers::membersErrorText() const
{
    return settingsMembersText(membersError_);
}
QString ChannelSettingsMembers::inviteErrorText() const
{
    return settingsMembersText(inviteError_);
}
QString ChannelSettingsMembers::inviteNoticeText() const
{
    return settingsMembersText(inviteNotice_);
}
QString ChannelSettingsMembers::revokingInviteIDText() const
{
    return settingsMembersText(revokingInviteID_);
}

void ChannelSettingsMembers::changeMembers(std::vector<ChannelsKit::ChannelMember> members)
{
    ++membersVersion_;
    setMembers(std::move(members));
}

void ChannelSettingsMembers::setMembers(std::vector<ChannelsKit::ChannelMember> members)
{
    const bool changed = members != members_;
    members_ = std::move(members);
    if (changed) {
        rebuildMemberRows();
        Q_EMIT membersChanged();
        settings_.announceDerived();
    }
}

void ChannelSettingsMembers::rebuildMemberRows()
{
    const auto text = [](std::string_view value) {
        return QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size()));
    };
    QList<HubListRow> rows;
    rows.reserve(static_cast<qsizetype>(members_.size()));
    for (const auto& member : members_) {
        rows.append({ QString::fromStdString(member.userID),
            { QString::fromStdString(settings_.displayName(member)), QString::fromStdString(settings_.initials(member)),
                text(ChannelSettingsCopy::roleLabel(member.role)), isSelf(member), canPromote(member),
                canDemote(member), canRemove(member) } });
    }
    memberRows_->setRows(std::move(rows));
}

void ChannelSettingsMembers::notifyMembersChanged()
{
    if (settings_.onMembersChanged) {
        settings_.onMembersChanged(members_);
    }
}

bool ChannelSettingsMembers::isSelf(const ChannelsKit::ChannelMember& member) const
{
    const auto& identity = settings_.identity();
    return identity && member.userID == identity->userID;
}

bool ChannelSettingsMembers::canPromote(const ChannelsKit::ChannelMember& member) const
{
    return settings_.isOwner() && member.role == ChannelsKit::ChannelRole::member;
}

bool ChannelSettingsMembers::canDemote(const ChannelsKit::ChannelMember& member) const
{
    return settings_.isOwner() && member.role == ChannelsKit::ChannelRole::admin;
}

bool ChannelSettingsMembers::canRemove(const ChannelsKit::ChannelMember& member) const
{
    return settings_.canManage() && member.role != ChannelsKit::ChannelRole::owner && !isSelf(member)
        && settings_.identity();
}

void ChannelSettingsMembers::changeInvites(std::vector<ChannelsKit::ChannelInvite> rows)
{
    ++listVersion_;
    setInvites(std::move(rows));
}

void ChannelSettingsMembers::setInvites(std::vector<ChannelsKit::ChannelInvite> rows)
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

} // namespace CorvelleUI

#include "CorvelleUI/Channels/Settings/ChannelSettingsViewModel.h"

#include <algorithm>

#include "CorvelleUI/Channels/ChannelPageFlow.h"
#include "CorvelleUI/Channels/Settings/ChannelSettingsCopy.h"
#include "Support/Text.h"

// Members and invites: role changes, removal after a confirmation, invites by e-mail.
namespace CorvelleUI {

using ChannelsKit::ChannelInvite;
using ChannelsKit::ChannelMember;
using ChannelsKit::ChannelRole;
using ChannelFlow::attempt;
using ChannelFlow::Outcome;

namespace {

// Replaces the row with the same key, or appends it; true when the list changed.
template <class Row, class Key> bool settingsMembersReplaceOrAppend(std::vector<Row>& rows, Row row, Key key)
{
    const auto found
        = std::find_if(rows.begin(), rows.end(), [&](const Row& shown) { return key(shown) == key(row); });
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

void ChannelSettingsViewModel::setInviteEmail(std::string email)
{
    setText(inviteEmail_, std::move(email), &ChannelSettingsViewModel::inviteEmailChanged);
}

void ChannelSettingsViewModel::promote(const QString& userID)
{
    if (const auto* member = memberWithID(userID)) {
        setRole(*member, ChannelRole::admin);
    }
}

void ChannelSettingsViewModel::demote(const QString& userID)
{
    if (const auto* member = memberWithID(userID)) {
        setRole(*member, ChannelRole::member);
    }
}

void ChannelSettingsViewModel::askToRemove(const QString& userID)
{
    if (const auto* member = memberWithID(userID)) {
        askToRemove(*member);
    }
}

void ChannelSettingsViewModel::remove(const QString& userID)
{
    if (const auto* member = memberWithID(userID)) {
        remove(*member);
    }
}

void ChannelSettingsViewModel::revoke(const QString& inviteID)
{
    const auto id = inviteID.toStdString();
    const auto found
        = std::find_if(invites_.begin(), invites_.end(), [&](const ChannelInvite& invite) { return invite.id == id; });
    if (found != invites_.end()) {
        revoke(*found);
    }
}

void ChannelSettingsViewModel::setRole(const ChannelMember& member, ChannelRole role)
{
    if (!service_ || member.role == role) {
        return;
    }
    const auto userID = member.userID;
    setOptional(busyMemberUserID_, userID, &ChannelSettingsViewModel::busyMemberUserIDChanged);
    setOptional(membersError_, std::nullopt, &ChannelSettingsViewModel::membersErrorChanged);
    flow_.run(self(),
        [service = service_, channelID = channel_.id, userID, role](std::stop_token stop) {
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
                    ++versions_.members;
                    setMembers(std::move(members));
                }
                notifyMembersChanged();
            } else {
                setOptional(membersError_, ChannelSettingsCopy::errorText(changed.error),
                    &ChannelSettingsViewModel::membersErrorChanged);
            }
            setOptional(busyMemberUserID_, std::nullopt, &ChannelSettingsViewModel::busyMemberUserIDChanged);
        });
}

void ChannelSettingsViewModel::askToRemove(const ChannelMember& member)
{
    setOptional(confirmingRemoveUserID_, member.userID, &ChannelSettingsViewModel::confirmingRemoveUserIDChanged);
    setOptional(membersError_, std::nullopt, &ChannelSettingsViewModel::membersErrorChanged);
}

void ChannelSettingsViewModel::cancelRemove()
{
    setOptional(confirmingRemoveUserID_, std::nullopt, &ChannelSettingsViewModel::confirmingRemoveUserIDChanged);
}

void ChannelSettingsViewModel::remove(const ChannelMember& member)
{
    if (!service_) {
        return;
    }
    const auto userID = member.userID;
    setOptional(busyMemberUserID_, userID, &ChannelSettingsViewModel::busyMemberUserIDChanged);
    setOptional(membersError_, std::nullopt, &ChannelSettingsViewModel::membersErrorChanged);
    flow_.run(self(),
        [service = service_, channelID = channel_.id, userID](std::stop_token stop) {
            return attempt([&] { service->removeMember(channelID, userID, stop); });
        },
        [this, userID](Outcome<ChannelFlow::Done> removed) {
            if (removed.ok()) {
                auto members = members_;
                std::erase_if(members, [&](const ChannelMember& shown) { return shown.userID == userID; });
                ++versions_.members;
                setMembers(std::move(members));
                setOptional(confirmingRemoveUserID_, std::nullopt,
                    &ChannelSettingsViewModel::confirmingRemoveUserIDChanged);
                notifyMembersChanged();
            } else {
                setOptional(membersError_, ChannelSettingsCopy::errorText(removed.error),
                    &ChannelSettingsViewModel::membersErrorChanged);
            }
            setOptional(busyMemberUserID_, std::nullopt, &ChannelSettingsViewModel::busyMemberUserIDChanged);
        });
}

void ChannelSettingsViewModel::sendInvite()
{
    // A second Return while the first invite runs would send the address again.
    if (!service_ || isInviting_) {
        return;
    }
    const auto address = Support::Text::trimmed(inviteEmail_);
    if (address.empty()) {
        return;
    }
    setFlag(isInviting_, true, &ChannelSettingsViewModel::isInvitingChanged);
    setOptional(inviteError_, std::nullopt, &ChannelSettingsViewModel::inviteErrorChanged);
    setOptional(inviteNotice_, std::nullopt, &ChannelSettingsViewModel::inviteNoticeChanged);
    const auto failed = [this](const std::exception_ptr& error) {
        setOptional(
            inviteError_, ChannelSettingsCopy::errorText(error), &ChannelSettingsViewModel::inviteErrorChanged);
        setFlag(isInviting_, false, &ChannelSettingsViewModel::isInvitingChanged);
    };
    flow_.run(self(),
        [service = service_, address](std::stop_token stop) {
            return attempt([&] { return service->lookupProfileByEmail(address, stop); });
        },
        [this, address, failed](Outcome<std::optional<ChannelsKit::ProfileLookup>> looked) {
            if (!looked.ok()) {
                failed(looked.error);
                return;
            }
            const auto& profile = *looked.value;
            if (!profile) {
                flow_.run(self(),
                    [service = service_, channelID = channel_.id, address](std::stop_token stop) {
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
                        ++versions_.invites;
                        setInvites(std::move(invites));
                        setOptional(inviteNotice_, std::string(ChannelSettingsCopy::inviteSentNotice),
                            &ChannelSettingsViewModel::inviteNoticeChanged);
                        setInviteEmail({});
                        setFlag(isInviting_, false, &ChannelSettingsViewModel::isInvitingChanged);
                    });
                return;
            }
            recordEmail(profile->userID, profile->email);
            const bool isMember = std::any_of(members_.begin(), members_.end(),
                [&](const ChannelMember& member) { return member.userID == profile->userID; });
            if (isMember) {
                setOptional(inviteNotice_, std::string(ChannelSettingsCopy::alreadyMemberNotice),
                    &ChannelSettingsViewModel::inviteNoticeChanged);
                setInviteEmail({});
                setFlag(isInviting_, false, &ChannelSettingsViewModel::isInvitingChanged);
                return;
            }
            flow_.run(self(),
                [service = service_, channelID = channel_.id, userID = profile->userID](std::stop_token stop) {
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
                    ++versions_.members;
                    setMembers(std::move(members));
                    notifyMembersChanged();
                    setInviteEmail({});
                    setFlag(isInviting_, false, &ChannelSettingsViewModel::isInvitingChanged);
                });
        });
}

void ChannelSettingsViewModel::revoke(const ChannelInvite& invite)
{
    if (!service_) {
        return;
    }
    const auto inviteID = invite.id;
    setOptional(revokingInviteID_, inviteID, &ChannelSettingsViewModel::revokingInviteIDChanged);
    setOptional(inviteError_, std::nullopt, &ChannelSettingsViewModel::inviteErrorChanged);
    flow_.run(self(),
        [service = service_, inviteID](std::stop_token stop) {
            return attempt([&] { service->revokeInvite(inviteID, stop); });
        },
        [this, inviteID](Outcome<ChannelFlow::Done> revoked) {
            if (revoked.ok()) {
                auto invites = invites_;
                std::erase_if(invites, [&](const ChannelInvite& shown) { return shown.id == inviteID; });
                ++versions_.invites;
                setInvites(std::move(invites));
            } else {
                setOptional(inviteError_, ChannelSettingsCopy::errorText(revoked.error),
                    &ChannelSettingsViewModel::inviteErrorChanged);
            }
            setOptional(revokingInviteID_, std::nullopt, &ChannelSettingsViewModel::revokingInviteIDChanged);
        });
}

} // namespace CorvelleUI

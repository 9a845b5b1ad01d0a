#include "CorvelleUI/Channels/Settings/ChannelSettingsMembers.h"

#include "CorvelleUI/Channels/Settings/ChannelSettingsFields.h"

#include "CorvelleUI/Channels/Settings/ChannelSettingsInvites.h"

#include <algorithm>

#include "CorvelleUI/Channels/Settings/ChannelSettingsCopy.h"
#include "CorvelleUI/Channels/Settings/ChannelSettingsViewModel.h"
#include "Support/AsyncFlow.h"
#include "Support/Text.h"

namespace CorvelleUI {

using Support::attempt;
using Support::Outcome;
using ChannelsKit::ChannelInvite;
using ChannelsKit::ChannelMember;
using ChannelsKit::ChannelRole;

ChannelSettingsMembers::ChannelSettingsMembers(
    ChannelSettingsViewModel& settings, std::vector<ChannelsKit::ChannelMember> seeded)
    : settings_(settings)
    , members_(std::move(seeded))
    , memberRows_(std::make_unique<HubListModel>(
          QList<QByteArray> { "name", "initials", "roleLabel", "isSelf", "canPromote", "canDemote", "canRemove" }))
    , invitesEditor_(std::make_unique<ChannelSettingsInvites>(settings, *this))
{
}

ChannelSettingsMembers::~ChannelSettingsMembers() = default;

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

void ChannelSettingsMembers::setRole(const ChannelMember& member, ChannelRole role)
{
    if (!settings_.service() || member.role == role) {
        return;
    }
    const auto userID = member.userID;
    setOptional(*this, busyMemberUserID_, userID, &ChannelSettingsMembers::busyMemberUserIDChanged);
    setOptional(*this, membersError_, std::nullopt, &ChannelSettingsMembers::membersErrorChanged);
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
                setOptional(*this, membersError_, ChannelSettingsCopy::errorText(changed.error),
                    &ChannelSettingsMembers::membersErrorChanged);
            }
            setOptional(*this, busyMemberUserID_, std::nullopt, &ChannelSettingsMembers::busyMemberUserIDChanged);
        });
}

void ChannelSettingsMembers::askToRemove(const ChannelMember& member)
{
    setOptional(*this, confirmingRemoveUserID_, member.userID, &ChannelSettingsMembers::confirmingRemoveUserIDChanged);
    setOptional(*this, membersError_, std::nullopt, &ChannelSettingsMembers::membersErrorChanged);
}

void ChannelSettingsMembers::cancelRemove()
{
    setOptional(*this, confirmingRemoveUserID_, std::nullopt, &ChannelSettingsMembers::confirmingRemoveUserIDChanged);
}

void ChannelSettingsMembers::remove(const ChannelMember& member)
{
    if (!settings_.service()) {
        return;
    }
    const auto userID = member.userID;
    setOptional(*this, busyMemberUserID_, userID, &ChannelSettingsMembers::busyMemberUserIDChanged);
    setOptional(*this, membersError_, std::nullopt, &ChannelSettingsMembers::membersErrorChanged);
    settings_.flow().run(
        settings_.shared_from_this(),
        [service = settings_.service(), channelID = settings_.channel().id, userID](
            std::stop_token stop) { return attempt([&] { service->removeMember(channelID, userID, stop); }); },
        [this, userID](Outcome<Support::Done> removed) {
            if (removed.ok()) {
                auto members = members_;
                std::erase_if(members, [&](const ChannelMember& shown) { return shown.userID == userID; });
                changeMembers(std::move(members));
                setOptional(*this, confirmingRemoveUserID_, std::nullopt,
                    &ChannelSettingsMembers::confirmingRemoveUserIDChanged);
                notifyMembersChanged();
            } else {
                setOptional(*this, membersError_, ChannelSettingsCopy::errorText(removed.error),
                    &ChannelSettingsMembers::membersErrorChanged);
            }
            setOptional(*this, busyMemberUserID_, std::nullopt, &ChannelSettingsMembers::busyMemberUserIDChanged);
        });
}

QString ChannelSettingsMembers::confirmingRemoveUserIDText() const
{
    return settingsText(confirmingRemoveUserID_);
}
QString ChannelSettingsMembers::busyMemberUserIDText() const
{
    return settingsText(busyMemberUserID_);
}
QString ChannelSettingsMembers::membersErrorText() const
{
    return settingsText(membersError_);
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
    const auto text
        = [](std::string_view value) { return QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size())); };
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

} // namespace CorvelleUI

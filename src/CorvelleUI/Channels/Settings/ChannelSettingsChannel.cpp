#include "CorvelleUI/Channels/Settings/ChannelSettingsViewModel.h"

#include "CorvelleUI/Channels/ChannelPageFlow.h"
#include "CorvelleUI/Channels/Settings/ChannelSettingsCopy.h"
#include "Support/Text.h"

// The channel itself: its two policies, its name and its deletion.
namespace CorvelleUI {

using ChannelFlow::attempt;
using ChannelFlow::Outcome;

bool ChannelSettingsViewModel::policiesDirty() const
{
    return draftDefaultVisibility_ != channel_.defaultVisibility || draftDashboardPolicy_ != channel_.dashboardPolicy;
}

bool ChannelSettingsViewModel::canRename() const
{
    const auto name = Support::Text::trimmed(renameDraft_);
    return !name.empty() && name != channel_.name;
}

bool ChannelSettingsViewModel::canConfirmDelete() const
{
    return isOwner() && !isDeleting_ && deleteConfirmText_ == channel_.name;
}

void ChannelSettingsViewModel::setDraftDefaultVisibility(std::string value)
{
    setText(draftDefaultVisibility_, std::move(value), &ChannelSettingsViewModel::draftDefaultVisibilityChanged);
}

void ChannelSettingsViewModel::setDraftDashboardPolicy(std::string value)
{
    setText(draftDashboardPolicy_, std::move(value), &ChannelSettingsViewModel::draftDashboardPolicyChanged);
}

void ChannelSettingsViewModel::setRenameDraft(std::string value)
{
    setText(renameDraft_, std::move(value), &ChannelSettingsViewModel::renameDraftChanged);
}

void ChannelSettingsViewModel::setDeleteConfirmText(std::string value)
{
    setText(deleteConfirmText_, std::move(value), &ChannelSettingsViewModel::deleteConfirmTextChanged);
}

void ChannelSettingsViewModel::applyUpdatedChannel(const ChannelsKit::Channel& channel)
{
    const auto oldName = channel_.name;
    const bool nameChanged = channel.name != channel_.name;
    channel_ = channel;
    if (nameChanged) {
        Q_EMIT channelChanged();
    }
    setDraftDefaultVisibility(channel.defaultVisibility);
    setDraftDashboardPolicy(channel.dashboardPolicy);
    if (renameDraft_ == oldName) {
        setRenameDraft(channel.name);
    }
    announceDerived();
    if (onChannelChanged) {
        onChannelChanged(channel);
    }
}

void ChannelSettingsViewModel::savePolicies()
{
    if (!service_ || !policiesDirty()) {
        return;
    }
    setFlag(isSavingPolicies_, true, &ChannelSettingsViewModel::isSavingPoliciesChanged);
    setOptional(policiesError_, std::nullopt, &ChannelSettingsViewModel::policiesErrorChanged);
    setFlag(policiesSaved_, false, &ChannelSettingsViewModel::policiesSavedChanged);
    ChannelsKit::ChannelPatch patch;
    patch.defaultVisibility = draftDefaultVisibility_;
    patch.dashboardPolicy = draftDashboardPolicy_;
    flow_.run(self(),
        [service = service_, channelID = channel_.id, patch](std::stop_token stop) {
            return attempt([&] { return service->updateChannel(channelID, patch, stop); });
        },
        [this](Outcome<ChannelsKit::Channel> updated) {
            if (updated.ok()) {
                applyUpdatedChannel(*updated.value);
                setFlag(policiesSaved_, true, &ChannelSettingsViewModel::policiesSavedChanged);
            } else {
                setOptional(policiesError_, ChannelSettingsCopy::errorText(updated.error),
                    &ChannelSettingsViewModel::policiesErrorChanged);
            }
            setFlag(isSavingPolicies_, false, &ChannelSettingsViewModel::isSavingPoliciesChanged);
        });
}

void ChannelSettingsViewModel::renameChannel()
{
    // A second Return while the rename runs would send the same name twice.
    if (!service_ || isRenaming_) {
        return;
    }
    const auto name = Support::Text::trimmed(renameDraft_);
    if (name.empty() || name == channel_.name) {
        return;
    }
    setFlag(isRenaming_, true, &ChannelSettingsViewModel::isRenamingChanged);
    setOptional(renameError_, std::nullopt, &ChannelSettingsViewModel::renameErrorChanged);
    ChannelsKit::ChannelPatch patch;
    patch.name = name;
    flow_.run(self(),
        [service = service_, channelID = channel_.id, patch](std::stop_token stop) {
            return attempt([&] { return service->updateChannel(channelID, patch, stop); });
        },
        [this](Outcome<ChannelsKit::Channel> updated) {
            if (updated.ok()) {
                applyUpdatedChannel(*updated.value);
                setRenameDraft(updated.value->name);
            } else {
                setOptional(renameError_, ChannelSettingsCopy::errorText(updated.error),
                    &ChannelSettingsViewModel::renameErrorChanged);
            }
            setFlag(isRenaming_, false, &ChannelSettingsViewModel::isRenamingChanged);
        });
}

void ChannelSettingsViewModel::beginDeleteChannel()
{
    setFlag(isPresentingDelete_, true, &ChannelSettingsViewModel::isPresentingDeleteChanged);
    setDeleteConfirmText({});
    setOptional(deleteError_, std::nullopt, &ChannelSettingsViewModel::deleteErrorChanged);
}

void ChannelSettingsViewModel::cancelDeleteChannel()
{
    setFlag(isPresentingDelete_, false, &ChannelSettingsViewModel::isPresentingDeleteChanged);
    setDeleteConfirmText({});
    setOptional(deleteError_, std::nullopt, &ChannelSettingsViewModel::deleteErrorChanged);
}

void ChannelSettingsViewModel::confirmDeleteChannel()
{
    if (!service_ || !canConfirmDelete()) {
        return;
    }
    setFlag(isDeleting_, true, &ChannelSettingsViewModel::isDeletingChanged);
    setOptional(deleteError_, std::nullopt, &ChannelSettingsViewModel::deleteErrorChanged);
    flow_.run(self(),
        [service = service_, channelID = channel_.id](std::stop_token stop) {
            return attempt([&] { service->deleteChannel(channelID, stop); });
        },
        [this](Outcome<ChannelFlow::Done> deleted) {
            if (deleted.ok()) {
                setFlag(didDelete_, true, &ChannelSettingsViewModel::didDeleteChanged);
                setFlag(isPresentingDelete_, false, &ChannelSettingsViewModel::isPresentingDeleteChanged);
                if (onChannelDeleted) {
                    onChannelDeleted();
                }
            } else {
                setOptional(deleteError_, ChannelSettingsCopy::errorText(deleted.error),
                    &ChannelSettingsViewModel::deleteErrorChanged);
            }
            setFlag(isDeleting_, false, &ChannelSettingsViewModel::isDeletingChanged);
        });
}

} // namespace CorvelleUI

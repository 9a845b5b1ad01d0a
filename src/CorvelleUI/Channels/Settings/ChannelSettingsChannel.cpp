#include "CorvelleUI/Channels/Settings/ChannelSettingsChannel.h"

#include "CorvelleUI/Channels/Settings/ChannelSettingsFields.h"

#include "CorvelleUI/Channels/Settings/ChannelSettingsCopy.h"
#include "CorvelleUI/Channels/Settings/ChannelSettingsViewModel.h"
#include "Support/AsyncFlow.h"
#include "Support/Text.h"

namespace CorvelleUI {

using Support::attempt;
using Support::Outcome;

namespace {

} // namespace

ChannelSettingsChannel::ChannelSettingsChannel(ChannelSettingsViewModel& settings)
    : settings_(settings)
    , renameDraft_(settings.channel().name)
{
    shownCanRename_ = canRename();
    shownCanConfirmDelete_ = canConfirmDelete();
}

bool ChannelSettingsChannel::canRename() const
{
    const auto name = Support::Text::trimmed(renameDraft_);
    return !name.empty() && name != settings_.channel().name;
}

bool ChannelSettingsChannel::canConfirmDelete() const
{
    return settings_.isOwner() && !isDeleting_ && deleteConfirmText_ == settings_.channel().name;
}

void ChannelSettingsChannel::setRenameDraft(std::string value)
{
    setText(renameDraft_, std::move(value), &ChannelSettingsChannel::renameDraftChanged);
}

void ChannelSettingsChannel::setDeleteConfirmText(std::string value)
{
    setText(deleteConfirmText_, std::move(value), &ChannelSettingsChannel::deleteConfirmTextChanged);
}

void ChannelSettingsChannel::channelUpdated(const ChannelsKit::Channel& previous, const ChannelsKit::Channel& updated)
{
    if (renameDraft_ == previous.name) {
        setRenameDraft(updated.name);
    }
    announceDerived();
}

void ChannelSettingsChannel::announceDerived()
{
    if (const auto can = canRename(); can != shownCanRename_) {
        shownCanRename_ = can;
        Q_EMIT canRenameChanged();
    }
    if (const auto can = canConfirmDelete(); can != shownCanConfirmDelete_) {
        shownCanConfirmDelete_ = can;
        Q_EMIT canConfirmDeleteChanged();
    }
}

void ChannelSettingsChannel::renameChannel()
{
    const auto& service = settings_.service();
    // A second Return while the rename runs would send the same name twice.
    if (!service || isRenaming_) {
        return;
    }
    const auto name = Support::Text::trimmed(renameDraft_);
    if (name.empty() || name == settings_.channel().name) {
        return;
    }
    setFlag(isRenaming_, true, &ChannelSettingsChannel::isRenamingChanged);
    setOptional(renameError_, std::nullopt, &ChannelSettingsChannel::renameErrorChanged);
    ChannelsKit::ChannelPatch patch;
    patch.name = name;
    settings_.flow().run(
        settings_.shared_from_this(),
        [service, channelID = settings_.channel().id, patch](
            std::stop_token stop) { return attempt([&] { return service->updateChannel(channelID, patch, stop); }); },
        [this](Outcome<ChannelsKit::Channel> updated) {
            if (updated.ok()) {
                settings_.storeUpdatedChannel(*updated.value);
                setRenameDraft(updated.value->name);
            } else {
                setOptional(renameError_, ChannelSettingsCopy::errorText(updated.error),
                    &ChannelSettingsChannel::renameErrorChanged);
            }
            setFlag(isRenaming_, false, &ChannelSettingsChannel::isRenamingChanged);
        });
}

void ChannelSettingsChannel::beginDeleteChannel()
{
    setFlag(isPresentingDelete_, true, &ChannelSettingsChannel::isPresentingDeleteChanged);
    setDeleteConfirmText({});
    setOptional(deleteError_, std::nullopt, &ChannelSettingsChannel::deleteErrorChanged);
}

void ChannelSettingsChannel::cancelDeleteChannel()
{
    setFlag(isPresentingDelete_, false, &ChannelSettingsChannel::isPresentingDeleteChanged);
    setDeleteConfirmText({});
    setOptional(deleteError_, std::nullopt, &ChannelSettingsChannel::deleteErrorChanged);
}

void ChannelSettingsChannel::confirmDeleteChannel()
{
    const auto& service = settings_.service();
    if (!service || !canConfirmDelete()) {
        return;
    }
    setFlag(isDeleting_, true, &ChannelSettingsChannel::isDeletingChanged);
    setOptional(deleteError_, std::nullopt, &ChannelSettingsChannel::deleteErrorChanged);
    settings_.flow().run(
        settings_.shared_from_this(),
        [service, channelID = settings_.channel().id](
            std::stop_token stop) { return attempt([&] { service->deleteChannel(channelID, stop); }); },
        [this](Outcome<Support::Done> deleted) {
            if (deleted.ok()) {
                setFlag(didDelete_, true, &ChannelSettingsChannel::didDeleteChanged);
                setFlag(isPresentingDelete_, false, &ChannelSettingsChannel::isPresentingDeleteChanged);
                if (settings_.onChannelDeleted) {
                    settings_.onChannelDeleted();
                }
            } else {
                setOptional(deleteError_, ChannelSettingsCopy::errorText(deleted.error),
                    &ChannelSettingsChannel::deleteErrorChanged);
            }
            setFlag(isDeleting_, false, &ChannelSettingsChannel::isDeletingChanged);
        });
}

void ChannelSettingsChannel::setOptional(
    std::optional<std::string>& field, std::optional<std::string> value, void (ChannelSettingsChannel::*changed)())
{
    if (CorvelleUI::setOptional(*this, field, std::move(value), changed)) {
        announceDerived();
    }
}

void ChannelSettingsChannel::setFlag(bool& field, bool value, void (ChannelSettingsChannel::*changed)())
{
    if (field != value) {
        field = value;
        (this->*changed)();
        announceDerived();
    }
}

void ChannelSettingsChannel::setText(std::string& field, std::string value, void (ChannelSettingsChannel::*changed)())
{
    if (field != value) {
        field = std::move(value);
        (this->*changed)();
        announceDerived();
    }
}

QString ChannelSettingsChannel::renameErrorText() const
{
    return settingsText(renameError_);
}
QString ChannelSettingsChannel::deleteErrorText() const
{
    return settingsText(deleteError_);
}

} // namespace CorvelleUI

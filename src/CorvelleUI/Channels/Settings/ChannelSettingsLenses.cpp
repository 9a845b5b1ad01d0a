#include "CorvelleUI/Channels/Settings/ChannelSettingsViewModel.h"

#include <algorithm>

#include "CorvelleUI/Channels/ChannelPageFlow.h"
#include "CorvelleUI/Channels/Settings/ChannelSettingsCopy.h"
#include "Support/Text.h"

// The channel's own lenses: the editor's draft, its save, and deletion after a confirmation.
namespace CorvelleUI {

using ChannelFlow::attempt;
using ChannelFlow::Outcome;
using ChannelsKit::ChannelLens;

void ChannelSettingsViewModel::changeLenses(std::vector<ChannelLens> lenses)
{
    ++versions_.lenses;
    setLenses(std::move(lenses));
}

void ChannelSettingsViewModel::setLensDraft(std::optional<LensDraft> draft)
{
    if (draft == lensDraft_) {
        return;
    }
    auto before = std::exchange(lensDraft_, std::move(draft));
    lensEditor_->announce(before);
}

void ChannelSettingsViewModel::replaceLensEditor(std::optional<LensDraft> draft)
{
    ++lensEditorGeneration_;
    setLensDraft(std::move(draft));
    setOptional(lensError_, std::nullopt, &ChannelSettingsViewModel::lensErrorChanged);
    setOptional(lensImportNotice_, std::nullopt, &ChannelSettingsViewModel::lensImportNoticeChanged);
    setOptional(lensImportError_, std::nullopt, &ChannelSettingsViewModel::lensImportErrorChanged);
}

void ChannelSettingsViewModel::beginNewLens()
{
    replaceLensEditor(LensDraft {});
}

void ChannelSettingsViewModel::beginEditLens(const ChannelLens& lens)
{
    replaceLensEditor(LensDraft::of(lens));
}

void ChannelSettingsViewModel::beginEditLens(const QString& lensID)
{
    const auto id = lensID.toStdString();
    const auto found
        = std::find_if(lenses_.begin(), lenses_.end(), [&](const ChannelLens& lens) { return lens.id == id; });
    if (found != lenses_.end()) {
        beginEditLens(*found);
    }
}

void ChannelSettingsViewModel::cancelLensEdit()
{
    replaceLensEditor(std::nullopt);
}

void ChannelSettingsViewModel::applyLensTemplate(const ChannelsKit::PlaybookTemplate& playbookTemplate)
{
    if (lensDraft_) {
        auto draft = *lensDraft_;
        draft.playbook = playbookTemplate.playbook;
        setLensDraft(std::move(draft));
    }
    setOptional(lensImportNotice_, std::nullopt, &ChannelSettingsViewModel::lensImportNoticeChanged);
    setOptional(lensImportError_, std::nullopt, &ChannelSettingsViewModel::lensImportErrorChanged);
}

void ChannelSettingsViewModel::applyLensTemplate(const QString& templateID)
{
    if (const auto found = ChannelsKit::ChannelPlaybookTemplates::template_(templateID.toStdString())) {
        applyLensTemplate(*found);
    }
}

void ChannelSettingsViewModel::saveLens()
{
    if (!service_ || !lensDraft_) {
        return;
    }
    const auto draft = *lensDraft_;
    const auto name = Support::Text::trimmed(draft.name);
    if (name.empty()) {
        return;
    }
    const bool noInstructions = Support::Text::trimmed(draft.instructions).empty();
    const bool noPlaybook = Support::Text::trimmed(draft.playbook).empty();
    const auto generation = lensEditorGeneration_;
    setFlag(isSavingLens_, true, &ChannelSettingsViewModel::isSavingLensChanged);
    setOptional(lensError_, std::nullopt, &ChannelSettingsViewModel::lensErrorChanged);
    flow_.run(
        self(),
        [service = service_, channelID = channel_.id, draft, name, noInstructions, noPlaybook](std::stop_token stop) {
            return attempt([&] {
                if (draft.id) {
                    return service->updateLens(*draft.id,
                        ChannelsKit::LensPatch {
                            .name = name, .instructions = draft.instructions, .playbook = draft.playbook },
                        stop);
                }
                return service->createLens(channelID, name,
                    noInstructions ? std::nullopt : std::optional(draft.instructions),
                    noPlaybook ? std::nullopt : std::optional(draft.playbook), stop);
            });
        },
        [this, id = draft.id, generation](Outcome<ChannelLens> saved) {
            if (!saved.ok()) {
                setOptional(lensError_,
                    ChannelSettingsCopy::errorText(saved.error, ChannelSettingsCopy::RefusalWording::lenses),
                    &ChannelSettingsViewModel::lensErrorChanged);
                setFlag(isSavingLens_, false, &ChannelSettingsViewModel::isSavingLensChanged);
                return;
            }
            auto lenses = lenses_;
            if (id) {
                const auto found = std::find_if(
                    lenses.begin(), lenses.end(), [&](const ChannelLens& lens) { return lens.id == *id; });
                if (found != lenses.end()) {
                    *found = *saved.value;
                    changeLenses(std::move(lenses));
                }
            } else {
                lenses.push_back(*saved.value);
                changeLenses(std::move(lenses));
            }
            // A save answered after its editor was cancelled, or another opened, leaves the
            // open editor as it is.
            if (generation == lensEditorGeneration_) {
                ++lensEditorGeneration_;
                setLensDraft(std::nullopt);
                setOptional(lensImportNotice_, std::nullopt, &ChannelSettingsViewModel::lensImportNoticeChanged);
                setOptional(lensImportError_, std::nullopt, &ChannelSettingsViewModel::lensImportErrorChanged);
            }
            setFlag(isSavingLens_, false, &ChannelSettingsViewModel::isSavingLensChanged);
        });
}

void ChannelSettingsViewModel::requestDeleteLens(const QString& lensID)
{
    setOptional(
        confirmingDeleteLensID_, lensID.toStdString(), &ChannelSettingsViewModel::confirmingDeleteLensIDChanged);
    setOptional(lensError_, std::nullopt, &ChannelSettingsViewModel::lensErrorChanged);
}

void ChannelSettingsViewModel::cancelDeleteLens()
{
    setOptional(confirmingDeleteLensID_, std::nullopt, &ChannelSettingsViewModel::confirmingDeleteLensIDChanged);
}

void ChannelSettingsViewModel::confirmDeleteLens(const QString& lensID)
{
    if (!service_) {
        return;
    }
    const auto id = lensID.toStdString();
    setOptional(deletingLensID_, id, &ChannelSettingsViewModel::deletingLensIDChanged);
    setOptional(lensError_, std::nullopt, &ChannelSettingsViewModel::lensErrorChanged);
    flow_.run(
        self(),
        [service = service_, id](std::stop_token stop) { return attempt([&] { service->deleteLens(id, stop); }); },
        [this, id](Outcome<ChannelFlow::Done> deleted) {
            if (deleted.ok()) {
                auto lenses = lenses_;
                lenses.erase(std::remove_if(
                                 lenses.begin(), lenses.end(), [&](const ChannelLens& lens) { return lens.id == id; }),
                    lenses.end());
                changeLenses(std::move(lenses));
                setOptional(
                    confirmingDeleteLensID_, std::nullopt, &ChannelSettingsViewModel::confirmingDeleteLensIDChanged);
            } else {
                setOptional(lensError_,
                    ChannelSettingsCopy::errorText(deleted.error, ChannelSettingsCopy::RefusalWording::lenses),
                    &ChannelSettingsViewModel::lensErrorChanged);
            }
            setOptional(deletingLensID_, std::nullopt, &ChannelSettingsViewModel::deletingLensIDChanged);
        });
}

} // namespace CorvelleUI

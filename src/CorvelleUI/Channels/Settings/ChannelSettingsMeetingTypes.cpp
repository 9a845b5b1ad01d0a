#include "CorvelleUI/Channels/Settings/ChannelSettingsViewModel.h"

#include <algorithm>

#include "CorvelleUI/Channels/ChannelPageFlow.h"
#include "CorvelleUI/Channels/Settings/ChannelSettingsCopy.h"
#include "Support/Text.h"

// Meeting types: the editor's draft, its save (a creation, then the follow-up update of what a
// creation cannot carry), and deletion.
namespace CorvelleUI {

using ChannelFlow::attempt;
using ChannelFlow::Outcome;
using ChannelsKit::ColumnEdit;
using ChannelsKit::MeetingType;
using ChannelsKit::MeetingTypePatch;

namespace {

// A trimmed text as a patch column: the text when there is one; else a clear when the stored
// type holds a value, so an emptied field empties the column; else nothing.
ColumnEdit<std::string> meetingTypeColumn(const std::string& text, const std::optional<std::string>& stored)
{
    if (!text.empty()) {
        return ColumnEdit<std::string>::set(text);
    }
    return stored ? ColumnEdit<std::string>::clear() : ColumnEdit<std::string>::unchanged();
}

std::vector<std::string> meetingTypeViewersToSend(const MeetingTypeDraft& draft)
{
    return draft.analysisVisibility == "custom" ? draft.analysisViewers : std::vector<std::string> {};
}

bool meetingTypeNeedsFollowUp(const MeetingTypeDraft& draft)
{
    return !(Support::Text::trimmed(draft.playbook).empty() && draft.analysisVisibility == "inherit"
        && meetingTypeViewersToSend(draft).empty() && !draft.lensRef);
}

} // namespace

void ChannelSettingsViewModel::changeMeetingTypes(std::vector<MeetingType> types)
{
    ++versions_.meetingTypes;
    setMeetingTypes(std::move(types));
}

void ChannelSettingsViewModel::setTypeDraft(std::optional<MeetingTypeDraft> draft)
{
    if (draft == typeDraft_) {
        return;
    }
    auto before = std::exchange(typeDraft_, std::move(draft));
    typeEditor_->announce(before);
}

void ChannelSettingsViewModel::replaceTypeEditor(std::optional<MeetingTypeDraft> draft)
{
    // A type created whose follow-up failed exists on the backend: list it before its editor goes.
    if (auto held = std::exchange(heldCreatedType_, std::nullopt)) {
        const bool listed = std::any_of(
            meetingTypes_.begin(), meetingTypes_.end(), [&](const MeetingType& type) { return type.id == held->id; });
        if (!listed) {
            auto types = meetingTypes_;
            types.push_back(std::move(*held));
            changeMeetingTypes(std::move(types));
        }
    }
    ++typeEditorGeneration_;
    setTypeDraft(std::move(draft));
    setOptional(typeError_, std::nullopt, &ChannelSettingsViewModel::typeErrorChanged);
    setOptional(playbookImportNotice_, std::nullopt, &ChannelSettingsViewModel::playbookImportNoticeChanged);
    setOptional(playbookImportError_, std::nullopt, &ChannelSettingsViewModel::playbookImportErrorChanged);
}

void ChannelSettingsViewModel::beginNewType()
{
    replaceTypeEditor(MeetingTypeDraft {});
}

void ChannelSettingsViewModel::beginEditType(const MeetingType& type)
{
    replaceTypeEditor(MeetingTypeDraft::of(type));
}

void ChannelSettingsViewModel::beginEditType(const QString& typeID)
{
    const auto id = typeID.toStdString();
    const auto found = std::find_if(
        meetingTypes_.begin(), meetingTypes_.end(), [&](const MeetingType& type) { return type.id == id; });
    if (found != meetingTypes_.end()) {
        beginEditType(*found);
    }
}

void ChannelSettingsViewModel::cancelTypeEdit()
{
    replaceTypeEditor(std::nullopt);
}

void ChannelSettingsViewModel::applyPlaybookTemplate(const ChannelsKit::PlaybookTemplate& playbookTemplate)
{
    if (typeDraft_) {
        auto draft = *typeDraft_;
        draft.playbook = playbookTemplate.playbook;
        setTypeDraft(std::move(draft));
    }
    setOptional(playbookImportNotice_, std::nullopt, &ChannelSettingsViewModel::playbookImportNoticeChanged);
    setOptional(playbookImportError_, std::nullopt, &ChannelSettingsViewModel::playbookImportErrorChanged);
}

void ChannelSettingsViewModel::applyPlaybookTemplate(const QString& templateID)
{
    if (const auto found = ChannelsKit::ChannelPlaybookTemplates::template_(templateID.toStdString())) {
        applyPlaybookTemplate(*found);
    }
}

void ChannelSettingsViewModel::setMeetingTypeLensRef(std::optional<std::string> ref)
{
    if (typeDraft_) {
        auto draft = *typeDraft_;
        draft.lensRef = std::move(ref);
        setTypeDraft(std::move(draft));
    }
}

std::vector<ChannelsKit::LensChoice> ChannelSettingsViewModel::lensChoices() const
{
    return ChannelsKit::ChannelLensCatalog::choices(lenses_);
}

std::string ChannelSettingsViewModel::lensLabel(const std::optional<std::string>& ref) const
{
    if (ref && !ref->empty()) {
        for (const auto& choice : lensChoices()) {
            if (choice.ref == *ref) {
                return choice.name;
            }
        }
    }
    return std::string(ChannelSettingsCopy::noLensText);
}

void ChannelSettingsViewModel::saveType()
{
    if (!service_ || !typeDraft_) {
        return;
    }
    const auto draft = *typeDraft_;
    const auto name = Support::Text::trimmed(draft.name);
    if (name.empty()) {
        return;
    }
    const auto emoji = Support::Text::trimmed(draft.emoji);
    const auto lensInstructions = Support::Text::trimmed(draft.lensInstructions);
    const auto generation = typeEditorGeneration_;
    setFlag(isSavingType_, true, &ChannelSettingsViewModel::isSavingTypeChanged);
    setOptional(typeError_, std::nullopt, &ChannelSettingsViewModel::typeErrorChanged);
    const auto fail = [this](const std::exception_ptr& error) {
        setOptional(typeError_, ChannelSettingsCopy::errorText(error), &ChannelSettingsViewModel::typeErrorChanged);
        setFlag(isSavingType_, false, &ChannelSettingsViewModel::isSavingTypeChanged);
    };

    if (draft.id) {
        const auto stored = std::find_if(
            meetingTypes_.begin(), meetingTypes_.end(), [&](const MeetingType& type) { return type.id == *draft.id; });
        const auto storedValue = [&](auto field) -> std::optional<std::string> {
            return stored == meetingTypes_.end() ? std::nullopt : (*stored).*field;
        };
        MeetingTypePatch patch;
        patch.name = name;
        patch.emoji = meetingTypeColumn(emoji, storedValue(&MeetingType::emoji));
        patch.color = draft.color;
        patch.lensInstructions = meetingTypeColumn(lensInstructions, storedValue(&MeetingType::lensInstructions));
        patch.defaultVisibility = draft.defaultVisibility;
        patch.cadenceHint = draft.cadenceHint;
        patch.autoShare = draft.autoShare;
        patch.playbook = draft.playbook;
        patch.analysisVisibility = draft.analysisVisibility;
        patch.analysisViewers = meetingTypeViewersToSend(draft);
        patch.lensRef = meetingTypeColumn(draft.lensRef.value_or(""), storedValue(&MeetingType::lensRef));
        flow_.run(
            self(),
            [service = service_, id = *draft.id, patch](
                std::stop_token stop) { return attempt([&] { return service->updateMeetingType(id, patch, stop); }); },
            [this, id = *draft.id, generation, fail](Outcome<MeetingType> updated) {
                if (!updated.ok()) {
                    fail(updated.error);
                    return;
                }
                auto types = meetingTypes_;
                const auto found
                    = std::find_if(types.begin(), types.end(), [&](const MeetingType& type) { return type.id == id; });
                if (found != types.end()) {
                    *found = *updated.value;
                    changeMeetingTypes(std::move(types));
                }
                if (generation == typeEditorGeneration_) {
                    ++typeEditorGeneration_;
                    setTypeDraft(std::nullopt);
                }
                setFlag(isSavingType_, false, &ChannelSettingsViewModel::isSavingTypeChanged);
            });
        return;
    }

    if (heldCreatedType_) {
        // Created on an earlier save: only what the follow-up carries is sent.
        if (meetingTypeNeedsFollowUp(draft)) {
            sendTypeFollowUp(*heldCreatedType_, draft, generation);
        } else {
            finishCreatedType(*heldCreatedType_, generation);
        }
        return;
    }

    const auto position = static_cast<std::int64_t>(meetingTypes_.size());
    flow_.run(
        self(),
        [service = service_, channelID = channel_.id, name, emoji, lensInstructions, draft, position](
            std::stop_token stop) {
            return attempt([&] {
                return service->createMeetingType(channelID, name, emoji.empty() ? std::nullopt : std::optional(emoji),
                    draft.color, lensInstructions.empty() ? std::nullopt : std::optional(lensInstructions),
                    draft.defaultVisibility, draft.cadenceHint, draft.autoShare, position, stop);
            });
        },
        [this, draft, generation, fail](Outcome<MeetingType> created) {
            if (!created.ok()) {
                fail(created.error);
                return;
            }
            // Held only while its editor is still the open one; otherwise it is listed whatever
            // its follow-up does, so it never hides.
            if (generation == typeEditorGeneration_) {
                heldCreatedType_ = *created.value;
            }
            if (meetingTypeNeedsFollowUp(draft)) {
                sendTypeFollowUp(*created.value, draft, generation);
            } else {
                finishCreatedType(*created.value, generation);
            }
        });
}

void ChannelSettingsViewModel::sendTypeFollowUp(
    const MeetingType& created, const MeetingTypeDraft& draft, std::uint64_t generation)
{
    MeetingTypePatch patch;
    if (!Support::Text::trimmed(draft.playbook).empty()) {
        patch.playbook = draft.playbook;
    }
    patch.analysisVisibility = draft.analysisVisibility;
    patch.analysisViewers = meetingTypeViewersToSend(draft);
    if (draft.lensRef) {
        patch.lensRef = ColumnEdit<std::string>::set(*draft.lensRef);
    }
    flow_.run(
        self(),
        [service = service_, typeID = created.id, patch](
            std::stop_token stop) { return attempt([&] { return service->updateMeetingType(typeID, patch, stop); }); },
        [this, created, generation](Outcome<MeetingType> updated) {
            if (updated.ok()) {
                finishCreatedType(*updated.value, generation);
                return;
            }
            setOptional(
                typeError_, ChannelSettingsCopy::errorText(updated.error), &ChannelSettingsViewModel::typeErrorChanged);
            const bool held = heldCreatedType_ && heldCreatedType_->id == created.id;
            if (!held && generation != typeEditorGeneration_) {
                // Its editor is gone, so no later save finishes it: list it as created.
                finishCreatedType(created, generation);
                return;
            }
            setFlag(isSavingType_, false, &ChannelSettingsViewModel::isSavingTypeChanged);
        });
}

void ChannelSettingsViewModel::finishCreatedType(const MeetingType& type, std::uint64_t generation)
{
    auto types = meetingTypes_;
    const auto found
        = std::find_if(types.begin(), types.end(), [&](const MeetingType& listed) { return listed.id == type.id; });
    if (found == types.end()) {
        types.push_back(type);
    } else {
        *found = type;
    }
    changeMeetingTypes(std::move(types));
    if (heldCreatedType_ && heldCreatedType_->id == type.id) {
        heldCreatedType_.reset();
    }
    if (generation == typeEditorGeneration_) {
        ++typeEditorGeneration_;
        setTypeDraft(std::nullopt);
    }
    setFlag(isSavingType_, false, &ChannelSettingsViewModel::isSavingTypeChanged);
}

void ChannelSettingsViewModel::deleteType(const MeetingType& type)
{
    if (!service_) {
        return;
    }
    setOptional(deletingTypeID_, type.id, &ChannelSettingsViewModel::deletingTypeIDChanged);
    setOptional(typeError_, std::nullopt, &ChannelSettingsViewModel::typeErrorChanged);
    flow_.run(
        self(),
        [service = service_, id = type.id](
            std::stop_token stop) { return attempt([&] { service->deleteMeetingType(id, stop); }); },
        [this, id = type.id](Outcome<ChannelFlow::Done> deleted) {
            if (deleted.ok()) {
                auto types = meetingTypes_;
                types.erase(std::remove_if(
                                types.begin(), types.end(), [&](const MeetingType& listed) { return listed.id == id; }),
                    types.end());
                changeMeetingTypes(std::move(types));
            } else {
                setOptional(typeError_, ChannelSettingsCopy::errorText(deleted.error),
                    &ChannelSettingsViewModel::typeErrorChanged);
            }
            setOptional(deletingTypeID_, std::nullopt, &ChannelSettingsViewModel::deletingTypeIDChanged);
        });
}

void ChannelSettingsViewModel::deleteType(const QString& typeID)
{
    const auto id = typeID.toStdString();
    const auto found = std::find_if(
        meetingTypes_.begin(), meetingTypes_.end(), [&](const MeetingType& type) { return type.id == id; });
    if (found != meetingTypes_.end()) {
        deleteType(MeetingType(*found));
    }
}

} // namespace CorvelleUI

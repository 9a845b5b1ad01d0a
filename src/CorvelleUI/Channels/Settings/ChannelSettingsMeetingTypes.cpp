#include "CorvelleUI/Channels/Settings/ChannelSettingsMeetingTypes.h"

#include "CorvelleUI/Channels/Settings/ChannelSettingsFields.h"

#include <algorithm>

#include "CorvelleUI/Channels/Settings/ChannelSettingsCopy.h"
#include "CorvelleUI/Channels/Settings/ChannelSettingsViewModel.h"
#include "Support/AsyncFlow.h"
#include "Support/Text.h"

namespace CorvelleUI {

using Support::attempt;
using Support::Outcome;
using ChannelsKit::ColumnEdit;
using ChannelsKit::MeetingType;
using ChannelsKit::MeetingTypePatch;

namespace {

// A menu entry's title: the emoji, two spaces and the name; the name alone without an emoji.
QString meetingTypesMenuTitle(const std::optional<std::string>& emoji, const std::string& name)
{
    if (emoji && !emoji->empty()) {
        return QString::fromStdString(*emoji + "  " + name);
    }
    return QString::fromStdString(name);
}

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

ChannelSettingsMeetingTypes::ChannelSettingsMeetingTypes(ChannelSettingsViewModel& settings)
    : settings_(settings)
    , meetingTypeRows_(std::make_unique<HubListModel>(
          QList<QByteArray> { "name", "emoji", "color", "visibilityLabel", "autoShare", "sharesMyCalls" }))
    , typeEditor_(std::make_unique<MeetingTypeEditor>(
          DraftAccess<MeetingTypeDraft> { [this]() -> const std::optional<MeetingTypeDraft>& { return typeDraft_; },
              [this](MeetingTypeDraft draft) { setTypeDraft(std::move(draft)); } }))
    , callSharing_(std::make_unique<ChannelSettingsCallSharing>(settings))
{
    // The lens picker names the draft's lens from the channel's lenses.
    connect(settings_.lensesEditor(), &ChannelSettingsLenses::lensesChanged, typeEditor_.get(),
        &MeetingTypeEditor::lensRefChanged);
}

ChannelSettingsMeetingTypes::~ChannelSettingsMeetingTypes() = default;

void ChannelSettingsMeetingTypes::setTypeDraft(std::optional<MeetingTypeDraft> draft)
{
    if (draft == typeDraft_) {
        return;
    }
    auto before = std::exchange(typeDraft_, std::move(draft));
    typeEditor_->announce(before);
}

void ChannelSettingsMeetingTypes::replaceTypeEditor(std::optional<MeetingTypeDraft> draft)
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
    ++editorGeneration_;
    setTypeDraft(std::move(draft));
    setOptional(*this, typeError_, std::nullopt, &ChannelSettingsMeetingTypes::typeErrorChanged);
    setOptional(*this, playbookImportNotice_, std::nullopt, &ChannelSettingsMeetingTypes::playbookImportNoticeChanged);
    setOptional(*this, playbookImportError_, std::nullopt, &ChannelSettingsMeetingTypes::playbookImportErrorChanged);
}

void ChannelSettingsMeetingTypes::beginNewType()
{
    replaceTypeEditor(MeetingTypeDraft {});
}

void ChannelSettingsMeetingTypes::beginEditType(const MeetingType& type)
{
    replaceTypeEditor(MeetingTypeDraft::of(type));
}

void ChannelSettingsMeetingTypes::beginEditType(const QString& typeID)
{
    const auto id = typeID.toStdString();
    const auto found = std::find_if(
        meetingTypes_.begin(), meetingTypes_.end(), [&](const MeetingType& type) { return type.id == id; });
    if (found != meetingTypes_.end()) {
        beginEditType(*found);
    }
}

void ChannelSettingsMeetingTypes::cancelTypeEdit()
{
    replaceTypeEditor(std::nullopt);
}

void ChannelSettingsMeetingTypes::applyPlaybookTemplate(const ChannelsKit::PlaybookTemplate& playbookTemplate)
{
    if (typeDraft_) {
        auto draft = *typeDraft_;
        draft.playbook = playbookTemplate.playbook;
        setTypeDraft(std::move(draft));
    }
    setOptional(*this, playbookImportNotice_, std::nullopt, &ChannelSettingsMeetingTypes::playbookImportNoticeChanged);
    setOptional(*this, playbookImportError_, std::nullopt, &ChannelSettingsMeetingTypes::playbookImportErrorChanged);
}

void ChannelSettingsMeetingTypes::applyPlaybookTemplate(const QString& templateID)
{
    if (const auto found = ChannelsKit::ChannelPlaybookTemplates::template_(templateID.toStdString())) {
        applyPlaybookTemplate(*found);
    }
}

void ChannelSettingsMeetingTypes::setMeetingTypeLensRef(std::optional<std::string> ref)
{
    if (typeDraft_) {
        auto draft = *typeDraft_;
        draft.lensRef = std::move(ref);
        setTypeDraft(std::move(draft));
    }
}

std::vector<ChannelsKit::LensChoice> ChannelSettingsMeetingTypes::lensChoices() const
{
    return ChannelsKit::ChannelLensCatalog::choices(settings_.lensesEditor()->lenses());
}

std::string ChannelSettingsMeetingTypes::lensLabel(const std::optional<std::string>& ref) const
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

void ChannelSettingsMeetingTypes::saveType()
{
    if (!settings_.service() || !typeDraft_) {
        return;
    }
    const auto draft = *typeDraft_;
    const auto name = Support::Text::trimmed(draft.name);
    if (name.empty()) {
        return;
    }
    const auto emoji = Support::Text::trimmed(draft.emoji);
    const auto lensInstructions = Support::Text::trimmed(draft.lensInstructions);
    const auto generation = editorGeneration_;
    setSaving(true);
    setOptional(*this, typeError_, std::nullopt, &ChannelSettingsMeetingTypes::typeErrorChanged);
    const auto fail = [this](const std::exception_ptr& error) {
        setOptional(
            *this, typeError_, ChannelSettingsCopy::errorText(error), &ChannelSettingsMeetingTypes::typeErrorChanged);
        setSaving(false);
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
        settings_.flow().run(
            settings_.shared_from_this(),
            [service = settings_.service(), id = *draft.id, patch](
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
                if (generation == editorGeneration_) {
                    ++editorGeneration_;
                    setTypeDraft(std::nullopt);
                }
                setSaving(false);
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
    settings_.flow().run(
        settings_.shared_from_this(),
        [service = settings_.service(), channelID = settings_.channel().id, name, emoji, lensInstructions, draft,
            position](std::stop_token stop) {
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
            if (generation == editorGeneration_) {
                heldCreatedType_ = *created.value;
            }
            if (meetingTypeNeedsFollowUp(draft)) {
                sendTypeFollowUp(*created.value, draft, generation);
            } else {
                finishCreatedType(*created.value, generation);
            }
        });
}

void ChannelSettingsMeetingTypes::sendTypeFollowUp(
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
    settings_.flow().run(
        settings_.shared_from_this(),
        [service = settings_.service(), typeID = created.id, patch](
            std::stop_token stop) { return attempt([&] { return service->updateMeetingType(typeID, patch, stop); }); },
        [this, created, generation](Outcome<MeetingType> updated) {
            if (updated.ok()) {
                finishCreatedType(*updated.value, generation);
                return;
            }
            setOptional(*this, typeError_, ChannelSettingsCopy::errorText(updated.error),
                &ChannelSettingsMeetingTypes::typeErrorChanged);
            const bool held = heldCreatedType_ && heldCreatedType_->id == created.id;
            if (!held && generation != editorGeneration_) {
                // Its editor is gone, so no later save finishes it: list it as created.
                finishCreatedType(created, generation);
                return;
            }
            setSaving(false);
        });
}

void ChannelSettingsMeetingTypes::finishCreatedType(const MeetingType& type, std::uint64_t generation)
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
    if (generation == editorGeneration_) {
        ++editorGeneration_;
        setTypeDraft(std::nullopt);
    }
    setSaving(false);
}

void ChannelSettingsMeetingTypes::deleteType(const MeetingType& type)
{
    if (!settings_.service()) {
        return;
    }
    setOptional(*this, deletingTypeID_, type.id, &ChannelSettingsMeetingTypes::deletingTypeIDChanged);
    setOptional(*this, typeError_, std::nullopt, &ChannelSettingsMeetingTypes::typeErrorChanged);
    settings_.flow().run(
        settings_.shared_from_this(),
        [service = settings_.service(), id = type.id](
            std::stop_token stop) { return attempt([&] { service->deleteMeetingType(id, stop); }); },
        [this, id = type.id](Outcome<Support::Done> deleted) {
            if (deleted.ok()) {
                auto types = meetingTypes_;
                types.erase(std::remove_if(
                                types.begin(), types.end(), [&](const MeetingType& listed) { return listed.id == id; }),
                    types.end());
                changeMeetingTypes(std::move(types));
            } else {
                setOptional(*this, typeError_, ChannelSettingsCopy::errorText(deleted.error),
                    &ChannelSettingsMeetingTypes::typeErrorChanged);
            }
            setOptional(*this, deletingTypeID_, std::nullopt, &ChannelSettingsMeetingTypes::deletingTypeIDChanged);
        });
}

void ChannelSettingsMeetingTypes::deleteType(const QString& typeID)
{
    const auto id = typeID.toStdString();
    const auto found = std::find_if(
        meetingTypes_.begin(), meetingTypes_.end(), [&](const MeetingType& type) { return type.id == id; });
    if (found != meetingTypes_.end()) {
        deleteType(MeetingType(*found));
    }
}

void ChannelSettingsMeetingTypes::applyImportedPlaybook(const std::string& text)
{
    settings_.imports().applyImported(ChannelSettingsImports::Target::playbook, text);
}

void ChannelSettingsMeetingTypes::importPlaybook(const QUrl& url)
{
    settings_.imports().importDocument(ChannelSettingsImports::Target::playbook, url);
}

void ChannelSettingsMeetingTypes::setImportedPlaybook(std::string text)
{
    if (typeDraft_) {
        auto draft = *typeDraft_;
        draft.playbook = std::move(text);
        setTypeDraft(std::move(draft));
    }
}

void ChannelSettingsMeetingTypes::setImportOutcome(std::optional<std::string> notice, std::optional<std::string> error)
{
    setOptional(
        *this, playbookImportNotice_, std::move(notice), &ChannelSettingsMeetingTypes::playbookImportNoticeChanged);
    setOptional(
        *this, playbookImportError_, std::move(error), &ChannelSettingsMeetingTypes::playbookImportErrorChanged);
}

QVariantList ChannelSettingsMeetingTypes::lensMenu() const
{
    QVariantList list;
    for (const auto& choice : lensChoices()) {
        list.append(QVariantMap { { "ref", QString::fromStdString(choice.ref) },
            { "name", QString::fromStdString(choice.name) },
            { "title", meetingTypesMenuTitle(choice.emoji, choice.name) }, { "isBuiltin", choice.isBuiltin } });
    }
    return list;
}

QString ChannelSettingsMeetingTypes::lensLabel(const QString& ref) const
{
    return QString::fromStdString(lensLabel(ref.isEmpty() ? std::nullopt : std::optional(ref.toStdString())));
}

void ChannelSettingsMeetingTypes::setSaving(bool saving)
{
    if (isSavingType_ != saving) {
        isSavingType_ = saving;
        Q_EMIT isSavingTypeChanged();
    }
}

QString ChannelSettingsMeetingTypes::typeErrorText() const
{
    return settingsText(typeError_);
}
QString ChannelSettingsMeetingTypes::deletingTypeIDText() const
{
    return settingsText(deletingTypeID_);
}
QString ChannelSettingsMeetingTypes::playbookImportNoticeText() const
{
    return settingsText(playbookImportNotice_);
}
QString ChannelSettingsMeetingTypes::playbookImportErrorText() const
{
    return settingsText(playbookImportError_);
}

void ChannelSettingsMeetingTypes::changeMeetingTypes(std::vector<ChannelsKit::MeetingType> rows)
{
    ++listVersion_;
    setMeetingTypes(std::move(rows));
}

void ChannelSettingsMeetingTypes::setMeetingTypes(std::vector<ChannelsKit::MeetingType> rows)
{
    const bool changed = rows != meetingTypes_;
    meetingTypes_ = std::move(rows);
    rebuildMeetingTypeRows();
    if (changed) {
        Q_EMIT meetingTypesChanged();
        callSharing_->readSharesMyCalls();
    }
}

void ChannelSettingsMeetingTypes::rebuildMeetingTypeRows()
{
    const auto text
        = [](std::string_view value) { return QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size())); };
    QList<HubListRow> shown;
    shown.reserve(static_cast<qsizetype>(meetingTypes_.size()));
    for (const auto& type : meetingTypes_) {
        shown.append({ QString::fromStdString(type.id),
            { QString::fromStdString(type.name), settingsText(type.emoji), QString::fromStdString(type.color),
                text(ChannelSettingsCopy::channelVisibilityLabel(type.defaultVisibility)), type.autoShare,
                type.autoShare && callSharing_->sharesMyCalls().contains(type.id) } });
    }
    meetingTypeRows_->setRows(std::move(shown));
}

} // namespace CorvelleUI

#include "CorvelleUI/Channels/Settings/ChannelSettingsLenses.h"

#include "CorvelleUI/Channels/Settings/ChannelSettingsFields.h"

#include <algorithm>
#include <utility>

#include "CorvelleUI/Channels/Settings/ChannelSettingsCopy.h"
#include "CorvelleUI/Channels/Settings/ChannelSettingsViewModel.h"
#include "Support/AsyncFlow.h"
#include "Support/Text.h"

namespace CorvelleUI {

using Support::attempt;
using Support::Outcome;
using ChannelsKit::ChannelLens;

ChannelSettingsLenses::ChannelSettingsLenses(ChannelSettingsViewModel& settings)
    : settings_(settings)
    , lensRows_(std::make_unique<HubListModel>(QList<QByteArray> { "name" }))
    , lensEditor_(std::make_unique<LensEditor>(
          DraftAccess<LensDraft> { [this]() -> const std::optional<LensDraft>& { return lensDraft_; },
              [this](LensDraft draft) { setLensDraft(std::move(draft)); } }))
{
}

ChannelSettingsLenses::~ChannelSettingsLenses() = default;

void ChannelSettingsLenses::setLensDraft(std::optional<LensDraft> draft)
{
    if (draft == lensDraft_) {
        return;
    }
    auto before = std::exchange(lensDraft_, std::move(draft));
    lensEditor_->announce(before);
}

void ChannelSettingsLenses::replaceLensEditor(std::optional<LensDraft> draft)
{
    ++editorGeneration_;
    setLensDraft(std::move(draft));
    setOptional(*this, lensError_, std::nullopt, &ChannelSettingsLenses::lensErrorChanged);
    setOptional(*this, lensImportNotice_, std::nullopt, &ChannelSettingsLenses::lensImportNoticeChanged);
    setOptional(*this, lensImportError_, std::nullopt, &ChannelSettingsLenses::lensImportErrorChanged);
}

void ChannelSettingsLenses::beginNewLens()
{
    replaceLensEditor(LensDraft {});
}

void ChannelSettingsLenses::beginEditLens(const ChannelLens& lens)
{
    replaceLensEditor(LensDraft::of(lens));
}

void ChannelSettingsLenses::beginEditLens(const QString& lensID)
{
    const auto id = lensID.toStdString();
    const auto& lenses = lenses_;
    const auto found
        = std::find_if(lenses.begin(), lenses.end(), [&](const ChannelLens& lens) { return lens.id == id; });
    if (found != lenses.end()) {
        beginEditLens(*found);
    }
}

void ChannelSettingsLenses::cancelLensEdit()
{
    replaceLensEditor(std::nullopt);
}

void ChannelSettingsLenses::applyLensTemplate(const ChannelsKit::PlaybookTemplate& playbookTemplate)
{
    if (lensDraft_) {
        auto draft = *lensDraft_;
        draft.playbook = playbookTemplate.playbook;
        setLensDraft(std::move(draft));
    }
    setOptional(*this, lensImportNotice_, std::nullopt, &ChannelSettingsLenses::lensImportNoticeChanged);
    setOptional(*this, lensImportError_, std::nullopt, &ChannelSettingsLenses::lensImportErrorChanged);
}

void ChannelSettingsLenses::applyLensTemplate(const QString& templateID)
{
    if (const auto found = ChannelsKit::ChannelPlaybookTemplates::template_(templateID.toStdString())) {
        applyLensTemplate(*found);
    }
}

void ChannelSettingsLenses::saveLens()
{
    if (!settings_.service() || !lensDraft_) {
        return;
    }
    const auto draft = *lensDraft_;
    const auto name = Support::Text::trimmed(draft.name);
    if (name.empty()) {
        return;
    }
    const bool noInstructions = Support::Text::trimmed(draft.instructions).empty();
    const bool noPlaybook = Support::Text::trimmed(draft.playbook).empty();
    const auto generation = editorGeneration_;
    setSaving(true);
    setOptional(*this, lensError_, std::nullopt, &ChannelSettingsLenses::lensErrorChanged);
    settings_.flow().run(
        settings_.shared_from_this(),
        [service = settings_.service(), channelID = settings_.channel().id, draft, name, noInstructions, noPlaybook](
            std::stop_token stop) {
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
                setOptional(*this, lensError_,
                    ChannelSettingsCopy::errorText(saved.error, ChannelSettingsCopy::RefusalWording::lenses),
                    &ChannelSettingsLenses::lensErrorChanged);
                setSaving(false);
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
            if (generation == editorGeneration_) {
                ++editorGeneration_;
                setLensDraft(std::nullopt);
                setOptional(*this, lensImportNotice_, std::nullopt, &ChannelSettingsLenses::lensImportNoticeChanged);
                setOptional(*this, lensImportError_, std::nullopt, &ChannelSettingsLenses::lensImportErrorChanged);
            }
            setSaving(false);
        });
}

void ChannelSettingsLenses::requestDeleteLens(const QString& lensID)
{
    setOptional(
        *this, confirmingDeleteLensID_, lensID.toStdString(), &ChannelSettingsLenses::confirmingDeleteLensIDChanged);
    setOptional(*this, lensError_, std::nullopt, &ChannelSettingsLenses::lensErrorChanged);
}

void ChannelSettingsLenses::cancelDeleteLens()
{
    setOptional(*this, confirmingDeleteLensID_, std::nullopt, &ChannelSettingsLenses::confirmingDeleteLensIDChanged);
}

void ChannelSettingsLenses::confirmDeleteLens(const QString& lensID)
{
    if (!settings_.service()) {
        return;
    }
    const auto id = lensID.toStdString();
    setOptional(*this, deletingLensID_, id, &ChannelSettingsLenses::deletingLensIDChanged);
    setOptional(*this, lensError_, std::nullopt, &ChannelSettingsLenses::lensErrorChanged);
    settings_.flow().run(
        settings_.shared_from_this(),
        [service = settings_.service(), id](
            std::stop_token stop) { return attempt([&] { service->deleteLens(id, stop); }); },
        [this, id](Outcome<Support::Done> deleted) {
            if (deleted.ok()) {
                auto lenses = lenses_;
                lenses.erase(std::remove_if(
                                 lenses.begin(), lenses.end(), [&](const ChannelLens& lens) { return lens.id == id; }),
                    lenses.end());
                changeLenses(std::move(lenses));
                setOptional(*this, confirmingDeleteLensID_, std::nullopt,
                    &ChannelSettingsLenses::confirmingDeleteLensIDChanged);
            } else {
                setOptional(*this, lensError_,
                    ChannelSettingsCopy::errorText(deleted.error, ChannelSettingsCopy::RefusalWording::lenses),
                    &ChannelSettingsLenses::lensErrorChanged);
            }
            setOptional(*this, deletingLensID_, std::nullopt, &ChannelSettingsLenses::deletingLensIDChanged);
        });
}

void ChannelSettingsLenses::applyImportedLensPlaybook(const std::string& text)
{
    settings_.imports().applyImported(ChannelSettingsImports::Target::lensPlaybook, text);
}

void ChannelSettingsLenses::importLensPlaybook(const QUrl& url)
{
    settings_.imports().importDocument(ChannelSettingsImports::Target::lensPlaybook, url);
}

void ChannelSettingsLenses::setImportedPlaybook(std::string text)
{
    if (lensDraft_) {
        auto draft = *lensDraft_;
        draft.playbook = std::move(text);
        setLensDraft(std::move(draft));
    }
}

void ChannelSettingsLenses::setImportOutcome(std::optional<std::string> notice, std::optional<std::string> error)
{
    setOptional(*this, lensImportNotice_, std::move(notice), &ChannelSettingsLenses::lensImportNoticeChanged);
    setOptional(*this, lensImportError_, std::move(error), &ChannelSettingsLenses::lensImportErrorChanged);
}

void ChannelSettingsLenses::setSaving(bool saving)
{
    if (isSavingLens_ != saving) {
        isSavingLens_ = saving;
        Q_EMIT isSavingLensChanged();
    }
}

QString ChannelSettingsLenses::lensErrorText() const
{
    return settingsText(lensError_);
}
QString ChannelSettingsLenses::deletingLensIDText() const
{
    return settingsText(deletingLensID_);
}
QString ChannelSettingsLenses::confirmingDeleteLensIDText() const
{
    return settingsText(confirmingDeleteLensID_);
}
QString ChannelSettingsLenses::lensImportNoticeText() const
{
    return settingsText(lensImportNotice_);
}
QString ChannelSettingsLenses::lensImportErrorText() const
{
    return settingsText(lensImportError_);
}

void ChannelSettingsLenses::changeLenses(std::vector<ChannelsKit::ChannelLens> rows)
{
    ++listVersion_;
    setLenses(std::move(rows));
}

void ChannelSettingsLenses::setLenses(std::vector<ChannelsKit::ChannelLens> rows)
{
    const bool changed = rows != lenses_;
    lenses_ = std::move(rows);
    QList<HubListRow> shown;
    shown.reserve(static_cast<qsizetype>(lenses_.size()));
    for (const auto& row : lenses_) {
        shown.append({ QString::fromStdString(row.id), { QString::fromStdString(row.name) } });
    }
    lensRows_->setRows(std::move(shown));
    if (changed) {
        Q_EMIT lensesChanged();
    }
}

} // namespace CorvelleUI

#include "CorvelleUI/Modes/ModesModeEditor.h"

#include <string>
#include <utility>

#include "AppCore/BuiltinModes.h"
#include "CorvelleUI/Modes/ModesEditorText.h"
#include "CorvelleUI/Modes/ModesSymbols.h"
#include "CorvelleUI/Modes/ModesViewModel.h"
#include "Store/ModeCatalog.h"
#include "Support/Log.h"

namespace CorvelleUI {

ModesModeEditor::ModesModeEditor(ModesViewModel& page)
    : page_(page)
    , selectedApps_(std::make_unique<HubListModel>(QList<QByteArray> { "bundleID" }))
{
}

ModesModeEditor::~ModesModeEditor() = default;

// Drafts

QString ModesModeEditor::draftWeight() const
{
    return ModesEditorText::text(AppCore::toString(draftWeight_));
}

void ModesModeEditor::setDraftName(const QString& name)
{
    if (draftName_ == name)
        return;
    draftName_ = name;
    Q_EMIT draftNameChanged();
    page_.announce();
}

void ModesModeEditor::setDraftTemplate(const QString& text)
{
    if (draftTemplate_ == text)
        return;
    draftTemplate_ = text;
    Q_EMIT draftTemplateChanged();
    page_.announce();
}

void ModesModeEditor::setDraftWeight(const QString& weight)
{
    const auto parsed = AppCore::fromString<AppCore::ModeWeight>(ModesEditorText::utf8(weight));
    if (!parsed || *parsed == draftWeight_)
        return;
    draftWeight_ = *parsed;
    Q_EMIT draftWeightChanged();
    page_.announce();
}

void ModesModeEditor::setDraftTone(const QString& tone)
{
    if (draftTone_ == tone)
        return;
    draftTone_ = tone;
    Q_EMIT draftToneChanged();
    page_.announce();
}

void ModesModeEditor::load(const std::optional<AppCore::Mode>& mode)
{
    if (mode) {
        setDraftName(ModesEditorText::text(mode->name));
        setDraftTemplate(ModesEditorText::text(mode->template_));
        setDraftWeight(ModesEditorText::text(AppCore::toString(mode->weight)));
        setDraftTone(ModesEditorText::text(mode->defaultTone.value_or(std::string())));
    } else {
        setDraftName(QString());
        setDraftTemplate(QString());
        setDraftTone(QString());
        setDraftWeight(QStringLiteral("light"));
    }
}

// Derived values

std::optional<AppCore::Mode> ModesModeEditor::stored() const
{
    return page_.storedSelectedMode();
}

bool ModesModeEditor::selectedIsBuiltin() const
{
    return page_.selectedID_ && AppCore::BuiltinModes::isBuiltinID(*page_.selectedID_);
}

bool ModesModeEditor::hasSelectedMode() const
{
    return stored().has_value();
}

bool ModesModeEditor::isDirty() const
{
    const auto mode = stored();
    if (!mode)
        return false;
    return ModesEditorText::utf8(draftName_) != mode->name || ModesEditorText::utf8(draftTemplate_) != mode->template_
        || draftWeight_ != mode->weight
        || ModesEditorText::utf8(draftTone_) != mode->defaultTone.value_or(std::string());
}

bool ModesModeEditor::canSave() const
{
    if (selectedIsBuiltin() || !isDirty())
        return false;
    return !ModesEditorText::trimmedOfSpacesAndTabs(ModesEditorText::utf8(draftName_)).empty();
}

QString ModesModeEditor::selectedModeName() const
{
    const auto mode = stored();
    return mode ? ModesEditorText::text(mode->name) : QString();
}

QString ModesModeEditor::selectedModeTemplate() const
{
    const auto mode = stored();
    return mode ? ModesEditorText::text(mode->template_) : QString();
}

QString ModesModeEditor::selectedModeWeight() const
{
    const auto mode = stored();
    return mode ? ModesEditorText::text(AppCore::toString(mode->weight)) : QString();
}

QString ModesModeEditor::selectedModeTone() const
{
    const auto mode = stored();
    return mode ? ModesEditorText::text(mode->defaultTone.value_or(std::string())) : QString();
}

QString ModesModeEditor::selectedModeSymbol() const
{
    return page_.selectedID_ ? ModesEditorText::text(std::string(modeSymbolName(*page_.selectedID_))) : QString();
}

// Actions

void ModesModeEditor::save()
{
    if (!canSave())
        return;
    auto updated = stored();
    if (!updated)
        return;
    updated->name = ModesEditorText::utf8(draftName_);
    updated->template_ = ModesEditorText::utf8(draftTemplate_);
    updated->weight = draftWeight_;
    const auto tone = ModesEditorText::utf8(draftTone_);
    updated->defaultTone = tone.empty() ? std::nullopt : std::optional<std::string>(tone);
    page_.began();
    page_.services_.catalog->updateAsync(page_.flow_, *updated,
        [weak = std::weak_ptr<ModesViewModel::Anchor>(page_.anchor_), id = updated->id](
            Store::ModeCatalog::WriteOutcome outcome) {
            const auto anchor = weak.lock();
            if (!anchor)
                return;
            auto& model = *anchor->model;
            if (!outcome.succeeded()) {
                Support::Log::error("Corvelle: mode save failed ({})", outcome.errorDescription());
            } else if (model.selectedID_ == id) {
                // Reload the drafts from what was stored, unless the user moved on meanwhile.
                model.select(ModesEditorText::text(id));
            }
            model.announce();
            model.ended();
        });
}

QStringList ModesModeEditor::bundleIDs(const QString& modeID) const
{
    QStringList ids;
    if (!page_.services_.catalog)
        return ids;
    for (const auto& id : page_.services_.catalog->bundleIDs(ModesEditorText::utf8(modeID)))
        ids.append(ModesEditorText::text(id));
    return ids;
}

void ModesModeEditor::assignApp(const QString& bundleID)
{
    if (!page_.selectedID_ || !page_.services_.catalog)
        return;
    page_.began();
    page_.services_.catalog->mapAsync(page_.flow_, ModesEditorText::utf8(bundleID), *page_.selectedID_,
        [weak = std::weak_ptr<ModesViewModel::Anchor>(page_.anchor_), bundleID](
            Store::ModeCatalog::WriteOutcome outcome) {
            const auto anchor = weak.lock();
            if (!anchor)
                return;
            const auto movedFrom
                = outcome.succeeded() && outcome.earlierName ? ModesEditorText::text(*outcome.earlierName) : QString();
            Q_EMIT anchor->model->mode_->appAssigned(bundleID, movedFrom);
            anchor->model->ended();
        });
}

void ModesModeEditor::removeApp(const QString& bundleID)
{
    if (!page_.services_.catalog)
        return;
    page_.began();
    page_.services_.catalog->unmapAsync(page_.flow_, ModesEditorText::utf8(bundleID),
        [weak = std::weak_ptr<ModesViewModel::Anchor>(page_.anchor_)](Store::ModeCatalog::WriteOutcome) {
            const auto anchor = weak.lock();
            if (!anchor)
                return;
            anchor->model->mode_->refreshApps();
            anchor->model->announce();
            anchor->model->ended();
        });
}

void ModesModeEditor::refreshApps()
{
    QList<HubListRow> rows;
    if (page_.selectedID_) {
        for (const auto& id : bundleIDs(ModesEditorText::text(*page_.selectedID_)))
            rows.append(HubListRow { id, { id } });
    }
    selectedApps_->setRows(std::move(rows));
}

} // namespace CorvelleUI

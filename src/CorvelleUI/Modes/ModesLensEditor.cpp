#include "CorvelleUI/Modes/ModesLensEditor.h"

#include <utility>

#include "CorvelleUI/Modes/ModesEditorText.h"
#include "CorvelleUI/Modes/ModesPlaybook.h"
#include "CorvelleUI/Modes/ModesSymbols.h"
#include "CorvelleUI/Modes/ModesViewModel.h"
#include "Store/CallLensStore.h"
#include "Support/Log.h"
#include "Support/Text.h"

namespace CorvelleUI {

ModesLensEditor::ModesLensEditor(ModesViewModel& page)
    : page_(page)
{
}

ModesLensEditor::~ModesLensEditor() = default;

// Drafts

void ModesLensEditor::setLensDraftName(const QString& name)
{
    if (lensDraftName_ == name)
        return;
    lensDraftName_ = name;
    Q_EMIT lensDraftNameChanged();
    page_.announce();
}

void ModesLensEditor::setLensDraftInstructions(const QString& text)
{
    if (lensDraftInstructions_ == text)
        return;
    lensDraftInstructions_ = text;
    Q_EMIT lensDraftInstructionsChanged();
    page_.announce();
}

void ModesLensEditor::setLensDraftPlaybook(const QString& text)
{
    if (lensDraftPlaybook_ == text)
        return;
    lensDraftPlaybook_ = text;
    Q_EMIT lensDraftPlaybookChanged();
    const auto utf8 = ModesEditorText::utf8(text);
    const auto cut = ModesPlaybook::cut(utf8);
    if (cut.size() != utf8.size()) {
        // The cut is an assignment of its own: observers see the long value, then the cut one.
        lensDraftPlaybook_ = ModesEditorText::text(cut);
        Q_EMIT lensDraftPlaybookChanged();
    }
    page_.announce();
}

void ModesLensEditor::load(const std::optional<AppCore::CallLens>& lens)
{
    setLensDraftName(lens ? ModesEditorText::text(lens->name) : QString());
    setLensDraftInstructions(lens ? ModesEditorText::text(lens->instructions) : QString());
    setLensDraftPlaybook(lens ? ModesEditorText::text(lens->playbook) : QString());
}

// Derived values

std::optional<AppCore::CallLens> ModesLensEditor::stored() const
{
    return page_.storedSelectedLens();
}

bool ModesLensEditor::selectedLensIsBuiltin() const
{
    return page_.selectedLensID_ && AppCore::BuiltinCallLenses::isBuiltin(*page_.selectedLensID_);
}

bool ModesLensEditor::hasSelectedLens() const
{
    return stored().has_value();
}

bool ModesLensEditor::isLensDirty() const
{
    const auto lens = stored();
    if (!lens)
        return false;
    return ModesEditorText::utf8(lensDraftName_) != lens->name
        || ModesEditorText::utf8(lensDraftInstructions_) != lens->instructions
        || ModesEditorText::utf8(lensDraftPlaybook_) != lens->playbook;
}

bool ModesLensEditor::canSaveLens() const
{
    if (selectedLensIsBuiltin() || !isLensDirty())
        return false;
    return !ModesEditorText::trimmedOfSpacesAndTabs(ModesEditorText::utf8(lensDraftName_)).empty();
}

QString ModesLensEditor::selectedLensName() const
{
    const auto lens = stored();
    return lens ? ModesEditorText::text(lens->name) : QString();
}

QString ModesLensEditor::selectedLensInstructions() const
{
    const auto lens = stored();
    return lens ? ModesEditorText::text(lens->instructions) : QString();
}

QString ModesLensEditor::selectedLensPlaybook() const
{
    const auto lens = stored();
    return lens ? ModesEditorText::text(lens->playbook) : QString();
}

QString ModesLensEditor::selectedLensSymbol() const
{
    return page_.selectedLensID_ ? ModesEditorText::text(std::string(lensSymbolName(*page_.selectedLensID_)))
                                 : QString();
}

int ModesLensEditor::playbookLength() const
{
    return static_cast<int>(Support::Text::graphemeCount(ModesEditorText::utf8(lensDraftPlaybook_)));
}

bool ModesLensEditor::playbookAtLimit() const
{
    return static_cast<std::size_t>(playbookLength()) >= ModesPlaybook::characterLimit;
}

QString ModesLensEditor::playbookCounterText() const
{
    return ModesPlaybook::counterText(playbookLength());
}

QString ModesLensEditor::playbookCounterAccessibleName() const
{
    return ModesPlaybook::counterAccessibleName(playbookLength());
}

// Actions

void ModesLensEditor::saveLens()
{
    if (!canSaveLens())
        return;
    auto updated = stored();
    if (!updated || !page_.services_.lensStore)
        return;
    updated->name = ModesEditorText::utf8(lensDraftName_);
    updated->instructions = ModesEditorText::utf8(lensDraftInstructions_);
    updated->playbook = ModesPlaybook::cut(ModesEditorText::utf8(lensDraftPlaybook_));
    page_.writeLens([lens = *updated](Store::CallLensStore& store) { store.saveLens(lens); },
        [&page = page_, id = updated->id](const std::string& error) {
            if (!error.empty()) {
                Support::Log::error("Corvelle: lens save failed ({})", error);
            } else if (page.selectedLensID_ == id) {
                page.selectLens(ModesEditorText::text(id));
            }
        });
}

void ModesLensEditor::importPlaybook(const QUrl& file)
{
    if (!file.isLocalFile()) {
        Q_EMIT playbookImported(false);
        return;
    }
    page_.began();
    page_.flow_.runLatest(
        page_.anchor_, &ModesViewModel::Anchor::imports,
        [path = file.toLocalFile().toStdString(), read = page_.services_.readPlaybookFile](std::stop_token) {
            std::optional<std::string> text;
            try {
                text = read(path);
            } catch (...) {
                // An unreadable file reaches the view as a failed import.
            }
            // The cut is made here, off the UI thread, so the main thread only assigns.
            if (text)
                text = ModesPlaybook::cut(*text);
            return text;
        },
        [](ModesViewModel::Anchor& anchor, std::optional<std::string> text) {
            auto& editor = *anchor.model->lens_;
            if (text)
                editor.setLensDraftPlaybook(ModesEditorText::text(*text));
            Q_EMIT editor.playbookImported(text.has_value());
            anchor.model->ended();
        });
}

} // namespace CorvelleUI

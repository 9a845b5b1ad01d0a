#include "CorvelleUI/Modes/ModesViewModel.h"

#include <exception>
#include <utility>

#include "AppCore/BuiltinModes.h"
#include "CorvelleUI/Modes/ModesSymbols.h"
#include "Store/CallLensStore.h"
#include "Store/ModeCatalog.h"
#include "Support/Log.h"
#include "Support/Text.h"
#include "Support/TextFileDecoding.h"
#include "Support/Uuid.h"

namespace CorvelleUI {

namespace {

constexpr const char* modesViewModelCleanupID = "builtin.cleanup";
constexpr const char* modesViewModelSalesID = "lens_sales";

QString modesText(const std::string& text)
{
    return QString::fromStdString(text);
}

std::string modesUtf8(const QString& text)
{
    return text.toStdString();
}

// Spaces and tabs off both ends; line breaks stay.
std::string modesTrimmedOfSpacesAndTabs(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

std::string modesErrorText(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& thrown) {
        return thrown.what();
    } catch (...) {
        return "unknown error";
    }
}

std::string modesCutPlaybook(const std::string& text)
{
    if (text.size() <= ModesViewModel::playbookCharacterLimit)
        return text; // fewer bytes than the limit: fewer characters too
    if (Support::Text::graphemeCount(text) <= ModesViewModel::playbookCharacterLimit)
        return text;
    return Support::Text::graphemeSlice(text, 0, ModesViewModel::playbookCharacterLimit);
}

} // namespace

struct ModesViewModel::LensWriteResult {
    std::string error;
    std::optional<std::vector<AppCore::CallLens>> lenses;
};

ModesViewModel::ModesViewModel(Services services, QObject* parent)
    : QObject(parent)
    , services_(std::move(services))
    , flow_(services_.executor, services_.mainQueue)
    , anchor_(std::make_shared<Anchor>())
    , builtinModes_(std::make_unique<HubListModel>(QList<QByteArray> { "name", "weight", "symbol", "selected" }))
    , userModes_(std::make_unique<HubListModel>(QList<QByteArray> { "name", "weight", "symbol", "selected" }))
    , builtinLenses_(std::make_unique<HubListModel>(QList<QByteArray> { "name", "symbol", "selected", "hasPlaybook" }))
    , userLenses_(std::make_unique<HubListModel>(QList<QByteArray> { "name", "symbol", "selected", "hasPlaybook" }))
    , selectedApps_(std::make_unique<HubListModel>(QList<QByteArray> { "bundleID" }))
{
    anchor_->model = this;
    if (!services_.now)
        services_.now = [] { return Support::Date::now(); };
    if (!services_.readPlaybookFile)
        services_.readPlaybookFile = [](const std::string& path) {
            return Support::TextFileDecoding::readRegularFile(path);
        };
    // The catalogue publishes on the main thread (its asynchronous writes, and the synchronous
    // ones the rest of the program makes there), so its lists are followed as they change.
    if (services_.catalog) {
        userModesFollowed_ = services_.catalog->userModes.subscribe([this](const std::vector<AppCore::Mode>&) {
            if (!anchor_)
                return;
            refreshModeLists();
            refreshApps();
            Q_EMIT changed();
        });
        mappingsFollowed_ = services_.catalog->mappings.subscribe([this](const std::map<std::string, std::string>&) {
            if (!anchor_)
                return;
            refreshApps();
        });
    }
    select(QString::fromLatin1(modesViewModelCleanupID));
    readLenses();
}

ModesViewModel::~ModesViewModel()
{
    userModesFollowed_ = {};
    mappingsFollowed_ = {};
    anchor_.reset();
}

// Published values

QString ModesViewModel::family() const
{
    return lensesFamily_ ? QStringLiteral("lenses") : QStringLiteral("dictation");
}

QString ModesViewModel::selectedID() const
{
    return selectedID_ ? modesText(*selectedID_) : QString();
}

QString ModesViewModel::draftName() const
{
    return draftName_;
}

QString ModesViewModel::draftTemplate() const
{
    return draftTemplate_;
}

QString ModesViewModel::draftWeight() const
{
    return modesText(AppCore::toString(draftWeight_));
}

QString ModesViewModel::draftTone() const
{
    return draftTone_;
}

QString ModesViewModel::selectedLensID() const
{
    return selectedLensID_ ? modesText(*selectedLensID_) : QString();
}

QString ModesViewModel::lensDraftName() const
{
    return lensDraftName_;
}

QString ModesViewModel::lensDraftInstructions() const
{
    return lensDraftInstructions_;
}

QString ModesViewModel::lensDraftPlaybook() const
{
    return lensDraftPlaybook_;
}

void ModesViewModel::setDraftName(const QString& name)
{
    if (draftName_ == name)
        return;
    draftName_ = name;
    Q_EMIT draftNameChanged();
    announce();
}

void ModesViewModel::setDraftTemplate(const QString& text)
{
    if (draftTemplate_ == text)
        return;
    draftTemplate_ = text;
    Q_EMIT draftTemplateChanged();
    announce();
}

void ModesViewModel::setDraftWeight(const QString& weight)
{
    const auto parsed = AppCore::fromString<AppCore::ModeWeight>(modesUtf8(weight));
    if (!parsed || *parsed == draftWeight_)
        return;
    draftWeight_ = *parsed;
    Q_EMIT draftWeightChanged();
    announce();
}

void ModesViewModel::setDraftTone(const QString& tone)
{
    if (draftTone_ == tone)
        return;
    draftTone_ = tone;
    Q_EMIT draftToneChanged();
    announce();
}

void ModesViewModel::setLensDraftName(const QString& name)
{
    if (lensDraftName_ == name)
        return;
    lensDraftName_ = name;
    Q_EMIT lensDraftNameChanged();
    announce();
}

void ModesViewModel::setLensDraftInstructions(const QString& text)
{
    if (lensDraftInstructions_ == text)
        return;
    lensDraftInstructions_ = text;
    Q_EMIT lensDraftInstructionsChanged();
    announce();
}

void ModesViewModel::setLensDraftPlaybook(const QString& text)
{
    if (lensDraftPlaybook_ == text)
        return;
    lensDraftPlaybook_ = text;
    Q_EMIT lensDraftPlaybookChanged();
    const auto utf8 = modesUtf8(text);
    const auto cut = modesCutPlaybook(utf8);
    if (cut.size() != utf8.size()) {
        // The cut is an assignment of its own: observers see the long value, then the cut one.
        lensDraftPlaybook_ = modesText(cut);
        Q_EMIT lensDraftPlaybookChanged();
    }
    announce();
}

// Derived values

bool ModesViewModel::hasLensStore() const
{
    return services_.lensStore != nullptr;
}

bool ModesViewModel::selectedIsBuiltin() const
{
    return selectedID_ && AppCore::BuiltinModes::isBuiltinID(*selectedID_);
}

std::optional<AppCore::Mode> ModesViewModel::storedSelectedMode() const
{
    if (!selectedID_ || !services_.catalog)
        return std::nullopt;
    return services_.catalog->mode(*selectedID_);
}

bool ModesViewModel::hasSelectedMode() const
{
    return storedSelectedMode().has_value();
}

bool ModesViewModel::isDirty() const
{
    const auto mode = storedSelectedMode();
    if (!mode)
        return false;
    return modesUtf8(draftName_) != mode->name || modesUtf8(draftTemplate_) != mode->template_
        || draftWeight_ != mode->weight || modesUtf8(draftTone_) != mode->defaultTone.value_or(std::string());
}

bool ModesViewModel::canSave() const
{
    if (selectedIsBuiltin() || !isDirty())
        return false;
    return !modesTrimmedOfSpacesAndTabs(modesUtf8(draftName_)).empty();
}

QString ModesViewModel::selectedModeName() const
{
    const auto mode = storedSelectedMode();
    return mode ? modesText(mode->name) : QString();
}

QString ModesViewModel::selectedModeTemplate() const
{
    const auto mode = storedSelectedMode();
    return mode ? modesText(mode->template_) : QString();
}

QString ModesViewModel::selectedModeWeight() const
{
    const auto mode = storedSelectedMode();
    return mode ? modesText(AppCore::toString(mode->weight)) : QString();
}

QString ModesViewModel::selectedModeTone() const
{
    const auto mode = storedSelectedMode();
    return mode ? modesText(mode->defaultTone.value_or(std::string())) : QString();
}

QString ModesViewModel::selectedModeSymbol() const
{
    return selectedID_ ? modesText(std::string(modeSymbolName(*selectedID_))) : QString();
}

bool ModesViewModel::selectedLensIsBuiltin() const
{
    return selectedLensID_ && AppCore::BuiltinCallLenses::isBuiltin(*selectedLensID_);
}

std::optional<AppCore::CallLens> ModesViewModel::storedSelectedLens() const
{
    if (!selectedLensID_ || !services_.lensStore)
        return std::nullopt;
    for (const auto& lens : lenses_) {
        if (lens.id == *selectedLensID_)
            return lens;
    }
    return std::nullopt;
}

bool ModesViewModel::hasSelectedLens() const
{
    return storedSelectedLens().has_value();
}

bool ModesViewModel::isLensDirty() const
{
    const auto lens = storedSelectedLens();
    if (!lens)
        return false;
    return modesUtf8(lensDraftName_) != lens->name || modesUtf8(lensDraftInstructions_) != lens->instructions
        || modesUtf8(lensDraftPlaybook_) != lens->playbook;
}

bool ModesViewModel::canSaveLens() const
{
    if (selectedLensIsBuiltin() || !isLensDirty())
        return false;
    return !modesTrimmedOfSpacesAndTabs(modesUtf8(lensDraftName_)).empty();
}

QString ModesViewModel::selectedLensName() const
{
    const auto lens = storedSelectedLens();
    return lens ? modesText(lens->name) : QString();
}

QString ModesViewModel::selectedLensInstructions() const
{
    const auto lens = storedSelectedLens();
    return lens ? modesText(lens->instructions) : QString();
}

QString ModesViewModel::selectedLensPlaybook() const
{
    const auto lens = storedSelectedLens();
    return lens ? modesText(lens->playbook) : QString();
}

QString ModesViewModel::selectedLensSymbol() const
{
    return selectedLensID_ ? modesText(std::string(lensSymbolName(*selectedLensID_))) : QString();
}

int ModesViewModel::playbookLength() const
{
    return static_cast<int>(Support::Text::graphemeCount(modesUtf8(lensDraftPlaybook_)));
}

bool ModesViewModel::playbookAtLimit() const
{
    return static_cast<std::size_t>(playbookLength()) >= playbookCharacterLimit;
}

QString ModesViewModel::playbookCounterText() const
{
    return groupedCount(playbookLength()) + QStringLiteral(" / ")
        + groupedCount(static_cast<long long>(playbookCharacterLimit));
}

QString ModesViewModel::playbookCounterAccessibleName() const
{
    return QStringLiteral("Playbook length %1 of %2 characters")
        .arg(playbookLength())
        .arg(static_cast<long long>(playbookCharacterLimit));
}

QString ModesViewModel::groupedCount(long long value)
{
    auto digits = QString::number(value < 0 ? 0 : value);
    for (auto at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, QLatin1Char(','));
    return digits;
}

// Selection

void ModesViewModel::setFamily(const char* family)
{
    const bool lenses = std::string_view(family) == "lenses";
    if (lensesFamily_ == lenses)
        return;
    lensesFamily_ = lenses;
    Q_EMIT familyChanged();
}

void ModesViewModel::setSelectedID(std::optional<std::string> id)
{
    if (selectedID_ == id)
        return;
    selectedID_ = std::move(id);
    Q_EMIT selectedIDChanged();
}

void ModesViewModel::setSelectedLensID(std::optional<std::string> id)
{
    if (selectedLensID_ == id)
        return;
    selectedLensID_ = std::move(id);
    Q_EMIT selectedLensIDChanged();
}

void ModesViewModel::clearModeDrafts()
{
    setDraftName(QString());
    setDraftTemplate(QString());
    setDraftTone(QString());
    setDraftWeight(QStringLiteral("light"));
}

void ModesViewModel::select(const QString& id)
{
    std::optional<std::string> wanted;
    if (!id.isEmpty())
        wanted = modesUtf8(id);
    if (wanted) {
        setSelectedLensID(std::nullopt);
        setFamily("dictation");
    }
    setSelectedID(wanted);
    const auto mode = storedSelectedMode();
    if (wanted && mode) {
        setDraftName(modesText(mode->name));
        setDraftTemplate(modesText(mode->template_));
        setDraftWeight(modesText(AppCore::toString(mode->weight)));
        setDraftTone(modesText(mode->defaultTone.value_or(std::string())));
    } else {
        clearModeDrafts();
    }
    refreshModeLists();
    refreshLensLists();
    refreshApps();
    announce();
}

void ModesViewModel::selectLens(const QString& id)
{
    std::optional<std::string> wanted;
    if (!id.isEmpty())
        wanted = modesUtf8(id);
    if (wanted) {
        if (hasLensStore())
            setFamily("lenses");
        if (selectedID_) {
            setSelectedID(std::nullopt);
            clearModeDrafts();
        }
    }
    setSelectedLensID(wanted);
    lensDraftsPending_ = false;
    const auto lens = storedSelectedLens();
    if (wanted && lens) {
        setLensDraftName(modesText(lens->name));
        setLensDraftInstructions(modesText(lens->instructions));
        setLensDraftPlaybook(modesText(lens->playbook));
    } else {
        setLensDraftName(QString());
        setLensDraftInstructions(QString());
        setLensDraftPlaybook(QString());
        // Selected before the list came: its drafts load when it does.
        lensDraftsPending_ = wanted && hasLensStore() && !lensesRead_;
    }
    refreshModeLists();
    refreshLensLists();
    refreshApps();
    announce();
}

void ModesViewModel::switchFamily(const QString& family)
{
    if (family == this->family())
        return;
    if (family == QLatin1String("dictation")) {
        select(QString::fromLatin1(modesViewModelCleanupID));
    } else if (family == QLatin1String("lenses")) {
        if (!hasLensStore())
            return;
        selectLens(QString::fromLatin1(modesViewModelSalesID));
    }
}

// Modes

void ModesViewModel::began()
{
    ++pending_;
    Q_EMIT pendingActionsChanged();
}

void ModesViewModel::ended()
{
    --pending_;
    Q_EMIT pendingActionsChanged();
    if (pending_ == 0)
        Q_EMIT settled();
}

void ModesViewModel::save()
{
    if (!canSave())
        return;
    auto updated = storedSelectedMode();
    if (!updated)
        return;
    updated->name = modesUtf8(draftName_);
    updated->template_ = modesUtf8(draftTemplate_);
    updated->weight = draftWeight_;
    const auto tone = modesUtf8(draftTone_);
    updated->defaultTone = tone.empty() ? std::nullopt : std::optional<std::string>(tone);
    began();
    services_.catalog->updateAsync(flow_, *updated,
        [weak = std::weak_ptr<Anchor>(anchor_), id = updated->id](Store::ModeCatalog::WriteOutcome outcome) {
            const auto anchor = weak.lock();
            if (!anchor)
                return;
            auto& model = *anchor->model;
            if (!outcome.succeeded()) {
                Support::Log::error("Corvelle: mode save failed ({})", outcome.errorDescription());
            } else if (model.selectedID_ == id) {
                // Reload the drafts from what was stored, unless the user moved on meanwhile.
                model.select(modesText(id));
            }
            model.announce();
            model.ended();
        });
}

void ModesViewModel::newMode()
{
    if (!services_.catalog)
        return;
    began();
    services_.catalog->createAsync(flow_, "New Mode", AppCore::BuiltinModes::cleanup().template_,
        AppCore::ModeWeight::light, std::nullopt,
        [weak = std::weak_ptr<Anchor>(anchor_)](Store::ModeCatalog::WriteOutcome outcome) {
            const auto anchor = weak.lock();
            if (!anchor)
                return;
            if (outcome.succeeded() && outcome.mode)
                anchor->model->select(modesText(outcome.mode->id));
            anchor->model->ended();
        });
}

void ModesViewModel::duplicateSelected()
{
    if (!selectedID_ || !services_.catalog)
        return;
    began();
    services_.catalog->duplicateAsync(
        flow_, *selectedID_, [weak = std::weak_ptr<Anchor>(anchor_)](Store::ModeCatalog::WriteOutcome outcome) {
            const auto anchor = weak.lock();
            if (!anchor)
                return;
            if (outcome.succeeded() && outcome.mode)
                anchor->model->select(modesText(outcome.mode->id));
            anchor->model->ended();
        });
}

void ModesViewModel::deleteSelected()
{
    if (!selectedID_ || AppCore::BuiltinModes::isBuiltinID(*selectedID_) || !services_.catalog)
        return;
    began();
    services_.catalog->deleteAsync(
        flow_, *selectedID_, [weak = std::weak_ptr<Anchor>(anchor_)](Store::ModeCatalog::WriteOutcome) {
            const auto anchor = weak.lock();
            if (!anchor)
                return;
            // Whether or not the store took it, the page goes back to Clean-up.
            anchor->model->select(QString::fromLatin1(modesViewModelCleanupID));
            anchor->model->ended();
        });
}

QStringList ModesViewModel::bundleIDs(const QString& modeID) const
{
    QStringList ids;
    if (!services_.catalog)
        return ids;
    for (const auto& id : services_.catalog->bundleIDs(modesUtf8(modeID)))
        ids.append(modesText(id));
    return ids;
}

void ModesViewModel::assignApp(const QString& bundleID)
{
    if (!selectedID_ || !services_.catalog)
        return;
    began();
    services_.catalog->mapAsync(flow_, modesUtf8(bundleID), *selectedID_,
        [weak = std::weak_ptr<Anchor>(anchor_), bundleID](Store::ModeCatalog::WriteOutcome outcome) {
            const auto anchor = weak.lock();
            if (!anchor)
                return;
            const auto movedFrom = outcome.succeeded() && outcome.earlierName ? modesText(*outcome.earlierName) : QString();
            Q_EMIT anchor->model->appAssigned(bundleID, movedFrom);
            anchor->model->ended();
        });
}

void ModesViewModel::removeApp(const QString& bundleID)
{
    if (!services_.catalog)
        return;
    began();
    services_.catalog->unmapAsync(
        flow_, modesUtf8(bundleID), [weak = std::weak_ptr<Anchor>(anchor_)](Store::ModeCatalog::WriteOutcome) {
            const auto anchor = weak.lock();
            if (!anchor)
                return;
            anchor->model->refreshApps();
            anchor->model->announce();
            anchor->model->ended();
        });
}

// Lenses

void ModesViewModel::readLenses()
{
    if (!services_.lensStore)
        return;
    began();
    flow_.runLatest(
        anchor_, &Anchor::lensReads,
        [store = services_.lensStore](std::stop_token) -> std::optional<std::vector<AppCore::CallLens>> {
            try {
                return store->lenses();
            } catch (...) {
                return std::nullopt;
            }
        },
        [](Anchor& anchor, std::optional<std::vector<AppCore::CallLens>> lenses) {
            auto& model = *anchor.model;
            // A failed read counts as no lenses.
            model.lenses_ = lenses.value_or(std::vector<AppCore::CallLens> {});
            model.lensesRead_ = true;
            if (model.lensDraftsPending_)
                model.selectLens(model.selectedLensID());
            model.refreshLensLists();
            model.announce();
            model.ended();
        });
}

void ModesViewModel::writeLens(
    std::function<void(Store::CallLensStore&)> write, std::function<void(const std::string& error)> then)
{
    began();
    // The list is read again after the write; a read answer still on its way is stale now.
    anchor_->lensReads.next();
    flow_.runWeakly(
        anchor_,
        [store = services_.lensStore, write = std::move(write)](std::stop_token) {
            LensWriteResult result;
            try {
                write(*store);
            } catch (...) {
                result.error = modesErrorText(std::current_exception());
                return result;
            }
            try {
                result.lenses = store->lenses();
            } catch (...) {
                result.lenses = std::vector<AppCore::CallLens> {};
            }
            return result;
        },
        [then = std::move(then)](Anchor& anchor, LensWriteResult result) {
            auto& model = *anchor.model;
            if (result.lenses) {
                model.lenses_ = std::move(*result.lenses);
                model.lensesRead_ = true;
                model.refreshLensLists();
            }
            then(result.error);
            model.announce();
            model.ended();
        });
}

void ModesViewModel::saveLens()
{
    if (!canSaveLens())
        return;
    auto updated = storedSelectedLens();
    if (!updated || !services_.lensStore)
        return;
    updated->name = modesUtf8(lensDraftName_);
    updated->instructions = modesUtf8(lensDraftInstructions_);
    updated->playbook = modesCutPlaybook(modesUtf8(lensDraftPlaybook_));
    writeLens([lens = *updated](Store::CallLensStore& store) { store.saveLens(lens); },
        [this, id = updated->id](const std::string& error) {
            if (!error.empty()) {
                Support::Log::error("Corvelle: lens save failed ({})", error);
            } else if (selectedLensID_ == id) {
                selectLens(modesText(id));
            }
        });
}

void ModesViewModel::newLens()
{
    if (!services_.lensStore)
        return;
    AppCore::CallLens lens;
    lens.id = Support::newUuidString();
    lens.name = "New lens";
    lens.builtin = false;
    lens.createdAt = services_.now();
    writeLens([lens](Store::CallLensStore& store) { store.saveLens(lens); },
        [this, id = lens.id](const std::string& error) {
            if (!error.empty()) {
                Support::Log::error("Corvelle: new lens failed ({})", error);
                return;
            }
            selectLens(modesText(id));
        });
}

void ModesViewModel::duplicateLens()
{
    const auto source = storedSelectedLens();
    if (!services_.lensStore || !source)
        return;
    AppCore::CallLens copy;
    copy.id = Support::newUuidString();
    copy.name = "Copy of " + source->name;
    copy.instructions = source->instructions;
    copy.playbook = source->playbook;
    copy.builtin = false;
    copy.createdAt = services_.now();
    writeLens([copy](Store::CallLensStore& store) { store.saveLens(copy); },
        [this, id = copy.id](const std::string& error) {
            if (!error.empty()) {
                Support::Log::error("Corvelle: lens duplicate failed ({})", error);
                return;
            }
            selectLens(modesText(id));
        });
}

void ModesViewModel::deleteLens()
{
    if (!services_.lensStore || !selectedLensID_ || AppCore::BuiltinCallLenses::isBuiltin(*selectedLensID_))
        return;
    writeLens([id = *selectedLensID_](Store::CallLensStore& store) { store.deleteLens(id); },
        [this](const std::string&) { selectLens(QString::fromLatin1(modesViewModelSalesID)); });
}

void ModesViewModel::importPlaybook(const QUrl& file)
{
    if (!file.isLocalFile()) {
        Q_EMIT playbookImported(false);
        return;
    }
    began();
    flow_.runLatest(
        anchor_, &Anchor::imports,
        [path = file.toLocalFile().toStdString(), read = services_.readPlaybookFile](std::stop_token) {
            std::optional<std::string> text;
            try {
                text = read(path);
            } catch (...) {
                // An unreadable file reaches the view as a failed import.
            }
            // The cut is made here, off the UI thread, so the main thread only assigns.
            if (text)
                text = modesCutPlaybook(*text);
            return text;
        },
        [](Anchor& anchor, std::optional<std::string> text) {
            auto& model = *anchor.model;
            if (text)
                model.setLensDraftPlaybook(modesText(*text));
            Q_EMIT model.playbookImported(text.has_value());
            model.ended();
        });
}

// Lists

void ModesViewModel::refreshModeLists()
{
    const auto rowOf = [this](const AppCore::Mode& mode) {
        return HubListRow { modesText(mode.id),
            { modesText(mode.name), modesText(AppCore::toString(mode.weight)),
                modesText(std::string(modeSymbolName(mode))), QVariant(selectedID_ == mode.id) } };
    };
    QList<HubListRow> builtins;
    for (const auto& mode : AppCore::BuiltinModes::all())
        builtins.append(rowOf(mode));
    builtinModes_->setRows(std::move(builtins));
    QList<HubListRow> users;
    if (services_.catalog) {
        for (const auto& mode : services_.catalog->userModes.value())
            users.append(rowOf(mode));
    }
    userModes_->setRows(std::move(users));
}

void ModesViewModel::refreshLensLists()
{
    QList<HubListRow> builtins;
    QList<HubListRow> users;
    for (const auto& lens : lenses_) {
        HubListRow row { modesText(lens.id),
            { modesText(lens.name), modesText(std::string(lensSymbolName(lens))), QVariant(selectedLensID_ == lens.id),
                QVariant(!lens.playbook.empty()) } };
        (lens.builtin ? builtins : users).append(std::move(row));
    }
    builtinLenses_->setRows(std::move(builtins));
    userLenses_->setRows(std::move(users));
}

void ModesViewModel::refreshApps()
{
    QList<HubListRow> rows;
    if (selectedID_) {
        for (const auto& id : bundleIDs(modesText(*selectedID_)))
            rows.append(HubListRow { id, { id } });
    }
    selectedApps_->setRows(std::move(rows));
}

void ModesViewModel::announce()
{
    Q_EMIT changed();
}

} // namespace CorvelleUI

#include "CorvelleUI/Modes/ModesViewModel.h"

#include <exception>
#include <utility>

#include "AppCore/BuiltinModes.h"
#include "CorvelleUI/Modes/ModesSymbols.h"
#include "Store/CallLensStore.h"
#include "Store/ModeCatalog.h"
#include "Support/Log.h"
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
    , mode_(std::make_unique<ModesModeEditor>(*this))
    , lens_(std::make_unique<ModesLensEditor>(*this))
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
            mode_->refreshApps();
            announce();
        });
        mappingsFollowed_ = services_.catalog->mappings.subscribe([this](const std::map<std::string, std::string>&) {
            if (!anchor_)
                return;
            mode_->refreshApps();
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

QString ModesViewModel::selectedLensID() const
{
    return selectedLensID_ ? modesText(*selectedLensID_) : QString();
}

// Stored values

bool ModesViewModel::hasLensStore() const
{
    return services_.lensStore != nullptr;
}

std::optional<AppCore::Mode> ModesViewModel::storedSelectedMode() const
{
    if (!selectedID_ || !services_.catalog)
        return std::nullopt;
    return services_.catalog->mode(*selectedID_);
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
    mode_->load(wanted ? storedSelectedMode() : std::nullopt);
    refreshModeLists();
    refreshLensLists();
    mode_->refreshApps();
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
            mode_->load(std::nullopt);
        }
    }
    setSelectedLensID(wanted);
    lensDraftsPending_ = false;
    const auto lens = wanted ? storedSelectedLens() : std::nullopt;
    lens_->load(lens);
    // Selected before the list came: its drafts load when it does.
    if (!lens)
        lensDraftsPending_ = wanted && hasLensStore() && !lensesRead_;
    refreshModeLists();
    refreshLensLists();
    mode_->refreshApps();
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

void ModesViewModel::announce()
{
    Q_EMIT changed();
    Q_EMIT mode_->changed();
    Q_EMIT lens_->changed();
}

} // namespace CorvelleUI

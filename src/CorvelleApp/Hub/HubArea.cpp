#include "CorvelleApp/Hub/HubArea.h"

#include <utility>

#include <malloc.h>

#include <QGuiApplication>
#include <QTimer>

#include "CorvelleApp/Accounts/AccountsArea.h"
#include "CorvelleApp/Hub/DesktopAppInfoResolver.h"
#include "CorvelleApp/QuickViews.h"
#include "CorvelleUI/Calls/CallsPageSection.h"
#include "CorvelleUI/Kit/HubPalette.h"
#include "CorvelleUI/Room/RoomViewModel.h"
#include "Platform/ResidentPages.h"
#include "Support/AsyncFlow.h"
#include "Support/SerialQueue.h"

namespace CorvelleApp {

using CorvelleUI::HubAppearance;
using Section = CorvelleUI::HubSection;

namespace {

// What a page that names the talk key is given to follow it.
std::function<Support::Subscription(std::function<void()>)> observingTalkKey(std::shared_ptr<Support::Signal<>> changes)
{
    return [changes = std::move(changes)](std::function<void()> observer) {
        return changes->connect(std::move(observer));
    };
}

} // namespace

std::shared_ptr<HubArea> HubArea::create(Dependencies dependencies)
{
    auto area = std::shared_ptr<HubArea>(new HubArea(std::move(dependencies)));
    std::weak_ptr<HubArea> weak = area;
    WindowManager::Services services;
    services.store = area->dependencies_.store;
    services.shell = area->shell_;
    services.makeWindow = [weak]() -> std::shared_ptr<HubPresentedWindow> {
        const auto self = weak.lock();
        return self ? quickViews().makeHubWindow(*self) : nullptr;
    };
    services.environment = {
        [] { return QGuiApplication::applicationState() == Qt::ApplicationActive; },
        [front = area->dependencies_.frontIdentifier] { return front ? front() : std::optional<std::string>(); },
        [](double seconds, std::function<void()> action) {
            QTimer::singleShot(static_cast<int>(seconds * 1000), qApp, std::move(action));
        },
    };
    services.now = [] { return Support::Date::now(); };
    if (const auto room = area->dependencies_.room) {
        // A visit starts when the hub comes up on the room and ends when the window closes.
        services.roomHubOpened = [room] {
            if (const auto model = room()) {
                model->hubOpened();
            }
        };
        services.roomVisitEnded = [room] {
            if (const auto model = room()) {
                model->visitEnded();
            }
        };
    }
    if (area->dependencies_.executor && area->dependencies_.mainQueue) {
        services.home = CorvelleUI::HomeViewModel::create(
            area->dependencies_.store, [] { return Support::Date::now(); }, CorvelleUI::HomeViewModel::isoCalendar(),
            area->dependencies_.executor, area->dependencies_.mainQueue);
    }
    services.appInfo = std::make_shared<DesktopAppInfoResolver>(
        []() -> const Platform::DesktopEntries& { return Platform::DesktopEntries::shared(); });
    if (area->dependencies_.executor && area->dependencies_.mainQueue && area->dependencies_.store) {
        services.library = area->makeLibrary(services.appInfo);
        services.notepad = std::make_shared<CorvelleUI::NotepadViewModel>(CorvelleUI::NotepadViewModel::Services {
            .store = area->dependencies_.store,
            .now = [] { return Support::Date::now(); },
            .calendar = CorvelleUI::HomeViewModel::isoCalendar(),
            .executor = area->dependencies_.executor,
            .mainQueue = area->dependencies_.mainQueue,
            .talkKeyName = area->dependencies_.talkKeyName,
            .observeTalkKey = observingTalkKey(area->talkKeyChanges_),
            .written = area->dependencies_.noteWritten,
        });
        services.notepad->copyText = area->dependencies_.copyText;
    }
    services.windowLetGo = [weak] {
        if (const auto self = weak.lock()) {
            self->windowLetGo();
        }
    };
    area->manager_ = WindowManager::create(std::move(services));
    area->registerLibraryPage();
    area->registerNotepadPage();
    return area;
}

HubArea::HubArea(Dependencies dependencies)
    : dependencies_(std::move(dependencies))
    , saves_(std::make_shared<Support::SerialQueue>("com.corvelle.hub.choices"))
{
    CorvelleUI::HubShellModel::Stores stores;
    if (dependencies_.flags) {
        stores.appearance = CorvelleUI::HubAppearanceStore { dependencies_.flags };
        stores.spokenLanguage = CorvelleUI::SpokenLanguageStore { dependencies_.flags };
    }
    if (dependencies_.defaults) {
        stores.email = CorvelleUI::UserEmailStore { dependencies_.defaults };
    }
    shell_ = std::make_shared<CorvelleUI::HubShellModel>(Section::home, std::move(stores), dependencies_.systemIsDark, saves_);
    pages_ = std::make_shared<CorvelleUI::HubPages>();
    links_ = std::make_shared<CorvelleUI::HubLinks>(dependencies_.links);
    if (const auto room = dependencies_.room) {
        // The room on home: on screen a visit starts (once until it ends), off screen it ends;
        // a drill-in keeps the page on screen, so it keeps the visit.
        pages_->add(Section::home,
            { .view = QUrl(QStringLiteral("qrc:/CorvelleUI/Room/RoomView.qml")),
                .makeModel = {},
                .onScreen =
                    [room] {
                        if (const auto model = room()) {
                            model->hubOpened();
                        }
                    },
                .sharedModel = [room]() -> QObject* { return room().get(); },
                .offScreen =
                    [room] {
                        if (const auto model = room()) {
                            model->visitEnded();
                        }
                    } });
    }
    if (dependencies_.rootView.isEmpty()) {
        dependencies_.rootView = QUrl(QStringLiteral("qrc:/CorvelleUI/Hub/HubRootView.qml"));
    }
}

void HubArea::systemDarkChanged()
{
    shell_->systemDarkChanged();
}

void HubArea::talkKeyChanged()
{
    talkKeyChanges_->emit();
}

void HubArea::ghostNameChanged()
{
    if (showGhostName_) {
        showGhostName_(dependencies_.ghostName ? dependencies_.ghostName() : std::string("Zib"));
    }
}

HubArea::~HubArea()
{
    // The window's items go before the engine that made them, and the models they show after.
    const auto library = manager_ ? manager_->library() : nullptr;
    const auto notepad = manager_ ? manager_->notepad() : nullptr;
    manager_.reset();
    showGhostName_ = nullptr;
    window_.reset();
    engine_.reset();
}

void HubArea::windowLetGo()
{
    // The window's items go now, before the engine that made them; the engine goes after the
    // items' own deferred deletions; the models they showed stay with the registry.
    showGhostName_ = nullptr;
    window_.reset();
    if (engine_) {
        engine_.release()->deleteLater();
    }
    // What the pages, the engine and the scene graph freed goes back to the system, instead of
    // staying in malloc's free lists for the rest of the run; so do the pages of the views
    // library and of Qt Quick that the hub read (its compiled views, their code, the symbol
    // tables bound at the library's load), which stay resident long after their last use.
    QTimer::singleShot(100, qApp, [] {
        ::malloc_trim(0);
        Platform::pageOutFileMappings(isQuickHalfFile);
    });
}

bool HubArea::runDebugProbe(const std::string& probe)
{
    constexpr std::string_view prefix = "hub-open-";
    if (!probe.starts_with(prefix)) {
        return false;
    }
    if (const auto section = CorvelleUI::hubSectionFromString(probe.substr(prefix.size()))) {
        showHub(*section, false);
    }
    return true;
}

void HubArea::showHub(Section section, bool floating)
{
    if (dependencies_.willShow) {
        dependencies_.willShow();
    }
    manager_->showHub(section, floating);
    // The figures follow the store's changes by themselves; a new day changes them too.
    if (const auto& home = manager_->home()) {
        home->refresh();
    }
}

void HubArea::showForAccount(HubSection section, bool floating)
{
    switch (section) {
    case HubSection::home:
        showHub(Section::home, floating);
        return;
    case HubSection::current:
        showHub(shell_->section(), floating);
        return;
    case HubSection::settingsAccount:
        shell_->showSettingsSection(CorvelleUI::SettingsSection::account);
        showHub(Section::settings, floating);
        return;
    }
}

void HubArea::addCallsPage(std::shared_ptr<CorvelleUI::CallsViewModel> calls, std::function<void()> onScreen)
{
    pages_->add(Section::calls,
        {
            .view = QUrl(QStringLiteral("qrc:/CorvelleUI/Calls/CallsPage.qml")),
            .makeModel = [calls]() -> std::unique_ptr<QObject> { return std::make_unique<CorvelleUI::CallsPageSection>(calls); },
            .onScreen = std::move(onScreen),
        });
}

std::shared_ptr<CorvelleUI::LibraryViewModel> HubArea::makeLibrary(std::shared_ptr<CorvelleUI::AppInfoResolving> appInfo)
{
    auto library = std::make_shared<CorvelleUI::LibraryViewModel>(CorvelleUI::LibraryViewModel::Services {
        .store = dependencies_.store,
        .now = [] { return Support::Date::now(); },
        .calendar = CorvelleUI::HomeViewModel::isoCalendar(),
        .appInfo = std::move(appInfo),
        .executor = dependencies_.executor,
        .mainQueue = dependencies_.mainQueue,
        .talkKeyName = dependencies_.talkKeyName,
        .observeTalkKey = observingTalkKey(talkKeyChanges_),
    });
    library->copyText = dependencies_.copyText;
    return library;
}

void HubArea::registerLibraryPage()
{
    const auto& library = manager_->library();
    if (!library) {
        return;
    }
    // Read once at launch, so the page opens on its rows; again each time it comes on screen.
    library->reload();
    pages_->add(Section::library,
        CorvelleUI::HubPages::Page {
            .view = QUrl(QStringLiteral("qrc:/CorvelleUI/Library/LibraryPage.qml")),
            .makeModel = {},
            .onScreen = Support::weakly(
                std::weak_ptr<CorvelleUI::LibraryViewModel>(library), &CorvelleUI::LibraryViewModel::reload),
            .sharedModel = [raw = library.get()]() -> QObject* { return raw; },
        });
}

void HubArea::registerNotepadPage()
{
    const auto& notepad = manager_->notepad();
    if (!notepad) {
        return;
    }
    notepad->reload();
    const auto weak = std::weak_ptr<CorvelleUI::NotepadViewModel>(notepad);
    pages_->add(Section::notepad,
        CorvelleUI::HubPages::Page {
            .view = QUrl(QStringLiteral("qrc:/CorvelleUI/Library/NotepadPage.qml")),
            .makeModel = {},
            .onScreen = Support::weakly(weak, &CorvelleUI::NotepadViewModel::reload),
            .sharedModel = [raw = notepad.get()]() -> QObject* { return raw; },
            // Leaving the page writes what was typed at once.
            .offScreen = Support::weakly(weak, &CorvelleUI::NotepadViewModel::flush),
        });
}

std::function<void()> HubArea::opener(Section section)
{
    return [weak = weak_from_this(), section] {
        if (const auto self = weak.lock()) {
            self->showHub(section, false);
        }
    };
}

} // namespace CorvelleApp

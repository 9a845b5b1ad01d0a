#include "CorvelleApp/AppController.h"

#include "AppCore/DictionaryRules.h"
#include "CorvelleUI/Calls/LiveCallRules.h"
#include "CorvelleUI/Settings/ShareVisibility.h"

#include "CorvelleApp/Assistant/CitedSourceRoute.h"
#include "CorvelleApp/Calls/CallBalloons.h"
#include "CorvelleApp/Calls/CallRoad.h"
#include "CorvelleApp/Calls/CallsArea.h"
#include "CorvelleApp/Calls/CallsPageHooks.h"
#include "CorvelleApp/Calls/CallsPort.h"

#include <chrono>
#include <stdexcept>

#include <fmt/format.h>

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include "AccountKit/AuthSession.h"
#include "AccountKit/SessionSecretStore.h"
#include "AppCore/CharacterStateHub.h"
#include "AppCore/ResourceBundle.h"
#include "CharacterKit/CharacterController.h"
#include "CharacterKit/MissionEngine.h"
#include "CorvelleApp/Accounts/AccountsArea.h"
#include "CorvelleApp/Accounts/AccountsPort.h"
#include "CorvelleApp/Assistant/AssistantArea.h"
#include "CorvelleApp/Assistant/AssistantPort.h"
#include "CorvelleApp/Channels/ChannelsArea.h"
#include "CorvelleApp/Channels/ChannelsPort.h"
#include "CorvelleApp/Channels/ChannelCallsArea.h"
#include "CorvelleApp/Channels/ChannelCallsPort.h"
#include "CorvelleUI/GhostName.h"
#include "DictationCore/GlobalHotkey.h"
#include "CorvelleUI/Channels/ChannelsViewModel.h"
#include "CorvelleApp/Desktop/AssistantActions.h"
#include "CharacterKit/MissionEngine.h"
#include "Store/CompanionStores.h"
#include "Store/SQLiteStore.h"
#include "CorvelleApp/Companion/Companion.h"
#include "CorvelleApp/Companion/CompanionPanels.h"
#include "CorvelleApp/Companion/CompanionRoom.h"
#include "CorvelleApp/Companion/CompanionRoomPort.h"
#include "CorvelleApp/Accounts/DeepLinkRoute.h"
#include "CorvelleApp/DesktopConnections.h"
#include "CorvelleApp/Desktop/DesktopServicesArea.h"
#include "CorvelleApp/Desktop/DesktopServicesPort.h"
#include "CorvelleApp/Watchers/DesktopWatchersArea.h"
#include "CorvelleApp/Dictation/DictationPort.h"
#include "CorvelleApp/Dictation/DictationRoad.h"
#include "CorvelleApp/Overlays/FloatingOverlays.h"
#include "CorvelleApp/Overlays/LiveTranscriptOverlay.h"
#include "CorvelleUI/Calls/LiveCallPanelSelection.h"
#include "CorvelleApp/GhostMenu/GhostMenuArea.h"
#include "CorvelleApp/Google/GoogleArea.h"
#include "CorvelleApp/Hub/DictionaryPageRegistration.h"
#include "CorvelleApp/Hub/ModesPageRegistration.h"
#include "CorvelleApp/Hub/HubArea.h"
#include "CorvelleApp/Hub/HubPort.h"
#include "CorvelleApp/Onboarding/OnboardingArea.h"
#include "CorvelleUI/Settings/UpdateAvailableModel.h"
#include "Platform/PortalColorSchemeSetting.h"
#include "CorvelleApp/Library/Library.h"
#include "CorvelleApp/GhostMenu/MainMenu.h"
#include "CorvelleApp/Notepad/NotepadArea.h"
#include "CorvelleApp/Notepad/NotepadPort.h"
#include "CorvelleApp/Notepad/UnsavedNotes.h"
#include "CorvelleApp/Permissions/PermissionsArea.h"
#include "CorvelleApp/QtMainQueue.h"
#include "CorvelleApp/QuickViews.h"
#include "CorvelleApp/Accounts/SignedInSurfaces.h"
#include "CorvelleApp/Speech/SpeechServices.h"
#include "CorvelleApp/Companion/StatusIcon.h"
#include "CorvelleApp/Accounts/SurfaceSwitch.h"
#include "CorvelleApp/Settings/SettingsArea.h"
#include "CorvelleApp/Sync/SyncArea.h"
#include "CorvelleApp/Updates/UpdateInstallLayout.h"
#include "CorvelleUI/Kit/HubPalette.h"
#include "Store/CachedDictionaryStore.h"
#include "Store/ChatRecords.h"
#include "DictationCoordinator/DictationCoordinator.h"
#include "Platform/QtImageDecoder.h"
#include "Platform/QtPasteboard.h"
#include "Platform/X11DesktopWindows.h"
#include "Platform/X11FrontmostApplicationSource.h"
#include "Support/AsyncFlow.h"
#include "Support/Clock.h"
#include "Support/ClockSleeper.h"
#include "Support/CurlHttpTransport.h"
#include "Support/Executor.h"
#include "Support/Log.h"
#include "Support/UserDefaults.h"
#include "VoiceClient/KeychainKeyStore.h"
#include "VoiceClient/VoiceTransport.h"
#include "VoiceClient/RealtimeSessionPool.h"

#ifndef CORVELLE_WEBSITE_HOST
#define CORVELLE_WEBSITE_HOST "corvelle.app"
#endif

namespace CorvelleApp {

namespace {

// The hand-off question in the program's own window, made through the Qt Quick half when it is
// first asked.
class DeferredHandoffConfirmation final : public HandoffConfirmation {
public:
    void ask(const std::string& email, const std::optional<std::string>& signedOutEmail,
        std::function<void(bool signIn)> answer) override
    {
        if (!made_) {
            made_ = quickViews().makeHandoffConfirmation();
        }
        made_->ask(email, signedOutEmail, std::move(answer));
    }
    void dismiss() override
    {
        if (made_) {
            made_->dismiss();
        }
    }

private:
    std::shared_ptr<HandoffConfirmation> made_;
};

} // namespace

std::shared_ptr<AppController> AppController::create(Environment environment)
{
    return std::shared_ptr<AppController>(new AppController(std::move(environment)));
}

AppController::EarlyWork AppController::startEarlyWork(const LaunchArguments& arguments)
{
    EarlyWork work { .executor = std::make_shared<Support::ThreadPoolExecutor>(),
        .keyStore = SpeechServices::openKeyStore() };
    // The secret store answers over D-Bus, off the UI thread; the launch waits for this read
    // before it chooses the transport, as it waits for the stored session.
    if (!arguments.contains("--mock")) {
        work.keyFound = std::make_shared<bool>(false);
        work.keyRead = work.executor->spawn([keyStore = work.keyStore, found = work.keyFound](std::stop_token) {
            *found = keyStore->apiKey().has_value();
        });
    }
    return work;
}

AppController::AppController(Environment environment)
    : environment_(std::move(environment))
    , mainQueue_(std::make_shared<QtMainQueue>())
    , early_(environment_.early ? std::move(*environment_.early) : startEarlyWork(environment_.arguments))
    , executor_(early_.executor)
    , clock_(environment_.clock ? environment_.clock : std::make_shared<Support::SystemClock>())
    , sleeper_(std::make_shared<Support::ClockSleeper>(clock_))
    , http_(Support::CurlHttpTransport::create())
{
    if (!environment_.ghostDesktop) {
        throw std::invalid_argument("AppController needs a ghost desktop");
    }
    ports_.calls = std::make_shared<CallsPort>();
    ports_.assistant = std::make_shared<AssistantPort>();
    ports_.hub = std::make_shared<HubPort>();
    ports_.dictation = std::make_shared<DictationPort>();
    ports_.desktopServices = std::make_shared<DesktopServicesPort>();
    ports_.accounts = std::make_shared<AccountsPort>();
    ports_.channels = std::make_shared<ChannelsPort>();
    ports_.room = std::make_shared<CompanionRoomPort>();
    ports_.notepads = std::make_shared<NotepadPort>();
    ports_.channelCalls = std::make_shared<ChannelCallsPort>();
    ghostDesktop_ = environment_.ghostDesktop(mainQueue_);
    // The media clock: monotonic seconds, for pokes and drags.
    character_ = CharacterKit::CharacterController::create(ghostDesktop_,
        [] { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); });
}

void AppController::Ports::close() const
{
    calls->close();
    assistant->close();
    hub->close();
    dictation->close();
    desktopServices->close();
    accounts->close();
    channels->close();
    room->close();
    notepads->close();
    channelCalls->close();
}

// The areas go in the reverse order of the launch, each before the ones it was made with.
AppController::~AppController()
{
    ports_.close();
    while (!madeAreas_.empty()) {
        auto [area, release] = std::move(madeAreas_.back());
        madeAreas_.pop_back();
        release();
        if (environment_.areaReleased) {
            environment_.areaReleased(area);
        }
    }
}

void AppController::applicationDidFinishLaunching()
{
    if (launchStarted_) {
        return;
    }
    launchStarted_ = true;
    desktopConnections_ = DesktopConnections::openAhead(*executor_, mainQueue_);
    std::weak_ptr<AppController> weak = weak_from_this();
    mainMenu_ = MainMenu::create(Support::weakly(weak, &AppController::quit));
    keep("main menu", mainMenu_);

    companion_ = Companion::create(Companion::Dependencies {
        .character = character_,
        .timers = ghostDesktop_.timers,
        .mainQueue = mainQueue_,
        .executor = executor_,
    });
    keep("companion", companion_);
    // The clipboard is made on the first Copy: nothing of it runs at launch.
    auto clipboard = std::make_shared<std::shared_ptr<Platform::QtPasteboard>>();
    recoveryPasteboard_ = [clipboard](const std::string& text) {
        if (!*clipboard) {
            *clipboard = std::make_shared<Platform::QtPasteboard>();
        }
        (*clipboard)->clear();
        return (*clipboard)->setString(text);
    };
    panels_ = CompanionPanels::create(CompanionPanels::Dependencies {
        .character = character_,
        .stateHub = companion_->stateHub(),
        .timers = ghostDesktop_.timers,
        .screens = ghostDesktop_.screens,
        .windowSystem = environment_.panelWindowSystem ? environment_.panelWindowSystem() : std::nullopt,
        .recoveryPasteboard = recoveryPasteboard_,
    });
    keep("panels", panels_);

    // The database is opened, and the companion's name and newest dictation read from it, off
    // the UI thread; the launch goes on over the library once they are.
    Support::AsyncFlow(executor_, mainQueue_)
        .runWeakly(
            weak_from_this(),
            [dataHome = environment_.dataHome](std::stop_token) {
                LibraryReads reads { .opened = Library::open(dataHome) };
                if (const auto& store = reads.opened.sqliteStore) {
                    reads.ghostName = CorvelleUI::GhostName::readStoredName(*store);
                    reads.latestDictationID = Companion::latestDictationID(*store);
                }
                return reads;
            },
            [](AppController& self, LibraryReads reads) {
                if (!self.quitting_) {
                    self.launchOverLibrary(std::move(reads));
                }
            });
}

void AppController::launchOverLibrary(LibraryReads reads)
{
    library_ = std::make_shared<Library>(
        Library::Dependencies {
            .dataHome = environment_.dataHome,
            .executor = executor_,
            .showNotice = noticesOnCompanion(),
            .renderer = companion_->stateHub(),
        },
        std::move(reads.opened));
    keep("library", library_);
    if (environment_.defaults && environment_.defaults->setAside()) {
        noticesOnCompanion()(unreadableSettingsNotice(*environment_.defaults->setAside()), "gearshape", nullptr);
    }
    panels_->adoptGhostName(library_->identityStore(), std::move(reads.ghostName));
    makeOverlays();
    companion_->startProgression(Companion::Progression {
        .ceremonies = library_->ceremonyQueueStore(),
        .events = library_->eventLog(),
        .skins = library_->skinStateStore(),
        .missions = library_->missionStore(),
        .recordings = library_->recordingStore(),
        .identity = library_->identityStore(),
        .flags = library_->flagStore(),
        .catalog = library_->skinCatalog(),
        .bundle = AppCore::ResourceBundle::folder(),
        .decoder = std::make_shared<Platform::QtImageDecoder>(),
        .latestDictationID = std::move(reads.latestDictationID),
    });
    if (!library_->catalog()) {
        quit();
        return;
    }
    makeRoom();

    makeSignedInSurfaces();
    makeHub();
    makeAccounts();
    makeGoogle();
    makeSettings();
    // The channels carry the agenda's Google services, so they come after them.
    makeChannels();

    const auto keyStore = early_.keyStore;
    // Without accounts there is no stored session to read, and the key's read has mostly
    // finished by now (with "--mock" there is none): then the launch goes on in this turn, not
    // behind the events queued meanwhile (the accessibility bridge's bus traffic among them).
    if (!accounts_ && early_.keyRead.isDone()) {
        chooseTransport(keyStore, early_.keyFound && *early_.keyFound);
        continueLaunch(std::nullopt);
        return;
    }
    // The secret store answers over D-Bus: the stored session is read off the UI thread beside
    // the key's read (started before Qt, see EarlyWork), and the launch goes on when both are known.
    // After this first read the session store answers from its copy, so the UI thread never
    // waits on the keyring.
    struct LaunchReads {
        std::optional<AccountKit::AuthSession> stored;
        bool hasKey = false;
    };
    Support::AsyncFlow(executor_, mainQueue_)
        .runWeakly(
            weak_from_this(),
            [keyRead = early_.keyRead, keyFound = early_.keyFound, accounts = accounts_](std::stop_token) {
                LaunchReads reads { .stored = accounts ? accounts->readStoredSession() : std::nullopt };
                keyRead.wait();
                reads.hasKey = keyFound && *keyFound;
                return reads;
            },
            [keyStore](AppController& self, LaunchReads reads) {
                self.chooseTransport(keyStore, reads.hasKey);
                self.continueLaunch(reads.stored);
            });
}

void AppController::makeOverlays()
{
    overlays_ = std::make_shared<FloatingOverlays>(FloatingOverlays::Dependencies {
        .character = character_,
        .timers = ghostDesktop_.timers,
        .screens = ghostDesktop_.screens,
        .windowSystem = environment_.panelWindowSystem ? environment_.panelWindowSystem() : std::nullopt,
        .settings = library_->settingsStore(),
        .palette = [hub = ports_.hub] { return QVariant::fromValue(hub->palette()); },
        .openInHub = {},
    });
    keep("overlays", overlays_);
}

void AppController::makeRoom()
{
    room_ = CompanionRoom::create(CompanionRoom::Dependencies {
        .companion = companion_,
        .panels = panels_,
        .identity = library_->identityStore(),
        .skins = library_->skinStateStore(),
        .missions = library_->missionStore(),
        .recordings = library_->recordingStore(),
        .events = library_->eventLog(),
        .flags = library_->flagStore(),
        .catalog = library_->skinCatalog(),
        .bundle = AppCore::ResourceBundle::folder(),
        .decoder = std::make_shared<Platform::QtImageDecoder>(),
        .executor = executor_,
        .mainQueue = mainQueue_,
        .roomOnScreen = through(ports_.hub, &HubPort::roomOnScreen),
        .roomOpened = through(ports_.hub, &HubPort::roomOpened),
    });
    keep("room", room_);
    ports_.room->bind(room_);
}

void AppController::makeHub()
{
    std::weak_ptr<AppController> weak = weak_from_this();
    onboardingPresenter_ = std::make_shared<CorvelleUI::OnboardingPresenter>();
    // Both notepads keep what the library refuses here; the notes page is made first.
    unsavedNotes_ = std::make_shared<UnsavedNotes>(environment_.dataHome / "Corvelle", UnsavedNotes::runtimeFolder());
    hub_ = HubArea::create(HubArea::Dependencies {
        .store = library_->recordingStore(),
        .account = through(ports_.accounts, &AccountsPort::model),
        .frontIdentifier = through(ports_.dictation, &DictationPort::frontIdentifier),
        .attachKeys =
            [menu = std::weak_ptr<MainMenu>(mainMenu_)](QWindow& window, std::function<void()> close) {
                if (const auto strong = menu.lock()) {
                    strong->attach(window, std::move(close));
                }
            },
        .desktop = { Platform::X11DesktopWindows::isOnCurrentDesktop, Platform::X11DesktopWindows::setAbove,
            ghostDesktop_.timers },
        .rootView = {},
        .flags = library_->flagStore(),
        .defaults = environment_.defaults,
        .systemIsDark =
            [weak] {
                const auto self = weak.lock();
                return self && self->colorScheme_ && self->colorScheme_->isDark();
            },
        .systemReduceMotion =
            [weak] {
                const auto self = weak.lock();
                return self && self->ghostDesktop_.reducedMotion && self->ghostDesktop_.reducedMotion->reduceMotion();
            },
        .ghostName =
            [panels = std::weak_ptr<CompanionPanels>(panels_)] {
                const auto strong = panels.lock();
                return strong ? strong->ghostName() : std::string("Zib");
            },
        .updateAvailable = through(ports_.desktopServices, &DesktopServicesPort::updateAvailableModel),
        .links = {
            .websiteHost = CORVELLE_WEBSITE_HOST,
            .openURL = through(ports_.desktopServices, &DesktopServicesPort::openAddress),
            .createAccount = through(ports_.accounts, &AccountsPort::createAccountOnWebsite),
        },
        .storageIsPersistent = library_->sqliteStore() != nullptr,
        .executor = executor_,
        .mainQueue = mainQueue_,
        .channels = through(ports_.channels, &ChannelsPort::viewModel),
        .willShow =
            [channels = ports_.channels, accounts = ports_.accounts] {
                if (const auto* account = accounts->model()) {
                    channels->hubShown(account->isSignedIn());
                }
            },
        .room = through(ports_.room, &CompanionRoomPort::room),
        .copyText = [copy = recoveryPasteboard_](const std::string& text) { copy(text); },
        .noteWritten = NotepadArea::writtenInto(unsavedNotes_),
        .talkKeyName = [dictation = ports_.dictation] { return dictation->talkKeyName(std::string()); },
        .onboarding = [weak]() -> QObject* {
            const auto self = weak.lock();
            return self ? static_cast<QObject*>(self->onboardingPresenter_.get()) : nullptr;
        },
    });
    keep("hub", hub_);
    ports_.hub->bind(hub_);
    reloadDictionaryPage_ = registerDictionaryPage(hub_->pages(),
        DictionaryPageServices {
            .dictionary = library_->dictionaryStore(),
            .rereadDictionary = [kept = std::dynamic_pointer_cast<Store::CachedDictionaryStore>(
                                     library_->dictionaryStore())]() { return !kept || kept->refresh(); },
            .mainQueue = mainQueue_,
            .clock = clock_,
            .account = through(ports_.accounts, &AccountsPort::model),
        });
    registerModesPage(hub_->pages(),
        ModesPageServices {
            .catalog = library_->catalog(),
            .lensStore = library_->lensStore(),
            .executor = executor_,
            .mainQueue = mainQueue_,
        });
    // A visit to the room feeds the room's mission.
    hub_->manager()->onRoomOpened = [companion = std::weak_ptr<Companion>(companion_)] {
        if (const auto strong = companion.lock(); strong && strong->missionEngine()) {
            strong->missionEngine()->recordHomeVisit();
        }
    };
    // The desktop's light or dark preference, read from its portal without waiting; the hub's
    // palette follows its changes.
    colorScheme_ = std::make_unique<Platform::PortalColorSchemeSetting>();
    colorSchemeSink_
        = colorScheme_->observeChanges(Support::weakly(std::weak_ptr<HubArea>(hub_), &HubArea::systemDarkChanged));
    // A rename (the tour's, the room's) shows in the hub's texts at once.
    if (const auto& name = panels_->ghostNameHolder()) {
        QObject::connect(name.get(), &CorvelleUI::GhostName::nameChanged, name.get(),
            [hub = std::weak_ptr<HubArea>(hub_)] {
                if (const auto strong = hub.lock()) {
                    strong->ghostNameChanged();
                }
            });
    }
}

void AppController::wireLibraryPage()
{
    const auto library = hub_ ? hub_->manager()->library() : nullptr;
    if (!library) {
        return;
    }
    // A waiting dictation's "Try again" is the failure notice's retry: its text goes to the row
    // and the recovery panel, never into the window in front.
    library->retryTranscription = [road = std::weak_ptr<DictationRoad>(dictation_)](const AppCore::Recording& recording) {
        if (const auto strong = road.lock()) {
            strong->retranscribeTake(recording.id);
        }
    };
    // Signed in, the library syncs with the account: the page's two privacy claims say so.
    if (accounts_ && accounts_->model()) {
        const auto account = accounts_->model();
        library->overview()->setSynced(account->isSignedIn());
        QObject::connect(account.get(), &CorvelleUI::AccountModel::phaseChanged, library.get(),
            [weakAccount = std::weak_ptr<CorvelleUI::AccountModel>(account), raw = library.get()] {
                if (const auto strong = weakAccount.lock()) {
                    raw->overview()->setSynced(strong->isSignedIn());
                }
            });
    }
    library->onRecallOpened = [companion = std::weak_ptr<Companion>(companion_), events = library_->eventLog(),
                                  executor = executor_] {
        if (const auto strong = companion.lock(); strong && strong->missionEngine()) {
            strong->missionEngine()->recordRecall();
        }
        if (events) {
            executor->spawn([events](std::stop_token) {
                try {
                    Library::logRecallOpened(*events);
                } catch (const std::exception& error) {
                    Support::Log::error("Corvelle library: the recall event was not logged: {}", error.what());
                }
            });
        }
    };
}

void AppController::openHub(CorvelleUI::HubSection section)
{
    if (hub_) {
        hub_->showHub(section, false);
    }
}

void AppController::openSettings(CorvelleUI::SettingsSection section)
{
    if (hub_) {
        hub_->shell().showSettingsSection(section);
        hub_->showHub(CorvelleUI::HubSection::settings, false);
    }
}

void AppController::makeGoogle()
{
    // The client and Google's addresses are settings whose defaults are the build's.
    auto config = GoogleKit::GoogleOAuthConfig::fromDefaults(*environment_.defaults);
    auto apiBases = config ? GoogleKit::GoogleAPIBases::fromDefaults(*environment_.defaults) : std::nullopt;
    google_ = GoogleArea::create({ .config = std::move(config),
        .apiBases = std::move(apiBases),
        .secrets = GoogleArea::openKeyring(),
        .account = GoogleArea::loginName(),
        .http = http()->transport(),
        // Asked from the connecting thread; the application opener starts xdg-open off the UI thread.
        .openInBrowser =
            [services = ports_.desktopServices, mainQueue = mainQueue_](const Support::Url& url) {
                mainQueue->post([services, url] { services->openURL(url); });
            },
        .executor = executor_,
        .mainQueue = mainQueue_,
        .clock = clock_ });
    keep("google", google_);
    google_->launch();
}

void AppController::makeSignedInSurfaces()
{
    std::weak_ptr<AppController> weak = weak_from_this();
    // Presence and metrics belong to the sync area, built with the accounts (none without a
    // backend: then the operations do nothing).
    const auto onSync = [weak](void (SyncArea::*step)()) {
        return [weak, step] {
            if (const auto self = weak.lock(); self && self->sync_) {
                (self->sync_.get()->*step)();
            }
        };
    };
    presenceSwitch_
        = std::make_shared<SurfaceSwitch>(onSync(&SyncArea::startPresence), onSync(&SyncArea::stopPresence), executor_);
    metricsSwitch_
        = std::make_shared<SurfaceSwitch>(onSync(&SyncArea::startMetrics), onSync(&SyncArea::flushMetrics), executor_);
    surfaces_ = std::make_shared<SignedInSurfaces>(SignedInSurfaces::Seams {
        .showGhost =
            [weak] {
                const auto self = weak.lock();
                const bool shown = self && self->companion_ && self->companion_->showGhost();
                Support::Log::info("Corvelle ghost: {}", shown ? "shown" : "not shown — no screen");
                // What the launch had to say before the ghost was there is said now.
                if (shown && self->panels_) {
                    self->panels_->ghostShown();
                }
                // And the notes the last run could not save, beside it.
                if (shown) {
                    self->ports_.notepads->offerLeftOverNotes();
                }
                return shown;
            },
        .hideGhost =
            [weak] {
                if (const auto self = weak.lock(); self && self->companion_) {
                    self->companion_->hideGhost();
                }
            },
        .startDictationHotkey = through(ports_.dictation, &DictationPort::armTalkKey),
        .stopDictationHotkey = through(ports_.dictation, &DictationPort::disarmTalkKey),
        .startCallRadar = through(ports_.calls, &CallsPort::startRadar),
        .stopCallRadar = through(ports_.calls, &CallsPort::stopRadar),
        .registerZibboHotkey =
            [weak] {
                if (const auto self = weak.lock()) {
                    // A chosen chord another client holds (the window manager's Alt+Space): the
                    // settings say so under the pickers, and the companion once a run.
                    if (!self->ports_.assistant->registerHotkeyRefused()) {
                        return;
                    }
                    if (self->settings_) {
                        self->settings_->chordRefused();
                    }
                    if (!std::exchange(self->chordTakenSaid_, true)) {
                        const std::string chord = self->settings_
                            ? std::string(DictationCore::desktopName(self->settings_->hotkey().zibboChord()))
                            : std::string("My shortcut");
                        self->noticesOnCompanion()(chord + " is taken by another app — pick another way to call me in Settings.",
                            "keyboard", [weak] {
                                if (const auto again = weak.lock()) {
                                    again->openSettings(CorvelleUI::SettingsSection::hotkeys);
                                }
                            });
                    }
                }
            },
        .unregisterZibboHotkey = through(ports_.assistant, &AssistantPort::unregisterHotkey),
        .startPresence = [sw = presenceSwitch_] { sw->start(); },
        .stopPresence = [sw = presenceSwitch_] { sw->stop(); },
        .startMetrics = [sw = metricsSwitch_] { sw->start(); },
        .stopMetrics = [sw = metricsSwitch_] { sw->stop(); },
        // The update check keeps its own order of starts and stops (DesktopServicesArea).
        .startUpdateCheck =
            [weak] {
                if (const auto self = weak.lock(); self && self->desktopServices_) {
                    self->desktopServices_->startUpdateCheck();
                }
            },
        .stopUpdateCheck =
            [weak] {
                if (const auto self = weak.lock(); self && self->desktopServices_) {
                    self->desktopServices_->stopUpdateCheck();
                }
            },
    });
    keep("signed-in surfaces", surfaces_);
}

void AppController::makeAccounts()
{
    const auto config = AccountsArea::configuration(*environment_.defaults);
    if (!config) {
        // No backend: nothing of accounts exists, and the surfaces arm at the end of the launch.
        return;
    }
    std::shared_ptr<HandoffConfirmation> confirmation = environment_.handoffConfirmation;
    if (!confirmation) {
        confirmation = std::make_shared<DeferredHandoffConfirmation>();
    }
    accounts_ = AccountsArea::create(AccountsArea::Dependencies {
        .config = *config,
        .sessionStore = environment_.sessionStore ? environment_.sessionStore : AccountsArea::openSessionStore(),
        .http = http()->transport(),
        .settings = library_->settingsStore(),
        .resetLibrary = library_->accountScopeReset(),
        .dataFolder = environment_.dataHome / "Corvelle",
        .surfaces = surfaces_,
        .timers = ghostDesktop_.timers,
        .confirmation = std::move(confirmation),
        .openInBrowser = through(ports_.desktopServices, &DesktopServicesPort::openURL),
        .ghostOnScreen = [character = character_] { return character->panelFrame().has_value(); },
        .showSessionExpired =
            [panels = std::weak_ptr<CompanionPanels>(panels_), clock = clock_](std::function<void()> onOpenSettings) {
                if (const auto strong = panels.lock()) {
                    const auto now = std::chrono::duration<double>(clock->monotonicNow().time_since_epoch()).count();
                    strong->offerSessionExpired(now, std::move(onOpenSettings));
                }
            },
        .showNotice = noticesOnCompanion(),
        .accountMenu = Support::weakly(std::weak_ptr<Companion>(companion_), &Companion::showAccount),
        .showHub = through(ports_.hub, &HubPort::showForAccount),
        .offersGoogleSignIn = GoogleKit::GoogleOAuthConfig::hasClientID(*environment_.defaults),
        .websiteHost = CORVELLE_WEBSITE_HOST,
        .executor = executor_,
        .mainQueue = mainQueue_,
        .clock = clock_,
    });
    keep("accounts", accounts_);
    ports_.accounts->bind(accounts_);
    makeSync();
    const auto onAccounts = [accounts = std::weak_ptr<AccountsArea>(accounts_)](void (AccountsArea::*step)()) {
        return [accounts, step] {
            if (const auto strong = accounts.lock()) {
                (strong.get()->*step)();
            }
        };
    };
    companion_->setAccountActions(StatusIcon::AccountActions {
        .signInWithGoogle
        = accounts_->offersGoogleSignIn() ? onAccounts(&AccountsArea::signInWithGoogle) : std::function<void()>(),
        .createAccount = onAccounts(&AccountsArea::createAccountOnWebsite),
        .signOut = onAccounts(&AccountsArea::signOut),
    });
}

void AppController::makeChannels()
{
    if (!accounts_) {
        return;
    }
    channels_ = std::make_shared<ChannelsArea>(ChannelsArea::Dependencies {
        .config = accounts_->config(),
        .identityProvider = accounts_->channelsIdentityProvider(),
        .forceRefresh = accounts_->channelsForcedIdentityProvider(),
        .http = http()->transport(),
        .settings = library_->settingsStore(),
        .executor = executor_,
        .mainQueue = mainQueue_,
        .clock = clock_,
        .sleeper = sleeper_,
        .google = google_,
        .realtimeBaseURL = ChannelsArea::realtimeBaseURL(*environment_.defaults),
        .defaults = environment_.defaults,
    });
    keep("channels", channels_);
    ports_.channels->bind(channels_);
}

void AppController::chooseTransport(std::shared_ptr<VoiceClient::KeychainKeyStore> keyStore, bool hasKey)
{
    speech_ = std::make_shared<SpeechServices>(SpeechServices::Dependencies {
        .keyStore = std::move(keyStore),
        .hasKey = hasKey,
        .mockRequested = environment_.arguments.contains("--mock"),
        .defaults = environment_.defaults,
        .variable = environment_.variable,
        .executor = executor_,
        .clock = clock_,
        // With a backend and without "--byok", takes go through the backend for the user.
        .proxy = accounts_ && !environment_.arguments.contains("--byok") ? std::optional(SpeechServices::ProxyRoute {
                     accounts_->config().functionsBaseURL, accounts_->refreshingAccessTokenProvider() })
                                                                         : std::nullopt,
        .http = http(),
    });
    keep("speech", speech_);
    if (channels_) {
        channels_->setChatTransport(std::dynamic_pointer_cast<VoiceClient::ChatTransport>(speech_->transport()));
    }
}

void AppController::continueLaunch(const std::optional<AccountKit::AuthSession>& storedSession)
{
    library_->scheduleAudioRetention();

    permissions_ = std::make_shared<PermissionsArea>(executor_, noticesOnCompanion());
    keep("permissions", permissions_);

    makeDesktopServices();

    makeDictation();
    wireLibraryPage();
    makeOnboarding();

    // Takes a crash or a failed upload left without their words are offered before any new one.
    dictation_->offerStrandedTakes(DictationRoad::StrandedOffer::atLaunch);

    makeNotepads();

    makeGhostMenu();
    makeCalls();
    makeChannelCalls();
    makeAssistant();

    if (sync_ && dictation_->coordinator()) {
        dictation_->coordinator()->setOnLatencySample(
            [sync = std::weak_ptr<SyncArea>(sync_), executor = executor_](
                std::int64_t ms, const std::string& mode, const std::string& rung) {
                executor->spawn([sync, ms, mode, rung](std::stop_token) {
                    if (const auto strong = sync.lock()) {
                        strong->recordLatency(ms, mode, rung);
                    }
                });
            });
    }

    // The ghost's skin and the day's mood are read off the UI thread, asked for before anything
    // watches the desktop.
    companion_->applyEquippedLook();
    startDesktopWatchers();

    if (accounts_) {
        accounts_->launch(storedSession);
        if (channels_ && accounts_->model()) {
            channels_->followAccount(accounts_->model()->phasePublisher());
        }
    }
    followApplicationState();

    for (const auto& url : environment_.arguments.urls) {
        handleURLEvent(url);
    }
    armSurfaces();
    startOnboarding();
    std::weak_ptr<AppController> weak = weak_from_this();
    // On the next turn of the event loop, so that none of it comes before the talk key is armed:
    // the work the process left until then (`launched`), the first measurement of the
    // permissions, the watchers that listen to services, and the status icon and its menu, which
    // stand in for the main menu.
    QTimer::singleShot(0, [weak] {
        const auto self = weak.lock();
        if (self && self->environment_.launched) {
            self->environment_.launched();
        }
        if (self && self->permissions_) {
            self->permissions_->startMeasuring();
        }
        if (self && self->watchers_) {
            self->watchers_->startListening();
        }
        if (self && self->companion_) {
            self->companion_->showStatusIcon(std::make_unique<StatusIcon>(Support::weakly(weak, &AppController::quit)));
        }
    });
    if (environment_.arguments.contains("--demo-listening")) {
        companion_->scheduleDemoListening();
    }
    library_->checkFullTextIndexInBackground();
}

void AppController::makeDesktopServices()
{
    std::weak_ptr<AppController> weak = weak_from_this();
    desktopServices_ = std::make_shared<DesktopServicesArea>(DesktopServicesArea::Dependencies {
        .dataHome = environment_.dataHome,
        .defaults = environment_.defaults,
        .settings = library_->settingsStore(),
        .flags = library_->flagStore(),
        .variable = environment_.variable,
        .showNotice = noticesOnCompanion(),
        .relaunch =
            [weak](const std::filesystem::path& binary) {
                UpdateInstallLayout::setPendingRelaunch(binary);
                if (const auto self = weak.lock()) {
                    self->quit();
                }
            },
        .executor = executor_,
        .mainQueue = mainQueue_,
        .sleeper = sleeper_,
    });
    keep("desktop services", desktopServices_);
    ports_.desktopServices->bind(desktopServices_);
    if (channels_) {
        channels_->setEmailComposer(desktopServices_->mail());
    }
}

void AppController::makeDictation()
{
    std::weak_ptr<AppController> weak = weak_from_this();
    dictation_ = DictationRoad::create(DictationRoad::Dependencies {
        .dataHome = environment_.dataHome,
        .desktop = desktopConnections_->takeDictation(),
        .defaults = environment_.defaults,
        .recordings = library_->recordingStore(),
        .dictionary = library_->dictionaryStore(),
        .settings = library_->settingsStore(),
        .flags = library_->flagStore(),
        .catalog = library_->catalog(),
        .takeAudioFolder = library_->takeAudioFolder(),
        .transport = speech_->transport(),
        .transportOffers = speech_->transportOffers(),
        .streamer = speech_->streamer(),
        .realtimeReady = speech_->realtimeReady(),
        .realtimePool = speech_->realtimePool(),
        .socketEnhancer = speech_->socketEnhancer(),
        .pointOfUse = permissions_->pointOfUse(),
        .panels = panels_,
        .reloadDictionaryPage = reloadDictionaryPage_,
        .renderer = companion_->stateHub(),
        .onTakeStarted = Support::weakly(std::weak_ptr<Companion>(companion_), &Companion::takeStarted),
        .onNotepadText =
            [companion = std::weak_ptr<Companion>(companion_), notepads = ports_.notepads](const std::string& text) {
                if (const auto strong = companion.lock()) {
                    strong->textRoutedToNotepad();
                }
                notepads->appendDictation(text);
            },
        .onTakeEnded =
            [companion = std::weak_ptr<Companion>(companion_)](Support::TaskHandle lastSave) {
                if (const auto strong = companion.lock()) {
                    strong->takeEnded(std::move(lastSave));
                }
            },
        .showNotice = noticesOnCompanion(),
        .setStatus = Support::weakly(std::weak_ptr<Companion>(companion_), &Companion::setStatus),
        .openMicrophoneSettings =
            [weak] {
                if (const auto self = weak.lock()) {
                    self->openSettings(CorvelleUI::SettingsSection::microphone);
                }
            },
        .mainQueue = mainQueue_,
        .executor = executor_,
        .clock = clock_,
        .sleeper = sleeper_,
    });
    keep("dictation", dictation_);
    ports_.dictation->bind(dictation_);
}

void AppController::makeNotepads()
{
    // The notepads, made now; their windows at their first show.
    notepads_ = NotepadArea::create(NotepadArea::Dependencies {
        .panels = panels_,
        .recordings = library_->recordingStore(),
        .transport = speech_->transport(),
        .frontmost = dictation_->frontmostSource(),
        .inserter = dictation_->inserter(),
        .showNotice = noticesOnCompanion(),
        .executor = executor_,
        .mainQueue = mainQueue_,
        .clock = clock_,
        .attachKeys =
            [menu = std::weak_ptr<MainMenu>(mainMenu_)](QWindow& window, std::function<void()> close) {
                if (const auto strong = menu.lock()) {
                    strong->attach(window, std::move(close));
                }
            },
        .unsavedNotes = unsavedNotes_,
    });
    keep("notepads", notepads_);
    ports_.notepads->bind(notepads_);
}

void AppController::startDesktopWatchers()
{
    watchers_ = std::make_shared<DesktopWatchersArea>(
        DesktopWatchersArea::Dependencies {
            .hub = companion_->stateHub(),
            .character = character_,
            .identity = library_->identityStore(),
            .events = library_->eventLog(),
            .flags = library_->flagStore(),
            .recomputeMood = Support::weakly(std::weak_ptr<Companion>(companion_), &Companion::recomputeDailyMood),
            .timers = ghostDesktop_.timers,
            .executor = executor_,
            .mainQueue = mainQueue_,
        },
        DesktopWatchersArea::desktop(desktopConnections_->takeWatching()));
    keep("desktop watchers", watchers_);
    watchers_->start();
}

void AppController::makeGhostMenu()
{
    std::weak_ptr<AppController> weak = weak_from_this();
    ghostMenu_ = std::make_unique<GhostMenuArea>(GhostMenuArea::Dependencies {
        .character = character_,
        .catalog = library_->catalog(),
        .frontmost = dictation_->frontmost(),
        .openHub = hub_ ? hub_->opener(CorvelleUI::HubSection::home) : nullptr,
        .openModes = hub_ ? hub_->opener(CorvelleUI::HubSection::modes) : nullptr,
        .talkToZibbo = [assistant = ports_.assistant] { assistant->talkToZibbo(CallRoad::SurfaceRequest::talkMenu); },
        // The calls area comes after the menu: its road is looked up at each use.
        .isRecordingCall = through(ports_.calls, &CallsPort::isRecording),
        .toggleCall = through(ports_.calls, &CallsPort::toggleRecordingFromMenu),
        .callAppName = through(ports_.calls, &CallsPort::currentCallAppName),
        .ghostName =
            [panels = std::weak_ptr<CompanionPanels>(panels_)] {
                const auto strong = panels.lock();
                return strong ? strong->ghostName() : std::string("Zib");
            },
        .previewMovesArmed =
            [weak] {
                const auto self = weak.lock();
                return self && self->previewMovesArmed();
            },
        .onPreviewMove = Support::weakly(weak, &AppController::previewMove),
        .shareVisibility = desktopServices_->shareVisibility(),
        .hasChannels = through(ports_.channelCalls, &ChannelCallsPort::hasChannels),
        .recordForChannel = through(ports_.channelCalls, &ChannelCallsPort::openRecordForChannel),
        .lastDictation = through(ports_.dictation, &DictationPort::lastDictation),
        .recoveryPasteboard = recoveryPasteboard_,
        .showRecovery = Support::weakly(std::weak_ptr<CompanionPanels>(panels_),
            [](CompanionPanels& panels, const std::string& text) { panels.showRecovery(text); }),
        .showNotice = noticesOnCompanion(),
        .quit = Support::weakly(weak, &AppController::quit),
    });
    keep("ghost menu", ghostMenu_);
}

void AppController::makeCalls()
{
    // The live-call panel's eye reads and flips the screen-sharing setting, and redraws with it.
    if (const auto& live = overlays_ ? overlays_->liveTranscript() : nullptr;
        live && desktopServices_ && desktopServices_->shareVisibility()) {
        const std::weak_ptr<CorvelleUI::ShareVisibilityModel> share = desktopServices_->shareVisibility();
        live->shareVisible = [share] {
            const auto model = share.lock();
            return model && model->isVisibleInShares();
        };
        live->onToggleShareVisibility = Support::weakly(share, &CorvelleUI::ShareVisibilityModel::toggle);
        live->attachShareModel(desktopServices_->shareVisibility().get());
    }
    // The call lenses read off the UI thread, for the calls page and the live-call panel's picker.
    const auto lensCache = std::make_shared<CallLensCache>(library_->lensStore(), executor_);
    calls_ = std::make_shared<CallsArea>(CallsArea::Dependencies {
        .dataHome = environment_.dataHome,
        .recordings = library_->recordingStore(),
        .flags = library_->flagStore(),
        .settings = library_->settingsStore(),
        .lenses = library_->lensStore(),
        .transport = speech_->transport(),
        .panels = panels_,
        .stateHub = companion_->stateHub(),
        .character = character_,
        .callNotepad = notepads_->callNotes(),
        // A listening take holds the radar's prompt back without using up the call's one prompt.
        .isDictating = through(ports_.dictation, &DictationPort::isCaptureBusy),
        .assistant = AssistantPort::forCalls(ports_.assistant),
        .showNotice = noticesOnCompanion(),
        // Each side of a live call, with the personal dictionary's words (read on its queue).
        .makeLiveTranscriber =
            [speech = speech_, dictionary = library_->dictionaryStore()] {
                return speech->makeLiveCallTranscriber([dictionary]() -> std::vector<std::string> {
                    try {
                        return dictionary ? AppCore::DictionaryGlossary::vocabulary(dictionary->dictionaryEntries())
                                          : std::vector<std::string> {};
                    } catch (const std::exception& error) {
                        Support::Log::error(
                            "Corvelle live call: the dictionary was not read, no vocabulary: {}", error.what());
                        return {};
                    }
                });
            },
        .liveOverlay = overlays_ ? overlays_->liveTranscript() : nullptr,
        .makeAskViewModel = through(ports_.assistant, &AssistantPort::askModel),
        .mainQueue = mainQueue_,
        .executor = executor_,
        .clock = clock_,
        .recordMeeting =
            [companion = std::weak_ptr<Companion>(companion_)](bool hadRecap) {
                if (const auto strong = companion.lock(); strong && strong->missionEngine()) {
                    strong->missionEngine()->recordMeeting(hadRecap);
                }
            },
        .lensCache = lensCache,
        .mockTransport = speech_->transportStatus() == "mock",
    });
    keep("calls", calls_);
    ports_.calls->bind(calls_);
    makeCallsPage(lensCache);
}

void AppController::makeCallsPage(const std::shared_ptr<CallLensCache>& lensCache)
{
    // Until the calls page exists, the call's status is the status icon's tooltip.
    const std::weak_ptr<CorvelleUI::CallsViewModel> calls = calls_->road()->calls();
    calls_->road()->calls()->status()->onChange = [calls, companion = std::weak_ptr<Companion>(companion_)] {
        const auto model = calls.lock();
        const auto strong = companion.lock();
        if (model && strong) {
            const auto line = model->status()->statusLine();
            strong->setStatus(line.empty() ? "Ready" : line);
        }
    };
    // The calls page: its buttons over the call road, the lenses, the clipboard and Google.
    const auto pasteboard = std::make_shared<Platform::QtPasteboard>();
    const std::weak_ptr<GoogleArea> google = google_;
    auto onCallsScreen = wireCallsPage(calls_->road()->calls(),
        CallsPageHooks {
            .road = calls_->road(),
            .lenses = lensCache,
            .copyText = [pasteboard](const std::string& text) { pasteboard->setString(text); },
            .googleConnected =
                [google] {
                    const auto strong = google.lock();
                    return strong && strong->googleConnected();
                },
            .sendRecapEmail =
                [google](const std::vector<std::string>& recipients, const std::string& subject, const std::string& body) {
                    const auto strong = google.lock();
                    return strong ? strong->sendGmail(recipients, subject, body) : CorvelleUI::EmailRecapSendOutcome::failed;
                },
        });
    // A follow-up e-mail goes to the desktop's mail client, as the assistant's drafts do.
    if (desktopServices_ && desktopServices_->assistantActions()) {
        const std::weak_ptr<AssistantActions> actions = desktopServices_->assistantActions();
        calls_->road()->calls()->actions.selfEmail = desktopServices_->assistantActions()->signedInEmail();
        calls_->road()->calls()->actions.sendEmail = [actions](const ZibboCore::EmailDraft& draft,
                                                         const std::optional<std::string>& selfEmail) {
            const auto strong = actions.lock();
            if (!strong) {
                return false;
            }
            strong->composeAssistantEmail(draft, selfEmail, [](bool opened) {
                if (!opened) {
                    Support::Log::error("Corvelle calls: the follow-up e-mail did not open in the mail client");
                }
            });
            return true;
        };
    }
    if (hub_) {
        hub_->addCallsPage(calls_->road()->calls(), std::move(onCallsScreen));
    }
}

void AppController::makeAssistant()
{
    const auto showHub = through(ports_.hub, &HubPort::show);
    assistant_ = AssistantArea::create(AssistantArea::Dependencies {
        .chats = library_->chatStore(),
        .recordings = library_->recordingStore(),
        .searcher = library_->searcher(),
        .transport = speech_->transport(),
        .flags = library_->flagStore(),
        .overlays = overlays_,
        .globalKeys = dictation_->globalKeys(),
        .openCallSurface = through(ports_.calls, &CallsPort::openCallSurface),
        .showHubAssistant = [showHub] { showHub(CorvelleUI::HubSection::zibbo); },
        // A cited recording opens the hub on its kind's section; the section's own page selects
        // it once it has a model to select in (the library reveals and opens its recording).
        .openSource =
            [showHub, hub = ports_.hub, calls = ports_.calls](const Store::ZibboSource& source) {
                openCitedSource(source,
                    {
                        .showHub = showHub,
                        .library = through(hub, &HubPort::libraryPage),
                        .calls = through(calls, &CallsPort::callsPage),
                    });
            },
        .copyText = recoveryPasteboard_,
        .liveCallLabel = through(ports_.calls, &CallsPort::liveCallLabel),
        .liveCallContext = through(ports_.calls, &CallsPort::liveCallContext),
        .executor = executor_,
        .mainQueue = mainQueue_,
        .actions = desktopServices_ ? desktopServices_->assistantActions() : nullptr,
    });
    keep("assistant", assistant_);
    ports_.assistant->bind(assistant_);
    if (hub_) {
        assistant_->registerHubPage(hub_->pages());
    }
    character_->onTripleClick
        = Support::weakly(std::weak_ptr<AssistantArea>(assistant_), &AssistantArea::openSurfaceOnTripleClick);
}

void AppController::armSurfaces()
{
    if (accounts_) {
        // The surfaces wait for a signed-in user; nobody signed in meets the sign-in gate first.
        accounts_->finishLaunch();
        if (hub_ && accounts_->model() && !accounts_->model()->isSignedIn()) {
            hub_->showForAccount(HubSection::home, true);
        }
    } else {
        // Without accounts on this desktop they start now: the ghost beside the talk key.
        surfaces_->armAndLog();
    }
    // A freshly installed version has proved itself once its views library is loaded too (a
    // library that does not fit ends the program at its first panel): it is no longer rolled back.
    // Only its first start loads the library at launch; every other start waits for a panel.
    if (auto layout = UpdateInstallLayout::detect(
            UpdateInstallLayout::runningExecutable(), UpdateInstallLayout::defaultRoot(environment_.dataHome));
        layout && layout->readState().pending == layout->runningVersion()) {
        QTimer::singleShot(0, [layout = std::move(*layout)] {
            quickViews();
            layout.recordLaunchComplete();
        });
    }
}

void AppController::followApplicationState()
{
    auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (application == nullptr) {
        return;
    }
    std::weak_ptr<AppController> weak = weak_from_this();
    QObject::connect(application, &QGuiApplication::applicationStateChanged, [weak](Qt::ApplicationState state) {
        if (const auto self = weak.lock(); self && state == Qt::ApplicationActive) {
            self->refreshOnActivation();
        }
    });
    const auto followScreen = [weak](QScreen* screen) {
        QObject::connect(screen, &QScreen::geometryChanged, [weak] {
            if (const auto self = weak.lock()) {
                self->screensChanged();
            }
        });
    };
    for (auto* screen : QGuiApplication::screens()) {
        followScreen(screen);
    }
    QObject::connect(application, &QGuiApplication::screenAdded, [weak, followScreen](QScreen* screen) {
        followScreen(screen);
        if (const auto self = weak.lock()) {
            self->screensChanged();
        }
    });
    QObject::connect(application, &QGuiApplication::screenRemoved, [weak] {
        if (const auto self = weak.lock()) {
            self->screensChanged();
        }
    });
}

void AppController::refreshOnActivation()
{
    if (speech_ && speech_->realtimePool()) {
        speech_->realtimePool()->prewarm();
    }
    if (accounts_) {
        accounts_->refreshOnActivation();
    }
}

void AppController::screensChanged()
{
    if (accounts_) {
        accounts_->reArmIfPartial();
    }
}

std::string AppController::unreadableSettingsNotice(const std::filesystem::path& aside)
{
    return "Zib couldn't read its settings, so it started from the defaults \u2014 the old file is kept as "
        + aside.string() + ".";
}

ShowNotice AppController::noticesOnCompanion() const
{
    return [panels = std::weak_ptr<CompanionPanels>(panels_)](
               const std::string& text, const std::string& symbol, std::function<void()> onClick) {
        if (const auto strong = panels.lock()) {
            strong->showGuardianNotice(text, symbol, std::move(onClick));
        }
    };
}

void AppController::handleInstanceRequest(const std::string& request)
{
    if (request.rfind("url ", 0) == 0) {
        handleURLEvent(request.substr(4));
    } else if (request == "reopen") {
        handleReopen();
    } else if (request.rfind("debug ", 0) == 0) {
        runDebugProbe(request.substr(6));
    }
}

void AppController::handleURLEvent(const std::string& url)
{
    const auto route = DeepLinkRoute::parse(url);
    if (accounts_) {
        accounts_->handleURLEvent(route);
        return;
    }
    if (std::holds_alternative<DeepLinkRoute::AuthCallback>(route)) {
        // No sign-in of this application waits for a callback: the URL is dropped.
        Support::Log::info("Corvelle deep-link received route=auth-callback outcome=no-waiter");
    } else if (std::holds_alternative<DeepLinkRoute::Handoff>(route)) {
        Support::Log::info("Corvelle deep-link received route=handoff outcome=no-account-service");
    } else {
        Support::Log::info("Corvelle deep-link received route=ignore");
    }
}

bool AppController::handleReopen()
{
    if (accounts_) {
        return accounts_->handleReopen();
    }
    // Accounts off: the hub comes forward on the section it shows.
    if (hub_) {
        hub_->showHub(hub_->shell().section(), false);
    }
    return false;
}

void AppController::quit()
{
    if (quitting_) {
        return;
    }
    quitting_ = true;
    if (accounts_) {
        accounts_->quit();
    }
    if (companion_) {
        companion_->hideGhost();
    }
    // The open note and the call notes are written before the event loop ends.
    if (notepads_) {
        notepads_->saveForQuit();
    }
    std::weak_ptr<AppController> weak = weak_from_this();
    flushOnTerminate([weak] {
        const auto self = weak.lock();
        if (self && self->environment_.quitEventLoop) {
            self->environment_.quitEventLoop();
        }
    });
}

void AppController::flushOnTerminate(std::function<void()> then)
{
    // The saves and the diagnostic lines are written before the process ends; the waiting
    // happens on the executor, so the UI thread keeps serving its event loop.
    // A call being recorded keeps both tracks whole and waits for processing at the next start.
    auto waitForCalls = calls_ ? calls_->stopForQuit() : std::function<void()>();
    auto waitForDictation = dictation_ ? dictation_->stopForQuit() : std::function<void()>();
    // The notes typed within the save pause are written before the process ends.
    auto waitForNotes = hub_ && hub_->manager()->notepad()
        ? hub_->manager()->notepad()->flushForQuit(std::chrono::seconds(5))
        : std::function<void()>();
    // Then the floating notepad's saves, and the text of what it or the notes could not save.
    auto waitForNotepad = notepads_ ? notepads_->waitForSaves() : std::function<void()>();
    // The live panel's place and size, written as the user moved it.
    auto waitForOverlaySettings = overlays_ ? overlays_->waitForSettings() : std::function<void()>();
    // An update check in flight ends now, before it can publish or remember anything the
    // program would not be there to show.
    const auto updateCheckStopped = desktopServices_ ? desktopServices_->stopUpdateCheck() : Support::TaskHandle();
    Support::AsyncFlow(executor_, mainQueue_)
        .run(
            [waitForCalls = std::move(waitForCalls), waitForDictation = std::move(waitForDictation),
                waitForNotes = std::move(waitForNotes), waitForNotepad = std::move(waitForNotepad),
                waitForOverlaySettings = std::move(waitForOverlaySettings), updateCheckStopped,
                sync = sync_](std::stop_token) {
                if (waitForCalls) {
                    waitForCalls();
                }
                if (waitForDictation) {
                    waitForDictation();
                }
                updateCheckStopped.wait();
                if (waitForNotes) {
                    waitForNotes();
                }
                if (waitForNotepad) {
                    waitForNotepad();
                }
                if (waitForOverlaySettings) {
                    waitForOverlaySettings();
                }
                // The last take's timing goes out with at most a second's wait.
                if (sync) {
                    sync->flushForQuit();
                }
            },
            [then = std::move(then)] {
                Support::Log::info("Corvelle quit: flushed");
                then();
            });
}

void AppController::runDebugProbe(const std::string& probe)
{
    if (environment_.variable("CORVELLE_DEBUG_HOOKS") != std::optional<std::string>("1") || !dictation_) {
        return;
    }
    if (environment_.buildProbe && environment_.buildProbe(probe)) {
        return;
    }
    if (calls_ && calls_->runDebugProbe(probe)) {
        return;
    }
    if (probe == "google-signin") {
        // The status icon's "Sign in with Google…", for a desktop without a tray.
        if (accounts_) {
            accounts_->signInWithGoogle();
        }
        return;
    }
    if (probe == "google-connect") {
        // The settings page's "Connect" of the Google section.
        if (google_ && google_->connectModel()) {
            google_->connectModel()->connect();
        }
        return;
    }
    if (hub_ && hub_->runDebugProbe(probe)) {
        return;
    }
    if (probe == "hub-open") {
        // The ghost menu's "Open voxlet".
        if (hub_) {
            hub_->opener(CorvelleUI::HubSection::home)();
        }
        return;
    }
    if (probe == "notepad-open") {
        // A take that found no text field: the floating notepad opens with its words.
        if (notepads_) {
            notepads_->appendDictation("notepad check");
        }
        return;
    }
    if (probe == "notepad-close") {
        // Ctrl+W in the notepad.
        if (notepads_) {
            notepads_->closeNotepad();
        }
        return;
    }
    if (probe == "push-now") {
        // The library sync's push timer ticks now.
        if (sync_) {
            sync_->pushNow();
        }
        return;
    }
    dictation_->runDebugProbe(probe);
}

void AppController::recomputeDailyMood()
{
    if (companion_) {
        companion_->recomputeDailyMood();
    }
}

bool AppController::previewMovesArmed() const
{
    return companion_ && companion_->previewMovesArmed();
}

void AppController::previewMove(PreviewMove move)
{
    if (companion_) {
        companion_->previewMove(move);
    }
}

void AppController::makeChannelCalls()
{
    if (!channels_ || !calls_ || !panels_) {
        return;
    }
    const std::weak_ptr<CompanionPanels> panels = panels_;
    const std::weak_ptr<CallRoad> road = calls_->road();
    channelCalls_ = ChannelCallsArea::create(ChannelCallsArea::Dependencies {
        .service = channels_->service(),
        .channels = channels_->viewModel(),
        .panelServices = panels_->balloonServices(),
        .anchor = [panels]() -> std::optional<CorvelleUI::BalloonAnchor> {
            const auto strong = panels.lock();
            return strong ? strong->anchor() : std::nullopt;
        },
        .palette = through(ports_.hub, &HubPort::palette),
        .isRecording =
            [road] {
                const auto strong = road.lock();
                return strong && strong->isRecording();
            },
        .startRecording =
            [road] {
                if (const auto strong = road.lock()) {
                    strong->startCall(std::nullopt);
                }
            },
        .setRibbon =
            [overlays = std::weak_ptr<FloatingOverlays>(overlays_)](
                const std::optional<CorvelleUI::CallRibbonState>& ribbon) {
                const auto strong = overlays.lock();
                const auto& live = strong ? strong->liveTranscript() : nullptr;
                if (live && live->selection()) {
                    live->selection()->setRibbon(ribbon);
                }
            },
        .offerShare =
            [balloons = std::weak_ptr<CallBalloons>(calls_->balloons())](
                const std::string& label, std::function<void()> share) {
                if (const auto strong = balloons.lock()) {
                    strong->offerShare(label, std::move(share));
                }
            },
        .shared =
            [balloons = std::weak_ptr<CallBalloons>(calls_->balloons())](
                const std::string& label, std::function<void()> undo) {
                if (const auto strong = balloons.lock()) {
                    strong->shared(label, std::move(undo));
                }
            },
        .undoFailed = Support::weakly(std::weak_ptr<CallBalloons>(calls_->balloons()), &CallBalloons::undoFailed),
        .sharesWithoutAsking = channels_->sharesWithoutAsking(),
        .showNotice = noticesOnCompanion(),
        .nowMs = {},
        .setAdHocShareTargets =
            [overlays = std::weak_ptr<FloatingOverlays>(overlays_)](std::vector<CorvelleUI::ChannelShareTarget> targets) {
                const auto strong = overlays.lock();
                const auto& live = strong ? strong->liveTranscript() : nullptr;
                if (live && live->selection()) {
                    live->selection()->setAdHocShareTargets(std::move(targets));
                }
            },
        .store = library_ ? library_->recordingStore() : nullptr,
        .analysisOverride = channels_->onAnalysisOverride(),
        .requestAnalysis = channels_->onRequestAnalysis(),
        .makePresenceClient =
            [channels = std::weak_ptr<ChannelsArea>(channels_)]() -> std::shared_ptr<ChannelsKit::ChannelRealtimeClient> {
            const auto strong = channels.lock();
            return strong ? strong->makePresenceClient() : nullptr;
        },
        .executor = executor_,
        .mainQueue = mainQueue_,
        .timers = ghostDesktop_.timers,
    });
    keep("channel calls", channelCalls_);
    ports_.channelCalls->bind(channelCalls_);
    channelCalls_->attachToCalls(*calls_->balloons(), *calls_->road()->calls(),
        overlays_ ? overlays_->liveTranscript().get() : nullptr);
}

} // namespace CorvelleApp

#include "CorvelleApp/AppController.h"

#include <chrono>
#include <stdexcept>

#include "AppCore/CharacterStateHub.h"
#include "AppCore/ResourceBundle.h"
#include "CharacterKit/CharacterController.h"
#include "CorvelleApp/AssistantActions.h"
#include "CorvelleApp/Companion.h"
#include "CorvelleApp/CompanionPanels.h"
#include "CorvelleApp/DeepLinkRoute.h"
#include "CorvelleApp/DesktopServicesArea.h"
#include "CorvelleApp/DictationRoad.h"
#include "CorvelleApp/Library.h"
#include "CorvelleApp/PermissionsArea.h"
#include "CorvelleApp/QtMainQueue.h"
#include "CorvelleApp/SpeechServices.h"
#include "CorvelleApp/StatusIcon.h"
#include "CorvelleApp/UpdateInstallLayout.h"
#include "Platform/QtImageDecoder.h"
#include "Platform/QtPasteboard.h"
#include "Support/Clock.h"
#include "Support/Executor.h"
#include "Support/Log.h"
#include "Support/Sleeper.h"
#include "Support/UserDefaults.h"
#include "VoiceClient/KeychainKeyStore.h"

namespace CorvelleApp {

std::shared_ptr<AppController> AppController::create(Environment environment)
{
    return std::shared_ptr<AppController>(new AppController(std::move(environment)));
}

AppController::AppController(Environment environment)
    : environment_(std::move(environment))
    , mainQueue_(std::make_shared<QtMainQueue>())
    , executor_(std::make_shared<Support::ThreadPoolExecutor>())
    , clock_(std::make_shared<Support::SystemClock>())
    , sleeper_(std::make_shared<Support::SystemSleeper>())
{
    if (!environment_.ghostDesktop) {
        throw std::invalid_argument("AppController needs a ghost desktop");
    }
    ghostDesktop_ = environment_.ghostDesktop(mainQueue_);
    // The media clock: monotonic seconds, for pokes and drags.
    character_ = CharacterKit::CharacterController::create(ghostDesktop_,
        [] { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); });
}

// The areas go in the reverse order of the launch: the dictation road first, which stops the
// talk key before anything it reads is let go.
AppController::~AppController() = default;

std::string AppController::speechAPIBaseURL(const Support::UserDefaults& defaults)
{
    return SpeechServices::speechAPIBaseURL(defaults);
}

void AppController::applicationDidFinishLaunching()
{
    if (launchStarted_) {
        return;
    }
    launchStarted_ = true;
    std::weak_ptr<AppController> weak = weak_from_this();

    companion_ = Companion::create(Companion::Dependencies {
        .character = character_,
        .timers = ghostDesktop_.timers,
        .mainQueue = mainQueue_,
        .executor = executor_,
        // The status icon and its menu stand in for the main menu.
        .statusIcon = std::make_unique<StatusIcon>([weak] {
            if (const auto self = weak.lock()) {
                self->quit();
            }
        }),
    });
    // The clipboard is made on the first Copy: nothing of it runs at launch.
    auto clipboard = std::make_shared<std::shared_ptr<Platform::QtPasteboard>>();
    panels_ = CompanionPanels::create(CompanionPanels::Dependencies {
        .character = character_,
        .stateHub = companion_->stateHub(),
        .timers = ghostDesktop_.timers,
        .screens = ghostDesktop_.screens,
        .windowSystem = environment_.panelWindowSystem ? environment_.panelWindowSystem() : std::nullopt,
        .recoveryPasteboard =
            [clipboard](const std::string& text) {
                if (!*clipboard) {
                    *clipboard = std::make_shared<Platform::QtPasteboard>();
                }
                (*clipboard)->clear();
                return (*clipboard)->setString(text);
            },
    });

    library_ = std::make_shared<Library>(Library::Dependencies {
        .dataHome = environment_.dataHome,
        .executor = executor_,
        .showNotice = noticesOnCompanion(),
        .renderer = companion_->stateHub(),
    });
    panels_->readGhostName(library_->identityStore());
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
    });
    if (!library_->catalog()) {
        quit();
        return;
    }

    auto keyStore = SpeechServices::openKeyStore();
    if (environment_.arguments.contains("--mock")) {
        chooseTransport(std::move(keyStore), false);
        continueLaunch();
        return;
    }
    // The secret store answers over D-Bus: read the key off the UI thread, go on when it is known.
    executor_->spawn([weak, keyStore, mainQueue = mainQueue_](std::stop_token) {
        const bool hasKey = keyStore->apiKey().has_value();
        mainQueue->post([weak, keyStore, hasKey] {
            if (const auto self = weak.lock()) {
                self->chooseTransport(keyStore, hasKey);
                self->continueLaunch();
            }
        });
    });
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
    });
}

void AppController::continueLaunch()
{
    library_->scheduleAudioRetention();

    permissions_ = std::make_shared<PermissionsArea>(executor_, noticesOnCompanion());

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

    dictation_ = DictationRoad::create(DictationRoad::Dependencies {
        .dataHome = environment_.dataHome,
        .defaults = environment_.defaults,
        .recordings = library_->recordingStore(),
        .dictionary = library_->dictionaryStore(),
        .settings = library_->settingsStore(),
        .flags = library_->flagStore(),
        .catalog = library_->catalog(),
        .takeAudioFolder = library_->takeAudioFolder(),
        .transport = speech_->transport(),
        .streamer = speech_->streamer(),
        .realtimeReady = speech_->realtimeReady(),
        .realtimePool = speech_->realtimePool(),
        .socketEnhancer = speech_->socketEnhancer(),
        .pointOfUse = permissions_->pointOfUse(),
        .panels = panels_,
        .renderer = companion_->stateHub(),
        .onTakeStarted =
            [companion = std::weak_ptr<Companion>(companion_)](const std::optional<std::string>& applicationName) {
                if (const auto strong = companion.lock()) {
                    strong->takeStarted(applicationName);
                }
            },
        .onNotepadText =
            [companion = std::weak_ptr<Companion>(companion_)] {
                if (const auto strong = companion.lock()) {
                    strong->textRoutedToNotepad();
                }
            },
        .onTakeEnded =
            [companion = std::weak_ptr<Companion>(companion_)](Support::TaskHandle lastSave) {
                if (const auto strong = companion.lock()) {
                    strong->takeEnded(std::move(lastSave));
                }
            },
        .showNotice = noticesOnCompanion(),
        .setStatus =
            [companion = std::weak_ptr<Companion>(companion_)](const std::string& text) {
                if (const auto strong = companion.lock()) {
                    strong->setStatus(text);
                }
            },
        .mainQueue = mainQueue_,
        .executor = executor_,
        .clock = clock_,
        .sleeper = sleeper_,
    });

    // The ghost wears its skin and the day's mood before anything watches the desktop.
    companion_->applyEquippedLook();

    for (const auto& url : environment_.arguments.urls) {
        handleURLEvent(url);
    }
    armSurfaces();
    if (environment_.arguments.contains("--demo-listening")) {
        companion_->scheduleDemoListening();
    }
    library_->checkFullTextIndexInBackground();
}

void AppController::armSurfaces()
{
    // Without accounts on this desktop the surfaces that wait for a signed-in user start now:
    // the ghost beside the talk key.
    const bool shown = companion_->showGhost();
    Support::Log::info("Corvelle ghost: {}", shown ? "shown" : "not shown — no screen");
    dictation_->armTalkKey();
    desktopServices_->startUpdateCheck();
    launchComplete_ = true;
    // A freshly installed version has proved itself: it is no longer rolled back.
    if (const auto layout = UpdateInstallLayout::detect(
            UpdateInstallLayout::runningExecutable(), UpdateInstallLayout::defaultRoot(environment_.dataHome))) {
        layout->recordLaunchComplete();
    }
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
    Support::Log::info("Corvelle reopen: nothing to bring forward");
    return false;
}

void AppController::quit()
{
    if (quitting_) {
        return;
    }
    quitting_ = true;
    if (companion_) {
        companion_->hideGhost();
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
    auto waitForDictation = dictation_ ? dictation_->stopForQuit() : std::function<void()>();
    executor_->spawn([waitForDictation = std::move(waitForDictation), mainQueue = mainQueue_, then = std::move(then)](
                         std::stop_token) mutable {
        if (waitForDictation) {
            waitForDictation();
        }
        mainQueue->post([then = std::move(then)] {
            Support::Log::info("Corvelle quit: flushed");
            then();
        });
    });
}

void AppController::runDebugProbe(const std::string& probe)
{
    if (environment_.variable("CORVELLE_DEBUG_HOOKS") != std::optional<std::string>("1") || !dictation_) {
        return;
    }
    dictation_->runDebugProbe(probe);
}

bool AppController::isCaptureBusy() const
{
    return dictation_ && dictation_->isCaptureBusy();
}

void AppController::startDictation()
{
    if (dictation_) {
        dictation_->startDictation();
    }
}

void AppController::releaseDictation()
{
    if (dictation_) {
        dictation_->releaseDictation();
    }
}

void AppController::cancelHeldTake()
{
    if (dictation_) {
        dictation_->cancelHeldTake();
    }
}

void AppController::retranscribeTake(const std::string& recordingID)
{
    if (dictation_) {
        dictation_->retranscribeTake(recordingID);
    }
}

CharacterKit::ResolvedSkinStyle AppController::resolveEquippedSkinStyle(Store::IdentityStore& identity,
    const AppCore::SkinCatalog& catalog, const std::filesystem::path& bundle, const AppCore::ImageDecoding& decoder)
{
    return Companion::resolveEquippedSkinStyle(identity, catalog, bundle, decoder);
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

std::optional<std::string> AppController::signedInEmail() const
{
    return desktopServices_ ? desktopServices_->assistantActions()->signedInEmail() : std::nullopt;
}

void AppController::composeAssistantEmail(
    const EmailDraft& draft, const std::optional<std::string>& selfEmail, std::function<void(bool)> done)
{
    if (desktopServices_) {
        desktopServices_->assistantActions()->composeAssistantEmail(draft, selfEmail, std::move(done));
    } else if (done) {
        done(false);
    }
}

void AppController::scheduleAssistantEvent(const EventDraft& draft, std::function<void(bool)> done)
{
    if (desktopServices_) {
        desktopServices_->assistantActions()->scheduleAssistantEvent(draft, std::move(done));
    } else if (done) {
        done(false);
    }
}

std::shared_ptr<Store::RecordingStore> AppController::recordingStore() const
{
    return library_ ? library_->recordingStore() : nullptr;
}

std::shared_ptr<DictationCoordinator::DictationCoordinator> AppController::coordinator() const
{
    return dictation_ ? dictation_->coordinator() : nullptr;
}

} // namespace CorvelleApp

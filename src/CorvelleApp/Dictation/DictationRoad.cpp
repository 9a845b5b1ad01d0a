#include "CorvelleApp/Dictation/DictationRoad.h"

#include <algorithm>
#include <chrono>

#include <unistd.h>

#include <QTimer>

#include "AppCore/CharacterStateHub.h"
#include "AppCore/ModeResolver.h"
#include "CaptureKit/MicCapture.h"
#include "CorvelleApp/Companion/CompanionPanels.h"
#include "CorvelleApp/Dictation/AXFocusedFieldReader.h"
#include "CorvelleApp/Dictation/AXThenKeystrokeTyper.h"
#include "CorvelleApp/Dictation/DictionaryOffer.h"
#include "CorvelleApp/Dictation/InsertionWatcher.h"
#include "CorvelleApp/Dictation/OwnWindowInserter.h"
#include "CorvelleApp/Permissions/PointOfUsePermission.h"
#include "CorvelleApp/Speech/SocketEnhancer.h"
#include "CorvelleUI/Hub/SpokenLanguage.h"
#include "CorvelleUI/Settings/HotkeySettingsModel.h"
#include "CorvelleUI/Panels/DictationRecoveryViewModel.h"
#include "DictationCoordinator/DictationCoordinator.h"
#include "DictationCoordinator/StrandedTakes.h"
#include "DictationCore/AXTextInserter.h"
#include "DictationCore/CGEventTyper.h"
#include "DictationCore/FNDiagLog.h"
#include "DictationCore/FocusProbe.h"
#include "DictationCore/HoldKey.h"
#include "DictationCore/WorkspaceFrontmostProvider.h"
#include "Platform/AtspiAccessibilityTree.h"
#include "Platform/PulseAudioDeviceSystem.h"
#include "Platform/PulseAudioEngineBuilder.h"
#include "Platform/QtPasteboard.h"
#include "Platform/X11FrontmostApplicationSource.h"
#include "Store/ModeCatalog.h"
#include "Store/SettingsStore.h"
#include "Support/AsyncFlow.h"
#include "Support/Log.h"
#include "Support/SerialQueue.h"
#include "Support/UserDefaults.h"
#include "VoiceClient/RealtimeReadyHolder.h"
#include "VoiceClient/RealtimeSessionPool.h"

namespace CorvelleApp {

namespace {

// This application's own identifier among the desktop's applications (its desktop entry).
constexpr const char* ownApplicationID = "corvelle";

// What the user is told when a take went in on one line (a terminal, where a Return would run it).
// How long the application in front may take to name its focused element at a press: Chromium
// builds a page's tree within about half a second of being asked.
constexpr auto privacyProbeTime = std::chrono::milliseconds(1500);
constexpr const char* unknownFieldNotice
    = "Zib couldn't tell which field you were in, so it typed nothing and kept nothing — it might have been a password.";
constexpr const char* passwordStoppedNotice
    = "Zib stopped typing in the password field and kept nothing of it — finish it yourself.";
constexpr const char* lineBreaksNotice = "Zib typed it on one line — the line breaks are in the panel.";

// Offers text the coordinator kept under the title of its reason; the notice that goes with it
// closes with the panel.
void offerKeptText(CompanionPanels& panels, const std::string& text, DictationCoordinator::DictationCoordinator::KeptText why)
{
    using KeptText = DictationCoordinator::DictationCoordinator::KeptText;
    using Model = CorvelleUI::DictationRecoveryViewModel;
    switch (why) {
    case KeptText::lineBreaks:
        panels.showRecovery(text, Model::oneLineHeader, CompanionPanels::Pill { lineBreaksNotice, "doc.on.clipboard" });
        return;
    case KeptText::notSaved:
        panels.showRecovery(text, Model::notSavedHeader,
            CompanionPanels::Pill { "Zib couldn't save that take to its library — its words are in the panel.",
                "doc.text" });
        return;
    case KeptText::refusedCleanup:
        panels.showRecovery(text, Model::refusedCleanupHeader,
            CompanionPanels::Pill { "Zib kept your own words — the clean-up changed too much.", "text.quote" });
        return;
    case KeptText::focusMoved:
        panels.showRecovery(text, Model::focusMovedHeader);
        return;
    case KeptText::screenful:
        panels.showRecovery(text, Model::screenfulHeader);
        return;
    case KeptText::superseded:
        panels.showRecovery(text, Model::supersededHeader);
        return;
    case KeptText::restOfTake:
        panels.showRecovery(text, Model::restOfTakeHeader);
        return;
    case KeptText::unconfirmed:
    case KeptText::retranscribed:
        panels.showRecovery(text);
        return;
    }
}

// What the user is told when an upload gave no text: the cause, and that the take waits for
// another try (a click on the notice) when its audio could be kept.
std::string uploadFailureNotice(DictationCoordinator::UploadFailure cause, bool kept)
{
    using DictationCoordinator::UploadFailure;
    std::string what;
    switch (cause) {
    case UploadFailure::unreachable:
        what = "Zib can't reach the speech service";
        break;
    case UploadFailure::connectionLost:
        what = "Zib lost the connection to the speech service";
        break;
    case UploadFailure::timedOut:
        what = "The speech service didn't answer in time";
        break;
    case UploadFailure::keyRefused:
        what = "The speech service refused Zib's key";
        break;
    case UploadFailure::serviceBusy:
        what = "The speech service is too busy right now";
        break;
    case UploadFailure::serviceFailed:
        what = "The speech service failed";
        break;
    }
    return what + (kept ? " — your take is saved; click to try again." : " — the take couldn't be saved.");
}

// The field in front takes a password: nothing of a take into it is kept.
bool isPasswordField(DictationCore::AccessibleElement& element)
{
    return DictationCore::FocusProbe::isPasswordField(element.role(), element.subrole());
}

std::string strandedNotice(std::size_t count)
{
    if (count == 1) {
        return "Zib has a saved take that still needs its words — click to try again.";
    }
    return "Zib has " + std::to_string(count) + " saved takes that still need their words — click to try again.";
}

} // namespace

std::shared_ptr<DictationRoad> DictationRoad::create(Dependencies dependencies)
{
    auto road = std::shared_ptr<DictationRoad>(new DictationRoad(dependencies));
    road->build(std::move(dependencies));
    return road;
}

DictationRoad::DictationRoad(const Dependencies& dependencies)
    : defaults_(dependencies.defaults)
    , realtimePool_(dependencies.realtimePool)
    , pointOfUse_(dependencies.pointOfUse)
    , panels_(dependencies.panels)
    , showNotice_(dependencies.showNotice)
    , setStatus_(dependencies.setStatus)
    , openMicrophoneSettings_(dependencies.openMicrophoneSettings)
    , onTakeStarted_(dependencies.onTakeStarted)
    , onNotepadText_(dependencies.onNotepadText)
    , onTakeEnded_(dependencies.onTakeEnded)
    , mainQueue_(dependencies.mainQueue)
    , executor_(dependencies.executor)
    , clock_(dependencies.clock)
    , sleeper_(dependencies.sleeper)
{
}

std::shared_ptr<DictationCore::FrontmostAppProviding> DictationRoad::frontmost() const
{
    return frontmost_;
}

DictationRoad::~DictationRoad()
{
    if (talkKey_) {
        talkKey_->stop();
    }
}

void DictationRoad::build(Dependencies dependencies)
{
    std::weak_ptr<DictationRoad> weak = weak_from_this();

    frontmostSource_ = std::move(dependencies.desktop.frontmost);
    frontmost_ = DictationCore::WorkspaceFrontmostProvider::create(ownApplicationID, frontmostSource_);
    accessibility_ = std::make_shared<Platform::AtspiAccessibilityTree>(mainQueue_, frontmostSource_);
    globalKeys_ = std::move(dependencies.desktop.globalKeys);
    pasteboard_ = std::make_shared<Platform::QtPasteboard>();
    background_ = std::make_shared<Support::SerialQueue>("corvelle.insert", clock_);

    dictationMic_ = CaptureKit::MicCapture::create({
        .mode = CaptureKit::CaptureMode::dictation,
        .accumulate = true,
        .platform = CaptureKit::MicCapture::Platform::over(
            std::make_shared<Platform::PulseAudioDeviceSystem>(), Platform::PulseAudioEngineBuilder::factory()),
    });
    dictationMic_->setSelectedDeviceUID([settings = dependencies.settings]() -> std::optional<std::string> {
        if (!settings) {
            return std::nullopt;
        }
        try {
            return settings->setting("mic.preferred.uid");
        } catch (const std::exception&) {
            // An unreadable choice falls back to the default microphone.
            return std::nullopt;
        }
    });
    dictationMic_->setOnFallback(
        Support::onMainQueue(mainQueue_, Support::weakly(weak, [](DictationRoad& road, const std::string& message) {
            road.notify(message, "mic.slash");
        })));
    dictationMic_->setOnDeviceLost(
        [] { Support::Log::info("Corvelle mic-notice path=device-lost surface=dictation"); });

    diagLog_ = std::make_shared<DictationCore::FNDiagLog>(dependencies.dataHome / "Corvelle", clock_);
    const auto keySynthesizer = std::move(dependencies.desktop.keySynthesizer);
    inserter_ = std::make_shared<DictationCore::AXTextInserter>(
        DictationCore::AXTextInserter::Services { accessibility_, keySynthesizer, pasteboard_, frontmostSource_,
            globalKeys_, diagLog_, clock_, sleeper_, mainQueue_, background_, executor_ });

    keyTyper_ = std::make_shared<DictationCore::CGEventTyper>(
        DictationCore::CGEventTyper::Services { accessibility_, keySynthesizer, frontmostSource_, sleeper_ });
    incrementalTyper_ = std::make_shared<AXThenKeystrokeTyper>(inserter_, keyTyper_);
    // A take while the caret is in a window of ours (the notepad's editor) goes in through Qt.
    ownWindowInserter_ = std::make_shared<OwnWindowInserter>(
        OwnWindowInserter::Services { .desktop = inserter_, .frontmost = frontmostSource_, .mainQueue = mainQueue_ });

    DictationCoordinator::DictationCoordinator::Dependencies deps;
    deps.capture = dictationMic_;
    deps.asyncCapture = dictationMic_;
    deps.transport = std::move(dependencies.transport);
    deps.transportOffers = std::move(dependencies.transportOffers);
    deps.inserter = ownWindowInserter_;
    deps.renderer = std::move(dependencies.renderer);
    deps.frontmost = frontmost_;
    deps.modeNamed = [catalog = dependencies.catalog](const std::string& name) -> std::optional<AppCore::Mode> {
        if (catalog) {
            for (auto& mode : catalog->allModes()) {
                if (mode.name == name) {
                    return std::move(mode);
                }
            }
        }
        return std::nullopt;
    };
    deps.resolveMode = [catalog = std::move(dependencies.catalog)](const std::optional<std::string>& bundleID) {
        const auto inputs = catalog->resolutionInputs();
        return AppCore::ModeResolver::resolve(bundleID, inputs.overrideID, inputs.mappings, inputs.userModes);
    };
    recordings_ = dependencies.recordings;
    deps.recordings = std::move(dependencies.recordings);
    deps.dictionary = dependencies.dictionary;
    deps.onActiveMode = [weak](const std::optional<AppCore::Mode>& mode) {
        const auto self = weak.lock();
        if (!self) {
            return;
        }
        if (self->setStatus_) {
            self->setStatus_(mode ? "Listening (" + mode->name + ")" : self->idleStatus());
        }
        if (mode && self->onTakeStarted_) {
            const auto frontmost = self->frontmostSource_->frontmost();
            self->onTakeStarted_(frontmost ? std::optional<std::string>(frontmost->name) : std::nullopt);
        } else if (!mode && self->onTakeEnded_ && self->coordinator_) {
            self->onTakeEnded_(self->coordinator_->lastSave());
        }
        // The pause before the first Qt Quick window counts from the take's very end.
        if (const auto panels = self->panels_.lock(); panels && !mode) {
            panels->takeEnded();
        }
    };
    // Text that no field took waits in the recovery panel until the user copies it or closes
    // the panel, so nothing is lost and the clipboard is left alone; the take itself is in the
    // library either way. Text meant for the notepad goes there, or waits in the recovery panel
    // when there is no notepad.
    deps.onNotepadText = [weak](const std::string& text) {
        if (const auto self = weak.lock()) {
            if (self->onNotepadText_) {
                self->onNotepadText_(text);
            } else {
                self->offerForRecovery(text);
            }
        }
    };
    deps.onPasteRecovery = Support::weakly(weak, &DictationRoad::offerForRecovery);
    deps.onInserted = [weak](const std::string& text) {
        // The watcher reads the field through accessibility: never our own window's.
        const auto self = weak.lock();
        if (!self) {
            return;
        }
        if (self->insertionWatcher_ && !self->ownWindowInserter_->ownWindowIsActive()) {
            self->insertionWatcher_->watchInsert(text);
        }
        // A take went through: the ones still waiting for their words are offered again.
        if (self->offerAfterNextTake_) {
            self->offerAfterNextTake_ = false;
            self->offerStrandedTakes(StrandedOffer::afterTake);
        }
    };
    deps.onKeptText = [weak](const std::string& text, DictationCoordinator::DictationCoordinator::KeptText why) {
        const auto self = weak.lock();
        if (!self) {
            return;
        }
        Support::Log::info(
            "Corvelle dictation kept reason={}", DictationCoordinator::DictationCoordinator::keptTextName(why));
        if (why != DictationCoordinator::DictationCoordinator::KeptText::retranscribed) {
            if (const auto panels = self->panels_.lock()) {
                offerKeptText(*panels, text, why);
            }
        } else if (self->retrying_) {
            self->retriedTexts_.push_back(text);
        } else if (const auto panels = self->panels_.lock()) {
            panels->showRecovery(text, CorvelleUI::DictationRecoveryViewModel::savedTakeHeader);
        }
    };
    // A take's words the library refused wait in the recovery panel: the coordinator offers them
    // as not saved, and the panel comes with the notice that says why they are there.
    deps.onUntypableCharacter = [weak](const std::string& text, const std::string& character) {
        if (const auto self = weak.lock()) {
            if (const auto panels = self->panels_.lock()) {
                panels->showRecovery(text, CorvelleUI::DictationRecoveryViewModel::untypableHeader(character));
            }
        }
    };
    deps.targetPrivacy = [tree = accessibility_, sleeper = sleeper_, frontmost = frontmostSource_] {
        using DictationCoordinator::FieldPrivacy;
        const auto of = [](DictationCore::AccessibleElement& field) {
            return isPasswordField(field) ? FieldPrivacy::password : FieldPrivacy::ordinary;
        };
        if (auto focus = tree->focusedElement()) {
            return of(*focus);
        }
        // An application the bus does not know takes keys as keys; our own windows take text
        // their own way.
        const auto application = frontmost ? frontmost->frontmost() : std::nullopt;
        const auto process = application ? application->processId : std::nullopt;
        if (!process || *process == ::getpid() || !tree->exposesApplication(*process)) {
            return FieldPrivacy::ordinary;
        }
        // On the bus and naming no focused element yet: one that builds its windows' contents
        // only for a screen reader (Chromium) is asked to, and it is asked again while the user
        // speaks, rather than taken for one without a password field.
        tree->setApplicationHint(*process, DictationCore::AccessibilityTree::ApplicationHint::manualAccessibility);
        const auto deadline = std::chrono::steady_clock::now() + privacyProbeTime;
        while (std::chrono::steady_clock::now() < deadline) {
            sleeper->sleep(std::chrono::milliseconds(50), {});
            if (auto focus = tree->focusedElement()) {
                return of(*focus);
            }
        }
        return FieldPrivacy::unknown;
    };
    deps.onUnknownFieldDropped = [weak] {
        if (const auto self = weak.lock()) {
            self->notify(unknownFieldNotice, "lock.fill");
        }
    };
    deps.onPasswordTakeStopped = [weak] {
        if (const auto self = weak.lock()) {
            self->notify(passwordStoppedNotice, "lock.fill");
        }
    };
    deps.onTranscriptionFailure = [weak](const DictationCoordinator::DictationCoordinator::FailedTake& failure) {
        const auto self = weak.lock();
        if (!self) {
            return;
        }
        // The next take that goes through offers this one again, with any others.
        self->offerAfterNextTake_ = true;
        std::function<void()> retry;
        if (failure.recordingID) {
            self->lastFailedTakeID_ = failure.recordingID;
            retry = [weak, id = *failure.recordingID] {
                if (const auto strong = weak.lock()) {
                    strong->retranscribeTake(id);
                }
            };
        }
        self->notify(uploadFailureNotice(failure.cause, failure.recordingID.has_value()), "exclamationmark.icloud",
            std::move(retry));
    };
    if (dependencies.takeAudioFolder) {
        takeAudio_ = std::make_shared<DictationCoordinator::TakeAudioFolder>(*dependencies.takeAudioFolder);
        deps.takeAudio = takeAudio_;
    }
    deps.streamer = std::move(dependencies.streamer);
    // Partial transcripts go nowhere but to the first-run tour's demonstration.
    deps.onPartial = [weak](const std::string& text) {
        if (const auto self = weak.lock(); self && self->demoSink_) {
            self->demoSink_(text);
        }
    };
    deps.incrementalTyper = std::make_shared<OwnWindowAwareTyper>(incrementalTyper_, ownWindowInserter_);
    deps.progressiveEnabled = [weak] {
        const auto self = weak.lock();
        // The tour's demonstration types nothing anywhere.
        return self && !self->demoSink_ && self->progressiveEnabled();
    };
    // The language the user picked in the settings (none for Auto), read from the in-memory
    // flags at each take.
    deps.languageHint = [flags = dependencies.flags] { return CorvelleUI::SpokenLanguageStore { flags }.hint(); };
    // The deaf-microphone balloon's Open Settings shows the microphone's settings.
    deps.onDeafTake = [weak] {
        if (const auto self = weak.lock()) {
            if (const auto panels = self->panels_.lock()) {
                panels->showDeafMicBalloon(self->openMicrophoneSettings_);
            }
        }
    };
    deps.onEmptyTake = [weak] {
        if (const auto self = weak.lock()) {
            if (const auto panels = self->panels_.lock()) {
                panels->showEmptyTakeBalloon();
            }
        }
    };
    deps.onCaptureFailure = [weak](const std::string& message) {
        if (const auto self = weak.lock()) {
            self->notify(message, "mic.slash");
        }
    };
    deps.enhanceGateEnabled = [weak] {
        const auto self = weak.lock();
        return !self || self->enhanceGateEnabled();
    };
    deps.streamReadyMs = [ready = std::move(dependencies.realtimeReady)]() -> std::int64_t { return ready->ms(); };
    if (dependencies.socketEnhancer) {
        // Runs on an executor thread: it holds the enhancer weakly (the speech services own it)
        // and answers "no stream" once it is gone.
        deps.socketEnhance
            = [enhancer = std::weak_ptr<SocketEnhancer>(dependencies.socketEnhancer)](const std::string& text,
                  const AppCore::Mode& mode, const AppCore::RoutingSignals& signals,
                  const DictationCoordinator::DictationCoordinator::PieceHandler& onPiece, std::stop_token stop) {
                  const auto strong = enhancer.lock();
                  return strong && strong->enhance(text, mode, signals, onPiece, std::move(stop));
              };
    }
    deps.mainQueue = mainQueue_;
    deps.executor = executor_;
    deps.clock = clock_;
    deps.sleeper = sleeper_;
    deps.diagnostics = diagLog_;
    coordinator_ = DictationCoordinator::DictationCoordinator::create(std::move(deps));

    if (dependencies.dictionary) {
        buildCorrectionLearning(
            std::move(dependencies.dictionary), dependencies.panels, std::move(dependencies.reloadDictionaryPage));
    }
    buildTalkKey(CorvelleUI::HotkeySettingsModel::talkKeyChoice(dependencies.flags.get()));
    scheduleAccessibilityRecheck();
}

void DictationRoad::buildCorrectionLearning(std::shared_ptr<Store::DictionaryStore> dictionary,
    const std::shared_ptr<CompanionPanels>& panels, std::function<void()> reloadDictionaryPage)
{
    // Every read of the field is a round trip to its application: the watcher, its reader and
    // its timers live on a queue of their own, never on the UI thread.
    const auto queue = std::make_shared<Support::SerialQueue>("corvelle.dictwatch", clock_);
    const auto reader = std::make_shared<AXFocusedFieldReader>(accessibility_, frontmostSource_, queue);
    insertionWatcher_ = InsertionWatcher::create(reader, InsertionWatcher::Config {}, queue, mainQueue_);
    if (panels) {
        // Learn's save and Not now's refusal write the database: off the UI thread.
        dictOffer_ = DictionaryOffer::beside(panels, std::move(dictionary), std::move(reloadDictionaryPage),
            std::make_shared<Support::SerialQueue>("corvelle.dictoffer", clock_), mainQueue_);
    }
    insertionWatcher_->setOnPairs(
        [offer = std::weak_ptr<DictionaryOffer>(dictOffer_)](const std::vector<AppCore::CorrectionPair>& pairs) {
            if (const auto strong = offer.lock()) {
                strong->onPairs(pairs);
            } else {
                Support::Log::info("Corvelle dictoffer: no anchor frame \u2014 offer skipped");
            }
        });
}

void DictationRoad::buildTalkKey(DictationCore::HoldKey chosen)
{
    talkKey_ = DictationCore::HoldKeyMonitor::create(
        DictationCore::effectiveHoldKey(chosen, globalKeys_->reportsFunctionKey()), globalKeys_, clock_,
        Support::onMainQueue(mainQueue_, Support::weakly(weak_from_this(), &DictationRoad::startDictation)),
        Support::onMainQueue(mainQueue_, Support::weakly(weak_from_this(), &DictationRoad::releaseDictation)));
}

void DictationRoad::scheduleAccessibilityRecheck()
{
    std::weak_ptr<DictationRoad> weak = weak_from_this();
    QTimer::singleShot(3000, [weak] {
        const auto self = weak.lock();
        if (!self || !self->accessibility_) {
            return;
        }
        self->executor_->spawn([tree = self->accessibility_](std::stop_token) {
            Support::Log::info("Corvelle accessibility trusted={} (recheck)", tree->isTrusted() ? "YES" : "NO");
        });
    });
}

void DictationRoad::armTalkKey()
{
    if (!talkKey_) {
        return;
    }
    talkKey_->start();
    Support::Log::info("Corvelle talk key armed key={}", DictationCore::toString(talkKey_->key()));
    if (const auto panels = panels_.lock()) {
        std::weak_ptr<DictationRoad> weak = weak_from_this();
        panels->setTalkKeyName([weak] {
            const auto self = weak.lock();
            return self ? self->talkKeyName() : std::string("right Super");
        });
    }
    if (setStatus_) {
        setStatus_(idleStatus());
    }
}

void DictationRoad::applyTalkKey(DictationCore::HoldKey key)
{
    const bool armed = talkKey_ && talkKey_->isStarted();
    if (talkKey_) {
        // The take held on the old key would never hear its release: it is dropped.
        if (talkKey_->isDown()) {
            cancelHeldTake();
        }
        talkKey_->stop();
    }
    buildTalkKey(key);
    if (armed) {
        talkKey_->start();
    }
    Support::Log::info(
        "Corvelle talk key applied key={} status=\"{}\"", DictationCore::toString(talkKey_->key()), idleStatus());
    if (setStatus_ && !isCaptureBusy()) {
        setStatus_(idleStatus());
    }
}

void DictationRoad::disarmTalkKey()
{
    if (talkKey_) {
        talkKey_->stop();
        Support::Log::info("Corvelle talk key disarmed");
    }
}

std::function<void()> DictationRoad::stopForQuit()
{
    if (talkKey_) {
        talkKey_->stop();
    }
    // A held take and every take still waiting for its text are saved now (the text when it is
    // in hand, else the audio, for another transcription after the next start): a quit never
    // loses what was said.
    const auto save = coordinator_ ? coordinator_->keepUnfinishedTakes() : Support::TaskHandle();
    return [save, diagLog = diagLog_] {
        save.wait();
        if (diagLog) {
            diagLog->waitUntilWritten();
        }
    };
}

bool DictationRoad::isCaptureBusy() const
{
    return coordinator_ && coordinator_->activity() == AppCore::Activity::listening;
}

void DictationRoad::startDictation()
{
    if (routedDown_) {
        routedDown_();
        return;
    }
    if (!coordinator_ || !pointOfUse_ || !pointOfUse_->ensureMicrophonePermission()) {
        return;
    }
    coordinator_->press();
    if (realtimePool_) {
        realtimePool_->prewarm();
    }
    if (const auto panels = panels_.lock()) {
        panels->dismissTransientBalloons();
        panels->takeStarted();
    }
    pointOfUse_->ensureAccessibilityPermission();
    if (inserter_) {
        inserter_->primeFrontmostApp();
    }
}

void DictationRoad::releaseDictation()
{
    if (routedUp_) {
        routedUp_();
        return;
    }
    if (coordinator_) {
        coordinator_->release();
    }
    // Nothing of Qt Quick is loaded at launch: the first window is paid for once the user has
    // dictated and paused, off the talk key's path, unless a panel has shown before.
    if (const auto panels = panels_.lock(); panels && coordinator_) {
        panels->takeEnded();
    }
}

void DictationRoad::cancelHeldTake()
{
    if (coordinator_) {
        coordinator_->cancelTake();
    }
}

void DictationRoad::retranscribeTake(const std::string& recordingID)
{
    retryTakes({ recordingID });
}

void DictationRoad::retryTakes(const std::vector<std::string>& recordingIDs)
{
    for (const auto& id : recordingIDs) {
        if (std::find(retryQueue_.begin(), retryQueue_.end(), id) == retryQueue_.end()) {
            retryQueue_.push_back(id);
        }
    }
    if (!retrying_) {
        retryNext();
    }
}

void DictationRoad::retryNext()
{
    if (!coordinator_ || retryQueue_.empty()) {
        retrying_ = false;
        retryQueue_.clear();
        if (retriedTexts_.empty()) {
            return;
        }
        std::string joined;
        for (const auto& text : retriedTexts_) {
            joined += (joined.empty() ? "" : "\n\n") + text;
        }
        const auto header = retriedTexts_.size() == 1 ? CorvelleUI::DictationRecoveryViewModel::savedTakeHeader
                                                      : CorvelleUI::DictationRecoveryViewModel::savedTakesHeader;
        retriedTexts_.clear();
        if (const auto panels = panels_.lock()) {
            panels->showRecovery(joined, header);
        }
        return;
    }
    retrying_ = true;
    const auto id = retryQueue_.front();
    retryQueue_.erase(retryQueue_.begin());
    coordinator_->retranscribe(id, [weak = weak_from_this()](bool) {
        if (const auto self = weak.lock()) {
            self->retryNext();
        }
    });
}

void DictationRoad::offerStrandedTakes(StrandedOffer when)
{
    if (!recordings_ || !takeAudio_) {
        return;
    }
    const Support::AsyncFlow flow(executor_, mainQueue_);
    flow.runWeakly(
        weak_from_this(),
        [store = recordings_, folder = takeAudio_, when](std::stop_token) {
            std::vector<std::string> ids;
            try {
                if (when == StrandedOffer::atLaunch) {
                    DictationCoordinator::StrandedTakes::adoptKeptFiles(*store, *folder);
                }
                ids = DictationCoordinator::StrandedTakes::waiting(*store, *folder);
            } catch (const std::exception& error) {
                Support::Log::error("Corvelle: saved takes could not be read: {}", error.what());
            }
            return ids;
        },
        [](DictationRoad& self, std::vector<std::string> ids) {
            // A take still on its way to its text is not stranded.
            if (self.coordinator_) {
                std::erase_if(ids, [&](const std::string& id) { return self.coordinator_->isFinishing(id); });
            }
            if (ids.empty()) {
                return;
            }
            Support::Log::info("Corvelle dictation stranded takes count={}", ids.size());
            self.lastStrandedOffer_ = ids;
            self.notify(strandedNotice(ids.size()), "exclamationmark.icloud", [weak = self.weak_from_this(), ids] {
                if (const auto strong = weak.lock()) {
                    strong->retryTakes(ids);
                }
            });
        });
}

void DictationRoad::runDebugProbe(const std::string& probe)
{
    if (!inserter_) {
        return;
    }
    if (probe == "insert") {
        const auto outcome = inserter_->insert("voxlet routing check ✓", nullptr);
        Support::Log::info("Corvelle debug.insert outcome={}", DictationCore::toString(outcome.kind));
    } else if (probe == "retranscribe") {
        // What a click on the notice of a failed upload does.
        if (lastFailedTakeID_) {
            retranscribeTake(*lastFailedTakeID_);
        }
    } else if (probe == "retry-saved") {
        // What a click on the latest notice of the saved takes without text does.
        if (!lastStrandedOffer_.empty()) {
            retryTakes(lastStrandedOffer_);
        }
    } else if (probe == "last-dictation") {
        // Whether the ghost menu offers "Copy last dictation" now; never its words.
        const bool present = coordinator_ && coordinator_->lastDictation() && !coordinator_->lastDictation()->empty();
        Support::Log::info("Corvelle debug.last-dictation present={}", present ? "y" : "n");
    } else if (probe == "dictwatch") {
        const std::string sentence = "send the update to quorrela by friday";
        const auto outcome = inserter_->insert(sentence, nullptr);
        Support::Log::info("Corvelle debug.dictwatch outcome={}", DictationCore::toString(outcome.kind));
        if (outcome.kind == DictationCore::InsertionOutcome::Kind::inserted && insertionWatcher_) {
            insertionWatcher_->watchInsert(sentence);
        }
    }
}

std::shared_ptr<DictationCore::TextInserting> DictationRoad::inserter() const
{
    return inserter_;
}

void DictationRoad::offerForRecovery(const std::string& text)
{
    if (const auto panels = panels_.lock()) {
        panels->showRecovery(text);
    }
}


void DictationRoad::notify(const std::string& text, const std::string& symbol, std::function<void()> onClick) const
{
    if (showNotice_) {
        showNotice_(text, symbol, std::move(onClick));
    }
}

std::string DictationRoad::talkKeyName() const
{
    // The key as this desktop names it: fn falls back to right Super, which also stands for
    // right Command; right Option is right Alt.
    if (talkKey_ && talkKey_->key() == DictationCore::HoldKey::rightOption) {
        return "right Alt";
    }
    return "right Super";
}

std::string DictationRoad::idleStatus() const
{
    return "Hold " + talkKeyName() + " to dictate";
}

bool DictationRoad::progressiveEnabled() const
{
    return defaults_->boolValue("dictation.progressive").value_or(true);
}

bool DictationRoad::enhanceGateEnabled() const
{
    return defaults_->boolValue("dictation.enhanceGate").value_or(true);
}

void DictationRoad::startDemo(std::function<void(const std::string&)> sink)
{
    if (!coordinator_) {
        return;
    }
    demoSink_ = std::move(sink);
    coordinator_->press();
    if (realtimePool_) {
        realtimePool_->prewarm();
    }
}

void DictationRoad::endDemo()
{
    if (coordinator_) {
        coordinator_->cancelTake();
    }
    demoSink_ = nullptr;
}

void DictationRoad::routeTalkKey(std::function<void()> down, std::function<void()> up)
{
    routedDown_ = std::move(down);
    routedUp_ = std::move(up);
}

} // namespace CorvelleApp

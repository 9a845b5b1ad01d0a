// The dictation objects of AppController and the hooks of the talk key.
#include "CorvelleApp/AppController.h"

#include "AppCore/CharacterStateHub.h"
#include "AppCore/ModeResolver.h"
#include "CaptureKit/MicCapture.h"
#include "CorvelleApp/AXThenKeystrokeTyper.h"
#include "CorvelleApp/PointOfUsePermission.h"
#include "CorvelleApp/RealtimeReadyLatency.h"
#include "CorvelleApp/SocketEnhancer.h"
#include "CorvelleApp/StatusIcon.h"
#include "DictationCoordinator/DictationCoordinator.h"
#include "DictationCore/AXTextInserter.h"
#include "DictationCore/CGEventTyper.h"
#include "DictationCore/FNDiagLog.h"
#include "DictationCore/HoldKey.h"
#include "DictationCore/WorkspaceFrontmostProvider.h"
#include "Platform/AtspiAccessibilityTree.h"
#include "Platform/PulseAudioDeviceSystem.h"
#include "Platform/PulseAudioEngineBuilder.h"
#include "Platform/QtPasteboard.h"
#include "Support/UserDefaults.h"
#include "Platform/X11FrontmostApplicationSource.h"
#include "Platform/X11GlobalKeySource.h"
#include "Platform/XTestKeyEventSynthesizer.h"
#include "Store/ModeCatalog.h"
#include "Store/SettingsStore.h"
#include "Support/BeastWebSocket.h"
#include "Support/Log.h"
#include "Support/SerialQueue.h"
#include "VoiceClient/LiveRealtimeTranscriber.h"
#include "VoiceClient/MockStreamingTranscriber.h"
#include "VoiceClient/RealtimeReadyHolder.h"
#include "VoiceClient/RealtimeSessionPool.h"

namespace CorvelleApp {

namespace {

// This application's own identifier among the desktop's applications (its desktop entry).
constexpr const char* ownApplicationID = "corvelle";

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

std::string keptTextNotice(DictationCoordinator::DictationCoordinator::KeptText why)
{
    using KeptText = DictationCoordinator::DictationCoordinator::KeptText;
    switch (why) {
    case KeptText::unconfirmed:
        return "Zib typed the dictation but can't check it landed — a copy is on the clipboard.";
    case KeptText::restOfTake:
        return "Zib stopped typing part-way — the rest is on the clipboard.";
    case KeptText::superseded:
        return "A new take started before the last one was typed — it is on the clipboard.";
    case KeptText::retranscribed:
        return "Zib transcribed your saved take — it is on the clipboard.";
    }
    return "The dictation is on the clipboard.";
}

} // namespace

void AppController::buildDictation()
{
    std::weak_ptr<AppController> weak = weak_from_this();

    frontmostSource_ = std::make_shared<Platform::X11FrontmostApplicationSource>(mainQueue_);
    frontmost_ = DictationCore::WorkspaceFrontmostProvider::create(ownApplicationID, frontmostSource_);
    accessibility_ = std::make_shared<Platform::AtspiAccessibilityTree>(mainQueue_, frontmostSource_);
    globalKeys_ = std::make_shared<Platform::X11GlobalKeySource>(mainQueue_);
    pasteboard_ = std::make_shared<Platform::QtPasteboard>();
    background_ = std::make_shared<Support::SerialQueue>("corvelle.insert", clock_);

    dictationMic_ = CaptureKit::MicCapture::create(CaptureKit::CaptureMode::dictation, true,
        CaptureKit::MicCapture::Platform::over(
            std::make_shared<Platform::PulseAudioDeviceSystem>(), Platform::PulseAudioEngineBuilder::factory()));
    dictationMic_->setSelectedDeviceUID([settings = settingsStore_]() -> std::optional<std::string> {
        if (!settings) {
            return std::nullopt;
        }
        try {
            return settings->setting("mic.preferred.uid");
        } catch (const std::exception&) {
            return std::nullopt;
        }
    });
    dictationMic_->setOnFallback([weak, mainQueue = mainQueue_](const std::string& message) {
        mainQueue->post([weak, message] {
            if (const auto self = weak.lock()) {
                self->showGuardianNotice(message, "mic.slash");
            }
        });
    });
    dictationMic_->setOnDeviceLost(
        [] { Support::Log::info("Corvelle mic-notice path=device-lost surface=dictation"); });

    diagLog_ = std::make_shared<DictationCore::FNDiagLog>(environment_.dataHome / "Corvelle", clock_);
    const auto keySynthesizer = std::make_shared<Platform::XTestKeyEventSynthesizer>();
    inserter_ = std::make_shared<DictationCore::AXTextInserter>(
        DictationCore::AXTextInserter::Services { accessibility_, keySynthesizer, pasteboard_, frontmostSource_,
            globalKeys_, diagLog_, clock_, sleeper_, mainQueue_, background_, executor_ });

    if (transportIsLive_ && realtimeTranscriptionAddress_) {
        VoiceClient::LiveRealtimeTranscriber::Config config;
        config.wsURL = *Support::Url::parse(*realtimeTranscriptionAddress_);
        config.realtimeAuth = realtimeAuth_;
        config.pool = realtimePool_;
        config.sockets = Support::BeastWebSocket::factory();
        config.executor = executor_;
        config.finishTimeout = std::chrono::milliseconds(1200);
        auto transcriber = VoiceClient::LiveRealtimeTranscriber::create(std::move(config));
        // Reported on the transcriber's queue: the holder is shared, not reached through the
        // controller, so nothing of the controller is touched off the UI thread.
        transcriber->setOnTiming([ready = realtimeReady_](const VoiceClient::DictationTiming& timing) {
            if (const auto ms = realtimeReadyMilliseconds(timing.pressToReady)) {
                ready->setMs(*ms);
            }
        });
        streamer_ = transcriber;
    } else if (!transportIsLive_) {
        streamer_ = std::make_shared<VoiceClient::MockStreamingTranscriber>(
            VoiceClient::MockStreamingTranscriber::defaultPhrases(),
            VoiceClient::MockStreamingTranscriber::defaultWordInterval, clock_);
    }

    keyTyper_ = std::make_shared<DictationCore::CGEventTyper>(
        DictationCore::CGEventTyper::Services { accessibility_, keySynthesizer, frontmostSource_ });
    incrementalTyper_ = std::make_shared<AXThenKeystrokeTyper>(inserter_, keyTyper_);
    makeSocketEnhance();

    DictationCoordinator::DictationCoordinator::Dependencies deps;
    deps.capture = dictationMic_;
    deps.transport = transport_;
    deps.inserter = inserter_;
    deps.renderer = stateHub_;
    deps.frontmost = frontmost_;
    deps.resolveMode = [catalog = catalog_](const std::optional<std::string>& bundleID) {
        const auto inputs = catalog->resolutionInputs();
        return AppCore::ModeResolver::resolve(bundleID, inputs.overrideID, inputs.mappings, inputs.userModes);
    };
    deps.recordings = recordingStore_;
    deps.dictionary = dictionaryStore_;
    deps.onActiveMode = [weak](const std::optional<AppCore::Mode>& mode) {
        if (const auto self = weak.lock(); self && self->statusIcon_) {
            self->statusIcon_->setStatus(mode ? "Listening (" + mode->name + ")" : self->idleStatus());
        }
    };
    // Text that no field took goes to the clipboard with a notice, so nothing is lost; the
    // take itself is in the library either way.
    deps.onNotepadText = [weak](const std::string& text) {
        if (const auto self = weak.lock()) {
            self->offerOnClipboard(text, "No text field took the dictation — it is on the clipboard.");
        }
    };
    deps.onPasteRecovery = [weak](const std::string& text) {
        if (const auto self = weak.lock()) {
            self->offerOnClipboard(text, "Zib couldn't paste the dictation — it is on the clipboard.");
        }
    };
    deps.onKeptText = [weak](const std::string& text, DictationCoordinator::DictationCoordinator::KeptText why) {
        if (const auto self = weak.lock()) {
            self->offerOnClipboard(text, keptTextNotice(why));
        }
    };
    deps.onTranscriptionFailure = [weak](const DictationCoordinator::DictationCoordinator::FailedTake& failure) {
        const auto self = weak.lock();
        if (!self) {
            return;
        }
        std::function<void()> retry;
        if (failure.recordingID) {
            self->lastFailedTakeID_ = failure.recordingID;
            retry = [weak, id = *failure.recordingID] {
                if (const auto strong = weak.lock()) {
                    strong->retranscribeTake(id);
                }
            };
        }
        self->showGuardianNotice(uploadFailureNotice(failure.cause, failure.recordingID.has_value()),
            "exclamationmark.icloud", std::move(retry));
    };
    if (sqliteStore_) {
        // Only beside a library that lasts: audio kept for a store that forgets its records
        // would stay on disk with nothing pointing at it.
        deps.takeAudio
            = std::make_shared<DictationCoordinator::TakeAudioFolder>(environment_.dataHome / "Corvelle" / "takes");
    }
    deps.streamer = streamer_;
    deps.incrementalTyper = incrementalTyper_;
    deps.progressiveEnabled = [weak] {
        const auto self = weak.lock();
        return self && self->progressiveEnabled();
    };
    deps.languageHint = [] { return std::optional<std::string>(); };
    deps.onDeafTake = [weak] {
        if (const auto self = weak.lock()) {
            self->showGuardianNotice("Zib heard nothing — is the right microphone selected?", "mic.slash");
        }
    };
    deps.onEmptyTake = [weak] {
        if (const auto self = weak.lock()) {
            self->showGuardianNotice("Zib didn't catch any words — try again.", "ellipsis.bubble");
        }
    };
    deps.onCaptureFailure = [weak](const std::string& message) {
        if (const auto self = weak.lock()) {
            self->showGuardianNotice(message, "mic.slash");
        }
    };
    deps.enhanceGateEnabled = [weak] {
        const auto self = weak.lock();
        return !self || self->enhanceGateEnabled();
    };
    deps.streamReadyMs = [ready = realtimeReady_]() -> std::int64_t { return ready->ms(); };
    if (socketEnhancer_) {
        // Runs on an executor thread: it holds the enhancer weakly (the controller owns it) and
        // answers "no stream" once it is gone.
        deps.socketEnhance
            = [enhancer = std::weak_ptr<SocketEnhancer>(socketEnhancer_)](const std::string& text,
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
}

void AppController::offerOnClipboard(const std::string& text, const std::string& notice)
{
    if (pasteboard_) {
        pasteboard_->setString(text);
    }
    showGuardianNotice(notice, "doc.on.clipboard");
}

void AppController::retranscribeTake(const std::string& recordingID)
{
    if (coordinator_) {
        coordinator_->retranscribe(recordingID);
    }
}

void AppController::makeSocketEnhance()
{
    if (!realtimePool_) {
        return;
    }
    socketEnhancer_ = std::make_shared<SocketEnhancer>(
        [pool = std::weak_ptr<VoiceClient::RealtimeSessionPool>(
             realtimePool_)]() -> std::shared_ptr<VoiceClient::PooledRealtimeSession> {
            const auto strong = pool.lock();
            return strong ? strong->takeText() : nullptr;
        },
        clock_);
}

void AppController::buildTalkKey()
{
    auto flag = [store = flagStore_](const std::string& key) {
        try {
            return store && store->isFlagSet(key);
        } catch (const std::exception&) {
            return false;
        }
    };
    auto chosen = DictationCore::HoldKey::fn;
    if (flag("hotkey.talk.rightCmd")) {
        chosen = DictationCore::HoldKey::rightCommand;
    } else if (flag("hotkey.talk.rightOpt")) {
        chosen = DictationCore::HoldKey::rightOption;
    }
    std::weak_ptr<AppController> weak = weak_from_this();
    talkKey_ = DictationCore::HoldKeyMonitor::create(
        DictationCore::effectiveHoldKey(chosen, globalKeys_->reportsFunctionKey()), globalKeys_, clock_,
        [weak, mainQueue = mainQueue_] {
            mainQueue->post([weak] {
                if (const auto self = weak.lock()) {
                    self->startDictation();
                }
            });
        },
        [weak, mainQueue = mainQueue_] {
            mainQueue->post([weak] {
                if (const auto self = weak.lock()) {
                    self->releaseDictation();
                }
            });
        });
}

std::string AppController::idleStatus() const
{
    // The key as this desktop names it: fn falls back to right Super, which also stands for
    // right Command; right Option is right Alt.
    if (talkKey_ && talkKey_->key() == DictationCore::HoldKey::rightOption) {
        return "Hold right Alt to dictate";
    }
    return "Hold right Super to dictate";
}

void AppController::startDictation()
{
    if (!coordinator_ || !pointOfUse_ || !pointOfUse_->ensureMicrophonePermission()) {
        return;
    }
    coordinator_->press();
    if (realtimePool_) {
        realtimePool_->prewarm();
    }
    pointOfUse_->ensureAccessibilityPermission();
    if (inserter_) {
        inserter_->primeFrontmostApp();
    }
}

void AppController::releaseDictation()
{
    if (coordinator_) {
        coordinator_->release();
    }
}

void AppController::cancelHeldTake()
{
    if (coordinator_) {
        coordinator_->cancelTake();
    }
}

} // namespace CorvelleApp

#include "CorvelleApp/Calls/CallRoad.h"

#include <chrono>
#include <cmath>

#include <QObject>
#include <stdexcept>

#include <fmt/format.h>

#include "CallCapture/AudioProcessScanning.h"
#include "CallCapture/RadarSettings.h"
#include "CallCapture/SystemAudioTapping.h"
#include "CallPipeline/CallMoments.h"
#include "CaptureKit/MicCaptureError.h"
#include "CorvelleApp/Overlays/LiveTranscriptOverlay.h"
#include "CorvelleUI/Calls/LiveCallRules.h"
#include "CorvelleUI/Calls/LiveNoteModel.h"
#include "CorvelleUI/Calls/LiveTranscriptListModel.h"
#include "Store/ModeStore.h"
#include "Store/RecordingStore.h"
#include "Support/Log.h"
#include "Support/Text.h"
#include "Support/Uuid.h"

namespace CorvelleApp {

using AppCore::Recording;
using CallPipeline::CallProcessor;
using Support::weakly;
using Progress = CallProcessor::Progress;

namespace {

constexpr const char* tapDeniedNotice
    = "System audio permission needed \u2014 check that PulseAudio or PipeWire is running and lets Corvelle record";
constexpr const char* startFailedNotice = "Couldn't start recording \u2014 try again";
constexpr const char* noRecorderNotice = "System audio recording isn't available on this system";
constexpr const char* processingFailedNotice = "Processing failed \u2014 open the call to retry";
constexpr const char* reanalyzeFailedNotice = "Reanalyze failed \u2014 try again";

std::string describe(const std::exception& error)
{
    return error.what();
}

// A call edit whose row could not be read: nothing was written.
struct RowUnread : std::runtime_error {
    using std::runtime_error::runtime_error;
};

bool flagIn(Store::ModeStore& flags, const std::string& key)
{
    try {
        return flags.isFlagSet(key);
    } catch (...) {
        // A flag that cannot be read counts as unset: only a prompt or an auto-open hangs on it.
        return false;
    }
}

} // namespace

std::shared_ptr<CallRoad> CallRoad::create(Dependencies dependencies)
{
    return std::shared_ptr<CallRoad>(new CallRoad(std::move(dependencies)));
}

CallRoad::CallRoad(Dependencies dependencies)
    : dependencies_(std::move(dependencies))
{
    if (!dependencies_.now)
        dependencies_.now = [] { return Support::Date::now(); };
    if (!dependencies_.calls)
        dependencies_.calls = std::make_shared<CorvelleUI::CallsViewModel>();
    if (!dependencies_.executor)
        dependencies_.executor = dependencies_.live.executor;
    if (!dependencies_.mainQueue)
        dependencies_.mainQueue = dependencies_.live.mainQueue;
    if (!dependencies_.executor || !dependencies_.mainQueue)
        throw std::invalid_argument("CallRoad needs an executor and a main queue");
    // One lane for the road's store work: a call's edits land in the order they were made.
    storeFlow_.emplace(std::make_shared<Support::SerialExecutor>(dependencies_.executor), dependencies_.mainQueue);
}

bool CallRoad::isRecording() const
{
    return dependencies_.recorder && dependencies_.recorder->isRecording();
}

bool CallRoad::flagSet(const std::string& key) const
{
    return dependencies_.flags && flagIn(*dependencies_.flags, key);
}

void CallRoad::setFlag(const std::string& key, bool on)
{
    if (!dependencies_.flags)
        return;
    lastWrite_ = storeFlow_->attempt(
        weak_from_this(),
        [flags = dependencies_.flags, key, on](std::stop_token) {
            if (on)
                flags->setFlag(key);
            else
                flags->clearFlag(key);
        },
        [](CallRoad&) {},
        [key](CallRoad&, const std::exception& error) {
            Support::Log::error("Corvelle calls: flag {} not saved: {}", key, error.what());
        });
}

void CallRoad::toggleCallRecording(const std::optional<CallCapture::KnownCallApp>& app)
{
    if (!dependencies_.recorder) {
        if (dependencies_.surfaces.needsYou)
            dependencies_.surfaces.needsYou();
        dependencies_.calls->status()->setFailed(noRecorderNotice, std::nullopt);
        return;
    }
    if (dependencies_.recorder->isRecording())
        stopCall();
    else
        startCall(app);
}

void CallRoad::startCall(const std::optional<CallCapture::KnownCallApp>& app)
{
    auto& surfaces = dependencies_.surfaces;
    if (!dependencies_.recorder)
        return;
    if (surfaces.dismissCallBalloons)
        surfaces.dismissCallBalloons();
    const auto callID = Support::Uuid::random().string();

    std::optional<std::string> appTarget;
    auto target = app;
    if (!target && dependencies_.radarCallApp)
        target = dependencies_.radarCallApp();
    if (dependencies_.tap) {
        std::optional<std::vector<std::uint32_t>> scope;
        if (target && dependencies_.scanner) {
            const auto ids = CallCapture::KnownCallApps::familyObjectIDs(*target, dependencies_.scanner->scan());
            if (!ids.empty()) {
                scope = ids;
                appTarget = target->bundleID;
            }
        }
        dependencies_.tap->setScope(scope);
    }

    // Without a live session both recorder sinks stay empty and no audio guard runs.
    dependencies_.recorder->micLiveSink = nullptr;
    dependencies_.recorder->systemLiveSink = nullptr;
    auto session
        = dependencies_.live.makeSession && dependencies_.live.overlay ? dependencies_.live.makeSession() : nullptr;
    if (session) {
        // Each chunk's level and time go to the guards on the main queue, the chunk to its side.
        const auto installedAt = std::chrono::steady_clock::now();
        const std::weak_ptr<CallRoad> weak = weak_from_this();
        const auto levelSink = [weak, installedAt, mainQueue = dependencies_.live.mainQueue](
                                   CallPipeline::LiveCallSession::Sink sink,
                                   void (CallRoad::*handler)(double, double)) {
            return [installedAt, mainQueue, sink, handle = weakly(weak, handler)](const CaptureKit::Bytes& pcm16) {
                const double level = CallCapture::SystemAudioWatchdog::chunkEnergy(pcm16);
                const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - installedAt).count();
                if (mainQueue)
                    mainQueue->post([handle, level, t] { handle(level, t); });
                sink(pcm16);
            };
        };
        dependencies_.recorder->micLiveSink = levelSink(session->micSink(), &CallRoad::handleMicLevel);
        dependencies_.recorder->systemLiveSink = levelSink(session->themSink(), &CallRoad::handleSystemLevel);
    }
    try {
        try {
            dependencies_.recorder->start(callID);
        } catch (...) {
            if (!appTarget)
                throw;
            Support::Log::info("radar: scoped tap failed \u2014 falling back to global");
            dependencies_.tap->setScope(std::nullopt);
            appTarget.reset();
            dependencies_.recorder->start(callID);
        }
    } catch (...) {
        // A failed start leaves nothing of the live call behind.
        dependencies_.recorder->micLiveSink = nullptr;
        dependencies_.recorder->systemLiveSink = nullptr;
        if (surfaces.refreshAssistantViews)
            surfaces.refreshAssistantViews();
        reportStartFailure(std::current_exception());
        return;
    }

    const auto startedAt = dependencies_.now();
    currentCallID_ = callID;
    currentCallAppTarget_ = appTarget;
    currentRecordedAtWallMs_ = startedAt.secondsSince1970() * 1000;
    setFlag(grantedFlag, true);
    setFlag(deniedFlag, false);
    if (surfaces.setCallActive)
        surfaces.setCallActive(true);

    lastWrite_ = storeFlow_->attempt(
        weak_from_this(),
        [store = dependencies_.store, row = Recording {
                                          .id = callID,
                                          .kind = Recording::Kind::call,
                                          .audioRef = (dependencies_.callsFolder / callID).string(),
                                          .transcript = "",
                                          .durationSeconds = 0,
                                          .createdAt = startedAt,
                                          .appTarget = appTarget,
                                          .updatedAt = startedAt,
                                      }](std::stop_token) { store->saveRecording(row); },
        [](CallRoad&) {},
        [](CallRoad&, const std::exception& error) {
            Support::Log::error("Corvelle call row-at-start upsert failed: {}", describe(error));
        });

    auto& notepad = dependencies_.notepad;
    if (session) {
        // The live-call panel takes the notes: no call notepad.
        startLive(std::move(session), callID);
    } else {
        if (surfaces.callStartedWithoutLive)
            surfaces.callStartedWithoutLive();
        if (notepad.flushSave)
            notepad.flushSave();
        if (notepad.bindSave)
            notepad.bindSave(weakly(weak_from_this(),
                [callID](CallRoad& road, const std::string& text) { road.saveCallNotes(text, callID); }));
        if (notepad.setText)
            notepad.setText("");
        if (!flagSet(autoOpenDisabledFlag))
            openCallSurface(SurfaceRequest::callStart);
    }

    callSeconds_ = 0;
    callPaused_ = false;
    pauseStartedAt_.reset();
    if (surfaces.setBarSeconds)
        surfaces.setBarSeconds(0);
    if (surfaces.setBarPaused)
        surfaces.setBarPaused(false);
    dependencies_.calls->status()->setRecording(0, callID);
    if (stopClock_)
        stopClock_();
    stopClock_ = nullptr;
    if (dependencies_.everySecond)
        stopClock_ = dependencies_.everySecond(weakly(weak_from_this(), [](CallRoad& road) { road.callTimerTick(); }));
}

void CallRoad::reportStartFailure(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const CallCapture::TapError& error) {
        Support::Log::error("Corvelle call recording failed to start (tap denied): {}", describe(error));
        dependencies_.calls->status()->setFailed(tapDeniedNotice, std::nullopt);
        setFlag(deniedFlag, true);
        // The last outcome wins: a refused start is no longer a granted one.
        setFlag(grantedFlag, false);
    } catch (const CaptureKit::MicCaptureError& error) {
        Support::Log::error("Corvelle call recording failed to start: mic err={}", describe(error));
        const std::string text(CaptureKit::MicCaptureError::couldNotGrabMicrophone);
        dependencies_.calls->status()->setFailed(text, std::nullopt);
        if (dependencies_.surfaces.guardianNotice)
            dependencies_.surfaces.guardianNotice(text, "mic.slash");
    } catch (const std::exception& error) {
        Support::Log::error("Corvelle call recording failed to start: {}", describe(error));
        dependencies_.calls->status()->setFailed(startFailedNotice, std::nullopt);
    } catch (...) {
        Support::Log::error("Corvelle call recording failed to start: unknown error");
        dependencies_.calls->status()->setFailed(startFailedNotice, std::nullopt);
    }
    if (dependencies_.surfaces.needsYou)
        dependencies_.surfaces.needsYou();
}

void CallRoad::stopCall()
{
    if (!dependencies_.recorder || !currentCallID_)
        return;
    auto& surfaces = dependencies_.surfaces;
    if (!liveSession_ && dependencies_.notepad.flushSave)
        dependencies_.notepad.flushSave();
    endPause();
    if (stopClock_)
        stopClock_();
    stopClock_ = nullptr;
    const auto tracks = dependencies_.recorder->stop();
    dependencies_.recorder->micLiveSink = nullptr;
    dependencies_.recorder->systemLiveSink = nullptr;
    const auto recordedAtWallMs = std::exchange(currentRecordedAtWallMs_, std::nullopt);
    const bool wasLive = liveSession_ != nullptr;
    if (surfaces.refreshAssistantViews)
        surfaces.refreshAssistantViews();
    const auto callID = *std::exchange(currentCallID_, std::nullopt);
    const auto appTarget = std::exchange(currentCallAppTarget_, std::nullopt);
    if (!wasLive && dependencies_.notepad.close)
        dependencies_.notepad.close();
    if (surfaces.recordingStopped)
        surfaces.recordingStopped();
    if (surfaces.setCallActive)
        surfaces.setCallActive(false);
    if (surfaces.fire)
        surfaces.fire("meetingEnd");
    dependencies_.calls->status()->setProcessing("Transcribing\u2026");
    if (wasLive) {
        stopLive(tracks, callID, appTarget, recordedAtWallMs);
        return;
    }
    if (surfaces.callStoppedWithoutLive)
        surfaces.callStoppedWithoutLive(callID);
    startAfterCallProcessing(tracks, "", callID, appTarget);
}

void CallRoad::stopForQuit()
{
    if (!dependencies_.recorder || !dependencies_.recorder->isRecording())
        return;
    if (dependencies_.notepad.flushSave)
        dependencies_.notepad.flushSave();
    if (stopClock_)
        stopClock_();
    stopClock_ = nullptr;
    const auto tracks = dependencies_.recorder->stop();
    Support::Log::info("Corvelle call stopped at quit: {:.1f}s kept for processing", tracks.duration);
    if (liveSession_) {
        // The notes are kept and the transcribers stopped, not finished, so quitting waits for nothing.
        dependencies_.live.overlay->flushNotes();
        if (currentCallID_ && liveEngine_ && !liveEngine_->noteText().empty())
            saveLiveNotes(liveEngine_->noteText(), *currentCallID_);
        openQuestionSub_.cancel();
        std::exchange(liveSession_, nullptr)->stop();
        liveEngine_.reset();
        dependencies_.live.overlay->closePanel();
    }
    // The row at start holds the folder and no recap, so the call is offered for processing at
    // the next start; a duration saved now spares reading the tracks then.
    if (currentCallID_)
        editRow(
            *currentCallID_, "stopForQuit", [duration = tracks.duration](Recording& row) { row.durationSeconds = duration; },
            [](CallRoad&, const std::exception& error) {
                Support::Log::error("Corvelle call duration save at quit failed: {}", describe(error));
            });
    currentCallID_.reset();
    currentCallAppTarget_.reset();
}

std::function<void()> CallRoad::waitForWrites() const
{
    return [last = lastWrite_] { last.wait(); };
}

void CallRoad::startAfterCallProcessing(const CallCapture::CallTracks& tracks, const std::string& liveNotesText,
    const std::string& callID, const std::optional<std::string>& appTarget,
    const std::optional<std::string>& liveTranscript)
{
    if (!Support::Text::trimmed(liveNotesText).empty())
        saveLiveNotes(liveNotesText, callID);
    if (!dependencies_.processor)
        return;
    // The processing reads and rewrites the row: it starts once the call's own edits have landed.
    const auto process = [tracks, callID, appTarget, liveTranscript](CallRoad& road) {
        road.dependencies_.processor->process(callID, tracks, appTarget, liveTranscript, road.progressFor(callID),
            weakly(road.weak_from_this(), [callID](CallRoad& self, const CallPipeline::SpokenTracks& spoken) {
                self.spokenTracks_.insert_or_assign(callID, spoken);
            }));
    };
    lastWrite_ = storeFlow_->attempt(
        weak_from_this(), [](std::stop_token) {}, process, [process](CallRoad& road, const std::exception&) {
            process(road);
        });
}

void CallRoad::startLive(std::shared_ptr<CallPipeline::LiveCallSession> session, const std::string& callID)
{
    auto& live = dependencies_.live;
    audioWatchdog_.emplace(60, 200, 20);
    micSilence_.emplace(60, 200, 15, 3);
    liveSession_ = std::move(session);
    liveSession_->start(live.languageHint ? live.languageHint() : std::nullopt, 16000);
    liveEngine_ = CallPipeline::LiveInsightsEngine::create(
        liveSession_->transcript(), live.summarize, live.clock, live.mainQueue, live.executor);
    liveLines_ = std::make_shared<CorvelleUI::LiveTranscriptListModel>(liveSession_->transcript());
    liveNote_ = std::make_shared<CorvelleUI::LiveNoteModel>(liveEngine_);
    auto& overlay = *live.overlay;
    const std::weak_ptr<CallRoad> weak = weak_from_this();
    if (live.refreshLenses)
        live.refreshLenses();
    overlay.lenses = live.lenses;
    overlay.onNotesSave = weakly(
        weak, [callID](CallRoad& road, const QString& text) { road.saveCallNotes(text.toStdString(), callID); });
    overlay.onStopRequested = weakly(weak_from_this(), [](CallRoad& road) { road.stopCall(); });
    overlay.onPauseToggled = weakly(weak_from_this(), [](CallRoad& road) { road.togglePause(); });
    overlay.onLensPicked = weakly(weak, [callID](CallRoad& road, std::optional<QString> id) {
        road.saveCallLens(id ? id->toStdString() : std::string(), callID);
    });
    // The moment, then a fresh note.
    overlay.onNoteNow = weakly(weak_from_this(), [](CallRoad& road) {
        road.markCallMoment();
        if (road.liveEngine_)
            road.liveEngine_->runNow();
    });
    overlay.onEnhanceNotes = [enhance = live.enhanceNotes, executor = live.executor, mainQueue = live.mainQueue](
                                 const QString& text, std::function<void(std::optional<QString>)> done) {
        if (!enhance) {
            done(std::nullopt);
            return;
        }
        Support::AsyncFlow(executor, mainQueue)
            .run(
                [enhance, notes = text.toStdString()](std::stop_token stop) -> std::optional<std::string> {
                    try {
                        return enhance(notes, stop);
                    } catch (const std::exception& error) {
                        Support::Log::error("Corvelle live notes enhance failed: {}", describe(error));
                        return std::nullopt;
                    }
                },
                [done](std::optional<std::string> result) {
                    done(result ? std::optional(QString::fromStdString(*result)) : std::nullopt);
                });
    };
    liveAsk_ = live.askViewModel ? live.askViewModel() : nullptr;
    overlay.show(liveLines_, "", liveNote_, liveAsk_);
    if (dependencies_.surfaces.liveCallStarted)
        dependencies_.surfaces.liveCallStarted();
    // Each open question goes to the ask chip with its token; the engine publishes on the main queue.
    openQuestionSub_ = liveEngine_->openQuestion().subscribe(
        [weak, engine = std::weak_ptr<CallPipeline::LiveInsightsEngine>(liveEngine_)](bool openQuestion) {
            const auto self = weak.lock();
            const auto strong = engine.lock();
            if (!self || !strong || self->liveEngine_ != strong || !self->dependencies_.surfaces.offerAsk)
                return;
            const auto& overlay = self->dependencies_.live.overlay;
            self->dependencies_.surfaces.offerAsk(
                openQuestion, strong->openQuestionToken(), overlay->isExpanded(), [weak] {
                    if (const auto road = weak.lock(); road && road->liveSession_) {
                        auto& overlay = *road->dependencies_.live.overlay;
                        if (overlay.selection())
                            overlay.selection()->setTab(CorvelleUI::LiveCallTab::ask);
                        overlay.expand();
                    }
                });
        });
}

void CallRoad::stopLive(const CallCapture::CallTracks& tracks, const std::string& callID,
    const std::optional<std::string>& appTarget, std::optional<double> recordedAtWallMs)
{
    auto& live = dependencies_.live;
    live.overlay->flushNotes();
    const std::string noteText = liveEngine_ ? liveEngine_->noteText() : std::string();
    live.overlay->closePanel();
    openQuestionSub_.cancel();
    auto session = std::exchange(liveSession_, nullptr);
    auto engine = std::exchange(liveEngine_, nullptr);
    audioWatchdog_.reset();
    micSilence_.reset();
    if (dependencies_.surfaces.dismissGuardianNotice)
        dependencies_.surfaces.dismissGuardianNotice();
    if (engine)
        engine->reset();
    liveLines_.reset();
    liveNote_.reset();
    liveAsk_.reset();
    // The transcribers finish off the UI thread; the fold reads the transcript behind their last reports.
    Support::AsyncFlow(live.executor, live.mainQueue)
        .runWeakly(
            weak_from_this(),
            [session, tracks](std::stop_token) {
                const double voiced = CallPipeline::CallProcessor::voicedSeconds(tracks);
                session->finish();
                return voiced;
            },
            [session, tracks, callID, appTarget, noteText, recordedAtWallMs](CallRoad& road, double voiced) {
                auto& transcript = *session->transcript();
                transcript.foldInterimIntoLastLine();
                std::optional<std::string> liveText;
                if (CallPipeline::CallProcessor::canUseLiveTranscript(
                        tracks.duration, voiced, transcript.lastFinalMs(), transcript.finalWordCount()))
                    liveText = transcript.formattedText();
                Support::Log::info("Corvelle live call: transcript {}", liveText ? "kept" : "left for the tracks");
                // The channel's hand-off runs beside the processing: nothing of it waits for the other.
                // A blank live text is no transcript: the processing transcribes the tracks.
                const bool kept = liveText && !Support::Text::trimmed(*liveText).empty();
                if (recordedAtWallMs && road.dependencies_.surfaces.liveCallFinished)
                    road.dependencies_.surfaces.liveCallFinished(
                        transcript, *recordedAtWallMs, tracks.duration, callID, kept);
                road.startAfterCallProcessing(tracks, noteText, callID, appTarget, liveText);
            });
}

std::function<void(const Progress&)> CallRoad::progressFor(const std::string& callID)
{
    return weakly(weak_from_this(),
        [callID](CallRoad& road, const Progress& progress) { road.handleCallProgress(progress, callID); });
}

void CallRoad::callTimerTick()
{
    if (callPaused_)
        return;
    ++callSeconds_;
    dependencies_.calls->status()->setRecording(callSeconds_);
    if (liveSession_) {
        const auto& selection = dependencies_.live.overlay->selection();
        if (selection) {
            selection->setRecordingSeconds(callSeconds_);
            selection->setAudioWatchdogFired(audioWatchdog_ && audioWatchdog_->hasFired());
            selection->setLiveCoverageBelowFloor(CorvelleUI::LiveCallRules::liveCoverageBelowFloor(
                callSeconds_, true, liveSession_->transcript()->lastFinalMs()));
        }
        // The Ask tab's banner keeps the call's time.
        if (liveAsk_)
            QMetaObject::invokeMethod(liveAsk_.get(), "liveLabelChanged", Qt::DirectConnection);
    }
    if (dependencies_.surfaces.setBarSeconds)
        dependencies_.surfaces.setBarSeconds(callSeconds_);
}

void CallRoad::togglePause()
{
    if (!isRecording())
        return;
    if (callPaused_) {
        endPause();
        return;
    }
    callPaused_ = true;
    pauseStartedAtSeconds_ = callSeconds_;
    pauseStartedAt_ = dependencies_.now();
    dependencies_.recorder->setPaused(true);
    if (dependencies_.surfaces.setBarPaused)
        dependencies_.surfaces.setBarPaused(true);
    if (liveSession_ && dependencies_.live.overlay->selection())
        dependencies_.live.overlay->selection()->setPaused(true);
}

void CallRoad::endPause()
{
    if (!callPaused_)
        return;
    callPaused_ = false;
    const auto length = pauseStartedAt_ ? std::round(dependencies_.now().secondsSince(*pauseStartedAt_)) : 0.0;
    pauseStartedAt_.reset();
    Support::Log::debug("Corvelle call pause ended: {}s from second {}", length, pauseStartedAtSeconds_);
    if (dependencies_.recorder)
        dependencies_.recorder->setPaused(false);
    if (dependencies_.surfaces.setBarPaused)
        dependencies_.surfaces.setBarPaused(false);
    if (liveSession_) {
        if (audioWatchdog_)
            audioWatchdog_->resetRun();
        if (micSilence_)
            micSilence_->resetRun();
        if (dependencies_.live.overlay->selection())
            dependencies_.live.overlay->selection()->setPaused(false);
        liveSession_->transcript()->appendMarker(CallPipeline::LiveTranscript::pauseMarkerText(
            pauseStartedAtSeconds_, pauseStartedAtSeconds_ + static_cast<std::int64_t>(length)));
    }
}

void CallRoad::handleGhostDoubleClick()
{
    if (!dependencies_.surfaces.recordAction)
        return;
    const auto radarApp = dependencies_.radarCallApp ? dependencies_.radarCallApp() : std::nullopt;
    dependencies_.surfaces.recordAction(isRecording(), radarApp ? std::optional(radarApp->displayName) : std::nullopt,
        // The start goes to the application the radar sees when the user confirms.
        weakly(weak_from_this(),
            [](CallRoad& road) {
                road.toggleCallRecording(
                    road.dependencies_.radarCallApp ? road.dependencies_.radarCallApp() : std::nullopt);
            }),
        weakly(weak_from_this(), [](CallRoad& road) {
            if (road.isRecording())
                road.toggleCallRecording(std::nullopt);
        }));
}

void CallRoad::showStopConfirmation()
{
    if (dependencies_.surfaces.showStopConfirmation)
        dependencies_.surfaces.showStopConfirmation(weakly(weak_from_this(), [](CallRoad& road) {
            if (road.isRecording())
                road.toggleCallRecording(std::nullopt);
        }));
}

void CallRoad::toggleRecordingFromMenu()
{
    toggleCallRecording(std::nullopt);
}

std::optional<std::string> CallRoad::currentCallAppName() const
{
    const auto app = dependencies_.radarCallApp ? dependencies_.radarCallApp() : std::nullopt;
    return app ? std::optional(app->displayName) : std::nullopt;
}

// A guard's verdict is shown only while recording with the ghost on screen; a verdict that finds
// neither is spent, since the guard fires once per call.
bool CallRoad::canShowGuardNotice() const
{
    if (!isRecording())
        return false;
    return !dependencies_.surfaces.ghostOnScreen || dependencies_.surfaces.ghostOnScreen();
}

void CallRoad::handleMicLevel(double level, double t)
{
    if (audioWatchdog_)
        audioWatchdog_->micChunk(level, t);
    if (!micSilence_)
        return;
    const auto verdict = micSilence_->micChunk(level, t);
    if (verdict == CallCapture::MicSilenceDetector::Verdict::recovered) {
        if (dependencies_.surfaces.dismissGuardianNotice)
            dependencies_.surfaces.dismissGuardianNotice();
    } else if (verdict == CallCapture::MicSilenceDetector::Verdict::fire && canShowGuardNotice()) {
        if (dependencies_.surfaces.guardianNotice)
            dependencies_.surfaces.guardianNotice(micSilentNotice, "mic.slash");
    }
}

void CallRoad::handleSystemLevel(double level, double t)
{
    if (audioWatchdog_) {
        const auto verdict = audioWatchdog_->systemChunk(level, t);
        if (verdict == CallCapture::SystemAudioWatchdog::Verdict::recovered) {
            if (dependencies_.surfaces.dismissGuardianNotice)
                dependencies_.surfaces.dismissGuardianNotice();
        } else if (verdict == CallCapture::SystemAudioWatchdog::Verdict::fire && canShowGuardNotice()) {
            if (dependencies_.surfaces.guardianNotice)
                dependencies_.surfaces.guardianNotice(systemSilentNotice, "speaker.slash");
        }
    }
    if (micSilence_)
        micSilence_->systemChunk(level, t);
}

bool CallRoad::openCallSurface(SurfaceRequest request)
{
    // During a live call: the panel, on the tab the request asks for, expanded.
    if (liveSession_) {
        auto& overlay = *dependencies_.live.overlay;
        const auto& selection = overlay.selection();
        switch (request) {
        case SurfaceRequest::notesTap:
            if (selection)
                selection->setTab(CorvelleUI::LiveCallTab::mynotes);
            break;
        case SurfaceRequest::assistantHotkey:
        case SurfaceRequest::tripleClick:
        case SurfaceRequest::talkMenu:
            if (selection)
                selection->setTab(CorvelleUI::LiveCallTab::ask);
            break;
        case SurfaceRequest::barTap:
        case SurfaceRequest::callStart:
            break;
        }
        overlay.expand();
        return true;
    }
    // Without a live session: the notepad at the ghost, or the assistant overlay.
    switch (request) {
    case SurfaceRequest::notesTap:
    case SurfaceRequest::callStart:
        if (dependencies_.notepad.showAtGhost)
            dependencies_.notepad.showAtGhost();
        return true;
    case SurfaceRequest::assistantHotkey:
    case SurfaceRequest::tripleClick:
        if (dependencies_.surfaces.toggleAssistant)
            dependencies_.surfaces.toggleAssistant();
        return true;
    case SurfaceRequest::talkMenu:
        if (dependencies_.surfaces.openAssistant)
            dependencies_.surfaces.openAssistant();
        return true;
    case SurfaceRequest::barTap:
        return false;
    }
    return true;
}

CallCapture::RadarPrefs CallRoad::radarPrefs() const
{
    auto prefs = radarSettings(dependencies_.flags);
    const auto live = radarLiveState();
    prefs.isRecording = live.isRecording;
    prefs.isDictating = live.isDictating;
    return prefs;
}

CallCapture::RadarPrefs CallRoad::radarSettings(const std::shared_ptr<Store::ModeStore>& flags)
{
    if (!flags)
        return CallCapture::RadarPrefs { .enabled = false };
    return CallCapture::RadarSettings::resolvePrefs(
        [&flags](const std::string& key) { return flagIn(*flags, key); }, false);
}

CallCapture::CallRadar::LiveState CallRoad::radarLiveState() const
{
    return { .isRecording = isRecording(), .isDictating = dependencies_.isDictating && dependencies_.isDictating() };
}

void CallRoad::handleCallPrompt(const CallCapture::KnownCallApp& app)
{
    if (!dependencies_.surfaces.callNoticed)
        return;
    // Its Record opens the live-call panel, whose view is compiled meanwhile.
    if (dependencies_.live.overlay)
        dependencies_.live.overlay->prepare();
    dependencies_.surfaces.callNoticed(
        app, weakly(weak_from_this(), [app](CallRoad& road) { road.toggleCallRecording(app); }));
}

void CallRoad::handleCallEnded()
{
    if (dependencies_.surfaces.dismissCallPrompt)
        dependencies_.surfaces.dismissCallPrompt();
}

void CallRoad::disableCallNotesAutoOpen()
{
    if (isRecording())
        setFlag(autoOpenDisabledFlag, true);
}

void CallRoad::editRow(const std::string& callID, const char* member, std::function<void(Recording&)> edit,
    std::function<void(CallRoad&, const std::exception&)> saveFailed, std::function<void(CallRoad&)> saved)
{
    // The placeholder's fields are what the UI thread knows now; the read and the write run on
    // the road's lane, after every edit asked for before this one.
    auto placeholder = Recording {
        .id = callID,
        .kind = Recording::Kind::call,
        .audioRef = (dependencies_.callsFolder / callID).string(),
        .transcript = "",
        .durationSeconds = 0,
        .createdAt = dependencies_.now(),
        .appTarget = currentCallAppTarget_,
    };
    lastWrite_ = storeFlow_->attempt(
        weak_from_this(),
        [store = dependencies_.store, callID, member, placeholder = std::move(placeholder), edit = std::move(edit)](
            std::stop_token) {
            std::optional<Recording> row;
            try {
                row = store->recording(callID);
            } catch (const std::exception& error) {
                Support::Log::error("Corvelle {} read failed \u2014 write dropped: {}", member, describe(error));
                throw RowUnread(error.what());
            }
            if (!row)
                row = placeholder;
            edit(*row);
            row->updatedAt = placeholder.createdAt;
            store->saveRecording(*row);
        },
        [saved = std::move(saved)](CallRoad& road) {
            if (saved)
                saved(road);
        },
        std::move(saveFailed));
}

void CallRoad::keepUnsaved(const std::string& text, const std::string& notice) const
{
    if (dependencies_.surfaces.unsaved)
        dependencies_.surfaces.unsaved(text, notice);
}

void CallRoad::saveCallNotes(const std::string& text, const std::string& callID)
{
    if (currentCallID_ != callID)
        return;
    editRow(
        callID, "saveCallNotes",
        [notes = text.empty() ? std::nullopt : std::optional(text)](Recording& row) { row.notes = notes; },
        [text](CallRoad& road, const std::exception& error) {
            // Every failed save keeps the newest text; the notice comes once until a save works.
            road.keepUnsaved(text, road.callNotesSaveFailureLogged_ ? "" : callNotesUnsavedNotice);
            if (!road.callNotesSaveFailureLogged_)
                Support::Log::error("Corvelle call notes save failed: {}", describe(error));
            road.callNotesSaveFailureLogged_ = true;
        },
        [](CallRoad& road) { road.callNotesSaveFailureLogged_ = false; });
}

void CallRoad::saveCallLens(const std::string& lensID, const std::string& callID)
{
    if (currentCallID_ != callID)
        return;
    editRow(
        callID, "saveCallLens", [lensID](Recording& row) { row.lensID = lensID; },
        [](CallRoad& road, const std::exception& error) {
            Support::Log::error("Corvelle call lens save failed: {}", describe(error));
            road.keepUnsaved("", lensUnsavedNotice);
        });
}

void CallRoad::saveLiveNotes(const std::string& text, const std::string& callID)
{
    editRow(
        callID, "saveLiveNotes",
        [notes = text.empty() ? std::nullopt : std::optional(text)](Recording& row) { row.liveNotes = notes; },
        [text](CallRoad& road, const std::exception& error) {
            Support::Log::error("Corvelle live notes save failed: {}", describe(error));
            road.keepUnsaved(text, liveNotesUnsavedNotice);
        });
}

bool CallRoad::markCallMoment()
{
    if (!currentCallID_)
        return false;
    const int seconds = callSeconds_;
    const auto moment = static_cast<std::int64_t>(seconds) * 1000;
    const auto perkUp = [](CallRoad& road) {
        if (road.dependencies_.surfaces.fire)
            road.dependencies_.surfaces.fire("perkUp");
    };
    editRow(
        *currentCallID_, "markCallMoment",
        [moment](Recording& row) { row.highlights = CallPipeline::CallMoments::add(moment, row.highlights); },
        [seconds, perkUp](CallRoad& road, const std::exception& error) {
            Support::Log::error("Corvelle call moment save failed: {}", describe(error));
            road.keepUnsaved(fmt::format("Moment at {:02d}:{:02d}", seconds / 60, seconds % 60), momentUnsavedNotice);
            // The moment was taken: only its save failed.
            if (!dynamic_cast<const RowUnread*>(&error))
                perkUp(road);
        },
        perkUp);
    return true;
}

void CallRoad::handleCallProgress(const Progress& progress, const std::string& callID)
{
    auto& calls = *dependencies_.calls;
    switch (progress.kind) {
    case Progress::Kind::transcribing:
        calls.status()->setProcessing(fmt::format("Transcribing {}/{}\u2026", progress.done, progress.total));
        return;
    case Progress::Kind::summarizing:
        calls.status()->setProcessing("Writing the recap\u2026");
        return;
    case Progress::Kind::failed:
        spokenTracks_.erase(callID);
        calls.status()->setFailed(processingFailedNotice, callID);
        calls.reload();
        if (dependencies_.surfaces.callProcessed)
            dependencies_.surfaces.callProcessed(callID, false, {});
        return;
    case Progress::Kind::done:
        break;
    }
    calls.status()->setIdle(callID);
    calls.reload();
    const auto spoken = spokenTracks_.extract(callID);
    if (dependencies_.surfaces.callProcessed)
        dependencies_.surfaces.callProcessed(callID, true, spoken ? spoken.mapped() : CallPipeline::SpokenTracks {});
    if (dependencies_.surfaces.refreshPages)
        dependencies_.surfaces.refreshPages();
    if (!dependencies_.surfaces.recordMeeting)
        return;
    // The mission asks whether the call has a recap: the row is read off the UI thread.
    storeFlow_->runWeakly(
        weak_from_this(),
        [store = dependencies_.store, callID](std::stop_token) {
            try {
                const auto row = store->recording(callID);
                return row && row->summary && !row->summary->empty();
            } catch (const std::exception& error) {
                Support::Log::error("Corvelle calls: the finished call unread: {}", error.what());
                return false;
            }
        },
        [](CallRoad& road, bool hadRecap) {
            if (road.dependencies_.surfaces.recordMeeting)
                road.dependencies_.surfaces.recordMeeting(hadRecap);
        });
}

void CallRoad::retryCallProcessing(const std::string& callID)
{
    if (!dependencies_.processor)
        return;
    storeFlow_->runWeakly(
        weak_from_this(),
        [store = dependencies_.store, callID](std::stop_token) -> std::optional<Recording> {
            try {
                return store->recording(callID);
            } catch (const std::exception& error) {
                Support::Log::error("Corvelle calls: the call to retry unread: {}", error.what());
                return std::nullopt;
            }
        },
        [callID](CallRoad& road, std::optional<Recording> row) {
            if (!row)
                return;
            road.dependencies_.calls->status()->setProcessing("Retrying\u2026");
            road.dependencies_.processor->retranscribe(*row, road.progressFor(callID));
        });
}

namespace {

// The call to re-analyse with its new lens saved; none when it was not read or not saved.
struct CallRoadReanalysis {
    std::optional<Recording> row;
    std::optional<std::string> saveError;
};

} // namespace

void CallRoad::reanalyzeCall(const std::string& callID, const std::optional<std::string>& lensID)
{
    if (!dependencies_.processor)
        return;
    storeFlow_->runWeakly(
        weak_from_this(),
        [store = dependencies_.store, callID, lensID, now = dependencies_.now()](std::stop_token) {
            CallRoadReanalysis result;
            try {
                result.row = store->recording(callID);
            } catch (const std::exception& error) {
                Support::Log::error("Corvelle calls: the call to reanalyze unread: {}", error.what());
                return result;
            }
            if (!result.row)
                return result;
            result.row->lensID = lensID;
            result.row->updatedAt = now;
            try {
                store->saveRecording(*result.row);
            } catch (const std::exception& error) {
                result.saveError = describe(error);
            }
            return result;
        },
        [callID](CallRoad& road, CallRoadReanalysis result) {
            if (result.saveError) {
                Support::Log::error("Corvelle reanalyze lens save failed: {}", *result.saveError);
                return;
            }
            if (!result.row)
                return;
            road.dependencies_.calls->reload();
            road.dependencies_.calls->status()->setProcessing("Reanalyzing\u2026");
            road.dependencies_.processor->reanalyze(
                *result.row, weakly(road.weak_from_this(), [callID](CallRoad& self, const Progress& progress) {
                    self.handleReanalyzeProgress(progress, callID);
                }));
        });
}

void CallRoad::handleReanalyzeProgress(const Progress& progress, const std::string& callID)
{
    auto& calls = *dependencies_.calls;
    switch (progress.kind) {
    case Progress::Kind::transcribing:
        return;
    case Progress::Kind::summarizing:
        calls.status()->setProcessing("Reanalyzing\u2026");
        return;
    case Progress::Kind::failed:
        calls.status()->setFailed(reanalyzeFailedNotice, callID);
        calls.reload();
        return;
    case Progress::Kind::done:
        calls.status()->setIdle(callID);
        calls.reload();
        if (dependencies_.surfaces.refreshPages)
            dependencies_.surfaces.refreshPages();
        return;
    }
}

} // namespace CorvelleApp

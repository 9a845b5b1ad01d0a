#include "CorvelleApp/Calls/CallsArea.h"

#include <QTimer>

#include "AppCore/CharacterStateHub.h"
#include "AppCore/RoutingSignals.h"
#include "CallCapture/AudioProcessScanner.h"
#include "CallCapture/CallRadar.h"
#include "CallCapture/CallRecorder.h"
#include "CallPipeline/CallProcessor.h"
#include "CallPipeline/LiveCallSession.h"
#include "CallPipeline/SinglePromptChat.h"
#include "CaptureKit/MicCapture.h"
#include "CharacterKit/CharacterController.h"
#include "CorvelleApp/Calls/CallBalloons.h"
#include "CorvelleApp/Calls/CallRoad.h"
#include "CorvelleApp/Calls/CallsPageHooks.h"
#include "CorvelleApp/Companion/CompanionPanels.h"
#include "CorvelleUI/Hub/SpokenLanguage.h"
#include "CorvelleUI/Panels/CallNotepadPanel.h"
#include "CorvelleUI/Panels/NoticePanels.h"
#include "Platform/PulseAudioClientListing.h"
#include "Platform/PulseAudioDeviceSystem.h"
#include "Platform/PulseAudioEngineBuilder.h"
#include "Platform/PulseAudioSystemAudioTap.h"
#include "Store/CallLensStore.h"
#include "Store/RecordingStore.h"
#include "Store/ModeStore.h"
#include "Store/SettingsStore.h"
#include "Support/AsyncFlow.h"
#include "Support/Clock.h"
#include "Support/Log.h"
#include "Support/SerialQueue.h"
#include "Support/Text.h"
#include "VoiceClient/VoiceTransport.h"

#include <unistd.h>

namespace CorvelleApp {

std::function<std::optional<std::string>(const std::string&, std::stop_token)> CallsArea::singlePromptChat(
    std::shared_ptr<VoiceClient::ChatTransport> chat)
{
    // The one model callback that the notes expansion and the live insights share.
    return [chat = std::move(chat)](const std::string& prompt, std::stop_token stop) -> std::optional<std::string> {
        if (!chat)
            return std::nullopt;
        return CallPipeline::singlePromptChat(*chat, prompt, stop);
    };
}

CallRoad::Notepad CallsArea::notepadOver(const std::shared_ptr<CorvelleUI::CallNotepadPanel>& panel,
    std::function<std::optional<CharacterKit::Rect>()> ghostFrame)
{
    if (!panel)
        return {};
    const std::weak_ptr<CorvelleUI::CallNotepadPanel> weak = panel;
    return {
        .flushSave = Support::weakly(weak, &CorvelleUI::CallNotepadPanel::flushSave),
        .bindSave =
            [weak](std::function<void(const std::string&)> onSave) {
                if (const auto strong = weak.lock())
                    strong->onSave = std::move(onSave);
            },
        .setText = Support::weakly(weak, &CorvelleUI::CallNotepadPanel::setText),
        .close = Support::weakly(weak, &CorvelleUI::CallNotepadPanel::close),
        .showAtGhost =
            [weak, ghostFrame = std::move(ghostFrame)] {
                if (const auto strong = weak.lock())
                    strong->show(ghostFrame ? ghostFrame() : std::nullopt);
            },
    };
}

void CallsArea::followNotepadClose(CorvelleUI::CallNotepadPanel& panel, const std::shared_ptr<CallRoad>& road)
{
    panel.onCloseDuringRecording = Support::weakly(std::weak_ptr<CallRoad>(road), &CallRoad::disableCallNotesAutoOpen);
}

std::string CallsArea::callTranscription(bool mockTransport, const std::shared_ptr<Store::ModeStore>& flags)
{
    if (mockTransport)
        return "mock";
    try {
        if (flags && flags->isFlagSet(liveDisabledFlag))
            return "OpenAI batch only (live off)";
    } catch (const std::exception& error) {
        Support::Log::error(
            "Corvelle calls: the live-transcription flag is unread, taken as not set: {}", error.what());
    }
    return "OpenAI live+batch";
}

CallsArea::CallsArea(Dependencies dependencies)
{
    const auto callsFolder = dependencies.dataHome / "Corvelle" / "calls";
    const std::shared_ptr<Support::Clock> clock
        = dependencies.clock ? dependencies.clock : std::make_shared<Support::SystemClock>();
    auto mic = CaptureKit::MicCapture::create({
        .mode = CaptureKit::CaptureMode::call,
        .accumulate = false,
        .platform = CaptureKit::MicCapture::Platform::over(
            std::make_shared<Platform::PulseAudioDeviceSystem>(), Platform::PulseAudioEngineBuilder::factory()),
    });
    mic->setSelectedDeviceUID([settings = dependencies.settings]() -> std::optional<std::string> {
        if (!settings)
            return std::nullopt;
        try {
            return settings->setting("mic.preferred.uid");
        } catch (const std::exception&) {
            // An unreadable choice falls back to the default microphone.
            return std::nullopt;
        }
    });
    mic->setOnFallback(
        [mainQueue = dependencies.mainQueue, showNotice = dependencies.showNotice](const std::string& message) {
            mainQueue->post([showNotice, message] {
                if (showNotice)
                    showNotice(message, "mic.slash", nullptr);
            });
        });
    mic->setOnDeviceLost([] { Support::Log::info("Corvelle mic-notice path=device-lost surface=call"); });
    auto tap = std::make_shared<Platform::PulseAudioSystemAudioTap>();
    auto scanner = std::make_shared<CallCapture::AudioProcessScanner>(
        std::make_shared<Platform::PulseAudioClientListing>(), static_cast<std::uint32_t>(getpid()));
    recorder_ = std::make_shared<CallCapture::CallRecorder>(mic, tap, callsFolder);
    recorder_->onTrackStopped = [mainQueue = dependencies.mainQueue, showNotice = dependencies.showNotice](
                                    CallCapture::CallRecorder::TrackName track, const std::error_code&) {
        const bool isMic = track == CallCapture::CallRecorder::TrackName::mic;
        mainQueue->post([showNotice, isMic] {
            if (showNotice)
                showNotice(isMic ? CallRoad::micTrackStoppedNotice : CallRoad::systemTrackStoppedNotice,
                    isMic ? "mic.slash" : "speaker.slash", nullptr);
        });
    };

    CallPipeline::CallProcessor::Services services;
    services.store = dependencies.recordings;
    services.transport = dependencies.transport;
    // The language the user picked in the settings, read from the in-memory flags at each call.
    services.languageHint = [flags = dependencies.flags] { return CorvelleUI::SpokenLanguageStore { flags }.hint(); };
    services.lensProvider = [lenses = dependencies.lenses](const std::string& id) -> std::optional<AppCore::CallLens> {
        if (!lenses)
            return std::nullopt;
        try {
            for (auto& lens : lenses->lenses())
                if (lens.id == id)
                    return lens;
        } catch (const std::exception& error) {
            Support::Log::error("Corvelle calls: lenses unread: {}", error.what());
        }
        return std::nullopt;
    };
    services.notesExpander
        = singlePromptChat(std::dynamic_pointer_cast<VoiceClient::ChatTransport>(dependencies.transport));
    services.executor = dependencies.executor;
    services.mainQueue = dependencies.mainQueue;
    services.callsFolder = callsFolder;
    processor_ = CallPipeline::CallProcessor::make(std::move(services));
    Support::Log::info("Corvelle call STT: {}", callTranscription(dependencies.mockTransport, dependencies.flags));

    balloons_ = CallBalloons::beside(dependencies.panels, dependencies.flags, dependencies.executor);

    std::weak_ptr<CallBalloons> balloons = balloons_;
    std::weak_ptr<AppCore::CharacterStateHub> hub = dependencies.stateHub;
    std::weak_ptr<CharacterKit::CharacterController> character = dependencies.character;
    auto* clockHolder = &clock_;
    CallRoad::Dependencies road {
        .recorder = recorder_,
        .tap = tap,
        .scanner = scanner,
        .radarCallApp = [this] { return radar_ ? radar_->currentCallApp() : std::nullopt; },
        .flags = dependencies.flags,
        .store = dependencies.recordings,
        .processor = processor_,
        .calls = std::make_shared<CorvelleUI::CallsViewModel>(CorvelleUI::CallsViewModel::Services {
            .store = dependencies.recordings,
            .now = [clock] { return clock->now(); },
            .calendar = Support::Calendar::current(),
            .executor = dependencies.executor,
            .mainQueue = dependencies.mainQueue,
        }),
        .callsFolder = callsFolder,
        .now = [clock] { return clock->now(); },
        .everySecond =
            [clockHolder](std::function<void()> tick) {
                auto timer = std::make_unique<QTimer>();
                timer->setInterval(1000);
                QObject::connect(timer.get(), &QTimer::timeout, [tick] { tick(); });
                timer->start();
                *clockHolder = std::move(timer);
                return std::function<void()>([clockHolder] { clockHolder->reset(); });
            },
        .isDictating = dependencies.isDictating,
        .notepad = notepadOver(dependencies.callNotepad,
            [panels = std::weak_ptr<CompanionPanels>(dependencies.panels)]() -> std::optional<CharacterKit::Rect> {
                const auto strong = panels.lock();
                const auto anchor = strong ? strong->anchor() : std::nullopt;
                return anchor ? std::optional(anchor->frame) : std::nullopt;
            }),
        .surfaces = {
            .dismissCallBalloons =
                [balloons] {
                    if (const auto strong = balloons.lock()) {
                        strong->callPrompt()->dismiss();
                        strong->recordConfirm()->dismiss();
                        if (strong->dismissRecordForChannel)
                            strong->dismissRecordForChannel();
                    }
                },
            .recordingStopped =
                [balloons] {
                    if (const auto strong = balloons.lock()) {
                        strong->recordingStopped();
                        if (strong->channelCallStopped)
                            strong->channelCallStopped();
                    }
                },
            .recordAction =
                [balloons](bool recording, const std::optional<std::string>& appName, std::function<void()> start,
                    std::function<void()> stop) {
                    if (const auto strong = balloons.lock())
                        strong->recordAction(recording, appName, std::move(start), std::move(stop));
                },
            .showStopConfirmation =
                [balloons](std::function<void()> stop) {
                    if (const auto strong = balloons.lock())
                        strong->recordAction(true, std::nullopt, nullptr, std::move(stop));
                },
            .callNoticed =
                [balloons](const CallCapture::KnownCallApp& app, std::function<void()> record) {
                    if (const auto strong = balloons.lock())
                        strong->callNoticed(app, std::move(record));
                },
            .dismissCallPrompt =
                [balloons] {
                    if (const auto strong = balloons.lock())
                        strong->callPrompt()->dismiss();
                },
            .setCallActive =
                [hub, character, endPerch = dependencies.assistant.endPerch](bool on) {
                    // The ghost leaves the assistant's side for the call's bar.
                    if (on && endPerch)
                        endPerch();
                    if (const auto strong = character.lock())
                        strong->setCallRecordingActive(on);
                    if (const auto strong = hub.lock())
                        strong->setCallActive(on);
                },
            .setBarSeconds =
                Support::weakly(character, &CharacterKit::CharacterController::setRecordingSeconds),
            .setBarPaused =
                Support::weakly(character, &CharacterKit::CharacterController::setRecordingPaused),
            .needsYou =
                [hub] {
                    // The dictation claim: the next take, or a call that starts, ends the look.
                    if (const auto strong = hub.lock())
                        strong->render(AppCore::CharacterState(
                            AppCore::Activity::needsYou, AppCore::Mood::neutral, 0, 0));
                },
            .fire =
                [hub](const std::string& take) {
                    if (const auto strong = hub.lock())
                        strong->fire(AppCore::CharacterTrigger::take(take));
                },
            .guardianNotice =
                [showNotice = dependencies.showNotice](const std::string& text, const std::string& symbol) {
                    if (showNotice)
                        showNotice(text, symbol, nullptr);
                },
            .ghostOnScreen =
                [panels = std::weak_ptr<CompanionPanels>(dependencies.panels)] {
                    const auto strong = panels.lock();
                    return strong && strong->anchor().has_value();
                },
            .toggleAssistant = dependencies.assistant.toggle,
            .openAssistant = dependencies.assistant.open,
            .refreshAssistantViews = dependencies.assistant.refresh,
            .refreshPages = pagesRefresh(dependencies.recordings),
            .recordMeeting = dependencies.recordMeeting,
            .dismissGuardianNotice =
                [panels = std::weak_ptr<CompanionPanels>(dependencies.panels)] {
                    if (const auto strong = panels.lock(); strong && strong->guardian())
                        strong->guardian()->dismiss();
                },
            .unsaved =
                [panels = std::weak_ptr<CompanionPanels>(dependencies.panels), showNotice = dependencies.showNotice](
                    const std::string& text, const std::string& notice) {
                    if (const auto strong = panels.lock(); strong && !text.empty())
                        strong->showRecovery(text, CorvelleUI::DictationRecoveryViewModel::unsavedHeader);
                    if (showNotice && !notice.empty())
                        showNotice(notice, "doc.text", nullptr);
                },
            .liveCallStarted =
                [balloons] {
                    if (const auto strong = balloons.lock()) {
                        strong->recordingStarted();
                        if (strong->channelCallStarted)
                            strong->channelCallStarted();
                    }
                },
            .offerAsk =
                [balloons, answer = dependencies.assistant.answerOpenQuestion](bool openQuestion, std::int64_t token,
                    bool panelExpanded, std::function<void()> openAskTab) {
                    const auto strong = balloons.lock();
                    if (!strong)
                        return;
                    CallBalloons::AskTarget target { .overlayExpanded = panelExpanded };
                    if (answer)
                        target.openAskTab = [answer, openAskTab] { answer(openAskTab); };
                    strong->openQuestionPublished(openQuestion, token, std::move(target));
                },
            .liveCallFinished =
                [balloons](const CallPipeline::LiveTranscript& transcript, double recordedAtWallMs, double seconds,
                    const std::string& callID, bool liveTranscriptKept) {
                    const auto strong = balloons.lock();
                    if (strong && strong->channelCallFinished)
                        strong->channelCallFinished(transcript, recordedAtWallMs, seconds, callID, liveTranscriptKept);
                },
            .callStartedWithoutLive =
                [balloons] {
                    const auto strong = balloons.lock();
                    if (strong && strong->channelCallStartedWithoutLive)
                        strong->channelCallStartedWithoutLive();
                },
            .callStoppedWithoutLive =
                [balloons](const std::string& callID) {
                    const auto strong = balloons.lock();
                    if (strong && strong->channelCallStoppedWithoutLive)
                        strong->channelCallStoppedWithoutLive(callID);
                },
            .callProcessed =
                [balloons](const std::string& callID, bool saved, const CallPipeline::SpokenTracks& spoken) {
                    const auto strong = balloons.lock();
                    if (strong && strong->channelCallProcessed)
                        strong->channelCallProcessed(callID, saved, spoken);
                },
        },
    };
    if (dependencies.makeLiveTranscriber && dependencies.liveOverlay) {
        road.live.makeSession
            = [flags = dependencies.flags, make = dependencies.makeLiveTranscriber, mainQueue = dependencies.mainQueue,
                  executor = dependencies.executor]() -> std::shared_ptr<CallPipeline::LiveCallSession> {
            bool disabled = false;
            try {
                disabled = flags && flags->isFlagSet(liveDisabledFlag);
            } catch (...) {
                // A flag that cannot be read counts as not set.
                disabled = false;
            }
            if (disabled)
                return nullptr;
            auto first = make();
            if (!first)
                return nullptr;
            // The session asks twice, at once: the first transcriber made, then another.
            return std::make_shared<CallPipeline::LiveCallSession>(
                [&first, &make] { return first ? std::exchange(first, nullptr) : make(); }, mainQueue, executor);
        };
        road.live.summarize
            = singlePromptChat(std::dynamic_pointer_cast<VoiceClient::ChatTransport>(dependencies.transport));
        road.live.clock = clock;
        road.live.mainQueue = dependencies.mainQueue;
        road.live.executor = dependencies.executor;
        road.live.overlay = dependencies.liveOverlay;
        road.live.enhanceNotes = [transport = dependencies.transport](
                                     const std::string& notes, std::stop_token stop) -> std::optional<std::string> {
            if (!transport)
                return std::nullopt;
            auto text = Support::Text::trimmed(transport->enhanceNotes(notes, AppCore::RoutingSignals {}, stop));
            return text.empty() ? std::nullopt : std::optional(std::move(text));
        };
        road.live.askViewModel = dependencies.makeAskViewModel;
        road.live.languageHint
            = [flags = dependencies.flags] { return CorvelleUI::SpokenLanguageStore { flags }.hint(); };
        if (dependencies.lensCache) {
            // The cache holds nothing of the road: the road may keep it.
            road.live.lenses = [cache = dependencies.lensCache] {
                std::vector<CorvelleUI::LensChoice> choices;
                for (const auto& lens : cache->lenses())
                    choices.push_back({ lens.id, lens.name });
                return choices;
            };
            road.live.refreshLenses = [cache = dependencies.lensCache] { cache->refresh(); };
        }
    }
    road.executor = dependencies.executor;
    road.mainQueue = dependencies.mainQueue;
    road_ = CallRoad::create(std::move(road));
    if (dependencies.callNotepad)
        followNotepadClose(*dependencies.callNotepad, road_);

    std::weak_ptr<CallRoad> weakRoad = road_;
    // The scan and the settings' reads run on the executor: they hold the store, never the road.
    radar_ = std::make_shared<CallCapture::CallRadar>(
        scanner, [flags = dependencies.flags] { return CallRoad::radarSettings(flags); },
        [weakRoad] {
            const auto strong = weakRoad.lock();
            return strong ? strong->radarLiveState() : CallCapture::CallRadar::LiveState {};
        },
        [clock] { return clock->now(); }, 3.0, dependencies.mainQueue, dependencies.executor,
        std::make_shared<Support::SerialQueue>("com.corvelle.callradar", clock));
    radar_->onPrompt = Support::weakly(weakRoad, &CallRoad::handleCallPrompt);
    // The ghost's record gestures: a double click asks to start or stop, the bar's stop button
    // asks to stop, a tap on the head marks the moment.
    if (dependencies.character) {
        dependencies.character->onDoubleClick = Support::weakly(weakRoad, &CallRoad::handleGhostDoubleClick);
        dependencies.character->onStopTapped = Support::weakly(weakRoad, &CallRoad::showStopConfirmation);
        dependencies.character->onNotesTapped = [weakRoad] {
            if (const auto strong = weakRoad.lock())
                strong->openCallSurface(CallRoad::SurfaceRequest::notesTap);
        };
        dependencies.character->onBarBodyTapped = [weakRoad] {
            const auto strong = weakRoad.lock();
            return strong && strong->openCallSurface(CallRoad::SurfaceRequest::barTap);
        };
        dependencies.character->onHeadTapped = [weakRoad] {
            const auto strong = weakRoad.lock();
            return strong && strong->markCallMoment();
        };
    }
    radar_->onCallEnded = Support::weakly(weakRoad, &CallRoad::handleCallEnded);
}

CallsArea::~CallsArea()
{
    if (radar_)
        radar_->stop();
}

void CallsArea::startRadar()
{
    radar_->start();
}

void CallsArea::stopRadar()
{
    radar_->stop();
}

std::function<void()> CallsArea::stopForQuit()
{
    road_->stopForQuit();
    return road_->waitForWrites();
}

bool CallsArea::runDebugProbe(const std::string& probe)
{
    if (probe == "call-prompt-record") {
        const auto& prompt = balloons_->callPrompt();
        const bool shown = prompt->isShowing() && prompt->onRecord;
        Support::Log::info("Corvelle debug call-prompt-record: {}", shown ? "recording" : "no prompt shown");
        if (shown) {
            auto record = prompt->onRecord;
            prompt->dismiss();
            record();
        }
        return true;
    }
    if (probe == "record-confirm-primary") {
        const auto& confirm = balloons_->recordConfirm();
        const bool shown = confirm->showingKind().has_value() && confirm->onPrimary;
        Support::Log::info("Corvelle debug record-confirm-primary: {}", shown ? "confirmed" : "no confirmation shown");
        if (shown) {
            auto primary = confirm->onPrimary;
            confirm->dismiss();
            primary();
        }
        return true;
    }
    if (probe == "call-stop") {
        // The ghost's stop button: asks to stop through the confirmation.
        road_->showStopConfirmation();
        Support::Log::info("Corvelle debug call-stop: confirmation asked");
        return true;
    }
    return false;
}

std::function<void()> CallsArea::pagesRefresh(const std::shared_ptr<Store::RecordingStore>& recordings)
{
    return [weak = std::weak_ptr<Store::RecordingStore>(recordings)] {
        // The pages already read again on the store's change notice, once per turn of the event
        // loop however many notices land in it; a call's done rides the same reload.
        if (const auto store = weak.lock())
            store->announceRecordingsChanged();
    };
}

} // namespace CorvelleApp

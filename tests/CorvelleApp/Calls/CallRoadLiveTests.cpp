// The live road of a recorded call on fakes: the recorder over a fake microphone and tap, a
// session whose two transcribers the test drives, the live-call panel over fake windows, the
// processor over a scripted transport, the main queue drained by hand and the executor in line.
#include "CorvelleApp/Calls/CallRoad.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "CallCapture/FakeAudioProcessScanner.h"
#include "CallCapture/FakeSystemAudioTap.h"
#include "CallPipeline/CallProcessorFixture.h"
#include "CaptureKit/MicCaptureError.h"
#include "CaptureKit/MockAudioCapture.h"
#include "CharacterKit/FakeGhostDesktop.h"
#include "CorvelleApp/Overlays/LiveTranscriptOverlay.h"
#include "CorvelleUI/Assistant/ZibboViewModel.h"
#include "Store/MemoryModeStore.h"
#include "Support/Clock.h"

namespace {

using namespace CorvelleApp;
using CharacterKit::Rect;

class CallRoadLiveMic final : public CaptureKit::AudioCapturing {
public:
    bool failNext = false;
    CaptureKit::CaptureMode mode() const override { return CaptureKit::CaptureMode::call; }
    void start(ChunkHandler) override
    {
        if (std::exchange(failNext, false))
            throw CaptureKit::MicCaptureError::deviceTimeout();
    }
    CaptureKit::CaptureResult stop() override { return {}; }
};

// One side's transcriber: what it was asked to do, and its handlers for the test to call.
class CallRoadLiveTranscriber final : public VoiceClient::LiveCallHandlerSlots {
public:
    void start(const std::optional<std::string>& languageHint, int sampleRate) override
    {
        startedAt = sampleRate;
        hint = languageHint;
    }
    void feed(std::span<const std::uint8_t> pcm16) override { fed += pcm16.size(); }
    void finish() override { ++finished; }
    void stop() override { ++stopped; }

    int startedAt = 0;
    std::optional<std::string> hint;
    std::size_t fed = 0;
    int finished = 0;
    int stopped = 0;
};

class CallRoadLivePanel final : public LiveCallPanelWindow {
public:
    Rect frame() const override { return frame_; }
    void setFrame(const Rect& frame) override { frame_ = frame; }
    void orderFront() override { shown = true; }
    void orderOut() override { shown = false; }
    bool isShown() const override { return shown; }
    void close() override { shown = false; }
    void setContent(LiveCallPanelContent c) override { content = std::move(c); }
    void setEvents(Events) override { }
    bool shown = false;
    LiveCallPanelContent content;

private:
    Rect frame_ { 0, 0, 400, 560 };
};

class CallRoadLiveChip final : public LiveCallChipWindow {
public:
    Rect frame() const override { return { 0, 0, 122, 34 }; }
    void orderFront() override { shown = true; }
    void orderOut() override { shown = false; }
    bool isShown() const override { return shown; }
    void close() override { shown = false; }
    void setSelection(std::shared_ptr<CorvelleUI::LiveCallPanelSelection>) override { }
    void setEvents(Events) override { }
    bool shown = false;
};

struct LiveRoadRig {
    TestSupport::ScratchFolder scratch;
    std::filesystem::path calls = scratch.path() / "calls";
    std::shared_ptr<CallRoadLiveMic> mic = std::make_shared<CallRoadLiveMic>();
    std::shared_ptr<CallCapture::FakeSystemAudioTap> tap = std::make_shared<CallCapture::FakeSystemAudioTap>();
    std::shared_ptr<CallCapture::CallRecorder> recorder;
    std::shared_ptr<CallPipelineTests::GuardedStore> store = std::make_shared<CallPipelineTests::GuardedStore>();
    std::shared_ptr<Store::MemoryModeStore> flags = std::make_shared<Store::MemoryModeStore>();
    std::shared_ptr<CallPipelineTests::ScriptedTransport> transport
        = std::make_shared<CallPipelineTests::ScriptedTransport>();
    std::shared_ptr<Support::ManualMainQueue> queue = std::make_shared<Support::ManualMainQueue>();
    std::shared_ptr<Support::Executor> executor = std::make_shared<Support::InlineExecutor>();
    std::shared_ptr<CharacterKit::FakeMainThreadTimers> timers = std::make_shared<CharacterKit::FakeMainThreadTimers>();
    std::shared_ptr<CharacterKit::FakeScreens> screens = std::make_shared<CharacterKit::FakeScreens>();
    std::vector<std::shared_ptr<CallRoadLivePanel>> panels;
    std::shared_ptr<LiveTranscriptOverlay> overlay;
    std::vector<std::shared_ptr<CallRoadLiveTranscriber>> transcribers;
    Support::Date now = Support::Date::fromSecondsSince1970(1'800'000'000);
    std::function<void()> tick;
    std::vector<std::string> events;
    bool liveAvailable = true;
    bool ghostOnScreen = true;
    std::shared_ptr<CorvelleUI::ZibboViewModel> ask
        = std::make_shared<CorvelleUI::ZibboViewModel>(CorvelleUI::ZibboViewModel::DraftActions {});
    std::shared_ptr<CallRoad> road;
    // What the insights' model answers; none by default.
    std::optional<std::string> summary;
    struct Offer {
        bool openQuestion;
        std::int64_t token;
        bool expanded;
        bool operator==(const Offer&) const = default;
    };
    std::vector<Offer> offers;
    std::function<void()> lastOpenAskTab;
    std::optional<std::string> languageHint;
    std::vector<CorvelleUI::LensChoice> lensList;
    int lensRefreshes = 0;

    LiveRoadRig()
    {
        std::filesystem::create_directories(calls);
        screens->list = { { Rect(0, 0, 1280, 1024), Rect(0, 0, 1280, 994) } };
        recorder = std::make_shared<CallCapture::CallRecorder>(mic, tap, calls);
        CallPipeline::CallProcessor::Services services;
        services.store = store;
        services.transport = transport;
        services.executor = executor;
        services.mainQueue = queue;
        services.callsFolder = calls;
        services.costReportHome = scratch.path();
        LiveTranscriptOverlay::Desktop desktop;
        desktop.windows.makePanel = [this](const Rect&, const CharacterKit::Size&) {
            panels.push_back(std::make_shared<CallRoadLivePanel>());
            return panels.back();
        };
        desktop.windows.makeChip = [](const Rect&) { return std::make_shared<CallRoadLiveChip>(); };
        desktop.windows.prepare = [this] { events.push_back("panel.prepare"); };
        desktop.screens = screens;
        desktop.timers = timers;
        overlay = LiveTranscriptOverlay::create(desktop);
        auto log = [this](std::string event) { return [this, event] { events.push_back(event); }; };
        CallRoad::Dependencies dependencies {
            .recorder = recorder,
            .tap = tap,
            .flags = flags,
            .store = store,
            .processor = CallPipeline::CallProcessor::make(std::move(services)),
            .calls = std::make_shared<CorvelleUI::CallsViewModel>(),
            .callsFolder = calls,
            .now = [this] { return now; },
            .everySecond =
                [this](std::function<void()> work) {
                    tick = std::move(work);
                    return std::function<void()>([this] { tick = nullptr; });
                },
            .isDictating = [] { return false; },
            .notepad = {
                .flushSave = log("notepad.flush"),
                .bindSave = [this](std::function<void(const std::string&)>) { events.push_back("notepad.bind"); },
                .setText = [this](const std::string&) { events.push_back("notepad.text"); },
                .close = log("notepad.close"),
                .showAtGhost = log("notepad.show"),
            },
            .surfaces = {
                .callNoticed =
                    [this](const CallCapture::KnownCallApp& app, std::function<void()> record) {
                        events.push_back("prompt=" + app.displayName);
                        recordFromPrompt = std::move(record);
                    },
                .guardianNotice = [this](const std::string& text, const std::string& symbol) {
                    events.push_back("notice." + symbol + "=" + text);
                },
                .ghostOnScreen = [this] { return ghostOnScreen; },
                .dismissGuardianNotice = log("notice.dismiss"),
                .liveCallStarted = log("live.started"),
                .offerAsk =
                    [this](bool openQuestion, std::int64_t token, bool expanded, std::function<void()> openAskTab) {
                        offers.push_back({ openQuestion, token, expanded });
                        lastOpenAskTab = std::move(openAskTab);
                    },
                .liveCallFinished =
                    [this](const CallPipeline::LiveTranscript& transcript, double recordedAtWallMs, double,
                        const std::string& callID, bool kept) {
                        events.push_back("channel.finished=" + callID + (kept ? ":kept:" : ":tracks:")
                            + transcript.formattedText());
                        handedAtWallMs = recordedAtWallMs;
                    },
                .callStartedWithoutLive = log("channel.started.offline"),
                .callStoppedWithoutLive = [this](const std::string& id) { events.push_back("channel.stopped=" + id); },
                .callProcessed =
                    [this](const std::string& id, bool saved, const CallPipeline::SpokenTracks& spoken) {
                        events.push_back("processed=" + id + (saved ? ":saved" : ":failed"));
                        processedSpoken = spoken;
                    },
            },
            .live = {
                .makeSession = [this]() -> std::shared_ptr<CallPipeline::LiveCallSession> {
                    if (!liveAvailable || flags->isFlagSet("calls.live.disabled"))
                        return nullptr;
                    return std::make_shared<CallPipeline::LiveCallSession>(
                        [this] {
                            transcribers.push_back(std::make_shared<CallRoadLiveTranscriber>());
                            return transcribers.back();
                        },
                        queue, executor);
                },
                .summarize = [this](const std::string&, std::stop_token) { return summary; },
                .clock = std::make_shared<Support::ManualClock>(),
                .mainQueue = queue,
                .executor = executor,
                .overlay = overlay,
                .enhanceNotes = {},
                .askViewModel = [this] { return ask; },
                .languageHint = [this] { return languageHint; },
                .lenses = [this] { return lensList; },
                .refreshLenses = [this] { ++lensRefreshes; },
            },
        };
        road = CallRoad::create(std::move(dependencies));
    }

    std::optional<double> handedAtWallMs;
    std::function<void()> recordFromPrompt;
    std::optional<CallPipeline::SpokenTracks> processedSpoken;

    void drain()
    {
        while (queue->drain() > 0) { }
    }
    // The events that start with `prefix`, in order.
    std::vector<std::string> eventsFrom(const std::vector<std::string>& prefixes) const
    {
        std::vector<std::string> picked;
        for (const auto& event : events)
            for (const auto& prefix : prefixes)
                if (event.rfind(prefix, 0) == 0)
                    picked.push_back(event);
        return picked;
    }
    // A final line of that side, as its transcriber reports it.
    void say(std::size_t side, std::string text, std::int64_t startMs)
    {
        transcribers.at(side)->onFinalTokens()({ { std::move(text), true, startMs, startMs + 400 } });
        drain();
    }
    bool notepadTouched() const
    {
        return std::any_of(
            events.begin(), events.end(), [](const std::string& e) { return e.rfind("notepad", 0) == 0; });
    }
};

TEST(CallRoadLive, AStartWithASessionShowsThePanelFeedsBothSidesAndTakesNoCallNotepad)
{
    LiveRoadRig rig;
    rig.road->startCall(std::nullopt);
    ASSERT_TRUE(rig.road->isRecording());
    ASSERT_NE(rig.road->liveSession(), nullptr);
    ASSERT_EQ(rig.transcribers.size(), 2U);
    EXPECT_EQ(rig.transcribers[0]->startedAt, 16000);
    EXPECT_EQ(rig.transcribers[1]->startedAt, 16000);
    EXPECT_FALSE(rig.notepadTouched());
    ASSERT_EQ(rig.panels.size(), 1U);
    EXPECT_TRUE(rig.overlay->isExpanded());
    EXPECT_NE(rig.panels[0]->content.transcript, nullptr);
    EXPECT_NE(rig.panels[0]->content.insights, nullptr);
    // Both recorder sinks go to the session's sides.
    ASSERT_TRUE(rig.recorder->micLiveSink);
    ASSERT_TRUE(rig.recorder->systemLiveSink);
    rig.recorder->micLiveSink(CaptureKit::Bytes(320, 0));
    rig.recorder->systemLiveSink(CaptureKit::Bytes(640, 0));
    EXPECT_EQ(rig.transcribers[0]->fed, 320U);
    EXPECT_EQ(rig.transcribers[1]->fed, 640U);

    rig.say(0, " Shall we start?", 1000);
    rig.say(1, " Yes, the budget first.", 9900);
    EXPECT_EQ(rig.road->liveSession()->transcript()->lines().size(), 2U);
}

// The radar's prompt has what the panel needs made ready ahead, and makes no panel; its Record
// opens the panel and a Stop closes it.
TEST(CallRoadLive, TheRadarsPromptPreparesThePanelBeforeItsRecordOpensIt)
{
    LiveRoadRig rig;
    CallCapture::KnownCallApp app;
    app.bundleID = "test.call";
    app.displayName = "Test Call";
    rig.road->handleCallPrompt(app);
    EXPECT_EQ(rig.eventsFrom({ "panel.", "prompt=" }), (std::vector<std::string> { "panel.prepare", "prompt=Test Call" }));
    EXPECT_TRUE(rig.panels.empty()) << "the prompt makes no panel";
    ASSERT_TRUE(rig.recordFromPrompt);

    rig.recordFromPrompt();
    ASSERT_TRUE(rig.road->isRecording());
    ASSERT_EQ(rig.panels.size(), 1U);
    EXPECT_TRUE(rig.panels[0]->shown);
    rig.road->stopCall();
    EXPECT_FALSE(rig.road->isRecording());
    EXPECT_FALSE(rig.panels[0]->shown);
    EXPECT_FALSE(rig.overlay->isExpanded());
}

TEST(CallRoadLive, TheClockWritesTheSelectionAndCoverageFallsBelowTheFloorFromTwentySeconds)
{
    LiveRoadRig rig;
    rig.road->startCall(std::nullopt);
    rig.say(1, " Right.", 9900);
    const auto& selection = rig.overlay->selection();
    for (int second = 1; second <= 19; ++second) {
        rig.tick();
        ASSERT_FALSE(selection->liveCoverageBelowFloor()) << second;
    }
    EXPECT_EQ(selection->recordingSeconds(), 19);
    rig.tick();
    EXPECT_EQ(selection->recordingSeconds(), 20);
    EXPECT_TRUE(selection->liveCoverageBelowFloor()) << "10 s is past the last final at 9.9 s";
}

TEST(CallRoadLive, APauseShowsInThePanelAndLeavesAMarkerInTheTranscript)
{
    LiveRoadRig rig;
    rig.road->startCall(std::nullopt);
    for (int second = 0; second < 65; ++second)
        rig.tick();
    rig.road->togglePause();
    EXPECT_TRUE(rig.overlay->selection()->paused());
    rig.now = rig.now.addingSeconds(30);
    rig.road->togglePause();
    EXPECT_FALSE(rig.overlay->selection()->paused());
    const auto& lines = rig.road->liveSession()->transcript()->lines();
    ASSERT_EQ(lines.size(), 1U);
    EXPECT_TRUE(lines[0].isMarker);
    EXPECT_EQ(lines[0].text, "[paused 1:05–1:35]");
}

TEST(CallRoadLive, TheFlagOrNoLiveServiceMeansNoSessionNoSinkNoPanel)
{
    for (const bool flagged : { true, false }) {
        LiveRoadRig rig;
        if (flagged)
            rig.flags->setFlag("calls.live.disabled");
        else
            rig.liveAvailable = false;
        rig.road->startCall(std::nullopt);
        ASSERT_TRUE(rig.road->isRecording());
        EXPECT_EQ(rig.road->liveSession(), nullptr);
        EXPECT_FALSE(rig.recorder->micLiveSink);
        EXPECT_FALSE(rig.recorder->systemLiveSink);
        EXPECT_TRUE(rig.panels.empty());
        EXPECT_TRUE(rig.notepadTouched()) << "the call notepad takes the notes";
    }
}

TEST(CallRoadLive, AFailedRecorderStartUndoesTheLivePieces)
{
    LiveRoadRig rig;
    rig.mic->failNext = true;
    rig.road->startCall(std::nullopt);
    EXPECT_FALSE(rig.road->isRecording());
    EXPECT_EQ(rig.road->liveSession(), nullptr);
    EXPECT_FALSE(rig.recorder->micLiveSink);
    EXPECT_FALSE(rig.recorder->systemLiveSink);
    EXPECT_TRUE(rig.panels.empty());
}

TEST(CallRoadLive, StopClosesThePanelFinishesBothSidesAndKeepsTheLiveTranscript)
{
    LiveRoadRig rig;
    rig.road->startCall(std::nullopt);
    const auto callID = *rig.road->currentCallID();
    rig.say(0, " Hello there", 500);
    rig.road->stopCall();
    EXPECT_FALSE(rig.road->isRecording());
    EXPECT_EQ(rig.road->liveSession(), nullptr);
    EXPECT_FALSE(rig.overlay->isExpanded());
    EXPECT_FALSE(rig.panels[0]->shown);
    EXPECT_FALSE(rig.notepadTouched());
    rig.drain();
    EXPECT_EQ(rig.transcribers[0]->finished, 1);
    EXPECT_EQ(rig.transcribers[1]->finished, 1);
    // A call this short is covered by its live text: the saved call's transcript is the live one.
    const auto saved = rig.store->recording(callID);
    ASSERT_TRUE(saved);
    EXPECT_NE(saved->transcript.find("Hello there"), std::string::npos) << saved->transcript;
}

TEST(CallRoadLive, TheChannelHearsEachCallsStartStopAndProcessingAndALiveCallsTranscriptBeforeItsProcessing)
{
    const std::vector<std::string> channelEvents { "live.started", "channel.", "processed=" };
    {
        // A failed start tells the channel nothing.
        LiveRoadRig rig;
        rig.mic->failNext = true;
        rig.road->startCall(std::nullopt);
        EXPECT_TRUE(rig.eventsFrom(channelEvents).empty());
    }
    {
        LiveRoadRig rig;
        rig.road->startCall(std::nullopt);
        const auto callID = *rig.road->currentCallID();
        rig.say(0, " Hello there", 500);
        rig.road->stopCall();
        rig.drain();
        const auto seen = rig.eventsFrom(channelEvents);
        ASSERT_EQ(seen.size(), 3U);
        EXPECT_EQ(seen[0], "live.started");
        // The hand-off has the live transcript, which the processing keeps, and the processing
        // goes on beside it.
        EXPECT_EQ(seen[1].rfind("channel.finished=" + callID + ":kept:", 0), 0U) << seen[1];
        EXPECT_NE(seen[1].find("Hello there"), std::string::npos) << seen[1];
        EXPECT_EQ(seen[2], "processed=" + callID + ":saved");
        ASSERT_TRUE(rig.handedAtWallMs);
        EXPECT_GT(*rig.handedAtWallMs, 0);
        ASSERT_TRUE(rig.processedSpoken);
        EXPECT_EQ(*rig.processedSpoken, CallPipeline::SpokenTracks {}) << "no track was transcribed";
    }
    {
        // A live call whose live transcript stays empty (its service refused) is transcribed from
        // its tracks: the hand-off says so.
        LiveRoadRig rig;
        rig.road->startCall(std::nullopt);
        const auto callID = *rig.road->currentCallID();
        rig.road->stopCall();
        rig.drain();
        const auto seen = rig.eventsFrom(channelEvents);
        ASSERT_EQ(seen.size(), 3U);
        EXPECT_EQ(seen[1], "channel.finished=" + callID + ":tracks:");
        EXPECT_EQ(seen[2], "processed=" + callID + ":saved");
    }
    {
        // Without live transcription the channel hears the bare start and stop, with the call's id.
        LiveRoadRig rig;
        rig.liveAvailable = false;
        rig.road->startCall(std::nullopt);
        const auto callID = *rig.road->currentCallID();
        rig.road->stopCall();
        rig.drain();
        EXPECT_EQ(rig.eventsFrom(channelEvents),
            (std::vector<std::string> {
                "channel.started.offline", "channel.stopped=" + callID, "processed=" + callID + ":saved" }));
    }
}

std::vector<std::string> noticesIn(const std::vector<std::string>& events)
{
    std::vector<std::string> notices;
    std::copy_if(events.begin(), events.end(), std::back_inserter(notices),
        [](const std::string& e) { return e.rfind("notice.", 0) == 0; });
    return notices;
}

TEST(CallRoadLive, ASilentMicrophoneWhileTheOtherSideTalksIsNoticedOnceAndThreeSecondsOfVoiceDismissIt)
{
    LiveRoadRig rig;
    rig.road->startCall(std::nullopt);
    const std::string notice = std::string("notice.mic.slash=") + CallRoad::micSilentNotice;
    // The other side talks from the start; the user's microphone stays below the floor.
    for (double t = 0; t < 14.95; t += 0.1) {
        rig.road->handleSystemLevel(900, t);
        rig.road->handleMicLevel(10, t);
    }
    EXPECT_TRUE(noticesIn(rig.events).empty()) << "14.9 s is not yet the window";
    rig.road->handleMicLevel(10, 15.0);
    EXPECT_EQ(noticesIn(rig.events), std::vector<std::string> { notice });
    // The voice comes back: 2.9 s keep the notice, 3 s dismiss it; it never fires again.
    for (double t = 15.1; t < 18.0; t += 0.1)
        rig.road->handleMicLevel(900, t);
    EXPECT_EQ(noticesIn(rig.events), std::vector<std::string> { notice });
    rig.road->handleMicLevel(900, 18.1);
    EXPECT_EQ(noticesIn(rig.events), (std::vector<std::string> { notice, "notice.dismiss" }));
    for (double t = 18.2; t < 60; t += 0.5) {
        rig.road->handleSystemLevel(900, t);
        rig.road->handleMicLevel(10, t);
    }
    EXPECT_EQ(noticesIn(rig.events).size(), 2U);
}

TEST(CallRoadLive, SilentSystemAudioWhileTheUserTalksIsNoticedAfterTwentySecondsAndShownByThePanel)
{
    LiveRoadRig rig;
    rig.road->startCall(std::nullopt);
    const std::string notice = std::string("notice.speaker.slash=") + CallRoad::systemSilentNotice;
    for (double t = 0; t < 19.95; t += 0.1) {
        rig.road->handleMicLevel(900, t);
        rig.road->handleSystemLevel(5, t);
    }
    EXPECT_TRUE(noticesIn(rig.events).empty());
    rig.road->handleSystemLevel(5, 20.0);
    EXPECT_EQ(noticesIn(rig.events), std::vector<std::string> { notice });
    rig.tick();
    EXPECT_TRUE(rig.overlay->selection()->audioWatchdogFired());
    // The first loud chunk of the other side dismisses it.
    rig.road->handleSystemLevel(700, 20.5);
    EXPECT_EQ(noticesIn(rig.events), (std::vector<std::string> { notice, "notice.dismiss" }));
}

TEST(CallRoadLive, AGuardThatFiresWhileTheGhostIsHiddenShowsNothingThenOrLaterInThatCall)
{
    // Each guard's silence: the quiet side, the loud side, and how long until its verdict.
    struct Case {
        const char* name;
        bool micSilent;
        double firesAt;
        std::string notice;
    };
    for (const Case& test : {
             Case { "microphone", true, 15.0, std::string("notice.mic.slash=") + CallRoad::micSilentNotice },
             Case { "system audio", false, 20.0, std::string("notice.speaker.slash=") + CallRoad::systemSilentNotice },
         }) {
        LiveRoadRig rig;
        rig.road->startCall(std::nullopt);
        auto feed = [&](double from, double to) {
            for (double t = from; t < to; t += 0.1) {
                rig.road->handleMicLevel(test.micSilent ? 10 : 900, t);
                rig.road->handleSystemLevel(test.micSilent ? 900 : 10, t);
            }
        };
        feed(0, test.firesAt - 0.5);
        rig.ghostOnScreen = false;
        feed(test.firesAt - 0.5, test.firesAt + 1);
        EXPECT_TRUE(noticesIn(rig.events).empty()) << test.name << ": no notice with the ghost hidden";
        // The ghost comes back and the silence goes on: the spent verdict is not shown late.
        rig.ghostOnScreen = true;
        feed(test.firesAt + 1, test.firesAt + 60);
        EXPECT_TRUE(noticesIn(rig.events).empty()) << test.name << ": nothing later in that call";
        rig.road->stopCall();
        rig.drain();

        // The next call has fresh guards, and the ghost on screen shows its notice.
        rig.road->startCall(std::nullopt);
        feed(0, test.firesAt + 1);
        EXPECT_EQ(
            rig.eventsFrom({ "notice.mic.slash", "notice.speaker.slash" }), std::vector<std::string> { test.notice })
            << test.name << ": the next call's guard shows";
    }
}

TEST(CallRoadLive, TheOtherSideNeverLoudMeansNoMicrophoneNotice)
{
    LiveRoadRig rig;
    rig.road->startCall(std::nullopt);
    for (double t = 0; t < 120; t += 0.5) {
        rig.road->handleSystemLevel(150, t);
        rig.road->handleMicLevel(10, t);
    }
    const auto notices = noticesIn(rig.events);
    EXPECT_TRUE(std::none_of(
        notices.begin(), notices.end(), [](const std::string& e) { return e.rfind("notice.mic.slash", 0) == 0; }));
}

TEST(CallRoadLive, BothSinksHandTheirChunksLevelsToTheGuardsOnTheMainQueue)
{
    LiveRoadRig rig;
    rig.road->startCall(std::nullopt);
    // A loud other side and a silent microphone through the real sinks: levels reach the guards
    // only once the main queue runs.
    CaptureKit::Bytes loud(640);
    for (std::size_t i = 0; i + 1 < loud.size(); i += 2) {
        loud[i] = 0xE8;
        loud[i + 1] = 0x03; // 1000
    }
    rig.recorder->systemLiveSink(loud);
    rig.recorder->micLiveSink(CaptureKit::Bytes(640, 0));
    EXPECT_EQ(rig.transcribers[1]->fed, 640U);
    EXPECT_GT(rig.queue->drain(), 0U);
}

TEST(CallRoadLive, TheAskTabHoldsTheInCallChatWhoseBannerFollowsTheClock)
{
    LiveRoadRig rig;
    rig.road->startCall(std::nullopt);
    EXPECT_EQ(rig.panels.at(0)->content.askViewModel.get(), rig.ask.get());
    int told = 0;
    QObject::connect(rig.ask.get(), &CorvelleUI::ZibboViewModel::liveLabelChanged, [&] { ++told; });
    rig.tick();
    rig.tick();
    rig.tick();
    EXPECT_EQ(told, 3);
}

TEST(CallRoadLive, ANewCallWhileTheLastOneFinishesKeepsItsPanel)
{
    LiveRoadRig rig;
    rig.road->startCall(std::nullopt);
    rig.road->stopCall();
    // The first call's finish is still queued when the next call starts.
    rig.road->startCall(std::nullopt);
    ASSERT_EQ(rig.panels.size(), 2U);
    EXPECT_TRUE(rig.overlay->isExpanded());
    rig.drain();
    EXPECT_TRUE(rig.overlay->isExpanded());
    EXPECT_TRUE(rig.panels.back()->shown);
    EXPECT_NE(rig.road->liveSession(), nullptr);
}

TEST(CallRoadLive, RequestsDuringALiveCallOpenThePanelOnTheirTab)
{
    LiveRoadRig rig;
    rig.road->startCall(std::nullopt);
    struct Case {
        CallRoad::SurfaceRequest request;
        CorvelleUI::LiveCallTab tab;
    };
    const std::vector<Case> cases {
        { CallRoad::SurfaceRequest::notesTap, CorvelleUI::LiveCallTab::mynotes },
        { CallRoad::SurfaceRequest::assistantHotkey, CorvelleUI::LiveCallTab::ask },
        { CallRoad::SurfaceRequest::tripleClick, CorvelleUI::LiveCallTab::ask },
        { CallRoad::SurfaceRequest::talkMenu, CorvelleUI::LiveCallTab::ask },
    };
    for (const Case& c : cases) {
        rig.overlay->selection()->setTab(CorvelleUI::LiveCallTab::notes);
        rig.overlay->collapse();
        ASSERT_FALSE(rig.overlay->isExpanded());
        EXPECT_TRUE(rig.road->openCallSurface(c.request));
        EXPECT_EQ(rig.overlay->selection()->tab(), c.tab);
        EXPECT_TRUE(rig.overlay->isExpanded());
    }
    // A tap on the bar expands and keeps the tab.
    rig.overlay->selection()->setTab(CorvelleUI::LiveCallTab::mynotes);
    rig.overlay->collapse();
    EXPECT_TRUE(rig.road->openCallSurface(CallRoad::SurfaceRequest::barTap));
    EXPECT_TRUE(rig.overlay->isExpanded());
    EXPECT_EQ(rig.overlay->selection()->tab(), CorvelleUI::LiveCallTab::mynotes);
    EXPECT_FALSE(rig.notepadTouched()) << "neither the call notepad";
}

TEST(CallRoadLive, EachOpenQuestionOfTheInsightsGoesToTheAskChipWithItsTokenAndItsTapOpensTheAskTab)
{
    LiveRoadRig rig;
    rig.road->startCall(std::nullopt);
    ASSERT_NE(rig.road->liveSession(), nullptr);
    EXPECT_EQ(std::count(rig.events.begin(), rig.events.end(), "live.started"), 1);
    // The flag as it is at the start: no question.
    ASSERT_EQ(rig.offers, (std::vector<LiveRoadRig::Offer> { { false, 0, true } }));

    rig.summary = "## key_points\n- The deck is due on Friday.\nOPEN_QUESTION: yes";
    rig.say(1, "Can you send us the deck by Friday?", 1000);
    rig.overlay->collapse();
    rig.overlay->onNoteNow();
    rig.drain();
    ASSERT_EQ(rig.offers.size(), 2U);
    EXPECT_EQ(rig.offers.back(), (LiveRoadRig::Offer { true, 1, false })) << "a question, its token, a collapsed panel";

    // The chip's tap: the panel on its ask tab, expanded.
    rig.overlay->selection()->setTab(CorvelleUI::LiveCallTab::mynotes);
    ASSERT_TRUE(rig.lastOpenAskTab);
    rig.lastOpenAskTab();
    EXPECT_EQ(rig.overlay->selection()->tab(), CorvelleUI::LiveCallTab::ask);
    EXPECT_TRUE(rig.overlay->isExpanded());

    // The same question again keeps its token; once answered, the next one counts up.
    rig.say(0, "Sure, I will.", 3000);
    rig.overlay->onNoteNow();
    rig.drain();
    EXPECT_EQ(rig.offers.back(), (LiveRoadRig::Offer { true, 1, true }));
    rig.summary = "## key_points\n- The deck goes out on Friday.\nOPEN_QUESTION: no";
    rig.say(1, "Great, thanks.", 5000);
    rig.overlay->onNoteNow();
    rig.drain();
    rig.summary = "## key_points\n- The deck goes out on Friday.\nOPEN_QUESTION: yes";
    rig.say(1, "And the budget?", 7000);
    rig.overlay->onNoteNow();
    rig.drain();
    EXPECT_EQ(rig.offers.back(), (LiveRoadRig::Offer { true, 2, true }));

    // After the stop nothing reaches the chip, and a tap kept from before opens nothing.
    const auto before = rig.offers.size();
    rig.road->stopCall();
    rig.drain();
    EXPECT_EQ(rig.offers.size(), before);
    rig.lastOpenAskTab();
    EXPECT_FALSE(rig.overlay->isExpanded());
}

TEST(CallRoadLive, BothSidesStartWithTheSpokenLanguageReadAtEachCallStart)
{
    LiveRoadRig rig;
    for (const std::optional<std::string>& hint :
        { std::optional<std::string>("pt-BR"), std::optional<std::string>() }) {
        rig.languageHint = hint;
        rig.transcribers.clear();
        rig.road->startCall(std::nullopt);
        ASSERT_EQ(rig.transcribers.size(), 2U);
        EXPECT_EQ(rig.transcribers[0]->hint, hint);
        EXPECT_EQ(rig.transcribers[1]->hint, hint);
        rig.road->stopCall();
        rig.drain();
    }
}

TEST(CallRoadLive, ThePanelsLensPickerOffersTheLensesWithTheirIdsReadAgainAtEachStart)
{
    LiveRoadRig rig;
    rig.lensList = { { "lens-discovery", "Client discovery" }, { "lens-onboarding", "Onboarding review" } };
    rig.road->startCall(std::nullopt);
    EXPECT_EQ(rig.lensRefreshes, 1);
    ASSERT_EQ(rig.panels.size(), 1U);
    ASSERT_TRUE(rig.panels[0]->content.lenses);
    EXPECT_EQ(rig.panels[0]->content.lenses(), rig.lensList);
    // A lens added meanwhile is offered at the next redraw.
    rig.lensList.push_back({ "lens-sales", "Sales" });
    EXPECT_EQ(rig.panels[0]->content.lenses(), rig.lensList);
    rig.road->stopCall();
    rig.drain();
    rig.road->startCall(std::nullopt);
    EXPECT_EQ(rig.lensRefreshes, 2);
}

} // namespace

TEST(CallRoadLive, AQuitDuringALiveCallKeepsBothNotesStopsBothSidesUnfinishedAndClosesThePanel)
{
    LiveRoadRig rig;
    rig.road->startCall(std::nullopt);
    const auto callID = *rig.road->currentCallID();
    rig.summary = "## key_points\n- The deck is due on Friday.";
    rig.say(1, "Can you send us the deck by Friday?", 1000);
    rig.overlay->onNoteNow();
    rig.drain();
    // Typed a moment ago: the save's pause has not passed yet.
    rig.overlay->notesChanged("Ask about the budget");

    rig.road->stopForQuit();
    EXPECT_FALSE(rig.road->isRecording());
    EXPECT_EQ(rig.road->liveSession(), nullptr);
    EXPECT_FALSE(rig.panels[0]->shown);
    // Stopped, not finished: quitting waits for no server.
    for (const auto& side : rig.transcribers) {
        EXPECT_EQ(side->stopped, 1);
        EXPECT_EQ(side->finished, 0);
    }
    rig.drain();
    const auto saved = rig.store->recording(callID);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->notes, std::optional<std::string>("Ask about the budget"));
    ASSERT_TRUE(saved->liveNotes);
    EXPECT_NE(saved->liveNotes->find("The deck is due on Friday."), std::string::npos) << *saved->liveNotes;
    // Left for processing at the next start.
    EXPECT_TRUE(CallPipeline::CallProcessor::needsProcessing(*saved));
}

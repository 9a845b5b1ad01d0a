#include "CorvelleApp/Calls/CallRoad.h"

#include "CharacterKit/FakeGhostDesktop.h"
#include "CorvelleApp/Calls/CallsArea.h"
#include "CorvelleUI/FakePanelHost.h"
#include "CorvelleUI/Panels/CallNotepadPanel.h"
#include "CorvelleUI/Panels/NotepadNoteModel.h"

#include "CallCapture/FakeAudioProcessScanner.h"
#include "CallCapture/FakeSystemAudioTap.h"
#include "CallCapture/RadarSettings.h"
#include "CallPipeline/CallProcessorFixture.h"
#include "CaptureKit/MicCaptureError.h"
#include "CaptureKit/MockAudioCapture.h"
#include "Store/BrokenFlagStore.h"
#include "Store/MemoryModeStore.h"
#include "Store/MemoryStore.h"
#include "Support/Log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <mutex>
#include <condition_variable>
#include <fstream>
#include <iterator>
#include <map>

using namespace CorvelleApp;
using CallPipeline::CallProcessor;
using CallPipelineTests::GuardedStore;
using CallPipelineTests::ScriptedTransport;
using Progress = CallProcessor::Progress;

namespace {

// A microphone that can be made to fail its next start.
class SwitchableMic final : public CaptureKit::AudioCapturing {
public:
    std::optional<CaptureKit::MicCaptureError> nextStartError;
    CaptureKit::CaptureMode mode() const override { return CaptureKit::CaptureMode::call; }
    void start(ChunkHandler) override
    {
        if (nextStartError)
            throw *std::exchange(nextStartError, std::nullopt);
    }
    CaptureKit::CaptureResult stop() override { return {}; }
};

// The road's view of the rig's store: while held, each read and save waits for the release (or
// gives up after a while, so a read made on the UI thread shows as a failure instead of a hang);
// the threads that read and wrote are kept.
class CallRoadHeldStore final : public Store::RecordingStore {
public:
    explicit CallRoadHeldStore(std::shared_ptr<Store::RecordingStore> inner)
        : inner_(std::move(inner))
    {
    }

    void hold()
    {
        std::lock_guard lock(mutex_);
        held_ = true;
    }
    void release()
    {
        {
            std::lock_guard lock(mutex_);
            held_ = false;
        }
        changed_.notify_all();
    }
    // Whether `count` calls are waiting at the hold.
    bool waitForWaiting(int count)
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return waiting_ >= count; });
    }
    std::vector<std::thread::id> threads() const
    {
        std::lock_guard lock(mutex_);
        return threads_;
    }

    void saveRecording(const AppCore::Recording& recording) override
    {
        pass();
        inner_->saveRecording(recording);
    }
    std::vector<AppCore::Recording> allRecordings() override
    {
        pass();
        return inner_->allRecordings();
    }
    std::optional<AppCore::Recording> recording(const std::string& id) override
    {
        pass();
        return inner_->recording(id);
    }
    std::optional<AppCore::Recording> latestRecording(AppCore::Recording::Kind kind) override
    {
        pass();
        return inner_->latestRecording(kind);
    }
    std::vector<AppCore::Recording> searchRecordings(const std::string& query) override
    {
        pass();
        return inner_->searchRecordings(query);
    }
    std::vector<AppCore::Recording> recordingPage(const Store::RecordingPageRequest& request) override
    {
        pass();
        return inner_->recordingPage(request);
    }
    void deleteRecording(const std::string& id) override { inner_->deleteRecording(id); }
    std::vector<Store::NoteFolder> noteFolders() override { return inner_->noteFolders(); }
    Store::NoteFolder createNoteFolder(const std::string& id, const std::string& name, Support::Date createdAt) override
    {
        return inner_->createNoteFolder(id, name, createdAt);
    }
    void renameNoteFolder(const std::string& id, const std::string& name) override
    {
        inner_->renameNoteFolder(id, name);
    }
    void deleteNoteFolder(const std::string& id) override { inner_->deleteNoteFolder(id); }
    void moveRecording(const std::string& recordingID, const std::optional<std::string>& folderID) override
    {
        inner_->moveRecording(recordingID, folderID);
    }

private:
    void pass()
    {
        std::unique_lock lock(mutex_);
        threads_.push_back(std::this_thread::get_id());
        ++waiting_;
        changed_.notify_all();
        changed_.wait_for(lock, std::chrono::seconds(3), [&] { return !held_; });
        --waiting_;
    }

    std::shared_ptr<Store::RecordingStore> inner_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool held_ = false;
    int waiting_ = 0;
    std::vector<std::thread::id> threads_;
};

struct CallRoadRig {
    TestSupport::ScratchFolder scratch;
    std::filesystem::path calls = scratch.path() / "calls";
    std::shared_ptr<SwitchableMic> mic = std::make_shared<SwitchableMic>();
    std::shared_ptr<CallCapture::FakeSystemAudioTap> tap = std::make_shared<CallCapture::FakeSystemAudioTap>();
    std::shared_ptr<CallCapture::FakeAudioProcessScanner> scanner
        = std::make_shared<CallCapture::FakeAudioProcessScanner>();
    std::shared_ptr<CallCapture::CallRecorder> recorder;
    std::shared_ptr<GuardedStore> store = std::make_shared<GuardedStore>();
    std::shared_ptr<CallRoadHeldStore> roadStore = std::make_shared<CallRoadHeldStore>(store);
    std::shared_ptr<Store::MemoryModeStore> flags = std::make_shared<Store::MemoryModeStore>();
    std::shared_ptr<ScriptedTransport> transport = std::make_shared<ScriptedTransport>();
    std::shared_ptr<Support::ManualMainQueue> queue = std::make_shared<Support::ManualMainQueue>();
    std::shared_ptr<Support::Executor> executor = std::make_shared<Support::InlineExecutor>();
    // Where the road's own store work runs.
    std::shared_ptr<Support::Executor> roadExecutor;
    std::shared_ptr<CallProcessor> processor;
    std::optional<CallCapture::KnownCallApp> radarApp;
    Support::Date now = Support::Date::fromSecondsSince1970(1'800'000'000);
    std::function<void()> tick;
    std::vector<std::string> events;
    std::optional<bool> meetingTold;
    std::function<void(const std::string&)> notepadSave;
    // Every text the calls page's phase showed, in order.
    std::vector<std::string> phaseTexts;
    std::shared_ptr<CallRoad> road;

    // `notepad`: the road's notepad (none: one that logs each call to `events`). `roadWork`: where
    // the road's store work runs (none: in line).
    explicit CallRoadRig(std::optional<CallRoad::Notepad> notepad = std::nullopt,
        std::shared_ptr<Support::Executor> roadWork = nullptr)
        : roadExecutor(roadWork ? std::move(roadWork) : executor)
    {
        std::filesystem::create_directories(calls);
        recorder = std::make_shared<CallCapture::CallRecorder>(mic, tap, calls);
        CallProcessor::Services services;
        services.store = store;
        services.transport = transport;
        services.executor = executor;
        services.mainQueue = queue;
        services.callsFolder = calls;
        services.costReportHome = scratch.path();
        processor = CallProcessor::make(std::move(services));
        auto log = [this](std::string event) { return [this, event] { events.push_back(event); }; };
        CallRoad::Dependencies dependencies {
            .recorder = recorder,
            .tap = tap,
            .scanner = scanner,
            .radarCallApp = [this] { return radarApp; },
            .flags = flags,
            .store = roadStore,
            .processor = processor,
            .calls = std::make_shared<CorvelleUI::CallsViewModel>(),
            .callsFolder = calls,
            .now = [this] { return now; },
            .everySecond =
                [this](std::function<void()> work) {
                    tick = std::move(work);
                    return std::function<void()>([this] { tick = nullptr; });
                },
            .isDictating = [] { return false; },
            .notepad = notepad ? std::move(*notepad) : CallRoad::Notepad {
                .flushSave = log("notepad.flush"),
                .bindSave = [this](std::function<void(const std::string&)> save) { notepadSave = std::move(save); },
                .setText = [this](const std::string& text) { events.push_back("notepad.text=" + text); },
                .close = log("notepad.close"),
                .showAtGhost = log("notepad.show"),
            },
            .surfaces = {
                .dismissCallBalloons = log("balloons.dismiss"),
                .recordingStopped = log("balloons.stopped"),
                .setCallActive = [this](bool on) { events.push_back(on ? "bar.on" : "bar.off"); },
                .needsYou = log("ghost.needsYou"),
                .fire = [this](const std::string& take) { events.push_back("take." + take); },
                .guardianNotice = [this](const std::string& text, const std::string& symbol) {
                    events.push_back("notice." + symbol + "=" + text);
                },
                // What the application gives the road: the pages read again on the store's notice.
                .refreshPages = CallsArea::pagesRefresh(store),
                .recordMeeting = [this](bool told) { meetingTold = told; },
                .unsaved = [this](const std::string& text, const std::string& notice) {
                    events.push_back("unsaved." + text + "|" + notice);
                },
            },
            .executor = roadExecutor,
            .mainQueue = queue,
        };
        road = CallRoad::create(std::move(dependencies));
        QObject::connect(road->calls()->status(), &CorvelleUI::CallsStatus::phaseChanged,
            [this] { phaseTexts.push_back(road->calls()->status()->text()); });
    }

    static CallCapture::KnownCallApp zoom() { return CallCapture::KnownCallApps::all()[1]; }

    CallCapture::AudioProcessInfo zoomProcess(std::uint32_t objectID)
    {
        CallCapture::AudioProcessInfo process;
        process.objectID = objectID;
        process.bundleID = zoom().bundleID;
        return process;
    }

    void drain()
    {
        while (queue->drain() > 0) { }
    }

    // Plays the UI thread until `done` holds (false: it did not within a long while).
    bool drainUntil(const std::function<bool()>& done)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            if (queue->drain() == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
};

} // namespace

TEST(CallRoad, StartsAndStopsACallInOrderAndProcessesItsTracks)
{
    CallRoadRig rig;
    rig.radarApp = CallRoadRig::zoom();
    rig.scanner->setSnapshot({ rig.zoomProcess(41) });
    rig.road->toggleCallRecording(std::nullopt);
    ASSERT_TRUE(rig.road->isRecording());
    const auto callID = *rig.road->currentCallID();
    EXPECT_EQ(callID.size(), 36u);
    EXPECT_EQ(rig.tap->startedScope(), (std::vector<std::uint32_t> { 41 }));
    EXPECT_EQ(rig.road->currentCallAppTarget(), CallRoadRig::zoom().bundleID);
    EXPECT_EQ(rig.events,
        (std::vector<std::string> { "balloons.dismiss", "bar.on", "notepad.flush", "notepad.text=", "notepad.show" }));
    EXPECT_TRUE(rig.flags->isFlagSet(CallRoad::grantedFlag));

    // The row at start marks the call as awaiting processing from its first second.
    const auto row = rig.store->recording(callID);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->kind, AppCore::Recording::Kind::call);
    EXPECT_EQ(row->audioRef, (rig.calls / callID).string());
    EXPECT_EQ(row->appTarget, CallRoadRig::zoom().bundleID);
    EXPECT_TRUE(CallProcessor::needsProcessing(*row));
    EXPECT_EQ(rig.road->calls()->status()->phase(), CorvelleUI::CallsStatus::Phase::recording);
    EXPECT_EQ(rig.road->calls()->status()->liveCallID(), callID);

    rig.tick();
    rig.tick();
    EXPECT_EQ(rig.road->calls()->status()->seconds(), 2);
    rig.events.clear();
    rig.road->toggleCallRecording(std::nullopt);
    EXPECT_FALSE(rig.road->isRecording());
    EXPECT_FALSE(rig.tick);
    EXPECT_EQ(rig.events,
        (std::vector<std::string> {
            "notepad.flush", "notepad.close", "balloons.stopped", "bar.off", "take.meetingEnd" }));
    // The tracks hold no speech: the processor finishes it as a silent call.
    rig.drain();
    EXPECT_EQ(rig.store->recording(callID)->title, "Silent call");
    EXPECT_EQ(rig.road->calls()->status()->phase(), CorvelleUI::CallsStatus::Phase::idle);
    EXPECT_EQ(rig.meetingTold, false);
}

TEST(CallRoad, ReportsEachKindOfStartFailure)
{
    struct Case {
        std::string name;
        // Makes the next start fail; returns the line the failure must log.
        std::function<std::string(CallRoadRig&)> arrange;
        // Takes the cause away again (none: the failure happens once).
        std::function<void(CallRoadRig&)> repair;
        std::string notice;
        bool denied;
        std::vector<std::string> guardianNotices;
    };
    const std::vector<Case> cases {
        { "tap",
            [](CallRoadRig& rig) {
                const CallCapture::TapError error(CallCapture::TapError::Kind::ioProc, 5);
                rig.tap->failNextStart(error);
                return std::string("Corvelle call recording failed to start (tap denied): ") + error.what();
            },
            nullptr,
            "System audio permission needed \u2014 check that PulseAudio or PipeWire is running and lets Corvelle "
            "record",
            true, {} },
        { "microphone",
            [](CallRoadRig& rig) {
                rig.mic->nextStartError = CaptureKit::MicCaptureError::engineStartFailed("pulse:6");
                return std::string("Corvelle call recording failed to start: mic err=")
                    + rig.mic->nextStartError->what();
            },
            nullptr, "Couldn't grab the microphone \u2014 check your input device.", false,
            { "notice.mic.slash=Couldn't grab the microphone \u2014 check your input device." } },
        // Any other error: a file where the calls folder should be.
        { "other",
            [](CallRoadRig& rig) {
                std::filesystem::remove_all(rig.calls);
                std::ofstream(rig.calls) << "not a folder";
                const std::filesystem::filesystem_error error(
                    "cannot create folder", rig.calls, std::make_error_code(std::errc::file_exists));
                return std::string("Corvelle call recording failed to start: ") + error.what();
            },
            [](CallRoadRig& rig) {
                std::filesystem::remove(rig.calls);
                std::filesystem::create_directories(rig.calls);
            },
            "Couldn't start recording \u2014 try again", false, {} },
    };
    for (const auto& testCase : cases) {
        CallRoadRig rig;
        rig.flags->setFlag(CallRoad::grantedFlag);
        const auto expectedLine = testCase.arrange(rig);
        Support::Log::Capture log;
        rig.road->toggleCallRecording(std::nullopt);
        EXPECT_FALSE(rig.road->isRecording()) << testCase.name;
        EXPECT_FALSE(rig.road->currentCallID()) << testCase.name;
        std::vector<std::string> failureLines;
        for (const auto& line : log.lines())
            if (line.starts_with("Corvelle call recording failed to start"))
                failureLines.push_back(line);
        EXPECT_EQ(failureLines, std::vector<std::string> { expectedLine }) << testCase.name;
        EXPECT_EQ(rig.road->calls()->status()->phase(), CorvelleUI::CallsStatus::Phase::failedNotice) << testCase.name;
        EXPECT_EQ(rig.road->calls()->status()->text(), testCase.notice) << testCase.name;
        EXPECT_EQ(rig.flags->isFlagSet(CallRoad::deniedFlag), testCase.denied) << testCase.name;
        EXPECT_EQ(rig.flags->isFlagSet(CallRoad::grantedFlag), !testCase.denied) << testCase.name;
        EXPECT_TRUE(rig.store->allRecordings().empty()) << testCase.name;
        std::vector<std::string> notices;
        std::copy_if(rig.events.begin(), rig.events.end(), std::back_inserter(notices),
            [](const std::string& event) { return event.starts_with("notice."); });
        EXPECT_EQ(notices, testCase.guardianNotices) << testCase.name;
        EXPECT_EQ(rig.events.back(), "ghost.needsYou") << testCase.name;
        EXPECT_FALSE(rig.tick) << testCase.name;
        EXPECT_TRUE(std::filesystem::is_empty(rig.calls) || !std::filesystem::is_directory(rig.calls))
            << testCase.name << ": nothing of the call is left in the calls folder";
        // A new toggle starts again.
        if (testCase.repair)
            testCase.repair(rig);
        rig.road->toggleCallRecording(std::nullopt);
        EXPECT_TRUE(rig.road->isRecording()) << testCase.name;
        rig.road->stopForQuit();
    }
}

TEST(CallRoad, FallsBackToTheWholeSystemAudioWhenTheScopedStartFails)
{
    CallRoadRig rig;
    rig.scanner->setSnapshot({ rig.zoomProcess(7) });
    rig.tap->failNextStart(CallCapture::TapError(CallCapture::TapError::Kind::tapCreation, 1));
    Support::Log::Capture log;
    rig.road->toggleCallRecording(CallRoadRig::zoom());
    EXPECT_TRUE(rig.road->isRecording());
    EXPECT_EQ(log.count("radar: scoped tap failed \u2014 falling back to global"), 1u);
    EXPECT_EQ(rig.tap->startedScope(), std::nullopt);
    EXPECT_FALSE(rig.road->currentCallAppTarget());
    EXPECT_FALSE(rig.store->recording(*rig.road->currentCallID())->appTarget);

    // An application without a running audio process: the whole system audio, no target.
    CallRoadRig other;
    other.road->toggleCallRecording(CallRoadRig::zoom());
    EXPECT_EQ(other.tap->startedScope(), std::nullopt);
    EXPECT_FALSE(other.road->currentCallAppTarget());
}

TEST(CallRoad, SavesCallEditsByReadBeforeWrite)
{
    CallRoadRig rig;
    rig.flags->setFlag(CallRoad::autoOpenDisabledFlag);
    rig.road->toggleCallRecording(std::nullopt);
    const auto callID = *rig.road->currentCallID();
    EXPECT_EQ(std::count(rig.events.begin(), rig.events.end(), "notepad.show"), 0);
    rig.store->deleteRecording(callID);

    // The first edit of a call without a row makes a placeholder.
    rig.notepadSave("call Ann");
    auto row = rig.store->recording(callID);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->notes, "call Ann");
    EXPECT_EQ(row->kind, AppCore::Recording::Kind::call);
    EXPECT_EQ(row->durationSeconds, 0);
    EXPECT_EQ(row->audioRef, (rig.calls / callID).string());
    rig.notepadSave("");
    EXPECT_FALSE(rig.store->recording(callID)->notes);

    rig.road->saveCallNotes("other call", "ANOTHER-ID");
    rig.road->saveCallLens("lens_sales", "ANOTHER-ID");
    EXPECT_FALSE(rig.store->recording("ANOTHER-ID"));
    rig.road->saveCallLens("lens_sales", callID);
    EXPECT_EQ(rig.store->recording(callID)->lensID, "lens_sales");

    for (int i = 0; i < 75; ++i)
        rig.tick();
    EXPECT_TRUE(rig.road->markCallMoment());
    EXPECT_TRUE(rig.road->markCallMoment());
    rig.drain();
    EXPECT_EQ(rig.store->recording(callID)->highlights, (std::vector<std::int64_t> { 75000 }));
    EXPECT_EQ(std::count(rig.events.begin(), rig.events.end(), "take.perkUp"), 2);

    // Three failing saves, a success, another failure: two lines.
    bool failing = true;
    rig.store->failSave = [&](const AppCore::Recording&) { return failing; };
    Support::Log::Capture log;
    rig.notepadSave("a");
    rig.notepadSave("ab");
    rig.notepadSave("abc");
    failing = false;
    rig.notepadSave("abcd");
    failing = true;
    rig.notepadSave("abcde");
    rig.drain();
    EXPECT_EQ(log.count("Corvelle call notes save failed: "), 2u);
    EXPECT_EQ(rig.store->recording(callID)->notes, "abcd");
    rig.road->stopForQuit();
    EXPECT_FALSE(rig.road->markCallMoment());
}

// What each call edit leaves when the library refuses it (a full disk): its text in the recovery
// panel and a notice in Zib's voice, never only a log line.
TEST(CallRoad, KeepsEveryCallEditTheLibraryRefusesInRecoveryWithANotice)
{
    CallRoadRig rig;
    rig.flags->setFlag(CallRoad::autoOpenDisabledFlag);
    rig.road->toggleCallRecording(std::nullopt);
    const auto callID = *rig.road->currentCallID();
    for (int i = 0; i < 75; ++i)
        rig.tick();
    rig.store->failSave = [](const AppCore::Recording&) { return true; };
    const auto unsaved = [](const std::string& text, const std::string& notice) {
        return "unsaved." + text + "|" + notice;
    };
    const struct {
        const char* name;
        std::function<void()> edit;
        std::vector<std::string> events;
    } cases[] = {
        { "call notes", [&] { rig.notepadSave("call Ann"); },
            { unsaved("call Ann", CallRoad::callNotesUnsavedNotice) } },
        { "call notes again: the newest text, said once", [&] { rig.notepadSave("call Ann today"); },
            { unsaved("call Ann today", "") } },
        { "live notes", [&] { rig.road->saveLiveNotes("- budget agreed", callID); },
            { unsaved("- budget agreed", CallRoad::liveNotesUnsavedNotice) } },
        { "the lens", [&] { rig.road->saveCallLens("lens_sales", callID); },
            { unsaved("", CallRoad::lensUnsavedNotice) } },
        { "a moment", [&] { rig.road->markCallMoment(); },
            { unsaved("Moment at 01:15", CallRoad::momentUnsavedNotice), "take.perkUp" } },
    };
    for (const auto& c : cases) {
        rig.events.clear();
        c.edit();
        // What the edit leaves comes back on the UI thread's next turn.
        rig.drain();
        EXPECT_EQ(rig.events, c.events) << c.name;
    }
    // A save that works again ends the streak: the next refusal is said again.
    rig.store->failSave = [](const AppCore::Recording&) { return false; };
    rig.notepadSave("saved");
    rig.drain();
    rig.store->failSave = [](const AppCore::Recording&) { return true; };
    rig.events.clear();
    rig.notepadSave("saved and more");
    rig.drain();
    EXPECT_EQ(rig.events, (std::vector<std::string> { unsaved("saved and more", CallRoad::callNotesUnsavedNotice) }));
    rig.road->stopForQuit();
}

// The row at a call's start, its notes, its lens and its moments are written off the UI thread:
// with the library stuck, each returns at once and nothing lands; once it answers, the edits land
// in the order they were made, and the moment's reaction comes after its save.
TEST(CallRoad, MakesEveryCallEditOffTheUIThreadInTheOrderItWasMade)
{
    CallRoadRig rig(std::nullopt, std::make_shared<Support::ThreadPoolExecutor>(2));
    rig.flags->setFlag(CallRoad::autoOpenDisabledFlag);
    rig.roadStore->hold();
    rig.road->toggleCallRecording(std::nullopt);
    const auto callID = *rig.road->currentCallID();
    ASSERT_TRUE(rig.roadStore->waitForWaiting(1)) << "the row at start waits for the library";
    for (int i = 0; i < 75; ++i)
        rig.tick();
    rig.notepadSave("first");
    rig.road->saveCallLens("lens_sales", callID);
    EXPECT_TRUE(rig.road->markCallMoment());
    rig.notepadSave("second");
    rig.queue->drain();
    const auto perkUps = [&rig] { return std::count(rig.events.begin(), rig.events.end(), "take.perkUp"); };
    EXPECT_FALSE(rig.store->recording(callID)) << "nothing is written while the library is stuck";
    EXPECT_EQ(perkUps(), 0);

    rig.roadStore->release();
    EXPECT_TRUE(rig.drainUntil([&] { return perkUps() == 1; }));
    rig.road->waitForWrites()();
    const auto row = rig.store->recording(callID);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->notes, "second");
    EXPECT_EQ(row->lensID, "lens_sales");
    EXPECT_EQ(row->highlights, (std::vector<std::int64_t> { 75000 }));
    for (const auto& thread : rig.roadStore->threads())
        EXPECT_NE(thread, std::this_thread::get_id());
    rig.road->stopForQuit();
    rig.road->waitForWrites()();
    rig.drain();
}

TEST(CallRoad, CountsCallSecondsOnlyWhileNotPaused)
{
    CallRoadRig rig;
    rig.road->toggleCallRecording(std::nullopt);
    for (int i = 0; i < 65; ++i)
        rig.tick();
    rig.road->togglePause();
    EXPECT_TRUE(rig.road->callPaused());
    EXPECT_TRUE(rig.recorder->isPaused());
    for (int i = 0; i < 30; ++i)
        rig.tick();
    rig.now = rig.now.addingSeconds(30);
    rig.road->togglePause();
    EXPECT_FALSE(rig.recorder->isPaused());
    rig.tick();
    EXPECT_EQ(rig.road->callSeconds(), 66);
    EXPECT_EQ(rig.road->calls()->status()->statusLine(), "Recording 1:06");

    // Stopping while paused ends the pause first.
    rig.road->togglePause();
    rig.road->toggleCallRecording(std::nullopt);
    EXPECT_FALSE(rig.road->callPaused());
    EXPECT_FALSE(rig.road->isRecording());
}

TEST(CallRoad, ShowsTheProcessingTextsAndTellsTheMission)
{
    CallRoadRig rig;
    auto& calls = *rig.road->calls();
    const std::vector<std::pair<Progress, std::string>> texts {
        { Progress::transcribing(3, 12), "Transcribing 3/12\u2026" },
        { Progress::summarizing(), "Writing the recap\u2026" },
        { Progress::failed("boom"), "Processing failed \u2014 open the call to retry" },
    };
    for (const auto& [progress, text] : texts) {
        rig.road->handleCallProgress(progress, "c");
        EXPECT_EQ(calls.status()->text(), text);
    }
    EXPECT_EQ(calls.reloadCount(), 1);

    rig.store->saveRecording(AppCore::Recording { .id = "c", .kind = AppCore::Recording::Kind::call, .summary = "" });
    rig.road->handleCallProgress(Progress::finished(), "c");
    rig.drain();
    EXPECT_EQ(rig.meetingTold, false);
    rig.store->saveRecording(
        AppCore::Recording { .id = "c", .kind = AppCore::Recording::Kind::call, .summary = "recap" });
    rig.road->handleCallProgress(Progress::finished(), "c");
    rig.drain();
    EXPECT_EQ(rig.meetingTold, true);
    EXPECT_EQ(calls.status()->phase(), CorvelleUI::CallsStatus::Phase::idle);

    const std::vector<std::pair<Progress, std::string>> reanalysis {
        { Progress::summarizing(), "Reanalyzing\u2026" },
        { Progress::failed("x"), "Reanalyze failed \u2014 try again" },
    };
    for (const auto& [progress, text] : reanalysis) {
        rig.road->handleReanalyzeProgress(progress, "c");
        EXPECT_EQ(calls.status()->text(), text);
    }
}

TEST(CallRoad, ACallsAndAReanalysissDoneReadEachPageOnceInThatTurnOfTheEventLoop)
{
    CallRoadRig rig;
    // The pages as the hub makes them: each reads again on the recordings' change notice.
    std::map<std::string, int> reloads;
    std::vector<Support::Subscription> pages;
    const std::vector<std::string> names { "home", "library", "notes", "calls", "room" };
    for (const auto& name : names)
        pages.push_back(Store::reloadOnRecordingChanges(*rig.store, rig.queue, [&reloads, name] { ++reloads[name]; }));
    rig.drain();

    rig.road->handleCallProgress(Progress::transcribing(1, 2), "c");
    rig.road->handleCallProgress(Progress::failed("boom"), "c");
    rig.drain();
    EXPECT_TRUE(reloads.empty()) << "only a finished processing refreshes the pages";

    rig.store->saveRecording(AppCore::Recording { .id = "c", .kind = AppCore::Recording::Kind::call, .summary = "x" });
    rig.road->handleCallProgress(Progress::finished(), "c");
    rig.road->handleReanalyzeProgress(Progress::finished(), "c");
    rig.road->handleReanalyzeProgress(Progress::failed("x"), "c");
    EXPECT_TRUE(reloads.empty()) << "the pages read on the next turn, not inside the road's call";
    rig.drain();
    for (const auto& name : names)
        EXPECT_EQ(reloads[name], 1) << name;

    rig.road->handleReanalyzeProgress(Progress::finished(), "c");
    rig.drain();
    for (const auto& name : names)
        EXPECT_EQ(reloads[name], 2) << name;
}

TEST(CallsAreaPagesRefresh, HoldsTheStoreWeakly)
{
    auto store = std::make_shared<Store::MemoryStore>();
    const auto refresh = CallsArea::pagesRefresh(store);
    int told = 0;
    {
        const auto watch = store->observeRecordingChanges([&told] { ++told; });
        refresh();
        EXPECT_EQ(told, 1);
    }
    const std::weak_ptr<Store::MemoryStore> weak = store;
    store.reset();
    EXPECT_TRUE(weak.expired());
    refresh();
    EXPECT_EQ(told, 1);
}

TEST(CallRoad, RetriesAndReanalyzesThroughTheProcessor)
{
    CallRoadRig rig;
    auto& calls = *rig.road->calls();
    rig.road->retryCallProcessing("missing");
    rig.drain();
    EXPECT_EQ(calls.status()->phase(), CorvelleUI::CallsStatus::Phase::idle);
    EXPECT_TRUE(rig.phaseTexts.empty());

    const auto folder = rig.calls / "c";
    std::filesystem::create_directories(folder);
    CallPipelineTests::writeFile(
        folder / "mic.wav", CallPipelineTests::wavFile(CallPipelineTests::framedTrack(400, {})));
    rig.store->saveRecording(AppCore::Recording {
        .id = "c", .kind = AppCore::Recording::Kind::call, .audioRef = folder.string(), .transcript = "earlier" });
    rig.road->retryCallProcessing("c");
    rig.drain();
    ASSERT_GE(rig.phaseTexts.size(), 2u);
    EXPECT_EQ(rig.phaseTexts.front(), "Retrying\u2026");
    EXPECT_EQ(calls.status()->text(), "Processing failed \u2014 open the call to retry");

    rig.transport->onSummarize = [](const std::string&, const std::optional<std::string>& brief) {
        return "recap with " + brief.value_or("");
    };
    rig.phaseTexts.clear();
    rig.road->reanalyzeCall("c", "lens_team_sync");
    rig.drain();
    ASSERT_FALSE(rig.phaseTexts.empty());
    EXPECT_EQ(rig.phaseTexts.front(), "Reanalyzing\u2026");
    EXPECT_EQ(calls.status()->phase(), CorvelleUI::CallsStatus::Phase::idle);
    EXPECT_EQ(rig.store->recording("c")->lensID, "lens_team_sync");
    ASSERT_TRUE(rig.store->recording("c")->summary);

    // "Standard": no lens, and no lens's brief asked for.
    rig.road->reanalyzeCall("c", std::nullopt);
    rig.drain();
    EXPECT_EQ(calls.status()->phase(), CorvelleUI::CallsStatus::Phase::idle);
    EXPECT_FALSE(rig.store->recording("c")->lensID);
    EXPECT_EQ(rig.store->recording("c")->summary, "recap with ");

    // A lens save that fails: no reload, no text.
    rig.store->failSave = [](const AppCore::Recording&) { return true; };
    const auto reloads = calls.reloadCount();
    Support::Log::Capture log;
    rig.phaseTexts.clear();
    rig.road->reanalyzeCall("c", "lens_sales");
    rig.drain();
    EXPECT_TRUE(log.contains("Corvelle reanalyze lens save failed: disk I/O error"));
    EXPECT_EQ(calls.reloadCount(), reloads);
    EXPECT_TRUE(rig.phaseTexts.empty());
}

TEST(CallRoad, ReadsTheStoreOffTheUIThreadForRetryReanalysisAndTheMeetingMission)
{
    using Phase = CorvelleUI::CallsStatus::Phase;
    struct Case {
        std::string name;
        std::function<void(CallRoad&)> start;
        // Holds once the work has come back to the UI thread.
        std::function<bool(CallRoadRig&)> finished;
    };
    const std::vector<Case> cases {
        { "the finished call's mission", [](CallRoad& road) { road.handleCallProgress(Progress::finished(), "c"); },
            [](CallRoadRig& rig) { return rig.meetingTold == true; } },
        { "retry", [](CallRoad& road) { road.retryCallProcessing("c"); },
            [](CallRoadRig& rig) { return rig.road->calls()->status()->phase() == Phase::failedNotice; } },
        { "re-analysis", [](CallRoad& road) { road.reanalyzeCall("c", "lens_team_sync"); },
            [](CallRoadRig& rig) {
                return rig.road->calls()->status()->phase() == Phase::idle && !rig.phaseTexts.empty()
                    && rig.store->recording("c")->lensID == "lens_team_sync";
            } },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        CallRoadRig rig(std::nullopt, std::make_shared<Support::ThreadPoolExecutor>(2));
        const auto folder = rig.calls / "c";
        std::filesystem::create_directories(folder);
        CallPipelineTests::writeFile(
            folder / "mic.wav", CallPipelineTests::wavFile(CallPipelineTests::framedTrack(400, {})));
        rig.store->saveRecording(AppCore::Recording { .id = "c",
            .kind = AppCore::Recording::Kind::call,
            .audioRef = folder.string(),
            .transcript = "earlier",
            .summary = "recap" });
        rig.phaseTexts.clear();

        rig.roadStore->hold();
        testCase.start(*rig.road);
        ASSERT_TRUE(rig.roadStore->waitForWaiting(1));
        // The store is stuck; the UI thread went on, and nothing read has landed yet.
        rig.queue->drain();
        EXPECT_FALSE(testCase.finished(rig));
        EXPECT_FALSE(rig.meetingTold);
        EXPECT_FALSE(rig.store->recording("c")->lensID);

        rig.roadStore->release();
        EXPECT_TRUE(rig.drainUntil([&] { return testCase.finished(rig); }));
        const auto threads = rig.roadStore->threads();
        ASSERT_FALSE(threads.empty());
        for (const auto& thread : threads)
            EXPECT_NE(thread, std::this_thread::get_id());
    }
}

TEST(CallRoad, KeepsACallRecordingAtQuitAwaitingProcessing)
{
    CallRoadRig rig;
    rig.road->toggleCallRecording(std::nullopt);
    const auto callID = *rig.road->currentCallID();
    rig.road->stopForQuit();
    EXPECT_FALSE(rig.recorder->isRecording());
    const auto row = rig.store->recording(callID);
    EXPECT_TRUE(CallProcessor::needsProcessing(*row));
    EXPECT_TRUE(std::filesystem::exists(rig.calls / callID / "mic.wav"));
    EXPECT_EQ(std::filesystem::file_size(rig.calls / callID / "system.wav"), 44u);
}

TEST(CallRoad, OffersTheRadarPromptAndHonoursItsPreferences)
{
    CallRoadRig rig;
    EXPECT_TRUE(rig.road->radarPrefs().enabled);
    rig.flags->setFlag(CallCapture::RadarSettings::muteKey(CallRoadRig::zoom().bundleID));
    EXPECT_EQ(rig.road->radarPrefs().mutedBundleIDs.count(CallRoadRig::zoom().bundleID), 1u);
    EXPECT_FALSE(rig.road->openCallSurface(CallRoad::SurfaceRequest::barTap));
    EXPECT_TRUE(rig.road->openCallSurface(CallRoad::SurfaceRequest::notesTap));
    rig.road->toggleCallRecording(std::nullopt);
    EXPECT_TRUE(rig.road->radarPrefs().isRecording);
    rig.road->disableCallNotesAutoOpen();
    EXPECT_TRUE(rig.flags->isFlagSet(CallRoad::autoOpenDisabledFlag));
}

TEST(CallRoad, TakesTheNotesOfACallInTheCallNotepadBesideTheGhost)
{
    auto host = std::make_shared<CorvelleUI::FakePanelHost>();
    auto timers = std::make_shared<CharacterKit::FakeMainThreadTimers>();
    auto screens = std::make_shared<CharacterKit::FakeScreens>();
    screens->list = { { CharacterKit::Rect(0, 0, 1280, 1024), CharacterKit::Rect(0, 0, 1280, 994) } };
    const auto panel = CorvelleUI::CallNotepadPanel::create({ host, timers, screens });
    std::optional<CharacterKit::Rect> ghost = CharacterKit::Rect(1100, 40, 150, 200);
    CallRoadRig rig(CallsArea::notepadOver(panel, [&] { return ghost; }));
    CallsArea::followNotepadClose(*panel, rig.road);
    const auto type = [&](const std::string& text) {
        auto* model = dynamic_cast<CorvelleUI::NotepadNoteModel*>(host->current->content.model.get());
        ASSERT_NE(model, nullptr);
        model->setText(QString::fromStdString(text));
    };

    // A call opens the notepad, empty, beside the ghost; what is typed is saved a second later.
    panel->setText("left from before");
    rig.road->toggleCallRecording(std::nullopt);
    const auto first = *rig.road->currentCallID();
    ASSERT_TRUE(panel->isShown());
    EXPECT_EQ(host->view(), "CallNotepadView");
    EXPECT_EQ(host->current->frame.origin, CorvelleUI::CallNotepadPanel::frame(ghost, screens.get()).origin);
    EXPECT_EQ(panel->text(), "");
    type("ask about pricing");
    EXPECT_FALSE(rig.store->recording(first)->notes);
    timers->advance(CorvelleUI::CallNotepadPanel::saveDelaySeconds);
    EXPECT_EQ(rig.store->recording(first)->notes, "ask about pricing");

    // The stop saves what the last second held and closes the notepad.
    type("ask about pricing\nsend the deck");
    rig.road->toggleCallRecording(std::nullopt);
    EXPECT_FALSE(panel->isShown());
    EXPECT_EQ(rig.store->recording(first)->notes, "ask about pricing\nsend the deck");

    // The next call starts empty and its notes are its own; closing the notepad during it keeps
    // it from opening by itself at later calls.
    ghost.reset();
    rig.road->toggleCallRecording(std::nullopt);
    const auto second = *rig.road->currentCallID();
    ASSERT_TRUE(panel->isShown());
    EXPECT_EQ(host->current->frame.origin, CorvelleUI::CallNotepadPanel::frame(std::nullopt, screens.get()).origin)
        << "without a ghost the notepad opens centred";
    EXPECT_EQ(panel->text(), "");
    type("second call");
    ASSERT_TRUE(host->trigger(QStringLiteral("onClose")));
    EXPECT_FALSE(panel->isShown());
    EXPECT_EQ(rig.store->recording(second)->notes, "second call");
    EXPECT_EQ(rig.store->recording(first)->notes, "ask about pricing\nsend the deck");
    EXPECT_TRUE(rig.flags->isFlagSet(CallRoad::autoOpenDisabledFlag));
    rig.road->toggleCallRecording(std::nullopt);
    rig.road->toggleCallRecording(std::nullopt);
    EXPECT_FALSE(panel->isShown());
    // The notes tap still opens it.
    EXPECT_TRUE(rig.road->openCallSurface(CallRoad::SurfaceRequest::notesTap));
    EXPECT_TRUE(panel->isShown());
    rig.road->stopForQuit();
}

// The launch's line on how calls are transcribed.
TEST(CallsAreaTranscription, TheLaunchNamesTheMockOrWhetherCallsAreTranscribedLive)
{
    const auto set = std::make_shared<Store::MemoryModeStore>();
    set->setFlag(CallsArea::liveDisabledFlag);
    const auto cleared = std::make_shared<Store::MemoryModeStore>();
    cleared->setFlag(CallsArea::liveDisabledFlag);
    cleared->clearFlag(CallsArea::liveDisabledFlag);
    const struct {
        bool mock;
        std::shared_ptr<Store::ModeStore> flags;
        std::string line;
    } cases[] = {
        { true, set, "mock" },
        { true, nullptr, "mock" },
        { false, set, "OpenAI batch only (live off)" },
        { false, cleared, "OpenAI live+batch" },
        { false, std::make_shared<Store::MemoryModeStore>(), "OpenAI live+batch" },
        { false, nullptr, "OpenAI live+batch" },
        { false, std::make_shared<StoreTests::BrokenFlagStore>(), "OpenAI live+batch" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CallsArea::callTranscription(c.mock, c.flags), c.line) << c.mock << " " << c.line;
    }
}

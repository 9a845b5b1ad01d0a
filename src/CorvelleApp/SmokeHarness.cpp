#include "CorvelleApp/SmokeHarness.h"

#include "CorvelleApp/SmokeAssistantCheck.h"
#include "CorvelleApp/SmokeCallChecks.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <thread>
#include <unistd.h>

#include "AppCore/ActivityMachine.h"
#include "AppCore/BuiltinModes.h"
#include "AppCore/CharacterState.h"
#include "AppCore/ModeResolver.h"
#include "AppCore/SkinCatalog.h"
#include "CaptureKit/MockAudioCapture.h"
#include "CharacterKit/CeremonyDirector.h"
#include "CharacterKit/CharacterController.h"
#include "CharacterKit/CharacterEngine.h"
#include "CharacterKit/EngineInputs.h"
#include "CharacterKit/MissionEngine.h"
#include "CharacterKit/SkinUnlockEngine.h"
#include "DictationCoordinator/DictationCoordinator.h"
#include "DictationCore/MockTextInserter.h"
#include "DictationCore/WorkspaceFrontmostProvider.h"
#include "Store/ModeCatalog.h"
#include "Store/SQLiteStore.h"
#include "Support/Clock.h"
#include "Support/Executor.h"
#include "Support/MainQueue.h"
#include "Support/Sleeper.h"
#include "Support/Uuid.h"
#include "VoiceClient/MockChatAgent.h"
#include "VoiceClient/MockTransport.h"
#include "ZibboCore/OverlaySessionPolicy.h"

namespace CorvelleApp {

namespace {

using DictationCoordinator::DictationCoordinator;

const std::vector<std::string>& cannedPhrases()
{
    static const std::vector<std::string> phrases {
        "so here's the thing we should ship the aha loop first and keep the build green",
        "let's record this meeting and summarize the action items afterwards",
        "make this a clean email to the team about the launch timeline",
    };
    return phrases;
}

std::shared_ptr<VoiceClient::MockTransport> makeMockTransport()
{
    return std::make_shared<VoiceClient::MockTransport>(
        cannedPhrases(), std::make_shared<VoiceClient::MockChatAgent>());
}

std::string replaceLineFeeds(const std::string& text)
{
    std::string result;
    for (const char c : text) {
        if (c == '\n') {
            result += "⏎";
        } else {
            result += c;
        }
    }
    return result;
}

// The run's scratch folder and its removal; the folder is private to this run.
class Scratch {
public:
    bool make()
    {
        const char* tmp = std::getenv("TMPDIR");
        std::string base = tmp != nullptr && tmp[0] != '\0' ? tmp : "/tmp";
        std::string pattern = base + "/corvelle-smoke-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) {
            return false;
        }
        folder = pattern;
        databasePath = (folder / (Support::newUuidString() + ".sqlite")).string();
        return true;
    }
    ~Scratch()
    {
        if (!folder.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        }
    }

    std::filesystem::path folder;
    std::string databasePath;
};

// Plays the UI thread for the coordinator: runs what it posts until the take is over.
class SmokeLoop {
public:
    std::shared_ptr<Support::ManualMainQueue> queue = std::make_shared<Support::ManualMainQueue>();

    void runUntil(const bool& done)
    {
        while (!done) {
            if (queue->drain() == 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        queue->drain();
    }
};

struct SmokeContext {
    std::FILE* out;
    SmokeLoop loop;
    std::shared_ptr<Support::Executor> executor = std::make_shared<Support::ThreadPoolExecutor>();
    std::shared_ptr<Support::Clock> clock = std::make_shared<Support::SystemClock>();
    std::shared_ptr<Support::Sleeper> sleeper = std::make_shared<Support::SystemSleeper>();
    std::string databasePath;
    std::shared_ptr<Store::SQLiteStore> store;
    std::shared_ptr<Store::SQLiteStore> second;
    std::shared_ptr<Store::SQLiteStore> third;
    std::vector<AppCore::Recording> secondList;
    std::shared_ptr<Store::ModeCatalog> catalog;

    void print(const std::string& line) { std::fprintf(out, "%s\n", line.c_str()); }

    DictationCoordinator::Dependencies dependencies(std::shared_ptr<DictationCore::TextInserting> inserter,
        std::shared_ptr<DictationCore::FrontmostAppProviding> frontmost)
    {
        DictationCoordinator::Dependencies deps;
        deps.capture = std::make_shared<CaptureKit::MockAudioCapture>(CaptureKit::CaptureMode::dictation);
        deps.transport = makeMockTransport();
        deps.inserter = std::move(inserter);
        deps.renderer = std::make_shared<AppCore::RecordingCharacterRenderer>();
        deps.frontmost = std::move(frontmost);
        deps.resolveMode = [catalog = catalog](const std::optional<std::string>& bundleID) {
            const auto inputs = catalog->resolutionInputs();
            return AppCore::ModeResolver::resolve(bundleID, inputs.overrideID, inputs.mappings, inputs.userModes);
        };
        deps.recordings = store;
        deps.machine = AppCore::ActivityMachine(AppCore::CharacterState());
        deps.settleDelaySeconds = 0;
        deps.needsYouRecoverySeconds = 0;
        deps.minUtteranceSeconds = 0;
        deps.languageHint = [] { return std::optional<std::string>(); };
        deps.deafTakeEnergyFloor = 60.0;
        deps.mainQueue = loop.queue;
        deps.executor = executor;
        deps.clock = clock;
        deps.sleeper = sleeper;
        return deps;
    }

    // One take: press, then at once release, and wait until it has ended.
    void take(DictationCoordinator& coordinator, bool awaitSave)
    {
        bool done = false;
        coordinator.press();
        loop.queue->drain();
        coordinator.release([&done] { done = true; });
        loop.runUntil(done);
        if (awaitSave) {
            coordinator.lastSave().wait();
            loop.queue->drain();
        }
    }
};

std::vector<AppCore::Recording> listOrEmpty(Store::SQLiteStore& store)
{
    try {
        return store.allRecordings();
    } catch (const std::exception&) {
        // An unreadable store lists nothing: the check that needs a row reports it.
        return {};
    }
}

bool checkMockedTake(SmokeContext& context, std::shared_ptr<DictationCoordinator>& coordinatorA)
{
    auto deps = context.dependencies(
        std::make_shared<DictationCore::MockTextInserter>(true, "com.apple.TextEdit", std::nullopt, false),
        std::make_shared<DictationCore::MockFrontmostProvider>("com.apple.mail"));
    deps.onActiveMode = [&context](const std::optional<AppCore::Mode>& mode) {
        context.print("  hud: " + (mode ? mode->name : std::string("hidden")));
    };
    coordinatorA = DictationCoordinator::create(std::move(deps));
    context.take(*coordinatorA, true);

    std::vector<AppCore::Recording> recordings;
    try {
        recordings = context.store->allRecordings();
    } catch (const std::exception&) {
        // An unreadable store reads as no recording, which the check reports as its failure below.
    }
    if (recordings.empty()) {
        context.print("  ✗ no recording saved");
        return false;
    }
    const auto& newest = recordings.front();
    context.print("  mode used: " + newest.modeUsed.value_or("none") + "  app: " + newest.appTarget.value_or("-"));
    context.print("  enhanced:  \"" + replaceLineFeeds(newest.transcript) + "\"");
    context.print("  raw:       \"" + newest.rawTranscript.value_or("-") + "\"");
    context.print("  ✓ aha loop (mocked, enhanced) completed — recording saved");
    return true;
}

bool checkPinnedModeAcrossRelaunch(SmokeContext& context, DictationCoordinator& coordinatorA)
{
    const auto commit = AppCore::BuiltinModes::commit();
    context.catalog->sessionOverrideID.set(commit.id);
    context.take(coordinatorA, true);

    try {
        context.second = std::make_shared<Store::SQLiteStore>(context.databasePath);
    } catch (const std::exception&) {
        context.print("  ✗ reopen failed");
        return false;
    }
    context.secondList = listOrEmpty(*context.second);
    const auto pinned = context.secondList.empty() ? std::nullopt : context.secondList.front().modeUsed;
    context.print("  pinned mode used: " + pinned.value_or("none"));
    context.print("  persisted after relaunch: " + std::to_string(context.secondList.size()) + " recordings");
    if (context.secondList.size() == 2 && pinned == commit.name) {
        context.print("  ✓ sqlite relaunch persistence proven");
        return true;
    }
    context.print("  ✗ persistence failed");
    return false;
}

bool checkDeletionAcrossRelaunch(SmokeContext& context)
{
    const auto deletedID = context.secondList.front().id;
    try {
        context.second->deleteRecording(deletedID);
    } catch (const std::exception&) {
        // A deletion that failed leaves the row, which the check below reports.
    }
    try {
        context.third = std::make_shared<Store::SQLiteStore>(context.databasePath);
    } catch (const std::exception&) {
        context.print("  ✗ reopen after delete failed");
        return false;
    }
    const auto remaining = listOrEmpty(*context.third);
    if (remaining.size() == 1 && remaining.front().id != deletedID) {
        context.print("  ✓ deleteRecording persisted across relaunch");
        return true;
    }
    context.print("  ✗ delete persistence failed");
    return false;
}

bool checkNotepadRoute(SmokeContext& context)
{
    std::string notepad;
    auto deps = context.dependencies(
        std::make_shared<DictationCore::MockTextInserter>(false, "com.apple.TextEdit", std::nullopt, false),
        std::make_shared<DictationCore::MockFrontmostProvider>(std::nullopt));
    deps.onNotepadText = [&notepad](const std::string& text) { notepad += text + "\n"; };
    auto coordinatorB = DictationCoordinator::create(std::move(deps));
    context.take(*coordinatorB, false);
    if (notepad.empty()) {
        context.print("  ✗ notepad route produced no text");
        return false;
    }
    std::optional<std::string> title;
    try {
        title = makeMockTransport()->title(notepad, std::stop_token());
    } catch (const std::exception&) {
        // No title is a note without one; the checks below read what was saved.
    }
    const auto now = Support::Date::now();
    const AppCore::Recording note {
        .id = Support::newUuidString(),
        .kind = AppCore::Recording::Kind::note,
        .transcript = notepad,
        .createdAt = now,
        .title = title,
        .updatedAt = now,
    };
    try {
        context.store->saveRecording(note);
    } catch (const std::exception&) {
        // A note that was not saved is reported by the count below.
    }
    int notes = 0;
    for (const auto& recording : listOrEmpty(*context.store)) {
        notes += recording.kind == AppCore::Recording::Kind::note ? 1 : 0;
    }
    // Coordinator B's own save runs on; it must be written before the scratch folder goes.
    coordinatorB->lastSave().wait();
    if (notes == 1) {
        context.print("  ✓ notepad route saved a note");
        return true;
    }
    context.print("  ✗ notepad note not saved");
    return false;
}

std::string quotedOrNil(const std::optional<std::string>& value)
{
    return value ? *value : std::string("nil");
}

// One line with every field of a missions row, for the failure line of check 5.
std::string describeMissionRow(const AppCore::MissionRow& row)
{
    return "MissionRow(mID: " + row.mID + ", progress: " + std::to_string(row.progress)
        + ", progressMeta: " + quotedOrNil(row.progressMeta)
        + ", completedAt: " + (row.completedAt ? row.completedAt->iso8601() : std::string("nil"))
        + ", pinned: " + (row.pinned ? "true" : "false") + ")";
}

bool checkMissionsLiveHook(SmokeContext& context)
{
    const auto now = [] { return Support::Date::now(); };
    auto ceremonies = std::make_shared<CharacterKit::CeremonyDirector>(context.store, context.store, now);
    auto skins = std::make_shared<CharacterKit::SkinUnlockEngine>(AppCore::SkinCatalog::loadFromBundle(), context.store,
        context.store, ceremonies, now, Support::Calendar::current());
    CharacterKit::MissionEngine missions(context.store, context.store, skins, now, Support::Calendar::current());
    const auto fed = feedLatestDictationToMissions(*context.store, std::nullopt, missions, skins.get());
    std::optional<AppCore::MissionRow> row;
    std::vector<AppCore::MissionRow> rows;
    try {
        rows = context.store->missions();
    } catch (const std::exception&) {
        // An unreadable store reads as no mission, which the check reports below.
    }
    for (const auto& candidate : rows) {
        if (candidate.mID == "m_first_dictation") {
            row = candidate;
            break;
        }
    }
    const auto refed = feedLatestDictationToMissions(*context.store, fed, missions, skins.get());
    if (fed && row && row->progress == 1 && row->completedAt && !refed) {
        context.print("  ✓ missions live hook: dictation feed completes m_first_dictation exactly once");
        return true;
    }
    context.print("  ✗ missions live hook failed (fed=" + quotedOrNil(fed)
        + " row=" + (row ? describeMissionRow(*row) : std::string("nil")) + " refed=" + quotedOrNil(refed) + ")");
    return false;
}

// The overlay's resume rule on five openings, and the perch: settled while working, pulled off
// while recording, back on when working again, let go when perching ends.
bool checkOverlaySessionAndPerch(SmokeContext& context)
{
    using ZibboCore::OverlaySessionPolicy;
    using Opening = OverlaySessionPolicy::Opening;
    const auto t = Support::Date::fromSecondsSince2001(1000);
    const bool session = OverlaySessionPolicy::opening(std::nullopt, std::nullopt, t) == Opening::fresh()
        && OverlaySessionPolicy::opening("smoke-ovl", std::nullopt, t) == Opening::fresh()
        && OverlaySessionPolicy::opening(std::nullopt, t, t.addingSeconds(5)) == Opening::fresh()
        && OverlaySessionPolicy::opening("smoke-ovl", t, t.addingSeconds(29)) == Opening::resume("smoke-ovl")
        && OverlaySessionPolicy::opening("smoke-ovl", t, t.addingSeconds(31)) == Opening::fresh();

    CharacterKit::CharacterEngine engine(CharacterKit::CharacterController::engineSeed);
    CharacterKit::EngineInputs inputs;
    inputs.docked = true;
    inputs.edgeSide = CharacterKit::EdgeSide::right;
    inputs.perched = true;
    inputs.state = AppCore::CharacterState(AppCore::Activity::processing, AppCore::Mood::neutral, 0, 0);
    const auto phase = [&engine, &inputs](int steps) {
        double progress = 0;
        for (int step = 0; step < steps; ++step) {
            progress = engine.step(inputs, 1.0 / 120).perchProgress;
        }
        return progress;
    };
    const double settle = phase(300);
    inputs.state.activity = AppCore::Activity::recording;
    const double forced = phase(300);
    inputs.state.activity = AppCore::Activity::processing;
    const double climbed = phase(360);
    inputs.perched = false;
    const double released = phase(300);

    if (session && settle > 0.99 && forced <= 0.002 && climbed > 0.99 && released < 0.01) {
        context.print("  ✓ overlay session + perch physics");
        return true;
    }
    context.print(overlayPerchFailureLine(session, settle, forced, climbed, released));
    return false;
}

} // namespace

std::string shortestDecimal(double value)
{
    if (std::isnan(value)) {
        return "nan";
    }
    if (std::isinf(value)) {
        return value < 0 ? "-inf" : "inf";
    }
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string overlayPerchFailureLine(bool session, double settle, double forced, double climbed, double released)
{
    return "  ✗ overlay session/perch failed (session=" + std::string(session ? "true" : "false")
        + " settle=" + shortestDecimal(settle) + " forced=" + shortestDecimal(forced)
        + " climbed=" + shortestDecimal(climbed) + " released=" + shortestDecimal(released) + " arm=true)";
}

std::optional<std::string> feedLatestDictationToMissions(Store::RecordingStore& recordings,
    const std::optional<std::string>& previousID, CharacterKit::MissionEngine& missions,
    CharacterKit::SkinUnlockEngine* skins)
{
    std::optional<AppCore::Recording> latest;
    try {
        latest = recordings.latestRecording(AppCore::Recording::Kind::dictation);
    } catch (const std::exception&) {
        // An unreadable store has no latest take: the caller reports it.
        return std::nullopt;
    }
    if (!latest || (previousID && *previousID == latest->id)) {
        return std::nullopt;
    }
    missions.recordDictation(latest->appTarget, latest->createdAt);
    if (skins != nullptr) {
        skins->checkSeasonal(latest->createdAt);
    }
    return latest->id;
}

std::string smokeSilence(double seconds)
{
    const auto samples = static_cast<std::size_t>(seconds * 16000);
    return std::string(samples * 2, '\0');
}

std::string smokeTone(double seconds, double amplitude)
{
    const auto samples = static_cast<std::size_t>(seconds * 16000);
    const auto value = static_cast<std::int16_t>(amplitude * 32767);
    std::string data;
    data.reserve(samples * 2);
    for (std::size_t index = 0; index < samples; ++index) {
        const auto sample = static_cast<std::uint16_t>(index % 2 == 0 ? value : static_cast<std::int16_t>(-value));
        data.push_back(static_cast<char>(sample & 0xFF));
        data.push_back(static_cast<char>(sample >> 8));
    }
    return data;
}

bool runSmokeChecks(std::FILE* out)
{
    // Declared first, so the folder goes only after everything that writes into it.
    Scratch scratch;
    SmokeContext context { out };
    context.print("Corvelle smoke — mocked pipeline: capture → resolve → transcribe → enhance → insert");
    if (!scratch.make()) {
        context.print("  ✗ sqlite open failed");
        return false;
    }
    context.databasePath = scratch.databasePath;
    try {
        context.store = std::make_shared<Store::SQLiteStore>(context.databasePath);
    } catch (const std::exception&) {
        context.print("  ✗ sqlite open failed");
        return false;
    }
    try {
        context.catalog = std::make_shared<Store::ModeCatalog>(context.store);
    } catch (const std::exception&) {
        context.print("  ✗ catalog init failed");
        return false;
    }

    std::shared_ptr<DictationCoordinator> coordinatorA;
    const bool passed = checkMockedTake(context, coordinatorA) && checkPinnedModeAcrossRelaunch(context, *coordinatorA)
        && checkDeletionAcrossRelaunch(context) && checkNotepadRoute(context) && checkMissionsLiveHook(context)
        && runSmokeCallChecks([&context](const std::string& line) { context.print(line); }, makeMockTransport())
        && checkAssistantLoop([&context](const std::string& line) { context.print(line); }, cannedPhrases())
        && checkOverlaySessionAndPerch(context);
    std::fflush(out);
    return passed;
}

} // namespace CorvelleApp

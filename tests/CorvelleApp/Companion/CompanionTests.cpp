#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "AppCore/CharacterStateHub.h"
#include "AppCore/ResourceBundle.h"
#include "CharacterKit/CeremonyDirector.h"
#include "CharacterKit/GhostFixture.h"
#include "CorvelleApp/Companion/Companion.h"
#include "Platform/QtImageDecoder.h"
#include "Store/MemoryModeStore.h"
#include "Store/MemoryStore.h"
#include "Support/Log.h"
#include "TestSupport/HeldExecutor.h"

// The suite compiles a few files to an object; this file's helpers keep their own names.
namespace CompanionTests {

using CorvelleApp::Companion;
using CorvelleApp::PreviewMove;

namespace {

const Support::Calendar utc = Support::Calendar::named("UTC");

// An identity store whose reads fail, as a damaged database's would.
class FailingIdentityStore final : public Store::IdentityStore {
public:
    AppCore::GhostIdentityRow loadIdentity() override { throw std::runtime_error("disk I/O error"); }
    void saveIdentity(const IdentityChange&) override { throw std::runtime_error("disk I/O error"); }
};

void equip(Store::MemoryStore& store, const std::string& skinID)
{
    store.saveIdentity([&skinID](AppCore::GhostIdentityRow& row) { row.equippedSkinID = skinID; });
}

AppCore::Recording dictation(const std::string& id, Support::Date createdAt)
{
    return AppCore::Recording {
        .id = id,
        .kind = AppCore::Recording::Kind::dictation,
        .transcript = "words",
        .durationSeconds = 1,
        .createdAt = createdAt,
        .appTarget = "org.gnome.TextEditor",
        .updatedAt = createdAt,
    };
}

// The library in memory, counting every recording it hands out, by whatever read.
class CountingRecordingStore final : public Store::RecordingStore {
public:
    explicit CountingRecordingStore(std::shared_ptr<Store::MemoryStore> library)
        : library_(std::move(library))
    {
    }
    std::size_t handedOut() const { return handedOut_; }

    void saveRecording(const AppCore::Recording& recording) override { library_->saveRecording(recording); }
    std::vector<AppCore::Recording> allRecordings() override { return count(library_->allRecordings()); }
    std::vector<AppCore::Recording> recordingsInPeriod(const std::optional<Support::Date>& earliest,
        const std::optional<Support::Date>& latest, const std::vector<AppCore::Recording::Kind>& kinds,
        std::int64_t limit) override
    {
        return count(library_->recordingsInPeriod(earliest, latest, kinds, limit));
    }
    std::optional<AppCore::Recording> recording(const std::string& id) override
    {
        return count(library_->recording(id));
    }
    std::optional<AppCore::Recording> latestRecording(AppCore::Recording::Kind kind) override
    {
        return count(library_->latestRecording(kind));
    }
    std::vector<AppCore::Recording> searchRecordings(const std::string& query) override
    {
        return count(library_->searchRecordings(query));
    }
    std::vector<AppCore::Recording> recordingPage(const Store::RecordingPageRequest& request) override
    {
        return count(library_->recordingPage(request));
    }
    void deleteRecording(const std::string& id) override { library_->deleteRecording(id); }
    std::vector<Store::NoteFolder> noteFolders() override { return library_->noteFolders(); }
    Store::NoteFolder createNoteFolder(const std::string& id, const std::string& name, Support::Date createdAt) override
    {
        return library_->createNoteFolder(id, name, createdAt);
    }
    void renameNoteFolder(const std::string& id, const std::string& name) override
    {
        library_->renameNoteFolder(id, name);
    }
    void deleteNoteFolder(const std::string& id) override { library_->deleteNoteFolder(id); }
    void moveRecording(const std::string& recordingID, const std::optional<std::string>& folderID) override
    {
        library_->moveRecording(recordingID, folderID);
    }

private:
    std::vector<AppCore::Recording> count(std::vector<AppCore::Recording> recordings)
    {
        handedOut_ += recordings.size();
        return recordings;
    }
    std::optional<AppCore::Recording> count(std::optional<AppCore::Recording> recording)
    {
        handedOut_ += recording ? 1 : 0;
        return recording;
    }

    std::shared_ptr<Store::MemoryStore> library_;
    std::size_t handedOut_ = 0;
};

std::optional<AppCore::MissionRow> firstDictationRow(Store::MemoryStore& store)
{
    for (const auto& row : store.missions()) {
        if (row.mID == "m_first_dictation") {
            return row;
        }
    }
    return std::nullopt;
}

// The companion on the fake ghost desktop, with the library in memory and the clock, the
// timers and the main queue in the test's hands.
struct CompanionRig {
    CharacterKit::Testing::GhostFixture ghost;
    std::shared_ptr<Store::MemoryStore> store = std::make_shared<Store::MemoryStore>();
    std::shared_ptr<Store::MemoryModeStore> flags = std::make_shared<Store::MemoryModeStore>();
    // The library the companion reads recordings from: the store above unless a test puts
    // another in front of it.
    std::shared_ptr<Store::RecordingStore> recordings = store;
    std::shared_ptr<Support::Executor> executor = std::make_shared<Support::InlineExecutor>();
    // A Wednesday, 09:00 UTC: a morning on a working day.
    Support::Date now = utc.date(2026, 3, 4, 9);
    std::shared_ptr<Companion> companion;
    // Sees what the hub forwards, beside the character.
    std::shared_ptr<AppCore::RecordingCharacterRenderer> watcher
        = std::make_shared<AppCore::RecordingCharacterRenderer>();

    explicit CompanionRig(std::shared_ptr<Support::Executor> executorToUse = nullptr)
    {
        if (executorToUse) {
            executor = std::move(executorToUse);
        }
        companion = Companion::create(Companion::Dependencies {
            .character = ghost.controller,
            .timers = ghost.timers,
            .mainQueue = ghost.queue,
            .executor = executor,
            .now = [this] { return now; },
            .calendar = utc,
        });
    }

    void start()
    {
        companion->startProgression(Companion::Progression {
            .ceremonies = store,
            .events = store,
            .skins = store,
            .missions = store,
            .recordings = recordings,
            .identity = store,
            .flags = flags,
            .catalog = AppCore::SkinCatalog::loadFromBundle(AppCore::ResourceBundle::folder()),
            .bundle = AppCore::ResourceBundle::folder(),
            .decoder = std::make_shared<Platform::QtImageDecoder>(),
            .latestDictationID = Companion::latestDictationID(*recordings),
        });
        companion->stateHub()->attach(watcher);
    }

    CharacterKit::CharacterController& character() { return *ghost.controller; }
    AppCore::CharacterStateHub& hub() { return *companion->stateHub(); }
    void advance(double seconds) { ghost.timers->advance(seconds); }
};

} // namespace

TEST(CompanionEquippedSkin, ResolvesTheIdentityRowsSkinWithItsTextureOrFallsBackToClassic)
{
    const auto bundle = AppCore::ResourceBundle::folder();
    const auto catalog = AppCore::SkinCatalog::loadFromBundle(bundle);
    const Platform::QtImageDecoder decoder;
    Store::MemoryStore store;

    equip(store, "skin_common");
    EXPECT_TRUE(Companion::resolveEquippedSkinStyle(store, catalog, bundle, decoder).isClassic);

    equip(store, "skin_not_in_the_catalogue");
    EXPECT_TRUE(Companion::resolveEquippedSkinStyle(store, catalog, bundle, decoder).isClassic);

    FailingIdentityStore failing;
    EXPECT_TRUE(Companion::resolveEquippedSkinStyle(failing, catalog, bundle, decoder).isClassic);

    // Marble's texture ships in the bundle and decodes.
    equip(store, "skin_marble");
    const auto marble = Companion::resolveEquippedSkinStyle(store, catalog, bundle, decoder);
    EXPECT_FALSE(marble.isClassic);
    ASSERT_NE(marble.texture, nullptr);
    EXPECT_GT(marble.texture->width, 0);
    const auto spec = catalog.skin("skin_marble");
    ASSERT_TRUE(spec.has_value());
    EXPECT_EQ(marble.bodyStops, CharacterKit::ResolvedSkinStyle(spec->material, nullptr).bodyStops);
}

TEST(CompanionEquippedSkin, ASkinWhoseTextureIsMissingStillResolvesWithoutTexture)
{
    const auto bundle = AppCore::ResourceBundle::folder();
    auto spec = AppCore::SkinCatalog::loadFromBundle(bundle).skin("skin_marble");
    ASSERT_TRUE(spec.has_value());
    spec->id = "skin_marble_without_stone";
    spec->material.textureAsset = "no_such_texture";
    const AppCore::SkinCatalog catalog({ *spec });
    Store::MemoryStore store;
    equip(store, spec->id);

    const auto style = Companion::resolveEquippedSkinStyle(store, catalog, bundle, Platform::QtImageDecoder());
    EXPECT_FALSE(style.isClassic);
    EXPECT_EQ(style.texture, nullptr);
    EXPECT_EQ(style, CharacterKit::ResolvedSkinStyle(spec->material, nullptr));
}

TEST(CompanionEquippedSkin, TheLaunchDressesTheGhostInTheEquippedSkin)
{
    CompanionRig rig;
    equip(*rig.store, "skin_marble");
    rig.start();
    ASSERT_TRUE(rig.character().skin().isClassic);
    rig.companion->applyEquippedLook();
    rig.ghost.queue->drain();
    EXPECT_FALSE(rig.character().skin().isClassic);
    EXPECT_NE(rig.character().skin().texture, nullptr);
}

TEST(CompanionDailyMood, ARecordingExactlyFortyEightHoursOldStillCountsAsRecentActivity)
{
    struct Case {
        const char* name;
        std::optional<double> recordingAge; // seconds before now; none: no recording
        bool dormant;
        AppCore::DailyMood expected;
    };
    const std::vector<Case> cases {
        { "made exactly 48 h ago", 172'800, false, AppCore::DailyMood::energetic },
        { "made a second earlier", 172'801, false, AppCore::DailyMood::calm },
        { "no recording at all", std::nullopt, false, AppCore::DailyMood::calm },
        { "dormant and idle", 172'801, true, AppCore::DailyMood::sleepy },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CompanionRig rig;
        if (c.recordingAge) {
            rig.store->saveRecording(dictation("r", rig.now.addingSeconds(-*c.recordingAge)));
        }
        rig.store->saveIdentity([&c](AppCore::GhostIdentityRow& row) { row.dormant = c.dormant; });
        rig.start();
        rig.character().dailyMood = AppCore::DailyMood::proud;
        rig.companion->recomputeDailyMood();
        rig.ghost.queue->drain();
        EXPECT_EQ(rig.character().dailyMood, c.expected);
    }
}

TEST(CompanionLook, TheSkinAndTheMoodAreReadOffTheUIThreadAndLandOnTheQueuesTurn)
{
    const auto held = std::make_shared<TestSupport::HeldExecutor>();
    CompanionRig rig(held);
    equip(*rig.store, "skin_marble");
    rig.store->saveRecording(dictation("recent", rig.now.addingSeconds(-3'600)));
    rig.start();
    rig.character().dailyMood = AppCore::DailyMood::proud;
    rig.companion->applyEquippedLook();
    rig.ghost.queue->drain();
    EXPECT_TRUE(rig.character().skin().isClassic) << "nothing read before the worker runs";
    ASSERT_EQ(held->held.size(), 1u);
    held->runAll();
    EXPECT_TRUE(rig.character().skin().isClassic) << "nothing applied before the queue turns";
    rig.ghost.queue->drain();
    EXPECT_FALSE(rig.character().skin().isClassic);
    // The mood is read after the skin is on, as its own work.
    EXPECT_EQ(rig.character().dailyMood, AppCore::DailyMood::proud);
    ASSERT_EQ(held->held.size(), 1u);
    held->runAll();
    rig.ghost.queue->drain();
    EXPECT_EQ(rig.character().dailyMood, AppCore::DailyMood::energetic);
}

TEST(CompanionDailyMood, OfTwoReadsInFlightOnlyTheNewerSetsTheMood)
{
    const auto held = std::make_shared<TestSupport::HeldExecutor>();
    CompanionRig rig(held);
    rig.start();
    rig.character().dailyMood = AppCore::DailyMood::proud;
    rig.companion->recomputeDailyMood();
    rig.companion->recomputeDailyMood();
    ASSERT_EQ(held->held.size(), 2u);
    auto works = std::exchange(held->held, {});
    // The newer read finds no recording; the older one runs last and finds the take saved since.
    works[1](std::stop_token {});
    rig.store->saveRecording(dictation("recent", rig.now.addingSeconds(-3'600)));
    works[0](std::stop_token {});
    rig.ghost.queue->drain();
    EXPECT_EQ(rig.character().dailyMood, AppCore::DailyMood::calm);
}

TEST(CompanionDailyMood, ReadsOneRecordingHoweverLargeTheLibrary)
{
    // The launch and every wake compute the mood: with years of takes it must not decode the
    // library to find one recent take, nor miss that take among older ones.
    struct Case {
        const char* name;
        bool recentTake;
        AppCore::DailyMood expected;
    };
    const std::vector<Case> cases {
        { "one take an hour ago among 2 000 older ones", true, AppCore::DailyMood::energetic },
        { "only the 2 000 older ones", false, AppCore::DailyMood::calm },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CompanionRig rig;
        for (int index = 0; index < 2'000; ++index) {
            rig.store->saveRecording(
                dictation("old-" + std::to_string(index), rig.now.addingSeconds(-200'000.0 - index * 60.0)));
        }
        if (c.recentTake) {
            rig.store->saveRecording(dictation("recent", rig.now.addingSeconds(-3'600)));
        }
        const auto counting = std::make_shared<CountingRecordingStore>(rig.store);
        rig.recordings = counting;
        rig.start();
        const auto before = counting->handedOut();
        rig.character().dailyMood = AppCore::DailyMood::proud;
        rig.companion->recomputeDailyMood();
        rig.ghost.queue->drain();
        EXPECT_EQ(rig.character().dailyMood, c.expected);
        EXPECT_LE(counting->handedOut() - before, 1U);
    }
}

TEST(CompanionPendingGlow, FollowsTheCeremonyDirectorFromLaunchOn)
{
    {
        Support::Log::Capture log;
        CompanionRig rig;
        rig.start();
        EXPECT_FALSE(rig.character().pendingGlow());
        EXPECT_TRUE(log.contains("Corvelle missions: engine live (pending ceremonies=no)"));

        rig.companion->ceremonyDirector()->enqueue(CharacterKit::CeremonyID::baptism, std::nullopt);
        EXPECT_TRUE(rig.character().pendingGlow());
        const auto pending = rig.companion->ceremonyDirector()->pendingCeremonies();
        ASSERT_TRUE(pending.has_value());
        rig.companion->ceremonyDirector()->markPlayed(pending->first.id);
        EXPECT_FALSE(rig.character().pendingGlow());
    }
    {
        // A ceremony left waiting by the last run lights the glow at launch.
        Support::Log::Capture log;
        CompanionRig rig;
        rig.store->enqueueCeremony("cer_baptism", std::nullopt);
        rig.start();
        EXPECT_TRUE(rig.character().pendingGlow());
        EXPECT_TRUE(log.contains("Corvelle missions: engine live (pending ceremonies=YES)"));
    }
}

TEST(CompanionGhost, IsTheHubsOnlyReceiverAndShowsAtItsSizeUntilHidden)
{
    CompanionRig rig;
    ASSERT_EQ(rig.hub().downstreams().size(), 1u);
    EXPECT_EQ(rig.hub().downstreams().front(), rig.ghost.controller);

    ASSERT_TRUE(rig.companion->showGhost());
    ASSERT_EQ(rig.ghost.panels->made.size(), 1u);
    EXPECT_EQ(rig.ghost.panel().frame().size, Companion::ghostSize);
    EXPECT_TRUE(rig.ghost.ticker->running());

    rig.companion->hideGhost();
    EXPECT_FALSE(rig.character().isShown());
    EXPECT_EQ(rig.ghost.panel().closeCount, 1);
    EXPECT_FALSE(rig.ghost.ticker->running());
}

TEST(CompanionDemoListening, ListensAtLevelPointSixFourTenthsOfASecondLater)
{
    CompanionRig rig;
    rig.start();
    rig.companion->scheduleDemoListening();
    rig.advance(0.39);
    EXPECT_EQ(rig.hub().resolved().activity, AppCore::Activity::peeking);
    rig.advance(0.01);
    const AppCore::CharacterState listening(AppCore::Activity::listening, AppCore::Mood::neutral, 0, 0.6);
    EXPECT_EQ(rig.hub().resolved(), listening);
    EXPECT_EQ(rig.character().state(), listening);
}

TEST(CompanionDeliveredLabel, NamesTheApplicationCursorOrNotepad)
{
    CompanionRig rig;
    rig.companion->takeStarted(std::nullopt);
    EXPECT_EQ(rig.character().deliveredLabel.str(), "Cursor");
    rig.companion->takeStarted(std::string("Text Editor"));
    EXPECT_EQ(rig.character().deliveredLabel.str(), "Text Editor");
    rig.companion->takeStarted(std::string());
    EXPECT_EQ(rig.character().deliveredLabel.str(), "Cursor");
    rig.companion->textRoutedToNotepad();
    EXPECT_EQ(rig.character().deliveredLabel.str(), "Notepad");
}

TEST(CompanionMissionFeed, TheLaunchReadsTheNewestDictationAndNoOtherKind)
{
    CompanionRig rig;
    EXPECT_EQ(Companion::latestDictationID(*rig.store), std::nullopt);
    rig.store->saveRecording(dictation("older", rig.now.addingSeconds(-900)));
    rig.store->saveRecording(dictation("newer", rig.now.addingSeconds(-600)));
    auto note = dictation("a-note", rig.now.addingSeconds(-60));
    note.kind = AppCore::Recording::Kind::note;
    rig.store->saveRecording(note);
    EXPECT_EQ(Companion::latestDictationID(*rig.store), std::optional<std::string>("newer"));
}

TEST(CompanionMissionFeed, FeedsEachTakesRecordingOnceAndNotTheOneFromTheLastRun)
{
    Support::Log::Capture log;
    CompanionRig rig;
    rig.store->saveRecording(dictation("from-last-run", rig.now.addingSeconds(-600)));
    rig.start();
    EXPECT_EQ(rig.companion->lastMissionFedDictationID(), std::optional<std::string>("from-last-run"));

    // A take whose save failed: the newest dictation is still the one already fed.
    rig.companion->takeEnded(Support::TaskHandle());
    rig.ghost.queue->drain();
    EXPECT_EQ(firstDictationRow(*rig.store), std::nullopt);

    rig.store->saveRecording(dictation("this-take", rig.now));
    rig.companion->takeEnded(Support::TaskHandle());
    rig.ghost.queue->drain();
    const auto row = firstDictationRow(*rig.store);
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(row->progress, 1);
    EXPECT_EQ(rig.companion->lastMissionFedDictationID(), std::optional<std::string>("this-take"));

    // The next take ends without a new recording: nothing more is fed.
    rig.companion->takeEnded(Support::TaskHandle());
    rig.ghost.queue->drain();
    EXPECT_EQ(firstDictationRow(*rig.store), row);
    EXPECT_EQ(log.count("Corvelle missions: dictation fed — mission rows updated"), 1u);
}

TEST(CompanionMissionFeed, WaitsForTheTakesSaveBeforeReadingTheStore)
{
    auto pool = std::make_shared<Support::ThreadPoolExecutor>();
    CompanionRig rig(pool);
    rig.start();

    std::mutex mutex;
    std::condition_variable opened;
    bool gateOpen = false;
    const auto save = pool->spawn([&](std::stop_token) {
        std::unique_lock lock(mutex);
        opened.wait(lock, [&] { return gateOpen; });
        rig.store->saveRecording(dictation("saved-late", rig.now));
    });
    rig.companion->takeEnded(save);
    rig.ghost.queue->drain();
    EXPECT_EQ(rig.companion->lastMissionFedDictationID(), std::nullopt);

    {
        std::lock_guard lock(mutex);
        gateOpen = true;
    }
    opened.notify_all();
    save.wait();
    // The feed is posted once the wait on the pool has seen the save finish.
    for (int attempt = 0; attempt < 2000 && !rig.companion->lastMissionFedDictationID(); ++attempt) {
        if (rig.ghost.queue->drain() == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    EXPECT_EQ(rig.companion->lastMissionFedDictationID(), std::optional<std::string>("saved-late"));
}

TEST(CompanionMissionFeed, ATakeEndingAtMidnightGrantsTheSecretSkin)
{
    CompanionRig rig;
    rig.now = utc.date(2026, 3, 4, 23, 58);
    rig.start();
    rig.companion->takeEnded(Support::TaskHandle());
    rig.ghost.queue->drain();
    bool owned = false;
    for (const auto& skin : rig.store->ownedSkins()) {
        owned = owned || skin.skinID == "skin_midnight";
    }
    EXPECT_TRUE(owned);
}

TEST(CompanionPreviewMoves, AreArmedOnlyByTheirFlag)
{
    CompanionRig rig;
    EXPECT_FALSE(rig.companion->previewMovesArmed()); // before the library is there
    rig.start();
    EXPECT_FALSE(rig.companion->previewMovesArmed());
    rig.flags->setFlag("debug.preview.moves");
    EXPECT_TRUE(rig.companion->previewMovesArmed());
}

TEST(CompanionPreviewMoves, HeldPosesEndTogetherSixSecondsAfterTheLast)
{
    CompanionRig rig;
    rig.start();
    rig.companion->previewMove(PreviewMove::holdListening);
    EXPECT_EQ(
        rig.hub().resolved(), AppCore::CharacterState(AppCore::Activity::listening, AppCore::Mood::neutral, 0, 0.65));
    rig.advance(3);
    rig.companion->previewMove(PreviewMove::holdSleep);
    EXPECT_TRUE(rig.hub().sleepOn());

    rig.advance(5.99); // 8.99 s after the first hold, 5.99 s after the last
    EXPECT_TRUE(rig.hub().sleepOn());
    EXPECT_EQ(rig.companion->previewHolds().size(), 2u);
    EXPECT_EQ(rig.ghost.timers->pendingCount(), 1u);

    rig.advance(0.01);
    EXPECT_FALSE(rig.hub().sleepOn());
    EXPECT_EQ(rig.hub().resolved().activity, AppCore::Activity::peeking);
    EXPECT_EQ(rig.character().state().activity, AppCore::Activity::peeking);
    EXPECT_TRUE(rig.companion->previewHolds().empty());
}

TEST(CompanionPreviewMoves, TheRevertLeavesATakeThatMovedOnAndClearsTheNapRung)
{
    CompanionRig rig;
    rig.start();
    rig.companion->previewMove(PreviewMove::holdThinking);
    rig.companion->previewMove(PreviewMove::holdNap);
    // A real take delivers meanwhile, and the idle watcher sets a rung of its own.
    rig.hub().render(AppCore::CharacterState(AppCore::Activity::delivering, AppCore::Mood::neutral, 0, 0));
    rig.hub().setIdleRung(AppCore::IdleRung::soft);
    rig.advance(6);
    EXPECT_EQ(rig.hub().idleRung(), std::nullopt);
    EXPECT_EQ(rig.hub().base().activity, AppCore::Activity::delivering);
}

TEST(CompanionPreviewMoves, TakesShowNothingWhileMutedAndPlayOnceTheMuteHoldEnds)
{
    CompanionRig rig;
    rig.start();
    rig.companion->previewMove(PreviewMove::holdMuted);
    EXPECT_TRUE(rig.hub().mutedOn());
    EXPECT_EQ(rig.character().state().activity, AppCore::Activity::muted);

    const auto engineBefore = rig.character().engine();
    rig.companion->previewMove(PreviewMove::wave);
    rig.companion->previewMove(PreviewMove::deliverPop);
    EXPECT_TRUE(rig.watcher->firedTriggers.empty());
    EXPECT_EQ(rig.character().engine(), engineBefore);

    rig.advance(6);
    EXPECT_FALSE(rig.hub().mutedOn());
    rig.companion->previewMove(PreviewMove::wave);
    rig.companion->previewMove(PreviewMove::deliverPop);
    EXPECT_EQ(rig.watcher->firedTriggers,
        (std::vector { AppCore::CharacterTrigger::take("wave"), AppCore::CharacterTrigger::deliverPulse() }));
    EXPECT_NE(rig.character().engine(), engineBefore);
}

TEST(CompanionPreviewMoves, ThePreviewGlowGoesBackToTheDirectorSixtySecondsAfterTheLastGlowMove)
{
    for (const bool ceremonyWaits : { false, true }) {
        SCOPED_TRACE(ceremonyWaits ? "a ceremony waits" : "nothing waits");
        CompanionRig rig;
        if (ceremonyWaits) {
            rig.store->enqueueCeremony("cer_baptism", std::nullopt);
        }
        rig.start();
        rig.companion->previewMove(PreviewMove::pendingGlow);
        EXPECT_TRUE(rig.character().pendingGlow());
        rig.advance(30);
        rig.companion->previewMove(PreviewMove::pendingGlow);
        rig.advance(59.9); // 89.9 s after the first
        EXPECT_TRUE(rig.character().pendingGlow());
        rig.advance(0.1);
        EXPECT_EQ(rig.character().pendingGlow(), ceremonyWaits);
    }
}

TEST(CompanionPreviewMoves, ARealChangeOfTheDirectorReplacesThePreviewGlowAtOnce)
{
    CompanionRig rig;
    rig.store->enqueueCeremony("cer_baptism", std::nullopt);
    rig.start();
    rig.companion->previewMove(PreviewMove::pendingGlow);
    const auto pending = rig.companion->ceremonyDirector()->pendingCeremonies();
    ASSERT_TRUE(pending.has_value());
    rig.companion->ceremonyDirector()->markPlayed(pending->first.id);
    EXPECT_FALSE(rig.character().pendingGlow());
}

TEST(CompanionPreviewMoves, NothingFiresOnceTheCompanionIsGone)
{
    CompanionRig rig;
    rig.start();
    rig.companion->previewMove(PreviewMove::holdSleep);
    rig.companion->previewMove(PreviewMove::pendingGlow);
    auto hub = rig.companion->stateHub();
    rig.companion.reset();
    rig.advance(60);
    EXPECT_TRUE(hub->sleepOn());
    EXPECT_TRUE(rig.character().pendingGlow());
}

} // namespace CompanionTests

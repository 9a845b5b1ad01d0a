#include "CharacterKit/MissionEngine.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CharacterKit/MissionMeta.h"
#include "CharacterKit/ProgressionFakes.h"
#include "Store/MemoryStore.h"
#include "Store/SQLiteStore.h"
#include "Store/StoreFixture.h"
#include "Support/Log.h"

using CharacterKit::MissionEngine;
using CharacterKitTesting::eventProps;
using CharacterKitTesting::FlakyStore;
using CharacterKitTesting::RecordingSink;

namespace {

const Support::Calendar berlin = Support::Calendar::named("Europe/Berlin");
const Support::Date fixedNow = berlin.date(2026, 3, 10, 12, 0);

std::optional<AppCore::MissionRow> rowOf(Store::MissionStore& store, const std::string& id)
{
    for (const auto& row : store.missions())
        if (row.mID == id)
            return row;
    return std::nullopt;
}

class MissionEngineTest : public ::testing::Test {
protected:
    std::shared_ptr<Store::MemoryStore> store = std::make_shared<Store::MemoryStore>();
    std::shared_ptr<RecordingSink> sink = std::make_shared<RecordingSink>();
    MissionEngine engine { store, store, sink, [] { return fixedNow; }, berlin };

    std::int64_t progressOf(const std::string& id)
    {
        return rowOf(*store, id).value_or(AppCore::MissionRow {}).progress;
    }
};

} // namespace

TEST_F(MissionEngineTest, FirstDictationCompletesExactlyOnce)
{
    engine.recordDictation("org.gnome.TextEditor", berlin.date(2026, 3, 10, 9, 0));

    auto first = rowOf(*store, "m_first_dictation");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->progress, 1);
    EXPECT_EQ(first->completedAt, fixedNow);
    auto threeApps = rowOf(*store, "m_three_apps");
    ASSERT_TRUE(threeApps);
    EXPECT_EQ(threeApps->progress, 1);
    EXPECT_EQ(CharacterKit::decodeMeta<CharacterKit::ThreeAppsMeta>(threeApps->progressMeta),
        CharacterKit::ThreeAppsMeta { { "org.gnome.TextEditor" } });
    EXPECT_EQ(sink->completed, std::vector<std::string> { "m_first_dictation" });
    using Props = std::vector<std::map<std::string, std::string>>;
    EXPECT_EQ(eventProps(*store, "ev_mission_completed"), (Props { { { "m_id", "m_first_dictation" } } }));

    engine.recordDictation("org.gnome.TextEditor", berlin.date(2026, 3, 10, 9, 5));

    EXPECT_EQ(rowOf(*store, "m_first_dictation"), first);
    EXPECT_EQ(sink->completed, std::vector<std::string> { "m_first_dictation" });
    EXPECT_EQ(eventProps(*store, "ev_mission_completed").size(), 1u);
}

TEST_F(MissionEngineTest, CountsDistinctApplicationsAndCompletesAtThree)
{
    struct Case {
        std::vector<std::string> bundles;
        std::int64_t progress;
        bool completed;
    };
    const std::vector<Case> cases {
        { { "firefox", "firefox", "firefox" }, 1, false },
        { { "firefox", "Firefox" }, 2, false },
        { { "firefox", "org.gnome.TextEditor", "firefox", "slack" }, 3, true },
    };
    for (const auto& c : cases) {
        auto store = std::make_shared<Store::MemoryStore>();
        auto sink = std::make_shared<RecordingSink>();
        MissionEngine engine(
            store, nullptr, sink, [] { return fixedNow; }, berlin);
        for (const auto& bundle : c.bundles)
            engine.recordDictation(bundle, berlin.date(2026, 3, 10, 9, 0));

        auto row = rowOf(*store, "m_three_apps");
        ASSERT_TRUE(row);
        EXPECT_EQ(row->progress, c.progress) << c.bundles.size();
        EXPECT_EQ(row->completedAt.has_value(), c.completed) << c.bundles.size();
        EXPECT_EQ(std::count(sink->completed.begin(), sink->completed.end(), "m_three_apps"), c.completed ? 1 : 0);
    }
}

TEST_F(MissionEngineTest, KeepsTheApplicationsSortedInTheMeta)
{
    for (const auto* bundle : { "slack", "firefox" })
        engine.recordDictation(bundle, berlin.date(2026, 3, 10, 9, 0));

    EXPECT_EQ(rowOf(*store, "m_three_apps")->progressMeta, R"({"bundles":["firefox","slack"]})");
}

TEST_F(MissionEngineTest, AnUnknownApplicationFeedsEverythingButThreeApps)
{
    for (const auto& bundle : { std::optional<std::string> {}, std::optional<std::string> { "" } }) {
        auto store = std::make_shared<Store::MemoryStore>();
        MissionEngine engine(
            store, store, nullptr, [] { return fixedNow; }, berlin);
        engine.recordDictation(bundle, berlin.date(2026, 3, 10, 9, 0));

        EXPECT_FALSE(rowOf(*store, "m_three_apps"));
        for (const auto* id : { "m_first_dictation", "m_seven_days", "m_hundred" })
            EXPECT_EQ(rowOf(*store, id).value_or(AppCore::MissionRow {}).progress, 1) << id;
    }
}

TEST_F(MissionEngineTest, CountsConsecutiveLocalDays)
{
    struct Case {
        const char* name;
        std::vector<Support::Date> dictations;
        std::int64_t progress;
    };
    const std::vector<Case> cases {
        { "two days in a row", { berlin.date(2026, 3, 10, 9, 0), berlin.date(2026, 3, 11, 8, 0) }, 2 },
        { "late and early", { berlin.date(2026, 3, 10, 23, 50), berlin.date(2026, 3, 11, 0, 10) }, 2 },
        { "a day missed",
            { berlin.date(2026, 3, 10, 9, 0), berlin.date(2026, 3, 11, 9, 0), berlin.date(2026, 3, 13, 9, 0) }, 1 },
        { "one day twice", { berlin.date(2026, 3, 10, 9, 0), berlin.date(2026, 3, 10, 21, 0) }, 1 },
        { "across the change to summer time",
            { berlin.date(2026, 3, 28, 9, 0), berlin.date(2026, 3, 29, 9, 0), berlin.date(2026, 3, 30, 9, 0) }, 3 },
    };
    for (const auto& c : cases) {
        auto store = std::make_shared<Store::MemoryStore>();
        MissionEngine engine(
            store, nullptr, nullptr, [] { return fixedNow; }, berlin);
        for (auto date : c.dictations)
            engine.recordDictation("firefox", date);

        EXPECT_EQ(rowOf(*store, "m_seven_days")->progress, c.progress) << c.name;
        auto meta = CharacterKit::decodeMeta<CharacterKit::SevenDaysMeta>(rowOf(*store, "m_seven_days")->progressMeta);
        ASSERT_TRUE(meta) << c.name;
        EXPECT_EQ(meta->lastDayEpoch, berlin.startOfDay(c.dictations.back()).secondsSince1970()) << c.name;
    }
}

TEST_F(MissionEngineTest, AnEarlierDayLeavesTheStreakUntouched)
{
    engine.recordDictation("firefox", berlin.date(2026, 3, 10, 9, 0));
    engine.recordDictation("firefox", berlin.date(2026, 3, 11, 9, 0));
    auto before = rowOf(*store, "m_seven_days");

    engine.recordDictation("firefox", berlin.date(2026, 3, 9, 9, 0));

    EXPECT_EQ(rowOf(*store, "m_seven_days"), before);
}

TEST_F(MissionEngineTest, TheSeventhDayInARowCompletesTheStreak)
{
    for (unsigned day = 1; day <= 7; ++day)
        engine.recordDictation("firefox", berlin.date(2026, 4, day, 10, 0));

    auto row = rowOf(*store, "m_seven_days");
    EXPECT_EQ(row->progress, 7);
    EXPECT_EQ(row->completedAt, fixedNow);
    EXPECT_EQ(std::count(sink->completed.begin(), sink->completed.end(), "m_seven_days"), 1);
}

TEST_F(MissionEngineTest, AHundredDictationsInThirtyDaysComplete)
{
    for (int i = 0; i < 100; ++i)
        engine.recordDictation("firefox", berlin.date(2026, 4, 1 + i % 28, 8, 0).addingSeconds(i));

    EXPECT_EQ(progressOf("m_hundred"), 100);
    EXPECT_TRUE(rowOf(*store, "m_hundred")->completedAt);
    EXPECT_EQ(std::count(sink->completed.begin(), sink->completed.end(), "m_hundred"), 1);
}

TEST_F(MissionEngineTest, StampsOlderThanThirtyDaysFallOut)
{
    const auto first = berlin.date(2026, 3, 1, 10, 0);
    const auto second = berlin.date(2026, 3, 11, 10, 0);
    const auto cutoffDay = berlin.date(2026, 3, 31, 10, 0); // thirty days after the first, same wall time
    engine.recordDictation("firefox", first);
    engine.recordDictation("firefox", second);

    engine.recordDictation("firefox", cutoffDay);
    EXPECT_EQ(progressOf("m_hundred"), 3) << "a stamp exactly at the cutoff stays";

    const auto later = cutoffDay.addingSeconds(1);
    engine.recordDictation("firefox", later);
    EXPECT_EQ(progressOf("m_hundred"), 3);
    auto meta = CharacterKit::decodeMeta<CharacterKit::HundredMeta>(rowOf(*store, "m_hundred")->progressMeta);
    ASSERT_TRUE(meta);
    EXPECT_EQ(meta->stamps,
        (std::vector<double> { second.secondsSince1970(), cutoffDay.secondsSince1970(), later.secondsSince1970() }));
}

TEST_F(MissionEngineTest, OneStepFeedsCompleteTheirMission)
{
    struct Case {
        const char* missionID;
        std::function<void(MissionEngine&)> feed;
    };
    const std::vector<Case> cases {
        { "m_first_meeting", [](MissionEngine& e) { e.recordMeeting(true); } },
        { "m_first_recall", [](MissionEngine& e) { e.recordRecall(); } },
        { "m_visit_home", [](MissionEngine& e) { e.recordHomeVisit(); } },
        { "m_baptism", [](MissionEngine& e) { e.recordBaptism(); } },
    };
    for (const auto& c : cases) {
        auto store = std::make_shared<Store::MemoryStore>();
        auto sink = std::make_shared<RecordingSink>();
        MissionEngine engine(
            store, store, sink, [] { return fixedNow; }, berlin);
        c.feed(engine);
        c.feed(engine);

        auto rows = store->missions();
        ASSERT_EQ(rows.size(), 1u) << c.missionID;
        EXPECT_EQ(rows[0].mID, c.missionID);
        EXPECT_EQ(rows[0].progress, 1) << c.missionID;
        EXPECT_EQ(rows[0].completedAt, fixedNow) << c.missionID;
        EXPECT_EQ(sink->completed, std::vector<std::string> { c.missionID });
        EXPECT_EQ(eventProps(*store, "ev_mission_completed").size(), 1u) << c.missionID;
    }
}

TEST_F(MissionEngineTest, AMeetingWithoutSummaryDoesNothing)
{
    engine.recordMeeting(false);

    EXPECT_TRUE(store->missions().empty());
    EXPECT_TRUE(sink->completed.empty());
}

TEST(MissionEngineFailures, AFailedReadIsLoggedAndWritesNothing)
{
    auto store = std::make_shared<FlakyStore>();
    store->failReads = true;
    auto sink = std::make_shared<RecordingSink>();
    MissionEngine engine(
        store, store, sink, [] { return fixedNow; }, berlin);
    Support::Log::Capture log;

    engine.recordDictation("firefox", fixedNow);

    for (const auto* id : { "m_first_dictation", "m_three_apps", "m_seven_days", "m_hundred" })
        EXPECT_EQ(log.count(std::string("Corvelle: mission read failed — deferring update of ") + id), 1u) << id;
    EXPECT_TRUE(store->inner->missions().empty());
    EXPECT_TRUE(sink->completed.empty());
    auto active = engine.activeMission();
    ASSERT_TRUE(active);
    EXPECT_EQ(active->first.id, "m_first_dictation");
    EXPECT_EQ(active->second, 0);
}

TEST(MissionEngineFailures, AFailedSaveTellsNoOne)
{
    auto store = std::make_shared<FlakyStore>();
    store->failWrites = true;
    auto sink = std::make_shared<RecordingSink>();
    MissionEngine engine(
        store, store, sink, [] { return fixedNow; }, berlin);

    engine.recordDictation("firefox", fixedNow);

    EXPECT_TRUE(store->inner->missions().empty());
    EXPECT_TRUE(sink->completed.empty());
    EXPECT_TRUE(eventProps(*store, "ev_mission_completed").empty());
}

TEST(MissionEngineFailures, AFailedEventStillTellsTheSink)
{
    auto store = std::make_shared<FlakyStore>();
    store->failEvents = true;
    auto sink = std::make_shared<RecordingSink>();
    MissionEngine engine(
        store, store, sink, [] { return fixedNow; }, berlin);

    engine.recordBaptism();

    EXPECT_EQ(sink->completed, std::vector<std::string> { "m_baptism" });
    EXPECT_TRUE(rowOf(*store, "m_baptism")->completedAt);
}

TEST_F(MissionEngineTest, AnUndecodableMetaStartsOver)
{
    store->saveMission({ "m_three_apps", 2, "not json", std::nullopt, false });
    store->saveMission({ "m_seven_days", 4, R"({"lastDay":1})", std::nullopt, false });

    engine.recordDictation("firefox", berlin.date(2026, 3, 10, 9, 0));

    EXPECT_EQ(progressOf("m_three_apps"), 1);
    EXPECT_EQ(rowOf(*store, "m_three_apps")->progressMeta, R"({"bundles":["firefox"]})");
    EXPECT_EQ(progressOf("m_seven_days"), 1);
}

TEST_F(MissionEngineTest, ThePinnedOpenMissionIsActive)
{
    store->saveMission({ "m_visit_home", 0, std::nullopt, std::nullopt, false });
    store->pinMission("m_visit_home");

    auto pinned = engine.activeMission();
    ASSERT_TRUE(pinned);
    EXPECT_EQ(pinned->first.id, "m_visit_home");

    engine.recordHomeVisit();
    engine.recordDictation("firefox", fixedNow);

    auto next = engine.activeMission();
    ASSERT_TRUE(next);
    EXPECT_EQ(next->first.id, "m_baptism");
    EXPECT_EQ(next->second, 0);
}

TEST_F(MissionEngineTest, SideQuestsNeitherCompleteNorKeepAMissionActive)
{
    store->saveMission({ "m_join_discord", 40, std::nullopt, std::nullopt, false });
    store->saveMission({ "m_bring_three", 99, std::nullopt, std::nullopt, false });
    for (const auto& mission : MissionEngine::catalog())
        if (mission.trail != "comunidade")
            store->saveMission({ mission.id, mission.target, std::nullopt, fixedNow, false });

    engine.recordDictation("firefox", fixedNow);
    engine.recordRecall();

    EXPECT_FALSE(engine.activeMission());
    EXPECT_FALSE(rowOf(*store, "m_join_discord")->completedAt);
    EXPECT_FALSE(rowOf(*store, "m_bring_three")->completedAt);
    EXPECT_TRUE(sink->completed.empty());
}

TEST_F(MissionEngineTest, SnapshotListsEveryMissionWithItsRow)
{
    engine.recordBaptism();

    auto entries = engine.snapshot();

    ASSERT_EQ(entries.size(), MissionEngine::catalog().size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const auto& [def, row] = entries[i];
        EXPECT_EQ(def.id, MissionEngine::catalog()[i].id);
        EXPECT_EQ(row.mID, def.id);
        EXPECT_EQ(row.completedAt.has_value(), def.id == "m_baptism") << def.id;
    }
}

TEST(MissionEngineCatalog, HoldsTheTenMissionsInOrder)
{
    std::vector<std::pair<std::string, std::int64_t>> idsAndTargets;
    for (const auto& mission : MissionEngine::catalog())
        idsAndTargets.emplace_back(mission.id, mission.target);

    EXPECT_EQ(idsAndTargets,
        (std::vector<std::pair<std::string, std::int64_t>> { { "m_first_dictation", 1 }, { "m_baptism", 1 },
            { "m_visit_home", 1 }, { "m_three_apps", 3 }, { "m_first_meeting", 1 }, { "m_first_recall", 1 },
            { "m_seven_days", 7 }, { "m_hundred", 100 }, { "m_join_discord", 1 }, { "m_bring_three", 3 } }));
    EXPECT_EQ(MissionEngine::catalogByID().size(), 10u);
    EXPECT_EQ(MissionEngine::catalogByID().at("m_hundred").rewardSkinID, "skin_centurion");
}

TEST(MissionEngineOnDisk, FirstDictationCompletesOnceInTheDatabase)
{
    StoreTesting::ScratchFolder folder;
    auto store = std::make_shared<Store::SQLiteStore>((folder.path() / "corvelle.sqlite").string());
    auto sink = std::make_shared<RecordingSink>();
    MissionEngine engine(
        store, store, sink, [] { return fixedNow; }, berlin);

    engine.recordDictation("firefox", berlin.date(2026, 3, 10, 9, 0));
    engine.recordDictation("slack", berlin.date(2026, 3, 11, 9, 0));

    auto first = rowOf(*store, "m_first_dictation");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->progress, 1);
    EXPECT_EQ(first->completedAt, fixedNow);
    EXPECT_EQ(rowOf(*store, "m_three_apps")->progressMeta, R"({"bundles":["firefox","slack"]})");
    EXPECT_EQ(rowOf(*store, "m_seven_days")->progress, 2);
    EXPECT_EQ(store->recentEvents("ev_mission_completed", 10).size(), 1u);
    EXPECT_EQ(sink->completed, std::vector<std::string> { "m_first_dictation" });
}

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Store/CompanionStores.h"
#include "Store/SQLiteStore.h"
#include "Store/SettingsStore.h"
#include "Support/Date.h"

#include "Store/MemoryStore.h"
#include "StoreFixture.h"

namespace {

using StoreTesting::RawConnection;
using namespace Store;
using AppCore::GhostIdentityRow;
using AppCore::MissionRow;
using Support::Date;

// ---- The contract both stores keep ----

// The five companion protocols of one store object.
struct CompanionStores {
    std::shared_ptr<IdentityStore> identity;
    std::shared_ptr<SkinStateStore> skins;
    std::shared_ptr<MissionStore> missions;
    std::shared_ptr<CeremonyQueueStore> ceremonies;
    std::shared_ptr<EventLog> events;
};

template <class S> CompanionStores companionStoresOf(std::shared_ptr<S> store)
{
    return { store, store, store, store, store };
}

// Each store implementation joins the contract suite with one factory here.
using CompanionStoresFactory = StoreTesting::StoreFactory<CompanionStores>;

CompanionStores makeSQLiteCompanionStores()
{
    return companionStoresOf(StoreTesting::makeScratchSQLiteStore());
}

class CompanionStoresContract : public testing::TestWithParam<CompanionStoresFactory> {
protected:
    CompanionStores stores = GetParam().make();
};

// A date with microseconds, so that precision lost anywhere shows.
Date at(double secondsSince1970)
{
    return Date::fromSecondsSince1970(secondsSince1970);
}

TEST_P(CompanionStoresContract, LoadIdentityCreatesTheDefaultRowOnceAndThenReturnsItUnchanged)
{
    const auto before = Date::now();
    const auto first = stores.identity->loadIdentity();
    const auto after = Date::now();

    EXPECT_FALSE(first.name.has_value());
    EXPECT_EQ(first.adoptedAt, first.lastActivityAt);
    EXPECT_LE(before, first.adoptedAt);
    EXPECT_LE(first.adoptedAt, after);
    EXPECT_EQ(first.equippedSkinID, "skin_common");
    EXPECT_FALSE(first.baptismSkippedAt.has_value());
    EXPECT_FALSE(first.dormant);

    EXPECT_EQ(stores.identity->loadIdentity(), first);
}

TEST_P(CompanionStoresContract, SaveIdentityWritesEveryFieldAndClearsOptionalsAgain)
{
    GhostIdentityRow wanted;
    wanted.name = "Zoë 👻 ñandú";
    wanted.adoptedAt = at(1700000000.123456);
    wanted.lastActivityAt = at(1767225600.000001);
    wanted.equippedSkinID = "skin_aurora";
    wanted.baptismSkippedAt = at(1700000123.5);
    wanted.dormant = true;
    stores.identity->saveIdentity([&](GhostIdentityRow& row) { row = wanted; });
    EXPECT_EQ(stores.identity->loadIdentity(), wanted);

    stores.identity->saveIdentity([](GhostIdentityRow& row) {
        row.name.reset();
        row.baptismSkippedAt.reset();
        row.dormant = false;
    });
    wanted.name.reset();
    wanted.baptismSkippedAt.reset();
    wanted.dormant = false;
    EXPECT_EQ(stores.identity->loadIdentity(), wanted);
}

TEST_P(CompanionStoresContract, SaveIdentityOnAnEmptyStoreSeedsTheRowBeforeApplyingTheChange)
{
    std::optional<GhostIdentityRow> seen;
    stores.identity->saveIdentity([&](GhostIdentityRow& row) {
        seen = row;
        row.dormant = true;
    });

    ASSERT_TRUE(seen.has_value());
    EXPECT_EQ(seen->equippedSkinID, "skin_common");
    EXPECT_EQ(seen->adoptedAt, seen->lastActivityAt);
    auto expected = *seen;
    expected.dormant = true;
    EXPECT_EQ(stores.identity->loadIdentity(), expected);
}

TEST_P(CompanionStoresContract, GrantingAnOwnedSkinAgainKeepsItsFirstUnlockAndStory)
{
    EXPECT_TRUE(stores.skins->ownedSkins().empty());
    const auto before = Date::now();
    stores.skins->grantSkin("skin_moth", std::string("Nacht über dem Fluss 🌙"));
    stores.skins->grantSkin("skin_plain", std::nullopt);
    const auto after = Date::now();
    const auto first = stores.skins->ownedSkins();

    stores.skins->grantSkin("skin_moth", std::string("another story"));
    const auto skins = stores.skins->ownedSkins();

    EXPECT_EQ(skins, first);
    ASSERT_EQ(skins.size(), 2u);
    EXPECT_EQ(skins[0].skinID, "skin_moth"); // the older unlock first
    EXPECT_EQ(skins[0].storyContext, std::optional<std::string>("Nacht über dem Fluss 🌙"));
    EXPECT_LE(before, skins[0].unlockedAt);
    EXPECT_LE(skins[0].unlockedAt, skins[1].unlockedAt);
    EXPECT_LE(skins[1].unlockedAt, after);
    EXPECT_EQ(skins[1].skinID, "skin_plain");
    EXPECT_FALSE(skins[1].storyContext.has_value());
}

TEST_P(CompanionStoresContract, SaveMissionInsertsOrReplacesTheWholeRowAndMissionsComeInIdOrder)
{
    const MissionRow full { "m_zeta", INT64_C(9007199254740993), std::string(R"({"dias":["sábado"]})"),
        at(1767225600.654321), true };
    const MissionRow bare { "m_alpha", -3, std::nullopt, std::nullopt, false };
    stores.missions->saveMission(full);
    stores.missions->saveMission(bare);
    EXPECT_EQ(stores.missions->missions(), (std::vector<MissionRow> { bare, full }));

    const MissionRow replaced { "m_zeta", 0, std::nullopt, std::nullopt, false };
    stores.missions->saveMission(replaced);
    EXPECT_EQ(stores.missions->missions(), (std::vector<MissionRow> { bare, replaced }));
}

TEST_P(CompanionStoresContract, PinMissionLeavesAtMostTheNamedStoredMissionPinned)
{
    struct Case {
        const char* what;
        std::optional<std::string> pin;
        std::vector<std::string> pinned;
    };
    const std::vector<Case> cases {
        { "a stored id", std::string("m_b"), { "m_b" } },
        { "no id", std::nullopt, {} },
        { "an id without a row", std::string("m_missing"), {} },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.what);
        for (const char* id : { "m_a", "m_b", "m_c" })
            stores.missions->saveMission({ id, 1, std::nullopt, std::nullopt, std::string(id) != "m_b" });
        stores.missions->pinMission(testCase.pin);
        std::vector<std::string> pinned;
        for (const auto& row : stores.missions->missions())
            if (row.pinned)
                pinned.push_back(row.mID);
        EXPECT_EQ(pinned, testCase.pinned);
    }
}

TEST_P(CompanionStoresContract, PinningASecondMissionUnpinsTheFirst)
{
    stores.missions->saveMission({ "m_a", 0, std::nullopt, std::nullopt, false });
    stores.missions->saveMission({ "m_b", 0, std::nullopt, std::nullopt, false });
    stores.missions->pinMission(std::string("m_a"));
    stores.missions->pinMission(std::string("m_b"));
    const auto rows = stores.missions->missions();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_FALSE(rows[0].pinned);
    EXPECT_TRUE(rows[1].pinned);
}

TEST_P(CompanionStoresContract, PendingCeremoniesAreTheUnplayedOnesInQueueOrder)
{
    EXPECT_TRUE(stores.ceremonies->pendingCeremonies().empty());
    const auto before = Date::now();
    stores.ceremonies->enqueueCeremony("cer_baptism", std::string(R"({"nome":"Zoë"})"));
    stores.ceremonies->enqueueCeremony("cer_skin", std::nullopt);
    stores.ceremonies->enqueueCeremony("cer_baptism", std::nullopt);
    const auto after = Date::now();

    const auto queued = stores.ceremonies->pendingCeremonies();
    ASSERT_EQ(queued.size(), 3u);
    EXPECT_LT(queued[0].id, queued[1].id);
    EXPECT_LT(queued[1].id, queued[2].id);
    EXPECT_EQ(queued[0].cerID, "cer_baptism");
    EXPECT_EQ(queued[0].payload, std::optional<std::string>(R"({"nome":"Zoë"})"));
    EXPECT_LE(before, queued[0].createdAt);
    EXPECT_LE(queued[2].createdAt, after);
    EXPECT_FALSE(queued[1].payload.has_value());

    stores.ceremonies->markCeremonyPlayed(queued[0].id);
    stores.ceremonies->markCeremonyPlayed(queued[0].id); // again: no error
    stores.ceremonies->markCeremonyPlayed(queued[2].id + 1000); // unknown: no error
    EXPECT_EQ(stores.ceremonies->pendingCeremonies(), (std::vector<AppCore::QueuedCeremony> { queued[1], queued[2] }));
}

TEST_P(CompanionStoresContract, LoggedEventsKeepTheirPropertiesAndTime)
{
    const std::map<std::string, std::string> props { { "skin", "skin_moth" }, { "überschrift", "Grüße 👋" } };
    const auto before = Date::now();
    stores.events->logEvent("ev_skin_unlocked", props);
    stores.events->logEvent("ev_hub_opened", {});
    const auto after = Date::now();

    const auto unlocked = stores.events->recentEvents(std::string("ev_skin_unlocked"), 10);
    ASSERT_EQ(unlocked.size(), 1u);
    EXPECT_EQ(unlocked[0].name, "ev_skin_unlocked");
    EXPECT_EQ(unlocked[0].props, props);
    EXPECT_LE(before, unlocked[0].at);
    EXPECT_LE(unlocked[0].at, after);

    const auto opened = stores.events->recentEvents(std::string("ev_hub_opened"), 10);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_TRUE(opened[0].props.empty());
}

TEST_P(CompanionStoresContract, RecentEventsTakesTheNewestWindowOfTheNamedEvents)
{
    for (const char* name : { "ev_a", "ev_b", "ev_a", "ev_b", "ev_a" })
        stores.events->logEvent(name, { { "n", name } });
    stores.events->logEvent("ev_c", {});

    EXPECT_TRUE(stores.events->recentEvents(std::nullopt, 0).empty());
    EXPECT_TRUE(stores.events->recentEvents(std::string("ev_a"), 0).empty());
    EXPECT_TRUE(stores.events->recentEvents(std::string("ev_none"), 5).empty());

    const auto named = stores.events->recentEvents(std::string("ev_a"), 10);
    EXPECT_EQ(named.size(), 3u);
    for (const auto& event : named)
        EXPECT_EQ(event.name, "ev_a");

    // The window is the newest two of all events; the order within it differs by store.
    auto window = stores.events->recentEvents(std::nullopt, 2);
    ASSERT_EQ(window.size(), 2u);
    std::multiset<std::string> names { window[0].name, window[1].name };
    EXPECT_EQ(names, (std::multiset<std::string> { "ev_a", "ev_c" }));
}

TEST_P(CompanionStoresContract, PruneEventsKeepsAnEventLoggedExactlyAtTheCutoff)
{
    stores.events->logEvent("ev_mute_toggled", {});
    const auto loggedAt = stores.events->recentEvents(std::nullopt, 1).at(0).at;

    stores.events->pruneEvents(loggedAt);
    EXPECT_EQ(stores.events->recentEvents(std::nullopt, 10).size(), 1u);

    stores.events->pruneEvents(Date::fromMicrosecondsSince1970(loggedAt.microsecondsSince1970() + 1));
    EXPECT_TRUE(stores.events->recentEvents(std::nullopt, 10).empty());
}

INSTANTIATE_TEST_SUITE_P(Stores, CompanionStoresContract,
    testing::Values(CompanionStoresFactory { "SQLite", makeSQLiteCompanionStores },
        CompanionStoresFactory { "Memory", [] { return companionStoresOf(std::make_shared<MemoryStore>()); } }),
    StoreTesting::FactoryName {});

// ---- What only the database does ----

class SQLiteCompanionTables : public testing::Test {
protected:
    std::shared_ptr<StoreTesting::ScratchStore> scratch = std::make_shared<StoreTesting::ScratchStore>();
    SQLiteStore& store = *scratch->store;

    std::optional<std::string> nameChangeTime() { return store.setting(SettingsKeys::ghostNameUpdatedAt); }
};

TEST_F(SQLiteCompanionTables, SaveIdentityStampsTheNameChangeTimeOnlyWhenTheNameChanges)
{
    struct Step {
        const char* what;
        std::function<void(GhostIdentityRow&)> change;
        bool stamps;
    };
    const std::vector<Step> steps {
        { "absent to a name", [](GhostIdentityRow& row) { row.name = "Gaspard"; }, true },
        { "only dormant", [](GhostIdentityRow& row) { row.dormant = true; }, false },
        { "the same name again", [](GhostIdentityRow& row) { row.name = "Gaspard"; }, false },
        { "one name to another", [](GhostIdentityRow& row) { row.name = "Ren\u00e9e"; }, true },
        { "canonically equal text", [](GhostIdentityRow& row) { row.name = "Rene\u0301e"; }, false },
        { "a name to absent", [](GhostIdentityRow& row) { row.name.reset(); }, true },
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        store.removeSetting(SettingsKeys::ghostNameUpdatedAt);
        const auto before = Date::now();
        store.saveIdentity(step.change);
        const auto after = Date::now();
        const auto stamp = nameChangeTime();
        ASSERT_EQ(stamp.has_value(), step.stamps);
        if (!stamp)
            continue;
        EXPECT_NE(stamp->find('.'), std::string::npos) << *stamp;
        const auto stamped = Date::fromSecondsSince1970(std::stod(*stamp));
        EXPECT_LE(before, stamped);
        EXPECT_LE(stamped, after);
    }
}

TEST_F(SQLiteCompanionTables, AFailingIdentityChangeLeavesTheRowAndTheNameTimeAsTheyWere)
{
    const auto original = store.loadIdentity();
    EXPECT_THROW(store.saveIdentity([](GhostIdentityRow& row) {
        row.name = "Lost";
        throw std::runtime_error("change failed");
    }),
        std::runtime_error);
    EXPECT_EQ(store.loadIdentity(), original);
    EXPECT_FALSE(nameChangeTime().has_value());

    // The store stays usable after the rollback.
    store.saveIdentity([](GhostIdentityRow& row) { row.name = "Kept"; });
    EXPECT_EQ(store.loadIdentity().name, std::optional<std::string>("Kept"));
}

TEST_F(SQLiteCompanionTables, RecentEventsComeNewestFirstAndEqualTimesTheLastLoggedFirst)
{
    RawConnection(scratch->path())
        .exec("INSERT INTO events_local (name, props, created_at) VALUES "
              "('ev_first', NULL, 100.5), ('ev_second', NULL, 100.5), ('ev_third', NULL, 100.5), "
              "('ev_older', NULL, 50.25);");
    std::vector<std::string> names;
    for (const auto& event : store.recentEvents(std::nullopt, 10))
        names.push_back(event.name);
    EXPECT_EQ(names, (std::vector<std::string> { "ev_third", "ev_second", "ev_first", "ev_older" }));
    EXPECT_EQ(store.recentEvents(std::nullopt, 1).at(0).at, Date::fromSecondsSince1970(100.5));
}

TEST_F(SQLiteCompanionTables, EventPropertiesAreStoredAsSortedJsonOrNullAndBadTextReadsAsEmpty)
{
    store.logEvent("ev_empty", {});
    store.logEvent("ev_props", { { "zeta", "1" }, { "alpha", "ü" } });
    EXPECT_FALSE(
        RawConnection(scratch->path()).text("SELECT props FROM events_local WHERE name = 'ev_empty';").has_value());
    EXPECT_EQ(RawConnection(scratch->path()).text("SELECT props FROM events_local WHERE name = 'ev_props';"),
        std::optional<std::string>(R"({"alpha":"ü","zeta":"1"})"));

    RawConnection(scratch->path())
        .exec("INSERT INTO events_local (name, props, created_at) VALUES "
              "('ev_bad', 'not json', 1), ('ev_bad', '{\"n\":1}', 2), ('ev_bad', '[\"a\"]', 3), "
              "('ev_bad', '', 4);");
    const auto bad = store.recentEvents(std::string("ev_bad"), 10);
    ASSERT_EQ(bad.size(), 4u);
    for (const auto& event : bad)
        EXPECT_TRUE(event.props.empty());
}

TEST_F(SQLiteCompanionTables, SkinsUnlockedAtTheSameTimeComeInSkinIdOrder)
{
    RawConnection(scratch->path())
        .exec("INSERT INTO skins_owned (skin_id, unlocked_at, story_context) VALUES "
              "('skin_b', 10, NULL), ('skin_a', 10, 'x'), ('skin_c', 5, NULL);");
    std::vector<std::string> ids;
    for (const auto& skin : store.ownedSkins())
        ids.push_back(skin.skinID);
    EXPECT_EQ(ids, (std::vector<std::string> { "skin_c", "skin_a", "skin_b" }));
}

TEST_F(SQLiteCompanionTables, AStoreErrorCarriesSQLitesMessageAndTheStoreStaysUsable)
{
    RawConnection(scratch->path()).exec("DROP TABLE missions;");
    try {
        store.missions();
        FAIL() << "expected a store error";
    } catch (const StoreError& error) {
        EXPECT_EQ(error.kind(), StoreError::Kind::sql);
        EXPECT_NE(error.message().find("missions"), std::string::npos) << error.message();
    }
    EXPECT_THROW(store.pinMission(std::string("m_a")), StoreError);
    EXPECT_NO_THROW(store.grantSkin("skin_x", std::nullopt));
    EXPECT_EQ(store.ownedSkins().size(), 1u);
}

} // namespace

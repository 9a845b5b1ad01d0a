#include "CharacterKit/SkinUnlockEngine.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CharacterKit/MissionEngine.h"
#include "CharacterKit/ProgressionFakes.h"
#include "Store/MemoryStore.h"
#include "Support/Log.h"

// The suite compiles a few files to an object; this file's helpers keep their own names.
namespace SkinUnlockEngineTests {

using AppCore::SkinFamily;
using AppCore::UnlockCriterion;
using CharacterKit::CeremonyDirector;
using CharacterKit::SkinUnlockEngine;
using CharacterKitTesting::eventProps;
using CharacterKitTesting::FlakyStore;

namespace {

const Support::Calendar berlin = Support::Calendar::named("Europe/Berlin");

AppCore::SkinSpec skin(std::string id, SkinFamily family, UnlockCriterion criterion)
{
    AppCore::SkinSpec spec;
    spec.id = id;
    spec.name = id;
    spec.family = family;
    spec.story = "The story of " + id + ".";
    spec.criterion = std::move(criterion);
    return spec;
}

AppCore::SkinCatalog testCatalog()
{
    return AppCore::SkinCatalog({
        skin("skin_common", SkinFamily::collection, UnlockCriterion::alwaysOwned()),
        skin("skin_patron", SkinFamily::referral, UnlockCriterion::serverOnly("patron")),
        skin("skin_tailor", SkinFamily::mission, UnlockCriterion::mission("m_three_apps")),
        skin("skin_needle", SkinFamily::mission, UnlockCriterion::mission("m_three_apps")),
        skin("skin_launch_night", SkinFamily::founding, UnlockCriterion::mission("m_first_dictation")),
        skin("skin_winter", SkinFamily::seasonal, UnlockCriterion::seasonalWindow(12, 20, 1, 6)),
        skin("skin_june", SkinFamily::seasonal, UnlockCriterion::seasonalWindow(6, 1, 6, 30)),
        skin("skin_midnight", SkinFamily::secret, UnlockCriterion::secretMidnight()),
        skin("skin_owl", SkinFamily::secret, UnlockCriterion::secretMidnight()),
    });
}

std::vector<std::string> ownedIDs(Store::SkinStateStore& store)
{
    std::vector<std::string> ids;
    for (const auto& owned : store.ownedSkins())
        ids.push_back(owned.skinID);
    std::sort(ids.begin(), ids.end());
    return ids;
}

std::vector<std::pair<std::string, std::optional<std::string>>> queued(Store::CeremonyQueueStore& queue)
{
    std::vector<std::pair<std::string, std::optional<std::string>>> rows;
    for (const auto& row : queue.pendingCeremonies())
        rows.emplace_back(row.cerID, row.payload);
    return rows;
}

struct Rig {
    explicit Rig(Support::Date now = berlin.date(2026, 3, 10, 12, 0))
        : clockTime(now)
    {
    }
    Support::Date clockTime;
    std::shared_ptr<Store::MemoryStore> store = std::make_shared<Store::MemoryStore>();
    std::shared_ptr<CeremonyDirector> director
        = std::make_shared<CeremonyDirector>(store, store, [] { return Support::Date(); });
    std::shared_ptr<SkinUnlockEngine> engine = std::make_shared<SkinUnlockEngine>(
        testCatalog(), store, store, director, [this] { return clockTime; }, berlin);
};

using Strings = std::vector<std::string>;
using Props = std::vector<std::map<std::string, std::string>>;

} // namespace

TEST(SkinUnlockEngine, AMissionGrantsItsSkinsOnce)
{
    Rig rig;

    rig.engine->missionCompleted("m_three_apps");
    rig.engine->missionCompleted("m_three_apps");

    auto owned = rig.store->ownedSkins();
    EXPECT_EQ(ownedIDs(*rig.store), (Strings { "skin_needle", "skin_tailor" }));
    for (const auto& o : owned)
        EXPECT_EQ(o.storyContext, "The story of " + o.skinID + ".");
    EXPECT_EQ(eventProps(*rig.store, "ev_skin_unlocked"),
        (Props { { { "skin_id", "skin_needle" } }, { { "skin_id", "skin_tailor" } } }));
    EXPECT_EQ(queued(*rig.store),
        (std::vector<std::pair<std::string, std::optional<std::string>>> {
            { "cer_skin_unlock", "skin_needle" }, { "cer_skin_unlock", "skin_tailor" } }));
}

TEST(SkinUnlockEngine, AFoundingSkinQueuesTheFoundingCeremony)
{
    Rig rig;

    rig.engine->missionCompleted("m_first_dictation");

    EXPECT_EQ(queued(*rig.store),
        (std::vector<std::pair<std::string, std::optional<std::string>>> { { "cer_founding", "skin_launch_night" } }));
}

TEST(SkinUnlockEngine, AMissionNoSkinNamesGrantsNothing)
{
    Rig rig;

    rig.engine->missionCompleted("m_first_meeting");

    EXPECT_TRUE(rig.store->ownedSkins().empty());
    EXPECT_FALSE(rig.director->hasPending());
}

TEST(SkinUnlockEngine, SeasonalWindowsHoldTheirEndsAndCrossTheNewYear)
{
    struct Case {
        unsigned month;
        unsigned day;
        Strings granted;
    };
    const std::vector<Case> cases {
        { 12, 20, { "skin_winter" } },
        { 12, 31, { "skin_winter" } },
        { 1, 1, { "skin_winter" } },
        { 1, 6, { "skin_winter" } },
        { 1, 7, {} },
        { 12, 19, {} },
        { 6, 15, { "skin_june" } },
        { 6, 1, { "skin_june" } },
        { 6, 30, { "skin_june" } },
        { 7, 1, {} },
    };
    for (const auto& c : cases) {
        Rig rig;
        rig.engine->checkSeasonal(berlin.date(2026, c.month, c.day, 12, 0));
        EXPECT_EQ(ownedIDs(*rig.store), c.granted) << c.month << "-" << c.day;
    }
}

TEST(SkinUnlockEngine, TheSeasonIsReadInTheLocalCalendar)
{
    Rig rig;

    // 23:30 UTC on 19 December is already 20 December in Berlin.
    rig.engine->checkSeasonal(*Support::Date::parseIso8601("2026-12-19T23:30:00Z"));

    EXPECT_EQ(ownedIDs(*rig.store), (Strings { "skin_winter" }));
}

TEST(SkinUnlockEngine, SecretSkinsComeOnlyAroundMidnight)
{
    struct Case {
        int day;
        unsigned hour;
        unsigned minute;
        unsigned second;
        bool granted;
    };
    const std::vector<Case> cases {
        { 10, 23, 54, 59, false },
        { 10, 23, 55, 0, true },
        { 11, 0, 0, 0, true },
        { 11, 0, 4, 59, true },
        { 11, 0, 5, 0, false },
        { 10, 12, 0, 0, false },
    };
    for (const auto& c : cases) {
        Rig rig(berlin.date(2026, 3, c.day, c.hour, c.minute, c.second));
        rig.engine->checkSecretMidnight();
        EXPECT_EQ(ownedIDs(*rig.store), (c.granted ? Strings { "skin_midnight", "skin_owl" } : Strings {}))
            << c.hour << ":" << c.minute << ":" << c.second;
    }
}

TEST(SkinUnlockEngine, ServerAndDefaultSkinsAreNeverGranted)
{
    Rig rig(berlin.date(2026, 12, 24, 23, 59));

    rig.engine->checkSecretMidnight();
    rig.engine->checkSeasonal(rig.clockTime);
    for (const auto& mission : CharacterKit::MissionEngine::catalog())
        rig.engine->missionCompleted(mission.id);

    // Everything that can be earned on 24 December just before midnight, and nothing else.
    EXPECT_EQ(ownedIDs(*rig.store),
        (Strings { "skin_launch_night", "skin_midnight", "skin_needle", "skin_owl", "skin_tailor", "skin_winter" }));
}

TEST(SkinUnlockEngine, AFailedOwnershipReadDefersTheGrant)
{
    auto store = std::make_shared<FlakyStore>();
    store->failReads = true;
    auto director = std::make_shared<CeremonyDirector>(store, store, [] { return Support::Date(); });
    SkinUnlockEngine engine(
        testCatalog(), store, store, director, [] { return Support::Date(); }, berlin);
    Support::Log::Capture log;

    engine.missionCompleted("m_first_dictation");

    EXPECT_TRUE(log.contains("Corvelle: skin ownership read failed — deferring grant of skin_launch_night"));
    EXPECT_TRUE(store->inner->ownedSkins().empty());
    EXPECT_TRUE(eventProps(*store, "ev_skin_unlocked").empty());
    EXPECT_TRUE(store->inner->pendingCeremonies().empty());
}

TEST(SkinUnlockEngine, AFailedGrantIsLoggedWithoutEventOrCeremony)
{
    auto store = std::make_shared<FlakyStore>();
    store->failWrites = true;
    auto director = std::make_shared<CeremonyDirector>(store, store, [] { return Support::Date(); });
    SkinUnlockEngine engine(
        testCatalog(), store, store, director, [] { return Support::Date(); }, berlin);
    Support::Log::Capture log;

    engine.missionCompleted("m_first_dictation");

    EXPECT_TRUE(log.contains("Corvelle: skin grant failed (skin_launch_night): database is locked"));
    EXPECT_TRUE(eventProps(*store, "ev_skin_unlocked").empty());
    EXPECT_TRUE(store->inner->pendingCeremonies().empty());
}

TEST(SkinUnlockEngine, AFailedEventStillQueuesTheCeremony)
{
    auto store = std::make_shared<FlakyStore>();
    store->failEvents = true;
    auto director = std::make_shared<CeremonyDirector>(store, store, [] { return Support::Date(); });
    SkinUnlockEngine engine(
        testCatalog(), store, store, director, [] { return Support::Date(); }, berlin);

    engine.missionCompleted("m_first_dictation");

    EXPECT_EQ(ownedIDs(*store->inner), (Strings { "skin_launch_night" }));
    EXPECT_EQ(store->inner->pendingCeremonies().size(), 1u);
}

TEST(SkinUnlockEngine, DictationsIntoThreeAppsEndInAWaitingCeremony)
{
    Rig rig;
    std::vector<bool> glow;
    rig.director->onPendingChanged = [&](bool pending) { glow.push_back(pending); };
    CharacterKit::MissionEngine missions(
        rig.store, rig.store, rig.engine, [] { return Support::Date(); }, berlin);

    for (const auto* bundle : { "firefox", "slack", "org.gnome.TextEditor" })
        missions.recordDictation(bundle, berlin.date(2026, 3, 10, 9, 0));

    EXPECT_EQ(ownedIDs(*rig.store), (Strings { "skin_launch_night", "skin_needle", "skin_tailor" }));
    EXPECT_EQ(glow, std::vector<bool> { true });
    auto next = rig.director->pendingCeremonies();
    ASSERT_TRUE(next);
    EXPECT_EQ(next->first.cerID, "cer_founding");
    EXPECT_EQ(next->second.size(), 2u);
}

} // namespace SkinUnlockEngineTests

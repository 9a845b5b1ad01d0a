#include <gtest/gtest.h>

#include "AppCore/CharacterStateHub.h"
#include "AppCore/ResourceBundle.h"
#include "CharacterKit/CeremonyDirector.h"
#include "CharacterKit/GhostFixture.h"
#include "CorvelleApp/Companion/Companion.h"
#include "CorvelleApp/Companion/CompanionRoom.h"
#include "CorvelleUI/Missions/MissionsViewModel.h"
#include "CorvelleUI/Missions/MonthViewModel.h"
#include "CorvelleUI/Missions/WardrobeViewModel.h"
#include "CorvelleUI/Room/RoomViewModel.h"
#include "Platform/QtImageDecoder.h"
#include "Store/MemoryModeStore.h"
#include "Store/MemoryStore.h"

namespace CompanionRoomTests {

namespace {

using CorvelleApp::Companion;
using CorvelleApp::CompanionRoom;

// The companion on the fake ghost desktop with its progression started over memory stores, and
// its room; whether the room is on screen is the test's to say.
struct RoomRig {
    CharacterKit::Testing::GhostFixture ghost;
    std::shared_ptr<Store::MemoryStore> store = std::make_shared<Store::MemoryStore>();
    std::shared_ptr<Store::MemoryModeStore> flags = std::make_shared<Store::MemoryModeStore>();
    std::shared_ptr<AppCore::RecordingCharacterRenderer> watcher = std::make_shared<AppCore::RecordingCharacterRenderer>();
    std::shared_ptr<Companion> companion;
    std::shared_ptr<CompanionRoom> room;
    bool onScreen = false;
    int opened = 0;

    RoomRig()
    {
        companion = Companion::create(Companion::Dependencies {
            .character = ghost.controller,
            .timers = ghost.timers,
            .mainQueue = ghost.queue,
            .executor = std::make_shared<Support::InlineExecutor>(),
        });
        const auto catalog = AppCore::SkinCatalog::loadFromBundle(AppCore::ResourceBundle::folder());
        companion->startProgression(Companion::Progression { .ceremonies = store,
            .events = store,
            .skins = store,
            .missions = store,
            .recordings = store,
            .identity = store,
            .flags = flags,
            .catalog = catalog,
            .bundle = AppCore::ResourceBundle::folder(),
            .decoder = std::make_shared<Platform::QtImageDecoder>(),
            .latestDictationID = Companion::latestDictationID(*store) });
        companion->stateHub()->attach(watcher);
        room = CompanionRoom::create(CompanionRoom::Dependencies {
            .companion = companion,
            .panels = nullptr,
            .identity = store,
            .skins = store,
            .missions = store,
            .recordings = store,
            .events = store,
            .flags = flags,
            .catalog = catalog,
            .bundle = AppCore::ResourceBundle::folder(),
            .decoder = std::make_shared<Platform::QtImageDecoder>(),
            .executor = std::make_shared<Support::InlineExecutor>(),
            .mainQueue = ghost.queue,
            .roomOnScreen = [this] { return onScreen; },
            .roomOpened = [this] { ++opened; },
        });
        ghost.queue->drain();
    }

    CorvelleUI::RoomViewModel& model() { return *room->room(); }

    std::int64_t progress(const std::string& missionID)
    {
        for (const auto& row : store->missions()) {
            if (row.mID == missionID) {
                return row.progress;
            }
        }
        return 0;
    }
};

} // namespace

TEST(CompanionRoom, APokeAndACeremonysTakeReachTheGhost)
{
    RoomRig rig;
    rig.model().poke();
    ASSERT_FALSE(rig.watcher->firedTriggers.empty());
    EXPECT_EQ(rig.watcher->firedTriggers.back(), AppCore::CharacterTrigger::poke());

    rig.onScreen = true;
    rig.companion->ceremonyDirector()->enqueue(CharacterKit::CeremonyID::firstDictation, std::nullopt);
    ASSERT_TRUE(rig.model().ceremonies()->playingCeremony()) << "queued while the room shows: it starts there";
    EXPECT_EQ(rig.watcher->firedTriggers.back(), AppCore::CharacterTrigger::take("bigHappyWake"));
}

TEST(CompanionRoom, ACeremonyQueuedWhileTheRoomIsAwayWaitsForTheVisit)
{
    RoomRig rig;
    rig.companion->ceremonyDirector()->enqueue(CharacterKit::CeremonyID::milestone, std::nullopt);
    EXPECT_FALSE(rig.model().ceremonies()->playingCeremony());
    rig.model().hubOpened();
    rig.ghost.queue->drain();
    EXPECT_TRUE(rig.model().ceremonies()->playingCeremony());
    EXPECT_EQ(rig.opened, 1) << "the visit is reported for the room's mission";
}

TEST(CompanionRoom, AFirstNamingIsStoredAndFeedsTheNamingMission)
{
    RoomRig rig;
    EXPECT_EQ(rig.progress("m_baptism"), 0);
    rig.model().baptize(QStringLiteral("Pip"), false);
    rig.ghost.queue->drain();
    EXPECT_EQ(rig.store->loadIdentity().name, "Pip");
    EXPECT_EQ(rig.progress("m_baptism"), 1);
    EXPECT_EQ(rig.store->recentEvents("ev_baptism", -1).size(), 1U);
}

TEST(CompanionRoom, TheCardsOpenTheMonthTheBoardAndTheWardrobe)
{
    RoomRig rig;
    EXPECT_EQ(rig.model().drillIns()->month(), rig.room->month().get());
    EXPECT_EQ(rig.model().drillIns()->missions(), rig.room->missionsBoard().get());
    EXPECT_EQ(rig.model().drillIns()->wardrobe(), rig.room->wardrobe().get());
    ASSERT_TRUE(rig.room->month() && rig.room->missionsBoard() && rig.room->wardrobe());
    const std::pair<const char*, const char*> pages[] = {
        { "month", "qrc:/CorvelleUI/Missions/MonthView.qml" },
        { "missions", "qrc:/CorvelleUI/Missions/MissionsBoardView.qml" },
        { "wardrobe", "qrc:/CorvelleUI/Missions/WardrobeView.qml" },
    };
    for (const auto& [drillIn, page] : pages) {
        EXPECT_EQ(rig.model().drillIns()->view(QString::fromLatin1(drillIn)), QUrl(QString::fromLatin1(page))) << drillIn;
    }
    EXPECT_FALSE(rig.room->missionsBoard()->sections().empty()) << "the board reads the catalogue's missions";

    // The month reads the whole history: nothing at launch, nor at a refresh of the room, until
    // its page has opened once; from then on a refresh of the room reloads the month too.
    rig.model().refresh();
    rig.ghost.queue->drain();
    EXPECT_EQ(rig.room->month()->publishedReloads(), 0);
    rig.room->month()->reload();
    rig.ghost.queue->drain();
    const auto opened = rig.room->month()->publishedReloads();
    EXPECT_EQ(opened, 1);
    rig.model().refresh();
    rig.ghost.queue->drain();
    EXPECT_GT(rig.room->month()->publishedReloads(), opened);
}

TEST(CompanionRoom, ACoatWornInTheWardrobeDressesTheGhostAndTheRoom)
{
    RoomRig rig;
    rig.store->grantSkin("skin_midnight", std::nullopt);
    auto& wardrobe = *rig.room->wardrobe();
    wardrobe.reload();
    rig.ghost.queue->drain();
    ASSERT_TRUE(wardrobe.isOwned(QStringLiteral("skin_midnight")));
    ASSERT_EQ(rig.ghost.controller->skin(), CharacterKit::ResolvedSkinStyle::classic());

    wardrobe.equip(QStringLiteral("skin_midnight"));
    rig.ghost.queue->drain();
    EXPECT_EQ(rig.store->loadIdentity().equippedSkinID, "skin_midnight");
    const auto catalog = AppCore::SkinCatalog::loadFromBundle(AppCore::ResourceBundle::folder());
    const auto midnight = catalog.skin("skin_midnight");
    ASSERT_TRUE(midnight);
    EXPECT_EQ(rig.ghost.controller->skin(), CharacterKit::ResolvedSkinStyle(midnight->material, nullptr));
    EXPECT_EQ(rig.model().stageSkinID(), "skin_midnight") << "the room's stage wears it too";

    // Back to the classic coat: the ghost follows.
    wardrobe.equip(QString::fromLatin1(AppCore::SkinCatalog::commonSkinID.data()));
    rig.ghost.queue->drain();
    EXPECT_EQ(rig.ghost.controller->skin(), CharacterKit::ResolvedSkinStyle::classic());
}

TEST(CompanionRoom, AFirstNamingInTheWardrobeIsTheRoomsBaptism)
{
    RoomRig rig;
    rig.room->wardrobe()->rename(QStringLiteral("Pip"));
    rig.ghost.queue->drain();
    EXPECT_EQ(rig.store->loadIdentity().name, "Pip");
    EXPECT_EQ(rig.progress("m_baptism"), 1);
    const auto named = rig.store->recentEvents("ev_baptism", -1);
    ASSERT_EQ(named.size(), 1U);
    EXPECT_EQ(named[0].props.at("via_dice"), "false");
    const auto pending = rig.companion->ceremonyDirector()->pendingCeremonies();
    ASSERT_TRUE(pending);
    EXPECT_EQ(pending->first.cerID, "cer_baptism");

    // A renaming is no second baptism.
    rig.room->wardrobe()->rename(QStringLiteral("Bo"));
    rig.ghost.queue->drain();
    EXPECT_EQ(rig.store->loadIdentity().name, "Bo");
    EXPECT_EQ(rig.store->recentEvents("ev_baptism", -1).size(), 1U);
}

} // namespace CompanionRoomTests

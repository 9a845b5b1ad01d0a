#include <gtest/gtest.h>

#include "AppCore/CharacterStateHub.h"
#include "AppCore/ResourceBundle.h"
#include "CharacterKit/CeremonyDirector.h"
#include "CharacterKit/GhostFixture.h"
#include "CorvelleApp/Companion/Companion.h"
#include "CorvelleApp/Companion/CompanionRoom.h"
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
            .decoder = std::make_shared<Platform::QtImageDecoder>() });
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
    ASSERT_TRUE(rig.model().playingCeremony()) << "queued while the room shows: it starts there";
    EXPECT_EQ(rig.watcher->firedTriggers.back(), AppCore::CharacterTrigger::take("bigHappyWake"));
}

TEST(CompanionRoom, ACeremonyQueuedWhileTheRoomIsAwayWaitsForTheVisit)
{
    RoomRig rig;
    rig.companion->ceremonyDirector()->enqueue(CharacterKit::CeremonyID::milestone, std::nullopt);
    EXPECT_FALSE(rig.model().playingCeremony());
    rig.model().hubOpened();
    rig.ghost.queue->drain();
    EXPECT_TRUE(rig.model().playingCeremony());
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

} // namespace CompanionRoomTests

#include "DictationCore/GlobalHotkey.h"

#include <gtest/gtest.h>

#include "DictationCore/FakeGlobalKeySource.h"

// The suite compiles a few files to an object; this file's helpers keep their own names.
namespace GlobalHotkeyTests {

using namespace DictationCore;
using Source = DictationCore::GlobalKeySource;

namespace {

struct Rig {
    std::shared_ptr<DictationCore::FakeGlobalKeySource> source = std::make_shared<DictationCore::FakeGlobalKeySource>();
    std::string events;
    std::shared_ptr<GlobalHotkey> make(ZibboChord chord, std::uint32_t id, char tag)
    {
        return GlobalHotkey::create(
            source, keyCode(chord), modifiers(chord), id, [this, tag] { events += tag; },
            [this, tag] { events += static_cast<char>(tag + 1); });
    }
};

} // namespace

TEST(ZibboChord, EveryChordRoundTripsAndCarriesSpaceWithItsModifiers)
{
    const std::pair<ZibboChord, std::uint32_t> expected[] = {
        { ZibboChord::optSpace, 0x800 },
        { ZibboChord::ctrlSpace, 0x1000 },
        { ZibboChord::ctrlOptSpace, 0x1800 },
        { ZibboChord::shiftCmdSpace, 0x300 },
    };
    ASSERT_EQ(allZibboChords().size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        auto [chord, mods] = expected[i];
        EXPECT_EQ(allZibboChords()[i], chord);
        EXPECT_EQ(zibboChordFromString(toString(chord)), chord);
        EXPECT_EQ(keyCode(chord), 49u);
        EXPECT_EQ(modifiers(chord), mods);
    }
    EXPECT_FALSE(zibboChordFromString("cmdSpace"));
    EXPECT_EQ(hotKeySignature, 0x514F524Cu);
}

TEST(GlobalHotkey, ATakenChordFailsToRegisterAndLeavesNoHandler)
{
    Rig rig;
    rig.source->markTaken(49, 0x800);
    auto hotkey = rig.make(ZibboChord::optSpace, 2, 'a');
    EXPECT_FALSE(hotkey->registerHotKey());
    EXPECT_FALSE(hotkey->isRegistered());
    EXPECT_EQ(rig.source->handlerCount(), 0u);

    rig.source->setHandlerInstallFails(true);
    auto other = rig.make(ZibboChord::ctrlSpace, 3, 'c');
    EXPECT_FALSE(other->registerHotKey());
    EXPECT_EQ(rig.source->registrationCount(), 0u);
}

TEST(GlobalHotkey, TwoHotKeysWithDifferentIdsEachFireOnlyTheirOwnCallbacks)
{
    Rig rig;
    auto first = rig.make(ZibboChord::optSpace, 2, 'a');
    auto second = rig.make(ZibboChord::ctrlSpace, 3, 'c');
    ASSERT_TRUE(first->registerHotKey());
    ASSERT_TRUE(second->registerHotKey());

    // The first chord's event reaches the second's handler first and is passed on.
    EXPECT_TRUE(rig.source->pressChord(49, 0x800));
    EXPECT_TRUE(rig.source->releaseChord(49, 0x800));
    EXPECT_TRUE(rig.source->pressChord(49, 0x1000));
    EXPECT_EQ(rig.events, "abc");
}

TEST(GlobalHotkey, ForeignEventsAreNotConsumed)
{
    Rig rig;
    auto hotkey = rig.make(ZibboChord::optSpace, 2, 'a');
    ASSERT_TRUE(hotkey->registerHotKey());
    EXPECT_FALSE(rig.source->deliver({ Source::ChordIdentifier { 0x41424344, 2 }, 5 }));
    EXPECT_FALSE(rig.source->deliver({ Source::ChordIdentifier { hotKeySignature, 7 }, 5 }));
    EXPECT_FALSE(rig.source->deliver({ std::nullopt, 5 }));
    // Ours with an unknown kind: taken, but no callback.
    EXPECT_TRUE(rig.source->deliver({ Source::ChordIdentifier { hotKeySignature, 2 }, 9 }));
    EXPECT_EQ(rig.events, "");
}

TEST(GlobalHotkey, UnregisterIsSafeWhenNeverRegisteredAndSilencesTheChord)
{
    Rig rig;
    auto hotkey = rig.make(ZibboChord::shiftCmdSpace, 2, 'a');
    hotkey->unregister();
    ASSERT_TRUE(hotkey->registerHotKey());
    hotkey->unregister();
    EXPECT_FALSE(hotkey->isRegistered());
    EXPECT_EQ(rig.source->handlerCount(), 0u);
    EXPECT_FALSE(rig.source->pressChord(49, 0x300));
    EXPECT_EQ(rig.events, "");
    // A freed chord can be claimed again.
    EXPECT_TRUE(hotkey->registerHotKey());
}

} // namespace GlobalHotkeyTests

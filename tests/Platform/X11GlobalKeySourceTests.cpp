#include "Platform/X11GlobalKeySource.h"

#include <gtest/gtest.h>

#include "Platform/DesktopTestTools.h"

namespace PlatformTests {
namespace {

using DictationCore::GlobalKeySource;
using Platform::X11GlobalKeySource;
using Bits = GlobalKeySource::ModifierBits;
using Codes = GlobalKeySource::KeyCodes;

struct Case {
    const char* keysym;
    std::uint64_t flags;
    std::uint16_t keyCode;
};

TEST(X11GlobalKeySource, ReportsTheRightHandHoldKeysWithTheirDeviceBits)
{
    auto mainQueue = std::make_shared<Support::ManualMainQueue>();
    X11GlobalKeySource source(mainQueue);
    EXPECT_FALSE(source.reportsFunctionKey());
    std::vector<GlobalKeySource::ModifierEvent> events;
    auto subscription = source.observeModifierChanges([&](const auto& event) { events.push_back(event); });
    const auto drain = [&] { mainQueue->drain(); };

    for (const Case& key : { Case { "Super_R", Bits::rightCommandDevice | Bits::command, Codes::rightCommand },
             Case { "Alt_R", Bits::rightOptionDevice | Bits::option, Codes::rightOption },
             Case { "Super_L", Bits::leftCommandDevice | Bits::command, Codes::leftCommand } }) {
        SCOPED_TRACE(key.keysym);
        events.clear();
        pressKey(key.keysym);
        ASSERT_TRUE(waitUntil([&] { return !events.empty(); }, std::chrono::seconds(5), drain));
        EXPECT_EQ(events.front().flags, key.flags);
        EXPECT_EQ(events.front().keyCode, key.keyCode);
        releaseKey(key.keysym);
        ASSERT_TRUE(waitUntil([&] { return events.size() >= 2; }, std::chrono::seconds(5), drain));
        EXPECT_EQ(events.back().flags, 0U);
        EXPECT_EQ(events.back().keyCode, key.keyCode);
    }

    // Another modifier pressed while the hold key is down adds its bit and keeps the device bit.
    events.clear();
    pressKey("Super_R");
    pressKey("Shift_L");
    releaseKey("Shift_L");
    releaseKey("Super_R");
    ASSERT_TRUE(waitUntil([&] { return events.size() >= 4; }, std::chrono::seconds(5), drain));
    EXPECT_EQ(events[1].flags, Bits::rightCommandDevice | Bits::command | Bits::shift);
    EXPECT_EQ(events[2].flags, Bits::rightCommandDevice | Bits::command);
    EXPECT_EQ(events[3].flags, 0U);
}

TEST(X11GlobalKeySource, ReportsReturnPressesAnywhere)
{
    auto mainQueue = std::make_shared<Support::ManualMainQueue>();
    X11GlobalKeySource source(mainQueue);
    std::vector<std::uint16_t> keys;
    auto subscription = source.observeKeyDown([&](std::uint16_t code) { keys.push_back(code); });

    pressKey("Return");
    releaseKey("Return");
    pressKey("a");
    releaseKey("a");

    ASSERT_TRUE(waitUntil([&] { return keys.size() >= 2; }, std::chrono::seconds(5), [&] { mainQueue->drain(); }));
    EXPECT_EQ(keys[0], Codes::returnKey);
    EXPECT_EQ(keys[1], Codes::other);
}

TEST(X11GlobalKeySource, DeliversItsChordAndRefusesAChordAnotherClientHolds)
{
    auto mainQueue = std::make_shared<Support::ManualMainQueue>();
    X11GlobalKeySource source(mainQueue);
    const GlobalKeySource::ChordIdentifier identifier { 0x514F524C, 2 };
    std::vector<GlobalKeySource::ChordEvent> events;
    const auto handler = source.installChordHandler([&](const GlobalKeySource::ChordEvent& event) {
        events.push_back(event);
        return GlobalKeySource::HandlerResult::handled;
    });
    ASSERT_TRUE(handler.has_value());
    const auto registration = source.registerChord(Codes::space, GlobalKeySource::ChordModifiers::control, identifier);
    ASSERT_TRUE(registration.has_value());

    // The same chord for another client is taken; a different one is free.
    X11GlobalKeySource other(mainQueue);
    EXPECT_FALSE(
        other.registerChord(Codes::space, GlobalKeySource::ChordModifiers::control, { 0x514F524C, 3 }).has_value());
    const auto free = other.registerChord(Codes::space,
        GlobalKeySource::ChordModifiers::control | GlobalKeySource::ChordModifiers::shift, { 0x514F524C, 3 });
    EXPECT_TRUE(free.has_value());

    pressKey("Control_L");
    pressKey("space");
    releaseKey("space");
    releaseKey("Control_L");
    ASSERT_TRUE(waitUntil([&] { return events.size() >= 2; }, std::chrono::seconds(5), [&] { mainQueue->drain(); }));
    ASSERT_TRUE(events[0].identifier.has_value());
    EXPECT_EQ(*events[0].identifier, identifier);
    EXPECT_EQ(events[0].kind, static_cast<int>(GlobalKeySource::ChordEventKind::pressed));
    EXPECT_EQ(events[1].kind, static_cast<int>(GlobalKeySource::ChordEventKind::released));

    // Caps Lock on does not stop the chord.
    events.clear();
    pressKey("Caps_Lock");
    releaseKey("Caps_Lock");
    pressKey("Control_L");
    pressKey("space");
    releaseKey("space");
    releaseKey("Control_L");
    pressKey("Caps_Lock");
    releaseKey("Caps_Lock");
    EXPECT_TRUE(waitUntil([&] { return events.size() >= 2; }, std::chrono::seconds(5), [&] { mainQueue->drain(); }));

    // Once unregistered, the chord is free for the other client.
    source.unregisterChord(*registration);
    EXPECT_TRUE(
        other.registerChord(Codes::space, GlobalKeySource::ChordModifiers::control, { 0x514F524C, 3 }).has_value());
}

} // namespace
} // namespace PlatformTests

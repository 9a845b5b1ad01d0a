#include "DictationCore/HoldKey.h"

#include <chrono>
#include <gtest/gtest.h>

#include "DictationCore/FakeGlobalKeySource.h"
#include "Support/Log.h"

namespace DictationCore {
struct HoldKeyMonitorTestAccess {
    static void forgetStart(HoldKeyMonitor& monitor) { monitor.pressStartedAt_.reset(); }
};
} // namespace DictationCore

using namespace DictationCore;
using Bits = DictationCore::GlobalKeySource::ModifierBits;
using Codes = DictationCore::GlobalKeySource::KeyCodes;

namespace {

struct Rig {
    explicit Rig(HoldKey key)
    {
        monitor = HoldKeyMonitor::create(
            key, source, clock, [this] { events += 'P'; }, [this] { events += 'R'; });
        monitor->start();
    }
    std::shared_ptr<DictationCore::FakeGlobalKeySource> source = std::make_shared<DictationCore::FakeGlobalKeySource>();
    std::shared_ptr<Support::ManualClock> clock = std::make_shared<Support::ManualClock>();
    std::shared_ptr<HoldKeyMonitor> monitor;
    std::string events;
};

struct Event {
    std::uint64_t flags;
    std::uint16_t code;
};

} // namespace

TEST(HoldKey, RawValuesRoundTripInOrderAndOtherStringsGiveNothing)
{
    ASSERT_EQ(allHoldKeys().size(), 3u);
    EXPECT_EQ(toString(allHoldKeys()[0]), "fn");
    EXPECT_EQ(toString(allHoldKeys()[1]), "rightCommand");
    EXPECT_EQ(toString(allHoldKeys()[2]), "rightOption");
    for (auto key : allHoldKeys()) {
        EXPECT_EQ(holdKeyFromString(toString(key)), key);
    }
    EXPECT_FALSE(holdKeyFromString("leftCommand"));
    EXPECT_TRUE(isDeviceBitSet(HoldKey::rightOption, 0x40 | 0x80000));
    EXPECT_FALSE(isDeviceBitSet(HoldKey::rightOption, 0x20 | 0x80000));
}

TEST(HoldKey, FnFallsBackToRightCommandWhereTheDesktopCannotSeeIt)
{
    EXPECT_EQ(effectiveHoldKey(HoldKey::fn, false), HoldKey::rightCommand);
    EXPECT_EQ(effectiveHoldKey(HoldKey::fn, true), HoldKey::fn);
    EXPECT_EQ(effectiveHoldKey(HoldKey::rightOption, false), HoldKey::rightOption);
}

// Each sequence is fed to a fresh monitor; the string records presses (P) and releases (R).
TEST(HoldKeyMonitor, DecidesPressAndReleaseFromSequencesWithRepeatsAndOtherKeys)
{
    const auto rightCmd = Bits::rightCommandDevice | Bits::command;
    const auto leftCmd = Bits::leftCommandDevice | Bits::command;
    const auto rightOpt = Bits::rightOptionDevice | Bits::option;
    const auto leftOpt = Bits::leftOptionDevice | Bits::option;
    struct Case {
        const char* name;
        HoldKey key;
        std::vector<Event> events;
        std::string expected;
    } cases[] = {
        { "fn by its flag, repeats ignored", HoldKey::fn,
            { { Bits::function, 0 }, { Bits::function, 0 }, { Bits::function | Bits::shift, 56 }, { 0, 0 } }, "PR" },
        { "right Command by device bit; its own code while down does nothing", HoldKey::rightCommand,
            { { rightCmd, Codes::rightCommand }, { rightCmd, Codes::rightCommand }, { 0, Codes::rightCommand } },
            "PR" },
        { "right Command by key code without device bits", HoldKey::rightCommand,
            { { Bits::command, Codes::rightCommand }, { 0, Codes::rightCommand } }, "PR" },
        { "key-code press released by another key clearing the flag", HoldKey::rightCommand,
            { { Bits::command, Codes::rightCommand }, { Bits::command | Bits::shift, Codes::leftShift },
                { 0, Codes::leftShift } },
            "PR" },
        { "second event of the same code means it came up, even with the flag", HoldKey::rightCommand,
            { { Bits::command, Codes::rightCommand }, { Bits::command, Codes::rightCommand } }, "PR" },
        { "own code without the generic flag while up does nothing", HoldKey::rightCommand,
            { { 0, Codes::rightCommand } }, "" },
        { "left Command never presses right Command", HoldKey::rightCommand,
            { { leftCmd, Codes::leftCommand }, { 0, Codes::leftCommand } }, "" },
        { "left Option pressed and released while right Option is held", HoldKey::rightOption,
            { { rightOpt, Codes::rightOption }, { rightOpt | leftOpt, Codes::leftOption },
                { rightOpt, Codes::leftOption }, { 0, Codes::rightOption } },
            "PR" },
        { "two holds alternate strictly", HoldKey::rightOption,
            { { rightOpt, Codes::rightOption }, { 0, Codes::rightOption }, { 0, Codes::rightOption },
                { rightOpt, Codes::rightOption }, { rightOpt, Codes::rightOption }, { 0, Codes::rightOption } },
            "PRPR" },
        { "switching from right Option to right Command while held", HoldKey::rightOption,
            { { rightOpt, Codes::rightOption }, { rightOpt | rightCmd, Codes::rightCommand },
                { rightCmd, Codes::rightOption }, { 0, Codes::rightCommand } },
            "PR" },
    };
    for (const auto& c : cases) {
        Rig rig(c.key);
        for (const auto& event : c.events) {
            rig.source->sendModifierEvent(event.flags, event.code);
        }
        EXPECT_EQ(rig.events, c.expected) << c.name;
        EXPECT_EQ(rig.monitor->isDown(), !c.expected.empty() && c.expected.back() == 'P') << c.name;
    }
}

TEST(HoldKeyMonitor, LogsPressWithEvidenceAndReleaseWithWholeMillisecondsHeld)
{
    Support::Log::Capture log;
    Rig rig(HoldKey::rightCommand);
    rig.source->sendModifierEvent(Bits::command, Codes::rightCommand);
    EXPECT_EQ(rig.monitor->pressSource(), HoldKeyEvidence::keyCode);
    rig.clock->advance(std::chrono::microseconds(1'234'900));
    rig.source->sendModifierEvent(0, Codes::rightCommand);
    EXPECT_TRUE(log.contains("Corvelle hold press key=rightCommand source=keyCode"));
    EXPECT_TRUE(log.contains("Corvelle hold release key=rightCommand source=keyCode holdMs=1234"));
    EXPECT_FALSE(rig.monitor->pressSource().has_value());
}

TEST(HoldKeyMonitor, AReleaseWithoutAStartTimeLogsMinusOne)
{
    Support::Log::Capture log;
    Rig rig(HoldKey::fn);
    rig.source->sendModifierEvent(Bits::function, 0);
    HoldKeyMonitorTestAccess::forgetStart(*rig.monitor);
    rig.source->sendModifierEvent(0, 0);
    EXPECT_TRUE(log.contains("Corvelle hold release key=fn source=deviceBit holdMs=-1"));
}

TEST(HoldKeyMonitor, StopEndsWatchingWithoutTouchingTheKeyState)
{
    Rig rig(HoldKey::rightOption);
    rig.source->sendModifierEvent(Bits::rightOptionDevice | Bits::option, Codes::rightOption);
    rig.monitor->stop();
    rig.source->sendModifierEvent(0, Codes::rightOption);
    EXPECT_EQ(rig.events, "P");
    EXPECT_TRUE(rig.monitor->isDown());

    std::weak_ptr<HoldKeyMonitor> weak = rig.monitor;
    rig.monitor->start();
    rig.monitor.reset();
    EXPECT_TRUE(weak.expired());
    rig.source->sendModifierEvent(0, Codes::rightOption); // a gone monitor's handler does nothing
    EXPECT_EQ(rig.events, "P");
}

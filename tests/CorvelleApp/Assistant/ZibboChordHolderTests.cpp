// The companion chord on the fake key source: the chosen chord or Alt+Space in its place, the
// lines that say which, a change of chord that keeps the old one when the new one is taken, and
// the flags the chosen chord is read from.
#include "CorvelleApp/Assistant/ZibboChordHolder.h"

#include <algorithm>
#include <map>
#include <optional>
#include <vector>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "DictationCore/FakeGlobalKeySource.h"
#include "Support/Log.h"

using DictationCore::ZibboChord;

namespace {

struct ChordRig {
    std::shared_ptr<DictationCore::FakeGlobalKeySource> keys = std::make_shared<DictationCore::FakeGlobalKeySource>();
    int presses = 0;
    std::unique_ptr<CorvelleApp::ZibboChordHolder> holder
        = std::make_unique<CorvelleApp::ZibboChordHolder>(keys, [this] { ++presses; });

    void take(ZibboChord chord) { keys->markTaken(DictationCore::keyCode(chord), DictationCore::modifiers(chord)); }
    bool press(ZibboChord chord)
    {
        const bool handled = keys->pressChord(DictationCore::keyCode(chord), DictationCore::modifiers(chord));
        keys->releaseChord(DictationCore::keyCode(chord), DictationCore::modifiers(chord));
        return handled;
    }
};

const char* const fallbackLine = "Corvelle hotkey: chosen Zibbo chord (Ctrl+Space) unavailable (claimed elsewhere) — "
                                 "falling back to Alt+Space";
const char* const unavailableLine
    = "Corvelle hotkey: Alt+Space unavailable (claimed elsewhere) — menu and triple-click still work";

} // namespace

TEST(ZibboChordHolder, RegistersTheChosenChordOrFallsBackToAltSpaceSayingSoInTheDesktopsKeyNames)
{
    struct Case {
        const char* name;
        ZibboChord chosen;
        std::vector<ZibboChord> taken;
        bool refused;
        std::optional<ZibboChord> working;
        std::vector<const char*> lines;
    };
    const Case cases[] {
        { "Alt+Space free", ZibboChord::optSpace, {}, false, ZibboChord::optSpace, {} },
        { "Alt+Space taken", ZibboChord::optSpace, { ZibboChord::optSpace }, true, std::nullopt, { unavailableLine } },
        { "Ctrl+Space free", ZibboChord::ctrlSpace, {}, false, ZibboChord::ctrlSpace, {} },
        { "Ctrl+Space taken", ZibboChord::ctrlSpace, { ZibboChord::ctrlSpace }, true, ZibboChord::optSpace,
            { fallbackLine } },
        { "both taken", ZibboChord::ctrlSpace, { ZibboChord::ctrlSpace, ZibboChord::optSpace }, true, std::nullopt,
            { fallbackLine, unavailableLine } },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        ChordRig rig;
        for (const auto chord : test.taken) {
            rig.take(chord);
        }
        Support::Log::Capture log;
        EXPECT_EQ(rig.holder->registerChord(test.chosen), test.refused);
        EXPECT_EQ(rig.holder->isRegistered(), test.working.has_value());
        EXPECT_EQ(log.count("Corvelle hotkey:"), test.lines.size());
        for (const char* line : test.lines) {
            EXPECT_TRUE(log.contains(line)) << line;
        }
        if (test.working) {
            EXPECT_TRUE(rig.press(*test.working));
            EXPECT_EQ(rig.presses, 1);
            // Registering again while held changes nothing.
            EXPECT_FALSE(rig.holder->registerChord(test.chosen));
            EXPECT_EQ(rig.keys->registrationCount(), 1u);
        }
        rig.holder->unregister();
        EXPECT_FALSE(rig.holder->isRegistered());
        EXPECT_EQ(rig.keys->registrationCount(), 0u);
    }
}

TEST(ZibboChordHolder, AChangeToATakenChordKeepsThePreviousOneWorking)
{
    ChordRig rig;
    ASSERT_FALSE(rig.holder->registerChord(ZibboChord::optSpace));
    rig.take(ZibboChord::shiftCmdSpace);
    EXPECT_FALSE(rig.holder->applyChord(ZibboChord::shiftCmdSpace));
    EXPECT_EQ(rig.holder->chord(), ZibboChord::optSpace);
    EXPECT_TRUE(rig.press(ZibboChord::optSpace));

    EXPECT_TRUE(rig.holder->applyChord(ZibboChord::ctrlOptSpace));
    EXPECT_EQ(rig.holder->chord(), ZibboChord::ctrlOptSpace);
    EXPECT_FALSE(rig.press(ZibboChord::optSpace)) << "the old chord is given up";
    EXPECT_TRUE(rig.press(ZibboChord::ctrlOptSpace));
    EXPECT_EQ(rig.presses, 2);
    EXPECT_EQ(rig.keys->registrationCount(), 1u);
    rig.holder.reset();
    EXPECT_EQ(rig.keys->registrationCount(), 0u) << "the holder gives its chord up when it goes";
}

TEST(ZibboChordChoice, TheFirstSetFlagInItsOrderChoosesTheChordAndNoneChoosesAltSpace)
{
    struct Case {
        std::vector<std::string> set;
        ZibboChord chord;
    };
    const Case cases[] {
        { {}, ZibboChord::optSpace },
        { { "hotkey.zibbo.ctrlSpace" }, ZibboChord::ctrlSpace },
        { { "hotkey.zibbo.ctrlOptSpace" }, ZibboChord::ctrlOptSpace },
        { { "hotkey.zibbo.shiftCmdSpace" }, ZibboChord::shiftCmdSpace },
        { { "hotkey.zibbo.shiftCmdSpace", "hotkey.zibbo.ctrlSpace" }, ZibboChord::ctrlSpace },
        { { "hotkey.zibbo.shiftCmdSpace", "hotkey.zibbo.ctrlOptSpace" }, ZibboChord::ctrlOptSpace },
        { { "hotkey.zibbo.optSpace" }, ZibboChord::optSpace },
    };
    for (const auto& test : cases) {
        const auto chosen = DictationCore::zibboChordChoice([&](const std::string& flag) {
            return std::find(test.set.begin(), test.set.end(), flag) != test.set.end();
        });
        EXPECT_EQ(chosen, test.chord) << test.set.size();
    }
    EXPECT_EQ(DictationCore::zibboChordChoice(nullptr), ZibboChord::optSpace);
    EXPECT_EQ(DictationCore::desktopName(ZibboChord::optSpace), "Alt+Space");
    EXPECT_EQ(DictationCore::desktopName(ZibboChord::ctrlSpace), "Ctrl+Space");
    EXPECT_EQ(DictationCore::desktopName(ZibboChord::ctrlOptSpace), "Ctrl+Alt+Space");
    EXPECT_EQ(DictationCore::desktopName(ZibboChord::shiftCmdSpace), "Shift+Super+Space");
}

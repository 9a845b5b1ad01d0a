// The hot-key settings: the choices read from the flags, grouped writes put into effect only once
// they committed, a refused chord stored back, and a store whose writes fail.
#include "CorvelleUI/Settings/HotkeySettingsModel.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QVariantMap>

#include <gtest/gtest.h>

#include "Store/MemoryModeStore.h"
#include "Support/SerialQueue.h"

namespace HotkeySettingsModelTests {

using namespace CorvelleUI;
using DictationCore::HoldKey;
using DictationCore::ZibboChord;

// Flags in memory that refuse writes on demand and fail any call made on the UI thread.
class GuardedFlags final : public Store::ModeStore {
public:
    explicit GuardedFlags(std::thread::id uiThread)
        : uiThread_(uiThread)
    {
    }
    Store::MemoryModeStore memory;
    std::atomic<bool> writesFail = false;
    std::atomic<int> uiThreadCalls = 0;

    void saveMode(const AppCore::Mode&) override { }
    void deleteMode(const std::string&) override { }
    std::vector<AppCore::Mode> userModes() override { return {}; }
    void setAppMapping(const std::string&, const std::string&) override { }
    void removeAppMapping(const std::string&) override { }
    std::map<std::string, std::string> appMappings() override { return {}; }
    bool isFlagSet(const std::string& key) override { return memory.isFlagSet(key); }
    void setFlag(const std::string& key) override { writeFlags({}, key); }
    void clearFlag(const std::string& key) override { writeFlags({ key }, std::nullopt); }
    void writeFlags(const std::vector<std::string>& clear, const std::optional<std::string>& set) override
    {
        if (std::this_thread::get_id() == uiThread_) {
            ++uiThreadCalls;
            throw std::logic_error("a store write on the UI thread");
        }
        if (writesFail) {
            throw std::runtime_error("database is locked");
        }
        memory.writeFlags(clear, set);
    }
    std::vector<std::string> setFlagKeys() override { return memory.setFlagKeys(); }
    std::set<std::string> flags()
    {
        const auto keys = memory.setFlagKeys();
        return { keys.begin(), keys.end() };
    }

private:
    std::thread::id uiThread_;
};

struct QtApplication {
    int argc = 1;
    char name[8] = "hotkeys";
    char* argv[2] = { name, nullptr };
    QCoreApplication application { argc, argv };
};

class HotkeySettingsModelTest : public ::testing::Test {
protected:
    QtApplication qt;
    std::shared_ptr<GuardedFlags> flags = std::make_shared<GuardedFlags>(std::this_thread::get_id());
    std::shared_ptr<Support::SerialQueue> saves = std::make_shared<Support::SerialQueue>("test.hotkeys.saves");
    std::vector<HoldKey> appliedKeys;
    std::vector<ZibboChord> appliedChords;
    std::set<ZibboChord> takenChords;

    std::unique_ptr<HotkeySettingsModel> make()
    {
        return std::make_unique<HotkeySettingsModel>(HotkeySettingsModel::Services {
            .flags = flags,
            .writer = SettingsWriter(saves),
            .onApplyTalk = [this](HoldKey key) { appliedKeys.push_back(key); },
            .onApplyZibbo =
                [this](ZibboChord chord) {
                    appliedChords.push_back(chord);
                    return !takenChords.contains(chord);
                },
        });
    }
    // Every write handed on so far, and the answers after them (a refusal's write back too).
    void settle()
    {
        for (int round = 0; round < 3; ++round) {
            saves->sync([] { });
            QCoreApplication::processEvents();
        }
    }
};

TEST_F(HotkeySettingsModelTest, TheChoicesReadFromTheFlagsInTheirOrder)
{
    const struct {
        std::set<std::string> flags;
        HoldKey key;
        ZibboChord chord;
    } rows[] = {
        { {}, HoldKey::fn, ZibboChord::optSpace },
        { { "hotkey.talk.rightOpt" }, HoldKey::rightOption, ZibboChord::optSpace },
        { { "hotkey.talk.rightOpt", "hotkey.talk.rightCmd" }, HoldKey::rightCommand, ZibboChord::optSpace },
        { { "hotkey.zibbo.shiftCmdSpace", "hotkey.zibbo.ctrlOptSpace" }, HoldKey::fn, ZibboChord::ctrlOptSpace },
        { { "hotkey.zibbo.shiftCmdSpace", "hotkey.zibbo.ctrlSpace", "hotkey.zibbo.ctrlOptSpace" }, HoldKey::fn,
            ZibboChord::ctrlSpace },
    };
    for (const auto& row : rows) {
        flags = std::make_shared<GuardedFlags>(std::this_thread::get_id());
        for (const auto& key : row.flags) {
            flags->memory.setFlag(key);
        }
        const auto model = make();
        EXPECT_EQ(model->talkKey(), row.key);
        EXPECT_EQ(model->zibboChord(), row.chord);
        EXPECT_EQ(HotkeySettingsModel::talkKeyChoice(flags.get()), row.key);
        EXPECT_EQ(HotkeySettingsModel::zibboChordChoice(flags.get()), row.chord);
    }
    EXPECT_EQ(HotkeySettingsModel::talkKeyChoice(nullptr), HoldKey::fn) << "no store reads as the defaults";
}

TEST_F(HotkeySettingsModelTest, ATalkKeyIsStoredAsOneFlagAndAppliedOnlyOnceItsWriteCommitted)
{
    flags->memory.setFlag("hotkey.talk.rightOpt");
    flags->memory.setFlag("hotkey.talk.rightCmd");
    const auto model = make();
    const struct {
        HoldKey key;
        std::set<std::string> stored;
    } steps[] = {
        { HoldKey::rightOption, { "hotkey.talk.rightOpt" } },
        { HoldKey::rightOption, { "hotkey.talk.rightOpt" } },
        { HoldKey::fn, {} },
        { HoldKey::rightCommand, { "hotkey.talk.rightCmd" } },
    };
    std::vector<HoldKey> expected;
    for (const auto& step : steps) {
        model->setTalkKey(step.key);
        EXPECT_EQ(appliedKeys, expected) << "nothing applied before the write committed";
        settle();
        expected.push_back(step.key);
        EXPECT_EQ(appliedKeys, expected);
        EXPECT_EQ(flags->flags(), step.stored);
        EXPECT_EQ(model->talkKey(), step.key);
    }
    EXPECT_EQ(flags->uiThreadCalls, 0);
}

TEST_F(HotkeySettingsModelTest, AChangeThatCouldNotBeSavedAppliesNothingAndKeepsTheOldChoiceUntilASaveCommits)
{
    flags->memory.setFlag("hotkey.talk.rightOpt");
    flags->memory.setFlag("hotkey.zibbo.ctrlSpace");
    const auto model = make();
    const struct {
        const char* what;
        std::function<void()> change;
    } changes[] = {
        { "talk key", [&] { model->setTalkKey(HoldKey::rightCommand); } },
        { "chord", [&] { model->setZibboChord(ZibboChord::shiftCmdSpace); } },
    };
    for (const auto& change : changes) {
        flags->writesFail = true;
        change.change();
        settle();
        EXPECT_TRUE(model->saveFailed()) << change.what;
        EXPECT_EQ(model->talkKey(), HoldKey::rightOption) << change.what;
        EXPECT_EQ(model->zibboChord(), ZibboChord::ctrlSpace) << change.what;
        EXPECT_EQ(flags->flags(), (std::set<std::string> { "hotkey.talk.rightOpt", "hotkey.zibbo.ctrlSpace" }));
        EXPECT_TRUE(appliedKeys.empty()) << change.what;
        EXPECT_TRUE(appliedChords.empty()) << change.what;
        EXPECT_EQ(model->saveFailedLine(), QStringLiteral("Couldn't save that — kept the previous setting."));
    }
    flags->writesFail = false;
    model->setTalkKey(HoldKey::rightOption);
    settle();
    EXPECT_FALSE(model->saveFailed()) << "the next saved change clears the line";
}

TEST_F(HotkeySettingsModelTest, ARefusedChordStoresTheOldOneAgainAndSaysSoUntilAChordChangeSucceeds)
{
    const struct {
        ZibboChord from;
        ZibboChord to;
        std::set<std::string> after;
    } rows[] = {
        { ZibboChord::ctrlSpace, ZibboChord::shiftCmdSpace, { "hotkey.zibbo.ctrlSpace" } },
        { ZibboChord::optSpace, ZibboChord::ctrlOptSpace, {} },
    };
    for (const auto& row : rows) {
        flags = std::make_shared<GuardedFlags>(std::this_thread::get_id());
        appliedChords.clear();
        takenChords = { row.to };
        const auto model = make();
        model->setZibboChord(row.from);
        settle();
        model->setZibboChord(row.to);
        settle();
        EXPECT_EQ(flags->flags(), row.after);
        EXPECT_EQ(model->zibboChord(), row.from);
        EXPECT_EQ(model->lastError(), std::optional<std::string>("That shortcut is taken by another app — kept the old one."));
        EXPECT_EQ(appliedChords, (std::vector<ZibboChord> { row.from, row.to }));

        model->setTalkKey(HoldKey::rightOption);
        settle();
        EXPECT_TRUE(model->lastError().has_value()) << "a talk-key change leaves the refusal";
        takenChords.clear();
        model->setZibboChord(row.from);
        settle();
        EXPECT_FALSE(model->lastError().has_value()) << "the same chord again, registered, clears it";
        EXPECT_EQ(appliedChords.size(), 3U);
    }
    EXPECT_EQ(flags->uiThreadCalls, 0);
}

TEST_F(HotkeySettingsModelTest, AChordRefusedAtArmingNamesItAsTakenAndLeavesTheFlags)
{
    flags->memory.setFlag("hotkey.zibbo.shiftCmdSpace");
    const auto model = make();
    model->chordRefused();
    EXPECT_EQ(model->lastErrorText(), QStringLiteral("Shift+Super+Space is taken by another app — pick another shortcut."));
    EXPECT_EQ(model->zibboChord(), ZibboChord::shiftCmdSpace) << "the picker shows the chosen chord";
    EXPECT_EQ(flags->flags(), std::set<std::string> { "hotkey.zibbo.shiftCmdSpace" });
}

TEST_F(HotkeySettingsModelTest, TheDefaultChordHeldByTheWindowManagerShowsAsTaken)
{
    const auto model = make();
    ASSERT_EQ(model->zibboChord(), ZibboChord::optSpace);
    model->chordRefused();
    EXPECT_EQ(model->lastErrorText(), QStringLiteral("Alt+Space is taken by another app — pick another shortcut."));
}

TEST_F(HotkeySettingsModelTest, ThePickersNameTheKeysAsThisDesktopDoes)
{
    QStringList keys;
    for (const auto& option : HotkeySettingsModel::talkKeyOptions()) {
        keys.append(option.toMap().value(QStringLiteral("label")).toString());
    }
    EXPECT_EQ(keys, QStringList({ "Fn (uses Right Super)", "Right Super", "Right Alt" }));
    QStringList chords;
    for (const auto& option : HotkeySettingsModel::zibboChordOptions()) {
        chords.append(option.toMap().value(QStringLiteral("label")).toString());
    }
    EXPECT_EQ(chords, QStringList({ "Alt+Space", "Ctrl+Space", "Ctrl+Alt+Space", "Shift+Super+Space" }));
    const auto model = make();
    model->setTalkKey(QStringLiteral("Right Alt"));
    model->setZibboChord(QStringLiteral("cmdSpace"));
    settle();
    EXPECT_TRUE(appliedKeys.empty()) << "unknown raw values change nothing";
    EXPECT_TRUE(appliedChords.empty());
}

} // namespace HotkeySettingsModelTests

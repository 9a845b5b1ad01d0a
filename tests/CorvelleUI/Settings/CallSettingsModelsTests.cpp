// The call settings: detection and the muted applications over the radar's flags, the live-call
// switch, each written as one grouped flag write off the UI thread.
#include "CorvelleUI/Settings/CallSettingsModels.h"

#include <functional>
#include <future>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QSignalSpy>
#include <QVariantMap>

#include <gtest/gtest.h>

#include "Store/MemoryModeStore.h"
#include "Support/SerialQueue.h"

namespace CallSettingsModelsTests {

using namespace CorvelleUI;

// The memory store's flags, refusing writes on demand and any write made on the UI thread (the
// thread that makes the store, the test's).
class RefusingFlagStore final : public Store::ModeStore {
public:
    Store::MemoryModeStore memory;
    std::atomic<bool> writesFail = false;
    std::atomic<int> uiThreadWrites = 0;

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
            ++uiThreadWrites;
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
    const std::thread::id uiThread_ = std::this_thread::get_id();
};

struct QtApplication {
    int argc = 1;
    char name[6] = "calls";
    char* argv[2] = { name, nullptr };
    QCoreApplication application { argc, argv };
};

class CallSettingsTest : public ::testing::Test {
protected:
    QtApplication qt;
    std::shared_ptr<RefusingFlagStore> flags = std::make_shared<RefusingFlagStore>();
    std::shared_ptr<Support::SerialQueue> saves = std::make_shared<Support::SerialQueue>("test.calls.saves");
    void settle()
    {
        saves->sync([] { });
        QCoreApplication::processEvents();
    }
    static QStringList names(const QVariantList& rows)
    {
        QStringList result;
        for (const auto& row : rows) {
            result.append(row.toMap().value(QStringLiteral("displayName")).toString());
        }
        return result;
    }
};

TEST_F(CallSettingsTest, DetectionIsOnWithoutItsFlagAndEachSwitchWritesOrClearsIt)
{
    RadarSettingsModel radar(flags, SettingsWriter(saves));
    EXPECT_TRUE(radar.isEnabled());
    EXPECT_TRUE(radar.mutedAppList().isEmpty());
    // The save waits behind a held job, so the switch is read before it is stored.
    std::promise<void> hold;
    saves->async([held = hold.get_future().share()] { held.wait(); });
    radar.setEnabled(false);
    EXPECT_TRUE(radar.isEnabled()) << "published once stored";
    hold.set_value();
    settle();
    EXPECT_FALSE(radar.isEnabled());
    EXPECT_EQ(flags->flags(), std::set<std::string> { "radar.disabled" });
    radar.setEnabled(true);
    settle();
    EXPECT_TRUE(radar.isEnabled());
    EXPECT_TRUE(flags->flags().empty());
}

TEST_F(CallSettingsTest, AnApplicationKnownByTwoIdsIsOneMutedRowAndUnmutingClearsBoth)
{
    flags->memory.setFlag("radar.mute.com.microsoft.teams");
    flags->memory.setFlag("radar.mute.us.zoom.xos");
    RadarSettingsModel radar(flags, SettingsWriter(saves));
    const auto rows = radar.mutedAppList();
    EXPECT_EQ(names(rows), QStringList({ "Zoom", "Teams" }));
    const auto teams = rows.at(1).toMap().value(QStringLiteral("bundleIDs")).toStringList();
    EXPECT_EQ(teams, QStringList({ "com.microsoft.teams2", "com.microsoft.teams" }));
    radar.unmuteBundleIDs(teams);
    settle();
    EXPECT_EQ(names(radar.mutedAppList()), QStringList({ "Zoom" }));
    EXPECT_EQ(flags->flags(), std::set<std::string> { "radar.mute.us.zoom.xos" });
}

TEST_F(CallSettingsTest, AChangeThatCouldNotBeSavedKeepsTheOldStateWithItsLineUntilTheNext)
{
    flags->memory.setFlag("radar.mute.us.zoom.xos");
    RadarSettingsModel radar(flags, SettingsWriter(saves));
    LiveCallSettingsModel live(flags, SettingsWriter(saves));
    flags->writesFail = true;
    radar.setEnabled(false);
    radar.unmuteBundleIDs({ QStringLiteral("us.zoom.xos") });
    live.setLiveEnabled(false);
    settle();
    EXPECT_TRUE(radar.saveFailed());
    EXPECT_TRUE(live.saveFailed());
    EXPECT_TRUE(radar.isEnabled());
    EXPECT_EQ(names(radar.mutedAppList()), QStringList({ "Zoom" }));
    EXPECT_TRUE(live.isLiveEnabled());
    flags->writesFail = false;
    radar.setEnabled(true);
    live.setLiveEnabled(true);
    settle();
    EXPECT_FALSE(radar.saveFailed());
    EXPECT_FALSE(live.saveFailed());
}

TEST_F(CallSettingsTest, EveryChangeOfBothModelsIsWrittenOffTheUIThread)
{
    flags->memory.setFlag("radar.mute.us.zoom.xos");
    flags->memory.setFlag("radar.mute.com.microsoft.teams");
    RadarSettingsModel radar(flags, SettingsWriter(saves));
    LiveCallSettingsModel live(flags, SettingsWriter(saves));
    const struct {
        const char* change;
        std::function<void()> make;
        std::set<std::string> stored;
    } steps[] = {
        { "detection off", [&] { radar.setEnabled(false); },
            { "radar.disabled", "radar.mute.com.microsoft.teams", "radar.mute.us.zoom.xos" } },
        { "Zoom unmuted", [&] { radar.unmuteBundleIDs({ QStringLiteral("us.zoom.xos") }); },
            { "radar.disabled", "radar.mute.com.microsoft.teams" } },
        { "live transcription off", [&] { live.setLiveEnabled(false); },
            { "calls.live.disabled", "radar.disabled", "radar.mute.com.microsoft.teams" } },
        { "detection on", [&] { radar.setEnabled(true); },
            { "calls.live.disabled", "radar.mute.com.microsoft.teams" } },
        { "live transcription on", [&] { live.setLiveEnabled(true); }, { "radar.mute.com.microsoft.teams" } },
    };
    for (const auto& step : steps) {
        step.make();
        settle();
        EXPECT_EQ(flags->flags(), step.stored) << step.change;
        EXPECT_FALSE(radar.saveFailed()) << step.change;
        EXPECT_FALSE(live.saveFailed()) << step.change;
    }
    EXPECT_EQ(flags->uiThreadWrites, 0);
    EXPECT_TRUE(radar.isEnabled());
    EXPECT_TRUE(live.isLiveEnabled());
    EXPECT_EQ(names(radar.mutedAppList()), QStringList({ "Teams" }));
}

TEST_F(CallSettingsTest, TheLiveSwitchWritesItsFlagAndObserversHearBeforeTheWriteWithTheOldValue)
{
    LiveCallSettingsModel live(flags, SettingsWriter(saves));
    EXPECT_TRUE(live.isLiveEnabled());
    std::vector<bool> heard;
    QObject::connect(&live, &LiveCallSettingsModel::willChange, [&] { heard.push_back(live.isLiveEnabled()); });
    live.setLiveEnabled(false);
    EXPECT_EQ(heard, std::vector<bool> { true });
    settle();
    EXPECT_FALSE(live.isLiveEnabled());
    EXPECT_EQ(flags->flags(), std::set<std::string> { "calls.live.disabled" });
    live.setLiveEnabled(false);
    settle();
    EXPECT_EQ(heard.size(), 2U) << "writes even when the value is the current one";
    live.setLiveEnabled(true);
    settle();
    EXPECT_TRUE(flags->flags().empty());
}

} // namespace CallSettingsModelsTests

// The live panel's settings kept in memory: read once on their queue, written through it in
// order, and answered from memory on the caller's thread.
#include "CorvelleApp/Overlays/KeptSettings.h"

#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Store/SettingsStore.h"
#include "Support/Log.h"
#include "Support/SerialQueue.h"

namespace KeptSettingsTests {

using CorvelleApp::KeptSettings;

// Settings in memory that refuse any call from the thread that made them (the test's, standing
// for the UI thread), hold their first read until `open` is set, and fail on demand.
class GatedSettings final : public Store::SettingsStore {
public:
    std::map<std::string, std::string> values;
    std::vector<std::string> writes;
    std::shared_future<void> open;
    bool readsFail = false;
    bool writesFail = false;
    int callerThreadCalls = 0;

    std::optional<std::string> setting(const std::string& key) override
    {
        guard();
        if (open.valid()) {
            open.wait();
        }
        const std::lock_guard lock(mutex);
        if (readsFail) {
            throw std::runtime_error("disk I/O error");
        }
        const auto found = values.find(key);
        return found == values.end() ? std::nullopt : std::optional<std::string>(found->second);
    }
    void setSetting(const std::string& value, const std::string& key) override
    {
        guard();
        const std::lock_guard lock(mutex);
        if (writesFail) {
            throw std::runtime_error("database is locked");
        }
        values[key] = value;
        writes.push_back(key + "=" + value);
    }
    void removeSetting(const std::string& key) override
    {
        guard();
        const std::lock_guard lock(mutex);
        values.erase(key);
    }

    std::mutex mutex;

private:
    void guard()
    {
        if (std::this_thread::get_id() == maker) {
            ++callerThreadCalls;
            throw std::logic_error("a store call on the caller's thread");
        }
    }
    std::thread::id maker = std::this_thread::get_id();
};

struct Rig {
    std::shared_ptr<GatedSettings> store = std::make_shared<GatedSettings>();
    std::shared_ptr<Support::SerialQueue> queue = std::make_shared<Support::SerialQueue>("test.kept-settings");
};

TEST(KeptSettings, TheKeysAreReadOnTheQueueAndAnsweredFromMemory)
{
    Rig rig;
    rig.store->values = { { "jottle.size.w", "520" }, { "jottle.chip.x", "40" }, { "other", "x" } };
    std::promise<void> gate;
    rig.store->open = gate.get_future().share();
    KeptSettings kept(rig.store, { "jottle.size.w", "jottle.size.h", "jottle.chip.x" }, rig.queue);
    EXPECT_EQ(kept.value("jottle.size.w"), std::nullopt) << "none until the read is done";
    gate.set_value();
    kept.flush();
    EXPECT_EQ(kept.value("jottle.size.w"), std::optional<std::string>("520"));
    EXPECT_EQ(kept.value("jottle.chip.x"), std::optional<std::string>("40"));
    EXPECT_EQ(kept.value("jottle.size.h"), std::nullopt) << "a key the store lacks";
    EXPECT_EQ(kept.value("other"), std::nullopt) << "a key not kept";
    rig.store->values["jottle.size.w"] = "999";
    EXPECT_EQ(kept.value("jottle.size.w"), std::optional<std::string>("520")) << "read once";
    EXPECT_EQ(rig.store->callerThreadCalls, 0);
}

TEST(KeptSettings, AWriteShowsAtOnceIsStoredInOrderAndOutlivesTheFirstRead)
{
    Rig rig;
    rig.store->values = { { "jottle.chip.x", "40" } };
    std::promise<void> gate;
    rig.store->open = gate.get_future().share();
    KeptSettings kept(rig.store, { "jottle.chip.x", "jottle.chip.y" }, rig.queue);
    kept.write("jottle.chip.x", "100");
    kept.write("jottle.chip.y", "7");
    kept.write("jottle.chip.x", "120");
    EXPECT_EQ(kept.value("jottle.chip.x"), std::optional<std::string>("120")) << "shown before it is stored";
    gate.set_value();
    kept.flush();
    EXPECT_EQ(kept.value("jottle.chip.x"), std::optional<std::string>("120")) << "the read keeps the written value";
    EXPECT_EQ(rig.store->writes, (std::vector<std::string> { "jottle.chip.x=100", "jottle.chip.y=7", "jottle.chip.x=120" }));
    EXPECT_EQ(rig.store->values.at("jottle.chip.x"), "120");
    EXPECT_EQ(rig.store->callerThreadCalls, 0);
}

TEST(KeptSettings, NothingWrittenIsLostWhenTheKeeperGoesRightAfterTheWrite)
{
    Rig rig;
    {
        KeptSettings kept(rig.store, { "jottle.size.w" }, rig.queue);
        kept.write("jottle.size.w", "640");
    }
    rig.queue.reset();
    EXPECT_EQ(rig.store->values.at("jottle.size.w"), "640");
}

TEST(KeptSettings, AFailingStoreIsLoggedAndThePanelWorksOnWithWhatIsKept)
{
    Rig rig;
    Support::Log::Capture log;
    rig.store->values = { { "jottle.size.w", "520" } };
    rig.store->readsFail = true;
    rig.store->writesFail = true;
    KeptSettings kept(rig.store, { "jottle.size.w" }, rig.queue);
    kept.flush();
    EXPECT_EQ(kept.value("jottle.size.w"), std::nullopt);
    EXPECT_TRUE(log.contains("Corvelle live panel: setting read failed key=jottle.size.w reason=disk I/O error"));
    kept.write("jottle.size.w", "600");
    kept.flush();
    EXPECT_EQ(kept.value("jottle.size.w"), std::optional<std::string>("600"));
    EXPECT_TRUE(log.contains("Corvelle live panel: setting write failed key=jottle.size.w reason=database is locked"));
    EXPECT_EQ(rig.store->values.at("jottle.size.w"), "520");
}

} // namespace KeptSettingsTests

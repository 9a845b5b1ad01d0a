// The channel pages' local settings over the settings table: one read per key, writes in order.

#include <gtest/gtest.h>

#include <mutex>

#include "CorvelleApp/Channels/ChannelLocalSettings.h"
#include "Store/SettingsStore.h"

namespace {

// Counts reads and keeps every write in the order the store saw it.
class CountingSettings final : public Store::SettingsStore {
public:
    std::optional<std::string> setting(const std::string& key) override
    {
        std::lock_guard lock(mutex);
        ++reads[key];
        const auto found = values.find(key);
        return found == values.end() ? std::nullopt : std::optional(found->second);
    }
    void setSetting(const std::string& value, const std::string& key) override
    {
        std::lock_guard lock(mutex);
        values[key] = value;
        writes.emplace_back(key, value);
    }
    void removeSetting(const std::string& key) override
    {
        std::lock_guard lock(mutex);
        values.erase(key);
    }

    std::mutex mutex;
    std::map<std::string, std::string> values;
    std::map<std::string, int> reads;
    std::vector<std::pair<std::string, std::string>> writes;
};

TEST(ChannelLocalSettings, ReadsEachKeyFromTheStoreOnceThenFromMemory)
{
    const auto store = std::make_shared<CountingSettings>();
    store->values["channel.seen.c1"] = "2024-05-01T10:00:00Z";
    CorvelleApp::ChannelLocalSettings settings(store);
    EXPECT_EQ(settings.read("channel.seen.c1"), "2024-05-01T10:00:00Z");
    EXPECT_EQ(settings.read("channel.seen.c1"), "2024-05-01T10:00:00Z");
    EXPECT_EQ(settings.read("channel.welcomed.c1"), std::nullopt);
    EXPECT_EQ(settings.read("channel.welcomed.c1"), std::nullopt);
    EXPECT_EQ(store->reads["channel.seen.c1"], 1);
    EXPECT_EQ(store->reads["channel.welcomed.c1"], 1) << "an absent key is remembered as absent";
}

TEST(ChannelLocalSettings, WritesAnswerAtOnceAndReachTheStoreInCallOrder)
{
    const auto store = std::make_shared<CountingSettings>();
    CorvelleApp::ChannelLocalSettings settings(store);
    settings.write("channel.seen.c1", "a");
    settings.write("channel.welcomed.c1", "1");
    settings.write("channel.seen.c1", "b");
    EXPECT_EQ(settings.read("channel.seen.c1"), "b");
    settings.flush();
    EXPECT_EQ(store->writes, (std::vector<std::pair<std::string, std::string>> {
                                 { "channel.seen.c1", "a" }, { "channel.welcomed.c1", "1" }, { "channel.seen.c1", "b" } }));
    EXPECT_EQ(store->reads["channel.seen.c1"], 0) << "a written key needs no read";
    CorvelleApp::ChannelLocalSettings later(store);
    EXPECT_EQ(later.read("channel.seen.c1"), "b");
}

} // namespace

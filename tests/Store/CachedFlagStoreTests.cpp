// The flags kept in memory in front of a mode store whose reads and writes can fail.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "Store/CachedFlagStore.h"
#include "Store/MemoryModeStore.h"

namespace {

// The memory store, counting its flag reads and failing on demand.
class ShakyFlags final : public Store::ModeStore {
public:
    std::shared_ptr<Store::MemoryModeStore> memory = std::make_shared<Store::MemoryModeStore>();
    int flagReads = 0;
    int listings = 0;
    bool listingFails = false;
    bool writesFail = false;

    void saveMode(const AppCore::Mode& mode) override { memory->saveMode(mode); }
    void deleteMode(const std::string& id) override { memory->deleteMode(id); }
    std::vector<AppCore::Mode> userModes() override { return memory->userModes(); }
    void setAppMapping(const std::string& bundleID, const std::string& modeID) override
    {
        memory->setAppMapping(bundleID, modeID);
    }
    void removeAppMapping(const std::string& bundleID) override { memory->removeAppMapping(bundleID); }
    std::map<std::string, std::string> appMappings() override { return memory->appMappings(); }
    bool isFlagSet(const std::string& key) override
    {
        ++flagReads;
        return memory->isFlagSet(key);
    }
    void setFlag(const std::string& key) override
    {
        refuseIfAsked();
        memory->setFlag(key);
    }
    void clearFlag(const std::string& key) override
    {
        refuseIfAsked();
        memory->clearFlag(key);
    }
    void writeFlags(const std::vector<std::string>& clear, const std::optional<std::string>& set) override
    {
        refuseIfAsked();
        memory->writeFlags(clear, set);
    }
    std::vector<std::string> setFlagKeys() override
    {
        ++listings;
        if (listingFails) {
            throw std::runtime_error("disk I/O error");
        }
        return memory->setFlagKeys();
    }

private:
    void refuseIfAsked() const
    {
        if (writesFail) {
            throw std::runtime_error("database is locked");
        }
    }
};

struct CachedFlags : ::testing::Test {
    std::shared_ptr<ShakyFlags> store = [] {
        auto shaky = std::make_shared<ShakyFlags>();
        shaky->memory->setFlag("hotkey.talk.rightCmd");
        shaky->memory->setFlag("spoken.lang.fr");
        return shaky;
    }();
};

} // namespace

TEST_F(CachedFlags, ListsTheStoreOnceAndThenReadsEveryFlagFromMemory)
{
    Store::CachedFlagStore cached(store);
    EXPECT_TRUE(cached.isKept());
    EXPECT_TRUE(cached.isFlagSet("hotkey.talk.rightCmd"));
    EXPECT_TRUE(cached.isFlagSet("spoken.lang.fr"));
    EXPECT_FALSE(cached.isFlagSet("hotkey.talk.rightOpt"));
    // A flag set behind the copy's back is not seen: every writer goes through the copy.
    store->memory->setFlag("behind.the.back");
    EXPECT_FALSE(cached.isFlagSet("behind.the.back"));
    EXPECT_EQ(store->flagReads, 0);
    EXPECT_EQ(store->listings, 1);
}

TEST_F(CachedFlags, AWriteReachesTheCopyOnlyOnceTheStoreCommittedIt)
{
    const struct {
        const char* what;
        std::function<void(Store::ModeStore&)> write;
        std::vector<std::string> after;
    } cases[] = {
        { "set", [](Store::ModeStore& s) { s.setFlag("hub.appearance.night"); },
            { "hotkey.talk.rightCmd", "hub.appearance.night", "spoken.lang.fr" } },
        { "clear", [](Store::ModeStore& s) { s.clearFlag("spoken.lang.fr"); }, { "hotkey.talk.rightCmd" } },
        { "grouped",
            [](Store::ModeStore& s) {
                s.writeFlags({ "hotkey.talk.rightCmd", "hotkey.talk.rightOpt" }, std::string("hotkey.talk.rightOpt"));
            },
            { "hotkey.talk.rightOpt", "spoken.lang.fr" } },
    };
    for (const auto& c : cases) {
        store = std::make_shared<ShakyFlags>();
        store->memory->setFlag("hotkey.talk.rightCmd");
        store->memory->setFlag("spoken.lang.fr");
        Store::CachedFlagStore cached(store);
        const auto before = cached.setFlagKeys();

        store->writesFail = true;
        EXPECT_THROW(c.write(cached), std::runtime_error) << c.what;
        EXPECT_EQ(cached.setFlagKeys(), before) << c.what << ": a refused write leaves the copy";
        EXPECT_EQ(store->memory->setFlagKeys(), before) << c.what;

        store->writesFail = false;
        c.write(cached);
        EXPECT_EQ(cached.setFlagKeys(), c.after) << c.what;
        EXPECT_EQ(store->memory->setFlagKeys(), c.after) << c.what;
        for (const auto& key : c.after) {
            EXPECT_TRUE(cached.isFlagSet(key)) << c.what << ": " << key;
        }
        EXPECT_EQ(store->flagReads, 0) << c.what;
    }
}

TEST_F(CachedFlags, AStoreThatCannotListIsAskedForEachFlagUntilAWriteListsIt)
{
    store->listingFails = true;
    Store::CachedFlagStore cached(store);
    EXPECT_FALSE(cached.isKept());
    EXPECT_TRUE(cached.isFlagSet("spoken.lang.fr")) << "the store answers while nothing is kept";
    EXPECT_EQ(store->flagReads, 1);

    store->listingFails = false;
    cached.setFlag("hub.appearance.day");
    EXPECT_TRUE(cached.isKept());
    EXPECT_TRUE(cached.isFlagSet("hub.appearance.day"));
    EXPECT_TRUE(cached.isFlagSet("hotkey.talk.rightCmd"));
    EXPECT_EQ(store->flagReads, 1);
}

TEST_F(CachedFlags, ModesAndMappingsPassThroughToTheStore)
{
    Store::CachedFlagStore cached(store);
    cached.setAppMapping("code", "my-mode");
    EXPECT_EQ(store->memory->appMappings(), (std::map<std::string, std::string> { { "code", "my-mode" } }));
    cached.removeAppMapping("code");
    EXPECT_TRUE(cached.appMappings().empty());
}

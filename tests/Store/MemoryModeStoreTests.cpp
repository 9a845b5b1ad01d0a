#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "AppCore/Mode.h"
#include "Store/MemoryModeStore.h"

// The suite compiles a few files to an object; this file's helpers keep their own names.
namespace MemoryModeStoreTests {

namespace {

using AppCore::Mode;
using AppCore::ModeWeight;
using Store::MemoryModeStore;

Mode userMode(std::string id, std::string name, ModeWeight weight = ModeWeight::light,
    std::optional<std::string> tone = std::nullopt, std::vector<std::string> appMapping = {})
{
    return Mode(std::move(id), std::move(name), "Rewrite it.", weight, std::move(tone), std::move(appMapping),
        Mode::Scope::user);
}

std::vector<std::string> namesOf(const std::vector<Mode>& modes)
{
    std::vector<std::string> names;
    for (const auto& mode : modes)
        names.push_back(mode.name);
    return names;
}

TEST(MemoryModeStore, RefusesBuiltInIdsAndSystemModesWritingNothing)
{
    MemoryModeStore store;
    auto system = userMode("mine", "Mine");
    system.scope = Mode::Scope::system;

    EXPECT_THROW(store.saveMode(userMode("builtin.email", "Email")), Store::ModeStoreError);
    EXPECT_THROW(store.saveMode(system), Store::ModeStoreError);
    EXPECT_TRUE(store.userModes().empty());

    EXPECT_NO_THROW(store.saveMode(userMode("Builtin.email", "Not built in"))); // the prefix is case-sensitive
    EXPECT_EQ(store.userModes().size(), 1u);
}

TEST(MemoryModeStore, SavingAnIdAgainReplacesTheModeAndNeverKeepsItsMapping)
{
    MemoryModeStore store;
    store.saveMode(userMode("m", "First", ModeWeight::light, std::nullopt, { "org.gnome.gedit" }));
    store.saveMode(userMode("m", "Second", ModeWeight::heavy, std::string("warm"), { "a", "b" }));

    const auto modes = store.userModes();
    ASSERT_EQ(modes.size(), 1u);
    EXPECT_EQ(modes[0], userMode("m", "Second", ModeWeight::heavy, std::string("warm")));
    EXPECT_TRUE(store.appMappings().empty());
}

TEST(MemoryModeStore, UserModesAreSortedByTheirLowerCasedNames)
{
    MemoryModeStore store;
    store.saveMode(userMode("1", "Beta"));
    store.saveMode(userMode("2", "alpha"));
    store.saveMode(userMode("3", "ÉCOLE"));
    store.saveMode(userMode("4", "zulu"));
    store.saveMode(userMode("5", "École")); // equal ignoring case: id order

    // The lower-cased names compare as plain text, so "école" follows "zulu".
    EXPECT_EQ(namesOf(store.userModes()), (std::vector<std::string> { "alpha", "Beta", "zulu", "ÉCOLE", "École" }));
}

TEST(MemoryModeStore, DeletingAModeTakesEveryMappingToItEvenWhenItWasNeverSaved)
{
    MemoryModeStore store;
    store.saveMode(userMode("m", "Mine"));
    store.setAppMapping("org.gnome.Terminal", "m");
    store.setAppMapping("kitty", "m");
    store.setAppMapping("slack", "builtin.slack");
    store.setAppMapping("ghostty", "never-saved");

    store.deleteMode("m");
    store.deleteMode("never-saved");
    EXPECT_TRUE(store.userModes().empty());
    EXPECT_EQ(store.appMappings(), (std::map<std::string, std::string> { { "slack", "builtin.slack" } }));
}

TEST(MemoryModeStore, MappingAnApplicationAgainReplacesItsMode)
{
    MemoryModeStore store;
    store.setAppMapping("thunderbird", "builtin.email");
    store.setAppMapping("thunderbird", "mine");
    EXPECT_EQ(store.appMappings(), (std::map<std::string, std::string> { { "thunderbird", "mine" } }));

    store.removeAppMapping("thunderbird");
    store.removeAppMapping("never-mapped");
    EXPECT_TRUE(store.appMappings().empty());
}

TEST(MemoryModeStore, FlagsAreSetOnceAndClearedByOneClear)
{
    MemoryModeStore store;
    EXPECT_FALSE(store.isFlagSet("hub.appearance.day"));
    store.setFlag("hub.appearance.day");
    store.setFlag("hub.appearance.day");
    EXPECT_TRUE(store.isFlagSet("hub.appearance.day"));
    EXPECT_FALSE(store.isFlagSet("hub.appearance.night"));
    store.clearFlag("hub.appearance.day");
    store.clearFlag("never.set");
    EXPECT_FALSE(store.isFlagSet("hub.appearance.day"));
}

TEST(MemoryModeStore, ConcurrentWritersLoseNothing)
{
    auto store = std::make_shared<MemoryModeStore>();
    std::vector<std::thread> workers;
    for (int t = 0; t < 8; ++t) {
        workers.emplace_back([store, t] {
            for (int i = 0; i < 50; ++i) {
                const auto id = std::to_string(t) + "-" + std::to_string(i);
                store->saveMode(userMode(id, "Mode " + id));
                store->setAppMapping("app." + id, id);
                store->setFlag("flag." + id);
            }
        });
    }
    for (auto& worker : workers)
        worker.join();
    EXPECT_EQ(store->userModes().size(), 400u);
    EXPECT_EQ(store->appMappings().size(), 400u);
    EXPECT_TRUE(store->isFlagSet("flag.7-49"));
}

} // namespace

} // namespace MemoryModeStoreTests

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AppCore/Mode.h"
#include "Store/ModeStore.h"
#include "Store/SQLiteStore.h"

#include "Store/MemoryModeStore.h"
#include "StoreFixture.h"

namespace {

using StoreTesting::RawConnection;
using namespace Store;
using AppCore::Mode;
using AppCore::ModeWeight;

// ---- The contract both mode stores keep ----

// Each mode store implementation joins the contract suite with one factory here.
using ModeStoreFactory = StoreTesting::StoreFactory<std::shared_ptr<ModeStore>>;

class ModeStoreContract : public testing::TestWithParam<ModeStoreFactory> {
protected:
    std::shared_ptr<ModeStore> store = GetParam().make();
};

Mode userMode(std::string id, std::string name, ModeWeight weight = ModeWeight::light,
    std::optional<std::string> tone = std::nullopt)
{
    return Mode(std::move(id), std::move(name), "Rewrite as a haiku — keep every name.", weight, std::move(tone), {},
        Mode::Scope::user);
}

std::vector<std::string> modeNames(const std::vector<Mode>& modes)
{
    std::vector<std::string> names;
    for (const auto& mode : modes)
        names.push_back(mode.name);
    return names;
}

TEST_P(ModeStoreContract, RefusesBuiltinIdsAndSystemScopeWithoutWritingAnything)
{
    store->saveMode(userMode("mine", "Mine"));
    const auto before = store->userModes();

    struct Case {
        const char* what;
        Mode mode;
    };
    auto systemScope = userMode("ordinary", "Ordinary");
    systemScope.scope = Mode::Scope::system;
    const std::vector<Case> cases {
        { "a built-in id", userMode("builtin.email", "Email") },
        { "the bare prefix", userMode("builtin.", "Nothing") },
        { "a built-in prefix naming no mode", userMode("builtin.unknown", "Unknown") },
        { "system scope with an ordinary id", systemScope },
        { "system scope over a stored id",
            [] {
                auto mode = userMode("mine", "Overwritten");
                mode.scope = Mode::Scope::system;
                return mode;
            }() },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.what);
        try {
            store->saveMode(testCase.mode);
            ADD_FAILURE() << "saveMode did not refuse";
        } catch (const ModeStoreError& error) {
            EXPECT_EQ(error, ModeStoreError(ModeStoreError::Kind::builtinIsReadOnly));
        }
    }
    EXPECT_EQ(store->userModes(), before);

    store->saveMode(userMode("Builtin.email", "Capital B")); // the prefix is case-sensitive
    EXPECT_EQ(store->userModes().size(), 2u);
}

TEST_P(ModeStoreContract, SavingAgainReplacesTheModeAndNoStoredModeKeepsItsAppMapping)
{
    auto first = userMode(
        "A1B2C3D4-0000-4000-8000-000000000001", "Résumé ✍️", ModeWeight::heavy, std::string("warm, präzise"));
    first.appMapping = { "org.mozilla.firefox", "com.apple.mail" };
    store->saveMode(first);
    auto stored = first;
    stored.appMapping.clear();
    EXPECT_EQ(store->userModes(), std::vector<Mode> { stored });
    EXPECT_TRUE(store->appMappings().empty());

    const auto second
        = Mode(first.id, "Zusammenfassung", "Neue Vorlage", ModeWeight::raw, std::nullopt, {}, Mode::Scope::user);
    store->saveMode(second);
    EXPECT_EQ(store->userModes(), std::vector<Mode> { second });
}

TEST_P(ModeStoreContract, UserModesAreSortedByNameIgnoringCase)
{
    store->saveMode(userMode("3", "charlie"));
    store->saveMode(userMode("1", "Beta"));
    store->saveMode(userMode("2", "alpha"));
    EXPECT_EQ(modeNames(store->userModes()), (std::vector<std::string> { "alpha", "Beta", "charlie" }));
}

TEST_P(ModeStoreContract, DeletingAModeRemovesEveryMappingToItAndAnUnknownIdIsNoError)
{
    store->saveMode(userMode("gone", "Gone"));
    store->saveMode(userMode("kept", "Kept"));
    store->setAppMapping("org.mozilla.firefox", "gone");
    store->setAppMapping("com.slack.Slack", "gone");
    store->setAppMapping("org.gnome.Terminal", "kept");
    store->setAppMapping("com.apple.mail", "builtin.email");

    store->deleteMode("gone");
    EXPECT_EQ(modeNames(store->userModes()), std::vector<std::string> { "Kept" });
    EXPECT_EQ(store->appMappings(),
        (std::map<std::string, std::string> {
            { "org.gnome.Terminal", "kept" }, { "com.apple.mail", "builtin.email" } }));

    store->deleteMode("builtin.email"); // never saved: only its mappings go
    EXPECT_EQ(store->appMappings(), (std::map<std::string, std::string> { { "org.gnome.Terminal", "kept" } }));
    EXPECT_EQ(store->userModes().size(), 1u);
}

TEST_P(ModeStoreContract, MappingAnApplicationAgainReplacesItsModeAndRemovingIsAlwaysAllowed)
{
    EXPECT_TRUE(store->appMappings().empty());
    store->setAppMapping("code", "builtin.commit");
    store->setAppMapping("code", "my-mode");
    store->setAppMapping("thunderbird", "builtin.email");
    EXPECT_EQ(store->appMappings(),
        (std::map<std::string, std::string> { { "code", "my-mode" }, { "thunderbird", "builtin.email" } }));

    store->removeAppMapping("thunderbird");
    store->removeAppMapping("never.mapped");
    EXPECT_EQ(store->appMappings(), (std::map<std::string, std::string> { { "code", "my-mode" } }));
}

TEST_P(ModeStoreContract, FlagsAreSetOnceAndClearedByName)
{
    EXPECT_FALSE(store->isFlagSet("hub.appearance.day"));
    store->setFlag("hub.appearance.day");
    store->setFlag("hub.appearance.day");
    store->setFlag("spoken.lang.pt");
    EXPECT_TRUE(store->isFlagSet("hub.appearance.day"));

    store->clearFlag("hub.appearance.day");
    store->clearFlag("never.set");
    EXPECT_FALSE(store->isFlagSet("hub.appearance.day"));
    EXPECT_TRUE(store->isFlagSet("spoken.lang.pt"));
    EXPECT_FALSE(store->isFlagSet("spoken.lang.PT"));
}

TEST_P(ModeStoreContract, AGroupedWriteClearsItsFlagsThenSetsTheChosenOneAndTheListFollows)
{
    store->setFlag("hotkey.talk.rightCmd");
    store->setFlag("spoken.lang.pt");
    const struct {
        const char* what;
        std::vector<std::string> clear;
        std::optional<std::string> set;
        std::vector<std::string> after;
    } cases[] = {
        { "another option", { "hotkey.talk.rightCmd", "hotkey.talk.rightOpt" }, "hotkey.talk.rightOpt",
            { "hotkey.talk.rightOpt", "spoken.lang.pt" } },
        { "the same option again", { "hotkey.talk.rightCmd", "hotkey.talk.rightOpt" }, "hotkey.talk.rightOpt",
            { "hotkey.talk.rightOpt", "spoken.lang.pt" } },
        { "the option without a flag", { "hotkey.talk.rightCmd", "hotkey.talk.rightOpt" }, std::nullopt,
            { "spoken.lang.pt" } },
        { "a set of one that is also cleared", { "spoken.lang.pt", "spoken.lang.fr" }, "spoken.lang.fr",
            { "spoken.lang.fr" } },
        { "nothing to clear", {}, "hub.appearance.night", { "hub.appearance.night", "spoken.lang.fr" } },
    };
    for (const auto& c : cases) {
        store->writeFlags(c.clear, c.set);
        EXPECT_EQ(store->setFlagKeys(), c.after) << c.what;
        for (const auto& key : c.after) {
            EXPECT_TRUE(store->isFlagSet(key)) << c.what << ": " << key;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Stores, ModeStoreContract,
    testing::Values(
        ModeStoreFactory { "Memory", [] { return std::shared_ptr<ModeStore>(std::make_shared<MemoryModeStore>()); } },
        ModeStoreFactory {
            "SQLite", [] { return std::shared_ptr<ModeStore>(StoreTesting::makeScratchSQLiteStore()); } }),
    StoreTesting::FactoryName {});

// ---- What only the database does ----

class SQLiteModeTables : public testing::Test {
protected:
    std::shared_ptr<StoreTesting::ScratchStore> scratch = std::make_shared<StoreTesting::ScratchStore>();
    SQLiteStore& store = *scratch->store;
};

TEST_F(SQLiteModeTables, AnUnknownWeightTextReadsAsLightAndOnlyUserRowsAreListed)
{
    RawConnection(scratch->path())
        .exec("INSERT INTO modes (id, name, template, weight, default_tone, scope) VALUES "
              "('a', 'A', 't', 'heavy', NULL, 'user'), ('b', 'B', 't', 'Heavy', NULL, 'user'), "
              "('c', 'C', 't', 'extreme', 'dry', 'user'), ('d', 'D', 't', 'raw', NULL, 'system');");
    const auto modes = store.userModes();
    ASSERT_EQ(modes.size(), 3u);
    EXPECT_EQ(modes[0].weight, ModeWeight::heavy);
    EXPECT_EQ(modes[1].weight, ModeWeight::light);
    EXPECT_EQ(modes[2].weight, ModeWeight::light);
    EXPECT_EQ(modes[2].defaultTone, std::optional<std::string>("dry"));
    for (const auto& mode : modes)
        EXPECT_EQ(mode.scope, Mode::Scope::user);
}

TEST_F(SQLiteModeTables, AFlagRowWithValueZeroCountsAsNotSetUntilSetAgain)
{
    RawConnection(scratch->path()).exec("INSERT INTO flags (key, value) VALUES ('mood.computed.2026-01-01', 0);");
    EXPECT_FALSE(store.isFlagSet("mood.computed.2026-01-01"));
    store.setFlag("mood.computed.2026-01-01");
    EXPECT_TRUE(store.isFlagSet("mood.computed.2026-01-01"));
}

TEST_F(SQLiteModeTables, AGroupedWriteRefusedHalfWayLeavesEveryFlagAsItWas)
{
    store.setFlag("hotkey.talk.rightCmd");
    store.setFlag("spoken.lang.pt");
    const struct {
        const char* what;
        const char* trigger;
    } cases[] = {
        { "the first clear refused",
            "CREATE TRIGGER refuse_flag BEFORE DELETE ON flags WHEN OLD.key = 'hotkey.talk.rightCmd' "
            "BEGIN SELECT RAISE(ABORT, 'refused by test'); END;" },
        { "the set refused after both clears",
            "CREATE TRIGGER refuse_flag BEFORE INSERT ON flags WHEN NEW.key = 'hotkey.talk.rightOpt' "
            "BEGIN SELECT RAISE(ABORT, 'refused by test'); END;" },
    };
    for (const auto& c : cases) {
        RawConnection raw(scratch->path());
        raw.exec(c.trigger);
        EXPECT_THROW(
            store.writeFlags({ "spoken.lang.pt", "hotkey.talk.rightCmd", "hotkey.talk.rightOpt" }, "hotkey.talk.rightOpt"),
            StoreError)
            << c.what;
        EXPECT_EQ(store.setFlagKeys(), (std::vector<std::string> { "hotkey.talk.rightCmd", "spoken.lang.pt" }))
            << c.what;
        raw.exec("DROP TRIGGER refuse_flag;");
    }
}

TEST_F(SQLiteModeTables, TheListOfSetFlagsLeavesOutRowsWithValueZero)
{
    RawConnection(scratch->path()).exec("INSERT INTO flags (key, value) VALUES ('b.zero', 0), ('a.one', 1);");
    EXPECT_EQ(store.setFlagKeys(), std::vector<std::string> { "a.one" });
}

TEST_F(SQLiteModeTables, AFailedDeleteKeepsTheModeAndItsMappingsTogether)
{
    store.saveMode(userMode("m", "M"));
    store.setAppMapping("code", "m");
    RawConnection(scratch->path())
        .exec("CREATE TRIGGER refuse_unmapping BEFORE DELETE ON app_mode_map "
              "BEGIN SELECT RAISE(ABORT, 'refused by test'); END;");
    EXPECT_THROW(store.deleteMode("m"), StoreError);
    EXPECT_EQ(store.userModes().size(), 1u);
    EXPECT_EQ(store.appMappings(), (std::map<std::string, std::string> { { "code", "m" } }));
}

} // namespace

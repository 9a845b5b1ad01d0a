#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AppCore/BuiltinModes.h"
#include "AppCore/Mode.h"
#include "Store/MemoryModeStore.h"
#include "Store/ModeCatalog.h"
#include "Store/SQLiteStore.h"
#include "StoreFixture.h"

namespace {

using AppCore::Mode;
using AppCore::ModeWeight;
using Store::ModeCatalog;
using Store::ModeStore;
using CatalogError = Store::ModeCatalog::CatalogError;

// Forwards to a real store, counts writes, and can be told to fail one requirement.
class WatchedModeStore final : public ModeStore {
public:
    explicit WatchedModeStore(std::shared_ptr<ModeStore> inner)
        : inner(std::move(inner))
    {
    }

    std::shared_ptr<ModeStore> inner;
    int writes = 0;
    std::string failing; // the requirement that throws, by name
    int failAfter = 0; // calls of it that still succeed first

    void saveMode(const Mode& mode) override
    {
        write("saveMode");
        inner->saveMode(mode);
    }
    void deleteMode(const std::string& id) override
    {
        write("deleteMode");
        inner->deleteMode(id);
    }
    std::vector<Mode> userModes() override
    {
        check("userModes");
        return inner->userModes();
    }
    void setAppMapping(const std::string& bundleID, const std::string& modeID) override
    {
        write("setAppMapping");
        inner->setAppMapping(bundleID, modeID);
    }
    void removeAppMapping(const std::string& bundleID) override
    {
        write("removeAppMapping");
        inner->removeAppMapping(bundleID);
    }
    std::map<std::string, std::string> appMappings() override
    {
        check("appMappings");
        return inner->appMappings();
    }
    bool isFlagSet(const std::string& key) override
    {
        check("isFlagSet");
        return inner->isFlagSet(key);
    }
    void setFlag(const std::string& key) override
    {
        write("setFlag");
        inner->setFlag(key);
    }
    void clearFlag(const std::string& key) override
    {
        write("clearFlag");
        inner->clearFlag(key);
    }

private:
    void check(const std::string& requirement)
    {
        if (requirement == failing && failAfter-- <= 0)
            throw std::runtime_error("store failed in " + requirement);
    }
    void write(const std::string& requirement)
    {
        check(requirement);
        ++writes;
    }
};

// Each mode store the catalogue runs on joins the suite with one factory.
using ModeStoreFactory = StoreTesting::StoreFactory<std::shared_ptr<ModeStore>>;

std::shared_ptr<ModeStore> makeMemoryModeStore()
{
    return std::make_shared<Store::MemoryModeStore>();
}

std::shared_ptr<ModeStore> makeSQLiteModeStore()
{
    return StoreTesting::makeScratchSQLiteStore();
}

class ModeCatalogContract : public testing::TestWithParam<ModeStoreFactory> {
protected:
    std::shared_ptr<WatchedModeStore> store = std::make_shared<WatchedModeStore>(GetParam().make());

    std::map<std::string, std::string> suggested = AppCore::BuiltinModes::defaultAppMappings();
};

TEST_P(ModeCatalogContract, ANewStoreIsSeededWithEverySuggestedMappingOnce)
{
    ModeCatalog catalog(store);

    EXPECT_EQ(store->inner->appMappings(), suggested);
    EXPECT_TRUE(store->inner->isFlagSet(ModeCatalog::seededFlag));
    EXPECT_EQ(catalog.mappings.value(), suggested);
    EXPECT_TRUE(catalog.userModes.value().empty());
    EXPECT_FALSE(catalog.sessionOverrideID.value().has_value());

    // Once the flag is set, a mapping the user removed stays removed.
    catalog.unmap("com.apple.mail");
    ModeCatalog again(store);
    EXPECT_FALSE(again.mappings.value().contains("com.apple.mail"));
    EXPECT_EQ(again.mappings.value().size(), suggested.size() - 1);
}

TEST_P(ModeCatalogContract, SeedingLeavesTheUsersOwnMappingOfASuggestedApplication)
{
    store->inner->setAppMapping("com.apple.mail", "builtin.doc");
    ModeCatalog catalog(store);

    auto expected = suggested;
    expected["com.apple.mail"] = "builtin.doc";
    EXPECT_EQ(catalog.mappings.value(), expected);
}

TEST_P(ModeCatalogContract, ASeedingCutShortFailsTheConstructionAndIsFinishedNextTime)
{
    store->failing = "setAppMapping";
    store->failAfter = 3;
    EXPECT_THROW(ModeCatalog { store }, std::runtime_error);
    EXPECT_FALSE(store->inner->isFlagSet(ModeCatalog::seededFlag));
    EXPECT_EQ(store->inner->appMappings().size(), 3u);

    store->failing.clear();
    ModeCatalog catalog(store);
    EXPECT_EQ(catalog.mappings.value(), suggested);
    EXPECT_TRUE(store->inner->isFlagSet(ModeCatalog::seededFlag));
}

TEST_P(ModeCatalogContract, CreatedAndDuplicatedNamesAreMadeUniqueIgnoringCase)
{
    ModeCatalog catalog(store);
    const struct {
        const char* wanted;
        const char* given;
    } creations[] = {
        { "Email", "Email 2" }, // the built-in mode's name
        { "Email", "Email 3" },
        { "email", "email 4" },
        { "Fresh", "Fresh" },
    };
    for (const auto& c : creations) {
        SCOPED_TRACE(c.wanted);
        const auto created = catalog.create(c.wanted, "Be brief.", ModeWeight::heavy, std::string("dry"));
        EXPECT_EQ(created.name, c.given);
        EXPECT_EQ(created.scope, Mode::Scope::user);
        EXPECT_TRUE(created.appMapping.empty());
        EXPECT_FALSE(AppCore::BuiltinModes::isBuiltinID(created.id));
        EXPECT_EQ(catalog.mode(created.id), created);
    }

    const auto copy = catalog.duplicate("builtin.email");
    EXPECT_EQ(copy.name, "Email Copy");
    EXPECT_EQ(copy.template_, AppCore::BuiltinModes::email().template_);
    EXPECT_EQ(copy.weight, ModeWeight::light);
    EXPECT_EQ(copy.scope, Mode::Scope::user);
    EXPECT_TRUE(copy.appMapping.empty()); // Email's mappings are not copied
    EXPECT_TRUE(catalog.bundleIDs(copy.id).empty());
    EXPECT_EQ(catalog.duplicate("builtin.email").name, "Email Copy 2");

    const auto userCopy = catalog.duplicate(copy.id);
    EXPECT_EQ(userCopy.name, "Email Copy Copy");
    EXPECT_NE(userCopy.id, copy.id);

    EXPECT_EQ(catalog.userModes.value().size(), 7u);
    EXPECT_EQ(catalog.userModes.value(), store->inner->userModes()); // none of them is mapped
}

TEST_P(ModeCatalogContract, BuiltInAndUnknownModesAreRefusedBeforeTheStoreIsTouched)
{
    ModeCatalog catalog(store);
    const auto writesBefore = store->writes;
    auto cleanup = AppCore::BuiltinModes::cleanup();
    cleanup.scope = Mode::Scope::user;
    const Mode unknown("not-stored", "Ghost", "", ModeWeight::raw, std::nullopt, {}, Mode::Scope::user);

    auto kindOf = [](const std::function<void()>& operation) -> std::optional<CatalogError::Kind> {
        try {
            operation();
        } catch (const CatalogError& error) {
            return error.kind();
        }
        return std::nullopt;
    };
    EXPECT_EQ(kindOf([&] { catalog.update(cleanup); }), CatalogError::Kind::builtinIsReadOnly);
    EXPECT_EQ(kindOf([&] { catalog.delete_("builtin.cleanup"); }), CatalogError::Kind::builtinIsReadOnly);
    EXPECT_EQ(kindOf([&] { catalog.update(unknown); }), CatalogError::Kind::modeNotFound);
    EXPECT_EQ(kindOf([&] { catalog.delete_("not-stored"); }), CatalogError::Kind::modeNotFound);
    EXPECT_EQ(kindOf([&] { catalog.duplicate("builtin.nothing"); }), CatalogError::Kind::modeNotFound);
    EXPECT_EQ(store->writes, writesBefore);
}

TEST_P(ModeCatalogContract, UpdateStoresTheEditKeepingTheGivenName)
{
    ModeCatalog catalog(store);
    auto mode = catalog.create("Notes", "Old.", ModeWeight::light, std::nullopt);
    mode.name = "Email"; // update does not make names unique
    mode.template_ = "New.";
    mode.defaultTone = "formal";
    mode.scope = Mode::Scope::system; // stored as a user mode regardless
    catalog.update(mode);

    mode.scope = Mode::Scope::user;
    EXPECT_EQ(catalog.mode(mode.id), mode);
    EXPECT_EQ(store->inner->userModes(), std::vector<Mode> { mode });
}

TEST_P(ModeCatalogContract, DeletingTheOverriddenModeClearsTheOverride)
{
    ModeCatalog catalog(store);
    const auto kept = catalog.create("Kept", "", ModeWeight::light, std::nullopt);
    const auto gone = catalog.create("Gone", "", ModeWeight::light, std::nullopt);
    catalog.map("org.gnome.gedit", gone.id);

    catalog.sessionOverrideID.set(kept.id);
    catalog.delete_(gone.id);
    EXPECT_EQ(catalog.sessionOverrideID.value(), kept.id);
    EXPECT_FALSE(catalog.mappings.value().contains("org.gnome.gedit"));

    catalog.delete_(kept.id);
    EXPECT_FALSE(catalog.sessionOverrideID.value().has_value());
    EXPECT_TRUE(catalog.userModes.value().empty());
}

TEST_P(ModeCatalogContract, MappingReturnsTheNameOfAnotherEarlierModeThatStillExists)
{
    ModeCatalog catalog(store);
    const auto mine = catalog.create("Mine", "", ModeWeight::light, std::nullopt);

    EXPECT_EQ(catalog.map("com.apple.mail", mine.id), std::optional<std::string>("Email"));
    EXPECT_EQ(catalog.map("com.apple.mail", mine.id), std::nullopt); // the same mode again
    EXPECT_EQ(catalog.map("org.unmapped.App", mine.id), std::nullopt);
    EXPECT_EQ(catalog.map("org.unmapped.App", "builtin.doc"), std::optional<std::string>("Mine"));

    store->inner->setAppMapping("org.stale.App", "deleted-mode");
    catalog.reload();
    EXPECT_EQ(catalog.map("org.stale.App", mine.id), std::nullopt); // the earlier mode is gone
}

TEST_P(ModeCatalogContract, AUserModeCarriesItsApplicationsSortedAscending)
{
    ModeCatalog catalog(store);
    const auto mine = catalog.create("Mine", "", ModeWeight::light, std::nullopt);
    catalog.map("org.kde.konsole", mine.id);
    catalog.map("com.mitchellh.ghostty", mine.id);

    const std::vector<std::string> expected { "com.mitchellh.ghostty", "org.kde.konsole" };
    EXPECT_EQ(catalog.userModes.value().at(0).appMapping, expected);
    EXPECT_EQ(catalog.bundleIDs(mine.id), expected);
    EXPECT_EQ(catalog.mode(mine.id)->appMapping, expected);

    catalog.unmap("org.kde.konsole");
    EXPECT_EQ(catalog.userModes.value().at(0).appMapping, std::vector<std::string> { "com.mitchellh.ghostty" });
}

TEST_P(ModeCatalogContract, LooksModesUpBuiltInFirstAndResolvesTakesFromItsState)
{
    ModeCatalog catalog(store);
    const auto mine = catalog.create("Mine", "", ModeWeight::heavy, std::nullopt);
    catalog.map("org.gnome.gedit", mine.id);

    auto all = catalog.allModes();
    ASSERT_EQ(all.size(), AppCore::BuiltinModes::all().size() + 1);
    EXPECT_EQ(std::vector<Mode>(all.begin(), all.end() - 1), AppCore::BuiltinModes::all());
    EXPECT_EQ(all.back().id, mine.id);
    EXPECT_EQ(catalog.mode("builtin.slack"), AppCore::BuiltinModes::slack());
    EXPECT_FALSE(catalog.mode("nothing").has_value());

    EXPECT_EQ(catalog.resolve(std::string("org.gnome.gedit")).id, mine.id);
    EXPECT_EQ(catalog.resolve(std::string("com.apple.mail")), AppCore::BuiltinModes::email());
    EXPECT_EQ(catalog.resolve(std::nullopt), AppCore::BuiltinModes::cleanup());

    catalog.sessionOverrideID.set(std::string("builtin.commit"));
    EXPECT_EQ(catalog.resolve(std::string("org.gnome.gedit")), AppCore::BuiltinModes::commit());
    const auto inputs = catalog.resolutionInputs();
    EXPECT_EQ(inputs.overrideID, std::optional<std::string>("builtin.commit"));
    EXPECT_EQ(inputs.mappings, catalog.mappings.value());
    EXPECT_EQ(inputs.userModes, catalog.userModes.value());
}

TEST_P(ModeCatalogContract, ObserversSeeEveryRepublishedList)
{
    ModeCatalog catalog(store);
    std::vector<std::size_t> sizes;
    auto subscription
        = catalog.userModes.subscribe([&](const std::vector<Mode>& modes) { sizes.push_back(modes.size()); });
    catalog.create("One", "", ModeWeight::light, std::nullopt);
    catalog.create("Two", "", ModeWeight::light, std::nullopt);
    EXPECT_EQ(sizes, (std::vector<std::size_t> { 0, 1, 2 }));
}

TEST_P(ModeCatalogContract, AFailedWriteRepublishesNothing)
{
    ModeCatalog catalog(store);
    const auto before = catalog.mappings.value();
    store->failing = "setAppMapping";
    EXPECT_THROW(catalog.map("org.gnome.gedit", "builtin.doc"), std::runtime_error);
    EXPECT_EQ(catalog.mappings.value(), before);

    // The reload after a successful write fails: the store holds the change, the list is stale.
    store->failing = "userModes";
    EXPECT_THROW(catalog.create("Late", "", ModeWeight::light, std::nullopt), std::runtime_error);
    EXPECT_TRUE(catalog.userModes.value().empty());
    EXPECT_EQ(store->inner->userModes().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Stores, ModeCatalogContract,
    testing::Values(
        ModeStoreFactory { "Memory", makeMemoryModeStore }, ModeStoreFactory { "SQLite", makeSQLiteModeStore }),
    StoreTesting::FactoryName {});

} // namespace

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "AppCore/BuiltinModes.h"
#include "Store/MemoryModeStore.h"
#include "Store/ModeCatalog.h"
#include "Support/AsyncFlow.h"
#include "Support/Executor.h"
#include "Support/MainQueue.h"

namespace ModeCatalogWritesTests {

namespace {

using AppCore::Mode;
using AppCore::ModeWeight;
using Store::ModeCatalog;

// A mode store whose calls wait while the gate is shut, and which refuses any call made on the
// thread that plays the UI thread (the test's). Counts the calls that reached it.
class GatedModeStore final : public Store::ModeStore {
public:
    void saveMode(const Mode& mode) override { enter([&] { memory.saveMode(mode); }); }
    void deleteMode(const std::string& id) override { enter([&] { memory.deleteMode(id); }); }
    std::vector<Mode> userModes() override
    {
        std::vector<Mode> modes;
        enter([&] { modes = memory.userModes(); });
        return modes;
    }
    void setAppMapping(const std::string& bundleID, const std::string& modeID) override
    {
        enter([&] { memory.setAppMapping(bundleID, modeID); });
    }
    void removeAppMapping(const std::string& bundleID) override { enter([&] { memory.removeAppMapping(bundleID); }); }
    std::map<std::string, std::string> appMappings() override
    {
        std::map<std::string, std::string> mappings;
        enter([&] { mappings = memory.appMappings(); });
        return mappings;
    }
    bool isFlagSet(const std::string& key) override { return memory.isFlagSet(key); }
    void setFlag(const std::string& key) override { memory.setFlag(key); }
    void clearFlag(const std::string& key) override { memory.clearFlag(key); }

    void shut()
    {
        std::lock_guard held(mutex);
        open = false;
    }
    void release()
    {
        {
            std::lock_guard held(mutex);
            open = true;
        }
        changed.notify_all();
    }
    // Waits until a call is held at the shut gate.
    void waitForWaiter()
    {
        std::unique_lock held(mutex);
        changed.wait(held, [&] { return waiting > 0; });
    }

    Store::MemoryModeStore memory;
    std::atomic<int> callsOnUIThread = 0;
    std::atomic<bool> failWrites = false;
    bool checkThread = false;

private:
    template <class Call> void enter(Call call)
    {
        if (checkThread && std::this_thread::get_id() == uiThread) {
            ++callsOnUIThread;
            throw std::logic_error("a store call on the UI thread");
        }
        {
            std::unique_lock held(mutex);
            ++waiting;
            changed.notify_all();
            changed.wait(held, [&] { return open; });
            --waiting;
        }
        call();
    }

    const std::thread::id uiThread = std::this_thread::get_id();
    std::mutex mutex;
    std::condition_variable changed;
    bool open = true;
    int waiting = 0;
};

struct WritesFixture {
    WritesFixture()
    {
        store->checkThread = true;
    }
    // Waits until the executor has handed back `count` results, then delivers them.
    void settle(std::size_t count = 1)
    {
        while (mainQueue->pendingCount() < count)
            std::this_thread::yield();
        mainQueue->drain();
    }
    std::vector<std::string> userModeNames() const
    {
        std::vector<std::string> names;
        for (const auto& mode : catalog->userModes.value())
            names.push_back(mode.name);
        return names;
    }

    std::shared_ptr<GatedModeStore> store = std::make_shared<GatedModeStore>();
    // Built before the thread check is on: the synchronous constructor seeds and reads.
    std::shared_ptr<ModeCatalog> catalog = [this] { return std::make_shared<ModeCatalog>(store); }();
    std::shared_ptr<Support::ManualMainQueue> mainQueue = std::make_shared<Support::ManualMainQueue>();
    std::shared_ptr<Support::ThreadPoolExecutor> executor = std::make_shared<Support::ThreadPoolExecutor>(2);
    Support::AsyncFlow flow { executor, mainQueue };
};

} // namespace

TEST(ModeCatalogWrites, AWriteReturnsAtOnceWhileTheStoreIsBusyAndPublishesOnTheMainThreadBeforeItsContinuation)
{
    WritesFixture fixture;
    fixture.store->shut();
    std::optional<ModeCatalog::WriteOutcome> outcome;
    std::vector<std::string> namesSeenByContinuation;
    fixture.catalog->createAsync(fixture.flow, "New Mode", "Tidy it.", ModeWeight::light, std::nullopt,
        [&](ModeCatalog::WriteOutcome written) {
            namesSeenByContinuation = fixture.userModeNames();
            outcome = std::move(written);
        });
    // The call came back while the store still holds the write.
    fixture.store->waitForWaiter();
    EXPECT_FALSE(outcome.has_value());
    EXPECT_TRUE(fixture.catalog->userModes.value().empty());

    fixture.store->release();
    fixture.settle();
    ASSERT_TRUE(outcome.has_value());
    ASSERT_TRUE(outcome->succeeded()) << outcome->errorDescription();
    ASSERT_TRUE(outcome->mode.has_value());
    EXPECT_EQ(outcome->mode->name, "New Mode");
    EXPECT_EQ(outcome->mode->scope, Mode::Scope::user);
    EXPECT_EQ(namesSeenByContinuation, std::vector<std::string> { "New Mode" });
    EXPECT_EQ(fixture.catalog->mode(outcome->mode->id)->template_, "Tidy it.");
    EXPECT_EQ(fixture.store->callsOnUIThread.load(), 0);
}

TEST(ModeCatalogWrites, WritesMadeBeforeEitherIsPublishedStillGetUniqueNamesAndTheNewestListWins)
{
    WritesFixture fixture;
    fixture.store->shut();
    std::vector<std::string> created;
    const auto keep = [&](ModeCatalog::WriteOutcome written) {
        ASSERT_TRUE(written.mode.has_value());
        created.push_back(written.mode->name);
    };
    fixture.catalog->createAsync(fixture.flow, "New Mode", "", ModeWeight::light, std::nullopt, keep);
    fixture.catalog->createAsync(fixture.flow, "new mode", "", ModeWeight::light, std::nullopt, keep);
    fixture.catalog->duplicateAsync(fixture.flow, "builtin.email", keep);
    fixture.catalog->duplicateAsync(fixture.flow, "builtin.email", keep);
    fixture.store->release();
    fixture.settle(4);

    std::sort(created.begin(), created.end());
    EXPECT_EQ(created, (std::vector<std::string> { "Email Copy", "Email Copy 2", "New Mode", "new mode 2" }));
    // Whatever order the results arrived in, the published list is the store's last content.
    EXPECT_EQ(fixture.userModeNames(), (std::vector<std::string> { "Email Copy", "Email Copy 2", "New Mode", "new mode 2" }));
}

TEST(ModeCatalogWrites, RefusalsAndStoreFailuresReachTheContinuationAndLeaveTheListsAsTheyWere)
{
    struct Case {
        const char* what;
        std::function<void(WritesFixture&, ModeCatalog::WriteDone)> write;
        const char* error;
    };
    const std::vector<Case> cases {
        { "updating a built-in mode",
            [](WritesFixture& f, ModeCatalog::WriteDone done) {
                f.catalog->updateAsync(f.flow, *AppCore::BuiltinModes::mode("builtin.email"), std::move(done));
            },
            "builtinIsReadOnly" },
        { "updating an unknown mode",
            [](WritesFixture& f, ModeCatalog::WriteDone done) {
                Mode ghost("no-such-mode", "Ghost", "", ModeWeight::light, std::nullopt, {}, Mode::Scope::user);
                f.catalog->updateAsync(f.flow, ghost, std::move(done));
            },
            "modeNotFound" },
        { "deleting a built-in mode",
            [](WritesFixture& f, ModeCatalog::WriteDone done) { f.catalog->deleteAsync(f.flow, "builtin.cleanup", std::move(done)); },
            "builtinIsReadOnly" },
        { "duplicating an unknown mode",
            [](WritesFixture& f, ModeCatalog::WriteDone done) { f.catalog->duplicateAsync(f.flow, "nope", std::move(done)); },
            "modeNotFound" },
    };
    for (const auto& c : cases) {
        WritesFixture fixture;
        const auto mappingsBefore = fixture.catalog->mappings.value();
        std::optional<ModeCatalog::WriteOutcome> outcome;
        c.write(fixture, [&](ModeCatalog::WriteOutcome written) { outcome = std::move(written); });
        fixture.settle();
        ASSERT_TRUE(outcome.has_value()) << c.what;
        EXPECT_FALSE(outcome->succeeded()) << c.what;
        EXPECT_EQ(outcome->errorDescription(), c.error) << c.what;
        EXPECT_TRUE(fixture.catalog->userModes.value().empty()) << c.what;
        EXPECT_EQ(fixture.catalog->mappings.value(), mappingsBefore) << c.what;
    }
}

TEST(ModeCatalogWrites, MappingsAnswerTheEarlierModeAndADeletionTakesItsMappingsAndTheOverrideWithIt)
{
    WritesFixture fixture;
    std::optional<ModeCatalog::WriteOutcome> outcome;
    const auto keep = [&](ModeCatalog::WriteOutcome written) { outcome = std::move(written); };
    fixture.catalog->createAsync(fixture.flow, "Ship log", "Log it.", ModeWeight::heavy, std::nullopt, keep);
    fixture.settle();
    const auto id = outcome->mode->id;

    fixture.catalog->mapAsync(fixture.flow, "org.gnome.gedit", "builtin.email", keep);
    fixture.settle();
    EXPECT_FALSE(outcome->earlierName.has_value()) << "no default before";
    fixture.catalog->mapAsync(fixture.flow, "org.gnome.gedit", id, keep);
    fixture.settle();
    EXPECT_EQ(outcome->earlierName, "Email");
    fixture.catalog->mapAsync(fixture.flow, "org.gnome.gedit", id, keep);
    fixture.settle();
    EXPECT_FALSE(outcome->earlierName.has_value()) << "already this mode";
    fixture.catalog->mapAsync(fixture.flow, "Mousepad", id, keep);
    fixture.settle();
    EXPECT_EQ(fixture.catalog->bundleIDs(id), (std::vector<std::string> { "Mousepad", "org.gnome.gedit" }));
    EXPECT_EQ(fixture.catalog->userModes.value().at(0).appMapping,
        (std::vector<std::string> { "Mousepad", "org.gnome.gedit" }));

    fixture.catalog->sessionOverrideID.set(id);
    fixture.catalog->deleteAsync(fixture.flow, id, keep);
    fixture.settle();
    EXPECT_TRUE(outcome->succeeded());
    EXPECT_TRUE(fixture.catalog->userModes.value().empty());
    EXPECT_TRUE(fixture.catalog->bundleIDs(id).empty());
    EXPECT_FALSE(fixture.catalog->mappings.value().contains("org.gnome.gedit"));
    EXPECT_FALSE(fixture.catalog->sessionOverrideID.value().has_value());

    fixture.catalog->mapAsync(fixture.flow, "Mousepad", "builtin.doc", keep);
    fixture.settle();
    fixture.catalog->unmapAsync(fixture.flow, "Mousepad", keep);
    fixture.settle();
    EXPECT_FALSE(fixture.catalog->mappings.value().contains("Mousepad"));
    EXPECT_EQ(fixture.store->callsOnUIThread.load(), 0);
}

} // namespace ModeCatalogWritesTests

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "Store/CachedDictionaryStore.h"
#include "Store/CountingDictionaryStore.h"
#include "Support/Log.h"

using StoreTesting::CountingDictionaryStore;
using StoreTesting::vocabularyEntry;

namespace {

struct CachedDictionary : ::testing::Test {
    std::shared_ptr<CountingDictionaryStore> store = [] {
        auto counting = std::make_shared<CountingDictionaryStore>();
        counting->memory->saveDictionaryEntry(vocabularyEntry("a", "Corvelle"));
        counting->memory->saveDictionaryEntry(vocabularyEntry("b", "Zibbo"));
        return counting;
    }();
};

} // namespace

TEST_F(CachedDictionary, ReadsTheStoreOnceAndThenAnswersFromMemory)
{
    Store::CachedDictionaryStore cached(store);
    EXPECT_EQ(store->reads, 1);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(cached.dictionaryEntries(), store->memory->dictionaryEntries());
    }
    EXPECT_EQ(store->reads, 1);
}

TEST_F(CachedDictionary, EachChangeGoesToTheStoreAndIsReadBackOnce)
{
    const struct {
        const char* name;
        std::function<void(Store::DictionaryStore&)> change;
    } cases[] = {
        { "save", [](Store::DictionaryStore& d) { d.saveDictionaryEntry(vocabularyEntry("c", "Quorrel")); } },
        { "delete", [](Store::DictionaryStore& d) { d.deleteDictionaryEntry("a"); } },
        { "applied", [](Store::DictionaryStore& d) { d.markDictionaryApplied("b"); } },
        { "reject", [](Store::DictionaryStore& d) { d.rejectCorrection(std::string("zibo"), "Zibbo"); } },
    };
    for (const auto& c : cases) {
        store = std::make_shared<CountingDictionaryStore>();
        store->memory->saveDictionaryEntry(vocabularyEntry("a", "Corvelle"));
        store->memory->saveDictionaryEntry(vocabularyEntry("b", "Zibbo"));
        Store::CachedDictionaryStore cached(store);
        const auto before = store->memory->dictionaryEntries();

        c.change(cached);

        EXPECT_NE(store->memory->dictionaryEntries(), before) << c.name;
        EXPECT_EQ(cached.dictionaryEntries(), store->memory->dictionaryEntries()) << c.name;
        EXPECT_EQ(store->reads, 2) << c.name;
    }
}

TEST_F(CachedDictionary, AFailedReadKeepsTheListReadBeforeUntilTheNextChange)
{
    Store::CachedDictionaryStore cached(store);
    const auto first = cached.dictionaryEntries();
    store->failReads = true;
    Support::Log::Capture log;

    cached.saveDictionaryEntry(vocabularyEntry("c", "Quorrel"));

    EXPECT_EQ(cached.dictionaryEntries(), first);
    EXPECT_TRUE(
        log.contains("Corvelle store: dictionary read failed, keeping the entries read before: disk I/O error"));
    store->failReads = false;
    cached.deleteDictionaryEntry("a");
    EXPECT_EQ(cached.dictionaryEntries(), store->memory->dictionaryEntries());
    EXPECT_EQ(cached.dictionaryEntries().size(), 2u);
}

TEST_F(CachedDictionary, AStoreUnreadableAtTheStartIsAnEmptyDictionaryUntilAChange)
{
    store->failReads = true;
    Store::CachedDictionaryStore cached(store);
    EXPECT_TRUE(cached.dictionaryEntries().empty());
    store->failReads = false;
    cached.markDictionaryApplied("a");
    EXPECT_EQ(cached.dictionaryEntries(), store->memory->dictionaryEntries());
}

TEST_F(CachedDictionary, ARefreshReadsAChangeMadeAroundItAndSaysWhetherTheReadWentThrough)
{
    Store::CachedDictionaryStore cached(store);
    // A writer that goes to the table itself, as the library sync's pulls do.
    store->memory->saveDictionaryEntry(vocabularyEntry("c", "Quorella"));
    EXPECT_EQ(cached.dictionaryEntries().size(), 2U) << "the kept list answers until it is read again";
    EXPECT_TRUE(cached.refresh());
    EXPECT_EQ(cached.dictionaryEntries(), store->memory->dictionaryEntries());

    store->failReads = true;
    store->memory->deleteDictionaryEntry("a");
    EXPECT_FALSE(cached.refresh());
    EXPECT_EQ(cached.dictionaryEntries().size(), 3U) << "a failed read keeps the list read before";
}

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AppCore/CallLens.h"
#include "AppCore/DictionaryEntry.h"
#include "Store/CallLensStore.h"
#include "Store/DictionaryStore.h"
#include "Store/SQLiteStore.h"
#include "Store/SettingsStore.h"
#include "Support/Date.h"
#include "Support/Uuid.h"

#include "Store/MemoryStore.h"
#include "StoreFixture.h"

namespace {

using StoreTesting::RawConnection;
using namespace Store;
using AppCore::CallLens;
using AppCore::DictionaryEntry;
using Kind = AppCore::DictionaryEntry::Kind;
using Source = AppCore::DictionaryEntry::Source;
using StoreTesting::testDate;
using Support::Date;

// ---- The contract both stores keep ----

// The three protocols of one store object.
struct LexiconStores {
    std::shared_ptr<CallLensStore> lenses;
    std::shared_ptr<DictionaryStore> dictionary;
    std::shared_ptr<SettingsStore> settings;
};

template <class S> LexiconStores lexiconStoresOf(std::shared_ptr<S> store)
{
    return { store, store, store };
}

// Each store implementation joins the contract suite with one factory here.
using LexiconStoresFactory = StoreTesting::StoreFactory<LexiconStores>;

LexiconStores makeSQLiteLexiconStores()
{
    return lexiconStoresOf(StoreTesting::makeScratchSQLiteStore());
}

class LexiconStoresContract : public testing::TestWithParam<LexiconStoresFactory> {
protected:
    LexiconStores stores = GetParam().make();
};

CallLens userLens(std::string id, Date createdAt, std::string name = "Retro")
{
    return { std::move(id), std::move(name), "Look for what went well — and what didn't.", "1. Wins\n2. Misses", false,
        createdAt };
}

DictionaryEntry bareEntry(std::string id, std::string right, Date createdAt)
{
    return DictionaryEntry(std::move(id), std::nullopt, std::move(right), Kind::vocab, Source::manual, 0, 0, false,
        false, createdAt, std::nullopt);
}

std::vector<std::string> lensIDs(const std::vector<CallLens>& lenses)
{
    std::vector<std::string> ids;
    for (const auto& lens : lenses)
        ids.push_back(lens.id);
    return ids;
}

TEST_P(LexiconStoresContract, LensesListTheBuiltinsInCatalogueOrderThenUserLensesByCreationThenId)
{
    EXPECT_EQ(stores.lenses->lenses(), AppCore::BuiltinCallLenses::all());

    stores.lenses->saveLens(userLens("lens_zz_late", testDate(20)));
    stores.lenses->saveLens(userLens("lens_b_tied", testDate(10)));
    stores.lenses->saveLens(userLens("lens_a_tied", testDate(10)));
    stores.lenses->saveLens(userLens("a_early", Date::fromSecondsSince1970(5))); // after the built-ins still

    auto expected = lensIDs(AppCore::BuiltinCallLenses::all());
    for (const char* id : { "a_early", "lens_a_tied", "lens_b_tied", "lens_zz_late" })
        expected.push_back(id);
    EXPECT_EQ(lensIDs(stores.lenses->lenses()), expected);
}

TEST_P(LexiconStoresContract, SaveLensStoresEveryFieldAndReplacesAUserLens)
{
    const auto lens = userLens("B3C9E2A4-1111-4222-8333-944455556666", testDate(1), "Rétro d'équipe 🔁");
    stores.lenses->saveLens(lens);
    EXPECT_EQ(stores.lenses->lenses().back(), lens);

    CallLens edited { lens.id, "Retrospectiva", "Instruções novas", "", false, testDate(2) };
    stores.lenses->saveLens(edited);
    const auto lenses = stores.lenses->lenses();
    EXPECT_EQ(lenses.size(), 6u);
    EXPECT_EQ(lenses.back(), edited);
}

TEST_P(LexiconStoresContract, SavingOrDeletingABuiltinLensIsRefusedAndChangesNothing)
{
    const auto before = stores.lenses->lenses();
    auto flagged = userLens("lens_mine", testDate(1));
    flagged.builtin = true;
    auto salesLookAlike = AppCore::BuiltinCallLenses::sales();
    salesLookAlike.builtin = false;
    salesLookAlike.name = "Hijacked";

    for (const auto& lens : { flagged, salesLookAlike }) {
        SCOPED_TRACE(lens.id);
        try {
            stores.lenses->saveLens(lens);
            ADD_FAILURE() << "saveLens did not refuse";
        } catch (const CallLensStoreError& error) {
            EXPECT_EQ(error, CallLensStoreError(CallLensStoreError::Kind::builtinIsReadOnly));
        }
    }
    EXPECT_THROW(stores.lenses->deleteLens("lens_sales"), CallLensStoreError);
    EXPECT_THROW(stores.lenses->deleteLens("lens_interview"), CallLensStoreError);
    EXPECT_EQ(stores.lenses->lenses(), before);
}

TEST_P(LexiconStoresContract, DeleteLensRemovesOnlyThatUserLensAndAnUnknownIdIsNoError)
{
    stores.lenses->saveLens(userLens("lens_keep", testDate(1)));
    stores.lenses->saveLens(userLens("lens_drop", testDate(2)));
    stores.lenses->deleteLens("lens_drop");
    stores.lenses->deleteLens("lens_never_saved");
    stores.lenses->deleteLens("LENS_SALES"); // not a built-in id: case counts

    auto expected = lensIDs(AppCore::BuiltinCallLenses::all());
    expected.push_back("lens_keep");
    EXPECT_EQ(lensIDs(stores.lenses->lenses()), expected);
}

TEST_P(LexiconStoresContract, DictionaryEntriesKeepEveryFieldAndComeOldestFirstThenById)
{
    const DictionaryEntry full("E-2", std::string("kubernetis"), "Kubernetes — K8s", Kind::replacement,
        Source::correction, INT64_C(9007199254740993), 42, true, true, testDate(5), testDate(6.5));
    const auto tiedLater = bareEntry("E-3", "São Paulo", testDate(5));
    const auto oldest = bareEntry("Z-1", "Žižek", testDate(1));
    stores.dictionary->saveDictionaryEntry(tiedLater);
    stores.dictionary->saveDictionaryEntry(full);
    stores.dictionary->saveDictionaryEntry(oldest);
    EXPECT_EQ(stores.dictionary->dictionaryEntries(), (std::vector<DictionaryEntry> { oldest, full, tiedLater }));

    auto replaced = bareEntry("E-2", "Kubernetes", testDate(0));
    stores.dictionary->saveDictionaryEntry(replaced);
    stores.dictionary->deleteDictionaryEntry("E-3");
    stores.dictionary->deleteDictionaryEntry("never-stored");
    EXPECT_EQ(stores.dictionary->dictionaryEntries(), (std::vector<DictionaryEntry> { replaced, oldest }));
}

TEST_P(LexiconStoresContract, MarkDictionaryAppliedCountsEachCallAndStampsTheLastUse)
{
    stores.dictionary->saveDictionaryEntry(bareEntry("E-1", "Corvelle", testDate(1)));
    stores.dictionary->markDictionaryApplied("E-1");
    const auto beforeSecond = Date::now();
    stores.dictionary->markDictionaryApplied("E-1");
    const auto after = Date::now();
    stores.dictionary->markDictionaryApplied("unknown");

    const auto entries = stores.dictionary->dictionaryEntries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].timesApplied, 2);
    ASSERT_TRUE(entries[0].lastUsedAt.has_value());
    EXPECT_LE(beforeSecond, *entries[0].lastUsedAt);
    EXPECT_LE(*entries[0].lastUsedAt, after);
    EXPECT_EQ(entries[0].timesSeen, 0);
}

TEST_P(LexiconStoresContract, RejectingAnUnknownPairAddsOneRejectedEntryThatCountsLaterRejections)
{
    const auto before = Date::now();
    stores.dictionary->rejectCorrection(std::string("Grossmann"), "Großmann");
    const auto after = Date::now();
    auto entries = stores.dictionary->dictionaryEntries();
    ASSERT_EQ(entries.size(), 1u);
    const auto& added = entries[0];
    const auto uuid = Support::Uuid::parse(added.id);
    ASSERT_TRUE(uuid.has_value()) << added.id;
    EXPECT_EQ(uuid->string(), added.id); // the upper-case form
    EXPECT_EQ(added.wrong, std::optional<std::string>("Grossmann"));
    EXPECT_EQ(added.right, "Großmann");
    EXPECT_EQ(added.kind, Kind::replacement);
    EXPECT_EQ(added.source, Source::correction);
    EXPECT_EQ(added.timesSeen, 1);
    EXPECT_EQ(added.timesApplied, 0);
    EXPECT_FALSE(added.starred);
    EXPECT_TRUE(added.rejected);
    EXPECT_LE(before, added.createdAt);
    EXPECT_LE(added.createdAt, after);
    EXPECT_FALSE(added.lastUsedAt.has_value());

    stores.dictionary->rejectCorrection(std::string("GROSSMANN"), "großmann");
    stores.dictionary->rejectCorrection(std::string("grossmann"), "GROßMANN");
    entries = stores.dictionary->dictionaryEntries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].timesSeen, 3);
    EXPECT_EQ(entries[0].right, "Großmann"); // the stored texts stay

    stores.dictionary->rejectCorrection(std::nullopt, "Anýa");
    entries = stores.dictionary->dictionaryEntries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1].kind, Kind::vocab);
    EXPECT_FALSE(entries[1].wrong.has_value());
}

TEST_P(LexiconStoresContract, RejectingMatchesTheWrongFormOnlyWhenBothHaveOne)
{
    struct Case {
        const char* what;
        std::optional<std::string> storedWrong;
        std::optional<std::string> rejectedWrong;
        bool matches;
    };
    const std::vector<Case> cases {
        { "both absent", std::nullopt, std::nullopt, true },
        { "equal ignoring case", std::string("ÉCOLE"), std::string("école"), true },
        { "absent against a stored one", std::string("ecole"), std::nullopt, false },
        { "given against none stored", std::nullopt, std::string("ecole"), false },
        { "different wrong forms", std::string("ecole"), std::string("escola"), false },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.what);
        for (const auto& entry : stores.dictionary->dictionaryEntries())
            stores.dictionary->deleteDictionaryEntry(entry.id);
        const DictionaryEntry stored("stored", testCase.storedWrong, "École", Kind::replacement, Source::manual, 5, 7,
            true, false, testDate(1), testDate(2));
        stores.dictionary->saveDictionaryEntry(stored);

        stores.dictionary->rejectCorrection(testCase.rejectedWrong, "école");

        const auto entries = stores.dictionary->dictionaryEntries();
        if (testCase.matches) {
            // Only the mark changes; the first rejection counts no extra sighting.
            auto expected = stored;
            expected.rejected = true;
            EXPECT_EQ(entries, std::vector<DictionaryEntry> { expected });
        } else {
            ASSERT_EQ(entries.size(), 2u);
            EXPECT_EQ(entries[0], stored);
            EXPECT_TRUE(entries[1].rejected);
        }
    }
}

TEST_P(LexiconStoresContract, SettingsStoreReplaceAndRemoveValues)
{
    EXPECT_FALSE(stores.settings->setting("device.id").has_value());
    stores.settings->setSetting("first", "device.id");
    stores.settings->setSetting("zweiter Wert — ✓", "device.id");
    stores.settings->setSetting("{\"cursor\":1}", "library.sync.cursors");
    EXPECT_EQ(stores.settings->setting("device.id"), std::optional<std::string>("zweiter Wert — ✓"));
    EXPECT_EQ(stores.settings->setting("library.sync.cursors"), std::optional<std::string>("{\"cursor\":1}"));

    stores.settings->removeSetting("device.id");
    stores.settings->removeSetting("never.written");
    EXPECT_FALSE(stores.settings->setting("device.id").has_value());
    EXPECT_TRUE(stores.settings->setting("library.sync.cursors").has_value());
}

INSTANTIATE_TEST_SUITE_P(Stores, LexiconStoresContract,
    testing::Values(LexiconStoresFactory { "SQLite", makeSQLiteLexiconStores },
        LexiconStoresFactory { "Memory", [] { return lexiconStoresOf(std::make_shared<MemoryStore>()); } }),
    StoreTesting::FactoryName {});

// ---- What only the database does ----

class SQLiteLexiconTables : public testing::Test {
protected:
    std::shared_ptr<StoreTesting::ScratchStore> scratch = std::make_shared<StoreTesting::ScratchStore>();
    SQLiteStore& store = *scratch->store;
};

TEST_F(SQLiteLexiconTables, ARowMarkedBuiltinSurvivesDeleteAndKeepsItsMarkWhenSaved)
{
    RawConnection(scratch->path())
        .exec("INSERT INTO call_lenses (id, name, instructions, playbook, builtin, created_at) "
              "VALUES ('lens_legacy', 'Legacy', 'Old', '', 1, 9);");
    store.deleteLens("lens_legacy"); // not in the built-in list: no error, and nothing deleted
    ASSERT_EQ(lensIDs(store.lenses()).at(5), "lens_legacy");

    store.saveLens(userLens("lens_legacy", testDate(1), "Renamed"));
    const auto lenses = store.lenses();
    ASSERT_EQ(lenses.size(), 6u);
    EXPECT_EQ(lenses[5].name, "Renamed");
    EXPECT_TRUE(lenses[5].builtin);
    EXPECT_EQ(RawConnection(scratch->path()).text("SELECT builtin FROM call_lenses WHERE id = 'lens_legacy';"),
        std::optional<std::string>("1"));
}

TEST_F(SQLiteLexiconTables, LensColumnsLeftNullReadAsEmptyTextAndTheEpoch)
{
    RawConnection(scratch->path()).exec("INSERT INTO call_lenses (id) VALUES ('lens_sparse');");
    const auto lens = store.lenses().at(5);
    EXPECT_EQ(lens, (CallLens { "lens_sparse", "", "", "", false, Date() }));
}

TEST_F(SQLiteLexiconTables, UnknownKindAndSourceTextsFallBackToVocabAndManual)
{
    struct Case {
        const char* kind;
        const char* source;
        Kind expectedKind;
        Source expectedSource;
    };
    const std::vector<Case> cases {
        { "'replacement'", "'correction'", Kind::replacement, Source::correction },
        { "'Replacement'", "''", Kind::vocab, Source::manual },
        { "'other'", "'Correction'", Kind::vocab, Source::manual },
    };
    int row = 0;
    for (const auto& testCase : cases) {
        RawConnection(scratch->path())
            .exec(std::string("INSERT INTO dictionary_entries (id, right, kind, source, "
                              "created_at) VALUES ('row")
                + std::to_string(row) + "', 'x', " + testCase.kind + ", " + testCase.source + ", " + std::to_string(row)
                + ");");
        ++row;
    }
    const auto entries = store.dictionaryEntries();
    ASSERT_EQ(entries.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].kind);
        EXPECT_EQ(entries[i].kind, cases[i].expectedKind);
        EXPECT_EQ(entries[i].source, cases[i].expectedSource);
    }
}

TEST_F(SQLiteLexiconTables, AFailedRejectionLeavesTheDictionaryUnchanged)
{
    store.saveDictionaryEntry(bareEntry("E-1", "Corvelle", testDate(1)));
    // A trigger that fails every insert makes the new-entry branch fail after BEGIN.
    RawConnection(scratch->path())
        .exec("CREATE TRIGGER refuse_inserts BEFORE INSERT ON dictionary_entries "
              "BEGIN SELECT RAISE(ABORT, 'refused by test'); END;");
    try {
        store.rejectCorrection(std::string("quorel"), "Quorrel");
        FAIL() << "expected a store error";
    } catch (const StoreError& error) {
        EXPECT_EQ(error.kind(), StoreError::Kind::sql);
        EXPECT_EQ(error.message(), "refused by test");
    }
    EXPECT_EQ(store.dictionaryEntries(), std::vector<DictionaryEntry> { bareEntry("E-1", "Corvelle", testDate(1)) });
    store.rejectCorrection(std::nullopt, "Corvelle"); // the store still works: the match is updated
    EXPECT_TRUE(store.dictionaryEntries().at(0).rejected);
}

} // namespace

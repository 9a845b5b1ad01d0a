#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Store/MemoryStore.h"
#include "Store/RecordingStore.h"
#include "Store/SQLiteStore.h"
#include "Store/Schema.h"
#include "StoreFixture.h"

namespace {

using AppCore::Recording;
using Kind = AppCore::Recording::Kind;
using Store::RecordingStore;
using Store::RecordingTally;
using Store::TallyOrder;
using StoreTesting::bareRecording;
using StoreTesting::RawConnection;
using StoreTesting::ScratchFolder;
using StoreTesting::testDate;

using TallyStoreFactory = StoreTesting::StoreFactory<std::shared_ptr<RecordingStore>>;

std::vector<std::string> idsOf(const std::vector<RecordingTally>& tallies)
{
    std::vector<std::string> ids;
    for (const auto& tally : tallies)
        ids.push_back(tally.id);
    return ids;
}

class RecordingTalliesContract : public testing::TestWithParam<TallyStoreFactory> {
protected:
    void SetUp() override
    {
        store = GetParam().make();
        // Equal times saved out of id order, every kind, a re-save with new text and a bound
        // exactly on a creation time.
        auto call = bareRecording("call-long", Kind::call, "we met", testDate(150));
        call.durationSeconds = 3900.5;
        const std::vector<Recording> library {
            bareRecording("tie-b", Kind::dictation, "two words", testDate(200)),
            bareRecording("tie-a", Kind::dictation, "  one  ", testDate(200)),
            bareRecording("early", Kind::dictation, "a b c", testDate(100)),
            bareRecording("blank", Kind::dictation, " \n\t ", testDate(300)),
            bareRecording("late", Kind::dictation, "olá\u00A0mundo — fim", testDate(400)),
            bareRecording("note", Kind::note, "notes never count here", testDate(250)),
            call,
        };
        for (const auto& recording : library)
            store->saveRecording(recording);
        store->saveRecording(bareRecording("tie-b", Kind::dictation, "now three words", testDate(200)));
    }

    std::shared_ptr<RecordingStore> store;
};

TEST_P(RecordingTalliesContract, SelectsAKindInAHalfOpenRangeInEitherOrderWithTiesById)
{
    struct Case {
        Kind kind;
        std::optional<Support::Date> from;
        std::optional<Support::Date> until;
        TallyOrder order;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases {
        { Kind::dictation, {}, {}, TallyOrder::oldestFirst, { "early", "tie-a", "tie-b", "blank", "late" } },
        { Kind::dictation, {}, {}, TallyOrder::newestFirst, { "late", "blank", "tie-b", "tie-a", "early" } },
        // The start is inclusive, the end exclusive: a range ending on 200 leaves both ties out.
        { Kind::dictation, testDate(100), testDate(200), TallyOrder::oldestFirst, { "early" } },
        { Kind::dictation, testDate(200), testDate(400), TallyOrder::oldestFirst, { "tie-a", "tie-b", "blank" } },
        { Kind::dictation, testDate(201), {}, TallyOrder::newestFirst, { "late", "blank" } },
        { Kind::dictation, {}, testDate(100), TallyOrder::oldestFirst, {} },
        { Kind::call, {}, {}, TallyOrder::oldestFirst, { "call-long" } },
        { Kind::note, testDate(250), testDate(251), TallyOrder::newestFirst, { "note" } },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(AppCore::toString(testCase.kind) + " " + std::to_string(testCase.expected.size()));
        EXPECT_EQ(idsOf(store->recordingTallies(testCase.kind, testCase.from, testCase.until, testCase.order)),
            testCase.expected);
    }
}

TEST_P(RecordingTalliesContract, CountsTheWordsOfTheLatestTranscriptAndKeepsTheOtherFields)
{
    const auto tallies = store->recordingTallies(Kind::dictation, std::nullopt, std::nullopt, TallyOrder::oldestFirst);
    std::vector<std::int64_t> words;
    for (const auto& tally : tallies)
        words.push_back(tally.wordCount);
    // "olá mundo — fim" is four words: a no-break space separates, the dash stands alone.
    EXPECT_EQ(words, (std::vector<std::int64_t> { 3, 1, 3, 0, 4 }));
    const auto calls = store->recordingTallies(Kind::call, std::nullopt, std::nullopt, TallyOrder::newestFirst);
    ASSERT_EQ(calls.size(), 1U);
    EXPECT_EQ(calls[0], (RecordingTally { "call-long", Kind::call, testDate(150), 3900.5, 2 }));

    store->saveRecording(bareRecording("early", Kind::dictation, "", testDate(100)));
    store->deleteRecording("late");
    const auto after = store->recordingTallies(Kind::dictation, std::nullopt, testDate(101), TallyOrder::oldestFirst);
    ASSERT_EQ(after.size(), 1U);
    EXPECT_EQ(after[0].wordCount, 0);
    EXPECT_EQ(idsOf(store->recordingTallies(Kind::dictation, testDate(300), std::nullopt, TallyOrder::oldestFirst)),
        std::vector<std::string> { "blank" });
}

TEST_P(RecordingTalliesContract, SumsTheWordsOfAKindBetweenConsecutiveBounds)
{
    struct Case {
        const char* what;
        Kind kind;
        std::vector<Support::Date> bounds;
        std::vector<std::int64_t> expected;
    };
    const std::vector<Case> cases {
        { "no bounds", Kind::dictation, {}, {} },
        { "one bound", Kind::dictation, { testDate(100) }, {} },
        // Each bucket holds its first instant and not its last: the ties at 200 fall in the second.
        { "two buckets", Kind::dictation, { testDate(100), testDate(200), testDate(400) }, { 3, 4 } },
        { "an empty bucket and the last instant", Kind::dictation,
            { testDate(0), testDate(100), testDate(100), testDate(401) }, { 0, 0, 11 } },
        { "a range with nothing", Kind::dictation, { testDate(401), testDate(900) }, { 0 } },
        { "calls only", Kind::call, { testDate(0), testDate(1000) }, { 2 } },
        { "notes only", Kind::note, { testDate(0), testDate(250), testDate(251) }, { 0, 4 } },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.what);
        EXPECT_EQ(store->recordingWordBuckets(testCase.kind, testCase.bounds), testCase.expected);
    }
    EXPECT_THROW(store->recordingWordBuckets(Kind::dictation, { testDate(200), testDate(100) }), std::invalid_argument);

    // A deleted take leaves its bucket; a re-saved one counts its new text once.
    store->deleteRecording("tie-a");
    store->saveRecording(bareRecording("early", Kind::dictation, "only two", testDate(100)));
    EXPECT_EQ(store->recordingWordBuckets(Kind::dictation, { testDate(100), testDate(200), testDate(401) }),
        (std::vector<std::int64_t> { 2, 7 }));
}

TEST_P(RecordingTalliesContract, AnEmptyLibraryHasEmptyBuckets)
{
    const auto empty = GetParam().make();
    EXPECT_EQ(empty->recordingWordBuckets(Kind::dictation, { testDate(0), testDate(1), testDate(1000) }),
        (std::vector<std::int64_t> { 0, 0 }));
}

INSTANTIATE_TEST_SUITE_P(Stores, RecordingTalliesContract,
    testing::Values(TallyStoreFactory { "Memory",
                        [] { return std::shared_ptr<RecordingStore>(std::make_shared<Store::MemoryStore>()); } },
        TallyStoreFactory {
            "SQLite", [] { return std::shared_ptr<RecordingStore>(StoreTesting::makeScratchSQLiteStore()); } }),
    StoreTesting::FactoryName {});

// ---- The stored column ----

std::optional<std::int64_t> storedCount(const RawConnection& raw, const std::string& id)
{
    const auto text = raw.text("SELECT word_count FROM recordings WHERE id = '" + id + "';");
    if (!text)
        return std::nullopt;
    return std::stoll(*text);
}

TEST(RecordingTallies, EverySaveAndEverySyncPullStoresTheCount)
{
    ScratchFolder scratch;
    const auto path = scratch.path() / "quorrel.sqlite";
    Store::SQLiteStore store(path.string());
    store.saveRecording(bareRecording("local", Kind::dictation, "one two", testDate(1)));
    store.applyRemoteRecordingPage(
        { { bareRecording("pulled", Kind::dictation, "from the other computer", testDate(2)), false } }, "", "");
    RawConnection raw(path);
    EXPECT_EQ(storedCount(raw, "local"), 2);
    EXPECT_EQ(storedCount(raw, "pulled"), 4);

    store.saveRecording(bareRecording("local", Kind::dictation, "one two three", testDate(1)));
    auto newer = bareRecording("pulled", Kind::dictation, "shorter now", testDate(2));
    newer.updatedAt = testDate(50);
    store.applyRemoteRecordingPage({ { newer, false } }, "", "");
    EXPECT_EQ(storedCount(raw, "local"), 3);
    EXPECT_EQ(storedCount(raw, "pulled"), 2);
}

TEST(RecordingTallies, OlderRowsAreCountedWhenReadAndFilledInBatchesAfterTheMigration)
{
    ScratchFolder scratch;
    const auto path = scratch.path() / "quorrel.sqlite";
    {
        RawConnection raw(path);
        Store::Schema::migrate(raw.get(), Store::Schema::wordCountStep - 1);
        for (int i = 0; i < 5; ++i)
            raw.exec("INSERT INTO recordings (id, kind, transcript, duration_seconds, created_at, updated_at) "
                     "VALUES ('old-"
                + std::to_string(i) + "', 'dictation', '" + std::string(static_cast<std::size_t>(i), 'w') + " x', 0, "
                + std::to_string(1000 + i) + ", 0);");
    }
    Store::SQLiteStore store(path.string());
    RawConnection raw(path);
    EXPECT_EQ(raw.integer("PRAGMA user_version;"), Store::Schema::latestVersion);
    EXPECT_EQ(raw.integer("SELECT count(*) FROM recordings WHERE word_count IS NULL;"), 5);

    const std::vector<std::int64_t> expected { 1, 2, 2, 2, 2 };
    const auto wordsNow = [&] {
        std::vector<std::int64_t> words;
        for (const auto& tally :
            store.recordingTallies(Kind::dictation, std::nullopt, std::nullopt, TallyOrder::oldestFirst))
            words.push_back(tally.wordCount);
        return words;
    };
    EXPECT_EQ(wordsNow(), expected);
    // Summed by bucket from the texts as well, before any count is stored.
    const std::vector<Support::Date> bounds { Support::Date::fromSecondsSince1970(1000),
        Support::Date::fromSecondsSince1970(1001), Support::Date::fromSecondsSince1970(1005) };
    EXPECT_EQ(store.recordingWordBuckets(Kind::dictation, bounds), (std::vector<std::int64_t> { 1, 8 }));
    EXPECT_EQ(store.countMissingWords(2), 2);
    EXPECT_EQ(wordsNow(), expected);
    EXPECT_EQ(store.countMissingWords(2), 2);
    EXPECT_EQ(store.countMissingWords(2), 1);
    EXPECT_EQ(store.countMissingWords(2), 0);
    EXPECT_EQ(raw.integer("SELECT count(*) FROM recordings WHERE word_count IS NULL;"), 0);
    EXPECT_EQ(wordsNow(), expected);
}

TEST(RecordingTallies, ATranscriptRewrittenWithoutTheCountIsCountedAgain)
{
    // What an older build does: it updates the transcript and knows nothing of the count.
    ScratchFolder scratch;
    const auto path = scratch.path() / "quorrel.sqlite";
    Store::SQLiteStore store(path.string());
    store.saveRecording(bareRecording("r", Kind::dictation, "one", testDate(1)));
    RawConnection raw(path);
    raw.exec("UPDATE recordings SET transcript = 'now it has five words' WHERE id = 'r';");
    const auto tallies = store.recordingTallies(Kind::dictation, std::nullopt, std::nullopt, TallyOrder::oldestFirst);
    ASSERT_EQ(tallies.size(), 1U);
    EXPECT_EQ(tallies[0].wordCount, 5);
    EXPECT_EQ(store.countMissingWords(100), 1);
    EXPECT_EQ(storedCount(raw, "r"), 5);
    // A change of another column keeps the count.
    raw.exec("UPDATE recordings SET title = 'T' WHERE id = 'r';");
    EXPECT_EQ(storedCount(raw, "r"), 5);
}

} // namespace

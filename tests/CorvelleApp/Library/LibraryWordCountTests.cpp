#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "CorvelleApp/Library/Library.h"
#include "Store/MemoryStore.h"
#include "Store/SQLiteStore.h"
#include "Store/Schema.h"
#include "Support/Executor.h"
#include "TestSupport/ScratchFolder.h"

namespace LibraryWordCountTesting {

TEST(LibraryWordCounts, RecordingsFromBeforeTheCountsGetThemInTheBackgroundAfterOpening)
{
    TestSupport::ScratchFolder scratch { "word-counts" };
    const auto path = Store::SQLiteStore::defaultPath(scratch.path());
    std::filesystem::create_directories(path.parent_path());
    {
        // A file of the last version without word counts, with a thousand recordings.
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &raw), SQLITE_OK);
        Store::Schema::migrate(raw, Store::Schema::wordCountStep - 1);
        std::string sql = "BEGIN;";
        for (int i = 0; i < 1000; ++i)
            sql += "INSERT INTO recordings (id, kind, transcript, duration_seconds, created_at, updated_at) VALUES ('r"
                + std::to_string(i) + "', 'dictation', 'three small words', 0, " + std::to_string(1000 + i) + ", 0);";
        sql += "COMMIT;";
        ASSERT_EQ(sqlite3_exec(raw, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(raw);
    }

    CorvelleApp::Library library(
        { .dataHome = scratch.path(), .executor = std::make_shared<Support::InlineExecutor>() });
    ASSERT_TRUE(library.sqliteStore());
    library.checkFullTextIndexInBackground();
    // Every row has its count now: nothing is left to count.
    EXPECT_EQ(library.sqliteStore()->countMissingWords(10), 0);
    const auto tallies = library.sqliteStore()->recordingTallies(
        AppCore::Recording::Kind::dictation, std::nullopt, std::nullopt, Store::TallyOrder::oldestFirst);
    ASSERT_EQ(tallies.size(), 1000U);
    EXPECT_EQ(tallies.front().wordCount, 3);
    EXPECT_EQ(tallies.back().wordCount, 3);
}

// What is logged when the user opens a result of a library search.
TEST(LibraryEvents, AnOpenedSearchResultLogsTheRecallFoundAndOpened)
{
    Store::MemoryStore events;
    CorvelleApp::Library::logRecallOpened(events);
    const auto logged = events.recentEvents(std::nullopt, 10);
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged.front().name, "ev_memory_query");
    EXPECT_EQ(
        logged.front().props, (std::map<std::string, std::string> { { "hit", "true" }, { "opened_result", "true" } }));
}

} // namespace LibraryWordCountTesting

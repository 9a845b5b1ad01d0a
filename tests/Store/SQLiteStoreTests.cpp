#include "Store/SQLiteStore.h"

#include <fstream>
#include <thread>
#include <vector>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "StoreFixture.h"
#include "Support/Log.h"
#include "Support/UiThread.h"

namespace {

using AppCore::Recording;
using Store::SQLiteStatement;
using Store::SQLiteStore;
using Store::StoreError;
using StoreTesting::bareRecording;
using StoreTesting::fullRecording;
using StoreTesting::RawConnection;
using StoreTesting::ScratchFolder;
using StoreTesting::StoreFixture;
using StoreTesting::testDate;

namespace fs = std::filesystem;

class SQLiteStoreTest : public StoreFixture { };

mode_t permissions(const fs::path& path)
{
    struct stat info { };
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

TEST_F(SQLiteStoreTest, EveryFieldSurvivesASaveAndAReadAcrossReopening)
{
    const Recording full = fullRecording("rec-full", testDate(10));
    const Recording bare = bareRecording("rec-bare", Recording::Kind::note, "", testDate(20));
    store->saveRecording(full);
    store->saveRecording(bare);
    reopen();

    EXPECT_EQ(store->recording("rec-full"), full);
    EXPECT_EQ(store->recording("rec-bare"), bare);
    const auto read = store->recording("rec-full");
    ASSERT_TRUE(read);
    // Equality of texts is canonical; the bytes must be the very ones saved.
    EXPECT_EQ(read->transcript, full.transcript);
    EXPECT_EQ(read->createdAt.microsecondsSince1970(), full.createdAt.microsecondsSince1970());
    EXPECT_EQ(read->updatedAt.microsecondsSince1970(), full.updatedAt.microsecondsSince1970());
}

TEST_F(SQLiteStoreTest, StoresHighlightsAsCompactJsonAndNullWhenAbsent)
{
    Recording empty = bareRecording("empty", Recording::Kind::call, "t", testDate(1));
    empty.highlights = std::vector<std::int64_t> {};
    Recording some = bareRecording("some", Recording::Kind::call, "t", testDate(2));
    some.highlights = std::vector<std::int64_t> { 5, 1200 };
    store->saveRecording(empty);
    store->saveRecording(some);
    store->saveRecording(bareRecording("none", Recording::Kind::call, "t", testDate(3)));

    RawConnection raw(databasePath());
    EXPECT_EQ(raw.text("SELECT highlights FROM recordings WHERE id = 'empty';"), "[]");
    EXPECT_EQ(raw.text("SELECT highlights FROM recordings WHERE id = 'some';"), "[5,1200]");
    EXPECT_EQ(raw.text("SELECT highlights FROM recordings WHERE id = 'none';"), std::nullopt);
    EXPECT_EQ(store->recording("empty")->highlights, std::vector<std::int64_t> {});
    EXPECT_EQ(store->recording("none")->highlights, std::nullopt);
}

TEST_F(SQLiteStoreTest, ReadsUnknownOrBrokenColumnsWithTheirFallbacks)
{
    store->saveRecording(fullRecording("odd", testDate(1)));
    {
        RawConnection raw(databasePath());
        raw.exec("UPDATE recordings SET kind = 'Call', mood = 'sad', highlights = '[1, \"x\"]' WHERE id = 'odd';");
    }
    auto read = store->recording("odd");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->kind, Recording::Kind::dictation);
    EXPECT_EQ(read->mood, std::nullopt);
    EXPECT_EQ(read->highlights, std::nullopt);

    const char* brokenHighlights[] = { "", "not json", "{\"a\":1}", "[1.5]", "[18446744073709551615]" };
    for (const char* text : brokenHighlights) {
        RawConnection raw(databasePath());
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(
            raw.get(), "UPDATE recordings SET highlights = ? WHERE id = 'odd';", -1, &statement, nullptr);
        sqlite3_bind_text(statement, 1, text, -1, SQLITE_TRANSIENT);
        ASSERT_EQ(sqlite3_step(statement), SQLITE_DONE);
        sqlite3_finalize(statement);
        EXPECT_EQ(store->recording("odd")->highlights, std::nullopt) << text;
    }
}

TEST(SQLiteStoreCodec, ReadsNullRequiredTextsAsEmptyAndNullOptionalsAsAbsent)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    {
        SQLiteStatement row(db,
            "SELECT NULL, NULL, NULL, NULL, NULL, 2.5, 0.25, NULL, NULL, NULL, 1.0, NULL, NULL, "
            "NULL, NULL, NULL, NULL, NULL;");
        ASSERT_TRUE(row.step());
        const Recording read = SQLiteStore::decodeRecordingRow(row);
        const Recording expected(std::string(), Recording::Kind::dictation, std::nullopt, std::string(), std::nullopt,
            2.5, Support::Date::fromMicrosecondsSince1970(250000), std::nullopt, std::nullopt, std::nullopt,
            std::nullopt, std::nullopt, std::nullopt, Support::Date::fromMicrosecondsSince1970(1000000), std::nullopt,
            std::nullopt, std::nullopt, std::nullopt);
        EXPECT_EQ(read, expected);
    }
    {
        // Ill-formed UTF-8 in a column reads with replacement characters, never fails.
        SQLiteStatement row(db, "SELECT CAST(X'61FF62' AS TEXT);");
        ASSERT_TRUE(row.step());
        EXPECT_EQ(row.text(0),
            "a\xEF\xBF\xBD"
            "b");
    }
    sqlite3_close(db);
}

TEST_F(SQLiteStoreTest, StoresATextOnlyUpToItsFirstNulCharacter)
{
    Recording recording
        = bareRecording("nul", Recording::Kind::dictation, std::string("before\0after", 12), testDate(1));
    store->saveRecording(recording);
    EXPECT_EQ(store->recording("nul")->transcript, "before");
}

TEST_F(SQLiteStoreTest, CreatesAPrivateFolderAndAPrivateDatabaseFile)
{
    const fs::path folder = databasePath().parent_path();
    EXPECT_EQ(permissions(folder), 0700u);
    EXPECT_EQ(permissions(databasePath()), 0600u);
    store->saveRecording(bareRecording("r", Recording::Kind::note, "x", testDate(1)));
    // The write-ahead log and its index take the database file's mode.
    EXPECT_EQ(permissions(fs::path(databasePath().string() + "-wal")), 0600u);
    EXPECT_EQ(permissions(fs::path(databasePath().string() + "-shm")), 0600u);
}

TEST(SQLiteStoreOpening, CreatesEveryMissingFolderPrivately)
{
    ScratchFolder scratch;
    const fs::path path = scratch.path() / "a" / "b" / "quorrel.sqlite";
    SQLiteStore store(path.string());
    EXPECT_EQ(permissions(scratch.path() / "a"), 0700u);
    EXPECT_EQ(permissions(scratch.path() / "a" / "b"), 0700u);
    EXPECT_EQ(permissions(path), 0600u);
}

// An operation of the store run on the UI thread says so (the end-to-end suites fail on it); the
// same operation on a worker says nothing.
TEST(SQLiteStoreOpening, AnOperationOnTheUIThreadSaysSo)
{
    SQLiteStore store(":memory:");
    Support::Log::Capture log;
    store.saveRecording(bareRecording("r", Recording::Kind::note, "from a worker", testDate(1)));
    std::thread ui([&store] {
        Support::UiThread::adopt();
        EXPECT_TRUE(store.recording("r"));
    });
    ui.join();
#ifndef NDEBUG
    EXPECT_EQ(log.count("Corvelle UI thread blocked: the store"), 1u);
#endif
}

TEST(SQLiteStoreOpening, KeepsAnInMemoryDatabaseOffTheDiskAndToItself)
{
    ScratchFolder scratch;
    const fs::path before = fs::current_path();
    fs::current_path(scratch.path());
    {
        SQLiteStore store(":memory:");
        SQLiteStore other(":memory:");
        store.saveRecording(bareRecording("r", Recording::Kind::note, "kept in memory", testDate(1)));
        ASSERT_TRUE(store.recording("r"));
        EXPECT_EQ(store.recording("r")->transcript, "kept in memory");
        EXPECT_FALSE(other.recording("r"));
    }
    fs::current_path(before);
    EXPECT_TRUE(fs::is_empty(scratch.path()));
}

TEST(SQLiteStoreOpening, ThrowsTheFileSystemErrorWhenTheFolderCannotBeCreated)
{
    ScratchFolder scratch;
    std::ofstream(scratch.path() / "plain") << "x";
    EXPECT_THROW(SQLiteStore((scratch.path() / "plain" / "quorrel.sqlite").string()), fs::filesystem_error);
}

TEST(SQLiteStoreOpening, ReportsCannotOpenForAPathThatNamesAFolder)
{
    ScratchFolder scratch;
    fs::create_directory(scratch.path() / "quorrel.sqlite");
    try {
        SQLiteStore store((scratch.path() / "quorrel.sqlite").string());
        FAIL() << "opened a folder";
    } catch (const StoreError& error) {
        EXPECT_EQ(error.kind(), StoreError::Kind::cannotOpen);
        EXPECT_FALSE(error.message().empty());
    }
}

TEST(SQLiteStoreOpening, ReportsSqlForAFileThatIsNotADatabase)
{
    ScratchFolder scratch;
    const fs::path path = scratch.path() / "quorrel.sqlite";
    std::ofstream(path) << std::string(4096, 'x');
    try {
        SQLiteStore store(path.string());
        FAIL() << "opened a file that is not a database";
    } catch (const StoreError& error) {
        EXPECT_EQ(error.kind(), StoreError::Kind::sql);
        EXPECT_EQ(error.message(), "file is not a database");
    }
}

TEST(SQLiteStorePaths, PutsTheDatabaseInTheCorvelleFolderOfTheDataHome)
{
    EXPECT_EQ(SQLiteStore::defaultPath("/data"), fs::path("/data/Corvelle/quorrel.sqlite"));
}

TEST(SQLiteStorePaths, MovesTheLegacyFolderOnlyWhenTheNewOneIsMissing)
{
    {
        // Only the legacy folder: it moves, and its database opens at the new path.
        ScratchFolder home;
        {
            SQLiteStore legacy((home.path() / "Quorrel" / "quorrel.sqlite").string());
            legacy.saveRecording(bareRecording("old", Recording::Kind::note, "kept", testDate(1)));
        }
        SQLiteStore::migrateLegacyFolder(home.path());
        EXPECT_FALSE(fs::exists(home.path() / "Quorrel"));
        SQLiteStore moved(SQLiteStore::defaultPath(home.path()).string());
        ASSERT_TRUE(moved.recording("old"));
        EXPECT_EQ(moved.recording("old")->transcript, "kept");
    }
    {
        // Both folders: nothing moves.
        ScratchFolder home;
        fs::create_directories(home.path() / "Quorrel");
        std::ofstream(home.path() / "Quorrel" / "marker") << "legacy";
        fs::create_directories(home.path() / "Corvelle");
        SQLiteStore::migrateLegacyFolder(home.path());
        EXPECT_TRUE(fs::exists(home.path() / "Quorrel" / "marker"));
        EXPECT_FALSE(fs::exists(home.path() / "Corvelle" / "marker"));
    }
    {
        // The new name taken by a plain file: nothing moves.
        ScratchFolder home;
        fs::create_directories(home.path() / "Quorrel");
        std::ofstream(home.path() / "Corvelle") << "file";
        SQLiteStore::migrateLegacyFolder(home.path());
        EXPECT_TRUE(fs::is_directory(home.path() / "Quorrel"));
        EXPECT_TRUE(fs::is_regular_file(home.path() / "Corvelle"));
    }
    {
        // The legacy name is a plain file: nothing moves.
        ScratchFolder home;
        std::ofstream(home.path() / "Quorrel") << "file";
        SQLiteStore::migrateLegacyFolder(home.path());
        EXPECT_TRUE(fs::is_regular_file(home.path() / "Quorrel"));
        EXPECT_FALSE(fs::exists(home.path() / "Corvelle"));
    }
    {
        // Neither exists: nothing happens, nothing fails.
        ScratchFolder home;
        SQLiteStore::migrateLegacyFolder(home.path());
        EXPECT_FALSE(fs::exists(home.path() / "Corvelle"));
    }
}

TEST_F(SQLiteStoreTest, RollsBackAFailedTwoStatementWriteAndStaysUsable)
{
    store->createNoteFolder("f", "Folder", testDate(1));
    Recording filed = bareRecording("r", Recording::Kind::note, "x", testDate(1));
    filed.folderID = "f";
    store->saveRecording(filed);
    {
        // The second statement (the folder's delete) fails, after the first has cleared the
        // recording's folder.
        RawConnection raw(databasePath());
        raw.exec("CREATE TRIGGER refuse BEFORE DELETE ON note_folders BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    }
    try {
        store->deleteNoteFolder("f");
        FAIL() << "the delete succeeded";
    } catch (const StoreError& error) {
        EXPECT_EQ(error.kind(), StoreError::Kind::sql);
        EXPECT_EQ(error.message(), "refused");
    }
    EXPECT_EQ(store->recording("r")->folderID, "f");
    ASSERT_EQ(store->noteFolders().size(), 1u);

    RawConnection(databasePath()).exec("DROP TRIGGER refuse;");
    store->deleteNoteFolder("f");
    EXPECT_EQ(store->recording("r")->folderID, std::nullopt);
    EXPECT_TRUE(store->noteFolders().empty());
}

TEST_F(SQLiteStoreTest, ReportsAFailedStatementWithSqliteMessageAndKeepsWorking)
{
    store->createNoteFolder("f", "One", testDate(1));
    try {
        store->createNoteFolder("f", "Two", testDate(2));
        FAIL() << "a duplicate id was accepted";
    } catch (const StoreError& error) {
        EXPECT_EQ(error.kind(), StoreError::Kind::sql);
        EXPECT_EQ(error.message(), "UNIQUE constraint failed: note_folders.id");
    }
    ASSERT_EQ(store->noteFolders().size(), 1u);
    EXPECT_EQ(store->noteFolders()[0].name, "One");
}

TEST(SQLiteStoreTransactions, RollsBackEveryStatementWhenTheBodyThrows)
{
    ScratchFolder scratch;
    RawConnection raw(scratch.path() / "t.sqlite");
    raw.exec("CREATE TABLE t (v INTEGER);");
    EXPECT_THROW(Store::inTransaction(raw.get(),
                     [&] {
                         Store::execute(raw.get(), "INSERT INTO t VALUES (1);");
                         Store::execute(raw.get(), "INSERT INTO missing VALUES (2);");
                     }),
        StoreError);
    EXPECT_THROW(Store::inTransaction(raw.get(),
                     [&] {
                         Store::execute(raw.get(), "INSERT INTO t VALUES (3);");
                         throw std::runtime_error("not a store error");
                     }),
        std::runtime_error);
    EXPECT_EQ(raw.integer("SELECT count(*) FROM t;"), 0);
    Store::inTransaction(raw.get(), [&] { Store::execute(raw.get(), "INSERT INTO t VALUES (4);"); });
    EXPECT_EQ(raw.integer("SELECT count(*) FROM t;"), 1);
}

TEST_F(SQLiteStoreTest, SerialisesOperationsFromManyThreads)
{
    constexpr int threads = 8;
    constexpr int perThread = 25;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([this, t] {
            for (int i = 0; i < perThread; ++i) {
                const std::string id = std::to_string(t) + "-" + std::to_string(i);
                store->saveRecording(bareRecording(id, Recording::Kind::dictation, "word " + id, testDate(i)));
                store->allRecordings();
            }
        });
    }
    for (auto& worker : workers)
        worker.join();
    EXPECT_EQ(store->allRecordings().size(), static_cast<std::size_t>(threads * perThread));
    RawConnection(databasePath()).checkFullTextIndex();
}

#ifndef NDEBUG
TEST_F(SQLiteStoreTest, RefusesAStoreCallFromInsideAnOperationInDebugBuilds)
{
    // saveIdentity's change function runs on the serial path; calling the store from there
    // would deadlock, so debug builds throw instead, and the store stays usable.
    EXPECT_THROW(store->saveIdentity([this](AppCore::GhostIdentityRow&) { store->allRecordings(); }), std::logic_error);
    store->saveRecording(bareRecording("after", Recording::Kind::note, "x", testDate(1)));
    EXPECT_TRUE(store->recording("after"));
}
#endif

} // namespace

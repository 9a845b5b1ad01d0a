#include "Store/Schema.h"

#include <gtest/gtest.h>

#include "AppCore/CallLens.h"
#include "Store/SQLiteStatement.h"
#include "StoreFixture.h"

namespace {

using AppCore::Recording;
using Store::SQLiteStore;
using Store::StoreError;
using StoreTesting::RawConnection;
using StoreTesting::ScratchFolder;
using StoreTesting::testDate;

namespace fs = std::filesystem;

// A file left at an older schema version, with one recording written with the columns that
// version had.
void writeFileAtVersion(const fs::path& path, int version)
{
    RawConnection raw(path);
    Store::Schema::migrate(raw.get(), version);
    ASSERT_EQ(Store::Schema::userVersion(raw.get()), version);
    if (version == 0)
        return;
    std::string columns = "id, kind, transcript, duration_seconds, created_at, updated_at";
    std::string values = "'old', 'call', 'legacy transcript', 3.5, 1000.25, 1000.25";
    if (version >= 2) {
        columns += ", title";
        values += ", 'legacy title'";
    }
    if (version >= 3) {
        columns += ", summary";
        values += ", 'legacy summary'";
    }
    if (version >= 4) {
        columns += ", notes";
        values += ", 'legacy notes'";
    }
    raw.exec("INSERT INTO recordings (" + columns + ") VALUES (" + values + ");");
}

std::vector<std::string> foundIDs(SQLiteStore& store, const std::string& query)
{
    std::vector<std::string> ids;
    for (const auto& recording : store.searchRecordings(query))
        ids.push_back(recording.id);
    return ids;
}

TEST(Schema, MigratesANewFileThroughEveryStepAndSeedsTheBuiltinLenses)
{
    ScratchFolder scratch;
    const fs::path path = scratch.path() / "quorrel.sqlite";
    {
        SQLiteStore store(path.string());
    }

    RawConnection raw(path);
    EXPECT_EQ(raw.integer("PRAGMA user_version;"), Store::Schema::latestVersion);
    EXPECT_EQ(raw.integer("SELECT count(*) FROM call_lenses WHERE builtin = 1;"), 5);
    EXPECT_EQ(raw.integer("SELECT count(*) FROM call_lenses;"), 5);
    for (const auto& lens : AppCore::BuiltinCallLenses::all())
        EXPECT_EQ(raw.text("SELECT name FROM call_lenses WHERE id = '" + lens.id + "';"), lens.name);
    EXPECT_EQ(raw.integer("SELECT count(*) FROM recordings_fts_docsize;"), 0);
    EXPECT_EQ(raw.text("PRAGMA journal_mode;"), "wal");
    const char* tables[] = { "recordings", "modes", "app_mode_map", "flags", "chat_conversations", "chat_messages",
        "chat_folders", "note_folders", "ghost_identity", "skins_owned", "missions", "ceremonies_queue", "events_local",
        "call_lenses", "dictionary_entries", "settings_kv" };
    for (const char* table : tables)
        EXPECT_EQ(raw.integer(std::string("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = '")
                      + table + "';"),
            1)
            << table;
    raw.checkFullTextIndex();
}

TEST(Schema, ReachesTheLastVersionFromEveryEarlierOneWithAConsistentIndex)
{
    for (int version = 0; version < Store::Schema::latestVersion; ++version) {
        SCOPED_TRACE("from version " + std::to_string(version));
        ScratchFolder scratch;
        const fs::path path = scratch.path() / "quorrel.sqlite";
        writeFileAtVersion(path, version);

        SQLiteStore store(path.string());
        {
            RawConnection raw(path);
            EXPECT_EQ(raw.integer("PRAGMA user_version;"), Store::Schema::latestVersion);
            raw.checkFullTextIndex();
            EXPECT_EQ(raw.integer("SELECT count(*) FROM call_lenses WHERE builtin = 1;"), 5);
        }
        if (version == 0)
            continue;
        EXPECT_EQ(foundIDs(store, "legacy transcript"), std::vector<std::string> { "old" });
        const std::vector<std::string> expectFound { "old" };
        if (version >= 2) {
            EXPECT_EQ(foundIDs(store, "legacy title"), expectFound);
        }
        if (version >= 3) {
            EXPECT_EQ(foundIDs(store, "legacy summary"), expectFound);
        }
        if (version >= 4) {
            EXPECT_EQ(foundIDs(store, "legacy notes"), expectFound);
        }

        // The triggers of the last generation follow later writes.
        auto old = store.recording("old");
        ASSERT_TRUE(old);
        EXPECT_EQ(old->createdAt, Support::Date::fromSecondsSince1970(1000.25));
        old->title = "renamed";
        store.saveRecording(*old);
        store.deleteRecording("never");
        RawConnection(path).checkFullTextIndex();
        EXPECT_EQ(foundIDs(store, "renamed"), expectFound);
    }
}

TEST(Schema, AFileFromBeforeTheFolderIndexGainsItAndItsNotesPageByFolder)
{
    ScratchFolder scratch;
    const fs::path path = scratch.path() / "quorrel.sqlite";
    // The last version without the index of each folder's notes by kind and time.
    writeFileAtVersion(path, Store::Schema::folderPageIndexStep - 1);
    {
        RawConnection raw(path);
        EXPECT_EQ(raw.integer("SELECT count(*) FROM sqlite_master WHERE name = "
                              "'recordings_folder_id_kind_created_at_id_idx';"),
            0);
        raw.exec("UPDATE recordings SET kind = 'note', folder_id = 'f' WHERE id = 'old';");
    }
    SQLiteStore store(path.string());
    RawConnection raw(path);
    EXPECT_EQ(raw.integer("PRAGMA user_version;"), Store::Schema::latestVersion);
    EXPECT_EQ(
        raw.integer("SELECT count(*) FROM sqlite_master WHERE name = 'recordings_folder_id_kind_created_at_id_idx';"), 1);
    const auto page = store.recordingPage({ .kind = AppCore::Recording::Kind::note, .folderID = "f" });
    ASSERT_EQ(page.size(), 1U);
    EXPECT_EQ(page.front().id, "old");
    EXPECT_EQ(raw.text("PRAGMA integrity_check;"), "ok");
}

TEST(Schema, RebuildsAnIndexThatMissesRecordings)
{
    ScratchFolder scratch;
    const fs::path path = scratch.path() / "quorrel.sqlite";
    {
        SQLiteStore store(path.string());
    }
    {
        // Rows written while the triggers are absent never reach the index.
        RawConnection raw(path);
        raw.exec("DROP TRIGGER recordings_ai;");
        raw.exec("INSERT INTO recordings (id, kind, transcript, duration_seconds, created_at, updated_at) "
                 "VALUES ('hidden', 'note', 'unindexed words', 0, 1, 1);");
        EXPECT_EQ(raw.integer("SELECT count(*) FROM recordings_fts_docsize;"), 0);
        // Put the trigger back as the schema has it, so only the index is off.
        raw.exec("CREATE TRIGGER recordings_ai AFTER INSERT ON recordings BEGIN "
                 "INSERT INTO recordings_fts(rowid, transcript, raw_transcript, summary, notes, title) "
                 "VALUES (new.rowid, new.transcript, new.raw_transcript, COALESCE(new.summary, ''), "
                 "COALESCE(new.notes, ''), COALESCE(new.title, '')); END;");
    }
    SQLiteStore store(path.string());
    EXPECT_EQ(foundIDs(store, "unindexed"), std::vector<std::string> { "hidden" });
    RawConnection(path).checkFullTextIndex();
}

TEST(Schema, TheLaunchCheckComparesTheIndexEndsAndRebuildsAnIndexThatMissesTheNewestRecordings)
{
    ScratchFolder scratch;
    const fs::path path = scratch.path() / "quorrel.sqlite";
    {
        SQLiteStore store(path.string());
        store.saveRecording(StoreTesting::bareRecording(
            "kept", AppCore::Recording::Kind::note, "indexed words", StoreTesting::testDate(10)));
    }
    {
        SQLiteStore store(path.string(), SQLiteStore::IndexCheck::onRequest);
        EXPECT_TRUE(store.checkFullTextIndexEnd()) << "a whole index is not rebuilt";
    }
    {
        RawConnection raw(path);
        raw.exec("DROP TRIGGER recordings_ai;");
        raw.exec("INSERT INTO recordings (id, kind, transcript, duration_seconds, created_at, updated_at) "
                 "VALUES ('hidden', 'note', 'unindexed words', 0, 1, 1);");
        raw.exec("CREATE TRIGGER recordings_ai AFTER INSERT ON recordings BEGIN "
                 "INSERT INTO recordings_fts(rowid, transcript, raw_transcript, summary, notes, title) "
                 "VALUES (new.rowid, new.transcript, new.raw_transcript, COALESCE(new.summary, ''), "
                 "COALESCE(new.notes, ''), COALESCE(new.title, '')); END;");
    }
    SQLiteStore store(path.string(), SQLiteStore::IndexCheck::onRequest);
    EXPECT_TRUE(foundIDs(store, "unindexed").empty());
    EXPECT_FALSE(store.checkFullTextIndexEnd());
    EXPECT_EQ(foundIDs(store, "unindexed"), std::vector<std::string> { "hidden" });
    EXPECT_TRUE(store.checkFullTextIndexEnd());
    RawConnection(path).checkFullTextIndex();
}

// The plain counts read the kept tallies of each kind: they are made, filled, for a file that has
// none, and stay the counts of the table through saves that add or change a kind, an older
// build's insert that knows nothing of them, deletes, a page from the backend and the account's
// reset.
TEST(Schema, TheKeptTalliesOfEachKindAreMadeForAFileWithoutThemAndFollowEveryWrite)
{
    using Kind = Recording::Kind;
    ScratchFolder scratch;
    const fs::path path = scratch.path() / "quorrel.sqlite";
    writeFileAtVersion(path, Store::Schema::wordCountStep - 1);
    SQLiteStore store(path.string());
    RawConnection raw(path);
    const auto expectTrueCounts = [&](const std::string& after) {
        SCOPED_TRACE(after);
        const auto counted = [&](const std::string& where) {
            return Store::scalarInt64(raw.get(), "SELECT count(*) FROM recordings" + where + ";");
        };
        EXPECT_EQ(store.recordingCount({}), counted(""));
        for (const auto kind : { Kind::dictation, Kind::call, Kind::note })
            EXPECT_EQ(store.recordingCount({ .kind = kind }), counted(" WHERE kind = '" + AppCore::toString(kind) + "'"));
        EXPECT_EQ(store.recordingCount({ .kinds = { Kind::dictation, Kind::call } }),
            counted(" WHERE kind IN ('dictation', 'call')"));
    };
    expectTrueCounts("opening an older file");
    EXPECT_EQ(store.recordingCount({ .kind = Kind::call }), 1);
    store.saveRecording(StoreTesting::bareRecording("d1", Kind::dictation, "one", testDate(10)));
    store.saveRecording(StoreTesting::bareRecording("d2", Kind::dictation, "two", testDate(20)));
    store.saveRecording(StoreTesting::bareRecording("n1", Kind::note, "three", testDate(30)));
    expectTrueCounts("saves");
    store.saveRecording(StoreTesting::bareRecording("d2", Kind::call, "two", testDate(20)));
    store.saveRecording(StoreTesting::bareRecording("d1", Kind::dictation, "one again", testDate(10)));
    expectTrueCounts("a change of kind and a save of the same kind");
    raw.exec("INSERT INTO recordings (id, kind, transcript, duration_seconds, created_at, updated_at) "
             "VALUES ('older', 'note', 'by an older build', 0, 40, 40);");
    expectTrueCounts("an older build's insert");
    store.deleteRecording("n1");
    store.applyRemoteRecordingPage({ { StoreTesting::bareRecording("r1", Kind::call, "remote", testDate(50)), false },
                                       { StoreTesting::bareRecording("d1", Kind::dictation, "gone", testDate(10)), true } },
        "k", "v");
    expectTrueCounts("a delete and a page from the backend");
    store.resetAccountScope(scratch.path() / "copy.sqlite");
    expectTrueCounts("the account's reset");
    EXPECT_EQ(store.recordingCount({}), 0);
}

TEST(Schema, StopsAtAFailingStepAndKeepsTheLastCommittedVersion)
{
    ScratchFolder scratch;
    const fs::path path = scratch.path() / "quorrel.sqlite";
    writeFileAtVersion(path, 3);
    // A column that step 4 is about to add already exists.
    RawConnection(path).exec("ALTER TABLE recordings ADD COLUMN notes TEXT;");
    try {
        SQLiteStore store(path.string());
        FAIL() << "the migration succeeded";
    } catch (const StoreError& error) {
        EXPECT_EQ(error.kind(), StoreError::Kind::sql);
        EXPECT_EQ(error.message(), "duplicate column name: notes");
    }
    RawConnection raw(path);
    EXPECT_EQ(raw.integer("PRAGMA user_version;"), 3);
    EXPECT_EQ(raw.integer("SELECT count(*) FROM sqlite_master WHERE name = 'chat_conversations';"), 0);
}

TEST(Schema, KeepsALensRowThatExistedBeforeTheSeed)
{
    ScratchFolder scratch;
    const fs::path path = scratch.path() / "quorrel.sqlite";
    writeFileAtVersion(path, 10);
    const std::string id = AppCore::BuiltinCallLenses::all().front().id;
    {
        RawConnection raw(path);
        raw.exec("CREATE TABLE call_lenses (id TEXT PRIMARY KEY, name TEXT, instructions TEXT, "
                 "playbook TEXT NOT NULL DEFAULT '', builtin INTEGER NOT NULL DEFAULT 0, created_at REAL);");
        raw.exec("INSERT INTO call_lenses (id, name, instructions) VALUES ('" + id + "', 'Mine', 'kept');");
    }
    {
        SQLiteStore store(path.string());
    }
    RawConnection raw(path);
    EXPECT_EQ(raw.text("SELECT name FROM call_lenses WHERE id = '" + id + "';"), "Mine");
    EXPECT_EQ(raw.integer("SELECT builtin FROM call_lenses WHERE id = '" + id + "';"), 0);
    EXPECT_EQ(raw.integer("SELECT count(*) FROM call_lenses;"), 5);
}

TEST(Schema, IndexesNullOptionalTextsAsEmptyAndRemovesExactlyTheOldEntries)
{
    ScratchFolder scratch;
    SQLiteStore store((scratch.path() / "quorrel.sqlite").string());
    store.saveRecording(StoreTesting::bareRecording("r", Recording::Kind::note, "plain words", testDate(1)));
    EXPECT_EQ(foundIDs(store, "plain"), std::vector<std::string> { "r" });
    auto recording = *store.recording("r");
    recording.transcript = "other words";
    store.saveRecording(recording);
    EXPECT_TRUE(foundIDs(store, "plain").empty());
    RawConnection(scratch.path() / "quorrel.sqlite").checkFullTextIndex();
    store.deleteRecording("r");
    EXPECT_TRUE(foundIDs(store, "other").empty());
    RawConnection(scratch.path() / "quorrel.sqlite").checkFullTextIndex();
}

} // namespace

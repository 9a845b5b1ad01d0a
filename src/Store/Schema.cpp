#include "Store/Schema.h"

#include <string>

#include <sqlite3.h>

#include "AppCore/CallLens.h"
#include "Store/SQLiteStatement.h"
#include "Store/SQLiteStore.h"

namespace Store::Schema {

namespace {

const char* const rebuildFullTextIndex = "INSERT INTO recordings_fts(recordings_fts) VALUES('rebuild');";

const char* const step1 = R"SQL(
CREATE TABLE IF NOT EXISTS recordings (
    id TEXT PRIMARY KEY,
    kind TEXT NOT NULL,
    audio_ref TEXT,
    transcript TEXT NOT NULL,
    raw_transcript TEXT,
    duration_seconds REAL NOT NULL,
    created_at REAL NOT NULL,
    app_target TEXT,
    mode_used TEXT,
    mood TEXT,
    updated_at REAL NOT NULL
);
CREATE VIRTUAL TABLE IF NOT EXISTS recordings_fts USING fts5(
    transcript, raw_transcript,
    content='recordings', content_rowid='rowid'
);
CREATE TRIGGER IF NOT EXISTS recordings_ai AFTER INSERT ON recordings BEGIN
    INSERT INTO recordings_fts(rowid, transcript, raw_transcript)
    VALUES (new.rowid, new.transcript, new.raw_transcript);
END;
CREATE TRIGGER IF NOT EXISTS recordings_ad AFTER DELETE ON recordings BEGIN
    INSERT INTO recordings_fts(recordings_fts, rowid, transcript, raw_transcript)
    VALUES ('delete', old.rowid, old.transcript, old.raw_transcript);
END;
CREATE TRIGGER IF NOT EXISTS recordings_au AFTER UPDATE ON recordings BEGIN
    INSERT INTO recordings_fts(recordings_fts, rowid, transcript, raw_transcript)
    VALUES ('delete', old.rowid, old.transcript, old.raw_transcript);
    INSERT INTO recordings_fts(rowid, transcript, raw_transcript)
    VALUES (new.rowid, new.transcript, new.raw_transcript);
END;
CREATE TABLE IF NOT EXISTS modes (
    id TEXT PRIMARY KEY,
    name TEXT NOT NULL,
    template TEXT NOT NULL,
    weight TEXT NOT NULL,
    default_tone TEXT,
    scope TEXT NOT NULL DEFAULT 'user' -- only scope='user' rows are EVER written
);
CREATE TABLE IF NOT EXISTS app_mode_map (
    bundle_id TEXT PRIMARY KEY, -- one-default-per-app: STRUCTURAL invariant
    mode_id TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS flags (
    key TEXT PRIMARY KEY,
    value INTEGER NOT NULL DEFAULT 1
);
)SQL";

const char* const step5 = R"SQL(
CREATE TABLE IF NOT EXISTS chat_conversations (
    id TEXT PRIMARY KEY,
    title TEXT,
    created_at REAL NOT NULL,
    updated_at REAL NOT NULL
);
CREATE TABLE IF NOT EXISTS chat_messages (
    id TEXT PRIMARY KEY,
    conversation_id TEXT NOT NULL,
    role TEXT NOT NULL,
    content TEXT NOT NULL,
    created_at REAL NOT NULL
);
CREATE INDEX IF NOT EXISTS chat_messages_conversation_id_idx ON chat_messages(conversation_id);
DROP TRIGGER IF EXISTS recordings_ai;
DROP TRIGGER IF EXISTS recordings_ad;
DROP TRIGGER IF EXISTS recordings_au;
DROP TABLE IF EXISTS recordings_fts;
CREATE VIRTUAL TABLE recordings_fts USING fts5(
    transcript, raw_transcript, summary, notes,
    content='recordings', content_rowid='rowid'
);
CREATE TRIGGER recordings_ai AFTER INSERT ON recordings BEGIN
    INSERT INTO recordings_fts(rowid, transcript, raw_transcript, summary, notes)
    VALUES (new.rowid, new.transcript, new.raw_transcript,
            COALESCE(new.summary, ''), COALESCE(new.notes, ''));
END;
CREATE TRIGGER recordings_ad AFTER DELETE ON recordings BEGIN
    INSERT INTO recordings_fts(recordings_fts, rowid, transcript, raw_transcript, summary, notes)
    VALUES ('delete', old.rowid, old.transcript, old.raw_transcript,
            COALESCE(old.summary, ''), COALESCE(old.notes, ''));
END;
CREATE TRIGGER recordings_au AFTER UPDATE ON recordings BEGIN
    INSERT INTO recordings_fts(recordings_fts, rowid, transcript, raw_transcript, summary, notes)
    VALUES ('delete', old.rowid, old.transcript, old.raw_transcript,
            COALESCE(old.summary, ''), COALESCE(old.notes, ''));
    INSERT INTO recordings_fts(rowid, transcript, raw_transcript, summary, notes)
    VALUES (new.rowid, new.transcript, new.raw_transcript,
            COALESCE(new.summary, ''), COALESCE(new.notes, ''));
END;
)SQL";

const char* const step7 = R"SQL(
DROP TRIGGER IF EXISTS recordings_ai;
DROP TRIGGER IF EXISTS recordings_ad;
DROP TRIGGER IF EXISTS recordings_au;
DROP TABLE IF EXISTS recordings_fts;
CREATE VIRTUAL TABLE recordings_fts USING fts5(
    transcript, raw_transcript, summary, notes, title,
    content='recordings', content_rowid='rowid'
);
CREATE TRIGGER recordings_ai AFTER INSERT ON recordings BEGIN
    INSERT INTO recordings_fts(rowid, transcript, raw_transcript, summary, notes, title)
    VALUES (new.rowid, new.transcript, new.raw_transcript,
            COALESCE(new.summary, ''), COALESCE(new.notes, ''), COALESCE(new.title, ''));
END;
CREATE TRIGGER recordings_ad AFTER DELETE ON recordings BEGIN
    INSERT INTO recordings_fts(recordings_fts, rowid, transcript, raw_transcript, summary, notes, title)
    VALUES ('delete', old.rowid, old.transcript, old.raw_transcript,
            COALESCE(old.summary, ''), COALESCE(old.notes, ''), COALESCE(old.title, ''));
END;
CREATE TRIGGER recordings_au AFTER UPDATE ON recordings BEGIN
    INSERT INTO recordings_fts(recordings_fts, rowid, transcript, raw_transcript, summary, notes, title)
    VALUES ('delete', old.rowid, old.transcript, old.raw_transcript,
            COALESCE(old.summary, ''), COALESCE(old.notes, ''), COALESCE(old.title, ''));
    INSERT INTO recordings_fts(rowid, transcript, raw_transcript, summary, notes, title)
    VALUES (new.rowid, new.transcript, new.raw_transcript,
            COALESCE(new.summary, ''), COALESCE(new.notes, ''), COALESCE(new.title, ''));
END;
)SQL";

const char* const step8 = R"SQL(
CREATE TABLE IF NOT EXISTS chat_folders (
    id TEXT PRIMARY KEY,
    name TEXT NOT NULL,
    created_at REAL NOT NULL
);
ALTER TABLE chat_conversations ADD COLUMN folder_id TEXT;
)SQL";

const char* const step9 = R"SQL(
CREATE TABLE IF NOT EXISTS note_folders (
    id TEXT PRIMARY KEY,
    name TEXT NOT NULL,
    created_at REAL NOT NULL
);
ALTER TABLE recordings ADD COLUMN folder_id TEXT;
)SQL";

const char* const step10 = R"SQL(
CREATE TABLE IF NOT EXISTS ghost_identity (
    id INTEGER PRIMARY KEY CHECK (id = 1),
    name TEXT,
    adopted_at REAL NOT NULL,
    last_activity_at REAL NOT NULL,
    equipped_skin_id TEXT NOT NULL DEFAULT 'skin_common',
    baptism_skipped_at REAL,
    dormant INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS skins_owned (
    skin_id TEXT PRIMARY KEY,
    unlocked_at REAL NOT NULL,
    story_context TEXT
);
CREATE TABLE IF NOT EXISTS missions (
    m_id TEXT PRIMARY KEY,
    progress INTEGER NOT NULL DEFAULT 0,
    progress_meta TEXT,
    completed_at REAL,
    pinned INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS ceremonies_queue (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    cer_id TEXT NOT NULL,
    payload TEXT,
    created_at REAL NOT NULL,
    played_at REAL
);
CREATE TABLE IF NOT EXISTS events_local (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name TEXT NOT NULL,
    props TEXT,
    created_at REAL NOT NULL
);
)SQL";

const char* const step11 = R"SQL(
CREATE TABLE IF NOT EXISTS call_lenses (
    id TEXT PRIMARY KEY,
    name TEXT,
    instructions TEXT,
    playbook TEXT NOT NULL DEFAULT '',
    builtin INTEGER NOT NULL DEFAULT 0,
    created_at REAL
);
ALTER TABLE recordings ADD COLUMN lens_id TEXT;
ALTER TABLE recordings ADD COLUMN highlights TEXT;
)SQL";

const char* const step12 = R"SQL(
CREATE TABLE IF NOT EXISTS dictionary_entries (
    id TEXT PRIMARY KEY,
    wrong TEXT,
    right TEXT NOT NULL,
    kind TEXT NOT NULL DEFAULT 'vocab',
    source TEXT NOT NULL DEFAULT 'manual',
    times_seen INTEGER NOT NULL DEFAULT 0,
    times_applied INTEGER NOT NULL DEFAULT 0,
    starred INTEGER NOT NULL DEFAULT 0,
    rejected INTEGER NOT NULL DEFAULT 0,
    created_at REAL NOT NULL,
    last_used_at REAL
);
)SQL";

// Library sync: every synchronised table but the messages (which never change once written) gets
// the row's local change time, stamped by each local write, and the change time known to be at
// the backend (absent until the backend holds the row). Existing rows take the change time they
// had: a recording's or conversation's update time, a folder's creation, a dictionary entry's
// creation or later last use. A file written by an older build afterwards adds rows at change
// time 0, which the push still finds, since they are not known at the backend. The deletions made
// here wait in sync_tombstones until the backend has them. The full-text update trigger now fires
// only when an indexed column changes, so stamping and marking rows re-index nothing.
const char* const step15 = R"SQL(
DROP TRIGGER IF EXISTS recordings_au;
CREATE TRIGGER recordings_au AFTER UPDATE OF transcript, raw_transcript, summary, notes, title ON recordings BEGIN
    INSERT INTO recordings_fts(recordings_fts, rowid, transcript, raw_transcript, summary, notes, title)
    VALUES ('delete', old.rowid, old.transcript, old.raw_transcript,
            COALESCE(old.summary, ''), COALESCE(old.notes, ''), COALESCE(old.title, ''));
    INSERT INTO recordings_fts(rowid, transcript, raw_transcript, summary, notes, title)
    VALUES (new.rowid, new.transcript, new.raw_transcript,
            COALESCE(new.summary, ''), COALESCE(new.notes, ''), COALESCE(new.title, ''));
END;
ALTER TABLE recordings ADD COLUMN changed_at REAL NOT NULL DEFAULT 0;
ALTER TABLE recordings ADD COLUMN backend_changed_at REAL;
UPDATE recordings SET changed_at = updated_at;
ALTER TABLE chat_conversations ADD COLUMN changed_at REAL NOT NULL DEFAULT 0;
ALTER TABLE chat_conversations ADD COLUMN backend_changed_at REAL;
UPDATE chat_conversations SET changed_at = updated_at;
ALTER TABLE chat_folders ADD COLUMN changed_at REAL NOT NULL DEFAULT 0;
ALTER TABLE chat_folders ADD COLUMN backend_changed_at REAL;
UPDATE chat_folders SET changed_at = created_at;
ALTER TABLE note_folders ADD COLUMN changed_at REAL NOT NULL DEFAULT 0;
ALTER TABLE note_folders ADD COLUMN backend_changed_at REAL;
UPDATE note_folders SET changed_at = created_at;
ALTER TABLE dictionary_entries ADD COLUMN changed_at REAL NOT NULL DEFAULT 0;
ALTER TABLE dictionary_entries ADD COLUMN backend_changed_at REAL;
UPDATE dictionary_entries SET changed_at = MAX(created_at, COALESCE(last_used_at, created_at));
CREATE TABLE IF NOT EXISTS sync_tombstones (
    table_name TEXT NOT NULL,
    id TEXT NOT NULL,
    scope TEXT,
    deleted_at REAL NOT NULL,
    PRIMARY KEY (table_name, id)
);
)SQL";

// The notepad lists one folder's notes a page at a time, newest first: this index holds each
// folder's recordings by kind in the library's order (created_at, id), so such a page, its
// count and a note's position are read from the index without sorting.
const char* const folderPageIndex = R"SQL(
CREATE INDEX IF NOT EXISTS recordings_folder_id_kind_created_at_id_idx
    ON recordings(folder_id, kind, created_at, id) WHERE folder_id IS NOT NULL;
)SQL";

// The audio retention sweep reads only the recordings that still hold audio, oldest first;
// this partial index lets it find them without reading the whole table. It is ours alone, not
// a step of the versioned schema: made whenever it is missing, so the file's version is
// unchanged and a file without it is still a file of the latest version.
const char* const retentionIndex = R"SQL(
CREATE INDEX IF NOT EXISTS recordings_audio_created_at_idx ON recordings(created_at)
    WHERE audio_ref IS NOT NULL AND audio_ref != '';
)SQL";

// The indexes the store's reads need once the library holds years of recordings: each serves a
// listing's order (newest first, ties by id) or its filter, so that no read sorts or scans a
// whole table. Like the retention index they are ours alone, made whenever missing: the file's
// version is unchanged, and an older build writing the file keeps them up to date without
// knowing them.
const char* const queryIndexes = R"SQL(
CREATE INDEX IF NOT EXISTS recordings_created_at_id_idx ON recordings(created_at, id);
CREATE INDEX IF NOT EXISTS recordings_kind_created_at_id_idx ON recordings(kind, created_at, id);
CREATE INDEX IF NOT EXISTS recordings_updated_at_id_idx ON recordings(updated_at, id);
CREATE INDEX IF NOT EXISTS recordings_folder_id_idx ON recordings(folder_id) WHERE folder_id IS NOT NULL;
CREATE INDEX IF NOT EXISTS chat_conversations_updated_at_id_idx ON chat_conversations(updated_at, id);
CREATE INDEX IF NOT EXISTS chat_conversations_folder_id_updated_at_id_idx
    ON chat_conversations(folder_id, updated_at, id);
CREATE INDEX IF NOT EXISTS chat_messages_conversation_id_created_at_idx
    ON chat_messages(conversation_id, created_at);
CREATE INDEX IF NOT EXISTS chat_messages_created_at_id_idx ON chat_messages(created_at, id);
CREATE INDEX IF NOT EXISTS skins_owned_unlocked_at_idx ON skins_owned(unlocked_at, skin_id);
CREATE INDEX IF NOT EXISTS events_local_created_at_idx ON events_local(created_at);
CREATE INDEX IF NOT EXISTS events_local_name_created_at_idx ON events_local(name, created_at);
CREATE INDEX IF NOT EXISTS dictionary_entries_created_at_id_idx ON dictionary_entries(created_at, id);
CREATE INDEX IF NOT EXISTS recordings_unsent_idx ON recordings(changed_at, id)
    WHERE backend_changed_at IS NULL OR changed_at > backend_changed_at;
CREATE INDEX IF NOT EXISTS chat_conversations_unsent_idx ON chat_conversations(changed_at, id)
    WHERE backend_changed_at IS NULL OR changed_at > backend_changed_at;
CREATE INDEX IF NOT EXISTS chat_folders_unsent_idx ON chat_folders(changed_at, id)
    WHERE backend_changed_at IS NULL OR changed_at > backend_changed_at;
CREATE INDEX IF NOT EXISTS note_folders_unsent_idx ON note_folders(changed_at, id)
    WHERE backend_changed_at IS NULL OR changed_at > backend_changed_at;
CREATE INDEX IF NOT EXISTS dictionary_entries_unsent_idx ON dictionary_entries(changed_at, id)
    WHERE backend_changed_at IS NULL OR changed_at > backend_changed_at;
CREATE INDEX IF NOT EXISTS sync_tombstones_deleted_at_idx ON sync_tombstones(table_name, deleted_at, id);
)SQL";

// The word count of each recording's transcript, written by the store with every save, so the
// statistics never read a transcript. Existing rows start without one (NULL) and are counted in
// batches after opening (`SQLiteStore::countMissingWords`); a read counts a missing one itself.
// An older build that rewrites a transcript knows nothing of the column: the trigger then clears
// the count, which is counted again. (Our own save of a new transcript with the same count as
// before clears it too, which costs one recount and nothing else.)
const char* const wordCountStepSQL = R"SQL(
ALTER TABLE recordings ADD COLUMN word_count INTEGER;
CREATE TRIGGER IF NOT EXISTS recordings_word_count_au AFTER UPDATE OF transcript ON recordings
WHEN new.transcript IS NOT old.transcript AND new.word_count IS old.word_count BEGIN
    UPDATE recordings SET word_count = NULL WHERE rowid = new.rowid;
END;
)SQL";

// The rows still to be counted, found without reading the table; made whenever missing, like
// the read indexes.
const char* const uncountedIndex = R"SQL(
CREATE INDEX IF NOT EXISTS recordings_uncounted_idx ON recordings(id) WHERE word_count IS NULL;
)SQL";

// How many recordings of each kind the library holds, kept by triggers at every insert, delete
// and change of kind, so that the plain counts (the library's, the calls', the notes') read a
// row or three instead of a whole index. Ours alone, like the read indexes: made whenever
// missing and filled from the recordings in the same transaction; an older build writing the
// file keeps it true through the triggers without knowing them.
const char* const kindTallies = R"SQL(
CREATE TABLE recording_kind_tallies (kind TEXT PRIMARY KEY, tally INTEGER NOT NULL) WITHOUT ROWID;
INSERT INTO recording_kind_tallies (kind, tally) SELECT kind, count(*) FROM recordings GROUP BY kind;
CREATE TRIGGER recordings_tally_ai AFTER INSERT ON recordings BEGIN
    INSERT INTO recording_kind_tallies (kind, tally) VALUES (new.kind, 1)
    ON CONFLICT(kind) DO UPDATE SET tally = tally + 1;
END;
CREATE TRIGGER recordings_tally_ad AFTER DELETE ON recordings BEGIN
    UPDATE recording_kind_tallies SET tally = tally - 1 WHERE kind = old.kind;
END;
CREATE TRIGGER recordings_tally_au AFTER UPDATE OF kind ON recordings WHEN new.kind IS NOT old.kind BEGIN
    UPDATE recording_kind_tallies SET tally = tally - 1 WHERE kind = old.kind;
    INSERT INTO recording_kind_tallies (kind, tally) VALUES (new.kind, 1)
    ON CONFLICT(kind) DO UPDATE SET tally = tally + 1;
END;
)SQL";

const char* const step13 = R"SQL(
CREATE TABLE IF NOT EXISTS settings_kv (
    key TEXT PRIMARY KEY,
    value TEXT NOT NULL
);
)SQL";

void seedBuiltinLenses(sqlite3* db)
{
    for (const AppCore::CallLens& lens : AppCore::BuiltinCallLenses::all()) {
        SQLiteStatement statement(db,
            "INSERT OR IGNORE INTO call_lenses\n"
            "(id, name, instructions, playbook, builtin, created_at)\n"
            "VALUES (?, ?, ?, ?, 1, ?);");
        statement.bindText(1, lens.id);
        statement.bindText(2, lens.name);
        statement.bindText(3, lens.instructions);
        statement.bindText(4, lens.playbook);
        statement.bindDate(5, lens.createdAt);
        statement.run();
    }
}

} // namespace

int userVersion(sqlite3* db)
{
    sqlite3_stmt* statement = nullptr;
    int version = -1;
    if (sqlite3_prepare_v2(db, "PRAGMA user_version;", -1, &statement, nullptr) == SQLITE_OK
        && sqlite3_step(statement) == SQLITE_ROW)
        version = sqlite3_column_int(statement, 0);
    sqlite3_finalize(statement);
    return version;
}

void runStep(sqlite3* db, int number)
{
    switch (number) {
    case 1:
        execute(db, step1);
        return;
    case 2:
        execute(db, "ALTER TABLE recordings ADD COLUMN title TEXT;");
        return;
    case 3:
        execute(db, "ALTER TABLE recordings ADD COLUMN summary TEXT;");
        return;
    case 4:
        execute(db, "ALTER TABLE recordings ADD COLUMN notes TEXT;");
        return;
    case 5:
        execute(db, step5);
        execute(db, rebuildFullTextIndex);
        return;
    case 6:
        execute(db, "ALTER TABLE chat_messages ADD COLUMN sources TEXT;");
        return;
    case 7:
        execute(db, step7);
        execute(db, rebuildFullTextIndex);
        return;
    case 8:
        execute(db, step8);
        return;
    case 9:
        execute(db, step9);
        return;
    case 10:
        execute(db, step10);
        return;
    case 11:
        execute(db, step11);
        seedBuiltinLenses(db);
        return;
    case 12:
        execute(db, step12);
        return;
    case 13:
        execute(db, step13);
        return;
    case 14:
        execute(db, "ALTER TABLE recordings ADD COLUMN live_notes TEXT;");
        return;
    case 15:
        execute(db, step15);
        return;
    case folderPageIndexStep:
        execute(db, folderPageIndex);
        return;
    case wordCountStep:
        execute(db, wordCountStepSQL);
        return;
    default:
        throw StoreError::sql("no schema step " + std::to_string(number));
    }
}

void applyMigration(sqlite3* db, int number, int version, const std::function<void()>& body)
{
    if (version >= number)
        return;
    inTransaction(db, [&] {
        body();
        execute(db, "PRAGMA user_version = " + std::to_string(number) + ";");
    });
}

void migrate(sqlite3* db, int targetVersion, bool checkIndex)
{
    // Read once: every step compares against the version the file had when opened.
    const int version = userVersion(db);
    for (int number = 1; number <= latestVersion && number <= targetVersion; ++number)
        applyMigration(db, number, version, [db, number] { runStep(db, number); });
    if (targetVersion >= latestVersion) {
        execute(db, retentionIndex);
        execute(db, queryIndexes);
        execute(db, uncountedIndex);
        if (scalarInt64(db, "SELECT count(*) FROM sqlite_master WHERE name = 'recording_kind_tallies';") == 0)
            inTransaction(db, [db] { execute(db, kindTallies); });
        if (checkIndex)
            checkFullTextIndex(db);
    }
}

void checkFullTextIndex(sqlite3* db)
{
    const std::int64_t recordings = scalarInt64(db, "SELECT count(*) FROM recordings;");
    const std::int64_t documents = scalarInt64(db, "SELECT count(*) FROM recordings_fts_docsize;");
    if (recordings != documents)
        execute(db, rebuildFullTextIndex);
}

bool fullTextIndexReachesTheNewestRecording(sqlite3* db)
{
    return scalarInt64(db,
               "SELECT (SELECT max(rowid) FROM recordings) IS (SELECT max(id) FROM recordings_fts_docsize);")
        == 1;
}

} // namespace Store::Schema

namespace Store {

void SQLiteStore::migrate(IndexCheck indexCheck)
{
    Schema::migrate(connection(), Schema::latestVersion, indexCheck == IndexCheck::whileOpening);
}

void SQLiteStore::checkFullTextIndex()
{
    serial([&] { Schema::checkFullTextIndex(connection()); });
}

bool SQLiteStore::checkFullTextIndexEnd()
{
    return serial([&] {
        if (Schema::fullTextIndexReachesTheNewestRecording(connection()))
            return true;
        Schema::checkFullTextIndex(connection());
        return false;
    });
}

} // namespace Store

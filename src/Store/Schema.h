#pragma once

#include <functional>

struct sqlite3;

namespace Store::Schema {

// The step that gives every recording its stored word count.
inline constexpr int wordCountStep = 17;

// The schema version of a fully migrated file, kept in SQLite's user_version.
inline constexpr int latestVersion = wordCountStep;
// The step that adds the index of each note folder's recordings by kind and time.
inline constexpr int folderPageIndexStep = 16;

// The user version of the file; -1 when it cannot be read (every step then runs).
int userVersion(sqlite3* db);

// Runs the SQL of step `number` (1...latestVersion) on `db`, without a transaction of its own; throws
// `StoreError::sql` at the first failing statement.
void runStep(sqlite3* db, int number);

// Runs one step under the version protocol: nothing when `version` is not below `number`;
// otherwise `body` and "PRAGMA user_version = <number>;" between "BEGIN IMMEDIATE;" and
// "COMMIT;", rolled back and rethrown on failure.
void applyMigration(sqlite3* db, int number, int version, const std::function<void()>& body);

// Brings the file from its user version up to `targetVersion` (never down), one committed
// step at a time; a failing step stops the migration and is thrown. At `latestVersion` the
// retention index, the read indexes and the kept tallies of each kind are made when missing,
// and the full-text index check follows unless `checkIndex` is false.
void migrate(sqlite3* db, int targetVersion = latestVersion, bool checkIndex = true);

// Rebuilds the recordings' full-text index when it no longer holds one document per
// recording. Runs outside any transaction.
void checkFullTextIndex(sqlite3* db);
// Whether the full-text index's newest document is the newest recording's: two reads at the end
// of their indexes, whatever the size of the library. Rows written without the index (by another
// program, or a version before it) are nearly always the newest, and show here.
bool fullTextIndexReachesTheNewestRecording(sqlite3* db);

} // namespace Store::Schema

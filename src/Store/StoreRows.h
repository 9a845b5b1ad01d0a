#pragma once

// Row decoders, value texts and small statements shared by the table files of `SQLiteStore`
// (internal to the Store module). Everything here runs inside a body on the store's serial
// path and reports failures as `StoreError::sql`.

#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "Store/ChatRecords.h"
#include "Store/SQLiteStatement.h"
#include "Support/Date.h"

struct sqlite3;

namespace Store {

// Every row of `statement`, each turned into a value by `decode` (called with the statement
// on its current row), in row order.
template <class Decode> auto readRows(SQLiteStatement& statement, Decode&& decode)
{
    std::vector<std::decay_t<decltype(decode(statement))>> rows;
    while (statement.step())
        rows.push_back(decode(statement));
    return rows;
}

// A row of "id, conversation_id, role, content, created_at, sources". Any role text but
// "assistant" reads as user; sources that do not decode read as none.
ZibboMessage decodeMessageRow(const SQLiteStatement& row);

// A row of "id, title, folder_id, created_at, updated_at" of chat_conversations.
ChatConversation decodeConversationRow(const SQLiteStatement& row);

// Seconds since 1970 as the shortest decimal text that reads back to the same double, always
// with a digit after the point ("1767225600.0", "1767225600.123456"): the form of the change
// time stored under "library.meta.ghost_name.updated_at".
std::string secondsText(Support::Date date);

// Creates row 1 of ghost_identity with its defaults (adopted and last active at `now`) when it
// is missing; leaves an existing row as it is.
void seedIdentityRow(sqlite3* db, Support::Date now);

// Sets the value of one key of settings_kv, inserting the key when it is new.
void upsertSetting(sqlite3* db, const std::string& key, const std::string& value);

// ---- Library sync's change times and tombstones ----

// The local change time that a write made at `now` gives a row whose change time was `previous`:
// `now`, or a microsecond after `previous` when the clock has not passed it. Every local change is
// thus later than the version it changes, also one that came from a computer whose clock runs ahead.
Support::Date stampedChangeTime(Support::Date now, const std::optional<Support::Date>& previous);

// Column 0 of the first row of `statement` as a date, none without a row. The result set is read
// to its end, so a failure after the first row still surfaces.
std::optional<Support::Date> firstDate(SQLiteStatement& statement);

// The local change time of row `id` of `table` (a constant table name with a changed_at column);
// none when there is no such row.
std::optional<Support::Date> changedAtOf(sqlite3* db, const char* table, const std::string& id);

// One write of `sql` that takes the texts as parameters 1...n (an absent one as NULL) and, after
// them, the change time stamped over row `id` of `table` (see `stampedChangeTime`).
void runStamped(sqlite3* db, Support::Date now, const char* table, const std::string& id, const std::string& sql,
    std::initializer_list<std::optional<std::string>> texts);

// Queues the deletion of row `id` of the synchronised table `syncTable` ("recordings",
// "conversations", "messages", "folders" or "dictionary") until the backend has it; a deletion
// already queued for the id keeps the later time.
void queueTombstone(sqlite3* db, const char* syncTable, const std::string& id, const std::optional<std::string>& scope,
    Support::Date deletedAt);

// A local deletion of row `id` of `table`: when the row exists, its tombstone is queued under
// `syncTable` at the time stamped over the row, then the row goes. Inside a transaction.
void deleteQueued(sqlite3* db, Support::Date now, const char* table, const char* syncTable, const std::string& id,
    const std::optional<std::string>& scope = std::nullopt);

// One write of a folder row that also stamps it: `sql` takes the id, name, creation time and
// change time as parameters 1 to 4.
void runWithStampedFolder(sqlite3* db, const char* sql, const std::string& id, const std::string& name,
    Support::Date createdAt, Support::Date changedAt);

// Takes every row of `table` out of folder `folderID`, stamping each as a local change (the
// deletion of a folder made here).
void unfileStamped(sqlite3* db, Support::Date now, const char* table, const std::string& folderID);

} // namespace Store

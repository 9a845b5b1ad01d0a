#pragma once

// Row decoders, value texts and small statements shared by the table files of `SQLiteStore`
// (internal to the Store module). Everything here runs inside a body on the store's serial
// path and reports failures as `StoreError::sql`.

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

// One write of a folder row: `sql` takes the folder's id, name and creation time as
// parameters 1, 2 and 3 (the creates and upserts of note_folders and chat_folders).
void runWithFolder(
    sqlite3* db, const char* sql, const std::string& id, const std::string& name, Support::Date createdAt);

} // namespace Store

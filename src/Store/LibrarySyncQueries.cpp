// The queries of library sync: change feeds, single change times, upserts of remote rows,
// tombstones and the companion's name with its change time.

#include "Store/LibrarySyncQueries.h"

#include <algorithm>
#include <charconv>
#include <span>
#include <unordered_map>
#include <utility>

#include "AppCore/TurnRules.h"
#include "Store/SQLiteStore.h"
#include "Store/SettingsStore.h"
#include "Store/StoreRows.h"

namespace Store {

namespace {

using AppCore::Recording;

// The rows of a change feed: `sql` takes the cursor as parameter 1.
template <class Decode> auto rowsAfter(sqlite3* db, const std::string& sql, Support::Date cursor, Decode&& decode)
{
    SQLiteStatement statement(db, sql);
    statement.bindDate(1, cursor);
    return readRows(statement, std::forward<Decode>(decode));
}

// The whole text as a floating-point number; leading white space or any trailing character
// gives none.
std::optional<double> wholeNumber(std::string_view text)
{
    if (text.size() > 1 && text.front() == '+' && text[1] != '-' && text[1] != '+')
        text.remove_prefix(1);
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

} // namespace

std::vector<Recording> SQLiteStore::recordingsChangedSince(Support::Date cursor)
{
    return serial([&] {
        return rowsAfter(connection(),
            "SELECT " + recordingColumns()
                + " FROM recordings WHERE updated_at > ? "
                  "ORDER BY updated_at ASC, id ASC;",
            cursor, decodeRecordingRow);
    });
}

std::vector<ChatConversation> SQLiteStore::conversationsChangedSince(Support::Date cursor)
{
    return serial([&] {
        return rowsAfter(connection(),
            "SELECT id, title, folder_id, created_at, updated_at FROM "
            "chat_conversations WHERE updated_at > ? "
            "ORDER BY updated_at ASC, id ASC;",
            cursor, decodeConversationRow);
    });
}

std::vector<ZibboMessage> SQLiteStore::messagesCreatedSince(Support::Date cursor)
{
    return serial([&] {
        return rowsAfter(connection(),
            "SELECT id, conversation_id, role, content, created_at, sources FROM "
            "chat_messages WHERE created_at > ? "
            "ORDER BY created_at ASC, id ASC;",
            cursor, decodeMessageRow);
    });
}

namespace {

// The rows of a keyset feed: `sql` takes the time, the id and the limit as parameters 1 to 3.
template <class Decode>
auto rowsAfterKeyset(
    sqlite3* db, const std::string& sql, Support::Date time, const std::string& id, std::int64_t limit, Decode&& decode)
{
    SQLiteStatement statement(db, sql);
    statement.bindDate(1, time);
    statement.bindText(2, id);
    statement.bindInt64(3, limit);
    return readRows(statement, std::forward<Decode>(decode));
}

// The condition of the partial indexes of rows the backend does not have as they are.
#define UNSENT "(backend_changed_at IS NULL OR changed_at > backend_changed_at)"

const char* folderTable(const std::string& scope)
{
    return scope == "note" ? "note_folders" : "chat_folders";
}

// The table of `table` whose rows carry the change times; `scope` picks the folder table.
const char* rowTable(SyncTable table, const std::string& scope)
{
    switch (table) {
    case SyncTable::recordings:
        return "recordings";
    case SyncTable::conversations:
        return "chat_conversations";
    case SyncTable::messages:
        return "chat_messages";
    case SyncTable::folders:
        return folderTable(scope);
    case SyncTable::dictionary:
        break;
    }
    return "dictionary_entries";
}

std::optional<SyncTable> tableOfQueueName(std::string_view name)
{
    for (auto table : { SyncTable::recordings, SyncTable::conversations, SyncTable::messages, SyncTable::folders,
             SyncTable::dictionary })
        if (name == queueName(table))
            return table;
    return std::nullopt;
}

std::optional<Support::Date> later(const std::optional<Support::Date>& a, const std::optional<Support::Date>& b)
{
    if (!a || !b)
        return a ? a : b;
    return std::max(*a, *b);
}

std::optional<Support::Date> tombstoneTime(sqlite3* db, SyncTable table, const std::string& id)
{
    SQLiteStatement select(db, "SELECT deleted_at FROM sync_tombstones WHERE table_name = ? AND id = ? LIMIT 1;");
    select.bindText(1, queueName(table));
    select.bindText(2, id);
    return firstDate(select);
}

std::optional<Support::Date> localSyncTime(
    sqlite3* db, SyncTable table, const std::string& id, const std::string& scope)
{
    std::optional<Support::Date> rowTime;
    if (table == SyncTable::messages) {
        SQLiteStatement select(db, "SELECT created_at FROM chat_messages WHERE id = ? LIMIT 1;");
        select.bindText(1, id);
        rowTime = firstDate(select);
    } else {
        rowTime = changedAtOf(db, rowTable(table, scope), id);
    }
    return later(rowTime, tombstoneTime(db, table, id));
}

// Keys looked up together in one statement, each bound as a parameter of its own (well under
// SQLite's limit of parameters).
constexpr std::size_t keysPerLookup = 500;

template <class Body> void forEachKeyBatch(const std::vector<std::size_t>& positions, Body&& body)
{
    for (std::size_t from = 0; from < positions.size(); from += keysPerLookup)
        body(std::span<const std::size_t>(positions).subspan(from, std::min(keysPerLookup, positions.size() - from)));
}

// For the keys at `batch` (positions in `keys`), the time in `column` of the row of `table` with
// the key's id (and `queueTable` as its table name, for the tombstones), into `times` at the same
// positions. One statement reads them all, an index lookup per key, rather than a statement each;
// ids are primary keys, so each finds one row at most. A full batch's statement is kept in the
// cache; one of another size is prepared for this use alone, so the cache holds no statement per
// page size.
void readTimesByID(sqlite3* db, StatementCache& cache, const std::vector<SyncKey>& keys,
    std::span<const std::size_t> batch, const std::string& table, const std::string& column,
    const std::optional<std::string>& queueTable, std::vector<std::optional<Support::Date>>& times)
{
    if (batch.empty())
        return;
    std::string sql = "WITH wanted(n, id) AS (VALUES ";
    for (std::size_t i = 0; i < batch.size(); ++i)
        sql += (i > 0 ? ",(" : "(") + std::to_string(i) + ",?" + std::to_string(i + 2) + ")";
    sql += ") SELECT wanted.n, found." + column + " FROM wanted CROSS JOIN " + table
        + " AS found ON found.id = wanted.id" + (queueTable ? " AND found.table_name = ?1;" : ";");
    std::optional<SQLiteStatement> statement;
    if (batch.size() == keysPerLookup)
        statement.emplace(db, cache, sql);
    else
        statement.emplace(db, sql);
    if (queueTable)
        statement->bindText(1, *queueTable);
    for (std::size_t i = 0; i < batch.size(); ++i)
        statement->bindText(static_cast<int>(i + 2), keys[batch[i]].id);
    while (statement->step()) {
        const auto n = static_cast<std::size_t>(statement->int64(0));
        if (n < batch.size())
            times[batch[n]] = statement->date(1);
    }
}

} // namespace

const char* queueName(SyncTable table)
{
    switch (table) {
    case SyncTable::recordings:
        return "recordings";
    case SyncTable::conversations:
        return "conversations";
    case SyncTable::messages:
        return "messages";
    case SyncTable::folders:
        return "folders";
    case SyncTable::dictionary:
        break;
    }
    return "dictionary";
}

std::vector<SyncChange<Recording>> SQLiteStore::unsentRecordingsAfter(
    Support::Date time, const std::string& id, std::int64_t limit)
{
    return serial([&] {
        return rowsAfterKeyset(connection(),
            "SELECT " + recordingColumns()
                + ", changed_at FROM recordings WHERE " UNSENT " AND (changed_at, id) > (?, ?) "
                  "ORDER BY changed_at ASC, id ASC LIMIT ?;",
            time, id, limit, [](const SQLiteStatement& row) {
                return SyncChange<Recording> { decodeRecordingRow(row), row.date(18) };
            });
    });
}

std::vector<SyncChange<ChatConversation>> SQLiteStore::unsentConversationsAfter(
    Support::Date time, const std::string& id, std::int64_t limit)
{
    return serial([&] {
        return rowsAfterKeyset(connection(),
            "SELECT id, title, folder_id, created_at, updated_at, changed_at FROM chat_conversations "
            "WHERE " UNSENT " AND (changed_at, id) > (?, ?) ORDER BY changed_at ASC, id ASC LIMIT ?;",
            time, id, limit, [](const SQLiteStatement& row) {
                return SyncChange<ChatConversation> { decodeConversationRow(row), row.date(5) };
            });
    });
}

std::vector<SyncFolder> SQLiteStore::unsentFoldersAfter(Support::Date time, const std::string& id, std::int64_t limit)
{
    return serial([&] {
        return rowsAfterKeyset(connection(),
            "SELECT id, 'chat', name, created_at, changed_at FROM chat_folders "
            "WHERE " UNSENT " AND (changed_at, id) > (?1, ?2) "
            "UNION ALL SELECT id, 'note', name, created_at, changed_at FROM note_folders "
            "WHERE " UNSENT " AND (changed_at, id) > (?1, ?2) "
            "ORDER BY 5 ASC, 1 ASC LIMIT ?3;",
            time, id, limit, [](const SQLiteStatement& row) {
                return SyncFolder { row.text(0), row.text(1), row.text(2), row.date(3), row.date(4) };
            });
    });
}

std::vector<SyncChange<AppCore::DictionaryEntry>> SQLiteStore::unsentDictionaryEntriesAfter(
    Support::Date time, const std::string& id, std::int64_t limit)
{
    return serial([&] {
        SQLiteStatement statement(connection(),
            "SELECT id, wrong, right, kind, source, times_seen, times_applied, starred, rejected, created_at, "
            "last_used_at, changed_at FROM dictionary_entries WHERE " UNSENT " AND (changed_at, id) > (?, ?) "
            "ORDER BY changed_at ASC, id ASC LIMIT ?;");
        statement.bindDate(1, time);
        statement.bindText(2, id);
        statement.bindInt64(3, limit);
        std::vector<SyncChange<AppCore::DictionaryEntry>> rows;
        while (statement.step()) {
            using Entry = AppCore::DictionaryEntry;
            const auto kind = statement.text(3) == "replacement" ? Entry::Kind::replacement : Entry::Kind::vocab;
            const auto source = statement.text(4) == "correction" ? Entry::Source::correction : Entry::Source::manual;
            rows.push_back({ Entry(statement.text(0), statement.optionalText(1), statement.text(2), kind, source,
                                 statement.int64(5), statement.int64(6), statement.boolean(7), statement.boolean(8),
                                 statement.date(9), statement.optionalDate(10)),
                statement.date(11) });
        }
        return rows;
    });
}

#undef UNSENT

std::vector<ZibboMessage> SQLiteStore::messagesCreatedAfter(
    Support::Date time, const std::string& id, std::int64_t limit)
{
    return serial([&] {
        return rowsAfterKeyset(connection(),
            "SELECT id, conversation_id, role, content, created_at, sources FROM chat_messages "
            "WHERE (created_at, id) > (?, ?) ORDER BY created_at ASC, id ASC LIMIT ?;",
            time, id, limit, decodeMessageRow);
    });
}

void SQLiteStore::markSent(SyncTable table, const std::vector<SentChange>& rows)
{
    if (table == SyncTable::messages || rows.empty())
        return;
    serial([&] {
        transaction([&] {
            for (const auto& row : rows) {
                // The time sent is the row's own stored time as read, so "not changed since" is an
                // equal time; a later local write is at least a microsecond later.
                SQLiteStatement update(connection(),
                    std::string("UPDATE ") + rowTable(table, row.scope)
                        + " SET backend_changed_at = changed_at WHERE id = ?1 AND changed_at <= ?2;");
                update.bindText(1, row.id);
                update.bindDate(2, row.changedAt);
                update.run();
            }
        });
    });
}

std::optional<Support::Date> SQLiteStore::syncChangeTime(
    SyncTable table, const std::string& id, const std::string& scope)
{
    return serial([&] { return localSyncTime(connection(), table, id, scope); });
}

std::vector<std::optional<Support::Date>> SQLiteStore::syncChangeTimes(
    SyncTable table, const std::vector<SyncKey>& keys)
{
    return serial([&] {
        std::vector<std::optional<Support::Date>> times(keys.size());
        const std::string queueTable = queueName(table);
        bool queuedDeletions = false;
        {
            SQLiteStatement statement(
                connection(), statements(), "SELECT EXISTS (SELECT 1 FROM sync_tombstones WHERE table_name = ?);");
            statement.bindText(1, queueTable);
            queuedDeletions = statement.step() && statement.int64(0) != 0;
        }
        // A folder's key names its table by its scope.
        std::vector<std::size_t> noteFolders, others;
        for (std::size_t i = 0; i < keys.size(); ++i)
            (table == SyncTable::folders && keys[i].scope == "note" ? noteFolders : others).push_back(i);
        const std::string timeColumn = table == SyncTable::messages ? "created_at" : "changed_at";
        forEachKeyBatch(noteFolders, [&](std::span<const std::size_t> batch) {
            readTimesByID(connection(), statements(), keys, batch, folderTable("note"), timeColumn, std::nullopt, times);
        });
        forEachKeyBatch(others, [&](std::span<const std::size_t> batch) {
            readTimesByID(connection(), statements(), keys, batch, rowTable(table, {}), timeColumn, std::nullopt, times);
        });
        if (queuedDeletions) {
            std::vector<std::optional<Support::Date>> deletions(keys.size());
            std::vector<std::size_t> all(keys.size());
            for (std::size_t i = 0; i < keys.size(); ++i)
                all[i] = i;
            forEachKeyBatch(all, [&](std::span<const std::size_t> batch) {
                readTimesByID(connection(), statements(), keys, batch, "sync_tombstones", "deleted_at", queueTable, deletions);
            });
            for (std::size_t i = 0; i < keys.size(); ++i)
                times[i] = later(times[i], deletions[i]);
        }
        return times;
    });
}

std::vector<SyncTombstone> SQLiteStore::syncTombstones(SyncTable table, std::int64_t limit)
{
    return serial([&] {
        SQLiteStatement select(connection(),
            "SELECT table_name, id, scope, deleted_at FROM sync_tombstones WHERE table_name = ? "
            "ORDER BY deleted_at ASC, id ASC LIMIT ?;");
        select.bindText(1, queueName(table));
        select.bindInt64(2, limit);
        std::vector<SyncTombstone> tombstones;
        while (select.step())
            tombstones.push_back({ tableOfQueueName(select.text(0)).value_or(table), select.text(1),
                select.optionalText(2), select.date(3) });
        return tombstones;
    });
}

void SQLiteStore::removeSyncTombstone(const SyncTombstone& tombstone)
{
    serial([&] {
        SQLiteStatement remove(
            connection(), "DELETE FROM sync_tombstones WHERE table_name = ? AND id = ? AND deleted_at <= ?;");
        remove.bindText(1, queueName(tombstone.table));
        remove.bindText(2, tombstone.id);
        remove.bindDate(3, tombstone.deletedAt);
        remove.run();
    });
}

namespace {

// The ids as a JSON array of strings for `json_each`, each cut at its first NUL character as a
// bound text is, so that the array names exactly the rows a lookup by bound id would find. Bytes
// are passed through as they are: SQLite's JSON reader gives them back unchanged.
std::string idArray(const std::vector<SQLiteStore::RemoteRecording>& page)
{
    std::string text = "[";
    for (const auto& remote : page) {
        if (text.size() > 1)
            text += ',';
        text += '"';
        for (const char c : remote.recording.id) {
            if (c == '\0')
                break;
            if (c == '"' || c == '\\') {
                text += '\\';
                text += c;
            } else if (static_cast<unsigned char>(c) < 0x20) {
                static constexpr char hex[] = "0123456789abcdef";
                text += "\\u00";
                text += hex[(c >> 4) & 0xf];
                text += hex[c & 0xf];
            } else {
                text += c;
            }
        }
        text += '"';
    }
    text += ']';
    return text;
}

// What the pull compares a remote recording with: its local row's change time and audio
// reference, and a queued deletion of its id.
struct LocalRecordingState {
    std::optional<Support::Date> changedAt;
    std::optional<std::string> audioRef;
    std::optional<Support::Date> deletedAt;
};

} // namespace

void SQLiteStore::applyRemoteRecordingPage(
    const std::vector<RemoteRecording>& page, const std::string& key, const std::string& value)
{
    serial([&] {
        transaction([&] {
            // The whole page's local state in one query, by the page's positions; each id is found
            // through the primary keys of the recordings and of the deletion queue.
            std::vector<LocalRecordingState> before(page.size());
            if (!page.empty()) {
                SQLiteStatement statement(connection(), statements(),
                    "SELECT p.key, r.changed_at, r.audio_ref, t.deleted_at FROM json_each(?1) AS p "
                    "LEFT JOIN recordings AS r ON r.id = p.value "
                    "LEFT JOIN sync_tombstones AS t ON t.table_name = 'recordings' AND t.id = p.value;");
                statement.bindText(1, idArray(page));
                while (statement.step()) {
                    const auto position = statement.int64(0);
                    if (position < 0 || static_cast<std::size_t>(position) >= before.size())
                        continue;
                    before[static_cast<std::size_t>(position)]
                        = { statement.optionalDate(1), statement.optionalText(2), statement.optionalDate(3) };
                }
            }
            // A page that names an id twice compares its later row with what the earlier one wrote.
            std::unordered_map<std::string, LocalRecordingState> written;
            for (std::size_t position = 0; position < page.size(); ++position) {
                const auto& remote = page[position];
                const auto& incoming = remote.recording;
                const auto rewritten = written.find(incoming.id);
                auto& local = rewritten != written.end() ? rewritten->second : before[position];
                const auto localTime = later(local.changedAt, local.deletedAt);
                if (localTime && *localTime >= incoming.updatedAt)
                    continue;
                auto& state = written.try_emplace(incoming.id, local).first->second;
                if (remote.deleted) {
                    SQLiteStatement statement(connection(), statements(), "DELETE FROM recordings WHERE id = ?;");
                    statement.bindText(1, incoming.id);
                    statement.run();
                    state.changedAt.reset();
                    state.audioRef.reset();
                    continue;
                }
                auto stored = incoming;
                stored.audioRef = state.audioRef;
                state.changedAt = incoming.updatedAt;
                SQLiteStatement statement(connection(), statements(),
                    "INSERT INTO recordings (" + recordingColumns()
                        + ", changed_at, backend_changed_at, word_count) "
                          "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?11, ?11, ?19) "
                          "ON CONFLICT(id) DO UPDATE SET kind=excluded.kind, audio_ref=excluded.audio_ref, "
                          "transcript=excluded.transcript, raw_transcript=excluded.raw_transcript, "
                          "duration_seconds=excluded.duration_seconds, created_at=excluded.created_at, "
                          "app_target=excluded.app_target, mode_used=excluded.mode_used, "
                          "mood=excluded.mood, updated_at=excluded.updated_at, title=excluded.title, "
                          "summary=excluded.summary, notes=excluded.notes, folder_id=excluded.folder_id, "
                          "lens_id=excluded.lens_id, highlights=excluded.highlights, "
                          "live_notes=excluded.live_notes, changed_at=excluded.changed_at, "
                          "backend_changed_at=excluded.backend_changed_at, word_count=excluded.word_count;");
                bindRecording(statement, stored);
                statement.bindInt64(19, AppCore::TurnRules::wordCount(stored.transcript));
                statement.run();
            }
            if (!key.empty())
                upsertSetting(connection(), key, value);
        });
    });
    if (!page.empty())
        notifyRecordingsChanged();
}

void SQLiteStore::upsertConversation(const std::string& id, const std::optional<std::string>& title,
    const std::optional<std::string>& folderID, Support::Date createdAt, Support::Date updatedAt,
    Support::Date changedAt)
{
    serial([&] {
        SQLiteStatement statement(connection(),
            "INSERT INTO chat_conversations (id, title, folder_id, created_at, updated_at, changed_at, "
            "backend_changed_at) VALUES (?, ?, ?, ?, ?, ?6, ?6) ON CONFLICT(id) DO UPDATE SET title=excluded.title, "
            "folder_id=excluded.folder_id, created_at=excluded.created_at, "
            "updated_at=excluded.updated_at, changed_at=excluded.changed_at, "
            "backend_changed_at=excluded.backend_changed_at;");
        statement.bindText(1, id);
        statement.bindOptionalText(2, title);
        statement.bindOptionalText(3, folderID);
        statement.bindDate(4, createdAt);
        statement.bindDate(5, updatedAt);
        statement.bindDate(6, changedAt);
        statement.run();
    });
}

void SQLiteStore::upsertMessage(const std::string& id, const std::string& conversationID, const std::string& role,
    const std::string& content, Support::Date createdAt, const std::optional<std::string>& sources)
{
    serial([&] {
        SQLiteStatement statement(connection(),
            "INSERT INTO chat_messages (id, conversation_id, role, content, created_at, sources) "
            "VALUES (?, ?, ?, ?, ?, ?) ON CONFLICT(id) DO UPDATE SET "
            "conversation_id=excluded.conversation_id, role=excluded.role, "
            "content=excluded.content, created_at=excluded.created_at, sources=excluded.sources;");
        statement.bindText(1, id);
        statement.bindText(2, conversationID);
        statement.bindText(3, role);
        statement.bindText(4, content);
        statement.bindDate(5, createdAt);
        statement.bindOptionalText(6, sources);
        statement.run();
    });
}

void SQLiteStore::upsertChatFolder(
    const std::string& id, const std::string& name, Support::Date createdAt, Support::Date changedAt)
{
    serial([&] {
        runWithStampedFolder(connection(),
            "INSERT INTO chat_folders (id, name, created_at, changed_at, backend_changed_at) VALUES (?, ?, ?, ?4, ?4) "
            "ON CONFLICT(id) DO UPDATE SET name=excluded.name, created_at=excluded.created_at, "
            "changed_at=excluded.changed_at, backend_changed_at=excluded.backend_changed_at;",
            id, name, createdAt, changedAt);
    });
}

void SQLiteStore::upsertNoteFolder(
    const std::string& id, const std::string& name, Support::Date createdAt, Support::Date changedAt)
{
    serial([&] {
        runWithStampedFolder(connection(),
            "INSERT INTO note_folders (id, name, created_at, changed_at, backend_changed_at) VALUES (?, ?, ?, ?4, ?4) "
            "ON CONFLICT(id) DO UPDATE SET name=excluded.name, created_at=excluded.created_at, "
            "changed_at=excluded.changed_at, backend_changed_at=excluded.backend_changed_at;",
            id, name, createdAt, changedAt);
    });
}

void SQLiteStore::applyRemoteDeletion(SyncTable table, const std::string& id, const std::string& scope)
{
    serial([&] {
        transaction([&] {
            if (table == SyncTable::conversations)
                runWithText("DELETE FROM chat_messages WHERE conversation_id = ?;", id);
            if (table == SyncTable::folders) {
                // The other computer unfiled these rows too, and sends them; the folder goes here.
                runWithText(std::string("UPDATE ") + (scope == "note" ? "recordings" : "chat_conversations")
                        + " SET folder_id = NULL WHERE folder_id = ?;",
                    id);
            }
            runWithText(std::string("DELETE FROM ") + rowTable(table, scope) + " WHERE id = ?;", id);
        });
    });
    if (table == SyncTable::recordings || (table == SyncTable::folders && scope == "note"))
        notifyRecordingsChanged();
}

GhostNameForSync SQLiteStore::ghostNameForSync()
{
    return serial([&] {
        bool hasRow = false;
        std::optional<std::string> name;
        Support::Date adoptedAt;
        {
            SQLiteStatement statement(
                connection(), "SELECT name, adopted_at FROM ghost_identity WHERE id = 1 LIMIT 1;");
            if (statement.step()) {
                hasRow = true;
                name = statement.optionalText(0);
                adoptedAt = statement.date(1);
            }
        }
        std::optional<std::string> storedTime;
        {
            SQLiteStatement statement(connection(), "SELECT value FROM settings_kv WHERE key = ? LIMIT 1;");
            statement.bindText(1, SettingsKeys::ghostNameUpdatedAt);
            if (statement.step())
                storedTime = statement.optionalText(0);
        }

        GhostNameForSync result;
        result.ghostName = hasRow ? name : std::nullopt;
        if (auto seconds = storedTime ? wholeNumber(*storedTime) : std::nullopt)
            result.updatedAt = Support::Date::fromSecondsSince1970(*seconds);
        else if (result.ghostName)
            result.updatedAt = adoptedAt;
        else
            result.updatedAt = Support::Date::fromSecondsSince1970(0);
        return result;
    });
}

void SQLiteStore::applyRemoteGhostName(const std::optional<std::string>& name, Support::Date updatedAt)
{
    serial([&] {
        transaction([&] {
            seedIdentityRow(connection(), clock->now());
            {
                SQLiteStatement statement(connection(), "UPDATE ghost_identity SET name = ? WHERE id = 1;");
                statement.bindOptionalText(1, name);
                statement.run();
            }
            upsertSetting(connection(), SettingsKeys::ghostNameUpdatedAt, secondsText(updatedAt));
        });
    });
}

} // namespace Store

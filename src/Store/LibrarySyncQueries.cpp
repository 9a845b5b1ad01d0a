// The queries of library sync: change feeds, single change times, upserts of remote rows,
// tombstones and the companion's name with its change time.

#include "Store/LibrarySyncQueries.h"

#include <charconv>
#include <utility>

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

// Column 0 of the first row of `sql`, which takes `id` as parameter 1, as a date. The result
// set is read to its end, so a failure after the first row still surfaces.
std::optional<Support::Date> firstDateFor(sqlite3* db, const std::string& sql, const std::string& id)
{
    SQLiteStatement statement(db, sql);
    statement.bindText(1, id);
    std::optional<Support::Date> date;
    while (statement.step()) {
        if (!date)
            date = statement.date(0);
    }
    return date;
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

} // namespace

std::vector<Recording> SQLiteStore::recordingsChangedAfter(
    Support::Date time, const std::string& id, std::int64_t limit)
{
    return serial([&] {
        return rowsAfterKeyset(connection(),
            "SELECT " + recordingColumns()
                + " FROM recordings WHERE (updated_at, id) > (?, ?) "
                  "ORDER BY updated_at ASC, id ASC LIMIT ?;",
            time, id, limit, decodeRecordingRow);
    });
}

std::vector<ChatConversation> SQLiteStore::conversationsChangedAfter(
    Support::Date time, const std::string& id, std::int64_t limit)
{
    return serial([&] {
        return rowsAfterKeyset(connection(),
            "SELECT id, title, folder_id, created_at, updated_at FROM chat_conversations "
            "WHERE (updated_at, id) > (?, ?) ORDER BY updated_at ASC, id ASC LIMIT ?;",
            time, id, limit, decodeConversationRow);
    });
}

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

void SQLiteStore::applyRemoteRecordingPage(
    const std::vector<RemoteRecording>& page, const std::string& key, const std::string& value)
{
    serial([&] {
        transaction([&] {
            for (const auto& remote : page) {
                const auto& incoming = remote.recording;
                std::optional<Support::Date> localTime;
                std::optional<std::string> audioRef;
                {
                    SQLiteStatement statement(connection(), statements(),
                        "SELECT updated_at, audio_ref FROM recordings WHERE id = ? LIMIT 1;");
                    statement.bindText(1, incoming.id);
                    if (statement.step()) {
                        localTime = statement.date(0);
                        audioRef = statement.optionalText(1);
                    }
                }
                if (localTime && *localTime >= incoming.updatedAt)
                    continue;
                if (remote.deleted) {
                    SQLiteStatement statement(connection(), statements(), "DELETE FROM recordings WHERE id = ?;");
                    statement.bindText(1, incoming.id);
                    statement.run();
                    continue;
                }
                auto stored = incoming;
                stored.audioRef = audioRef;
                SQLiteStatement statement(connection(), statements(),
                    "INSERT INTO recordings (" + recordingColumns()
                        + ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
                          "ON CONFLICT(id) DO UPDATE SET kind=excluded.kind, audio_ref=excluded.audio_ref, "
                          "transcript=excluded.transcript, raw_transcript=excluded.raw_transcript, "
                          "duration_seconds=excluded.duration_seconds, created_at=excluded.created_at, "
                          "app_target=excluded.app_target, mode_used=excluded.mode_used, "
                          "mood=excluded.mood, updated_at=excluded.updated_at, title=excluded.title, "
                          "summary=excluded.summary, notes=excluded.notes, folder_id=excluded.folder_id, "
                          "lens_id=excluded.lens_id, highlights=excluded.highlights, "
                          "live_notes=excluded.live_notes;");
                bindRecording(statement, stored);
                statement.run();
            }
            upsertSetting(connection(), key, value);
        });
    });
}

std::optional<Support::Date> SQLiteStore::conversationUpdatedAt(const std::string& id)
{
    return serial([&] {
        return firstDateFor(connection(), "SELECT updated_at FROM chat_conversations WHERE id = ? LIMIT 1;", id);
    });
}

std::optional<Support::Date> SQLiteStore::messageCreatedAt(const std::string& id)
{
    return serial(
        [&] { return firstDateFor(connection(), "SELECT created_at FROM chat_messages WHERE id = ? LIMIT 1;", id); });
}

void SQLiteStore::upsertConversation(const std::string& id, const std::optional<std::string>& title,
    const std::optional<std::string>& folderID, Support::Date createdAt, Support::Date updatedAt)
{
    serial([&] {
        SQLiteStatement statement(connection(),
            "INSERT INTO chat_conversations (id, title, folder_id, created_at, updated_at) "
            "VALUES (?, ?, ?, ?, ?) ON CONFLICT(id) DO UPDATE SET title=excluded.title, "
            "folder_id=excluded.folder_id, created_at=excluded.created_at, "
            "updated_at=excluded.updated_at;");
        statement.bindText(1, id);
        statement.bindOptionalText(2, title);
        statement.bindOptionalText(3, folderID);
        statement.bindDate(4, createdAt);
        statement.bindDate(5, updatedAt);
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

void SQLiteStore::upsertChatFolder(const std::string& id, const std::string& name, Support::Date createdAt)
{
    serial([&] {
        runWithFolder(connection(),
            "INSERT INTO chat_folders (id, name, created_at) VALUES (?, ?, ?) "
            "ON CONFLICT(id) DO UPDATE SET name=excluded.name, "
            "created_at=excluded.created_at;",
            id, name, createdAt);
    });
}

void SQLiteStore::upsertNoteFolder(const std::string& id, const std::string& name, Support::Date createdAt)
{
    serial([&] {
        runWithFolder(connection(),
            "INSERT INTO note_folders (id, name, created_at) VALUES (?, ?, ?) "
            "ON CONFLICT(id) DO UPDATE SET name=excluded.name, "
            "created_at=excluded.created_at;",
            id, name, createdAt);
    });
}

void SQLiteStore::deleteMessage(const std::string& id)
{
    serial([&] { runWithText("DELETE FROM chat_messages WHERE id = ?;", id); });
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
            seedIdentityRow(connection(), Support::Date::now());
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

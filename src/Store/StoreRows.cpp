#include "Store/StoreRows.h"

#include <fmt/format.h>

namespace Store {

ZibboMessage decodeMessageRow(const SQLiteStatement& row)
{
    ZibboMessage message;
    message.id = row.text(0);
    message.conversationID = row.text(1);
    message.role = row.text(2) == "assistant" ? ZibboMessage::Role::assistant : ZibboMessage::Role::user;
    message.content = row.text(3);
    message.createdAt = row.date(4);
    message.sources = ZibboSource::decodeList(row.optionalText(5));
    return message;
}

ChatConversation decodeConversationRow(const SQLiteStatement& row)
{
    return ChatConversation { row.text(0), row.optionalText(1), row.optionalText(2), row.date(3), row.date(4) };
}

std::string secondsText(Support::Date date)
{
    auto text = fmt::format("{}", date.secondsSince1970());
    if (text.find_first_of(".eEn") == std::string::npos)
        text += ".0";
    return text;
}

void seedIdentityRow(sqlite3* db, Support::Date now)
{
    SQLiteStatement seed(
        db, "INSERT OR IGNORE INTO ghost_identity (id, adopted_at, last_activity_at) VALUES (1, ?, ?);");
    seed.bindDate(1, now);
    seed.bindDate(2, now);
    seed.run();
}

void upsertSetting(sqlite3* db, const std::string& key, const std::string& value)
{
    SQLiteStatement upsert(db,
        "INSERT INTO settings_kv (key, value) VALUES (?, ?) "
        "ON CONFLICT(key) DO UPDATE SET value = excluded.value;");
    upsert.bindText(1, key);
    upsert.bindText(2, value);
    upsert.run();
}

Support::Date stampedChangeTime(Support::Date now, const std::optional<Support::Date>& previous)
{
    if (previous && *previous >= now)
        return Support::Date::fromMicrosecondsSince1970(previous->microsecondsSince1970() + 1);
    return now;
}

std::optional<Support::Date> firstDate(SQLiteStatement& statement)
{
    std::optional<Support::Date> date;
    while (statement.step()) {
        if (!date)
            date = statement.date(0);
    }
    return date;
}

std::optional<Support::Date> changedAtOf(sqlite3* db, const char* table, const std::string& id)
{
    SQLiteStatement select(db, std::string("SELECT changed_at FROM ") + table + " WHERE id = ? LIMIT 1;");
    select.bindText(1, id);
    return firstDate(select);
}

void runStamped(sqlite3* db, Support::Date now, const char* table, const std::string& id, const std::string& sql,
    std::initializer_list<std::optional<std::string>> texts)
{
    const auto stamp = stampedChangeTime(now, changedAtOf(db, table, id));
    SQLiteStatement statement(db, sql);
    int position = 1;
    for (const auto& text : texts)
        statement.bindOptionalText(position++, text);
    statement.bindDate(position, stamp);
    statement.run();
}

void queueTombstone(sqlite3* db, const char* syncTable, const std::string& id, const std::optional<std::string>& scope,
    Support::Date deletedAt)
{
    SQLiteStatement insert(db,
        "INSERT INTO sync_tombstones (table_name, id, scope, deleted_at) VALUES (?, ?, ?, ?) "
        "ON CONFLICT(table_name, id) DO UPDATE SET scope = excluded.scope, "
        "deleted_at = MAX(deleted_at, excluded.deleted_at);");
    insert.bindText(1, syncTable);
    insert.bindText(2, id);
    insert.bindOptionalText(3, scope);
    insert.bindDate(4, deletedAt);
    insert.run();
}

void deleteQueued(sqlite3* db, Support::Date now, const char* table, const char* syncTable, const std::string& id,
    const std::optional<std::string>& scope)
{
    if (const auto previous = changedAtOf(db, table, id))
        queueTombstone(db, syncTable, id, scope, stampedChangeTime(now, previous));
    SQLiteStatement remove(db, std::string("DELETE FROM ") + table + " WHERE id = ?;");
    remove.bindText(1, id);
    remove.run();
}

void runWithStampedFolder(sqlite3* db, const char* sql, const std::string& id, const std::string& name,
    Support::Date createdAt, Support::Date changedAt)
{
    SQLiteStatement statement(db, sql);
    statement.bindText(1, id);
    statement.bindText(2, name);
    statement.bindDate(3, createdAt);
    statement.bindDate(4, changedAt);
    statement.run();
}

void unfileStamped(sqlite3* db, Support::Date now, const char* table, const std::string& folderID)
{
    std::vector<std::pair<std::string, Support::Date>> filed;
    {
        SQLiteStatement select(db, std::string("SELECT id, changed_at FROM ") + table + " WHERE folder_id = ?;");
        select.bindText(1, folderID);
        while (select.step())
            filed.emplace_back(select.text(0), select.date(1));
    }
    SQLiteStatement update(db, std::string("UPDATE ") + table + " SET folder_id = NULL, changed_at = ? WHERE id = ?;");
    for (const auto& [id, previous] : filed) {
        update.bindDate(1, stampedChangeTime(now, previous));
        update.bindText(2, id);
        update.run();
        update.reset();
    }
}

} // namespace Store

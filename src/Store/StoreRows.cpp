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

void runWithFolder(
    sqlite3* db, const char* sql, const std::string& id, const std::string& name, Support::Date createdAt)
{
    SQLiteStatement statement(db, sql);
    statement.bindText(1, id);
    statement.bindText(2, name);
    statement.bindDate(3, createdAt);
    statement.run();
}

} // namespace Store

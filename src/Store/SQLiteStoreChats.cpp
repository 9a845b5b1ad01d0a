// ChatStoring over the tables chat_conversations, chat_messages and chat_folders.

#include <sqlite3.h>

#include <variant>

#include "Store/SQLiteStore.h"
#include "Store/StoreRows.h"

namespace Store {

ChatConversation SQLiteStore::createConversation(const std::string& id, Support::Date createdAt)
{
    return serial([&] {
        SQLiteStatement insert(connection(),
            "INSERT INTO chat_conversations (id, title, created_at, updated_at, changed_at) "
            "VALUES (?, NULL, ?, ?, ?);");
        insert.bindText(1, id);
        insert.bindDate(2, createdAt);
        insert.bindDate(3, createdAt);
        insert.bindDate(4, clock->now());
        insert.run();
        return ChatConversation { id, std::nullopt, std::nullopt, createdAt, createdAt };
    });
}

std::vector<ChatConversation> SQLiteStore::conversations()
{
    return serial([&] {
        SQLiteStatement select(connection(),
            "SELECT id, title, folder_id, created_at, updated_at "
            "FROM chat_conversations ORDER BY updated_at DESC;");
        return readRows(select, decodeConversationRow);
    });
}

std::optional<ChatConversation> SQLiteStore::conversation(const std::string& id)
{
    return serial([&]() -> std::optional<ChatConversation> {
        SQLiteStatement select(connection(),
            "SELECT id, title, folder_id, created_at, updated_at FROM chat_conversations WHERE id = ?;");
        select.bindText(1, id);
        auto rows = readRows(select, decodeConversationRow);
        if (rows.empty())
            return std::nullopt;
        return std::move(rows.front());
    });
}

namespace {

// The filter's conditions over chat_conversations and their values, in order.
struct ConversationConditions {
    std::string sql;
    std::vector<std::variant<std::string, Support::Date>> values;
};

ConversationConditions conversationConditions(const ConversationFilter& filter, const std::optional<ChatPageCursor>& after)
{
    ConversationConditions conditions;
    const char* joint = " WHERE ";
    const auto add = [&](const char* condition) {
        conditions.sql += joint;
        conditions.sql += condition;
        joint = " AND ";
    };
    if (filter.folderID) {
        add("folder_id = ?");
        conditions.values.emplace_back(*filter.folderID);
    }
    if (filter.earliest) {
        add("updated_at >= ?");
        conditions.values.emplace_back(*filter.earliest);
    }
    // With both a cursor and a latest time only the tighter of the two bounds the read, so that
    // the index range starts where the page does.
    const bool cursorIsTighter = after && (!filter.latest || after->date <= *filter.latest);
    if (filter.latest && !cursorIsTighter) {
        add("updated_at <= ?");
        conditions.values.emplace_back(*filter.latest);
    }
    if (after && cursorIsTighter) {
        add("(updated_at, id) < (?, ?)");
        conditions.values.emplace_back(after->date);
        conditions.values.emplace_back(after->id);
    }
    return conditions;
}

void bindConditions(SQLiteStatement& statement, const ConversationConditions& conditions)
{
    int position = 1;
    for (const auto& value : conditions.values) {
        if (const auto* text = std::get_if<std::string>(&value))
            statement.bindText(position++, *text);
        else
            statement.bindDate(position++, std::get<Support::Date>(value));
    }
}

} // namespace

std::vector<ChatConversation> SQLiteStore::conversationPage(const ConversationPageRequest& request)
{
    return serial([&] {
        // The order and the cursor follow (updated_at, id), which the indexes on (updated_at, id)
        // and (folder_id, updated_at, id) hold: a page reads only its own rows.
        const auto conditions = conversationConditions(request.filter, request.after);
        SQLiteStatement select(connection(), statements(),
            "SELECT id, title, folder_id, created_at, updated_at FROM chat_conversations" + conditions.sql
                + "\nORDER BY updated_at DESC, id DESC LIMIT ?;");
        bindConditions(select, conditions);
        select.bindInt64(static_cast<int>(conditions.values.size()) + 1, request.limit);
        return readRows(select, decodeConversationRow);
    });
}

std::int64_t SQLiteStore::conversationCount(const ConversationFilter& filter)
{
    return serial([&] {
        const auto conditions = conversationConditions(filter, std::nullopt);
        SQLiteStatement select(
            connection(), statements(), "SELECT count(*) FROM chat_conversations" + conditions.sql + ";");
        bindConditions(select, conditions);
        return select.step() ? select.int64(0) : std::int64_t(0);
    });
}

std::vector<ZibboMessage> SQLiteStore::messagePage(
    const std::string& conversationID, const std::optional<ChatPageCursor>& before, std::int64_t limit)
{
    return serial([&] {
        std::string sql = "SELECT id, conversation_id, role, content, created_at, sources FROM chat_messages "
                          "WHERE conversation_id = ?";
        // Messages of one time keep the order they were stored in (a question before its answer).
        if (before)
            sql += " AND (created_at, rowid) < (?, (SELECT rowid FROM chat_messages WHERE id = ?))";
        sql += "\nORDER BY created_at DESC, rowid DESC LIMIT ?;";
        SQLiteStatement select(connection(), statements(), sql);
        int position = 1;
        select.bindText(position++, conversationID);
        if (before) {
            select.bindDate(position++, before->date);
            select.bindText(position++, before->id);
        }
        select.bindInt64(position, limit);
        auto newestFirst = readRows(select, decodeMessageRow);
        return std::vector<ZibboMessage>(newestFirst.rbegin(), newestFirst.rend());
    });
}

void SQLiteStore::renameConversation(const std::string& id, const std::string& title)
{
    serial([&] {
        runStamped(connection(), clock->now(), "chat_conversations", id,
            "UPDATE chat_conversations SET title = ?1, changed_at = ?3 WHERE id = ?2;", { title, id });
    });
}

void SQLiteStore::deleteConversation(const std::string& id)
{
    serial([&] {
        transaction([&] {
            const auto now = clock->now();
            {
                // Each message gets a tombstone of its own, so that no other computer keeps it.
                SQLiteStatement select(
                    connection(), "SELECT id, created_at FROM chat_messages WHERE conversation_id = ?;");
                select.bindText(1, id);
                while (select.step())
                    queueTombstone(
                        connection(), "messages", select.text(0), std::nullopt, stampedChangeTime(now, select.date(1)));
            }
            runWithText("DELETE FROM chat_messages WHERE conversation_id = ?;", id);
            deleteQueued(connection(), now, "chat_conversations", "conversations", id);
        });
    });
}

void SQLiteStore::appendMessage(const ZibboMessage& message)
{
    serial([&] {
        transaction([&] {
            {
                SQLiteStatement insert(connection(), statements(),
                    "INSERT INTO chat_messages (id, conversation_id, role, content, "
                    "created_at, sources) VALUES (?, ?, ?, ?, ?, ?);");
                insert.bindText(1, message.id);
                insert.bindText(2, message.conversationID);
                insert.bindText(3, std::string(toString(message.role)));
                insert.bindText(4, message.content);
                insert.bindDate(5, message.createdAt);
                insert.bindOptionalText(6, ZibboSource::encodeList(message.sources));
                insert.run();
            }
            // Unconditional: the conversation takes the message's time even when it is earlier.
            const auto changedAt = stampedChangeTime(
                clock->now(), changedAtOf(connection(), "chat_conversations", message.conversationID));
            SQLiteStatement update(connection(), statements(),
                "UPDATE chat_conversations SET updated_at = ?, changed_at = ? WHERE id = ?;");
            update.bindDate(1, message.createdAt);
            update.bindDate(2, changedAt);
            update.bindText(3, message.conversationID);
            update.run();
        });
    });
}

std::vector<ZibboMessage> SQLiteStore::messages(const std::string& conversationID)
{
    return serial([&] {
        SQLiteStatement select(connection(), statements(),
            "SELECT id, conversation_id, role, content, created_at, sources "
            "FROM chat_messages WHERE conversation_id = ? ORDER BY created_at ASC;");
        select.bindText(1, conversationID);
        return readRows(select, decodeMessageRow);
    });
}

std::vector<ChatFolder> SQLiteStore::chatFolders()
{
    return serial([&] {
        SQLiteStatement select(connection(), "SELECT id, name, created_at FROM chat_folders ORDER BY created_at ASC;");
        std::vector<ChatFolder> folders;
        while (select.step())
            folders.push_back({ select.text(0), select.text(1), select.date(2) });
        return folders;
    });
}

ChatFolder SQLiteStore::createChatFolder(const std::string& id, const std::string& name, Support::Date createdAt)
{
    return serial([&] {
        runWithStampedFolder(connection(),
            "INSERT INTO chat_folders (id, name, created_at, changed_at) VALUES (?, ?, ?, ?);", id, name, createdAt,
            clock->now());
        return ChatFolder { id, name, createdAt };
    });
}

void SQLiteStore::renameChatFolder(const std::string& id, const std::string& name)
{
    serial([&] {
        runStamped(connection(), clock->now(), "chat_folders", id,
            "UPDATE chat_folders SET name = ?1, changed_at = ?3 WHERE id = ?2;", { name, id });
    });
}

void SQLiteStore::deleteChatFolder(const std::string& id)
{
    serial([&] {
        transaction([&] {
            const auto now = clock->now();
            unfileStamped(connection(), now, "chat_conversations", id);
            deleteQueued(connection(), now, "chat_folders", "folders", id, std::string("chat"));
        });
    });
}

void SQLiteStore::moveConversation(const std::string& id, const std::optional<std::string>& folderID)
{
    serial([&] {
        runStamped(connection(), clock->now(), "chat_conversations", id,
            "UPDATE chat_conversations SET folder_id = ?1, changed_at = ?3 WHERE id = ?2;", { folderID, id });
    });
}

} // namespace Store

// ChatStoring over the tables chat_conversations, chat_messages and chat_folders.

#include <sqlite3.h>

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
                SQLiteStatement insert(connection(),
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
            SQLiteStatement update(
                connection(), "UPDATE chat_conversations SET updated_at = ?, changed_at = ? WHERE id = ?;");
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
        SQLiteStatement select(connection(),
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

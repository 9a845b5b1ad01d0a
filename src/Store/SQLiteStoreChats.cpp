// ChatStoring over the tables chat_conversations, chat_messages and chat_folders.

#include <sqlite3.h>

#include "Store/SQLiteStore.h"
#include "Store/StoreRows.h"

namespace Store {

ChatConversation SQLiteStore::createConversation(const std::string& id, Support::Date createdAt)
{
    return serial([&] {
        SQLiteStatement insert(connection(),
            "INSERT INTO chat_conversations (id, title, created_at, updated_at) "
            "VALUES (?, NULL, ?, ?);");
        insert.bindText(1, id);
        insert.bindDate(2, createdAt);
        insert.bindDate(3, createdAt);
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

void SQLiteStore::renameConversation(const std::string& id, const std::string& title)
{
    serial([&] { runWithTwoTexts("UPDATE chat_conversations SET title = ? WHERE id = ?;", title, id); });
}

void SQLiteStore::deleteConversation(const std::string& id)
{
    serial([&] {
        runPairInTransaction(
            "DELETE FROM chat_messages WHERE conversation_id = ?;", "DELETE FROM chat_conversations WHERE id = ?;", id);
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
            SQLiteStatement update(connection(), "UPDATE chat_conversations SET updated_at = ? WHERE id = ?;");
            update.bindDate(1, message.createdAt);
            update.bindText(2, message.conversationID);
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
        runWithFolder(
            connection(), "INSERT INTO chat_folders (id, name, created_at) VALUES (?, ?, ?);", id, name, createdAt);
        return ChatFolder { id, name, createdAt };
    });
}

void SQLiteStore::renameChatFolder(const std::string& id, const std::string& name)
{
    serial([&] { runWithTwoTexts("UPDATE chat_folders SET name = ? WHERE id = ?;", name, id); });
}

void SQLiteStore::deleteChatFolder(const std::string& id)
{
    serial([&] {
        runPairInTransaction("UPDATE chat_conversations SET folder_id = NULL WHERE folder_id = ?;",
            "DELETE FROM chat_folders WHERE id = ?;", id);
    });
}

void SQLiteStore::moveConversation(const std::string& id, const std::optional<std::string>& folderID)
{
    serial([&] { runWithTwoTexts("UPDATE chat_conversations SET folder_id = ? WHERE id = ?;", folderID, id); });
}

} // namespace Store

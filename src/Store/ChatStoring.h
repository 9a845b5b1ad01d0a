#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <Store/ChatRecords.h>
#include <Support/Date.h>

namespace Store {

// Where a page of conversations or messages continues: after (for conversations, going back in
// time) or before (for messages) the row with this time and id.
struct ChatPageCursor {
    Support::Date date;
    std::string id;

    bool operator==(const ChatPageCursor&) const = default;
};

// Which conversations a page or a count takes.
struct ConversationFilter {
    // Only the conversations filed in this folder; every conversation when absent.
    std::optional<std::string> folderID;
    // Inclusive bounds of the last update; unbounded when absent.
    std::optional<Support::Date> earliest;
    std::optional<Support::Date> latest;

    bool operator==(const ConversationFilter&) const = default;
};

// One page of conversations, the most recently updated first; conversations updated at the same
// time come in descending order of their ids, so that paging by cursor skips and repeats nothing.
struct ConversationPageRequest {
    ConversationFilter filter;
    // The last conversation of the previous page; the first page when absent.
    std::optional<ChatPageCursor> after;
    // At most this many; zero gives none, a negative limit no limit at all.
    std::int64_t limit = 50;

    bool operator==(const ConversationPageRequest&) const = default;
};

// The assistant's conversations, their messages and the chat folders. Every operation is
// synchronous and throws the implementation's error on failure. Nothing checks that a message's
// conversation or a conversation's folder exists; the operations keep them consistent.
class ChatStoring {
public:
    virtual ~ChatStoring() = default;

    // A new conversation with no title, no folder and both times `createdAt`. The id must not be
    // in use (the database refuses it; the memory store replaces).
    virtual ChatConversation createConversation(const std::string& id, Support::Date createdAt) = 0;
    // The most recently updated first.
    virtual std::vector<ChatConversation> conversations() = 0;
    // One conversation by its id; none when it is not stored.
    virtual std::optional<ChatConversation> conversation(const std::string& id) = 0;
    // A page of the conversations the filter takes (see ConversationPageRequest).
    virtual std::vector<ChatConversation> conversationPage(const ConversationPageRequest& request) = 0;
    // How many conversations the filter takes.
    virtual std::int64_t conversationCount(const ConversationFilter& filter) = 0;
    // The newest `limit` messages of the conversation before the message `before` names (by time,
    // then in the order they were stored), returned oldest first, each with its sources; the
    // newest of all without a cursor, and none when the cursor's message is not stored.
    virtual std::vector<ZibboMessage> messagePage(
        const std::string& conversationID, const std::optional<ChatPageCursor>& before, std::int64_t limit)
        = 0;
    // `updatedAt` is unchanged; an unknown id changes nothing.
    virtual void renameConversation(const std::string& id, const std::string& title) = 0;
    // The conversation and all its messages, both or neither.
    virtual void deleteConversation(const std::string& id) = 0;
    // Stores the message and sets its conversation's `updatedAt` to the message's `createdAt`
    // (also when that is earlier), both or neither. The message id must not be in use.
    virtual void appendMessage(const ZibboMessage& message) = 0;
    // Oldest first, each with its sources; empty for an unknown id.
    virtual std::vector<ZibboMessage> messages(const std::string& conversationID) = 0;
    // The oldest first.
    virtual std::vector<ChatFolder> chatFolders() = 0;
    // The id must not be in use (the database refuses it; the memory store replaces).
    virtual ChatFolder createChatFolder(const std::string& id, const std::string& name, Support::Date createdAt) = 0;
    virtual void renameChatFolder(const std::string& id, const std::string& name) = 0;
    // Unfiles the folder's conversations and removes the folder, both or neither.
    virtual void deleteChatFolder(const std::string& id) = 0;
    // Files the conversation in the folder, or unfiles it; `updatedAt` is unchanged.
    virtual void moveConversation(const std::string& id, const std::optional<std::string>& folderID) = 0;
};

} // namespace Store

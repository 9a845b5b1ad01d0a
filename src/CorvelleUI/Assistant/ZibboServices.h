#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "Store/ChatRecords.h"
#include "Store/ChatStoring.h"
#include "Support/Date.h"
#include "Support/Executor.h"

namespace Support {
class MainQueue;
}

namespace CorvelleUI {

// The services of the assistant's chat and of its conversation list. The blocking ones run on
// the executor and may throw the store's or the engine's error; the others are called on the
// main thread. An unset one is inert: a load gives nothing, a write fails, a label is none.
struct ZibboServices {
    // Executor: the conversation's newest `limit` messages created before the cursor (the
    // newest of all without one), oldest first, each with its sources.
    std::function<std::vector<Store::ZibboMessage>(
        const std::string& conversationID, const std::optional<Store::ChatPageCursor>& before, std::int64_t limit)>
        loadMessagePage;
    // Executor: one conversation; none when it is not stored.
    std::function<std::optional<Store::ChatConversation>(const std::string& conversationID)> loadConversation;
    // Executor: stores a new untitled conversation and gives its id.
    std::function<std::string()> createConversation;
    // Executor: stores a conversation's title.
    std::function<void(const std::string& conversationID, const std::string& title)> renameConversation;
    // Executor: a page of the conversations a filter takes, and how many it takes.
    std::function<std::vector<Store::ChatConversation>(const Store::ConversationPageRequest& request)>
        loadConversationPage;
    std::function<std::int64_t(const Store::ConversationFilter& filter)> countConversations;
    // Executor: removes a conversation with its messages.
    std::function<void(const std::string& conversationID)> deleteConversation;
    // Executor: the chat folders, the oldest first, and their changes; deleting a folder
    // unfiles its conversations; a folder id of none unfiles a conversation.
    std::function<std::vector<Store::ChatFolder>()> loadFolders;
    std::function<void(const std::string& folderID, const std::string& name)> createFolderRow;
    std::function<void(const std::string& folderID, const std::string& name)> renameFolderRow;
    std::function<void(const std::string& folderID)> deleteFolderRow;
    std::function<void(const std::string& conversationID, const std::optional<std::string>& folderID)> assignFolderRow;
    // Executor: one turn of the engine, which stores the question and the reply; `status`
    // may be called any number of times on the calling thread.
    std::function<void(const std::string& conversationID, const std::string& question,
        const std::optional<std::string>& liveContext, const std::function<void(std::string_view)>& status,
        std::stop_token stop)>
        sendMessage;
    // Executor: titles the conversation when it has no title yet; never throws.
    std::function<void(const std::string& conversationID, std::stop_token stop)> ensureTitle;
    // Main thread: the live call's context and label; set only on the in-call instance.
    std::function<std::optional<std::string>()> liveContext;
    std::function<std::optional<std::string>()> liveLabel;
    // Main thread: opens a cited recording.
    std::function<void(const Store::ZibboSource& source)> onOpenSource;
    // Main thread: puts the text on the clipboard; false when the clipboard refused it.
    std::function<bool(const std::string& text)> copyText;
    // Main thread: writes the text to the local file; the failure's cause, or none.
    std::function<std::optional<std::string>(const std::string& path, const std::string& text)> exportTo;
    // The clock and the calendar of the rows' labels; the system's when unset.
    std::function<Support::Date()> now;
    std::function<Support::Calendar()> calendar;
    std::shared_ptr<Support::Executor> executor;
    std::shared_ptr<Support::MainQueue> mainQueue;
};

} // namespace CorvelleUI

#pragma once

#include <memory>

#include "LibrarySync/LibrarySyncLocalStore.h"

namespace Store {
class SQLiteStore;
}

namespace LibrarySync {

// The sync's view of the SQLite store, through the store's own operations only (each one a hop
// onto the store's serial path). Holds nothing but the store; caches nothing. Must not be called
// from inside a store operation.
class LibrarySyncStoreAdapter final : public LibrarySyncLocalStore {
public:
    explicit LibrarySyncStoreAdapter(std::shared_ptr<Store::SQLiteStore> store);

    std::vector<LibraryRecordingDTO> changedRecordings(const KeysetCursor& after, std::size_t limit) override;
    std::vector<LibraryChatConversationDTO> changedConversations(const KeysetCursor& after, std::size_t limit) override;
    std::vector<LibraryChatMessageDTO> changedMessages(const KeysetCursor& after, std::size_t limit) override;
    std::vector<LibraryFolderDTO> changedFolders(const KeysetCursor& after, std::size_t limit) override;
    std::vector<LibraryDictionaryDTO> changedDictionaryEntries(const KeysetCursor& after, std::size_t limit) override;
    std::optional<LibraryMetaDTO> changedMeta(Date since) override;
    void markSent(LibrarySyncTable table, const std::vector<SentRow>& rows) override;
    std::vector<LocalTombstone> tombstones(LibrarySyncTable table, std::size_t limit) override;
    void tombstoneSent(const LocalTombstone& tombstone) override;

    std::optional<Date> recordingUpdatedAt(const std::string& id) override;
    std::optional<Date> conversationUpdatedAt(const std::string& id) override;
    std::optional<Date> messageUpdatedAt(const std::string& id) override;
    std::optional<Date> folderUpdatedAt(const std::string& id, const std::string& scope) override;
    std::optional<Date> dictionaryEntryUpdatedAt(const std::string& id) override;
    std::optional<Date> metaUpdatedAt() override;
    std::vector<std::optional<Date>> changeTimes(LibrarySyncTable table, const std::vector<LocalRowKey>& keys) override;

    void applyRemoteRecording(const LibraryRecordingDTO& row) override;
    void applyRemoteConversation(const LibraryChatConversationDTO& row) override;
    void applyRemoteMessage(const LibraryChatMessageDTO& row) override;
    void applyRemoteFolder(const LibraryFolderDTO& row) override;
    void applyRemoteDictionaryEntry(const LibraryDictionaryDTO& row) override;
    void applyRemoteMeta(const LibraryMetaDTO& row) override;

    void applyRecordingTombstone(const std::string& id) override;
    void applyConversationTombstone(const std::string& id) override;
    void applyMessageTombstone(const std::string& id) override;
    void applyFolderTombstone(const std::string& id, const std::string& scope) override;
    void applyDictionaryEntryTombstone(const std::string& id) override;
    bool applyRecordingPage(const std::vector<LibraryRecordingDTO>& rows, const std::string& cursorsKey,
        const std::string& cursorText) override;

private:
    std::shared_ptr<Store::SQLiteStore> store_;
};

} // namespace LibrarySync

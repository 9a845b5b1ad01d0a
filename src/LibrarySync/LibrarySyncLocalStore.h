#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "LibrarySync/LibrarySyncRows.h"
#include "LibrarySync/SyncCursors.h"

namespace LibrarySync {

// A row of a batch the backend accepted, as it was sent; `scope` is a folder's.
struct SentRow {
    std::string id;
    std::string scope;
    Date updatedAt;
};

// One row of a table by its id; `scope` is a folder's.
struct LocalRowKey {
    std::string id;
    std::string scope;
};

// A deletion made on this computer, waiting until the backend has it.
struct LocalTombstone {
    LibrarySyncTable table = LibrarySyncTable::recordings;
    std::string id;
    std::optional<std::string> scope;
    Date deletedAt;

    bool operator==(const LocalTombstone&) const = default;
};

// The local side of the sync: which local rows changed after a cursor, when one local row last
// changed, and how remote rows and tombstones are written. Every operation is blocking and throws
// the store's error; the client calls it from its own queue only.
class LibrarySyncLocalStore {
public:
    virtual ~LibrarySyncLocalStore() = default;

    // Rows after the cursor in (change time, id) order, at most `limit` of them. Recordings,
    // conversations, folders and dictionary entries are reported only while the backend does not
    // have them as they are (never sent, or changed here since), so rows that came from the
    // backend are not sent back.
    virtual std::vector<LibraryRecordingDTO> changedRecordings(const KeysetCursor& after, std::size_t limit) = 0;
    virtual std::vector<LibraryChatConversationDTO> changedConversations(const KeysetCursor& after, std::size_t limit)
        = 0;
    virtual std::vector<LibraryChatMessageDTO> changedMessages(const KeysetCursor& after, std::size_t limit) = 0;
    virtual std::vector<LibraryFolderDTO> changedFolders(const KeysetCursor& after, std::size_t limit) = 0;
    virtual std::vector<LibraryDictionaryDTO> changedDictionaryEntries(const KeysetCursor& after, std::size_t limit)
        = 0;
    // The companion's name when its change time is later than `since`.
    virtual std::optional<LibraryMetaDTO> changedMeta(Date since) = 0;

    // After the backend accepted a batch of the table: those rows are known at the backend, unless
    // they changed since.
    virtual void markSent(LibrarySyncTable table, const std::vector<SentRow>& rows) = 0;
    // The deletions made here of one table, oldest first, at most `limit` of them; and one taken
    // out of the queue once the backend has it.
    virtual std::vector<LocalTombstone> tombstones(LibrarySyncTable table, std::size_t limit) = 0;
    virtual void tombstoneSent(const LocalTombstone& tombstone) = 0;

    // The local change time of one row, or of its deletion made here while the backend does not
    // have it yet; none when neither exists.
    virtual std::optional<Date> recordingUpdatedAt(const std::string& id) = 0;
    virtual std::optional<Date> conversationUpdatedAt(const std::string& id) = 0;
    virtual std::optional<Date> messageUpdatedAt(const std::string& id) = 0;
    virtual std::optional<Date> folderUpdatedAt(const std::string& id, const std::string& scope) = 0;
    virtual std::optional<Date> dictionaryEntryUpdatedAt(const std::string& id) = 0;
    virtual std::optional<Date> metaUpdatedAt() = 0;
    // The local change times of many rows of one table, each as the lookups above give it, in the
    // keys' order (none for the meta table). This one asks row by row; a store that can look them
    // up together overrides it.
    virtual std::vector<std::optional<Date>> changeTimes(LibrarySyncTable table, const std::vector<LocalRowKey>& keys);

    virtual void applyRemoteRecording(const LibraryRecordingDTO& row) = 0;
    virtual void applyRemoteConversation(const LibraryChatConversationDTO& row) = 0;
    virtual void applyRemoteMessage(const LibraryChatMessageDTO& row) = 0;
    virtual void applyRemoteFolder(const LibraryFolderDTO& row) = 0;
    virtual void applyRemoteDictionaryEntry(const LibraryDictionaryDTO& row) = 0;
    virtual void applyRemoteMeta(const LibraryMetaDTO& row) = 0;

    // Deletions that came from the backend; nothing is queued for them.
    virtual void applyRecordingTombstone(const std::string& id) = 0;
    virtual void applyConversationTombstone(const std::string& id) = 0;
    virtual void applyMessageTombstone(const std::string& id) = 0;
    virtual void applyFolderTombstone(const std::string& id, const std::string& scope) = 0;
    virtual void applyDictionaryEntryTombstone(const std::string& id) = 0;

    // A whole page of recordings under the pull's rule (a local change as late or later keeps
    // the local row), together with the stored cursor text under `cursorsKey`, in one
    // transaction: all of it or none. False when this store cannot; the client then applies the
    // rows one by one.
    virtual bool applyRecordingPage(
        const std::vector<LibraryRecordingDTO>& rows, const std::string& cursorsKey, const std::string& cursorText)
    {
        (void)rows;
        (void)cursorsKey;
        (void)cursorText;
        return false;
    }
};

} // namespace LibrarySync

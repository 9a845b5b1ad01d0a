#include "LibrarySync/LibrarySyncStoreAdapter.h"

#include <algorithm>
#include <utility>

#include "AppCore/CharacterState.h"
#include "AppCore/DictionaryEntry.h"
#include "AppCore/Recording.h"
#include "Store/SQLiteStore.h"

namespace LibrarySync {

namespace {

using AppCore::DictionaryEntry;
using AppCore::Recording;

std::int64_t storeLimit(std::size_t limit)
{
    return limit > std::size_t(INT64_MAX) ? INT64_MAX : static_cast<std::int64_t>(limit);
}

std::optional<Store::SyncTable> storeTable(LibrarySyncTable table)
{
    switch (table) {
    case LibrarySyncTable::recordings:
        return Store::SyncTable::recordings;
    case LibrarySyncTable::chatConversations:
        return Store::SyncTable::conversations;
    case LibrarySyncTable::chatMessages:
        return Store::SyncTable::messages;
    case LibrarySyncTable::folders:
        return Store::SyncTable::folders;
    case LibrarySyncTable::dictionary:
        return Store::SyncTable::dictionary;
    case LibrarySyncTable::meta:
        break;
    }
    return std::nullopt;
}

LibrarySyncTable rowTable(Store::SyncTable table)
{
    switch (table) {
    case Store::SyncTable::recordings:
        return LibrarySyncTable::recordings;
    case Store::SyncTable::conversations:
        return LibrarySyncTable::chatConversations;
    case Store::SyncTable::messages:
        return LibrarySyncTable::chatMessages;
    case Store::SyncTable::folders:
        return LibrarySyncTable::folders;
    case Store::SyncTable::dictionary:
        break;
    }
    return LibrarySyncTable::dictionary;
}

// The store's record becomes the row without a copy of its texts.
LibraryRecordingDTO recordingRow(Recording&& recording, Date changedAt)
{
    return LibraryRecordingDTO {
        .id = std::move(recording.id),
        .kind = AppCore::toString(recording.kind),
        .title = std::move(recording.title),
        .transcript = std::move(recording.transcript),
        .rawTranscript = std::move(recording.rawTranscript),
        .summary = std::move(recording.summary),
        .notes = std::move(recording.notes),
        .liveNotes = std::move(recording.liveNotes),
        .highlights = Store::SQLiteStore::encodeHighlights(recording.highlights),
        .lensId = std::move(recording.lensID),
        .folderId = std::move(recording.folderID),
        .mood = recording.mood ? std::optional(AppCore::toString(*recording.mood)) : std::nullopt,
        .appTarget = std::move(recording.appTarget),
        .modeUsed = std::move(recording.modeUsed),
        .durationSeconds = recording.durationSeconds,
        .createdAt = recording.createdAt,
        .updatedAt = changedAt,
        .deleted = false,
    };
}

LibraryDictionaryDTO dictionaryRow(const DictionaryEntry& entry, Date changedAt)
{
    return LibraryDictionaryDTO {
        .id = entry.id,
        .wrong = entry.wrong,
        .right = entry.right,
        .kind = entry.kind == DictionaryEntry::Kind::replacement ? "replacement" : "vocab",
        .source = entry.source == DictionaryEntry::Source::manual ? "manual" : "correction",
        .timesSeen = entry.timesSeen,
        .timesApplied = entry.timesApplied,
        .starred = entry.starred,
        .rejected = entry.rejected,
        .createdAt = entry.createdAt,
        .lastUsedAt = entry.lastUsedAt,
        .updatedAt = changedAt,
        .deleted = false,
    };
}

} // namespace

LibrarySyncStoreAdapter::LibrarySyncStoreAdapter(std::shared_ptr<Store::SQLiteStore> store)
    : store_(std::move(store))
{
}

std::vector<LibraryRecordingDTO> LibrarySyncStoreAdapter::changedRecordings(
    const KeysetCursor& after, std::size_t limit)
{
    auto changes = store_->unsentRecordingsAfter(after.time, after.id, storeLimit(limit));
    std::vector<LibraryRecordingDTO> rows;
    rows.reserve(changes.size());
    for (auto& change : changes) {
        rows.push_back(recordingRow(std::move(change.record), change.changedAt));
        change = {};
    }
    return rows;
}

std::vector<LibraryChatConversationDTO> LibrarySyncStoreAdapter::changedConversations(
    const KeysetCursor& after, std::size_t limit)
{
    std::vector<LibraryChatConversationDTO> rows;
    for (const auto& [conversation, changedAt] :
        store_->unsentConversationsAfter(after.time, after.id, storeLimit(limit)))
        rows.push_back(
            { conversation.id, conversation.title, conversation.folderID, conversation.createdAt, changedAt, false });
    return rows;
}

std::vector<LibraryChatMessageDTO> LibrarySyncStoreAdapter::changedMessages(
    const KeysetCursor& after, std::size_t limit)
{
    std::vector<LibraryChatMessageDTO> rows;
    for (const auto& message : store_->messagesCreatedAfter(after.time, after.id, storeLimit(limit)))
        rows.push_back({ message.id, message.conversationID,
            message.role == Store::ZibboMessage::Role::assistant ? "assistant" : "user", message.content,
            Store::ZibboSource::encodeList(message.sources), message.createdAt, message.createdAt, false });
    return rows;
}

std::vector<LibraryFolderDTO> LibrarySyncStoreAdapter::changedFolders(const KeysetCursor& after, std::size_t limit)
{
    std::vector<LibraryFolderDTO> rows;
    for (const auto& folder : store_->unsentFoldersAfter(after.time, after.id, storeLimit(limit)))
        rows.push_back({ folder.id, folder.scope, folder.name, folder.createdAt, folder.changedAt, false });
    return rows;
}

std::vector<LibraryDictionaryDTO> LibrarySyncStoreAdapter::changedDictionaryEntries(
    const KeysetCursor& after, std::size_t limit)
{
    std::vector<LibraryDictionaryDTO> rows;
    for (const auto& change : store_->unsentDictionaryEntriesAfter(after.time, after.id, storeLimit(limit)))
        rows.push_back(dictionaryRow(change.record, change.changedAt));
    return rows;
}

void LibrarySyncStoreAdapter::markSent(LibrarySyncTable table, const std::vector<SentRow>& rows)
{
    const auto target = storeTable(table);
    if (!target)
        return;
    std::vector<Store::SentChange> sent;
    sent.reserve(rows.size());
    for (const auto& row : rows)
        sent.push_back({ row.id, row.scope, row.updatedAt });
    store_->markSent(*target, sent);
}

std::vector<LocalTombstone> LibrarySyncStoreAdapter::tombstones(LibrarySyncTable table, std::size_t limit)
{
    const auto target = storeTable(table);
    if (!target)
        return {};
    std::vector<LocalTombstone> queued;
    for (const auto& tombstone : store_->syncTombstones(*target, storeLimit(limit)))
        queued.push_back({ rowTable(tombstone.table), tombstone.id, tombstone.scope, tombstone.deletedAt });
    return queued;
}

void LibrarySyncStoreAdapter::tombstoneSent(const LocalTombstone& tombstone)
{
    if (const auto target = storeTable(tombstone.table))
        store_->removeSyncTombstone({ *target, tombstone.id, tombstone.scope, tombstone.deletedAt });
}

std::optional<LibraryMetaDTO> LibrarySyncStoreAdapter::changedMeta(Date since)
{
    const auto meta = store_->ghostNameForSync();
    if (meta.updatedAt <= since)
        return std::nullopt;
    return LibraryMetaDTO { meta.ghostName, meta.updatedAt };
}

std::optional<Date> LibrarySyncStoreAdapter::recordingUpdatedAt(const std::string& id)
{
    return store_->syncChangeTime(Store::SyncTable::recordings, id);
}

std::optional<Date> LibrarySyncStoreAdapter::conversationUpdatedAt(const std::string& id)
{
    return store_->syncChangeTime(Store::SyncTable::conversations, id);
}

std::optional<Date> LibrarySyncStoreAdapter::messageUpdatedAt(const std::string& id)
{
    return store_->syncChangeTime(Store::SyncTable::messages, id);
}

std::optional<Date> LibrarySyncStoreAdapter::folderUpdatedAt(const std::string& id, const std::string& scope)
{
    return store_->syncChangeTime(Store::SyncTable::folders, id, scope);
}

std::optional<Date> LibrarySyncStoreAdapter::dictionaryEntryUpdatedAt(const std::string& id)
{
    return store_->syncChangeTime(Store::SyncTable::dictionary, id);
}

std::optional<Date> LibrarySyncStoreAdapter::metaUpdatedAt()
{
    const auto meta = store_->ghostNameForSync();
    if (meta.updatedAt == Date::fromSecondsSince1970(0))
        return std::nullopt;
    return meta.updatedAt;
}

std::vector<std::optional<Date>> LibrarySyncStoreAdapter::changeTimes(
    LibrarySyncTable table, const std::vector<LocalRowKey>& keys)
{
    const auto target = storeTable(table);
    if (!target)
        return std::vector<std::optional<Date>>(keys.size());
    std::vector<Store::SyncKey> rows;
    rows.reserve(keys.size());
    for (const auto& key : keys)
        rows.push_back({ key.id, key.scope });
    return store_->syncChangeTimes(*target, rows);
}

namespace {

// The local record of a remote row; the audio reference is the caller's to keep.
Recording recordingOf(const LibraryRecordingDTO& row)
{
    Recording recording;
    recording.id = row.id;
    recording.kind = AppCore::recordingKindFromString(row.kind).value_or(Recording::Kind::dictation);
    recording.transcript = row.transcript;
    recording.rawTranscript = row.rawTranscript;
    recording.durationSeconds = row.durationSeconds;
    recording.createdAt = row.createdAt;
    recording.appTarget = row.appTarget;
    recording.modeUsed = row.modeUsed;
    recording.title = row.title;
    recording.summary = row.summary;
    recording.notes = row.notes;
    recording.mood = row.mood ? AppCore::moodFromString(*row.mood) : std::nullopt;
    recording.updatedAt = row.updatedAt;
    recording.folderID = row.folderId;
    recording.lensID = row.lensId;
    recording.highlights = Store::SQLiteStore::decodeHighlights(row.highlights);
    recording.liveNotes = row.liveNotes;
    return recording;
}

} // namespace

void LibrarySyncStoreAdapter::applyRemoteRecording(const LibraryRecordingDTO& row)
{
    // The page's own rule and transaction, without a cursor to store beside it.
    store_->applyRemoteRecordingPage({ { recordingOf(row), false } }, {}, {});
}

bool LibrarySyncStoreAdapter::applyRecordingPage(
    const std::vector<LibraryRecordingDTO>& rows, const std::string& cursorsKey, const std::string& cursorText)
{
    std::vector<Store::SQLiteStore::RemoteRecording> page;
    page.reserve(rows.size());
    for (const auto& row : rows)
        page.push_back({ recordingOf(row), row.deleted });
    store_->applyRemoteRecordingPage(page, cursorsKey, cursorText);
    return true;
}

void LibrarySyncStoreAdapter::applyRemoteConversation(const LibraryChatConversationDTO& row)
{
    store_->upsertConversation(row.id, row.title, row.folderId, row.createdAt, row.updatedAt, row.updatedAt);
}

void LibrarySyncStoreAdapter::applyRemoteMessage(const LibraryChatMessageDTO& row)
{
    store_->upsertMessage(row.id, row.conversationId, row.role, row.content, row.createdAt, row.sources);
}

void LibrarySyncStoreAdapter::applyRemoteFolder(const LibraryFolderDTO& row)
{
    if (row.scope == "note")
        store_->upsertNoteFolder(row.id, row.name, row.createdAt, row.updatedAt);
    else
        store_->upsertChatFolder(row.id, row.name, row.createdAt, row.updatedAt);
}

void LibrarySyncStoreAdapter::applyRemoteDictionaryEntry(const LibraryDictionaryDTO& row)
{
    store_->upsertDictionaryEntry(
        DictionaryEntry(row.id, row.wrong, row.right,
            row.kind == "replacement" ? DictionaryEntry::Kind::replacement : DictionaryEntry::Kind::vocab,
            row.source == "correction" ? DictionaryEntry::Source::correction : DictionaryEntry::Source::manual,
            row.timesSeen, row.timesApplied, row.starred, row.rejected, row.createdAt, row.lastUsedAt),
        row.updatedAt);
}

void LibrarySyncStoreAdapter::applyRemoteMeta(const LibraryMetaDTO& row)
{
    store_->applyRemoteGhostName(row.ghostName, row.updatedAt);
}

void LibrarySyncStoreAdapter::applyRecordingTombstone(const std::string& id)
{
    store_->applyRemoteDeletion(Store::SyncTable::recordings, id);
}

void LibrarySyncStoreAdapter::applyConversationTombstone(const std::string& id)
{
    store_->applyRemoteDeletion(Store::SyncTable::conversations, id);
}

void LibrarySyncStoreAdapter::applyMessageTombstone(const std::string& id)
{
    store_->applyRemoteDeletion(Store::SyncTable::messages, id);
}

void LibrarySyncStoreAdapter::applyFolderTombstone(const std::string& id, const std::string& scope)
{
    store_->applyRemoteDeletion(Store::SyncTable::folders, id, scope);
}

void LibrarySyncStoreAdapter::applyDictionaryEntryTombstone(const std::string& id)
{
    store_->applyRemoteDeletion(Store::SyncTable::dictionary, id);
}

} // namespace LibrarySync

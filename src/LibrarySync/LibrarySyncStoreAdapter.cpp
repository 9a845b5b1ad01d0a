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

// The rows after the cursor in push order, at most `limit` (the small tables, read whole).
template <class Row> std::vector<Row> keysetPage(std::vector<Row> rows, const KeysetCursor& after, std::size_t limit)
{
    std::erase_if(rows, [&](const Row& row) { return !after.precedes(row.updatedAt, row.id); });
    sortForPush(rows);
    if (rows.size() > limit)
        rows.resize(limit);
    return rows;
}

Date dictionaryChangeTime(const DictionaryEntry& entry)
{
    return entry.lastUsedAt && *entry.lastUsedAt > entry.createdAt ? *entry.lastUsedAt : entry.createdAt;
}

LibraryRecordingDTO recordingRow(const Recording& recording)
{
    return LibraryRecordingDTO {
        .id = recording.id,
        .kind = AppCore::toString(recording.kind),
        .title = recording.title,
        .transcript = recording.transcript,
        .rawTranscript = recording.rawTranscript,
        .summary = recording.summary,
        .notes = recording.notes,
        .liveNotes = recording.liveNotes,
        .highlights = Store::SQLiteStore::encodeHighlights(recording.highlights),
        .lensId = recording.lensID,
        .folderId = recording.folderID,
        .mood = recording.mood ? std::optional(AppCore::toString(*recording.mood)) : std::nullopt,
        .appTarget = recording.appTarget,
        .modeUsed = recording.modeUsed,
        .durationSeconds = recording.durationSeconds,
        .createdAt = recording.createdAt,
        .updatedAt = recording.updatedAt,
        .deleted = false,
    };
}

LibraryDictionaryDTO dictionaryRow(const DictionaryEntry& entry)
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
        .updatedAt = dictionaryChangeTime(entry),
        .deleted = false,
    };
}

template <class Folder> LibraryFolderDTO folderRow(const Folder& folder, const char* scope)
{
    return LibraryFolderDTO { folder.id, scope, folder.name, folder.createdAt, folder.createdAt, false };
}

} // namespace

LibrarySyncStoreAdapter::LibrarySyncStoreAdapter(std::shared_ptr<Store::SQLiteStore> store)
    : store_(std::move(store))
{
}

std::vector<LibraryRecordingDTO> LibrarySyncStoreAdapter::changedRecordings(
    const KeysetCursor& after, std::size_t limit)
{
    std::vector<LibraryRecordingDTO> rows;
    for (const auto& recording : store_->recordingsChangedAfter(after.time, after.id, storeLimit(limit)))
        rows.push_back(recordingRow(recording));
    return rows;
}

std::vector<LibraryChatConversationDTO> LibrarySyncStoreAdapter::changedConversations(
    const KeysetCursor& after, std::size_t limit)
{
    std::vector<LibraryChatConversationDTO> rows;
    for (const auto& conversation : store_->conversationsChangedAfter(after.time, after.id, storeLimit(limit)))
        rows.push_back({ conversation.id, conversation.title, conversation.folderID, conversation.createdAt,
            conversation.updatedAt, false });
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
    for (const auto& folder : store_->chatFolders())
        rows.push_back(folderRow(folder, "chat"));
    for (const auto& folder : store_->noteFolders())
        rows.push_back(folderRow(folder, "note"));
    return keysetPage(std::move(rows), after, limit);
}

std::vector<LibraryDictionaryDTO> LibrarySyncStoreAdapter::changedDictionaryEntries(
    const KeysetCursor& after, std::size_t limit)
{
    std::vector<LibraryDictionaryDTO> rows;
    for (const auto& entry : store_->dictionaryEntries())
        rows.push_back(dictionaryRow(entry));
    return keysetPage(std::move(rows), after, limit);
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
    const auto recording = store_->recording(id);
    return recording ? std::optional(recording->updatedAt) : std::nullopt;
}

std::optional<Date> LibrarySyncStoreAdapter::conversationUpdatedAt(const std::string& id)
{
    return store_->conversationUpdatedAt(id);
}

std::optional<Date> LibrarySyncStoreAdapter::messageUpdatedAt(const std::string& id)
{
    return store_->messageCreatedAt(id);
}

std::optional<Date> LibrarySyncStoreAdapter::folderUpdatedAt(const std::string& id, const std::string& scope)
{
    if (scope == "note") {
        for (const auto& folder : store_->noteFolders())
            if (folder.id == id)
                return folder.createdAt;
        return std::nullopt;
    }
    for (const auto& folder : store_->chatFolders())
        if (folder.id == id)
            return folder.createdAt;
    return std::nullopt;
}

std::optional<Date> LibrarySyncStoreAdapter::dictionaryEntryUpdatedAt(const std::string& id)
{
    for (const auto& entry : store_->dictionaryEntries())
        if (entry.id == id)
            return dictionaryChangeTime(entry);
    return std::nullopt;
}

std::optional<Date> LibrarySyncStoreAdapter::metaUpdatedAt()
{
    const auto meta = store_->ghostNameForSync();
    if (meta.updatedAt == Date::fromSecondsSince1970(0))
        return std::nullopt;
    return meta.updatedAt;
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
    const auto local = store_->recording(row.id);
    auto recording = recordingOf(row);
    recording.audioRef = local ? local->audioRef : std::nullopt;
    store_->saveRecording(recording);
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
    store_->upsertConversation(row.id, row.title, row.folderId, row.createdAt, row.updatedAt);
}

void LibrarySyncStoreAdapter::applyRemoteMessage(const LibraryChatMessageDTO& row)
{
    store_->upsertMessage(row.id, row.conversationId, row.role, row.content, row.createdAt, row.sources);
}

void LibrarySyncStoreAdapter::applyRemoteFolder(const LibraryFolderDTO& row)
{
    if (row.scope == "note")
        store_->upsertNoteFolder(row.id, row.name, row.createdAt);
    else
        store_->upsertChatFolder(row.id, row.name, row.createdAt);
}

void LibrarySyncStoreAdapter::applyRemoteDictionaryEntry(const LibraryDictionaryDTO& row)
{
    store_->saveDictionaryEntry(DictionaryEntry(row.id, row.wrong, row.right,
        row.kind == "replacement" ? DictionaryEntry::Kind::replacement : DictionaryEntry::Kind::vocab,
        row.source == "correction" ? DictionaryEntry::Source::correction : DictionaryEntry::Source::manual,
        row.timesSeen, row.timesApplied, row.starred, row.rejected, row.createdAt, row.lastUsedAt));
}

void LibrarySyncStoreAdapter::applyRemoteMeta(const LibraryMetaDTO& row)
{
    store_->applyRemoteGhostName(row.ghostName, row.updatedAt);
}

void LibrarySyncStoreAdapter::applyRecordingTombstone(const std::string& id)
{
    store_->deleteRecording(id);
}

void LibrarySyncStoreAdapter::applyConversationTombstone(const std::string& id)
{
    store_->deleteConversation(id);
}

void LibrarySyncStoreAdapter::applyMessageTombstone(const std::string& id)
{
    store_->deleteMessage(id);
}

void LibrarySyncStoreAdapter::applyFolderTombstone(const std::string& id, const std::string& scope)
{
    if (scope == "note")
        store_->deleteNoteFolder(id);
    else
        store_->deleteChatFolder(id);
}

void LibrarySyncStoreAdapter::applyDictionaryEntryTombstone(const std::string& id)
{
    store_->deleteDictionaryEntry(id);
}

} // namespace LibrarySync

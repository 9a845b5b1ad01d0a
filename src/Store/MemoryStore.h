#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "AppCore/CallLens.h"
#include "AppCore/CompanionRows.h"
#include "AppCore/DictionaryEntry.h"
#include "AppCore/Recording.h"
#include "Store/CallLensStore.h"
#include "Store/ChatRecords.h"
#include "Store/ChatStoring.h"
#include "Store/CompanionStores.h"
#include "Store/DictionaryStore.h"
#include "Store/RecordingStore.h"
#include "Store/SettingsStore.h"
#include "Support/Date.h"

namespace Store {

// The whole local library in process memory: the stand-in for `SQLiteStore` behind every store
// protocol but `ModeStore` (see `MemoryModeStore`) when the database cannot be opened, and the
// smoke harness's scratch store. Nothing is ever written to disk; what it holds is gone when the
// object is released. A new store holds nothing but the five built-in call lenses.
//
// Any thread may call any operation. Each one holds the store's single lock for its whole
// read, sort and copy, or read-change-write, so it is atomic with respect to every other one;
// results are independent copies. The lock is not recursive: the change handed to
// `saveIdentity` runs under it and must never call back into the store.
//
// It keeps the contracts of the protocols, and differs from the database only where those
// contracts leave room:
// - `searchRecordings` finds the query as a plain substring of the transcript alone, ignoring
//   case (so parts of words match too); an empty query finds nothing, as in the database. A
//   page request's phrase is matched the same way.
// - `recentEvents` returns its window oldest first (the database: newest first).
// - `saveIdentity` keeps no change time of the companion's name in the settings.
// - `createConversation`, `createChatFolder` and `createNoteFolder` replace a record with the
//   same id (the database refuses the id).
// - Records with equal sort keys come out in first-save or append order.
// - Only the two refusals of built-in lenses fail, and appending a message whose id is
//   already stored, which fails as in the database (`StoreError::sql`) and changes nothing.
class MemoryStore final : public RecordingStore,
                          public ChatStoring,
                          public IdentityStore,
                          public SkinStateStore,
                          public MissionStore,
                          public CeremonyQueueStore,
                          public EventLog,
                          public CallLensStore,
                          public DictionaryStore,
                          public SettingsStore {
public:
    MemoryStore();
    MemoryStore(const MemoryStore&) = delete;
    MemoryStore& operator=(const MemoryStore&) = delete;

    // ---- RecordingStore ----
    // Replaces a recording with the same id in place (keeping its position), else appends.
    // No operation here changes `updatedAt`. Saves, deletes, moves and a note folder's removal
    // tell the recordings' observers once the lock is released.
    void saveRecording(const AppCore::Recording& recording) override;
    // Newest `createdAt` first; equal times in first-save order.
    std::vector<AppCore::Recording> allRecordings() override;
    std::vector<AppCore::Recording> recordingsInPeriod(const std::optional<Support::Date>& earliest,
        const std::optional<Support::Date>& latest, const std::vector<AppCore::Recording::Kind>& kinds,
        std::int64_t limit) override;
    std::vector<Support::Date> recordingCreationTimes(const std::vector<AppCore::Recording::Kind>& kinds,
        const std::optional<Support::Date>& before, std::int64_t limit) override;
    std::optional<AppCore::Recording> recording(const std::string& id) override;
    // The first of that kind in the order of `allRecordings`.
    std::optional<AppCore::Recording> latestRecording(AppCore::Recording::Kind kind) override;
    std::vector<AppCore::Recording> searchRecordings(const std::string& query) override;
    std::vector<AppCore::Recording> recordingPage(const RecordingPageRequest& request) override;
    std::int64_t recordingCount(const RecordingPageRequest& request) override;
    std::optional<std::int64_t> recordingPosition(const RecordingPageRequest& request, const std::string& id) override;
    void deleteRecording(const std::string& id) override;
    std::vector<NoteFolder> noteFolders() override;
    NoteFolder createNoteFolder(const std::string& id, const std::string& name, Support::Date createdAt) override;
    void renameNoteFolder(const std::string& id, const std::string& name) override;
    void deleteNoteFolder(const std::string& id) override;
    void moveRecording(const std::string& recordingID, const std::optional<std::string>& folderID) override;

    // ---- ChatStoring ----
    // A conversation replaced by id keeps its messages.
    ChatConversation createConversation(const std::string& id, Support::Date createdAt) override;
    std::vector<ChatConversation> conversations() override;
    std::optional<ChatConversation> conversation(const std::string& id) override;
    std::vector<ChatConversation> conversationPage(const ConversationPageRequest& request) override;
    std::int64_t conversationCount(const ConversationFilter& filter) override;
    std::vector<ZibboMessage> messagePage(
        const std::string& conversationID, const std::optional<ChatPageCursor>& before, std::int64_t limit) override;
    void renameConversation(const std::string& id, const std::string& title) override;
    void deleteConversation(const std::string& id) override;
    // Keeps the message also when no such conversation exists (it is then listed by
    // `messages` but no conversation's time changes). Throws `StoreError::sql`, changing
    // nothing, when a message with the same id is already stored.
    void appendMessage(const ZibboMessage& message) override;
    // Oldest `createdAt` first; equal times in append order.
    std::vector<ZibboMessage> messages(const std::string& conversationID) override;
    std::vector<ChatFolder> chatFolders() override;
    ChatFolder createChatFolder(const std::string& id, const std::string& name, Support::Date createdAt) override;
    void renameChatFolder(const std::string& id, const std::string& name) override;
    void deleteChatFolder(const std::string& id) override;
    void moveConversation(const std::string& id, const std::optional<std::string>& folderID) override;

    // ---- IdentityStore ----
    AppCore::GhostIdentityRow loadIdentity() override;
    // Runs `change` on a copy of the row under the lock and stores the copy; when `change`
    // throws, the row stays as it was.
    void saveIdentity(const IdentityChange& change) override;

    // ---- SkinStateStore ----
    std::vector<AppCore::OwnedSkin> ownedSkins() override;
    void grantSkin(const std::string& skinID, const std::optional<std::string>& storyContext) override;

    // ---- MissionStore ----
    std::vector<AppCore::MissionRow> missions() override;
    void saveMission(const AppCore::MissionRow& row) override;
    void pinMission(const std::optional<std::string>& missionID) override;

    // ---- CeremonyQueueStore ----
    // Queue ids are 1, 2, 3, ... in enqueue order and never reused.
    std::vector<AppCore::QueuedCeremony> pendingCeremonies() override;
    void enqueueCeremony(const std::string& cerID, const std::optional<std::string>& payload) override;
    void markCeremonyPlayed(std::int64_t queueID) override;

    // ---- EventLog ----
    void logEvent(const std::string& name, const std::map<std::string, std::string>& props) override;
    // The last `limit` events (of that name), oldest first; a negative limit, like the
    // database's, means no limit.
    std::vector<LoggedEvent> recentEvents(const std::optional<std::string>& name, std::int64_t limit) override;
    void pruneEvents(Support::Date cutoff) override;

    // ---- CallLensStore ----
    std::vector<AppCore::CallLens> lenses() override;
    void saveLens(const AppCore::CallLens& lens) override;
    void deleteLens(const std::string& id) override;

    // ---- DictionaryStore ----
    std::vector<AppCore::DictionaryEntry> dictionaryEntries() override;
    void saveDictionaryEntry(const AppCore::DictionaryEntry& entry) override;
    void deleteDictionaryEntry(const std::string& id) override;
    void markDictionaryApplied(const std::string& id) override;
    void rejectCorrection(const std::optional<std::string>& wrong, const std::string& right) override;

    // ---- SettingsStore ----
    std::optional<std::string> setting(const std::string& key) override;
    void setSetting(const std::string& value, const std::string& key) override;
    void removeSetting(const std::string& key) override;

private:
    struct CeremonyEntry {
        AppCore::QueuedCeremony ceremony;
        std::optional<Support::Date> playedAt;
    };

    // The following helpers run with `lock` held.
    AppCore::GhostIdentityRow& seededIdentity();
    std::vector<AppCore::Recording> recordingsNewestFirst() const;
    std::vector<AppCore::DictionaryEntry> entriesInOrder() const;

    std::vector<AppCore::Recording> items; // first-save order; ids unique
    std::map<std::string, ChatConversation> conversationsByID;
    std::map<std::string, std::vector<ZibboMessage>> messagesByConversationID; // append order
    std::map<std::string, ChatFolder> foldersByID;
    std::map<std::string, NoteFolder> noteFoldersByID;
    std::optional<AppCore::GhostIdentityRow> ghostIdentity;
    std::map<std::string, AppCore::OwnedSkin> ownedSkinsByID;
    std::map<std::string, AppCore::MissionRow> missionsByID;
    std::vector<CeremonyEntry> ceremonies; // enqueue order; played entries stay
    std::int64_t nextCeremonyID = 1;
    std::vector<LoggedEvent> events; // logging order
    std::map<std::string, AppCore::CallLens> lensesByID; // always holds the built-in lenses
    std::map<std::string, AppCore::DictionaryEntry> dictionaryByID;
    std::map<std::string, std::string> settingsKV;
    std::mutex lock; // guards every field above
};

} // namespace Store

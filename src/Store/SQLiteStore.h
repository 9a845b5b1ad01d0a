#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "AppCore/Recording.h"
#include "Store/CallLensStore.h"
#include "Store/ChatRecords.h"
#include "Store/ChatStoring.h"
#include "Store/CompanionStores.h"
#include "Store/DictionaryStore.h"
#include "Store/LibrarySyncQueries.h"
#include "Store/ModeStore.h"
#include "Store/RecordingStore.h"
#include "Store/SQLiteStatement.h"
#include "Store/SettingsStore.h"
#include "Support/Clock.h"
#include "Support/Date.h"
#include "Support/UiThread.h"

struct sqlite3;

namespace Store {

// The system's durable memory: one SQLite database file behind every store protocol.
//
// Built once at launch (`std::make_shared<SQLiteStore>(path)`), then shared by every service.
// Every public operation is synchronous, may be called from any thread, and runs whole on the
// store's one serial path while the caller waits: operations never interleave, so an
// operation of several statements is atomic with respect to the rest of the process. Every
// failure is a `StoreError` carrying SQLite's own message; after a failed operation the
// connection stays open and usable.
//
// How an operation is written (for every table file of this class):
//
//     void SQLiteStore::removeSetting(const std::string& key)
//     {
//         serial([&] { runWithText("DELETE FROM settings_kv WHERE key = ?;", key); });
//     }
//
// - A public operation is a forwarding function that hands one body to `serial`; it carries
//   no logic of its own. `serial` returns the body's result and rethrows its exception.
//   A write of recordings then calls `notifyRecordingsChanged()`, off the serial path, so
//   observers hear of committed changes only and may read the store at once.
// - A body uses only `connection()`, `SQLiteStatement`, the statement routines below and
//   `transaction`. It never calls another public operation (that would re-enter the serial
//   path: a deadlock; debug builds throw `std::logic_error` instead), and never calls out
//   to a transport, a callback or another object while on the serial path — the one
//   exception is `saveIdentity`'s change function, which by contract only edits its row.
// - Every value from outside reaches SQL only as a bound parameter. SQL text built at run
//   time is assembled from constants only, in full, before it is prepared.
// - Statements are prepared per call and finalised on every path (`SQLiteStatement` is
//   RAII), or, for the everyday reads and writes of recordings, taken prepared from
//   `statements()` and reset on every path; result sets are read completely before they are
//   returned.
// - A write of several statements runs inside `transaction(body)`: "BEGIN IMMEDIATE;",
//   the body, "COMMIT;"; on any failure "ROLLBACK;" (its own failure ignored) and the
//   original error rethrown. A single-statement write runs without a transaction.
// - The full-text index follows `recordings` through triggers: never write `recordings`
//   with INSERT OR REPLACE (a replace deletes without firing the delete trigger) and never
//   VACUUM it (rowids may change under the external-content index).
// (Formatting is off for the base list: one base per line.)
// clang-format off
class SQLiteStore final : public RecordingStore
    , public ModeStore
    , public ChatStoring
    , public IdentityStore
    , public SkinStateStore
    , public MissionStore
    , public CeremonyQueueStore
    , public EventLog
    , public CallLensStore
    , public DictionaryStore
    , public SettingsStore
{
    // clang-format on
public:
    using StoreError = Store::StoreError;

    // The database file "quorrel.sqlite" in the folder "Corvelle" under `dataHome`.
    static std::filesystem::path defaultPath(const std::filesystem::path& dataHome);
    // The same under the user's data folder ($XDG_DATA_HOME, else ~/.local/share).
    static std::filesystem::path defaultPath();
    // Moves `dataHome`/"Quorrel" to `dataHome`/"Corvelle" when the former is a folder and
    // nothing at all exists under the latter. Never fails: a failed move is ignored.
    static void migrateLegacyFolder(const std::filesystem::path& dataHome);
    static void migrateLegacyFolder();

    // Opens (creating when needed) the database at `path` and brings its schema up to date.
    // The containing folders are created with mode 0700 and a new database file with mode
    // 0600 (it holds call transcripts). Throws std::filesystem::filesystem_error when a
    // folder cannot be created, `StoreError::cannotOpen` when SQLite cannot open the file,
    // and `StoreError::sql` when a pragma, a migration step or the index check fails; a
    // store that failed to open leaves nothing open behind. The path ":memory:" opens a
    // database of this store's own in memory, creating no folder or file.
    explicit SQLiteStore(const std::string& path);
    // When the full-text index is checked: while opening, or only when the owner calls
    // `checkFullTextIndex()` (the application does that off its UI thread, because the check
    // reads every recording's entry).
    enum class IndexCheck { whileOpening, onRequest };
    SQLiteStore(const std::string& path, IndexCheck indexCheck);
    // With the clock that stamps local change times and the other times the store takes itself
    // (the system clock in the two above).
    SQLiteStore(const std::string& path, IndexCheck indexCheck, std::shared_ptr<Support::Clock> clock);
    // Waits for any running operation to finish, then closes the connection.
    ~SQLiteStore() override;
    SQLiteStore(const SQLiteStore&) = delete;
    SQLiteStore& operator=(const SQLiteStore&) = delete;

    // Rebuilds the full-text index when it no longer holds one document per recording; on the
    // serial path, from any thread. Throws `StoreError::sql` when the check fails.
    void checkFullTextIndex();
    // The same check and rebuild, only when the index's newest document is not the newest
    // recording; reads two index ends, not every entry. False when it found the index short.
    bool checkFullTextIndexEnd();

    // ---- RecordingStore ----
    void saveRecording(const AppCore::Recording& recording) override;
    // Equal times by descending id, the order the library pages them in.
    std::vector<AppCore::Recording> allRecordings() override;
    // Read from the indexes alone, without touching a row.
    std::vector<Support::Date> recordingCreationTimes(const std::vector<AppCore::Recording::Kind>& kinds,
        const std::optional<Support::Date>& before, std::int64_t limit) override;
    // One query: bounds, kinds, order and limit all applied by SQLite, along the indexes.
    std::vector<AppCore::Recording> recordingsInPeriod(const std::optional<Support::Date>& earliest,
        const std::optional<Support::Date>& latest, const std::vector<AppCore::Recording::Kind>& kinds,
        std::int64_t limit) override;
    // The recordings with an audio reference created before `cutoff`, newest first: what the
    // audio-retention sweep can act on, read without decoding the rest of the table.
    std::vector<AppCore::Recording> recordingsWithAudioBefore(Support::Date cutoff);
    std::vector<AppCore::Recording> dictationsAwaitingText() override;
    std::optional<AppCore::Recording> recording(const std::string& id) override;
    std::optional<AppCore::Recording> latestRecording(AppCore::Recording::Kind kind) override;
    std::vector<AppCore::Recording> searchRecordings(const std::string& query) override;
    std::vector<AppCore::Recording> recordingPage(const RecordingPageRequest& request) override;
    // Absent while another thread runs an operation of this store.
    std::optional<std::vector<AppCore::Recording>> recordingPageIfFree(const RecordingPageRequest& request) override;
    std::int64_t recordingCount(const RecordingPageRequest& request) override;
    // The page and its count in one statement: a phrase is looked up in the full-text index
    // once for both. Without a kind list, folder or phrase, the count comes first and a page in
    // the older half of the selection is read from its oldest end.
    CountedRecordingPage countedRecordingPage(const RecordingPageRequest& request) override;
    // Two reads of the indexes: the recording's time by its id, then both counts in one query.
    std::optional<std::int64_t> recordingPosition(const RecordingPageRequest& request, const std::string& id) override;
    void deleteRecording(const std::string& id) override;
    std::vector<NoteFolder> noteFolders() override;
    NoteFolder createNoteFolder(const std::string& id, const std::string& name, Support::Date createdAt) override;
    void renameNoteFolder(const std::string& id, const std::string& name) override;
    void deleteNoteFolder(const std::string& id) override;
    void moveRecording(const std::string& recordingID, const std::optional<std::string>& folderID) override;

    // Removes the audio reference of one recording (the audio-retention sweep).
    void clearAudioRef(const std::string& id);

    // The word counts the store keeps: every save writes the count of its transcript (sync
    // pulls included); rows without one (written before the column existed, or by an older
    // build since) are counted from their transcript when read, until `countMissingWords`
    // stores theirs.
    std::vector<RecordingTally> recordingTallies(AppCore::Recording::Kind kind,
        const std::optional<Support::Date>& from, const std::optional<Support::Date>& until, TallyOrder order) override;
    std::vector<std::int64_t> recordingWordBuckets(
        AppCore::Recording::Kind kind, const std::vector<Support::Date>& bounds) override;
    // Stores the word counts of at most `batch` rows that have none, in one transaction;
    // returns how many it stored (0 once every row has its count). A caller fills the whole
    // table off the UI thread by calling it until it returns 0: other operations run between
    // the batches.
    std::int64_t countMissingWords(std::int64_t batch);

    // ---- Library sync (see LibrarySyncQueries.h) ----
    // Rows whose own update time (`updated_at`; a message's `created_at`) is strictly after
    // `cursor`, oldest first, then by id. The push reads the feeds below instead.
    std::vector<AppCore::Recording> recordingsChangedSince(Support::Date cursor);
    std::vector<ChatConversation> conversationsChangedSince(Support::Date cursor);
    std::vector<ZibboMessage> messagesCreatedSince(Support::Date cursor);
    // Every local write of a recording, conversation, folder or dictionary entry stamps the row's
    // local change time from the store's clock (see `stampedChangeTime` in StoreRows.h), and every
    // local deletion of one of them, or of a conversation's messages, queues a tombstone in the
    // same transaction. Writes and deletions applied from the backend stamp and queue nothing.
    //
    // The rows not yet known at the backend (never sent, or changed since) after the keyset (time,
    // id) in (local change time, id) order, at most `limit` of them, each with its local change
    // time: the push reads one batch at a time along the partial index of such rows.
    std::vector<SyncChange<AppCore::Recording>> unsentRecordingsAfter(
        Support::Date time, const std::string& id, std::int64_t limit);
    std::vector<SyncChange<ChatConversation>> unsentConversationsAfter(
        Support::Date time, const std::string& id, std::int64_t limit);
    // Chat and note folders together.
    std::vector<SyncFolder> unsentFoldersAfter(Support::Date time, const std::string& id, std::int64_t limit);
    std::vector<SyncChange<AppCore::DictionaryEntry>> unsentDictionaryEntriesAfter(
        Support::Date time, const std::string& id, std::int64_t limit);
    // Messages never change once written: every one after the keyset (creation time, id).
    std::vector<ZibboMessage> messagesCreatedAfter(Support::Date time, const std::string& id, std::int64_t limit);
    // After the backend accepted a batch: each row is known at the backend at the change time it
    // was sent with, unless it changed since. In one transaction.
    void markSent(SyncTable table, const std::vector<SentChange>& rows);
    // What the pull compares a remote row with: the later of the local row's change time and the
    // time of a queued deletion of its id; none when there is neither. `scope` names the folder
    // table ("note", else chat). One row looked up by id in each.
    std::optional<Support::Date> syncChangeTime(SyncTable table, const std::string& id, const std::string& scope = {});
    // The same for many rows of one table in one hop onto the serial path: one time (or none) per
    // key, in the keys' order.
    std::vector<std::optional<Support::Date>> syncChangeTimes(SyncTable table, const std::vector<SyncKey>& keys);
    // The queued deletions of one table, oldest first, at most `limit` of them.
    std::vector<SyncTombstone> syncTombstones(SyncTable table, std::int64_t limit);
    // Takes a tombstone out of the queue once the backend has it; a later deletion of the same id
    // queued meanwhile stays.
    void removeSyncTombstone(const SyncTombstone& tombstone);
    // A page of remote recordings (each with its tombstone flag) applied in one transaction with
    // the setting `key` set to `value`: a row whose local change time (or queued deletion) is as
    // late or later is passed over, a tombstone deletes, any other row is upserted keeping the
    // local audio reference, known at the backend at its remote time. An empty `key` stores no
    // setting. A failure rolls the whole page back.
    struct RemoteRecording {
        AppCore::Recording recording;
        bool deleted = false;
    };
    void applyRemoteRecordingPage(
        const std::vector<RemoteRecording>& page, const std::string& key, const std::string& value);
    // Remote rows stored as received, their local change time and the time known at the backend
    // both `changedAt`; every column is replaced on conflict. Other tables are neither checked nor
    // touched.
    void upsertConversation(const std::string& id, const std::optional<std::string>& title,
        const std::optional<std::string>& folderID, Support::Date createdAt, Support::Date updatedAt,
        Support::Date changedAt);
    void upsertMessage(const std::string& id, const std::string& conversationID, const std::string& role,
        const std::string& content, Support::Date createdAt, const std::optional<std::string>& sources);
    void upsertChatFolder(
        const std::string& id, const std::string& name, Support::Date createdAt, Support::Date changedAt);
    void upsertNoteFolder(
        const std::string& id, const std::string& name, Support::Date createdAt, Support::Date changedAt);
    void upsertDictionaryEntry(const AppCore::DictionaryEntry& entry, Support::Date changedAt);
    // A deletion that came from the backend: the row goes (a conversation with its messages; a
    // folder's rows are unfiled without a stamp) and nothing is queued.
    void applyRemoteDeletion(SyncTable table, const std::string& id, const std::string& scope = {});
    // The companion's name with its change time (0 seconds when unknown). Creates nothing.
    GhostNameForSync ghostNameForSync();
    // Sets the companion's name (creating row 1 when needed) and stores `updatedAt` as its
    // change time, in one transaction.
    void applyRemoteGhostName(const std::optional<std::string>& name, Support::Date updatedAt);

    // ---- ModeStore (SQLiteStoreModes.cpp) ----
    // saveMode refuses a built-in or system-scope mode before entering the serial path.
    void saveMode(const AppCore::Mode& mode) override;
    void deleteMode(const std::string& id) override;
    std::vector<AppCore::Mode> userModes() override;
    void setAppMapping(const std::string& bundleID, const std::string& modeID) override;
    void removeAppMapping(const std::string& bundleID) override;
    std::map<std::string, std::string> appMappings() override;
    bool isFlagSet(const std::string& key) override;
    void setFlag(const std::string& key) override;
    void clearFlag(const std::string& key) override;
    // In one transaction.
    void writeFlags(const std::vector<std::string>& clear, const std::optional<std::string>& set) override;
    std::vector<std::string> setFlagKeys() override;

    // ---- ChatStoring (SQLiteStoreChats.cpp) ----
    ChatConversation createConversation(const std::string& id, Support::Date createdAt) override;
    std::vector<ChatConversation> conversations() override;
    std::optional<ChatConversation> conversation(const std::string& id) override;
    std::vector<ChatConversation> conversationPage(const ConversationPageRequest& request) override;
    std::int64_t conversationCount(const ConversationFilter& filter) override;
    std::vector<ZibboMessage> messagePage(
        const std::string& conversationID, const std::optional<ChatPageCursor>& before, std::int64_t limit) override;
    void renameConversation(const std::string& id, const std::string& title) override;
    void deleteConversation(const std::string& id) override;
    void appendMessage(const ZibboMessage& message) override;
    std::vector<ZibboMessage> messages(const std::string& conversationID) override;
    std::vector<ChatFolder> chatFolders() override;
    ChatFolder createChatFolder(const std::string& id, const std::string& name, Support::Date createdAt) override;
    void renameChatFolder(const std::string& id, const std::string& name) override;
    void deleteChatFolder(const std::string& id) override;
    void moveConversation(const std::string& id, const std::optional<std::string>& folderID) override;

    // ---- IdentityStore, SkinStateStore, MissionStore, CeremonyQueueStore, EventLog
    //      (SQLiteStoreCompanion.cpp) ----
    AppCore::GhostIdentityRow loadIdentity() override;
    // Also stamps "library.meta.ghost_name.updated_at" in the same transaction when the change
    // altered the name.
    void saveIdentity(const IdentityChange& change) override;
    std::vector<AppCore::OwnedSkin> ownedSkins() override;
    void grantSkin(const std::string& skinID, const std::optional<std::string>& storyContext) override;
    std::vector<AppCore::MissionRow> missions() override;
    void saveMission(const AppCore::MissionRow& row) override;
    void pinMission(const std::optional<std::string>& missionID) override;
    std::vector<AppCore::QueuedCeremony> pendingCeremonies() override;
    void enqueueCeremony(const std::string& cerID, const std::optional<std::string>& payload) override;
    void markCeremonyPlayed(std::int64_t queueID) override;
    void logEvent(const std::string& name, const std::map<std::string, std::string>& props) override;
    // Newest first; equal times, the one logged last first.
    std::vector<LoggedEvent> recentEvents(const std::optional<std::string>& name, std::int64_t limit) override;
    void pruneEvents(Support::Date cutoff) override;

    // ---- CallLensStore, DictionaryStore, SettingsStore (SQLiteStoreLexicon.cpp) ----
    // saveLens and deleteLens refuse built-in lenses before entering the serial path.
    std::vector<AppCore::CallLens> lenses() override;
    void saveLens(const AppCore::CallLens& lens) override;
    void deleteLens(const std::string& id) override;
    std::vector<AppCore::DictionaryEntry> dictionaryEntries() override;
    void saveDictionaryEntry(const AppCore::DictionaryEntry& entry) override;
    void deleteDictionaryEntry(const std::string& id) override;
    void markDictionaryApplied(const std::string& id) override;
    void rejectCorrection(const std::optional<std::string>& wrong, const std::string& right) override;
    std::optional<std::string> setting(const std::string& key) override;
    void setSetting(const std::string& value, const std::string& key) override;
    void removeSetting(const std::string& key) override;

    // ---- Account scope (SQLiteStoreAccountScope.cpp) ----
    // When another user signs in on this computer: first copies the whole database to
    // `copyPath` with SQLite's online backup (the folder made 0700, the file 0600, an earlier
    // copy at that path replaced only once the new one is complete), then, in one transaction,
    // removes what belongs to the previous account: the recordings (the full-text index follows),
    // the chat conversations and messages, both kinds of folder, the dictionary entries, the
    // companion's name with its sync time, the sync cursors and the device id. Device
    // preferences, modes, flags, lenses, progression and the event log stay. Nothing is removed
    // when the copy fails (the error is thrown).
    void resetAccountScope(const std::filesystem::path& copyPath);

    // ---- Recording row codec (shared by every query that returns recordings) ----
    // "id, kind, audio_ref, transcript, raw_transcript, duration_seconds, created_at,
    // app_target, mode_used, mood, updated_at, title, summary, notes, folder_id, lens_id,
    // highlights, live_notes": every recording query selects exactly these, in this order.
    static const std::string& recordingColumns();
    // Binds the eighteen columns, in column-list order, to positions 1...18.
    static void bindRecording(SQLiteStatement& statement, const AppCore::Recording& recording);
    // Reads columns 0...17 of the current row. Never fails: an unknown kind reads as
    // dictation, an unknown mood as none, undecodable highlights as absent, a duration that is
    // not a finite number as 0, and a time beyond the years 0000...9999 as the nearer end.
    static AppCore::Recording decodeRecordingRow(const SQLiteStatement& statement);
    // The compact JSON array of the highlights; absent (NULL) when there are none.
    static std::optional<std::string> encodeHighlights(const std::optional<std::vector<std::int64_t>>& highlights);
    // The highlights of that JSON array; absent when it is empty, not an array of integers, or
    // holds one beyond the 64-bit signed range.
    static std::optional<std::vector<std::int64_t>> decodeHighlights(const std::optional<std::string>& text);

private:
    friend class RecordingSearcher;

    // Runs `body` on the serial path while the caller waits; returns its result and rethrows
    // its exception unchanged. Must not be called from a body (debug builds throw
    // std::logic_error rather than deadlock).
    template <class Body> decltype(auto) serial(Body&& body);
    // `serial`, when the serial path is free at once; absent, without running `body`, while
    // another thread holds it.
    template <class Body> auto serialIfFree(Body&& body) -> std::optional<decltype(body())>;

    // The body of `recordingPage`, on the serial path. `count`, when known, is the request's
    // `recordingCount` read on the same path: a page past the middle is then read from the
    // oldest end of the index, so that it skips the fewer rows.
    std::vector<AppCore::Recording> readRecordingPage(
        const RecordingPageRequest& request, std::optional<std::int64_t> count = std::nullopt);
    std::int64_t readRecordingCount(const RecordingPageRequest& request);

    // The open connection; only valid inside a body (or in the initialiser).
    sqlite3* connection() const { return db.get(); }
    // The statements of the everyday reads and writes, kept prepared (see `StatementCache`);
    // only inside a body.
    StatementCache& statements() { return statementCache; }

    // Runs `body` inside "BEGIN IMMEDIATE;" ... "COMMIT;" (see `inTransaction`). Only from
    // inside a body.
    template <class Body> void transaction(Body&& body) { inTransaction(connection(), std::forward<Body>(body)); }

    // ---- Statement routines for bodies (all report failures as `StoreError::sql`) ----
    // Column 0 of the one row of `sql` as a 64-bit integer; no row throws.
    std::int64_t scalarInt64(const std::string& sql);
    // One write with `text` bound to parameter 1 (the deletes by id, clearAudioRef).
    void runWithText(const std::string& sql, const std::string& text);
    // One write with parameters 1 and 2 bound (the renames and moves).
    void runWithTwoTexts(const std::string& sql, const std::string& first, const std::string& second);
    void runWithTwoTexts(const std::string& sql, const std::optional<std::string>& first, const std::string& second);
    // Two writes that both bind `text` to parameter 1, in one transaction.
    void runPairInTransaction(const std::string& firstSQL, const std::string& secondSQL, const std::string& text);

    // Schema (Schema.cpp): the version protocol, the versioned steps, our own indexes and the index check.
    void migrate(IndexCheck indexCheck);

    struct ConnectionCloser {
        void operator()(sqlite3* db) const noexcept;
    };

    std::unique_ptr<sqlite3, ConnectionCloser> db;
    // Emptied before `db` closes (the destructor does it under the lock).
    StatementCache statementCache;
    // The serial path: held for the whole of each operation. A blocking dispatch onto a
    // serial queue is this lock.
    std::mutex queue;
    // Stamps local change times; read only inside bodies.
    std::shared_ptr<Support::Clock> clock;
    // The thread running a body, to catch a body that calls a public operation.
    std::atomic<std::thread::id> queueOwner {};
    // Names the running thread as the owner while a body runs.
    struct QueueOwnerMark {
        std::atomic<std::thread::id>& owner;
        explicit QueueOwnerMark(std::atomic<std::thread::id>& o)
            : owner(o)
        {
            owner.store(std::this_thread::get_id(), std::memory_order_relaxed);
        }
        ~QueueOwnerMark() { owner.store(std::thread::id {}, std::memory_order_relaxed); }
    };
};

template <class Body> decltype(auto) SQLiteStore::serial(Body&& body)
{
#ifndef NDEBUG
    if (queueOwner.load(std::memory_order_relaxed) == std::this_thread::get_id())
        throw std::logic_error("SQLiteStore: a store operation was called from inside another one");
#endif
    Support::UiThread::expectOff("the store");
    std::lock_guard lock(queue);
    const QueueOwnerMark mark(queueOwner);
    return std::forward<Body>(body)();
}

template <class Body> auto SQLiteStore::serialIfFree(Body&& body) -> std::optional<decltype(body())>
{
#ifndef NDEBUG
    if (queueOwner.load(std::memory_order_relaxed) == std::this_thread::get_id())
        throw std::logic_error("SQLiteStore: a store operation was called from inside another one");
#endif
    std::unique_lock lock(queue, std::try_to_lock);
    if (!lock.owns_lock())
        return std::nullopt;
    const QueueOwnerMark mark(queueOwner);
    return std::forward<Body>(body)();
}

} // namespace Store

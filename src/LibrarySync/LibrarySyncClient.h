#pragma once

#include <cstddef>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "LibrarySync/LibrarySyncLocalStore.h"
#include "LibrarySync/SyncCursors.h"
#include "Support/Clock.h"
#include "Support/Http.h"
#include "Support/SerialQueue.h"

namespace LibrarySync {

// An access token with the id of the user whose session gave it.
struct SessionToken {
    std::string accessToken;
    std::string userID;
};
// Blocking, never throws; none when nobody is signed in or the session cannot be made valid.
using SessionTokenProvider = std::function<std::optional<SessionToken>()>;

// Keeps the local library in step with the backend's six library tables: pushes the local rows the
// backend does not have in batches, each table's rows followed by its deletions made here (as
// tombstone PATCHes), then pulls remote rows changed after its pull cursor page by page. Cursors
// walk rows in (change time, id) order and persist after every accepted batch and every applied
// page.
//
// A change time is the editing computer's clock, so a row can reach the backend after rows stamped
// later: each pull reads the window before its cursor again, and a reconciliation (see
// `reconcile`) walks every row's id and change time for the rows that arrived later still.
//
// Every cycle runs on the client's own serial queue, one at a time and never interleaved; a cycle
// asked for while an equal one still waits to start joins that one. The public operations return
// at once with a future that becomes ready when the cycle has ended; they never fail. A cycle is
// bound to the user of its first token: a later token of another user ends it at once, and it
// writes nothing more. The local store is called only from the queue.
class LibrarySyncClient {
public:
    static constexpr const char* cursorsKey = "library.sync.cursors";
    static constexpr std::size_t pushBatchSize = 50;
    static constexpr std::size_t pullPageSize = 200;
    // How far before its cursor each table's pull starts reading.
    static constexpr double pullLookBackSeconds = 3600;
    // A reconciliation is due this long after the last one that ended well.
    static constexpr double reconcileIntervalSeconds = 24 * 3600;
    // Rows of a reconciliation's page of ids and change times, and ids per fetch of whole rows.
    static constexpr std::size_t reconcilePageSize = 1000;
    static constexpr std::size_t reconcileFetchSize = 50;

    struct Dependencies {
        // The REST base address; the token is only sent when it is https (or loopback).
        Support::Url restBaseURL;
        std::string apikey;
        SessionTokenProvider tokenProvider;
        std::shared_ptr<LibrarySyncLocalStore> localStore;
        // The stored cursor text (the settings store's "library.sync.cursors"); failures are the
        // closures' own to absorb.
        std::function<void(const std::string& text)> persistCursors;
        std::function<std::optional<std::string>()> loadCursors;
        Support::HttpTransport transport;
        // Diagnostic lines (none holds anything of a row); Support::Log when empty.
        std::function<void(const std::string& line)> log;
        // Reads when a reconciliation is due; the system clock when empty.
        std::shared_ptr<Support::Clock> clock;
        // The pull's window before its cursor; 0 reads from the cursor itself.
        double pullLookBackSeconds = LibrarySyncClient::pullLookBackSeconds;
    };

    explicit LibrarySyncClient(Dependencies dependencies);
    // Stops the requests in flight, lets queued cycles end at once and waits for them.
    ~LibrarySyncClient();
    LibrarySyncClient(const LibrarySyncClient&) = delete;
    LibrarySyncClient& operator=(const LibrarySyncClient&) = delete;

    // The full cycle: every push, then every pull.
    std::shared_future<void> sync();
    // The full cycle once per account on this computer, and only when the cursors started empty.
    std::shared_future<void> initialSyncIfNeeded();
    // Folders, conversations, messages, recordings, dictionary, then the companion's name.
    std::shared_future<void> pushAll();
    std::shared_future<void> pullAll();
    // Walks every table's ids and change times at the backend in pages (the companion's name needs
    // none) and fetches the rows this computer lacks or holds older, applied as the pull applies
    // them: the sign-in's, after its full cycle. A pull also runs one when one is due, a day after
    // the last that ended well; one that ended early is due again at once.
    std::shared_future<void> reconcile();
    // Another account takes this computer: the cursors, `startedEmpty` and `didFullSync` are
    // dropped on the queue (after the cycles already queued), and the next sign-in runs the
    // initial cycle again.
    std::shared_future<void> resetForNewAccount();
    // Ends the requests in flight (the quit path); later cycles do nothing.
    void shutdown();

    // A copy of the cursors, read on the queue (blocking; loads them when needed).
    SyncCursors currentCursors();

private:
    enum class CycleKind { sync, initial, push, pull, reset, reconcile };
    // One cycle's binding: the user of its first token, and whether it has ended.
    struct Cycle {
        std::optional<std::string> user;
        bool ended = false;
    };

    std::shared_future<void> enqueue(CycleKind kind, std::function<void()> body);

    // Queue only.
    void loadCursorsIfNeeded();
    std::optional<std::string> token(Cycle& cycle);
    bool bind(Cycle& cycle, const std::string& user);
    // After a request, before anything is written: whether the session still is the cycle's user.
    bool stillBound(Cycle& cycle);
    void persist();
    void runPushAll(Cycle& cycle);
    void runPullAll(Cycle& cycle);
    template <class Row, class Query> void pushTable(Cycle& cycle, Query&& changedRows);
    void pushTombstones(Cycle& cycle, LibrarySyncTable table);
    bool markDeleted(Cycle& cycle, const LocalTombstone& tombstone);
    void pushMeta(Cycle& cycle);
    bool upsert(Cycle& cycle, LibrarySyncTable table, std::string body);
    std::optional<std::string> fetchBody(
        Cycle& cycle, LibrarySyncTable table, const std::vector<Support::QueryItem>& query);
    template <class Row>
    std::optional<std::vector<Row>> fetch(Cycle& cycle, const std::vector<Support::QueryItem>& query);
    template <class Row> void pullTable(Cycle& cycle);
    void pullMeta(Cycle& cycle);
    // The pull's rule for one remote row: the local change time it is compared with, and the write
    // of a row whose time is later (a tombstone deletes).
    std::optional<Date> localTimeOf(const LibraryFolderDTO& row);
    std::optional<Date> localTimeOf(const LibraryChatConversationDTO& row);
    std::optional<Date> localTimeOf(const LibraryChatMessageDTO& row);
    std::optional<Date> localTimeOf(const LibraryRecordingDTO& row);
    std::optional<Date> localTimeOf(const LibraryDictionaryDTO& row);
    void applyRow(const LibraryFolderDTO& row);
    void applyRow(const LibraryChatConversationDTO& row);
    void applyRow(const LibraryChatMessageDTO& row);
    void applyRow(const LibraryRecordingDTO& row);
    void applyRow(const LibraryDictionaryDTO& row);
    // Applies remote rows under that rule, in order, up to the first one the store cannot take.
    // With a cursor key, that pull cursor moves to the last row applied, never back, and is stored.
    // Whether every row was applied.
    template <class Row> bool applyRows(const std::vector<Row>& rows, const std::string& cursorKey);
    // The companion's name under the same rule; false when the store failed.
    bool applyMeta(const LibraryMetaDTO& row);
    // Reconciliation (LibrarySyncReconcile.cpp). Each step is false when it ended early.
    void runReconcile(Cycle& cycle);
    bool reconcileDue() const;
    template <class Row> bool reconcileTable(Cycle& cycle);
    // Whether a full page ended after the cursor it was asked from (else one line: the table ends).
    template <class Row> bool endsAfter(const KeysetCursor& cursor, const Row& last) const;
    bool canContinue(const Cycle& cycle) const;
    void log(const std::string& line) const;

    Dependencies dependencies_;
    bool addressAllowed_ = false;
    std::stop_source stop_;

    std::mutex pendingMutex_;
    std::map<CycleKind, std::shared_future<void>> pending_;

    // Touched only on the queue.
    SyncCursors cursors_;
    bool cursorsLoaded_ = false;
    bool startedEmpty_ = false;
    bool didFullSync_ = false;
    std::shared_ptr<Support::Clock> clock_;
    // When the next reconciliation is due.
    Date nextReconcile_;

    // Last: destroyed first, so queued work never outlives the state above.
    std::unique_ptr<Support::SerialQueue> queue_;
};

// The continuation filter of a pull page: rows after (time, id) in (updated_at, id) order, as the
// value of the "or" query item, with the id double-quoted (a backslash before `"` and `\`).
std::string keysetFilter(const KeysetCursor& cursor);

} // namespace LibrarySync

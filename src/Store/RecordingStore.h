#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "AppCore/Recording.h"
#include "Support/Date.h"
#include "Support/MainQueue.h"
#include "Support/Signal.h"
#include "Support/Subscription.h"

namespace Store {

// One folder of the notepad. Identified by `id`; folders are listed oldest first.
struct NoteFolder {
    std::string id;
    std::string name;
    Support::Date createdAt;

    bool operator==(const NoteFolder&) const = default;
};

// Where a page of the library continues: the last recording of the page before it, by its
// creation time and id. The next page starts with the recording that comes right after it in
// the library's order, whether or not that recording still exists.
struct RecordingPageCursor {
    Support::Date createdAt;
    std::string id;

    bool operator==(const RecordingPageCursor&) const = default;
};

// One page of the library, newest first; recordings created at the same time come in
// descending order of their ids, so that paging by cursor skips and repeats nothing.
struct RecordingPageRequest {
    // Only recordings of this kind; every kind when absent.
    std::optional<AppCore::Recording::Kind> kind;
    // Inclusive bounds of the creation time; unbounded when absent.
    std::optional<Support::Date> earliest;
    std::optional<Support::Date> latest;
    // Only the recordings after this one in the order above; from the newest when absent.
    std::optional<RecordingPageCursor> after;
    // At most this many recordings; zero gives none, a negative limit no limit at all.
    std::int64_t limit = 50;
    // Skips this many of the recordings the rest of the request selects before the page
    // starts (a numbered page: its position times the page size); zero or less skips none.
    std::int64_t offset = 0;
    // Only recordings of one of these kinds (a kind named twice counts once); every kind when
    // empty. Beside `kind`, a recording must be of that kind and in this list.
    std::vector<AppCore::Recording::Kind> kinds;
    // Only the recordings filed in this note folder.
    std::optional<std::string> folderID;
    // Only the recordings whose indexed text holds this text as `searchRecordings` finds it
    // (one consecutive phrase, no operators); an empty phrase matches nothing.
    std::optional<std::string> phrase;

    bool operator==(const RecordingPageRequest&) const = default;
};

// What the statistics need of one recording: its counts, never its texts.
struct RecordingTally {
    std::string id;
    AppCore::Recording::Kind kind = AppCore::Recording::Kind::dictation;
    Support::Date createdAt;
    double durationSeconds = 0;
    // The words of the transcript, as `AppCore::TurnRules::wordCount` counts them.
    std::int64_t wordCount = 0;

    bool operator==(const RecordingTally&) const = default;
};

enum class TallyOrder { oldestFirst, newestFirst };

// The tally of a recording as every store gives it.
RecordingTally tallyOf(const AppCore::Recording& recording);

// One page of a request with the count of everything the request selects.
struct CountedRecordingPage {
    std::vector<AppCore::Recording> recordings;
    std::int64_t count = 0;

    bool operator==(const CountedRecordingPage&) const = default;
};

// For a store's own `recordingWordBuckets`: the zeroed sums for `bounds` (throws
// `std::invalid_argument` when they do not ascend), and the words of one recording added to the
// bucket it falls in (false when it falls in none).
std::vector<std::int64_t> emptyWordBuckets(const std::vector<Support::Date>& bounds);
bool addToWordBucket(std::vector<std::int64_t>& sums, const std::vector<Support::Date>& bounds, Support::Date createdAt,
    std::int64_t words);

// The library of dictations, calls and notes, and the notepad's folders. Every requirement
// is synchronous, may block while the store serves another caller, and may be called from
// any thread. The SQLite form throws `SQLiteStore::StoreError` on a database failure and
// leaves the data as it was before the call. An update or delete naming an id that matches
// nothing succeeds and changes nothing.
class RecordingStore {
public:
    virtual ~RecordingStore() = default;

    // Inserts the recording, or replaces every field of the stored one with the same id.
    virtual void saveRecording(const AppCore::Recording& recording) = 0;
    // Every recording, newest `createdAt` first.
    virtual std::vector<AppCore::Recording> allRecordings() = 0;
    // The recordings created within the bounds (both inclusive, either may be absent) whose
    // kind is one of `kinds` (every kind when the list is empty), newest `createdAt` first with
    // equal times in the order of `allRecordings()`, at most `limit` of them (a negative limit
    // means no limit). The default reads `allRecordings()` and filters it; a store that can
    // select in its own query does so.
    virtual std::vector<AppCore::Recording> recordingsInPeriod(const std::optional<Support::Date>& earliest,
        const std::optional<Support::Date>& latest, const std::vector<AppCore::Recording::Kind>& kinds,
        std::int64_t limit);
    // The creation times alone of the recordings created before `before` (every one when absent)
    // whose kind is one of `kinds` (every kind when empty), newest first, at most `limit` of them
    // (a negative limit means no limit): what a reader that only needs the days walks, page by
    // page, without loading a row. The default reads `allRecordings()`; the database reads its
    // index alone.
    virtual std::vector<Support::Date> recordingCreationTimes(const std::vector<AppCore::Recording::Kind>& kinds,
        const std::optional<Support::Date>& before, std::int64_t limit);
    virtual std::optional<AppCore::Recording> recording(const std::string& id) = 0;
    // The dictations saved without text whose audio is kept for another transcription (an
    // upload that failed, a take the process ended before its text came), newest first. The
    // default reads `allRecordings()` and filters it; a store that can select in its own
    // query does so.
    virtual std::vector<AppCore::Recording> dictationsAwaitingText();
    // The newest recording of that kind, if any.
    virtual std::optional<AppCore::Recording> latestRecording(AppCore::Recording::Kind kind) = 0;
    // Recordings whose indexed text holds the query's words as one consecutive phrase,
    // newest first. The query is matched as plain text: no operators, no prefixes.
    virtual std::vector<AppCore::Recording> searchRecordings(const std::string& query) = 0;
    // The page of the library `request` asks for (see `RecordingPageRequest`).
    virtual std::vector<AppCore::Recording> recordingPage(const RecordingPageRequest& request) = 0;
    // The page `recordingPage` reads, when the store can read it at once: absent, without
    // reading, while another caller holds the store. What a list on the UI thread asks first,
    // so that a short read the store can answer without waiting costs no hop to a worker. The
    // default is always absent (such a caller then reads on a worker).
    virtual std::optional<std::vector<AppCore::Recording>> recordingPageIfFree(const RecordingPageRequest& request);
    // How many recordings `request` selects by its kind, bounds and cursor, with neither its
    // limit nor its offset applied: what numbers the pages. The default counts a page without
    // a limit; a store that can count in its own query does so.
    virtual std::int64_t recordingCount(const RecordingPageRequest& request);
    // The page `request` asks for and its `recordingCount`, read together: what a list that
    // numbers its pages needs for each new filter. The default asks for the count, then the page;
    // a store that can count in the page's own query does so.
    virtual CountedRecordingPage countedRecordingPage(const RecordingPageRequest& request);
    // The 0-based place of the recording `id` among those `request` selects by its filters and
    // cursor, in the page order (neither limit nor offset applied); absent when the request does
    // not select it or no recording has that id. A list reveals a row on page place ÷ size + 1.
    // The default walks a page without a limit; a store that can count in its own query does so.
    virtual std::optional<std::int64_t> recordingPosition(const RecordingPageRequest& request, const std::string& id);
    // Removes the row only; files named by its audio reference are not touched.
    virtual void deleteRecording(const std::string& id) = 0;

    // Every folder, oldest first.
    virtual std::vector<NoteFolder> noteFolders() = 0;
    // Inserts a folder; an id already in use fails and returns nothing.
    virtual NoteFolder createNoteFolder(const std::string& id, const std::string& name, Support::Date createdAt) = 0;
    virtual void renameNoteFolder(const std::string& id, const std::string& name) = 0;
    // Takes every recording out of the folder, then removes it; both or neither.
    virtual void deleteNoteFolder(const std::string& id) = 0;
    // Files the recording in the folder, or takes it out of any folder when absent. The
    // folder is not looked up.
    virtual void moveRecording(const std::string& recordingID, const std::optional<std::string>& folderID) = 0;

    // Calls `observer` after every committed change of the recordings (a save, a delete, a move,
    // a folder's removal that unfiles them, and in the database a sync pull and an account-scope
    // reset), on the thread that made the change, with no lock of the store held; a failed change
    // tells nobody. The observation lasts as long as the token. A store that wraps another hands
    // its observers to the inner one.
    virtual Support::Subscription observeRecordingChanges(std::function<void()> observer);
    // Tells the observers of the recordings' changes as a committed change does, on the calling
    // thread: what the application calls when the pages must read again though no write of this
    // store says so (a call's processing done). A store that wraps another hands it on.
    virtual void announceRecordingsChanged();

    // The tallies of the recordings of `kind` created at or after `from` and before `until`
    // (an absent bound leaves that side open), oldest first with equal times by ascending id,
    // or newest first with equal times by descending id: what the statistics read, without a
    // transcript. The default counts the words of `allRecordings()`; the database reads the
    // counts it keeps, along its index on (kind, created_at, id).
    virtual std::vector<RecordingTally> recordingTallies(AppCore::Recording::Kind kind,
        const std::optional<Support::Date>& from, const std::optional<Support::Date>& until, TallyOrder order);
    // The words of the recordings of `kind` between consecutive `bounds`, which ascend (else
    // `std::invalid_argument`): element i sums those created at or after bounds[i] and before
    // bounds[i + 1], one element fewer than the bounds (none for fewer than two). What a chart of
    // days reads, without a row or a transcript. The default sums `recordingTallies`; the
    // database sums the counts it keeps while it reads its index on (kind, created_at, id).
    virtual std::vector<std::int64_t> recordingWordBuckets(
        AppCore::Recording::Kind kind, const std::vector<Support::Date>& bounds);

protected:
    // What a store calls once a change of the recordings is committed.
    void notifyRecordingsChanged() const { recordingChanges_.emit(); }

private:
    Support::Signal<> recordingChanges_;
};

// The selection of `recordingsInPeriod` applied to a list already newest first: the rule
// every store's form of it gives.
std::vector<AppCore::Recording> selectInPeriod(std::vector<AppCore::Recording> newestFirst,
    const std::optional<Support::Date>& earliest, const std::optional<Support::Date>& latest,
    const std::vector<AppCore::Recording::Kind>& kinds, std::int64_t limit);

// Calls `reload` through `mainQueue` after committed changes of the store's recordings: the first
// change posts it and those that land before it runs find it posted, so a burst of saves on any
// thread brings one reload. The observation lasts as long as the token.
Support::Subscription reloadOnRecordingChanges(
    RecordingStore& store, std::shared_ptr<Support::MainQueue> mainQueue, std::function<void()> reload);

} // namespace Store

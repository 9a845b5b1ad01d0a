#include <algorithm>
#include <functional>

#include "AppCore/TurnRules.h"
#include "Store/RecordingFilterQuery.h"
#include "Store/SQLiteStore.h"
#include "Store/StoreRows.h"

namespace Store {

namespace {

using AppCore::Recording;

std::vector<Recording> readRecordings(SQLiteStatement& statement)
{
    return readRows(statement, SQLiteStore::decodeRecordingRow);
}

std::optional<Recording> firstRecording(SQLiteStatement& statement)
{
    auto recordings = readRecordings(statement);
    if (recordings.empty())
        return std::nullopt;
    return std::move(recordings.front());
}

// The column list with every name prefixed by "r.", for the join with the index.
const std::string& prefixedRecordingColumns()
{
    static const std::string columns = [] {
        const std::string& list = SQLiteStore::recordingColumns();
        std::string result;
        std::size_t start = 0;
        while (true) {
            const std::size_t end = list.find(", ", start);
            if (!result.empty())
                result += ", ";
            result += "r." + list.substr(start, end == std::string::npos ? std::string::npos : end - start);
            if (end == std::string::npos)
                break;
            start = end + 2;
        }
        return result;
    }();
    return columns;
}

// The whole query as one FTS5 string: a consecutive phrase, never operators. The query is
// cut at a NUL first, as binding would cut it, so that the closing quote is never lost.
std::string phraseMatch(const std::string& query)
{
    std::string match = "\"";
    for (char c : textUpToNul(query)) {
        if (c == '"')
            match += "\"\"";
        else
            match += c;
    }
    match += '"';
    return match;
}

// A page of a phrase's matches read from its hits, last stored first, when that order gives
// the page: the first offset + limit hits the kinds select are read and put in the page order.
// When the index ran out on the way they are all of them; otherwise the page holds if no
// recording made as late as the last of the page was stored before the last hit read (a hit
// not read yet was stored before it, so it was made earlier and comes after the page). When one
// was, nothing is known: nullopt, and the page is read along the kind index instead.
std::optional<std::vector<Recording>> readPageFromHits(
    sqlite3* db, StatementCache& cache, const RecordingPageRequest& request)
{
    RecordingFilterQuery query(request);
    SQLiteStatement hits(db, cache, query.hitsSQL(prefixedRecordingColumns()));
    query.bind(hits);
    static const int rowidColumn = static_cast<int>(std::count(
                                       SQLiteStore::recordingColumns().begin(), SQLiteStore::recordingColumns().end(), ','))
        + 1;
    const auto wanted = static_cast<std::size_t>(request.offset + request.limit);
    std::vector<Recording> read;
    read.reserve(wanted);
    std::int64_t lowest = 0;
    bool allRead = false;
    while (!allRead && read.size() < wanted) {
        if (hits.step()) {
            read.push_back(SQLiteStore::decodeRecordingRow(hits));
            lowest = hits.int64(rowidColumn);
        } else {
            allRead = true;
        }
    }
    if (!allRead)
        allRead = !hits.step();
    hits.reset();
    std::sort(read.begin(), read.end(), [](const Recording& a, const Recording& b) {
        return a.createdAt > b.createdAt || (a.createdAt == b.createdAt && a.id > b.id);
    });
    if (!allRead) {
        SQLiteStatement earlier(db, cache, RecordingFilterQuery::storedEarlierSQL());
        earlier.bindDate(1, read.back().createdAt);
        earlier.bindInt64(2, lowest);
        if (earlier.step())
            return std::nullopt;
    }
    const auto first = std::min(read.size(), static_cast<std::size_t>(request.offset));
    return std::vector<Recording>(std::make_move_iterator(read.begin() + static_cast<std::ptrdiff_t>(first)),
        std::make_move_iterator(read.end()));
}

// The count of `request` from the phrase's hits when they are few enough to join each to its
// row; nullopt when they are more.
std::optional<std::int64_t> countOfFewHits(sqlite3* db, StatementCache& cache, const RecordingPageRequest& request)
{
    SQLiteStatement highest(db, cache, RecordingFilterQuery::highestRowidSQL());
    highest.step();
    const auto bound = RecordingFilterQuery::fewHitsBound(highest.int64(0));
    highest.reset();
    RecordingFilterQuery query(request);
    SQLiteStatement counted(db, cache, query.fewHitsCountSQL(bound));
    query.bind(counted);
    counted.step();
    if (counted.int64(0) >= bound)
        return std::nullopt;
    return counted.int64(1);
}

} // namespace

void SQLiteStore::saveRecording(const Recording& recording)
{
    serial([&] {
        const auto changedAt = stampedChangeTime(clock->now(), changedAtOf(connection(), "recordings", recording.id));
        // An upsert keeps the row's rowid, so the update trigger re-indexes it; a replace would
        // delete the row without telling the external-content index.
        SQLiteStatement statement(connection(), statements(),
            "INSERT INTO recordings (" + recordingColumns()
                + ", changed_at, word_count)\n"
                  "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)\n"
                  "ON CONFLICT(id) DO UPDATE SET kind=excluded.kind, audio_ref=excluded.audio_ref, "
                  "transcript=excluded.transcript, raw_transcript=excluded.raw_transcript, "
                  "duration_seconds=excluded.duration_seconds, created_at=excluded.created_at, "
                  "app_target=excluded.app_target, mode_used=excluded.mode_used, "
                  "mood=excluded.mood, updated_at=excluded.updated_at, title=excluded.title, "
                  "summary=excluded.summary, notes=excluded.notes, folder_id=excluded.folder_id, "
                  "lens_id=excluded.lens_id, highlights=excluded.highlights, "
                  "live_notes=excluded.live_notes, changed_at=excluded.changed_at, "
                  "word_count=excluded.word_count;");
        bindRecording(statement, recording);
        statement.bindDate(19, changedAt);
        statement.bindInt64(20, AppCore::TurnRules::wordCount(recording.transcript));
        statement.run();
    });
    notifyRecordingsChanged();
}

std::vector<Recording> SQLiteStore::allRecordings()
{
    return serial([&] {
        static const std::string sql
            = "SELECT " + recordingColumns() + " FROM recordings ORDER BY created_at DESC, id DESC;";
        SQLiteStatement statement(connection(), statements(), sql);
        return readRecordings(statement);
    });
}

std::vector<Recording> SQLiteStore::recordingsInPeriod(const std::optional<Support::Date>& earliest,
    const std::optional<Support::Date>& latest, const std::vector<Recording::Kind>& kinds, std::int64_t limit)
{
    return serial([&] {
        // The order is the library's, (created_at, id) newest first, which the index on
        // (created_at, id) holds. With kinds, each kind is read along the index on (kind,
        // created_at, id) and the runs are merged, so that the read stops at the limit without
        // sorting; a kind named twice is read once. Only constants go into the text: the values
        // are bound below.
        std::vector<Recording::Kind> distinctKinds;
        for (Recording::Kind kind : kinds) {
            if (std::find(distinctKinds.begin(), distinctKinds.end(), kind) == distinctKinds.end())
                distinctKinds.push_back(kind);
        }
        int position = 1;
        std::string bounds;
        const int earliestPosition = earliest ? position++ : 0;
        const int latestPosition = latest ? position++ : 0;
        if (earliest)
            bounds += " AND created_at >= ?" + std::to_string(earliestPosition);
        if (latest)
            bounds += " AND created_at <= ?" + std::to_string(latestPosition);
        std::string sql;
        if (distinctKinds.empty()) {
            sql = "SELECT " + recordingColumns() + " FROM recordings WHERE 1" + bounds;
        } else {
            for (std::size_t index = 0; index < distinctKinds.size(); ++index) {
                if (index > 0)
                    sql += "\nUNION ALL\n";
                sql += "SELECT " + recordingColumns() + " FROM recordings WHERE kind = ?"
                    + std::to_string(position + static_cast<int>(index)) + bounds;
            }
        }
        const int limitPosition = position + static_cast<int>(distinctKinds.size());
        sql += "\nORDER BY created_at DESC, id DESC LIMIT ?" + std::to_string(limitPosition) + ";";

        SQLiteStatement statement(connection(), statements(), sql);
        if (earliest)
            statement.bindDate(earliestPosition, *earliest);
        if (latest)
            statement.bindDate(latestPosition, *latest);
        for (Recording::Kind kind : distinctKinds)
            statement.bindText(position++, AppCore::toString(kind));
        statement.bindInt64(limitPosition, limit);
        return readRecordings(statement);
    });
}

std::vector<Support::Date> SQLiteStore::recordingCreationTimes(
    const std::vector<Recording::Kind>& kinds, const std::optional<Support::Date>& before, std::int64_t limit)
{
    return serial([&] {
        // Only the index is read: (created_at, id) without kinds, else one run of (kind,
        // created_at, id) per kind, merged. Only constants go into the text.
        std::vector<Recording::Kind> distinctKinds;
        for (Recording::Kind kind : kinds) {
            if (std::find(distinctKinds.begin(), distinctKinds.end(), kind) == distinctKinds.end())
                distinctKinds.push_back(kind);
        }
        const std::string bound = before ? " AND created_at < ?1" : "";
        std::string sql;
        if (distinctKinds.empty()) {
            sql = "SELECT created_at FROM recordings WHERE 1" + bound;
        } else {
            for (std::size_t index = 0; index < distinctKinds.size(); ++index) {
                if (index > 0)
                    sql += "\nUNION ALL\n";
                sql += "SELECT created_at FROM recordings WHERE kind = ?" + std::to_string(3 + index) + bound;
            }
        }
        sql += "\nORDER BY created_at DESC LIMIT ?2;";
        SQLiteStatement statement(connection(), statements(), sql);
        if (before)
            statement.bindDate(1, *before);
        statement.bindInt64(2, limit);
        int position = 3;
        for (Recording::Kind kind : distinctKinds)
            statement.bindText(position++, AppCore::toString(kind));
        std::vector<Support::Date> times;
        while (statement.step())
            times.push_back(statement.date(0));
        return times;
    });
}

std::vector<Recording> SQLiteStore::recordingsWithAudioBefore(Support::Date cutoff)
{
    return serial([&] {
        SQLiteStatement statement(connection(), statements(),
            "SELECT " + recordingColumns()
                + " FROM recordings WHERE audio_ref IS NOT NULL AND audio_ref != '' AND created_at < ?\n"
                  "ORDER BY created_at DESC;");
        statement.bindDate(1, cutoff);
        return readRecordings(statement);
    });
}

std::vector<Recording> SQLiteStore::dictationsAwaitingText()
{
    // Through the index of recordings that hold audio: few rows, however large the library. The
    // kind is tested on those rows alone (the unary plus): along the kind index the read would
    // visit every dictation's row.
    return serial([&] {
        SQLiteStatement statement(connection(), statements(),
            "SELECT " + recordingColumns()
                + " FROM recordings WHERE audio_ref IS NOT NULL AND audio_ref != '' AND +kind = ? AND transcript = ''\n"
                  "ORDER BY created_at DESC;");
        statement.bindText(1, AppCore::toString(Recording::Kind::dictation));
        return readRecordings(statement);
    });
}

std::optional<Recording> SQLiteStore::recording(const std::string& id)
{
    return serial([&] {
        static const std::string sql = "SELECT " + recordingColumns() + " FROM recordings WHERE id = ? LIMIT 1;";
        SQLiteStatement statement(connection(), statements(), sql);
        statement.bindText(1, id);
        return firstRecording(statement);
    });
}

std::optional<Recording> SQLiteStore::latestRecording(Recording::Kind kind)
{
    return serial([&] {
        static const std::string sql = "SELECT " + recordingColumns()
            + " FROM recordings WHERE kind = ?\n"
              "ORDER BY created_at DESC LIMIT 1;";
        SQLiteStatement statement(connection(), statements(), sql);
        statement.bindText(1, AppCore::toString(kind));
        return firstRecording(statement);
    });
}

std::vector<Recording> SQLiteStore::searchRecordings(const std::string& query)
{
    return serial([&] {
        SQLiteStatement statement(connection(), statements(),
            "SELECT " + prefixedRecordingColumns()
                + "\n"
                  "FROM recordings r JOIN recordings_fts f ON r.rowid = f.rowid\n"
                  "WHERE recordings_fts MATCH ? ORDER BY r.created_at DESC;");
        statement.bindText(1, phraseMatch(query));
        return readRecordings(statement);
    });
}

namespace {

    // The selection of a page request as SQL conditions over `recordings`, with their values
    // bound in the same order by `bind`.
    struct PageSelection {
        std::string where;
        std::function<int(SQLiteStatement&, int)> bind;
    };

    PageSelection pageSelection(const RecordingPageRequest& request)
    {
        // With both a cursor and a latest time only the tighter of the two bounds the read, so
        // that the index range starts where the page does.
        const bool both = request.latest && request.after;
        const bool cursorIsTighter = both && request.after->createdAt <= *request.latest;
        const bool latest = request.latest && !cursorIsTighter;
        const bool after = request.after && (!both || cursorIsTighter);
        std::string where;
        const char* joint = " WHERE ";
        const auto add = [&](const char* condition) {
            where += joint;
            where += condition;
            joint = " AND ";
        };
        if (request.kind)
            add("kind = ?");
        if (request.earliest)
            add("created_at >= ?");
        if (latest)
            add("created_at <= ?");
        if (after)
            add("(created_at, id) < (?, ?)");
        return { where, [request, latest, after](SQLiteStatement& statement, int position) {
                    if (request.kind)
                        statement.bindText(position++, AppCore::toString(*request.kind));
                    if (request.earliest)
                        statement.bindDate(position++, *request.earliest);
                    if (latest)
                        statement.bindDate(position++, *request.latest);
                    if (after) {
                        statement.bindDate(position++, request.after->createdAt);
                        statement.bindText(position++, request.after->id);
                    }
                    return position;
                } };
    }

} // namespace

std::vector<Recording> SQLiteStore::recordingPage(const RecordingPageRequest& request)
{
    return serial([&] { return readRecordingPage(request); });
}

std::optional<std::vector<Recording>> SQLiteStore::recordingPageIfFree(const RecordingPageRequest& request)
{
    return serialIfFree([&] { return readRecordingPage(request); });
}

std::vector<Recording> SQLiteStore::readRecordingPage(
    const RecordingPageRequest& request, std::optional<std::int64_t> count)
{
    if (RecordingFilterQuery::narrows(request)) {
        RecordingFilterQuery query(request);
        if (query.selectsNothing())
            return {};
        if (RecordingFilterQuery::readsHitsFirst(request)) {
            if (auto page = readPageFromHits(connection(), statements(), request))
                return std::move(*page);
        }
        SQLiteStatement statement(connection(), statements(), query.pageSQL(recordingColumns()));
        query.bind(statement);
        return readRecordings(statement);
    }
    // The order and the cursor's comparison both follow (created_at, id), which the indexes on
    // (created_at, id) and (kind, created_at, id) hold: a page reads only its own rows. A page
    // further on skips its offset inside the index alone and then reads the rows of the page
    // itself by their row ids. Past the middle of a selection of known size it skips from the
    // oldest end instead: rows [offset, offset + limit) of the newest-first order are rows
    // [count - offset - limit, count - offset) of the oldest-first one, as the ids break every
    // tie in both.
    const auto selection = pageSelection(request);
    const std::string newestFirst = "\nORDER BY created_at DESC, id DESC";
    std::int64_t limit = request.limit;
    std::int64_t offset = std::max<std::int64_t>(request.offset, 0);
    bool fromOldest = false;
    if (count && offset > 0 && limit >= 0 && offset > *count / 2) {
        if (offset >= *count)
            return {};
        fromOldest = true;
        const auto end = *count - offset;
        limit = std::min(limit, end);
        offset = end - limit;
    }
    const std::string skipOrder = fromOldest ? "\nORDER BY created_at ASC, id ASC" : newestFirst;
    const bool skips = offset > 0 || fromOldest;
    const std::string sql = skips ? "SELECT " + recordingColumns()
            + " FROM recordings WHERE rowid IN (SELECT rowid FROM recordings" + selection.where + skipOrder
            + " LIMIT ? OFFSET ?)" + newestFirst + ";"
                                  : "SELECT " + recordingColumns() + " FROM recordings" + selection.where + newestFirst
            + " LIMIT ?;";
    SQLiteStatement statement(connection(), statements(), sql);
    const int position = selection.bind(statement, 1);
    statement.bindInt64(position, limit);
    if (skips)
        statement.bindInt64(position + 1, offset);
    return readRecordings(statement);
}

std::int64_t SQLiteStore::recordingCount(const RecordingPageRequest& request)
{
    return serial([&] { return readRecordingCount(request); });
}

std::int64_t SQLiteStore::readRecordingCount(const RecordingPageRequest& request)
{
    // The whole library or some of its kinds: the kept tallies.
    if (RecordingFilterQuery::countsByTally(request)) {
        RecordingFilterQuery query(request);
        if (query.selectsNothing())
            return 0;
        SQLiteStatement statement(connection(), statements(), query.tallySQL());
        query.bind(statement);
        statement.step();
        return statement.int64(0);
    }
    if (RecordingFilterQuery::narrows(request)) {
        RecordingFilterQuery query(request);
        if (query.selectsNothing())
            return 0;
        // Few hits are each joined to their row; many are counted along the kind index.
        if (RecordingFilterQuery::countsHitsFirst(request)) {
            if (const auto few = countOfFewHits(connection(), statements(), request))
                return *few;
        }
        SQLiteStatement statement(connection(), statements(), query.countSQL());
        query.bind(statement);
        statement.step();
        return statement.int64(0);
    }
    // Counted in the same index the page reads, without touching a row.
    const auto selection = pageSelection(request);
    SQLiteStatement statement(connection(), statements(), "SELECT count(*) FROM recordings" + selection.where + ";");
    selection.bind(statement, 1);
    statement.step();
    return statement.int64(0);
}

CountedRecordingPage SQLiteStore::countedRecordingPage(const RecordingPageRequest& request)
{
    // The plain reads count along an index without touching a row; the count, read first on
    // the same path, tells from which end the page is nearer. A phrase with kinds alone is
    // counted and paged from its hits, each read choosing its own way by them.
    if (!RecordingFilterQuery::narrows(request) || request.limit == 0 || RecordingFilterQuery::countsHitsFirst(request)) {
        return serial([&] {
            CountedRecordingPage counted;
            counted.count = readRecordingCount(request);
            counted.recordings = readRecordingPage(request, counted.count);
            return counted;
        });
    }
    return serial([&] {
        CountedRecordingPage counted;
        RecordingFilterQuery query(request);
        if (query.selectsNothing())
            return counted;
        static const int countColumn = [] {
            const auto& columns = recordingColumns();
            int names = 1;
            for (std::size_t at = columns.find(", "); at != std::string::npos; at = columns.find(", ", at + 2))
                ++names;
            return names;
        }();
        SQLiteStatement statement(connection(), statements(), query.countedPageSQL(recordingColumns()));
        query.bind(statement);
        while (statement.step()) {
            counted.recordings.push_back(decodeRecordingRow(statement));
            counted.count = statement.int64(countColumn);
        }
        // A page past the end has no row that carries the count; the first page is empty only
        // when nothing matches.
        if (counted.recordings.empty() && request.offset > 0) {
            RecordingFilterQuery counting(request);
            SQLiteStatement count(connection(), statements(), counting.countSQL());
            counting.bind(count);
            count.step();
            counted.count = count.int64(0);
        }
        return counted;
    });
}

std::optional<std::int64_t> SQLiteStore::recordingPosition(const RecordingPageRequest& request, const std::string& id)
{
    return serial([&]() -> std::optional<std::int64_t> {
        RecordingFilterQuery query(request);
        if (query.selectsNothing())
            return std::nullopt;
        SQLiteStatement found(connection(), statements(), "SELECT id, created_at FROM recordings AS filtered WHERE id = ?1 LIMIT 1;");
        found.bindText(1, id);
        if (!found.step())
            return std::nullopt;
        const auto createdAt = found.date(1);
        found.reset();
        // Both counts run along the index the filters name, the place as the count of what comes
        // before the recording in the page order.
        SQLiteStatement statement(connection(), statements(), query.positionSQL(createdAt, id));
        query.bind(statement);
        statement.step();
        if (statement.int64(0) == 0)
            return std::nullopt;
        return statement.int64(1);
    });
}

void SQLiteStore::deleteRecording(const std::string& id)
{
    serial([&] { transaction([&] { deleteQueued(connection(), clock->now(), "recordings", "recordings", id); }); });
    notifyRecordingsChanged();
}

std::vector<NoteFolder> SQLiteStore::noteFolders()
{
    return serial([&] {
        SQLiteStatement statement(
            connection(), "SELECT id, name, created_at FROM note_folders ORDER BY created_at ASC;");
        std::vector<NoteFolder> folders;
        while (statement.step())
            folders.push_back(NoteFolder { statement.text(0), statement.text(1), statement.date(2) });
        return folders;
    });
}

NoteFolder SQLiteStore::createNoteFolder(const std::string& id, const std::string& name, Support::Date createdAt)
{
    return serial([&] {
        runWithStampedFolder(connection(),
            "INSERT INTO note_folders (id, name, created_at, changed_at) VALUES (?, ?, ?, ?);", id, name, createdAt,
            clock->now());
        return NoteFolder { id, name, createdAt };
    });
}

void SQLiteStore::renameNoteFolder(const std::string& id, const std::string& name)
{
    serial([&] {
        runStamped(connection(), clock->now(), "note_folders", id,
            "UPDATE note_folders SET name = ?1, changed_at = ?3 WHERE id = ?2;", { name, id });
    });
}

void SQLiteStore::deleteNoteFolder(const std::string& id)
{
    serial([&] {
        transaction([&] {
            const auto now = clock->now();
            unfileStamped(connection(), now, "recordings", id);
            deleteQueued(connection(), now, "note_folders", "folders", id, std::string("note"));
        });
    });
    notifyRecordingsChanged();
}

void SQLiteStore::moveRecording(const std::string& recordingID, const std::optional<std::string>& folderID)
{
    serial([&] {
        runStamped(connection(), clock->now(), "recordings", recordingID,
            "UPDATE recordings SET folder_id = ?1, changed_at = ?3 WHERE id = ?2;", { folderID, recordingID });
    });
    notifyRecordingsChanged();
}

void SQLiteStore::clearAudioRef(const std::string& id)
{
    serial([&] { runWithText("UPDATE recordings SET audio_ref = NULL WHERE id = ?;", id); });
}

} // namespace Store

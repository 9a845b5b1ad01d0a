#include "Store/RecordingSearcher.h"

#include <sqlite3.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cctype>
#include <limits>
#include <map>
#include <set>
#include <utility>

#include "Store/SQLiteStore.h"

namespace Store {

namespace {

// Pieces of `text` between runs of Unicode white space, empty pieces dropped.
std::vector<std::string> splitAtWhiteSpace(const std::string& text)
{
    std::vector<std::string> pieces;
    const auto* data = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int32_t>(text.size());
    std::string piece;
    std::int32_t offset = 0;
    while (offset < length) {
        const std::int32_t start = offset;
        UChar32 c;
        U8_NEXT(data, offset, length, c);
        if (c >= 0 && u_isUWhiteSpace(c)) {
            if (!piece.empty())
                pieces.push_back(std::move(piece));
            piece.clear();
        } else {
            piece.append(text, static_cast<std::size_t>(start), static_cast<std::size_t>(offset - start));
        }
    }
    if (!piece.empty())
        pieces.push_back(std::move(piece));
    return pieces;
}

// Up to this many matches are sorted by creation time directly; more are met along the
// creation-time index.
constexpr std::int64_t fewMatchesLimit = 256;

// How many rows of the creation-time index the first step of a walk reads; each further step
// reads twice as many as the one before.
constexpr std::int64_t firstWalkStep = 64;

// A step whose rows lie this many times farther apart in the full-text index than their number
// means the library's order of insertion is far from its order of creation, and the walk ends
// in one statement over the whole match list instead.
constexpr std::int64_t scatteredSpan = 8;

// Reading a match in passing costs about as much as this many-th of looking one up by its
// rowid: a snippet pass over a stretch of rowids is cheaper while the stretch holds fewer rows
// than this many times the rows wanted in it.
constexpr std::int64_t snippetPassSpan = 256;

// How many rows past the limit the stream in rowid order reads before it leaves the search to
// the creation-time index (each with a snippet that may not be wanted).
constexpr std::int64_t streamSlack = 32;

// A dated search reads the rowids of the recordings within its dates first, when there are at
// most this many, and asks the full-text index only for matches among that stretch of rowids: a
// common word's matches outside a month long past are then never read.
constexpr std::int64_t datedStretchRows = 65536;

// How many times the searcher remembers the lowest rowid from, for an unchanged library.
constexpr std::size_t learnedTimesLimit = 64;

// Past this many rows between the newest recording and the stream's position, checking the
// creation-time index row by row costs more than sorting a short match list directly.
constexpr std::int64_t longWalk = 16384;

// The stretch of rowids, lowest and highest, that holds every recording a dated search may find.
struct RowidStretch {
    std::int64_t lowest = 0;
    std::int64_t highest = -1; // below `lowest`: no recording lies within the dates
};

// " AND <column> BETWEEN ?20 AND ?21" when the search has a stretch, bound by `bindStretch`. The
// placeholders sit past any other statement's, so every statement binds them the same way.
std::string stretchCondition(const std::optional<RowidStretch>& stretch, const char* column)
{
    return stretch ? std::string(" AND ") + column + " BETWEEN ?20 AND ?21" : std::string();
}

void bindStretch(SQLiteStatement& statement, const std::optional<RowidStretch>& stretch)
{
    if (!stretch)
        return;
    statement.bindInt64(20, stretch->lowest);
    statement.bindInt64(21, stretch->highest);
}

// Whether the expression matches at most `limit` recordings (within the stretch, when given);
// reads no more than one rowid past it.
bool matchesAtMost(sqlite3* db, StatementCache& cache, const std::string& expression, std::int64_t limit,
    const std::optional<RowidStretch>& stretch = std::nullopt)
{
    SQLiteStatement statement(db, cache,
        "SELECT count(*) FROM (SELECT rowid FROM recordings_fts WHERE recordings_fts MATCH ?1"
            + stretchCondition(stretch, "rowid") + " LIMIT ?2);");
    statement.bindText(1, expression);
    statement.bindInt64(2, limit + 1);
    bindStretch(statement, stretch);
    std::int64_t count = 0;
    while (statement.step())
        count = statement.int64(0);
    return count <= limit;
}

// One recording the search found, before its snippet: where it sits in both indexes.
struct Found {
    std::int64_t rowid = 0;
    Support::Date createdAt;
    double storedCreatedAt = 0; // as stored, so that a walk resumes exactly after its row
    std::string id;
};

// The search's bounds and limit, and where the walk stands, as statement text and bindings.
struct Window {
    const std::optional<Support::Date>& earliest;
    const std::optional<Support::Date>& latest;
    std::int64_t limit; // negative: no limit
    // The rowids of every recording within the dates, when the search read them.
    std::optional<RowidStretch> stretch = std::nullopt;

    bool isFull(const std::vector<Found>& found) const
    {
        return limit >= 0 && static_cast<std::int64_t>(found.size()) >= limit;
    }

    // " AND r.created_at >= ?n ..." for the bounds, and the walk's position when given, the
    // placeholders numbered from `first`.
    std::string conditions(int first, bool after) const
    {
        std::string text;
        int position = first;
        if (earliest)
            text += " AND r.created_at >= ?" + std::to_string(position++);
        if (latest)
            text += " AND r.created_at <= ?" + std::to_string(position++);
        if (after)
            text += " AND (r.created_at, r.id) < (?" + std::to_string(position) + ", ?" + std::to_string(position + 1)
                + ")";
        return text;
    }

    // Binds what `conditions(first, after != nullptr)` names; the next free position.
    int bind(SQLiteStatement& statement, int first, const Found* after) const
    {
        int position = first;
        if (earliest)
            statement.bindDate(position++, *earliest);
        if (latest)
            statement.bindDate(position++, *latest);
        if (after) {
            statement.bindDouble(position++, after->storedCreatedAt);
            statement.bindText(position++, after->id);
        }
        return position;
    }
};

Found readFound(const SQLiteStatement& statement)
{
    return { statement.int64(0), statement.date(1), statement.number(1), statement.text(2) };
}

// The newest matches in one statement that sorts them by creation time (equal times by
// descending id, as the library orders them): the whole match list when `walkedTo` is absent,
// else the part of it older than that row. `matchesFirst` reads the match list and looks each
// recording up, for a short list; otherwise the creation-time index is walked and each row
// checked against the list, which stops at the limit.
void appendSorted(sqlite3* db, StatementCache& cache, const std::string& expression, const Window& window,
    const Found* walkedTo, bool matchesFirst, std::vector<Found>& found)
{
    std::string sql = "SELECT r.rowid, r.created_at, r.id\n";
    if (matchesFirst)
        sql += "FROM recordings_fts f JOIN recordings r ON r.rowid = f.rowid\nWHERE recordings_fts MATCH ?1"
            + stretchCondition(window.stretch, "f.rowid");
    else
        sql += "FROM recordings r\n"
               "WHERE +r.rowid IN (SELECT rowid FROM recordings_fts WHERE recordings_fts MATCH ?1"
            + stretchCondition(window.stretch, "rowid") + ")";
    sql += window.conditions(2, walkedTo != nullptr);
    const int limitPosition = 2 + (window.earliest ? 1 : 0) + (window.latest ? 1 : 0) + (walkedTo ? 2 : 0);
    sql += "\nORDER BY r.created_at DESC, r.id DESC LIMIT ?" + std::to_string(limitPosition) + ";";
    SQLiteStatement statement(db, cache, sql);
    statement.bindText(1, expression);
    window.bind(statement, 2, walkedTo);
    statement.bindInt64(limitPosition, window.limit < 0 ? -1 : window.limit - static_cast<std::int64_t>(found.size()));
    bindStretch(statement, window.stretch);
    while (statement.step())
        found.push_back(readFound(statement));
}

// The next `count` rows of the creation-time index within the window, newest first, after
// `walkedTo` when given.
std::vector<Found> nextRows(
    sqlite3* db, StatementCache& cache, const Window& window, const Found* walkedTo, std::int64_t count)
{
    // "1 = 1" lets every condition start with " AND ".
    std::string sql = "SELECT r.rowid, r.created_at, r.id FROM recordings r WHERE 1 = 1"
        + window.conditions(1, walkedTo != nullptr);
    const int limitPosition = 1 + (window.earliest ? 1 : 0) + (window.latest ? 1 : 0) + (walkedTo ? 2 : 0);
    sql += "\nORDER BY r.created_at DESC, r.id DESC LIMIT ?" + std::to_string(limitPosition) + ";";
    SQLiteStatement statement(db, cache, sql);
    window.bind(statement, 1, walkedTo);
    statement.bindInt64(limitPosition, count);
    std::vector<Found> rows;
    while (statement.step())
        rows.push_back(readFound(statement));
    return rows;
}

// The rowids between `low` and `high` (inclusive) that the expression matches, in ascending order.
std::vector<std::int64_t> matchesBetween(
    sqlite3* db, StatementCache& cache, const std::string& expression, std::int64_t low, std::int64_t high)
{
    SQLiteStatement statement(db, cache,
        "SELECT rowid FROM recordings_fts WHERE recordings_fts MATCH ?1 AND rowid BETWEEN ?2 AND ?3 "
        "ORDER BY rowid;");
    statement.bindText(1, expression);
    statement.bindInt64(2, low);
    statement.bindInt64(3, high);
    std::vector<std::int64_t> rowids;
    while (statement.step())
        rowids.push_back(statement.int64(0));
    return rowids;
}

// The newest matches, met by walking the creation-time index from the newest end in growing
// steps. Each step asks the full-text index only for the stretch of rowids its rows lie in, which
// is short while recordings are stored in about the order they were made; when a step's rows lie
// far apart, the rest is found in one statement instead.
std::vector<Found> walkNewest(sqlite3* db, StatementCache& cache, const std::string& expression, const Window& window)
{
    std::vector<Found> found;
    std::optional<Found> walkedTo;
    for (std::int64_t step = firstWalkStep; !window.isFull(found); step *= 2) {
        const auto rows = nextRows(db, cache, window, walkedTo ? &*walkedTo : nullptr, step);
        if (rows.empty())
            break;
        const auto [lowest, highest] = std::minmax_element(
            rows.begin(), rows.end(), [](const Found& a, const Found& b) { return a.rowid < b.rowid; });
        if ((highest->rowid - lowest->rowid) / scatteredSpan >= static_cast<std::int64_t>(rows.size())) {
            appendSorted(db, cache, expression, window, walkedTo ? &*walkedTo : nullptr, false, found);
            break;
        }
        const auto matches = matchesBetween(db, cache, expression, lowest->rowid, highest->rowid);
        for (const auto& row : rows) {
            if (window.isFull(found))
                break;
            if (std::binary_search(matches.begin(), matches.end(), row.rowid))
                found.push_back(row);
        }
        if (static_cast<std::int64_t>(rows.size()) < step)
            break;
        walkedTo = rows.back();
    }
    return found;
}

// The highest rowid of the recordings, 0 when there are none.
std::int64_t highestRowid(sqlite3* db, StatementCache& cache)
{
    SQLiteStatement statement(db, cache, "SELECT max(rowid) FROM recordings;");
    std::int64_t highest = 0;
    while (statement.step())
        highest = statement.optionalInt64(0).value_or(0);
    return highest;
}

// One match read in rowid order, with its snippet.
struct Streamed {
    std::int64_t rowid = 0;
    double createdAt = 0; // as stored, for exact comparisons
    SearchHit hit;

    // Newer first, equal times by descending id.
    bool isNewerThan(const Streamed& other) const
    {
        return createdAt != other.createdAt ? createdAt > other.createdAt : hit.recordingID > other.hit.recordingID;
    }
};

// The lowest rowid of the recordings within the latest bound made no earlier than `from` and,
// when given, before `before`; absent when there are none. The time alone is compared: a range
// on one column costs less per row than one on two, and the few rows of the same time only make
// the answer more careful.
std::optional<std::int64_t> lowestRowidBetween(
    sqlite3* db, StatementCache& cache, const Window& window, double from, std::optional<double> before)
{
    // "+" keeps SQLite from reading the table in rowid order for the minimum: the rows wanted
    // are a short stretch at the newest end of the creation-time index.
    std::string sql = "SELECT min(+r.rowid) FROM recordings r WHERE r.created_at >= ?1";
    if (window.latest)
        sql += " AND r.created_at <= ?2";
    if (before)
        sql += " AND r.created_at < ?3";
    SQLiteStatement statement(db, cache, sql + ";");
    statement.bindDouble(1, from);
    if (window.latest)
        statement.bindDate(2, *window.latest);
    if (before)
        statement.bindDouble(3, *before);
    std::optional<std::int64_t> lowest;
    while (statement.step())
        lowest = statement.optionalInt64(0);
    return lowest;
}

// Whatever any connection has changed since: this connection's own change count and the data
// version, which moves with every other connection's commit.
std::pair<std::int64_t, std::int64_t> changeMarks(sqlite3* db, StatementCache& cache)
{
    SQLiteStatement statement(db, cache, "PRAGMA data_version;");
    std::int64_t version = 0;
    while (statement.step())
        version = statement.int64(0);
    return { version, sqlite3_total_changes64(db) };
}

// The lowest rowid of the recordings within the latest bound made no earlier than `last` (it
// and those newer, and those of its time that come after it), or, when that is known to be no
// lower than `passed`, a rowid no higher than it; absent when there are none. A stream in
// descending rowid order that has passed that rowid has met every match that could come before
// `last`. Reading it costs a row of the creation-time index for each recording newer than
// `last`; what earlier searches of the unchanged library read is not read again.
std::optional<std::int64_t> lowestRowidFrom(sqlite3* db, StatementCache& cache, const Window& window,
    const Streamed& last, std::int64_t passed, std::optional<RecordingSearcher::LearnedOrder>& learned)
{
    const auto [dataVersion, totalChanges] = changeMarks(db, cache);
    if (!learned || learned->connection != db || learned->dataVersion != dataVersion
        || learned->totalChanges != totalChanges || learned->latest != window.latest)
        learned = RecordingSearcher::LearnedOrder { db, dataVersion, totalChanges, window.latest, {} };
    auto& known = learned->lowestFrom;
    const auto later = known.lower_bound(last.createdAt);
    if (later != known.end() && later->first == last.createdAt)
        return later->second;
    if (later != known.begin()) {
        // Those made from `last` on are among those made from an earlier time on.
        const auto& earlier = std::prev(later)->second;
        if (!earlier || *earlier >= passed)
            return earlier;
    }
    std::optional<std::int64_t> lowest;
    if (later != known.end()) {
        lowest = lowestRowidBetween(db, cache, window, last.createdAt, later->first);
        if (later->second && (!lowest || *later->second < *lowest))
            lowest = later->second;
    } else {
        lowest = lowestRowidBetween(db, cache, window, last.createdAt, std::nullopt);
    }
    if (known.size() >= learnedTimesLimit)
        known.clear();
    known.emplace(last.createdAt, lowest);
    return lowest;
}

// The newest `window.limit` matches (a positive limit) with their snippets, read from the
// highest rowid down with a snippet made as each is read: in a library stored about in the
// order it was made these are the newest, and the creation-time index confirms it before the
// stream stops. Absent when that takes more than the limit and `streamSlack` rows, or when the
// few matches lie far below the newest recording; the caller then searches by creation time.
std::optional<std::vector<SearchHit>> streamNewest(sqlite3* db, StatementCache& cache, const std::string& expression,
    const Window& window, std::optional<RecordingSearcher::LearnedOrder>& learned)
{
    std::string sql = "SELECT f.rowid, r.created_at, r.id, r.kind, r.title,\n"
                      "snippet(recordings_fts, -1, '', '', '…', 12)\n"
                      "FROM recordings_fts f CROSS JOIN recordings r\n"
                      "WHERE recordings_fts MATCH ?1 AND r.rowid = f.rowid"
        + stretchCondition(window.stretch, "f.rowid") + window.conditions(2, false) + "\nORDER BY f.rowid DESC;";
    SQLiteStatement statement(db, cache, sql);
    statement.bindText(1, expression);
    window.bind(statement, 2, nullptr);
    bindStretch(statement, window.stretch);
    const auto wanted = static_cast<std::size_t>(window.limit);
    const auto newer = [](const Streamed& a, const Streamed& b) { return a.isNewerThan(b); };
    // The newest `wanted` of the rows read, newest first.
    std::vector<Streamed> newest;
    std::int64_t read = 0;
    // The rowid the stream must pass before the creation-time index is asked again.
    std::optional<std::int64_t> readDownTo;
    bool walkWeighed = false;
    while (statement.step()) {
        if (++read - streamSlack > window.limit)
            return std::nullopt;
        const std::int64_t passed = statement.int64(0);
        Streamed row { passed, statement.number(1),
            SearchHit {
                statement.text(2),
                AppCore::recordingKindFromString(statement.text(3)).value_or(AppCore::Recording::Kind::dictation),
                statement.date(1),
                statement.optionalText(4),
                statement.text(5),
            } };
        const auto at = std::upper_bound(newest.begin(), newest.end(), row, newer);
        if (newest.size() < wanted || at != newest.end()) {
            newest.insert(at, std::move(row));
            if (newest.size() > wanted)
                newest.pop_back();
        }
        if (newest.size() < wanted || (readDownTo && passed > *readDownTo))
            continue;
        // A word that has not come up for a long time has the stream far below the newest
        // recording; when it has few matches, sorting those is cheaper than the check below.
        if (!walkWeighed) {
            walkWeighed = true;
            const auto highest = window.stretch ? window.stretch->highest : highestRowid(db, cache);
            if (highest - passed > longWalk && matchesAtMost(db, cache, expression, fewMatchesLimit, window.stretch))
                return std::nullopt;
        }
        const auto lowest = lowestRowidFrom(db, cache, window, newest.back(), passed, learned);
        if (!lowest || *lowest >= passed)
            break;
        readDownTo = *lowest;
    }
    std::vector<SearchHit> hits;
    hits.reserve(newest.size());
    for (auto& row : newest)
        hits.push_back(std::move(row.hit));
    return hits;
}

// The hits of the found recordings, in the order found, each with its kind, title and snippet.
std::vector<SearchHit> withSnippets(
    sqlite3* db, StatementCache& cache, const std::string& expression, std::vector<Found> found)
{
    std::vector<SearchHit> hits;
    if (found.empty())
        return hits;
    hits.reserve(found.size());
    std::vector<std::int64_t> rowids;
    rowids.reserve(found.size());
    for (const auto& one : found)
        rowids.push_back(one.rowid);
    std::sort(rowids.begin(), rowids.end());
    // The snippets come from one pass over the matches in the found rows' stretch of rowids,
    // a snippet made only for the found rows; when that stretch holds many more rows than were
    // found, each is looked up by its rowid instead.
    const bool onePass = (rowids.back() - rowids.front()) / snippetPassSpan < static_cast<std::int64_t>(rowids.size())
        || static_cast<std::int64_t>(rowids.size()) > fewMatchesLimit;
    std::string rowidList = "[";
    for (const auto rowid : rowids) {
        if (rowidList.size() > 1)
            rowidList += ',';
        rowidList += std::to_string(rowid);
    }
    rowidList += ']';

    std::map<std::int64_t, std::pair<std::string, std::optional<std::string>>> details;
    std::map<std::int64_t, std::string> snippets;
    const auto readRow = [&](SQLiteStatement& statement) {
        const auto rowid = statement.int64(0);
        details[rowid] = { statement.text(1), statement.optionalText(2) };
        snippets[rowid] = statement.text(3);
    };
    const char* const columns = "SELECT f.rowid, r.kind, r.title, snippet(recordings_fts, -1, '', '', '…', 12)\n"
                                "FROM recordings_fts f CROSS JOIN recordings r\n";
    if (onePass) {
        SQLiteStatement statement(db, cache,
            std::string(columns)
                + "WHERE recordings_fts MATCH ?1 AND f.rowid BETWEEN ?2 AND ?3 AND r.rowid = f.rowid\n"
                  "AND +f.rowid IN (SELECT value FROM json_each(?4));");
        statement.bindText(1, expression);
        statement.bindInt64(2, rowids.front());
        statement.bindInt64(3, rowids.back());
        statement.bindText(4, rowidList);
        while (statement.step())
            readRow(statement);
    } else {
        SQLiteStatement statement(
            db, cache, std::string(columns) + "WHERE recordings_fts MATCH ?1 AND f.rowid = ?2 AND r.rowid = ?2;");
        for (const auto rowid : rowids) {
            statement.reset();
            statement.bindText(1, expression);
            statement.bindInt64(2, rowid);
            while (statement.step())
                readRow(statement);
        }
    }
    for (auto& one : found) {
        auto detail = details.find(one.rowid);
        // A row changed by another connection between the two reads is left out.
        if (detail == details.end())
            continue;
        hits.push_back(SearchHit {
            std::move(one.id),
            AppCore::recordingKindFromString(detail->second.first).value_or(AppCore::Recording::Kind::dictation),
            one.createdAt,
            std::move(detail->second.second),
            std::move(snippets[one.rowid]),
        });
    }
    return hits;
}

// The stretch of rowids of the recordings within the window's dates, when it has dates and at
// most `datedStretchRows` recordings lie within them; read along the creation-time index, whose
// entries carry the rowid.
std::optional<RowidStretch> datedStretch(sqlite3* db, StatementCache& cache, const Window& window)
{
    if (!window.earliest && !window.latest)
        return std::nullopt;
    std::string sql = "SELECT r.rowid FROM recordings r WHERE 1 = 1" + window.conditions(1, false);
    const int limitPosition = 1 + (window.earliest ? 1 : 0) + (window.latest ? 1 : 0);
    sql += " LIMIT ?" + std::to_string(limitPosition) + ";";
    SQLiteStatement statement(db, cache, sql);
    window.bind(statement, 1, nullptr);
    statement.bindInt64(limitPosition, datedStretchRows + 1);
    RowidStretch stretch { std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::min() };
    std::int64_t rows = 0;
    while (statement.step()) {
        if (++rows > datedStretchRows)
            return std::nullopt;
        const auto rowid = statement.int64(0);
        stretch.lowest = std::min(stretch.lowest, rowid);
        stretch.highest = std::max(stretch.highest, rowid);
    }
    if (rows == 0)
        return RowidStretch {};
    return stretch;
}

// What decides whether two pieces search for the same words. An ASCII piece is read as the
// tokenizer reads it, lower-cased runs of letters and digits, so "Budget," and "budget" are one
// piece; any other piece is only the same as itself. A repeated piece changes nothing a search
// finds, but the snippet weighs every match of every piece against every other, so twenty
// copies of one word in a long transcript cost four hundred times as much.
std::string sameWordsKey(const std::string& piece)
{
    if (!std::all_of(piece.begin(), piece.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return "\x01" + piece;
    std::string key;
    bool inWord = false;
    for (char c : piece) {
        if (std::isalnum(static_cast<unsigned char>(c))) {
            if (!inWord && !key.empty())
                key += ' ';
            key += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            inWord = true;
        } else {
            inWord = false;
        }
    }
    return key;
}

} // namespace

std::optional<std::string> RecordingSearcher::ftsExpression(const std::string& text)
{
    // Binding cuts a text at its first NUL; cutting here first keeps every closing quote.
    std::string expression;
    std::set<std::string> written;
    for (std::string piece : splitAtWhiteSpace(textUpToNul(text))) {
        std::erase(piece, '"');
        if (piece.empty() || !written.insert(sameWordsKey(piece)).second)
            continue;
        if (!expression.empty())
            expression += " OR ";
        expression += '"' + piece + '"';
    }
    if (expression.empty())
        return std::nullopt;
    return expression;
}

std::vector<SearchHit> RecordingSearcher::search(const std::string& query, const std::optional<Support::Date>& earliest,
    const std::optional<Support::Date>& latest, std::int64_t limit)
{
    const auto expression = ftsExpression(query);
    if (!expression)
        return {};
    SQLiteStore& database = *store;
    return database.serial([&] {
        // Only the hits get a snippet (a snippet for every match before sorting would cost as
        // much as the matches). A library is mostly stored in the order it was made, so the
        // newest matches are first read from the highest rowid down, snippets and all, until
        // the creation-time index shows that no newer recording is left below. Where that does
        // not come soon, the newest matches are found by creation time alone and then given
        // their snippets: a short match list is sorted directly; a long one is met along the
        // creation-time index, which stops at the limit. Equal times are ordered by descending
        // id, as the library orders them, so every way gives the same page.
        sqlite3* db = database.connection();
        StatementCache& cache = database.statements();
        Window window { earliest, latest, limit };
        window.stretch = datedStretch(db, cache, window);
        if (window.stretch && window.stretch->highest < window.stretch->lowest)
            return std::vector<SearchHit> {};
        if (limit > 0) {
            if (auto hits = streamNewest(db, cache, *expression, window, learnedOrder_))
                return std::move(*hits);
        }
        std::vector<Found> found;
        const bool fewMatches = matchesAtMost(db, cache, *expression, fewMatchesLimit, window.stretch);
        if (limit == 0)
            return std::vector<SearchHit> {};
        if (fewMatches)
            appendSorted(db, cache, *expression, window, nullptr, true, found);
        else
            found = walkNewest(db, cache, *expression, window);
        return withSnippets(db, cache, *expression, std::move(found));
    });
}

} // namespace Store

#include "BareSearch.h"

#include <sqlite3.h>

#include <stdexcept>

#include "AppCore/Recording.h"

namespace Bench {

namespace {

void check(int result, sqlite3* db, int expected = SQLITE_OK)
{
    if (result != expected)
        throw std::runtime_error(db != nullptr ? sqlite3_errmsg(db) : "sqlite3 failed");
}

std::string columnText(sqlite3_stmt* statement, int column)
{
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    if (bytes == nullptr)
        return {};
    return std::string(bytes, static_cast<std::size_t>(sqlite3_column_bytes(statement, column)));
}

// A connection of the floor's own to the database at `path` and its one statement.
void openWithStatement(const std::string& path, const char* sql, sqlite3*& db, sqlite3_stmt*& statement)
{
    check(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), db);
    check(sqlite3_exec(db, "PRAGMA busy_timeout = 3000; PRAGMA journal_mode=WAL;", nullptr, nullptr, nullptr), db);
    check(sqlite3_prepare_v2(db, sql, -1, &statement, nullptr), db);
}

} // namespace

std::string bareMatchExpression(std::string_view words)
{
    std::string expression;
    expression.reserve(words.size() + 16);
    std::size_t start = 0;
    while (start < words.size()) {
        auto end = words.find(' ', start);
        if (end == std::string_view::npos)
            end = words.size();
        if (end > start) {
            if (!expression.empty())
                expression += " OR ";
            expression += '"';
            for (const char c : words.substr(start, end - start)) {
                if (c == '"')
                    expression += '"';
                expression += c;
            }
            expression += '"';
        }
        start = end + 1;
    }
    return expression;
}

bool sameHits(const std::vector<BareHit>& floor, const std::vector<Store::SearchHit>& searcher)
{
    if (floor.size() != searcher.size())
        return false;
    for (std::size_t i = 0; i < floor.size(); ++i) {
        const auto& bare = floor[i];
        const auto& hit = searcher[i];
        if (bare.id != hit.recordingID || AppCore::recordingKindFromString(bare.kind) != hit.kind
            || Support::Date::fromSecondsSince1970(bare.createdAt) != hit.createdAt || bare.title != hit.title
            || bare.snippet != hit.snippet)
            return false;
    }
    return true;
}

BareSearch::BareSearch(const std::string& path)
{
    openWithStatement(path,
        "SELECT r.id, r.kind, r.created_at, r.title, snippet(recordings_fts, -1, '', '', '…', 12)\n"
        "FROM recordings_fts f CROSS JOIN recordings r\n"
        "WHERE recordings_fts MATCH ?1 AND r.rowid = f.rowid\n"
        "ORDER BY f.rowid DESC LIMIT ?2;",
        db_, statement_);
}

BareSearch::~BareSearch()
{
    sqlite3_finalize(statement_);
    sqlite3_close(db_);
}

namespace {

std::vector<BareHit> readHits(sqlite3* db, sqlite3_stmt* statement)
{
    std::vector<BareHit> hits;
    int result;
    while ((result = sqlite3_step(statement)) == SQLITE_ROW) {
        hits.push_back(BareHit {
            columnText(statement, 0),
            columnText(statement, 1),
            sqlite3_column_double(statement, 2),
            sqlite3_column_type(statement, 3) == SQLITE_NULL ? std::nullopt : std::optional(columnText(statement, 3)),
            columnText(statement, 4),
        });
    }
    check(result, db, SQLITE_DONE);
    return hits;
}

} // namespace

BareDatedSearch::BareDatedSearch(const std::string& path)
{
    openWithStatement(path,
        "SELECT r.id, r.kind, r.created_at, r.title,\n"
        "(SELECT snippet(recordings_fts, -1, '', '', '…', 12) FROM recordings_fts\n"
        " WHERE recordings_fts MATCH ?1 AND rowid = r.rowid)\n"
        "FROM recordings r\n"
        "WHERE r.created_at >= ?2 AND r.created_at <= ?3\n"
        "AND EXISTS (SELECT 1 FROM recordings_fts WHERE recordings_fts MATCH ?1 AND rowid = r.rowid)\n"
        "ORDER BY r.created_at DESC, r.id DESC LIMIT ?4;",
        db_, statement_);
}

BareDatedSearch::~BareDatedSearch()
{
    sqlite3_finalize(statement_);
    sqlite3_close(db_);
}

std::vector<BareHit> BareDatedSearch::hits(
    const std::string& expression, double earliest, double latest, std::int64_t limit)
{
    sqlite3_reset(statement_);
    sqlite3_bind_text(statement_, 1, expression.data(), static_cast<int>(expression.size()), SQLITE_STATIC);
    sqlite3_bind_double(statement_, 2, earliest);
    sqlite3_bind_double(statement_, 3, latest);
    sqlite3_bind_int64(statement_, 4, limit);
    return readHits(db_, statement_);
}

std::vector<BareHit> BareSearch::hits(const std::string& expression, std::int64_t limit)
{
    sqlite3_reset(statement_);
    // Not copied: the expression outlives the steps, and the next call binds again before it steps.
    sqlite3_bind_text(statement_, 1, expression.data(), static_cast<int>(expression.size()), SQLITE_STATIC);
    sqlite3_bind_int64(statement_, 2, limit);
    return readHits(db_, statement_);
}

const std::string& bareTypedPageSQL()
{
    static const std::string sql
        = "SELECT r.id, r.kind, r.audio_ref, r.transcript, r.raw_transcript, r.duration_seconds, r.created_at,\n"
          "r.app_target, r.mode_used, r.mood, r.updated_at, r.title, r.summary, r.notes, r.folder_id, r.lens_id,\n"
          "r.highlights, r.live_notes\n"
          "FROM recordings_fts f CROSS JOIN recordings r\n"
          "WHERE recordings_fts MATCH ?1 AND r.rowid = f.rowid AND r.kind IN ('dictation', 'call')\n"
          "ORDER BY f.rowid DESC LIMIT ?2;";
    return sql;
}

const std::string& bareTypedCountSQL()
{
    static const std::string sql = "SELECT count(*) FROM recordings_fts f CROSS JOIN recordings r\n"
                                   "WHERE recordings_fts MATCH ?1 AND r.rowid = f.rowid AND r.kind IN ('dictation', 'call');";
    return sql;
}

BareTypedSearch::BareTypedSearch(const std::string& path)
{
    openWithStatement(path, bareTypedPageSQL().c_str(), db_, page_);
    check(sqlite3_prepare_v2(db_, bareTypedCountSQL().c_str(), -1, &count_, nullptr), db_);
}

BareTypedSearch::~BareTypedSearch()
{
    sqlite3_finalize(page_);
    sqlite3_finalize(count_);
    sqlite3_close(db_);
}

std::vector<std::string> BareTypedSearch::page(const std::string& expression, std::int64_t limit)
{
    sqlite3_reset(page_);
    sqlite3_bind_text(page_, 1, expression.data(), static_cast<int>(expression.size()), SQLITE_STATIC);
    sqlite3_bind_int64(page_, 2, limit);
    std::vector<std::string> ids;
    std::vector<std::string> columns(static_cast<std::size_t>(sqlite3_column_count(page_)));
    int result;
    while ((result = sqlite3_step(page_)) == SQLITE_ROW) {
        for (std::size_t column = 0; column < columns.size(); ++column)
            columns[column] = columnText(page_, static_cast<int>(column));
        ids.push_back(std::move(columns[0]));
    }
    check(result, db_, SQLITE_DONE);
    return ids;
}

std::int64_t BareTypedSearch::count(const std::string& expression)
{
    sqlite3_reset(count_);
    sqlite3_bind_text(count_, 1, expression.data(), static_cast<int>(expression.size()), SQLITE_STATIC);
    check(sqlite3_step(count_), db_, SQLITE_ROW);
    return sqlite3_column_int64(count_, 0);
}

} // namespace Bench

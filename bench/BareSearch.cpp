#include "BareSearch.h"

#include <sqlite3.h>

#include <stdexcept>
#include <string_view>

#include "Store/SQLiteStatement.h"

namespace Bench {

namespace {

void check(int result, sqlite3* db, int expected = SQLITE_OK)
{
    if (result != expected)
        throw std::runtime_error(db != nullptr ? sqlite3_errmsg(db) : "sqlite3 failed");
}

// Checked for well-formed UTF-8 on the way out, as every text the store hands out is.
std::string columnText(sqlite3_stmt* statement, int column)
{
    const auto* bytes = sqlite3_column_text(statement, column);
    if (bytes == nullptr)
        return {};
    return Store::repairedUtf8(std::string_view(
        reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(sqlite3_column_bytes(statement, column))));
}

} // namespace

BareSearch::BareSearch(const std::string& path)
{
    check(sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr), db_);
    check(sqlite3_exec(db_, "PRAGMA busy_timeout = 3000; PRAGMA journal_mode=WAL;", nullptr, nullptr, nullptr), db_);
    check(sqlite3_prepare_v2(db_,
              "SELECT r.id, r.kind, r.created_at, r.title, snippet(recordings_fts, -1, '', '', '…', 12)\n"
              "FROM recordings_fts f CROSS JOIN recordings r\n"
              "WHERE recordings_fts MATCH ?1 AND r.rowid = f.rowid\n"
              "ORDER BY f.rowid DESC LIMIT ?2;",
              -1, &statement_, nullptr),
        db_);
}

BareSearch::~BareSearch()
{
    sqlite3_finalize(statement_);
    sqlite3_close(db_);
}

std::vector<Store::SearchHit> BareSearch::hits(const std::string& expression, std::int64_t limit)
{
    sqlite3_reset(statement_);
    sqlite3_bind_text(statement_, 1, expression.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(statement_, 2, limit);
    std::vector<Store::SearchHit> hits;
    int result;
    while ((result = sqlite3_step(statement_)) == SQLITE_ROW) {
        hits.push_back(Store::SearchHit {
            columnText(statement_, 0),
            AppCore::recordingKindFromString(columnText(statement_, 1)).value_or(AppCore::Recording::Kind::dictation),
            Support::Date::fromSecondsSince1970(sqlite3_column_double(statement_, 2)),
            sqlite3_column_type(statement_, 3) == SQLITE_NULL ? std::nullopt : std::optional(columnText(statement_, 3)),
            columnText(statement_, 4),
        });
    }
    check(result, db_, SQLITE_DONE);
    return hits;
}

} // namespace Bench

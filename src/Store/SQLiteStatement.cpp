#include "Store/SQLiteStatement.h"

#include <sqlite3.h>

namespace Store {

StoreError StoreError::sql(sqlite3* db)
{
    return sql(std::string(db != nullptr ? sqlite3_errmsg(db) : "out of memory"));
}

std::string toString(StoreError::Kind kind)
{
    switch (kind) {
    case StoreError::Kind::cannotOpen:
        return "cannotOpen";
    case StoreError::Kind::sql:
        return "sql";
    }
    return "sql";
}

std::string textUpToNul(std::string_view text)
{
    return std::string(text.substr(0, text.find('\0')));
}

SQLiteStatement::SQLiteStatement(sqlite3* db, const std::string& sql)
    : db_(db)
{
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement_, nullptr) != SQLITE_OK) {
        StoreError error = StoreError::sql(db);
        sqlite3_finalize(statement_);
        throw error;
    }
    // An empty or comment-only text prepares to no statement; stepping it must still fail.
    if (statement_ == nullptr)
        throw StoreError::sql("not an SQL statement");
}

SQLiteStatement::SQLiteStatement(sqlite3* db, StatementCache& cache, const std::string& sql)
    : db_(db)
{
    auto found = cache.entries.find(sql);
    if (found != cache.entries.end() && found->second.inUse) {
        SQLiteStatement own(db, sql);
        std::swap(statement_, own.statement_);
        return;
    }
    if (found == cache.entries.end()) {
        sqlite3_stmt* prepared = nullptr;
        if (sqlite3_prepare_v3(db, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &prepared, nullptr) != SQLITE_OK) {
            StoreError error = StoreError::sql(db);
            sqlite3_finalize(prepared);
            throw error;
        }
        if (prepared == nullptr)
            throw StoreError::sql("not an SQL statement");
        found = cache.entries.emplace(sql, StatementCache::Entry { prepared, false }).first;
    }
    borrowed_ = &found->second;
    borrowed_->inUse = true;
    statement_ = borrowed_->statement;
}

SQLiteStatement::~SQLiteStatement()
{
    if (borrowed_ == nullptr) {
        sqlite3_finalize(statement_);
        return;
    }
    // Reset at once, so that the kept statement holds no read snapshot of the database.
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
    borrowed_->inUse = false;
}

void StatementCache::clear() noexcept
{
    for (auto& [sql, entry] : entries)
        sqlite3_finalize(entry.statement);
    entries.clear();
}

void SQLiteStatement::bindText(int position, const std::string& text)
{
    // Length -1: SQLite stops at the first NUL, so the stored text is the part before it.
    sqlite3_bind_text(statement_, position, text.c_str(), -1, SQLITE_TRANSIENT);
}

void SQLiteStatement::bindOptionalText(int position, const std::optional<std::string>& text)
{
    if (text)
        bindText(position, *text);
    else
        bindNull(position);
}

void SQLiteStatement::bindDouble(int position, double value)
{
    sqlite3_bind_double(statement_, position, value);
}

void SQLiteStatement::bindOptionalDouble(int position, std::optional<double> value)
{
    if (value)
        bindDouble(position, *value);
    else
        bindNull(position);
}

void SQLiteStatement::bindDate(int position, Support::Date date)
{
    bindDouble(position, date.secondsSince1970());
}

void SQLiteStatement::bindOptionalDate(int position, const std::optional<Support::Date>& date)
{
    if (date)
        bindDate(position, *date);
    else
        bindNull(position);
}

void SQLiteStatement::bindInt64(int position, std::int64_t value)
{
    sqlite3_bind_int64(statement_, position, value);
}

void SQLiteStatement::bindOptionalInt64(int position, std::optional<std::int64_t> value)
{
    if (value)
        bindInt64(position, *value);
    else
        bindNull(position);
}

void SQLiteStatement::bindBool(int position, bool value)
{
    sqlite3_bind_int(statement_, position, value ? 1 : 0);
}

void SQLiteStatement::bindNull(int position)
{
    sqlite3_bind_null(statement_, position);
}

bool SQLiteStatement::step()
{
    switch (sqlite3_step(statement_)) {
    case SQLITE_ROW:
        return true;
    case SQLITE_DONE:
        return false;
    default:
        throw StoreError::sql(db_);
    }
}

void SQLiteStatement::run()
{
    const int result = sqlite3_step(statement_);
    if (result == SQLITE_DONE)
        return;
    // A row where none was expected is a failure too; SQLite's message then says so.
    throw StoreError::sql(db_);
}

void SQLiteStatement::reset()
{
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
}

bool SQLiteStatement::isNull(int column) const
{
    return sqlite3_column_type(statement_, column) == SQLITE_NULL;
}

std::string SQLiteStatement::text(int column) const
{
    return optionalText(column).value_or(std::string());
}

std::optional<std::string> SQLiteStatement::optionalText(int column) const
{
    const auto* bytes = sqlite3_column_text(statement_, column);
    if (bytes == nullptr)
        return std::nullopt;
    const int length = sqlite3_column_bytes(statement_, column);
    return repairedUtf8(std::string_view(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(length)));
}

double SQLiteStatement::number(int column) const
{
    return sqlite3_column_double(statement_, column);
}

std::optional<double> SQLiteStatement::optionalNumber(int column) const
{
    if (isNull(column))
        return std::nullopt;
    return number(column);
}

Support::Date SQLiteStatement::date(int column) const
{
    return Support::Date::fromSecondsSince1970(number(column));
}

std::optional<Support::Date> SQLiteStatement::optionalDate(int column) const
{
    if (isNull(column))
        return std::nullopt;
    return date(column);
}

std::int64_t SQLiteStatement::int64(int column) const
{
    return sqlite3_column_int64(statement_, column);
}

std::optional<std::int64_t> SQLiteStatement::optionalInt64(int column) const
{
    if (isNull(column))
        return std::nullopt;
    return int64(column);
}

std::int32_t SQLiteStatement::int32(int column) const
{
    return sqlite3_column_int(statement_, column);
}

bool SQLiteStatement::boolean(int column) const
{
    return sqlite3_column_int64(statement_, column) != 0;
}

void execute(sqlite3* db, const std::string& script)
{
    char* message = nullptr;
    if (sqlite3_exec(db, script.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        std::string text = message != nullptr ? message : sqlite3_errmsg(db);
        sqlite3_free(message);
        throw StoreError::sql(std::move(text));
    }
}

std::int64_t scalarInt64(sqlite3* db, const std::string& sql)
{
    SQLiteStatement statement(db, sql);
    if (!statement.step())
        throw StoreError::sql(db);
    return statement.int64(0);
}

namespace detail {

void rollbackIgnoringFailure(sqlite3* db) noexcept
{
    sqlite3_exec(db, "ROLLBACK;", nullptr, nullptr, nullptr);
}

} // namespace detail

} // namespace Store

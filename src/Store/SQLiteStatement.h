#pragma once

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "Store/Utf8Repair.h"
#include "Support/Date.h"

struct sqlite3;
struct sqlite3_stmt;

namespace Store {

// The error of every SQL operation of the store. Its payload is exactly the message SQLite
// reported; it has no user-facing text. Also reachable as `SQLiteStore::StoreError`.
class StoreError : public std::exception {
public:
    enum class Kind {
        cannotOpen, // sqlite3_open_v2 did not succeed
        sql, // any later failure: a pragma, a migration, a prepare, a step, BEGIN, COMMIT
    };

    StoreError(Kind kind, std::string message)
        : kind_(kind)
        , message_(std::move(message))
    {
    }

    static StoreError cannotOpen(std::string message) { return StoreError(Kind::cannotOpen, std::move(message)); }
    static StoreError sql(std::string message) { return StoreError(Kind::sql, std::move(message)); }
    // The `sql` case carrying the connection's current message (sqlite3_errmsg).
    static StoreError sql(sqlite3* db);

    Kind kind() const { return kind_; }
    const std::string& message() const { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }

    bool operator==(const StoreError& other) const { return kind_ == other.kind_ && message_ == other.message_; }

private:
    Kind kind_;
    std::string message_;
};

std::string toString(StoreError::Kind kind);

// Prepared statements of one connection kept for reuse, by their SQL text: the everyday reads
// and writes of a large library would otherwise spend more time preparing their statement than
// running it. Used only on the store's serial path, like the statements themselves; cleared
// (every statement finalised) before the connection closes.
class StatementCache {
public:
    StatementCache() = default;
    ~StatementCache() { clear(); }
    StatementCache(const StatementCache&) = delete;
    StatementCache& operator=(const StatementCache&) = delete;

    void clear() noexcept;

private:
    friend class SQLiteStatement;
    struct Entry {
        sqlite3_stmt* statement = nullptr;
        bool inUse = false;
    };
    std::unordered_map<std::string, Entry> entries;
};

// One prepared statement, finalised when it goes out of scope on every path (success or
// throw). Built and used only inside a body running on the store's serial path (see
// `SQLiteStore::serial`); it never locks anything itself.
//
// Binding follows the database's value conventions: positions are 1-based; a text is bound
// up to its first NUL character and copied by SQLite at bind time; an absent optional binds
// NULL; a date binds as REAL seconds since 1970; a boolean binds as a 32-bit 0 or 1; counters
// and limits bind as 64-bit integers. Bind results are not inspected (a misuse surfaces as
// an error at step time).
//
// Reading uses 0-based column indexes: `text` gives the empty text for NULL, `optionalText`
// gives absent; texts are decoded as UTF-8 with invalid sequences replaced by U+FFFD; the
// optional number and date readers test the column's type first (NULL gives absent); a
// boolean is true for any non-zero value.
//
//     SQLiteStatement statement(db, "SELECT id, name FROM note_folders WHERE id = ?;");
//     statement.bindText(1, id);
//     while (statement.step())
//         folders.push_back({ statement.text(0), statement.text(1) });
class SQLiteStatement {
public:
    // Prepares `sql` (the whole text) with sqlite3_prepare_v2; throws `StoreError::sql`.
    SQLiteStatement(sqlite3* db, const std::string& sql);
    // The same statement taken from `cache` (prepared there on first use): when it goes out of
    // scope it is reset and its bindings cleared instead of finalised, and kept for the next
    // use. While one use of a text is running, a second use of the same text prepares its own.
    SQLiteStatement(sqlite3* db, StatementCache& cache, const std::string& sql);
    ~SQLiteStatement();
    SQLiteStatement(const SQLiteStatement&) = delete;
    SQLiteStatement& operator=(const SQLiteStatement&) = delete;

    void bindText(int position, const std::string& text);
    void bindOptionalText(int position, const std::optional<std::string>& text);
    void bindDouble(int position, double value);
    void bindOptionalDouble(int position, std::optional<double> value);
    void bindDate(int position, Support::Date date);
    void bindOptionalDate(int position, const std::optional<Support::Date>& date);
    void bindInt64(int position, std::int64_t value);
    void bindOptionalInt64(int position, std::optional<std::int64_t> value);
    void bindBool(int position, bool value);
    void bindNull(int position);

    // Steps once: true on SQLITE_ROW, false on SQLITE_DONE; any other result throws
    // `StoreError::sql` with the connection's message.
    bool step();
    // For writes: steps once and requires SQLITE_DONE (a row is an error too).
    void run();
    // Back to before the first step, bindings cleared, for the next use of the same statement.
    void reset();

    bool isNull(int column) const;
    std::string text(int column) const;
    std::optional<std::string> optionalText(int column) const;
    double number(int column) const;
    std::optional<double> optionalNumber(int column) const;
    Support::Date date(int column) const;
    std::optional<Support::Date> optionalDate(int column) const;
    std::int64_t int64(int column) const;
    std::optional<std::int64_t> optionalInt64(int column) const;
    std::int32_t int32(int column) const;
    bool boolean(int column) const;

    sqlite3_stmt* handle() const { return statement_; }

private:
    sqlite3* db_;
    sqlite3_stmt* statement_ = nullptr;
    StatementCache::Entry* borrowed_ = nullptr;
};

// Runs a script of one or more statements with sqlite3_exec; throws `StoreError::sql` with
// SQLite's message at the first failing statement (the rest of the script does not run).
void execute(sqlite3* db, const std::string& script);

// Prepares `sql`, steps once and returns column 0 of the row as a 64-bit integer; no row, or
// any failure, throws `StoreError::sql`.
std::int64_t scalarInt64(sqlite3* db, const std::string& sql);

// Runs `body` between "BEGIN IMMEDIATE;" and "COMMIT;". When BEGIN fails its error is thrown
// and nothing is rolled back. When `body` or COMMIT throws (any exception), "ROLLBACK;" runs,
// its own failure is ignored, and the original exception is rethrown unchanged.
template <class Body> void inTransaction(sqlite3* db, Body&& body);

// Text exactly as SQLite would store it for a bound text: everything before the first NUL.
std::string textUpToNul(std::string_view text);

namespace detail {
void rollbackIgnoringFailure(sqlite3* db) noexcept;
}

template <class Body> void inTransaction(sqlite3* db, Body&& body)
{
    execute(db, "BEGIN IMMEDIATE;");
    try {
        body();
        execute(db, "COMMIT;");
    } catch (...) {
        detail::rollbackIgnoringFailure(db);
        throw;
    }
}

} // namespace Store

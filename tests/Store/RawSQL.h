#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "Store/SQLiteStore.h"
#include "StoreFixture.h"

namespace StoreTesting {

// A SQLite store on a fresh file in its own scratch folder; the folder goes with the store.
struct ScratchStore {
    ScratchFolder folder;
    std::shared_ptr<Store::SQLiteStore> store;

    ScratchStore()
        : store(std::make_shared<Store::SQLiteStore>(path()))
    {
    }
    ~ScratchStore() { store.reset(); }
    std::string path() const { return Store::SQLiteStore::defaultPath(folder.path()).string(); }
};

// A scratch store as a shared protocol pointer that keeps its folder alive.
inline std::shared_ptr<Store::SQLiteStore> makeScratchSQLiteStore()
{
    auto scratch = std::make_shared<ScratchStore>();
    return std::shared_ptr<Store::SQLiteStore>(scratch, scratch->store.get());
}

// Runs `sql` on a second connection to the database, for rows the store itself never writes.
inline void rawExecute(const std::string& path, const std::string& sql)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    char* message = nullptr;
    const int result = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
    EXPECT_EQ(result, SQLITE_OK) << (message ? message : "");
    sqlite3_free(message);
    sqlite3_close(db);
}

// Column 0 of the first row of `sql` as text, on a second connection; absent for NULL or no row.
inline std::optional<std::string> rawText(const std::string& path, const std::string& sql)
{
    sqlite3* db = nullptr;
    std::optional<std::string> value;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK
            && sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_type(statement, 0) != SQLITE_NULL)
            value = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return value;
}

} // namespace StoreTesting

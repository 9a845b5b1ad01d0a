#pragma once

#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "AppCore/Recording.h"
#include "Store/SQLiteStore.h"
#include "Support/Date.h"
#include "TestSupport/ScratchFolder.h"

namespace StoreTesting {

using TestSupport::ScratchFolder;

// A second, plain connection to a database file, for arranging and inspecting rows behind
// the store's back. Failures fail the test at once.
class RawConnection {
public:
    explicit RawConnection(const std::filesystem::path& path)
    {
        if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db_));
        sqlite3_busy_timeout(db_, 3000);
    }
    ~RawConnection() { sqlite3_close(db_); }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    sqlite3* get() const { return db_; }

    // Runs a script; throws std::runtime_error with SQLite's message on failure.
    void exec(const std::string& sql) const
    {
        char* message = nullptr;
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
            std::string text = message != nullptr ? message : "unknown error";
            sqlite3_free(message);
            throw std::runtime_error(text + " in: " + sql);
        }
    }

    // Column 0 of the first row as an integer; throws when there is no row.
    std::int64_t integer(const std::string& sql) const
    {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db_));
        const bool row = sqlite3_step(statement) == SQLITE_ROW;
        const std::int64_t value = row ? sqlite3_column_int64(statement, 0) : 0;
        sqlite3_finalize(statement);
        if (!row)
            throw std::runtime_error("no row for: " + sql);
        return value;
    }

    // Column 0 of the first row as text; absent for NULL or no row.
    std::optional<std::string> text(const std::string& sql) const
    {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db_));
        std::optional<std::string> value;
        if (sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_type(statement, 0) != SQLITE_NULL)
            value = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        sqlite3_finalize(statement);
        return value;
    }

    // FTS5's own consistency check of the recordings index against its content table;
    // throws when they disagree.
    void checkFullTextIndex() const
    {
        exec("INSERT INTO recordings_fts(recordings_fts, rank) VALUES('integrity-check', 1);");
    }

private:
    sqlite3* db_ = nullptr;
};

// A test with a fresh database in a scratch folder: `store` is opened at `databasePath()`
// (the default location under the scratch folder as data home). `reopen()` closes and opens
// the same file again.
class StoreFixture : public ::testing::Test {
protected:
    void SetUp() override { store = std::make_shared<Store::SQLiteStore>(databasePath().string()); }

    std::filesystem::path databasePath() const { return Store::SQLiteStore::defaultPath(scratch.path()); }

    void reopen()
    {
        store.reset();
        store = std::make_shared<Store::SQLiteStore>(databasePath().string());
    }

    ScratchFolder scratch;
    std::shared_ptr<Store::SQLiteStore> store;
};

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

// A scratch store as a shared pointer that keeps its folder alive.
inline std::shared_ptr<Store::SQLiteStore> makeScratchSQLiteStore()
{
    auto scratch = std::make_shared<ScratchStore>();
    return std::shared_ptr<Store::SQLiteStore>(scratch, scratch->store.get());
}

// `store` held inside one of its operations by a thread of its own, from construction until
// `release` (or the end of the holder): what any other caller of the store meets meanwhile.
class HeldStore {
public:
    explicit HeldStore(Store::SQLiteStore& store)
        : holder_([this, &store] {
            store.saveIdentity([this](AppCore::GhostIdentityRow&) {
                std::unique_lock guard(lock_);
                inside_ = true;
                changed_.notify_all();
                changed_.wait(guard, [this] { return released_; });
            });
        })
    {
        std::unique_lock guard(lock_);
        changed_.wait(guard, [this] { return inside_; });
    }
    ~HeldStore() { release(); }
    HeldStore(const HeldStore&) = delete;
    HeldStore& operator=(const HeldStore&) = delete;

    // Lets the operation end, and waits for it.
    void release()
    {
        if (!holder_.joinable()) {
            return;
        }
        {
            const std::lock_guard guard(lock_);
            released_ = true;
        }
        changed_.notify_all();
        holder_.join();
    }

private:
    std::mutex lock_;
    std::condition_variable changed_;
    bool inside_ = false;
    bool released_ = false;
    std::thread holder_;
};

// One store implementation joining a contract suite: `make` builds a fresh `Stores` (a
// protocol pointer, or a bundle of them) for each test. Tests and gtest's output show it by
// its name ("SQLite", "Memory").
template <class Stores> struct StoreFactory {
    std::string name;
    std::function<Stores()> make;

    friend void PrintTo(const StoreFactory& factory, std::ostream* out) { *out << factory.name; }
};

// The test-name suffix of a contract suite's instantiation: the factory's name.
struct FactoryName {
    template <class Stores> std::string operator()(const ::testing::TestParamInfo<StoreFactory<Stores>>& info) const
    {
        return info.param.name;
    }
};

// A date with a sub-second part: `seconds` after 2026-01-01T00:00:00Z plus 0.123456 s.
inline Support::Date testDate(double seconds)
{
    return Support::Date::fromMicrosecondsSince1970(
        1767225600'000000LL + static_cast<std::int64_t>(seconds * 1e6) + 123456);
}

// A recording with every optional field absent.
inline AppCore::Recording bareRecording(
    std::string id, AppCore::Recording::Kind kind, std::string transcript, Support::Date createdAt)
{
    return AppCore::Recording {
        .id = std::move(id),
        .kind = kind,
        .transcript = std::move(transcript),
        .createdAt = createdAt,
        .updatedAt = createdAt,
    };
}

// A recording with every optional field present and non-ASCII texts.
inline AppCore::Recording fullRecording(std::string id, Support::Date createdAt)
{
    return AppCore::Recording {
        .id = std::move(id),
        .kind = AppCore::Recording::Kind::call,
        .audioRef = "/tmp/calls/Ünïcode 📞",
        .transcript = "Reunião com a equipe — orçamento revisado",
        .rawTranscript = "reuniao com a equipe orcamento",
        .durationSeconds = 12.75,
        .createdAt = createdAt,
        .appTarget = "org.mozilla.firefox",
        .modeUsed = "builtin.meeting",
        .title = "Título: café ☕",
        .summary = "Resumo: próximos passos",
        .notes = "Notas do usuário",
        .mood = AppCore::Mood::heavy,
        .updatedAt = createdAt.addingSeconds(90.5),
        .folderID = "folder-é",
        .lensID = "lens_sales",
        .highlights = std::vector<std::int64_t> { 0, 1500, 9007199254740993LL },
        .liveNotes = "notas ao vivo ✍️",
    };
}

} // namespace StoreTesting

#include "Store/SQLiteStore.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string_view>
#include <system_error>

#include <fcntl.h>
#include <pwd.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Support/Json.h"

namespace Store {

namespace fs = std::filesystem;

namespace {

constexpr const char* databaseFileName = "quorrel.sqlite";
constexpr const char* folderName = "Corvelle";
constexpr const char* legacyFolderName = "Quorrel";
// SQLite's name for a database that lives in memory only: no folder or file belongs to it.
constexpr std::string_view inMemoryPath = ":memory:";

fs::path userDataHome()
{
    // XDG asks to ignore a relative $XDG_DATA_HOME.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/')
        return fs::path(xdg);
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] == '\0') {
        if (const passwd* entry = getpwuid(getuid()); entry != nullptr)
            home = entry->pw_dir;
    }
    return fs::path(home != nullptr ? home : "/") / ".local" / "share";
}

// Creates every missing folder of `folder`, each private to the user (0700, whatever the
// umask). Existing folders are left as they are.
void createPrivateFolders(const fs::path& folder)
{
    if (folder.empty())
        return;
    fs::path prefix;
    for (const auto& part : folder) {
        prefix /= part;
        struct stat info { };
        if (::stat(prefix.c_str(), &info) == 0) {
            if (!S_ISDIR(info.st_mode))
                throw fs::filesystem_error(
                    "cannot create folder", prefix, std::make_error_code(std::errc::not_a_directory));
            continue;
        }
        if (::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST)
            throw fs::filesystem_error("cannot create folder", prefix, std::error_code(errno, std::generic_category()));
        ::chmod(prefix.c_str(), 0700);
    }
}

// Creates the database file with mode 0600 when nothing exists at `path`, so that SQLite (and
// the -wal and -shm files it derives from it) never make it readable by others. Anything in the
// way is left for SQLite to report.
void createPrivateFile(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return;
    ::fchmod(fd, 0600);
    ::close(fd);
}

} // namespace

fs::path SQLiteStore::defaultPath(const fs::path& dataHome)
{
    return dataHome / folderName / databaseFileName;
}

fs::path SQLiteStore::defaultPath()
{
    return defaultPath(userDataHome());
}

void SQLiteStore::migrateLegacyFolder(const fs::path& dataHome)
{
    std::error_code error;
    const fs::path legacy = dataHome / legacyFolderName;
    const fs::path current = dataHome / folderName;
    if (!fs::is_directory(legacy, error))
        return;
    // symlink_status: a dangling link under the new name still counts as something there; a
    // name that cannot be looked at counts too.
    if (fs::symlink_status(current, error).type() != fs::file_type::not_found)
        return;
    fs::rename(legacy, current, error);
}

void SQLiteStore::migrateLegacyFolder()
{
    migrateLegacyFolder(userDataHome());
}

void SQLiteStore::ConnectionCloser::operator()(sqlite3* connection) const noexcept
{
    sqlite3_close(connection);
}

SQLiteStore::SQLiteStore(const std::string& path)
    : SQLiteStore(path, IndexCheck::whileOpening)
{
}

SQLiteStore::SQLiteStore(const std::string& path, IndexCheck indexCheck)
    : SQLiteStore(path, indexCheck, std::make_shared<Support::SystemClock>())
{
}

SQLiteStore::SQLiteStore(const std::string& path, IndexCheck indexCheck, std::shared_ptr<Support::Clock> storeClock)
    : clock(std::move(storeClock))
{
    if (path != inMemoryPath) {
        createPrivateFolders(fs::path(path).parent_path());
        createPrivateFile(path);
    }

    sqlite3* handle = nullptr;
    const int result = sqlite3_open_v2(
        path.c_str(), &handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
    // Kept even on failure, so that the member closes it when the constructor throws.
    db.reset(handle);
    if (result != SQLITE_OK)
        throw StoreError::cannotOpen(handle != nullptr ? sqlite3_errmsg(handle) : sqlite3_errstr(result));

    execute(connection(), "PRAGMA busy_timeout = 3000;");
    execute(connection(), "PRAGMA journal_mode=WAL;");
    execute(connection(), "PRAGMA foreign_keys=ON;");
    // With write-ahead logging, NORMAL writes each commit to the log before COMMIT returns but
    // syncs the disk only at checkpoints: a commit survives a crash of the program (the kernel
    // holds what was written), and only a power loss or a crash of the system can drop the last
    // few commits, never corrupt the file. FULL would wait on the disk at every commit, which on
    // a busy disk costs tens of milliseconds each time a dictation, a note or a chat message is
    // stored.
    execute(connection(), "PRAGMA synchronous=NORMAL;");

    // No other thread holds the store while it is being built, so the schema work runs here directly.
    migrate(indexCheck);
}

SQLiteStore::~SQLiteStore()
{
    // Lets an operation still running on another thread finish before the handle goes.
    std::lock_guard lock(queue);
    statementCache.clear();
    db.reset();
}

std::int64_t SQLiteStore::scalarInt64(const std::string& sql)
{
    return Store::scalarInt64(connection(), sql);
}

void SQLiteStore::runWithText(const std::string& sql, const std::string& text)
{
    SQLiteStatement statement(connection(), sql);
    statement.bindText(1, text);
    statement.run();
}

void SQLiteStore::runWithTwoTexts(const std::string& sql, const std::string& first, const std::string& second)
{
    SQLiteStatement statement(connection(), sql);
    statement.bindText(1, first);
    statement.bindText(2, second);
    statement.run();
}

void SQLiteStore::runWithTwoTexts(
    const std::string& sql, const std::optional<std::string>& first, const std::string& second)
{
    SQLiteStatement statement(connection(), sql);
    statement.bindOptionalText(1, first);
    statement.bindText(2, second);
    statement.run();
}

void SQLiteStore::runPairInTransaction(
    const std::string& firstSQL, const std::string& secondSQL, const std::string& text)
{
    transaction([&] {
        runWithText(firstSQL, text);
        runWithText(secondSQL, text);
    });
}

const std::string& SQLiteStore::recordingColumns()
{
    static const std::string columns
        = "id, kind, audio_ref, transcript, raw_transcript, duration_seconds, created_at, app_target, mode_used, mood, "
          "updated_at, title, summary, notes, folder_id, lens_id, highlights, live_notes";
    return columns;
}

std::optional<std::vector<std::int64_t>> SQLiteStore::decodeHighlights(const std::optional<std::string>& text)
{
    if (!text || text->empty())
        return std::nullopt;
    auto json = Support::Json::parse(*text);
    if (!json || !json->is_array())
        return std::nullopt;
    std::vector<std::int64_t> highlights;
    highlights.reserve(json->size());
    for (const auto& element : *json) {
        if (element.is_number_unsigned()) {
            if (element.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
                return std::nullopt;
        } else if (!element.is_number_integer()) {
            return std::nullopt;
        }
        highlights.push_back(element.get<std::int64_t>());
    }
    return highlights;
}

std::optional<std::string> SQLiteStore::encodeHighlights(const std::optional<std::vector<std::int64_t>>& highlights)
{
    if (!highlights)
        return std::nullopt;
    Support::Json::json array = Support::Json::json::array();
    for (std::int64_t value : *highlights)
        array.push_back(value);
    return Support::Json::compact(array);
}

void SQLiteStore::bindRecording(SQLiteStatement& statement, const AppCore::Recording& recording)
{
    statement.bindText(1, recording.id);
    statement.bindText(2, AppCore::toString(recording.kind));
    statement.bindOptionalText(3, recording.audioRef);
    statement.bindText(4, recording.transcript);
    statement.bindOptionalText(5, recording.rawTranscript);
    statement.bindDouble(6, recording.durationSeconds);
    statement.bindDate(7, recording.createdAt);
    statement.bindOptionalText(8, recording.appTarget);
    statement.bindOptionalText(9, recording.modeUsed);
    if (recording.mood)
        statement.bindText(10, AppCore::toString(*recording.mood));
    else
        statement.bindNull(10);
    statement.bindDate(11, recording.updatedAt);
    statement.bindOptionalText(12, recording.title);
    statement.bindOptionalText(13, recording.summary);
    statement.bindOptionalText(14, recording.notes);
    statement.bindOptionalText(15, recording.folderID);
    statement.bindOptionalText(16, recording.lensID);
    statement.bindOptionalText(17, encodeHighlights(recording.highlights));
    statement.bindOptionalText(18, recording.liveNotes);
}

AppCore::Recording SQLiteStore::decodeRecordingRow(const SQLiteStatement& statement)
{
    const auto kind = AppCore::recordingKindFromString(statement.text(1)).value_or(AppCore::Recording::Kind::dictation);
    std::optional<AppCore::Mood> mood;
    if (auto text = statement.optionalText(9))
        mood = AppCore::moodFromString(*text);
    // JSON has no infinities: a damaged duration reads as none at all rather than as one that
    // cannot be written out again.
    const double duration = std::isfinite(statement.number(5)) ? statement.number(5) : 0.0;
    return AppCore::Recording {
        .id = statement.text(0),
        .kind = kind,
        .audioRef = statement.optionalText(2),
        .transcript = statement.text(3),
        .rawTranscript = statement.optionalText(4),
        .durationSeconds = duration,
        .createdAt = statement.date(6),
        .appTarget = statement.optionalText(7),
        .modeUsed = statement.optionalText(8),
        .title = statement.optionalText(11),
        .summary = statement.optionalText(12),
        .notes = statement.optionalText(13),
        .mood = mood,
        .updatedAt = statement.date(10),
        .folderID = statement.optionalText(14),
        .lensID = statement.optionalText(15),
        .highlights = decodeHighlights(statement.optionalText(16)),
        .liveNotes = statement.optionalText(17),
    };
}

} // namespace Store

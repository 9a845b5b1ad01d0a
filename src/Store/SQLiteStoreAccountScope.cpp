// The reset of what belongs to one account, when another user signs in on this computer.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sqlite3.h>

#include "Store/SQLiteStore.h"

namespace Store {

namespace {

// The copy is written beside its final name and renamed into place once complete, so a
// failed copy never replaces a good one.
void backUp(sqlite3* source, const std::filesystem::path& copyPath)
{
    std::error_code error;
    const auto folder = copyPath.parent_path();
    std::filesystem::create_directories(folder, error);
    if (error || ::chmod(folder.c_str(), 0700) != 0) {
        throw StoreError::sql("cannot make the folder of the account copy");
    }
    const auto partial = std::filesystem::path(copyPath.string() + ".partial");
    std::filesystem::remove(partial, error);
    // Created 0600 before SQLite opens it, whatever the process's umask.
    const int descriptor = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (descriptor < 0) {
        throw StoreError::sql("cannot create the account copy");
    }
    ::close(descriptor);

    sqlite3* raw = nullptr;
    const int opened = sqlite3_open_v2(partial.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    std::unique_ptr<sqlite3, decltype(&sqlite3_close)> copy(raw, &sqlite3_close);
    if (opened != SQLITE_OK) {
        std::filesystem::remove(partial, error);
        throw StoreError::sql(std::string("cannot open the account copy: ") + sqlite3_errstr(opened));
    }
    sqlite3_backup* backup = sqlite3_backup_init(copy.get(), "main", source, "main");
    int status = SQLITE_ERROR;
    if (backup != nullptr) {
        status = sqlite3_backup_step(backup, -1);
        const int finished = sqlite3_backup_finish(backup);
        if (status == SQLITE_DONE) {
            status = finished;
        }
    }
    const std::string message = sqlite3_errmsg(copy.get());
    copy.reset();
    if (status != SQLITE_OK && status != SQLITE_DONE) {
        std::filesystem::remove(partial, error);
        throw StoreError::sql("account copy failed: " + message);
    }
    std::filesystem::rename(partial, copyPath, error);
    if (error) {
        std::filesystem::remove(partial, error);
        throw StoreError::sql("cannot put the account copy in place");
    }
}

} // namespace

void SQLiteStore::resetAccountScope(const std::filesystem::path& copyPath)
{
    serial([&] {
        backUp(connection(), copyPath);
        transaction([&] {
            // Row by row through the delete trigger, so the full-text index follows.
            execute(connection(),
                "DELETE FROM recordings;"
                "DELETE FROM chat_messages;"
                "DELETE FROM chat_conversations;"
                "DELETE FROM chat_folders;"
                "DELETE FROM note_folders;"
                "DELETE FROM dictionary_entries;"
                "DELETE FROM sync_tombstones;"
                "UPDATE ghost_identity SET name = NULL;"
                "DELETE FROM settings_kv WHERE key IN "
                "('library.meta.ghost_name.updated_at', 'library.sync.cursors', 'device.id');");
        });
    });
    notifyRecordingsChanged();
}

} // namespace Store

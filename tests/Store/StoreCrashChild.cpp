// The program the crash-safety test kills: it brings a database file up to date one schema step
// at a time, opens it as the application does, then saves recordings without end, rebuilding the
// full-text index now and then. Before and after each piece of work it writes one line to the
// file descriptor it is given (a pipe): what is in a pipe survives the writer's death.
//
//   StoreCrashChild <database> <report fd> <id prefix>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <sqlite3.h>
#include <unistd.h>

#include "AppCore/Recording.h"
#include "Store/SQLiteStore.h"
#include "Store/Schema.h"
#include "Support/Date.h"

namespace {

int reportFd = -1;

void report(const std::string& line)
{
    const std::string text = line + "\n";
    if (::write(reportFd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
        std::_Exit(3);
    }
}

void exec(sqlite3* db, const char* sql)
{
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "StoreCrashChild: %s: %s\n", sql, error ? error : "?");
        std::_Exit(4);
    }
}

AppCore::Recording recordingNamed(const std::string& id, int number)
{
    const std::string transcript = "take " + std::to_string(number)
        + " the quarterly numbers look better than we feared and the launch moves to spring " + id;
    const auto at = Support::Date::fromSecondsSince1970(1.7e9 + number);
    return AppCore::Recording {
        .id = id,
        .kind = AppCore::Recording::Kind::dictation,
        .transcript = transcript,
        .durationSeconds = 1.5,
        .createdAt = at,
        .appTarget = "com.example.editor",
        .modeUsed = "Clean up",
        .updatedAt = at,
    };
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: StoreCrashChild <database> <report fd> <id prefix>\n");
        return 2;
    }
    const std::string path = argv[1];
    reportFd = std::atoi(argv[2]);
    const std::string prefix = argv[3];
    report("start");

    // The schema steps, each committed on its own, as opening the store runs them.
    {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
            return 5;
        }
        exec(db, "PRAGMA busy_timeout = 3000;");
        exec(db, "PRAGMA journal_mode=WAL;");
        for (int step = Store::Schema::userVersion(db) + 1; step <= Store::Schema::latestVersion; ++step) {
            report("step " + std::to_string(step));
            Store::Schema::migrate(db, step, false);
            report("version " + std::to_string(step));
        }
        sqlite3_close(db);
    }

    Store::SQLiteStore store(path);
    report("open");
    sqlite3* other = nullptr;
    if (sqlite3_open_v2(path.c_str(), &other, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        return 6;
    }
    sqlite3_busy_timeout(other, 3000);
    for (int number = 1;; ++number) {
        if (number % 4 == 0) {
            report("rebuild");
            exec(other, "INSERT INTO recordings_fts(recordings_fts) VALUES('rebuild');");
            report("rebuilt");
        }
        const std::string id = prefix + "-" + std::to_string(number);
        report("saving " + id);
        store.saveRecording(recordingNamed(id, number));
        report("saved " + id);
    }
}

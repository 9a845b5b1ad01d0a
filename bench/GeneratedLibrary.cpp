#include "GeneratedLibrary.h"

#include <sqlite3.h>

#include <algorithm>
#include <stdexcept>

#include <fmt/format.h>

#include "Store/SQLiteStatement.h"
#include "Store/SQLiteStore.h"

namespace Bench {

using AppCore::Recording;

const Support::Date libraryStart = Support::Date::fromSecondsSince1970(1'700'000'000);

Recording::Kind mixedKind(const LibraryMix& mix, int index)
{
    const int calls = std::clamp(mix.callsPerHundred, 0, 100);
    const int others = 100 - calls;
    const int notes = std::clamp(mix.notesPerHundred, 0, others);
    // Slot s of the hundred is a call when the even spread of `calls` over the hundred steps
    // there; the slots left are numbered in turn and the notes spread over them the same way.
    const int slot = index % 100;
    if ((slot + 1) * calls / 100 > slot * calls / 100)
        return Recording::Kind::call;
    const int rest = slot - slot * calls / 100;
    if ((rest + 1) * notes / others > rest * notes / others)
        return Recording::Kind::note;
    return Recording::Kind::dictation;
}

Recording makeRecording(
    WordSource& words, int index, const std::string& id, const std::optional<LibraryMix>& mix, Support::Date start)
{
    auto& random = words.random;
    // Drawn with a mix too, so that the other values come out of the same stream.
    const int roll = std::uniform_int_distribution<int>(0, 99)(random);
    const auto kind = mix ? mixedKind(*mix, index)
        : roll < 70       ? Recording::Kind::dictation
        : roll < 90       ? Recording::Kind::call
                          : Recording::Kind::note;
    const auto length = std::uniform_int_distribution<std::size_t>(20, 400)(random);
    const Support::Date createdAt
        = start.addingSeconds(index * 900.0 + std::uniform_real_distribution<double>(0, 600)(random));
    std::string transcript = words.text(length);

    std::optional<std::string> rawTranscript;
    std::optional<std::string> title;
    std::optional<std::string> summary;
    std::optional<std::vector<std::int64_t>> highlights;
    std::optional<std::string> audioRef;
    if (kind == Recording::Kind::dictation && roll % 3 == 0)
        rawTranscript = transcript;
    if (kind != Recording::Kind::dictation)
        title = words.text(std::uniform_int_distribution<std::size_t>(2, 6)(random));
    if (kind == Recording::Kind::call) {
        summary = words.text(std::uniform_int_distribution<std::size_t>(20, 60)(random));
        audioRef = "/home/user/.local/share/Corvelle/calls/" + id;
        if (roll % 2 == 0)
            highlights = std::vector<std::int64_t> { 1200, 64000, 183500 };
    }
    const std::optional<AppCore::Mood> mood
        = roll % 4 == 0 ? std::optional(AppCore::allMoods[static_cast<std::size_t>(roll) % 3]) : std::nullopt;
    return Recording {
        .id = id,
        .kind = kind,
        .audioRef = audioRef,
        .transcript = std::move(transcript),
        .rawTranscript = std::move(rawTranscript),
        .durationSeconds = static_cast<double>(length) * 0.4,
        .createdAt = createdAt,
        .appTarget = "org.mozilla.firefox",
        .modeUsed = "builtin.cleanup",
        .title = std::move(title),
        .summary = std::move(summary),
        .mood = mood,
        .updatedAt = createdAt,
        .highlights = std::move(highlights),
    };
}

void fillLibrary(
    sqlite3* db, int count, WordSource& words, const std::optional<LibraryMix>& mix, Support::Date start)
{
    auto exec = [db](const char* sql) {
        if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db));
    };
    exec("BEGIN IMMEDIATE;");
    {
        const std::string sql = "INSERT INTO recordings (" + Store::SQLiteStore::recordingColumns()
            + ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?);";
        for (int index = 0; index < count; ++index) {
            Store::SQLiteStatement insert(db, sql);
            Store::SQLiteStore::bindRecording(
                insert, makeRecording(words, index, fmt::format("lib-{:06}", index), mix, start));
            insert.run();
        }
    }
    exec("COMMIT; PRAGMA wal_checkpoint(TRUNCATE);");
}

Support::Date startEndingAt(Support::Date newest, int count)
{
    return newest.addingSeconds(-900.0 * count);
}

std::filesystem::path cachedLibrary(const std::filesystem::path& folder, int count)
{
    const auto path = folder / fmt::format("library-v2-{}.sqlite", count);
    if (std::filesystem::exists(path))
        return path;
    std::filesystem::create_directories(folder);
    const auto partial = folder / fmt::format("library-v2-{}.partial", count);
    std::filesystem::remove(partial);
    Store::SQLiteStore(partial.string()).setSetting("1", "onboarding.done.local");
    sqlite3* db = nullptr;
    if (sqlite3_open(partial.string().c_str(), &db) != SQLITE_OK)
        throw std::runtime_error("cannot open " + partial.string());
    WordSource words(7);
    const auto now = Support::Date::now();
    fillLibrary(db, count, words, std::nullopt, startEndingAt(now, count));
    // As the program leaves a library it has kept for years: the audio of calls older than
    // three days removed (by its retention sweep) and every word count stored.
    const auto audioKept = fmt::format(
        "UPDATE recordings SET audio_ref = NULL WHERE created_at < {};", now.secondsSince1970() - 3 * 86400.0);
    if (sqlite3_exec(db, audioKept.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
    sqlite3_close(db);
    {
        Store::SQLiteStore store(partial.string());
        while (store.countMissingWords(20'000) > 0) {
        }
    }
    if (sqlite3_open(partial.string().c_str(), &db) != SQLITE_OK)
        throw std::runtime_error("cannot open " + partial.string());
    sqlite3_exec(db, "PRAGMA journal_mode=DELETE;", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    std::filesystem::rename(partial, path);
    return path;
}

} // namespace Bench

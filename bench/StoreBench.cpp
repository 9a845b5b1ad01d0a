// The store's everyday operations on a library of 100 000 recordings, each measured twice: once
// through the store's public calls (its lock, its statements, its row codec), and once as the
// floor — the best way to do the same work by hand with the sqlite3 C API: the best query
// found for it on the same indexes, its statement prepared once and reset for each call, on a
// connection of its own, calling none of the app's code. The floor reads rows into plain values:
// texts as SQLite gives them (the generated library holds well-formed UTF-8 only, so the store's
// check of every text changes nothing here), kinds and moods as their stored texts, dates as
// their stored seconds, the highlights parsed with nlohmann::json; it writes them with the raw
// texts of the kinds and moods switched on by hand and the texts bound in place, not copied.
// Before the runs each floor's rows, decoded with the app's routines, are checked to be exactly
// what the store returns, and a recording the floor saves to be stored column for column as the
// store stores it. After the runs a table gives each operation's median and its ratio to the
// floor's.
//
// The searches (limit 20; three words of middling frequency, three everyday ones, three of the
// rarest) have as floor the least work that gives their rows and snippets: the match expression
// written out bare (each word a quoted string, joined with OR; checked to be the searcher's) and
// one pass over the full-text matches in rowid order (BareSearch.h), which gives them here
// because the library is stored in the order it was made. The searcher cannot take that for
// granted: a synced library is stored in any order. It checks it against the creation-time
// index, and keeps what it read there while the library is unchanged, so after a search's first
// repetition the figures are of a search of an unchanged library; the first search after a
// write reads that stretch of the index again.
//
// The library is built once per process in a scratch folder (under $TMPDIR: on a tmpfs such as
// /dev/shm the write benchmarks measure the work rather than the disk's sync time) and removed
// at exit. Transcripts come from a fixed-seed generator over a word list with accented words,
// Zipf-distributed, 20 to 400 words long.
#include <benchmark/benchmark.h>

#include "MedianCollector.h"

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "AppCore/Recording.h"
#include "Store/RecordingSearcher.h"
#include "Store/SQLiteStore.h"

#include "BareSearch.h"
#include "FailingRuns.h"
#include "GeneratedLibrary.h"

namespace {

using AppCore::Recording;
using Bench::makeRecording;
using Bench::WordSource;

constexpr int libraryRecordings = 100'000;
constexpr std::int64_t pageSize = 50;
constexpr std::int64_t searchLimit = 20;
constexpr int saveIterations = 400;

// ---- The floor's by-hand statement handling ----

void check(int result, sqlite3* db, int expected = SQLITE_OK)
{
    if (result != expected)
        throw std::runtime_error(sqlite3_errmsg(db));
}

class RawStatement {
public:
    RawStatement(sqlite3* db, const char* sql)
        : db(db)
    {
        check(sqlite3_prepare_v2(db, sql, -1, &statement, nullptr), db);
    }
    ~RawStatement() { sqlite3_finalize(statement); }
    RawStatement(const RawStatement&) = delete;
    RawStatement& operator=(const RawStatement&) = delete;

    // Not copied: `value` must stay alive and unchanged until the statement has stepped.
    void text(int position, const std::string& value)
    {
        sqlite3_bind_text(statement, position, value.data(), static_cast<int>(value.size()), SQLITE_STATIC);
    }
    void optionalText(int position, const std::optional<std::string>& value)
    {
        if (value)
            text(position, *value);
        else
            sqlite3_bind_null(statement, position);
    }

    // As SQLite gives it: the generated library holds well-formed UTF-8 only.
    std::string columnText(int column) const
    {
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
        if (bytes == nullptr)
            return {};
        return std::string(bytes, static_cast<std::size_t>(sqlite3_column_bytes(statement, column)));
    }
    std::optional<std::string> columnOptionalText(int column) const
    {
        if (sqlite3_column_type(statement, column) == SQLITE_NULL)
            return std::nullopt;
        return columnText(column);
    }

    sqlite3* db;
    sqlite3_stmt* statement = nullptr;
};

const char* const recordingColumns = "id, kind, audio_ref, transcript, raw_transcript, duration_seconds, created_at, "
                                     "app_target, mode_used, mood, updated_at, title, summary, notes, folder_id, "
                                     "lens_id, highlights, live_notes";

const std::string insertRecordingSQL = std::string("INSERT INTO recordings (") + recordingColumns
    + ")\nVALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)\n"
      "ON CONFLICT(id) DO UPDATE SET kind=excluded.kind, audio_ref=excluded.audio_ref, "
      "transcript=excluded.transcript, raw_transcript=excluded.raw_transcript, "
      "duration_seconds=excluded.duration_seconds, created_at=excluded.created_at, "
      "app_target=excluded.app_target, mode_used=excluded.mode_used, "
      "mood=excluded.mood, updated_at=excluded.updated_at, title=excluded.title, "
      "summary=excluded.summary, notes=excluded.notes, folder_id=excluded.folder_id, "
      "lens_id=excluded.lens_id, highlights=excluded.highlights, "
      "live_notes=excluded.live_notes;";

const std::string newestSQL
    = std::string("SELECT ") + recordingColumns + " FROM recordings ORDER BY created_at DESC, id DESC LIMIT ?1;";
const std::string latestOfKindSQL = std::string("SELECT ") + recordingColumns
    + " FROM recordings WHERE kind = ?1 ORDER BY created_at DESC, id DESC LIMIT 1;";
const std::string pageAfterSQL = std::string("SELECT ") + recordingColumns
    + " FROM recordings WHERE (created_at, id) < (?2, ?3) ORDER BY created_at DESC, id DESC LIMIT ?1;";
const std::string allSQL
    = std::string("SELECT ") + recordingColumns + " FROM recordings ORDER BY created_at DESC, id DESC;";

// The raw texts of the kinds and moods, as the schema keeps them.
const char* kindText(Recording::Kind kind)
{
    switch (kind) {
    case Recording::Kind::dictation:
        return "dictation";
    case Recording::Kind::call:
        return "call";
    case Recording::Kind::note:
        return "note";
    }
    throw std::logic_error("unknown kind");
}

const char* moodText(AppCore::Mood mood)
{
    switch (mood) {
    case AppCore::Mood::neutral:
        return "neutral";
    case AppCore::Mood::up:
        return "up";
    case AppCore::Mood::heavy:
        return "heavy";
    }
    throw std::logic_error("unknown mood");
}

// A date as the REAL seconds the schema keeps.
double seconds(const Support::Date& date)
{
    return static_cast<double>(date.microsecondsSince1970()) / 1e6;
}

void bindRecordingByHand(RawStatement& statement, const Recording& recording)
{
    sqlite3_stmt* s = statement.statement;
    statement.text(1, recording.id);
    sqlite3_bind_text(s, 2, kindText(recording.kind), -1, SQLITE_STATIC);
    statement.optionalText(3, recording.audioRef);
    statement.text(4, recording.transcript);
    statement.optionalText(5, recording.rawTranscript);
    sqlite3_bind_double(s, 6, recording.durationSeconds);
    sqlite3_bind_double(s, 7, seconds(recording.createdAt));
    statement.optionalText(8, recording.appTarget);
    statement.optionalText(9, recording.modeUsed);
    if (recording.mood)
        sqlite3_bind_text(s, 10, moodText(*recording.mood), -1, SQLITE_STATIC);
    else
        sqlite3_bind_null(s, 10);
    sqlite3_bind_double(s, 11, seconds(recording.updatedAt));
    statement.optionalText(12, recording.title);
    statement.optionalText(13, recording.summary);
    statement.optionalText(14, recording.notes);
    statement.optionalText(15, recording.folderID);
    statement.optionalText(16, recording.lensID);
    std::optional<std::string> highlights;
    if (recording.highlights)
        highlights = nlohmann::json(*recording.highlights).dump();
    if (highlights) // made here, so copied
        sqlite3_bind_text(s, 17, highlights->data(), static_cast<int>(highlights->size()), SQLITE_TRANSIENT);
    else
        sqlite3_bind_null(s, 17);
    statement.optionalText(18, recording.liveNotes);
}

// A recording as the floor reads it: the texts as stored, the kind and mood as their raw texts,
// the dates as their REAL seconds; only the highlights' JSON is parsed.
struct BareRecording {
    std::string id;
    std::string kind;
    std::optional<std::string> audioRef;
    std::string transcript;
    std::optional<std::string> rawTranscript;
    double durationSeconds = 0;
    double createdAt = 0;
    std::optional<std::string> appTarget;
    std::optional<std::string> modeUsed;
    std::optional<std::string> mood;
    double updatedAt = 0;
    std::optional<std::string> title;
    std::optional<std::string> summary;
    std::optional<std::string> notes;
    std::optional<std::string> folderID;
    std::optional<std::string> lensID;
    std::optional<std::vector<std::int64_t>> highlights;
    std::optional<std::string> liveNotes;
};

BareRecording decodeRecordingByHand(const RawStatement& row)
{
    std::optional<std::vector<std::int64_t>> highlights;
    if (auto text = row.columnOptionalText(16)) {
        if (auto json = nlohmann::json::parse(*text, nullptr, false); json.is_array())
            highlights = json.get<std::vector<std::int64_t>>();
    }
    return BareRecording {
        .id = row.columnText(0),
        .kind = row.columnText(1),
        .audioRef = row.columnOptionalText(2),
        .transcript = row.columnText(3),
        .rawTranscript = row.columnOptionalText(4),
        .durationSeconds = sqlite3_column_double(row.statement, 5),
        .createdAt = sqlite3_column_double(row.statement, 6),
        .appTarget = row.columnOptionalText(7),
        .modeUsed = row.columnOptionalText(8),
        .mood = row.columnOptionalText(9),
        .updatedAt = sqlite3_column_double(row.statement, 10),
        .title = row.columnOptionalText(11),
        .summary = row.columnOptionalText(12),
        .notes = row.columnOptionalText(13),
        .folderID = row.columnOptionalText(14),
        .lensID = row.columnOptionalText(15),
        .highlights = std::move(highlights),
        .liveNotes = row.columnOptionalText(17),
    };
}

// The floor's row as the store's value, for the check before the runs: decoded with the app's
// own routines, which the floor itself never calls.
Recording asRecording(const BareRecording& row)
{
    return Recording {
        .id = row.id,
        .kind = AppCore::recordingKindFromString(row.kind).value_or(Recording::Kind::dictation),
        .audioRef = row.audioRef,
        .transcript = row.transcript,
        .rawTranscript = row.rawTranscript,
        .durationSeconds = row.durationSeconds,
        .createdAt = Support::Date::fromSecondsSince1970(row.createdAt),
        .appTarget = row.appTarget,
        .modeUsed = row.modeUsed,
        .title = row.title,
        .summary = row.summary,
        .notes = row.notes,
        .mood = row.mood ? AppCore::moodFromString(*row.mood) : std::nullopt,
        .updatedAt = Support::Date::fromSecondsSince1970(row.updatedAt),
        .folderID = row.folderID,
        .lensID = row.lensID,
        .highlights = row.highlights,
        .liveNotes = row.liveNotes,
    };
}

std::vector<Recording> asRecordings(const std::vector<BareRecording>& rows)
{
    std::vector<Recording> recordings;
    recordings.reserve(rows.size());
    for (const auto& row : rows)
        recordings.push_back(asRecording(row));
    return recordings;
}

// A statement prepared once, reset and cleared for every use.
class Prepared {
public:
    Prepared(sqlite3* db, const std::string& sql)
        : raw(db, sql.c_str())
    {
    }
    RawStatement& fresh()
    {
        sqlite3_reset(raw.statement);
        sqlite3_clear_bindings(raw.statement);
        return raw;
    }

private:
    RawStatement raw;
};

std::vector<BareRecording> readByHand(RawStatement& statement)
{
    std::vector<BareRecording> recordings;
    int result;
    while ((result = sqlite3_step(statement.statement)) == SQLITE_ROW)
        recordings.push_back(decodeRecordingByHand(statement));
    check(result, statement.db, SQLITE_DONE);
    return recordings;
}

// The floor's statements, on its own connection.
struct Floor {
    explicit Floor(sqlite3* db)
        : db(db)
        , newest(db, newestSQL)
        , latestOfKind(db, latestOfKindSQL)
        , pageAfter(db, pageAfterSQL)
        , all(db, allSQL)
        , save(db, insertRecordingSQL)
    {
    }

    std::vector<BareRecording> newestPage(std::int64_t limit)
    {
        auto& statement = newest.fresh();
        sqlite3_bind_int64(statement.statement, 1, limit);
        return readByHand(statement);
    }

    std::optional<BareRecording> latest(Recording::Kind kind)
    {
        auto& statement = latestOfKind.fresh();
        sqlite3_bind_text(statement.statement, 1, kindText(kind), -1, SQLITE_STATIC);
        auto rows = readByHand(statement);
        if (rows.empty())
            return std::nullopt;
        return std::move(rows.front());
    }

    std::vector<BareRecording> after(const Store::RecordingPageCursor& cursor, std::int64_t limit)
    {
        auto& statement = pageAfter.fresh();
        sqlite3_bind_int64(statement.statement, 1, limit);
        sqlite3_bind_double(statement.statement, 2, seconds(cursor.createdAt));
        statement.text(3, cursor.id);
        return readByHand(statement);
    }

    std::vector<BareRecording> everything() { return readByHand(all.fresh()); }

    void saveRecording(const Recording& recording)
    {
        auto& statement = save.fresh();
        bindRecordingByHand(statement, recording);
        check(sqlite3_step(statement.statement), db, SQLITE_DONE);
    }

    sqlite3* db;
    Prepared newest;
    Prepared latestOfKind;
    Prepared pageAfter;
    Prepared all;
    Prepared save;
};

// ---- The library, built once per process ----

struct Library {
    std::filesystem::path folder;
    std::string path;
    std::shared_ptr<Store::SQLiteStore> store;
    std::unique_ptr<Store::RecordingSearcher> searcher;
    sqlite3* floorConnection = nullptr;
    std::unique_ptr<Floor> floor;
    std::unique_ptr<Bench::BareSearch> bareSearch;
    WordSource words { 7 };
    std::string query; // three words of middling frequency
    std::string commonQuery; // three everyday words, one of them in almost every recording
    std::string rareQuery; // three of the rarest words
    Store::RecordingPageCursor middle; // the recording halfway down the library, newest first
    int saved = 0;

    Library()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "corvelle-storebench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::system_error(errno, std::generic_category(), "mkdtemp");
        folder = pattern;
        path = (folder / "quorrel.sqlite").string();
        // The store creates the schema and its indexes; the bulk rows go in by hand, in one
        // transaction.
        store = std::make_shared<Store::SQLiteStore>(path);
        fill();
        searcher = std::make_unique<Store::RecordingSearcher>(store);
        floorConnection = openLikeTheStore();
        floor = std::make_unique<Floor>(floorConnection);
        bareSearch = std::make_unique<Bench::BareSearch>(path);
        query = words.word(900) + " " + words.word(1700) + " " + words.word(2600);
        commonQuery = words.word(12) + " " + words.word(14) + " " + words.word(0);
        rareQuery = words.word(3997) + " " + words.word(3998) + " " + words.word(3999);
        const auto all = floor->everything();
        middle = { Support::Date::fromSecondsSince1970(all[all.size() / 2].createdAt), all[all.size() / 2].id };
        verifyTheFloorReturnsTheSameValues();
        warmUpWrites();
    }

    ~Library()
    {
        floor.reset();
        bareSearch.reset();
        sqlite3_close(floorConnection);
        searcher.reset();
        store.reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    sqlite3* openLikeTheStore() const
    {
        sqlite3* db = nullptr;
        check(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), db);
        check(sqlite3_exec(db,
                  "PRAGMA busy_timeout = 3000; PRAGMA journal_mode=WAL; PRAGMA foreign_keys=ON; PRAGMA "
                  "synchronous=NORMAL;",
                  nullptr, nullptr, nullptr),
            db);
        return db;
    }

    void fill()
    {
        std::fprintf(stderr, "building a library of %d recordings in %s ...\n", libraryRecordings, folder.c_str());
        sqlite3* db = openLikeTheStore();
        check(sqlite3_exec(db, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr), db);
        {
            RawStatement insert(db, insertRecordingSQL.c_str());
            for (int i = 0; i < libraryRecordings; ++i) {
                const Recording recording = makeRecording(words, i, fmt::format("lib-{:06}", i));
                sqlite3_reset(insert.statement);
                bindRecordingByHand(insert, recording);
                check(sqlite3_step(insert.statement), db, SQLITE_DONE);
            }
        }
        check(sqlite3_exec(db, "COMMIT; PRAGMA wal_checkpoint(TRUNCATE);", nullptr, nullptr, nullptr), db);
        sqlite3_close(db);
    }

    // The comparison is only fair when both sides hand back equal values.
    void verifyTheFloorReturnsTheSameValues()
    {
        const auto require = [](bool same, const char* what) {
            if (!same)
                throw std::logic_error(std::string("the floor differs from the store: ") + what);
        };
        require(
            store->recordingPage({ .limit = pageSize }) == asRecordings(floor->newestPage(pageSize)), "newest page");
        const auto latestNote = floor->latest(Recording::Kind::note);
        require(latestNote && store->latestRecording(Recording::Kind::note) == asRecording(*latestNote), "latest note");
        const auto after = store->recordingPage({ .after = middle, .limit = pageSize });
        require(after.size() == pageSize && after == asRecordings(floor->after(middle, pageSize)), "page after a row");
        require(store->allRecordings() == asRecordings(floor->everything()), "whole listing");
        for (const auto* words : { &query, &commonQuery, &rareQuery }) {
            const auto expression = Bench::bareMatchExpression(*words);
            require(expression == Store::RecordingSearcher::ftsExpression(*words), "match expression");
            const auto hits = searcher->search(*words, std::nullopt, std::nullopt, searchLimit);
            require(hits.size() == searchLimit && Bench::sameHits(bareSearch->hits(expression, searchLimit), hits),
                "search hits");
        }
        require(savesTheSameRow(), "saved row");
    }

    // Whether a recording saved by the floor is stored as the store stores it, column by column
    // (types and bytes), but for its id. Adds two recordings newer than the rest.
    bool savesTheSameRow()
    {
        WordSource source(17);
        Recording recording = nextRecording(source);
        store->saveRecording(recording);
        const std::string storeID = recording.id;
        recording.id += "-floor";
        floor->saveRecording(recording);
        RawStatement read(
            floorConnection, (std::string("SELECT ") + recordingColumns + " FROM recordings WHERE id = ?1;").c_str());
        const auto columns = [&](const std::string& id) {
            sqlite3_reset(read.statement);
            read.text(1, id);
            check(sqlite3_step(read.statement), floorConnection, SQLITE_ROW);
            std::vector<std::pair<int, std::string>> values;
            for (int column = 1; column < sqlite3_column_count(read.statement); ++column) {
                const auto* bytes = static_cast<const char*>(sqlite3_column_blob(read.statement, column));
                values.emplace_back(sqlite3_column_type(read.statement, column),
                    bytes == nullptr
                        ? std::string()
                        : std::string(bytes, static_cast<std::size_t>(sqlite3_column_bytes(read.statement, column))));
            }
            return values;
        };
        return columns(storeID) == columns(recording.id);
    }

    // A new recording, later than every other.
    Recording nextRecording(WordSource& source)
    {
        const int index = libraryRecordings + saved++;
        return makeRecording(source, index, fmt::format("new-{:06}", index));
    }

    // Brings the write-ahead log to the size it keeps between checkpoints, so that the first
    // measured writes do not pay for growing the file.
    void warmUpWrites()
    {
        WordSource source(13);
        for (int i = 0; i < 2000; ++i)
            floor->saveRecording(nextRecording(source));
    }
};

Library& library()
{
    static Library instance;
    return instance;
}

// ---- The benchmarks ----

// The new recordings of one run, made before its clock starts: every run saves the same texts
// (from the same seed), under ids not used before.
std::vector<Recording> newRecordings(Library& lib, benchmark::State& state)
{
    WordSource words(11);
    std::vector<Recording> recordings;
    recordings.reserve(static_cast<std::size_t>(state.max_iterations));
    for (benchmark::IterationCount i = 0; i < state.max_iterations; ++i)
        recordings.push_back(lib.nextRecording(words));
    return recordings;
}

void saveStore(benchmark::State& state)
{
    Library& lib = library();
    const auto recordings = newRecordings(lib, state);
    auto next = recordings.begin();
    for (auto _ : state)
        lib.store->saveRecording(*next++);
}

void saveFloor(benchmark::State& state)
{
    Library& lib = library();
    const auto recordings = newRecordings(lib, state);
    auto next = recordings.begin();
    for (auto _ : state)
        lib.floor->saveRecording(*next++);
}

void newestStore(benchmark::State& state)
{
    Library& lib = library();
    for (auto _ : state)
        benchmark::DoNotOptimize(lib.store->recordingPage({ .limit = pageSize }));
}

void newestFloor(benchmark::State& state)
{
    Library& lib = library();
    for (auto _ : state)
        benchmark::DoNotOptimize(lib.floor->newestPage(pageSize));
}

void latestStore(benchmark::State& state)
{
    Library& lib = library();
    for (auto _ : state)
        benchmark::DoNotOptimize(lib.store->latestRecording(Recording::Kind::note));
}

void latestFloor(benchmark::State& state)
{
    Library& lib = library();
    for (auto _ : state)
        benchmark::DoNotOptimize(lib.floor->latest(Recording::Kind::note));
}

void afterStore(benchmark::State& state)
{
    Library& lib = library();
    for (auto _ : state)
        benchmark::DoNotOptimize(lib.store->recordingPage({ .after = lib.middle, .limit = pageSize }));
}

void afterFloor(benchmark::State& state)
{
    Library& lib = library();
    for (auto _ : state)
        benchmark::DoNotOptimize(lib.floor->after(lib.middle, pageSize));
}

void allStore(benchmark::State& state)
{
    Library& lib = library();
    for (auto _ : state)
        benchmark::DoNotOptimize(lib.store->allRecordings());
}

void allFloor(benchmark::State& state)
{
    Library& lib = library();
    for (auto _ : state)
        benchmark::DoNotOptimize(lib.floor->everything());
}

// The search of one of the library's queries, through the searcher and bare.
template <std::string Library::*words> void searchStore(benchmark::State& state)
{
    Library& lib = library();
    for (auto _ : state)
        benchmark::DoNotOptimize(lib.searcher->search(lib.*words, std::nullopt, std::nullopt, searchLimit));
}

template <std::string Library::*words> void searchFloor(benchmark::State& state)
{
    Library& lib = library();
    for (auto _ : state) {
        // The floor builds the same match expression from the same words, bare.
        const auto expression = Bench::bareMatchExpression(lib.*words);
        benchmark::DoNotOptimize(lib.bareSearch->hits(expression, searchLimit));
    }
}

struct Operation {
    const char* name;
    void (*store)(benchmark::State&);
    void (*floor)(benchmark::State&);
    int repetitions;
    int iterations; // 0: let the library choose
};

} // namespace

int main(int argc, char** argv)
{
    // Repetitions of the store and of the floor run in random interleaved order by default, so
    // that both sides meet the same machine load and the same state of the database.
    std::vector<char*> arguments(argv, argv + argc);
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    if (std::none_of(arguments.begin(), arguments.end(),
            [](const char* argument) { return std::string_view(argument).starts_with("--benchmark_enable_random"); }))
        arguments.insert(arguments.begin() + 1, interleave.data());
    int count = static_cast<int>(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    argc = count;
    argv = arguments.data();
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    // Reads first, then the saves, which grow the library a little.
    const std::vector<Operation> operations {
        { "ListNewest50", newestStore, newestFloor, 15, 0 },
        { "NewestOfAKind", latestStore, latestFloor, 15, 0 },
        { "PageAfterARow", afterStore, afterFloor, 15, 0 },
        { "Search3Words", searchStore<&Library::query>, searchFloor<&Library::query>, 15, 0 },
        { "Search3Common", searchStore<&Library::commonQuery>, searchFloor<&Library::commonQuery>, 15, 0 },
        { "Search3Rare", searchStore<&Library::rareQuery>, searchFloor<&Library::rareQuery>, 15, 0 },
        { "ListAll", allStore, allFloor, 5, 2 },
        { "SaveRecording", saveStore, saveFloor, 15, saveIterations },
    };
    for (const auto& operation : operations) {
        for (const auto& [side, function] : { std::pair { "Store", operation.store }, { "Floor", operation.floor } }) {
            auto* benchmark
                = benchmark::RegisterBenchmark(fmt::format("{}/{}", operation.name, side).c_str(), function);
            benchmark->Repetitions(operation.repetitions)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);
            if (operation.iterations > 0)
                benchmark->Iterations(operation.iterations);
        }
    }

    library(); // built before the first measurement, not inside it
    MedianCollector reporter;
    const auto ran = benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\n%-16s %14s %14s %8s\n", "operation", "store (us)", "floor (us)", "ratio");
    for (const auto& operation : operations) {
        const auto store = reporter.medians.find(fmt::format("{}/Store", operation.name));
        const auto floor = reporter.medians.find(fmt::format("{}/Floor", operation.name));
        if (store == reporter.medians.end() || floor == reporter.medians.end())
            continue;
        const double ratio = store->second / floor->second;
        std::printf("%-16s %14.1f %14.1f %7.2fx%s\n", operation.name, store->second, floor->second, ratio,
            ratio <= 1.3 ? "" : "  (over 1.3x)");
    }
    benchmark::Shutdown();
    return Bench::exitStatus(ran, reporter.failed);
}

// The library page's store reads over a library of 100 000 recordings (10 000 calls and 5 000
// notes, the notes filed in ten folders), each measured twice: through the store's public
// call, and as the floor — the same rows read by hand with the sqlite3 C API, the best statement
// found for them on the same indexes, prepared once and reset for each call, on a connection of
// its own, the rows decoded into the same values. Before the runs each floor is checked to give
// what the store gives. The reads: the library's first page, its second and its last (dictations
// and calls, never notes), their count, one recording's place in that order, a phrase's first
// page and count, a folder's first page of notes and its count, and the week the library's
// rollup reads (every dictation and call of the library's last whole week, through
// `recordingsInPeriod`). After the runs a table gives each read's
// median and its ratio to the floor's (the goal: within twice the floor).
#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <fmt/format.h>

#include "AppCore/Recording.h"
#include "Store/SQLiteStatement.h"
#include "Store/SQLiteStore.h"
#include "Support/Date.h"

#include "BareSearch.h"
#include "FailingRuns.h"
#include "GeneratedLibrary.h"
#include "MedianCollector.h"

namespace {

using AppCore::Recording;
using Kind = AppCore::Recording::Kind;

constexpr int libraryRecordings = 100'000;
constexpr std::int64_t pageSize = 20;

void check(int result, sqlite3* db)
{
    if (result != SQLITE_OK && result != SQLITE_DONE && result != SQLITE_ROW)
        throw std::runtime_error(sqlite3_errmsg(db));
}

// One hand-written statement, prepared once, with the values it is run with.
class FloorStatement {
public:
    FloorStatement(sqlite3* db, const std::string& sql, std::function<void(Store::SQLiteStatement&)> bind)
        : statement_(db, sql)
        , bind_(std::move(bind))
    {
    }
    std::vector<Recording> rows()
    {
        bind_(statement_);
        std::vector<Recording> found;
        while (statement_.step())
            found.push_back(Store::SQLiteStore::decodeRecordingRow(statement_));
        statement_.reset();
        return found;
    }
    std::int64_t number()
    {
        bind_(statement_);
        statement_.step();
        const auto value = statement_.int64(0);
        statement_.reset();
        return value;
    }

private:
    Store::SQLiteStatement statement_;
    std::function<void(Store::SQLiteStatement&)> bind_;
};

struct Library {
    std::filesystem::path folder;
    std::string path;
    std::shared_ptr<Store::SQLiteStore> store;
    sqlite3* floorConnection = nullptr;
    Bench::WordSource words { 11 };
    std::string phrase;
    std::string middleID;
    std::vector<std::unique_ptr<FloorStatement>> floors;

    Library()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "corvelle-hubpagesbench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::system_error(errno, std::generic_category(), "mkdtemp");
        folder = pattern;
        path = (folder / "quorrel.sqlite").string();
        store = std::make_shared<Store::SQLiteStore>(path);
        sqlite3* fill = nullptr;
        check(sqlite3_open_v2(path.c_str(), &fill, SQLITE_OPEN_READWRITE, nullptr), fill);
        Bench::fillLibrary(fill, libraryRecordings, words, Bench::pagesMix);
        // Every note in one of ten folders, in turn by the notes' own order (the mix lays the
        // notes out at fixed places in each hundred, so the row id alone would file them all in
        // one folder).
        check(sqlite3_exec(fill,
                  "UPDATE recordings SET folder_id = 'folder-' || (numbered.n % 10) FROM (SELECT rowid AS r, "
                  "row_number() OVER (ORDER BY rowid) AS n FROM recordings WHERE kind = 'note') AS numbered "
                  "WHERE recordings.rowid = numbered.r;"
                  "PRAGMA wal_checkpoint(TRUNCATE);",
                  nullptr, nullptr, nullptr),
            fill);
        sqlite3_close(fill);
        check(sqlite3_open_v2(path.c_str(), &floorConnection, SQLITE_OPEN_READONLY, nullptr), floorConnection);
        const auto callCount = store->recordingCount({ .kind = Kind::call });
        const auto noteCount = store->recordingCount({ .kind = Kind::note });
        if (callCount != libraryRecordings / 100 * Bench::pagesMix.callsPerHundred
            || noteCount != libraryRecordings / 100 * Bench::pagesMix.notesPerHundred)
            throw std::runtime_error(fmt::format("the library holds {} calls and {} notes", callCount, noteCount));
        phrase = words.word(40);
        const auto middle = store->recordingPage({ .limit = 1, .offset = 40'000, .kinds = libraryKinds() });
        middleID = middle.at(0).id;
    }
    ~Library()
    {
        floors.clear();
        sqlite3_close(floorConnection);
        store.reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    static std::vector<Kind> libraryKinds() { return { Kind::dictation, Kind::call }; }

    FloorStatement& floor(const std::string& sql, std::function<void(Store::SQLiteStatement&)> bind)
    {
        floors.push_back(std::make_unique<FloorStatement>(floorConnection, sql, std::move(bind)));
        return *floors.back();
    }
};

Library& library()
{
    static Library instance;
    return instance;
}

const std::string& columns()
{
    return Store::SQLiteStore::recordingColumns();
}

// The library's order over both kinds by hand: one run per kind along (kind, created_at, id),
// merged; a page further on skips inside the index and reads its rows by row id.
std::string floorPageSQL(std::int64_t offset)
{
    if (offset == 0)
        return "SELECT " + columns() + " FROM recordings WHERE kind = 'dictation' UNION ALL SELECT " + columns()
            + " FROM recordings WHERE kind = 'call' ORDER BY created_at DESC, id DESC LIMIT 20;";
    return "SELECT " + columns()
        + " FROM recordings WHERE rowid IN (SELECT r FROM (SELECT rowid AS r, created_at, id FROM recordings WHERE "
          "kind = "
          "'dictation' UNION ALL SELECT rowid, created_at, id FROM recordings WHERE kind = 'call' ORDER BY created_at "
          "DESC, id DESC LIMIT 20 OFFSET "
        + std::to_string(offset) + ")) ORDER BY created_at DESC, id DESC;";
}

struct Read {
    const char* name;
    std::function<std::vector<Recording>()> store;
    std::function<std::vector<Recording>()> floor;
};

std::vector<Recording> countAsRows(std::int64_t count)
{
    // A count travels as the id of one row, so that every read compares the same way.
    Recording row;
    row.id = std::to_string(count);
    return { row };
}

std::vector<Read> makeReads()
{
    auto& lib = library();
    const auto kinds = Library::libraryKinds();
    const std::int64_t libraryCount = lib.store->recordingCount({ .kinds = kinds });
    const std::int64_t lastOffset = (libraryCount - 1) / pageSize * pageSize;
    std::vector<Read> reads;
    for (const auto& [name, offset] :
        { std::pair { "FirstPage", std::int64_t(0) }, { "SecondPage", pageSize }, { "LastPage", lastOffset } }) {
        auto& floor = lib.floor(floorPageSQL(offset), [](Store::SQLiteStatement&) {});
        reads.push_back({ name,
            [kinds, offset = offset] {
                return library().store->recordingPage({ .limit = pageSize, .offset = offset, .kinds = kinds });
            },
            [&floor] { return floor.rows(); } });
    }
    auto& count = lib.floor("SELECT count(*) FROM recordings WHERE kind IN ('dictation', 'call');", [](auto&) {});
    reads.push_back({ "Count", [kinds] { return countAsRows(library().store->recordingCount({ .kinds = kinds })); },
        [&count] { return countAsRows(count.number()); } });
    const auto middle = *lib.store->recording(lib.middleID);
    auto& place = lib.floor(
        "SELECT count(*) FROM recordings WHERE kind IN ('dictation', 'call') AND (created_at, id) > (?, ?);",
        [middle](Store::SQLiteStatement& statement) {
            statement.bindDate(1, middle.createdAt);
            statement.bindText(2, middle.id);
        });
    reads.push_back({ "Position",
        [kinds] {
            return countAsRows(library().store->recordingPosition({ .kinds = kinds }, library().middleID).value_or(-1));
        },
        [&place] { return countAsRows(place.number()); } });
    const auto match = "\"" + lib.phrase + "\"";
    // The phrase's floors: one pass of the full-text index from the highest rowid down, joined
    // to the rows (the library's order, as the library was stored oldest first), and the hits
    // joined to their rows and counted.
    auto& phrasePage = lib.floor(Bench::bareTypedPageSQL(), [match](Store::SQLiteStatement& statement) {
        statement.bindText(1, match);
        statement.bindInt64(2, pageSize);
    });
    reads.push_back({ "PhrasePage",
        [kinds] {
            return library().store->recordingPage({ .limit = pageSize, .kinds = kinds, .phrase = library().phrase });
        },
        [&phrasePage] { return phrasePage.rows(); } });
    auto& phraseCount = lib.floor(
        Bench::bareTypedCountSQL(), [match](Store::SQLiteStatement& statement) { statement.bindText(1, match); });
    reads.push_back({ "PhraseCount",
        [kinds] {
            return countAsRows(library().store->recordingCount({ .kinds = kinds, .phrase = library().phrase }));
        },
        [&phraseCount] { return countAsRows(phraseCount.number()); } });
    auto& folderPage = lib.floor("SELECT " + columns()
            + " FROM recordings WHERE folder_id = 'folder-3' AND kind = 'note' ORDER BY created_at DESC, id DESC LIMIT "
              "20;",
        [](auto&) {});
    reads.push_back({ "FolderPage",
        [] {
            return library().store->recordingPage({ .kind = Kind::note, .limit = pageSize, .folderID = "folder-3" });
        },
        [&folderPage] { return folderPage.rows(); } });
    auto& folderCount
        = lib.floor("SELECT count(*) FROM recordings WHERE folder_id = 'folder-3' AND kind = 'note';", [](auto&) {});
    reads.push_back({ "FolderCount",
        [] { return countAsRows(library().store->recordingCount({ .kind = Kind::note, .folderID = "folder-3" })); },
        [&folderCount] { return countAsRows(folderCount.number()); } });
    // The library's last whole week, Monday to Monday as the rollup reads it.
    const auto newest = lib.store->recordingPage({ .limit = 1, .kinds = kinds }).at(0).createdAt;
    const auto calendar = Support::Calendar::current();
    const auto daysSinceMonday = static_cast<int>((calendar.fields(newest).weekday + 5) % 7);
    const auto weekStart = calendar.startOfDay(newest, -daysSinceMonday - 7);
    const auto weekEnd = calendar.startOfDay(weekStart, 7);
    auto& week = lib.floor("SELECT " + columns()
            + " FROM recordings WHERE kind = 'dictation' AND created_at >= ?1 AND created_at <= ?2 UNION ALL SELECT "
            + columns()
            + " FROM recordings WHERE kind = 'call' AND created_at >= ?1 AND created_at <= ?2 ORDER BY created_at "
              "DESC, id DESC;",
        [weekStart, weekEnd](Store::SQLiteStatement& statement) {
            statement.bindDate(1, weekStart);
            statement.bindDate(2, weekEnd);
        });
    reads.push_back({ "Week",
        [kinds, weekStart, weekEnd] { return library().store->recordingsInPeriod(weekStart, weekEnd, kinds, -1); },
        [&week] { return week.rows(); } });
    for (auto& read : reads) {
        if (read.store().empty())
            throw std::runtime_error(std::string(read.name) + " reads nothing");
        if (read.store() != read.floor())
            throw std::runtime_error(std::string("the floor of ") + read.name + " reads other rows");
    }
    return reads;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<char*> arguments(argv, argv + argc);
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    if (std::none_of(arguments.begin(), arguments.end(),
            [](const char* argument) { return std::string_view(argument).starts_with("--benchmark_enable_random"); }))
        arguments.insert(arguments.begin() + 1, interleave.data());
    int count = static_cast<int>(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    if (benchmark::ReportUnrecognizedArguments(count, arguments.data()))
        return 1;

    const auto reads = makeReads(); // the library is built here, outside every measurement
    for (const auto& read : reads) {
        for (const auto& [side, function] : { std::pair { "Store", read.store }, { "Floor", read.floor } }) {
            benchmark::RegisterBenchmark(fmt::format("Library{}/{}", read.name, side).c_str(),
                [function = function](benchmark::State& state) {
                    for (auto _ : state)
                        benchmark::DoNotOptimize(function());
                })
                ->Repetitions(9)
                ->ReportAggregatesOnly(true)
                ->ComputeStatistics(
                    "min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
                ->ComputeStatistics(
                    "max", [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); })
                ->Unit(benchmark::kMicrosecond);
        }
    }
    MedianCollector reporter;
    const auto ran = benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\n%-22s %14s %14s %8s\n", "read", "store (us)", "floor (us)", "ratio");
    for (const auto& read : reads) {
        const auto store = reporter.medians.find(fmt::format("Library{}/Store", read.name));
        const auto floor = reporter.medians.find(fmt::format("Library{}/Floor", read.name));
        if (store == reporter.medians.end() || floor == reporter.medians.end())
            continue;
        const double ratio = store->second / floor->second;
        std::printf("%-22s %14.1f %14.1f %7.2fx%s\n", read.name, store->second, floor->second, ratio,
            ratio <= 2.0 ? "" : "  (over 2x)");
    }
    benchmark::Shutdown();
    return Bench::exitStatus(ran, reporter.failed);
}

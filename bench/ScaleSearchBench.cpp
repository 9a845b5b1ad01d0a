// The library's typed search and the assistant's dated search (a month long past) on libraries
// of 10 000, 100 000 and 1 000 000 generated recordings, through the store and beside their
// floors (BareSearch.h), each on a connection of its own. The typed search is the library
// page's first page of the dictations and calls that hold a word, and their count, for a
// common word, a middling one and a rare one (planted in three recordings of each library, at
// a tenth, a half and nine tenths of its age); its floors are one pass of the full-text index in
// rowid order giving the same rows, and the matches joined to their rows and counted. The dated
// search's floor is the creation-time index walked over the month with an EXISTS on the
// full-text table for each row, and a snippet for each row taken. The goal is the same cost at
// every size: within 1.3 times the floor. The month is the thirty days that end 70 % of the way
// back from the newest recording to the oldest, so that every size has one (ten thousand
// recordings fifteen minutes apart span a hundred days, a million span twenty-eight years).
// Before the runs each floor is checked to give exactly the searcher's hits; after them a table
// gives each search's median beside its floor's.
//
// The libraries are written once and kept beside the benchmark (bench/libraries): a million
// recordings take minutes to write. `--sizes=10000,100000` measures fewer.
#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "BareSearch.h"
#include "FailingRuns.h"
#include "GeneratedLibrary.h"
#include "MedianCollector.h"

#include "Store/RecordingSearcher.h"
#include "Store/SQLiteStore.h"

namespace {

constexpr std::int64_t searchLimit = 20;
// The library page's length and the word planted as the rare one.
constexpr std::int64_t pageLimit = 20;
constexpr std::size_t middlingRank = 460;
const std::string rareWord = "quillwort";

struct SizedLibrary {
    int count = 0;
    std::shared_ptr<Store::SQLiteStore> store;
    std::unique_ptr<Store::RecordingSearcher> searcher;
    std::unique_ptr<Bench::BareDatedSearch> floor;
    std::unique_ptr<Bench::BareTypedSearch> typedFloor;
    std::map<std::string, std::int64_t> matches;
    Support::Date earliest;
    Support::Date latest;
};

std::pair<double, double> timeSpan(const std::string& path)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "SELECT min(created_at), max(created_at) FROM recordings;", -1, &statement, nullptr);
    if (sqlite3_step(statement) != SQLITE_ROW)
        throw std::runtime_error("the library has no recordings");
    const std::pair span { sqlite3_column_double(statement, 0), sqlite3_column_double(statement, 1) };
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return span;
}

std::vector<std::unique_ptr<SizedLibrary>>& libraries()
{
    static std::vector<std::unique_ptr<SizedLibrary>> all;
    return all;
}

// Puts the rare word into three dictations or calls of the library at `path`, unless it is there already;
// the triggers of the store's schema index it.
void plantRareWord(const std::string& path, int count)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    const auto held = fmt::format(
        "SELECT count(*) FROM recordings_fts WHERE recordings_fts MATCH '\"{}\"';", rareWord);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, held.c_str(), -1, &statement, nullptr);
    sqlite3_step(statement);
    const auto already = sqlite3_column_int64(statement, 0);
    sqlite3_finalize(statement);
    if (already == 0) {
        std::string plant;
        for (const int at : { count / 10, count / 2, count * 9 / 10 })
            plant += fmt::format("UPDATE recordings SET transcript = transcript || ' {}' WHERE id = "
                                 "(SELECT min(id) FROM recordings WHERE id >= 'lib-{:06}' AND kind <> 'note');",
                rareWord, at);
        if (sqlite3_exec(db, plant.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db));
    }
    sqlite3_close(db);
}

Store::RecordingPageRequest typedSearch(const std::string& word)
{
    using Kind = AppCore::Recording::Kind;
    return { .limit = pageLimit, .kinds = { Kind::dictation, Kind::call }, .phrase = word };
}

// The median times of `store` and of `floor` (microseconds), run in turns, each round the other
// first: at least 15 rounds and a second of both, at most 2 001 rounds.
std::pair<double, double> paired(const std::function<void()>& store, const std::function<void()>& floor)
{
    using Clock = std::chrono::steady_clock;
    const auto time = [](const std::function<void()>& work) {
        const auto start = Clock::now();
        work();
        return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
    };
    std::vector<double> stores;
    std::vector<double> floors;
    const auto start = Clock::now();
    for (int round = 0; round < 2001 && (round < 15 || Clock::now() - start < std::chrono::seconds(1)); ++round) {
        if (round % 2 == 0) {
            stores.push_back(time(store));
            floors.push_back(time(floor));
        } else {
            floors.push_back(time(floor));
            stores.push_back(time(store));
        }
    }
    const auto median = [](std::vector<double>& times) {
        std::nth_element(times.begin(), times.begin() + static_cast<std::ptrdiff_t>(times.size() / 2), times.end());
        return times[times.size() / 2];
    };
    return { median(stores), median(floors) };
}

void printRatio(const std::string& label, std::pair<double, double> times)
{
    const double ratio = times.first / times.second;
    std::printf("%-46s %12.1f %12.1f %7.2fx   %s\n", label.c_str(), times.first, times.second, ratio,
        ratio <= 1.3 ? "met (<= 1.3x)" : "NOT met (<= 1.3x)");
}

void require(bool condition, const std::string& what)
{
    if (!condition)
        throw std::runtime_error("the floor does not give the searcher's hits: " + what);
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<int> sizes { 10'000, 100'000, 1'000'000 };
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--sizes=", 8) == 0) {
            sizes.clear();
            for (const char* at = argv[i] + 8; *at != '\0';) {
                char* end = nullptr;
                sizes.push_back(static_cast<int>(std::strtol(at, &end, 10)));
                at = *end == ',' ? end + 1 : end;
            }
        } else {
            rest.push_back(argv[i]);
        }
    }
    int restCount = static_cast<int>(rest.size());
    benchmark::Initialize(&restCount, rest.data());
    if (benchmark::ReportUnrecognizedArguments(restCount, rest.data()))
        return 1;

    Bench::WordSource words(7);
    const std::vector<std::pair<std::string, std::string>> queries { { "Common", words.word(0) },
        { "Middling", words.word(40) } };
    // "budget" is in about three recordings of four, the middling word in about one of twenty.
    const std::vector<std::pair<std::string, std::string>> typedWords { { "Common", "budget" },
        { "Middling", words.word(middlingRank) }, { "Rare", rareWord } };
    for (const int count : sizes) {
        const auto path = Bench::cachedLibrary(CORVELLE_BENCH_LIBRARIES, count).string();
        plantRareWord(path, count);
        auto library = std::make_unique<SizedLibrary>();
        library->count = count;
        const auto [oldest, newest] = timeSpan(path);
        const double latest = newest - 0.7 * (newest - oldest);
        library->latest = Support::Date::fromSecondsSince1970(latest);
        library->earliest = Support::Date::fromSecondsSince1970(latest - 30 * 86400.0);
        library->store = std::make_shared<Store::SQLiteStore>(path);
        library->searcher = std::make_unique<Store::RecordingSearcher>(library->store);
        library->floor = std::make_unique<Bench::BareDatedSearch>(path);
        library->typedFloor = std::make_unique<Bench::BareTypedSearch>(path);
        for (const auto& [name, word] : typedWords) {
            const auto request = typedSearch(word);
            std::vector<std::string> ids;
            for (const auto& recording : library->store->recordingPage(request))
                ids.push_back(recording.id);
            const auto matches = library->store->recordingCount(request);
            require(ids == library->typedFloor->page(Bench::bareMatchExpression(word), pageLimit)
                    && matches == library->typedFloor->count(Bench::bareMatchExpression(word))
                    && (name != "Rare" || matches == 3),
                fmt::format("typed {} in {}", word, count));
            library->matches[name] = matches;
        }
        for (const auto& [name, word] : queries) {
            const auto hits = library->searcher->search(word, library->earliest, library->latest, searchLimit);
            require(hits.size() == searchLimit
                    && Bench::sameHits(library->floor->hits(Bench::bareMatchExpression(word),
                                           library->earliest.secondsSince1970(), library->latest.secondsSince1970(),
                                           searchLimit),
                        hits),
                fmt::format("{} in {}", word, count));
        }
        libraries().push_back(std::move(library));
    }
    for (const auto& library : libraries()) {
        for (const auto& [name, word] : queries) {
            SizedLibrary* lib = library.get();
            const std::string query = word;
            const std::string expression = Bench::bareMatchExpression(word);
            benchmark::RegisterBenchmark(fmt::format("DatedSearch{}/{}/Store", name, lib->count).c_str(),
                [lib, query](benchmark::State& state) {
                    for (auto _ : state)
                        benchmark::DoNotOptimize(lib->searcher->search(query, lib->earliest, lib->latest, searchLimit));
                })
                ->Unit(benchmark::kMicrosecond)
                ->Repetitions(9)
                ->ReportAggregatesOnly(true);
            benchmark::RegisterBenchmark(fmt::format("DatedSearch{}/{}/Floor", name, lib->count).c_str(),
                [lib, expression](benchmark::State& state) {
                    for (auto _ : state)
                        benchmark::DoNotOptimize(lib->floor->hits(expression, lib->earliest.secondsSince1970(),
                            lib->latest.secondsSince1970(), searchLimit));
                })
                ->Unit(benchmark::kMicrosecond)
                ->Repetitions(9)
                ->ReportAggregatesOnly(true);
        }
    }
    // The typed search first, each read paired with its floor's in turns.
    std::printf("%-46s %12s %12s %8s   goal\n", "typed search (paired medians)", "store (us)", "floor (us)", "ratio");
    for (const auto& library : libraries()) {
        for (const auto& [name, word] : typedWords) {
            SizedLibrary* lib = library.get();
            const auto request = typedSearch(word);
            const std::string expression = Bench::bareMatchExpression(word);
            const auto base = fmt::format("Typed{}/{}", name, lib->count);
            printRatio(fmt::format("{}/Page ({} of {})", base, word, lib->matches[name]),
                paired([&] { benchmark::DoNotOptimize(lib->store->recordingPage(request)); },
                    [&] { benchmark::DoNotOptimize(lib->typedFloor->page(expression, pageLimit)); }));
            printRatio(base + "/Count",
                paired([&] { benchmark::DoNotOptimize(lib->store->recordingCount(request)); },
                    [&] { benchmark::DoNotOptimize(lib->typedFloor->count(expression)); }));
        }
    }
    std::fflush(stdout);

    MedianCollector reporter;
    const auto ran = benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n%-46s %12s %12s %8s   goal\n", "dated search", "store (us)", "floor (us)", "ratio");
    for (const auto& library : libraries()) {
        for (const auto& [name, word] : queries) {
            const auto base = fmt::format("DatedSearch{}/{}", name, library->count);
            const auto store = reporter.medians.find(base + "/Store");
            const auto floor = reporter.medians.find(base + "/Floor");
            if (store != reporter.medians.end() && floor != reporter.medians.end())
                printRatio(base, { store->second, floor->second });
        }
    }
    benchmark::Shutdown();
    return Bench::exitStatus(ran, reporter.failed);
}

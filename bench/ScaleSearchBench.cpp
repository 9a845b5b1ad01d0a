// The assistant's dated search (a month long past) on libraries of 10 000, 100 000 and 1 000 000
// generated recordings, through the store's searcher and beside its floor: the creation-time
// index walked over the month with an EXISTS on the full-text table for each row, and a snippet
// for each row taken (BareSearch.h), on a connection of its own. The goal is the same cost at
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

#include <cstdio>
#include <cstring>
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

struct SizedLibrary {
    int count = 0;
    std::shared_ptr<Store::SQLiteStore> store;
    std::unique_ptr<Store::RecordingSearcher> searcher;
    std::unique_ptr<Bench::BareDatedSearch> floor;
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
    for (const int count : sizes) {
        const auto path = Bench::cachedLibrary(CORVELLE_BENCH_LIBRARIES, count).string();
        auto library = std::make_unique<SizedLibrary>();
        library->count = count;
        const auto [oldest, newest] = timeSpan(path);
        const double latest = newest - 0.7 * (newest - oldest);
        library->latest = Support::Date::fromSecondsSince1970(latest);
        library->earliest = Support::Date::fromSecondsSince1970(latest - 30 * 86400.0);
        library->store = std::make_shared<Store::SQLiteStore>(path);
        library->searcher = std::make_unique<Store::RecordingSearcher>(library->store);
        library->floor = std::make_unique<Bench::BareDatedSearch>(path);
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
    MedianCollector reporter;
    const auto ran = benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n%-34s %12s %12s %8s   goal\n", "search", "store (us)", "floor (us)", "ratio");
    for (const auto& library : libraries()) {
        for (const auto& [name, word] : queries) {
            const auto base = fmt::format("DatedSearch{}/{}", name, library->count);
            const auto store = reporter.medians.find(base + "/Store");
            const auto floor = reporter.medians.find(base + "/Floor");
            if (store == reporter.medians.end() || floor == reporter.medians.end())
                continue;
            const double ratio = store->second / floor->second;
            std::printf("%-34s %12.1f %12.1f %7.2fx   %s\n", base.c_str(), store->second, floor->second, ratio,
                ratio <= 1.3 ? "met (<= 1.3x)" : "NOT met (<= 1.3x)");
        }
    }
    benchmark::Shutdown();
    return Bench::exitStatus(ran, reporter.failed);
}

// The month page's reload on a library of 100 000 recordings, two ways: the view model's read
// (the store's tallies of every dictation and call, the identity row, the figures) and the
// floor — the same figures by hand with the sqlite3 C API on the same index, its statements
// prepared once, only the four columns the figures need, the sums taken in the reading loop.
// Before the runs the floor is checked to give the model's figures. After the runs a table gives
// each median and its ratio to the floor's (the goal: within twice the floor).
//
// The library is the shared generated one (GeneratedLibrary.h), one recording every 15 minutes
// for about three years, built once per process in a scratch folder under $TMPDIR; its word
// counts are stored first, as the application does after opening.
#include <benchmark/benchmark.h>

#include "MedianCollector.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

#include <fmt/format.h>

#include "CorvelleUI/Kit/DisplayFormatting.h"
#include "CorvelleUI/Missions/MonthStats.h"
#include "CorvelleUI/Missions/MonthViewModel.h"
#include "Store/SQLiteStore.h"

#include "FailingRuns.h"
#include "GeneratedLibrary.h"

namespace {

using CorvelleUI::MonthViewModel;
namespace Rules = CorvelleUI::MonthStatsRules;

constexpr int libraryRecordings = 100'000;

void check(int result, sqlite3* db, int expected = SQLITE_OK)
{
    if (result != expected)
        throw std::runtime_error(sqlite3_errmsg(db));
}

struct Library {
    std::filesystem::path folder;
    std::shared_ptr<Store::SQLiteStore> store;
    sqlite3* raw = nullptr;
    Support::Date now;
};

const Support::Calendar& calendar()
{
    static const auto zone = Support::Calendar::named("Europe/Berlin");
    return zone;
}

Library& library()
{
    static Library built = [] {
        Library made;
        const char* tmp = std::getenv("TMPDIR");
        made.folder = std::filesystem::path(tmp != nullptr ? tmp : "/tmp") / fmt::format("month-bench-{}", ::getpid());
        std::filesystem::create_directories(made.folder);
        const auto path = Store::SQLiteStore::defaultPath(made.folder);
        made.store = std::make_shared<Store::SQLiteStore>(path.string());
        check(sqlite3_open_v2(path.c_str(), &made.raw, SQLITE_OPEN_READWRITE, nullptr), made.raw);
        Bench::WordSource words(20261219);
        Bench::fillLibrary(made.raw, libraryRecordings, words);
        while (made.store->countMissingWords(2000) > 0) { }
        made.now = Bench::libraryStart.addingSeconds(libraryRecordings * 900.0);
        return made;
    }();
    return built;
}

// ---- The floor ----

class Floor {
public:
    explicit Floor(sqlite3* db)
        : db(db)
    {
        check(sqlite3_prepare_v2(db,
                  "SELECT id, created_at, duration_seconds, word_count FROM recordings WHERE kind = ?1 "
                  "ORDER BY created_at ASC, id ASC;",
                  -1, &read, nullptr),
            db);
        check(
            sqlite3_prepare_v2(db, "SELECT adopted_at FROM ghost_identity WHERE id = 1;", -1, &identity, nullptr), db);
    }
    ~Floor()
    {
        sqlite3_finalize(read);
        sqlite3_finalize(identity);
    }
    Floor(const Floor&) = delete;
    Floor& operator=(const Floor&) = delete;

    Rules::MonthStats month(Support::Date now, const Support::Calendar& zone)
    {
        using CorvelleUI::DisplayFormatting::groupedNumberString;
        Rules::MonthStats stats;
        const auto range = Rules::monthContaining(now, zone);
        stats.monthStart = range.start;
        stats.dayWords.assign(static_cast<std::size_t>(zone.daysBetween(range.start, range.end)), 0);
        stats.monthLabel = Rules::monthNameLabel(now, zone);
        const double start = range.start.secondsSince1970();
        const double end = range.end.secondsSince1970();

        // Dictations, oldest first: the month's days, the sums per day and the running total.
        sqlite3_bind_text(read, 1, "dictation", -1, SQLITE_STATIC);
        std::int64_t running = 0;
        std::optional<double> crossedAt;
        double currentDay = -1;
        double nextDay = -1;
        std::int64_t currentSum = 0;
        double bestDay = 0;
        std::int64_t bestSum = 0;
        const auto closeDay = [&] {
            if (currentSum > bestSum) {
                bestSum = currentSum;
                bestDay = currentDay;
            }
        };
        while (step(read)) {
            const double created = sqlite3_column_double(read, 1);
            const std::int64_t words = sqlite3_column_int64(read, 3);
            if (created >= nextDay) {
                closeDay();
                const auto day = zone.startOfDay(Support::Date::fromSecondsSince1970(created));
                currentDay = day.secondsSince1970();
                nextDay = zone.startOfDay(day, 1).secondsSince1970();
                currentSum = 0;
            }
            currentSum += words;
            running += words;
            if (!crossedAt && running >= 10'000)
                crossedAt = created;
            if (created >= start && created < end)
                stats.dayWords[zone.fields(Support::Date::fromSecondsSince1970(created)).day - 1] += words;
        }
        closeDay();
        sqlite3_reset(read);
        for (const auto words : stats.dayWords)
            stats.monthWords += words;
        if (bestSum > 0)
            stats.records.push_back({ "chattiest", "your chattiest day",
                Rules::shortDayLabel(Support::Date::fromSecondsSince1970(bestDay), zone) + " \u00B7 "
                    + groupedNumberString(bestSum) + " words" });

        // Calls, oldest first: the first of the longest.
        sqlite3_bind_text(read, 1, "call", -1, SQLITE_STATIC);
        double longest = 0;
        double longestAt = 0;
        while (step(read)) {
            const double duration = sqlite3_column_double(read, 2);
            if (duration > longest) {
                longest = duration;
                longestAt = sqlite3_column_double(read, 1);
            }
        }
        sqlite3_reset(read);
        if (longest > 0)
            stats.records.push_back({ "meeting", "longest meeting he noted",
                CorvelleUI::DisplayFormatting::hoursMinutesLabel(longest) + " \u00B7 "
                    + Rules::shortDayLabel(Support::Date::fromSecondsSince1970(longestAt), zone) });
        if (crossedAt)
            stats.records.push_back({ "word10k", "word n\u00BA 10,000",
                "crossed " + Rules::shortDayLabel(Support::Date::fromSecondsSince1970(*crossedAt), zone) });

        if (step(identity)) {
            const int days
                = zone.daysBetween(Support::Date::fromSecondsSince1970(sqlite3_column_double(identity, 0)), now);
            stats.weeksTogether = days > 0 ? days / 7 : 0;
        }
        sqlite3_reset(identity);
        stats.weeksTogetherLabel = Rules::weeksTogetherText(stats.weeksTogether);
        return stats;
    }

private:
    bool step(sqlite3_stmt* statement)
    {
        const int result = sqlite3_step(statement);
        if (result == SQLITE_ROW)
            return true;
        check(result, db, SQLITE_DONE);
        return false;
    }

    sqlite3* db;
    sqlite3_stmt* read = nullptr;
    sqlite3_stmt* identity = nullptr;
};

void reloadStore(benchmark::State& state)
{
    auto& made = library();
    for (auto _ : state)
        benchmark::DoNotOptimize(MonthViewModel::read(made.store.get(), made.store.get(), made.now, calendar()));
}

void monthStore(benchmark::State& state)
{
    auto& made = library();
    for (auto _ : state) {
        const auto dictations = made.store->recordingTallies(
            AppCore::Recording::Kind::dictation, std::nullopt, std::nullopt, Store::TallyOrder::oldestFirst);
        const auto calls = made.store->recordingTallies(
            AppCore::Recording::Kind::call, std::nullopt, std::nullopt, Store::TallyOrder::oldestFirst);
        benchmark::DoNotOptimize(
            Rules::makeStats(dictations, calls, made.store->loadIdentity().adoptedAt, made.now, calendar()));
    }
}

void monthFloor(benchmark::State& state)
{
    auto& made = library();
    Floor floor(made.raw);
    for (auto _ : state)
        benchmark::DoNotOptimize(floor.month(made.now, calendar()));
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    auto& made = library();
    const auto expected = MonthViewModel::read(made.store.get(), made.store.get(), made.now, calendar()).stats;
    Floor floor(made.raw);
    if (floor.month(made.now, calendar()) != expected) {
        std::fprintf(stderr, "MonthBench: the floor gives other figures than the reload\n");
        return 1;
    }
    std::printf("figures: %lld words this month, %zu records, %s\n", static_cast<long long>(expected.monthWords),
        expected.records.size(), expected.weeksTogetherLabel.c_str());

    const auto smallest
        = [](const std::vector<double>& times) { return *std::min_element(times.begin(), times.end()); };
    const auto largest = [](const std::vector<double>& times) { return *std::max_element(times.begin(), times.end()); };
    const std::vector<std::pair<const char*, void (*)(benchmark::State&)>> forms { { "MonthReload/Month", monthStore },
        { "MonthReload/Floor", monthFloor }, { "MonthReload/WithWeek", reloadStore } };
    for (const auto& [name, run] : forms) {
        benchmark::RegisterBenchmark(name, run)
            ->Repetitions(15)
            ->ReportAggregatesOnly(true)
            ->ComputeStatistics("min", smallest)
            ->ComputeStatistics("max", largest)
            ->Unit(benchmark::kMillisecond);
    }
    MedianCollector reporter;
    const auto ran = benchmark::RunSpecifiedBenchmarks(&reporter);

    const auto floorMedian = reporter.medians.find("MonthReload/Floor");
    if (floorMedian != reporter.medians.end()) {
        std::printf("\n%-24s %14s %8s\n", "form", "median (ms)", "ratio");
        for (const auto& [name, run] : forms) {
            const auto median = reporter.medians.find(name);
            if (median == reporter.medians.end())
                continue;
            const double ratio = median->second / floorMedian->second;
            std::printf("%-24s %14.2f %7.2fx%s\n", name, median->second, ratio,
                std::string_view(name).ends_with("Month") && ratio > 2.0 ? "  (over the goal of 2x)" : "");
        }
    }
    sqlite3_close(made.raw);
    made.store.reset();
    std::filesystem::remove_all(made.folder);
    benchmark::Shutdown();
    return Bench::exitStatus(ran, reporter.failed);
}

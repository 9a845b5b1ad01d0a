// Home's refresh on a library of 100 000 recordings, three ways: the view model's bounded reads
// (two weeks of dictations and calls, the three newest, and the creation times back to the
// streak's first empty day), the floor — the same figures by hand with the sqlite3 C API on the
// same indexes, its statements prepared once, only the columns the figures need, the same word
// counting — and, for reference, the whole-table form (every recording read, then the figures).
// Before the runs the floor and the whole-table form are checked to give the view model's
// figures. After the runs a table gives each median and its ratio to the floor's.
//
// The library is the shared generated one (GeneratedLibrary.h), one recording every 15 minutes
// for about three years, built once per process in a scratch folder under $TMPDIR.
#include <benchmark/benchmark.h>

#include "MedianCollector.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "AppCore/TurnRules.h"
#include "CorvelleUI/Kit/DisplayFormatting.h"
#include "CorvelleUI/Home/HomeViewModel.h"
#include "Store/SQLiteStore.h"

#include "FailingRuns.h"
#include "GeneratedLibrary.h"

namespace {

using AppCore::Recording;
using CorvelleUI::HomeViewModel;

constexpr int libraryRecordings = 100'000;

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

    void number(int position, double value) { sqlite3_bind_double(statement, position, value); }
    bool step()
    {
        const int result = sqlite3_step(statement);
        if (result == SQLITE_ROW)
            return true;
        check(result, db, SQLITE_DONE);
        return false;
    }
    void reset()
    {
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
    }
    double real(int column) const { return sqlite3_column_double(statement, column); }
    std::string_view text(int column) const
    {
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
        return bytes != nullptr
            ? std::string_view(bytes, static_cast<std::size_t>(sqlite3_column_bytes(statement, column)))
            : std::string_view();
    }
    bool isNull(int column) const { return sqlite3_column_type(statement, column) == SQLITE_NULL; }

private:
    sqlite3* db;
    sqlite3_stmt* statement = nullptr;
};

struct Library {
    std::filesystem::path folder;
    std::shared_ptr<Store::SQLiteStore> store;
    sqlite3* raw = nullptr;
    Support::Date now;

    ~Library()
    {
        sqlite3_close(raw);
        store.reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

Library& library()
{
    static Library built = [] {
        Library made;
        const char* tmp = std::getenv("TMPDIR");
        made.folder = std::filesystem::path(tmp != nullptr ? tmp : "/tmp") / fmt::format("home-bench-{}", ::getpid());
        std::filesystem::create_directories(made.folder);
        const auto path = Store::SQLiteStore::defaultPath(made.folder);
        made.store = std::make_shared<Store::SQLiteStore>(path.string());
        check(sqlite3_open_v2(path.c_str(), &made.raw, SQLITE_OPEN_READWRITE, nullptr), made.raw);
        Bench::WordSource words(20261219);
        Bench::fillLibrary(made.raw, libraryRecordings, words);
        // A Thursday afternoon right after the newest recording.
        made.now = Bench::libraryStart.addingSeconds(libraryRecordings * 900.0);
        return made;
    }();
    return built;
}

const Support::Calendar& calendar()
{
    static const auto zone = HomeViewModel::isoCalendar("Europe/Berlin");
    return zone;
}

// ---- The floor ----

// Column lists of the floor's reads, along (kind, created_at, id) per kind, merged.
constexpr const char* periodSQL
    = "SELECT id, transcript, duration_seconds, created_at, mode_used FROM recordings WHERE kind = 'dictation' "
      "AND created_at >= ?1 AND created_at <= ?2\n"
      "UNION ALL\n"
      "SELECT id, transcript, duration_seconds, created_at, mode_used FROM recordings WHERE kind = 'call' "
      "AND created_at >= ?1 AND created_at <= ?2\n"
      "ORDER BY created_at DESC, id DESC;";
constexpr const char* newestSQL
    = "SELECT id, transcript, duration_seconds, created_at, mode_used FROM recordings WHERE kind = 'dictation'\n"
      "UNION ALL\n"
      "SELECT id, transcript, duration_seconds, created_at, mode_used FROM recordings WHERE kind = 'call'\n"
      "ORDER BY created_at DESC, id DESC LIMIT 3;";
constexpr const char* timesSQL = "SELECT created_at FROM recordings WHERE kind = 'dictation' AND created_at < ?1\n"
                                 "UNION ALL\n"
                                 "SELECT created_at FROM recordings WHERE kind = 'call' AND created_at < ?1\n"
                                 "ORDER BY created_at DESC;";

struct Floor {
    explicit Floor(sqlite3* db)
        : period(db, periodSQL)
        , newest(db, newestSQL)
        , times(db, timesSQL)
    {
    }
    RawStatement period;
    RawStatement newest;
    RawStatement times;
};

HomeViewModel::Stats floorRefresh(Floor& floor, Support::Date now, const Support::Calendar& zone)
{
    HomeViewModel::Stats stats;
    const auto today = zone.startOfDay(now);
    const auto weekday = zone.fields(now).weekday;
    const auto weekStart = zone.startOfDay(now, -static_cast<int>((weekday + 5) % 7));
    const auto weekEnd = zone.startOfDay(weekStart, 7);
    const auto previousStart = zone.startOfDay(weekStart, -7);
    std::map<std::string, std::int64_t> wordsByMode;
    std::int64_t previousWords = 0;
    double duration = 0;

    floor.period.number(1, previousStart.secondsSince1970());
    floor.period.number(2, weekEnd.secondsSince1970());
    while (floor.period.step()) {
        const auto createdAt = Support::Date::fromSecondsSince1970(floor.period.real(3));
        const auto words = AppCore::TurnRules::wordCount(floor.period.text(1));
        if (createdAt <= weekStart)
            previousWords += words;
        if (createdAt < weekStart)
            continue;
        if (zone.startOfDay(createdAt) == today) {
            stats.wordsToday += words;
            ++stats.dictationsToday;
        }
        const auto offset = zone.daysBetween(weekStart, createdAt);
        if (offset >= 0 && offset <= 6)
            stats.weekBars[static_cast<std::size_t>(offset)] += words;
        ++stats.weekDictations;
        duration += floor.period.real(2);
        wordsByMode[floor.period.isNull(4) ? std::string("Clean-up") : std::string(floor.period.text(4))] += words;
    }
    floor.period.reset();
    stats.minutesSaved = HomeViewModel::minutesSaved(stats.wordsToday);
    for (const auto words : stats.weekBars)
        stats.weekWords += words;
    stats.weekMinutesSaved = HomeViewModel::minutesSaved(stats.weekWords);
    stats.zibWroteDuration = CorvelleUI::DisplayFormatting::hoursMinutesLabel(duration);
    for (const auto& [name, words] : wordsByMode)
        stats.weekTopModes.push_back({ name, words });
    std::stable_sort(stats.weekTopModes.begin(), stats.weekTopModes.end(),
        [](const auto& a, const auto& b) { return a.words > b.words; });
    if (stats.weekTopModes.size() > 2)
        stats.weekTopModes.resize(2);
    if (previousWords > 0) {
        stats.weekTrendPercent = static_cast<std::int64_t>(
            std::round((static_cast<double>(stats.weekWords) - static_cast<double>(previousWords))
                / static_cast<double>(previousWords) * 100.0));
    }

    // The streak: times newest first against the start of the day in question, until a day
    // has none (today may be empty).
    floor.times.number(1, zone.startOfDay(now, 1).secondsSince1970());
    auto cursor = today;
    bool pending = floor.times.step();
    auto holds = [&](Support::Date day) {
        bool found = false;
        while (pending && Support::Date::fromSecondsSince1970(floor.times.real(0)) >= day) {
            found = true;
            pending = floor.times.step();
        }
        return found;
    };
    // Today counts when it has a take; either way the run continues from yesterday.
    if (holds(cursor))
        ++stats.streakDays;
    cursor = zone.startOfDay(cursor, -1);
    while (holds(cursor)) {
        ++stats.streakDays;
        cursor = zone.startOfDay(cursor, -1);
    }
    floor.times.reset();

    while (floor.newest.step()) {
        const auto transcript = floor.newest.text(1);
        std::string title;
        for (std::size_t start = 0; start <= transcript.size();) {
            const auto end = std::min(transcript.find('\n', start), transcript.size());
            if (end > start) {
                title = std::string(transcript.substr(start, end - start));
                break;
            }
            start = end + 1;
        }
        stats.recent.push_back({ std::string(floor.newest.text(0)), std::move(title),
            floor.newest.isNull(4) ? std::string() : std::string(floor.newest.text(4)),
            CorvelleUI::DisplayFormatting::relativeTimeLabel(
                Support::Date::fromSecondsSince1970(floor.newest.real(3)), now, zone) });
    }
    floor.newest.reset();
    return stats;
}

// ---- The three forms ----

void refreshStore(benchmark::State& state)
{
    auto& made = library();
    for (auto _ : state)
        benchmark::DoNotOptimize(HomeViewModel::computeFromStore(*made.store, made.now, calendar()));
}

void refreshFloor(benchmark::State& state)
{
    auto& made = library();
    Floor floor(made.raw);
    for (auto _ : state)
        benchmark::DoNotOptimize(floorRefresh(floor, made.now, calendar()));
}

HomeViewModel::Stats wholeTable(Store::SQLiteStore& store, Support::Date now)
{
    auto all = store.allRecordings();
    std::erase_if(all, [](const Recording& recording) { return recording.kind == Recording::Kind::note; });
    return HomeViewModel::computeStats(all, now, calendar());
}

void refreshWholeTable(benchmark::State& state)
{
    auto& made = library();
    for (auto _ : state)
        benchmark::DoNotOptimize(wholeTable(*made.store, made.now));
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    auto& made = library();
    const auto expected = HomeViewModel::computeFromStore(*made.store, made.now, calendar());
    Floor floor(made.raw);
    if (floorRefresh(floor, made.now, calendar()) != expected || wholeTable(*made.store, made.now) != expected) {
        std::fprintf(stderr, "HomeBench: the floor or the whole-table form gives other figures than the refresh\n");
        return 1;
    }
    std::printf("figures: %lld words today, %lld this week, a streak of %lld days\n",
        static_cast<long long>(expected.wordsToday), static_cast<long long>(expected.weekWords),
        static_cast<long long>(expected.streakDays));

    const auto smallest
        = [](const std::vector<double>& times) { return *std::min_element(times.begin(), times.end()); };
    const auto largest = [](const std::vector<double>& times) { return *std::max_element(times.begin(), times.end()); };
    for (const char* form : { "HomeRefresh/Store", "HomeRefresh/Floor" }) {
        benchmark::RegisterBenchmark(form, std::string_view(form).ends_with("Store") ? refreshStore : refreshFloor)
            ->Repetitions(15)
            ->ReportAggregatesOnly(true)
            ->ComputeStatistics("min", smallest)
            ->ComputeStatistics("max", largest)
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::RegisterBenchmark("HomeRefresh/WholeTable", refreshWholeTable)
        ->Repetitions(3)
        ->Iterations(1)
        ->ReportAggregatesOnly(true)
        ->ComputeStatistics("min", smallest)
        ->ComputeStatistics("max", largest)
        ->Unit(benchmark::kMillisecond);
    MedianCollector reporter;
    const auto ran = benchmark::RunSpecifiedBenchmarks(&reporter);

    const auto floorMedian = reporter.medians.find("HomeRefresh/Floor");
    if (floorMedian != reporter.medians.end()) {
        std::printf("\n%-24s %14s %8s\n", "form", "median (us)", "ratio");
        for (const char* form : { "HomeRefresh/Store", "HomeRefresh/Floor", "HomeRefresh/WholeTable" }) {
            const auto median = reporter.medians.find(form);
            if (median == reporter.medians.end())
                continue;
            // The whole-table form reports milliseconds.
            const double micros
                = std::string_view(form).ends_with("WholeTable") ? median->second * 1000 : median->second;
            const double ratio = micros / floorMedian->second;
            std::printf("%-24s %14.1f %7.2fx%s\n", form, micros, ratio,
                std::string_view(form).ends_with("Store") && ratio > 2.0 ? "  (over the goal of 2x)" : "");
        }
    }
    benchmark::Shutdown();
    return Bench::exitStatus(ran, reporter.failed);
}

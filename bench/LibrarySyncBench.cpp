// The first sync of a generated library (the store benchmark's generator) against a backend in a
// process of its own, into an empty SQLite library (the pull), and the first push of a library
// that was there before the user signed in (an adopted one). The backend keeps each row's JSON
// text ready and times its own handlers: the client's time is the wall time minus that.
//
// Floor, in the same run: inserting the same rows into the same schema (full-text triggers
// included) in one transaction with one prepared statement.
//
// Memory: the peak the pull or the push adds to this process, two ways. The heap's: the live bytes
// of every allocation of this process, counted by the allocator this program puts in place of the
// C library's (HeapCounter.cpp), peak during the work minus the live bytes before it; exact, and
// the same from run to run. It is given whole and in two parts counted apart: SQLite's own (its
// page cache, which grows to its fixed size as pages are first read, statements, full-text
// buffers) and everything else (the client, the transport, the decoded pages). The resident's:
// VmHWM after resetting it through /proc/self/clear_refs, which also holds the database's mapped
// shared-memory index and whatever the allocator keeps back, so it moves by a few megabytes
// between runs. Both should be the same for 10 000 and 100 000 rows, bounded by a page or a batch
// rather than by the library; the summary sets them beside the largest page or batch.
//
// The summary at the end prints, per size, the client time beside the floor and their ratio, and
// the memory figures of 10 000 against 100 000 rows with their ratio.
//
// Run by hand: build/release/bench/LibrarySyncBench (a few minutes: three runs of each size).
#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <malloc.h>
#include <nlohmann/json.hpp>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "FailingRuns.h"
#include "GeneratedLibrary.h"
#include "HeapCounter.h"
#include "LibrarySync/LibrarySyncClient.h"
#include "LibrarySync/LibrarySyncRows.h"
#include "LibrarySync/LibrarySyncStoreAdapter.h"
#include "ResidentMemory.h"
#include "ServedBackend.h"
#include "Store/SQLiteStatement.h"
#include "Store/SQLiteStore.h"
#include "Support/CurlHttpTransport.h"
#include "TestSupport/ScratchFolder.h"
#include <Support/LocalHttpServer.h>

extern char** environ;

namespace {

using namespace LibrarySync;
using Support::Date;

constexpr std::string_view serveFlag = "--serve-library=";
const char* const libraryTables[] = { "library_recordings", "library_chat_conversations", "library_chat_messages",
    "library_folders", "library_dictionary", "library_meta" };

LibraryRecordingDTO rowOf(const AppCore::Recording& recording)
{
    return LibraryRecordingDTO { recording.id, AppCore::toString(recording.kind), recording.title, recording.transcript,
        recording.rawTranscript, recording.summary, recording.notes, recording.liveNotes,
        Store::SQLiteStore::encodeHighlights(recording.highlights), recording.lensID, recording.folderID,
        recording.mood ? std::optional(AppCore::toString(*recording.mood)) : std::nullopt, recording.appTarget,
        recording.modeUsed, recording.durationSeconds, recording.createdAt, recording.updatedAt, false };
}

std::vector<AppCore::Recording> generated(int count)
{
    Bench::WordSource words(42);
    std::vector<AppCore::Recording> recordings;
    recordings.reserve(count);
    for (int index = 0; index < count; ++index)
        recordings.push_back(Bench::makeRecording(words, index, fmt::format("lib-{:06}", index)));
    return recordings;
}

// ---- The backend, run as `LibrarySyncBench --serve-library=N` -------------------------------

// One user's library_recordings, each row's JSON text made once, in (updated_at, id) order;
// the other tables are empty. Upserts are parsed and their ids kept. The port goes to stdout;
// stdin takes "handled" (nanoseconds spent in handlers so far), "stored" (distinct ids upserted)
// and "reset"; its end stops the server.
int serveLibrary(int count)
{
    struct Row {
        Date updatedAt;
        std::string id;
        std::string text;
    };
    std::vector<Row> rows;
    rows.reserve(count);
    for (const auto& recording : generated(count)) {
        const auto dto = rowOf(recording);
        rows.push_back(Row { dto.updatedAt, dto.id, toJson(dto).dump() });
    }
    std::sort(rows.begin(), rows.end(),
        [](const Row& a, const Row& b) { return std::tie(a.updatedAt, a.id) < std::tie(b.updatedAt, b.id); });

    std::mutex mutex;
    std::chrono::nanoseconds handled { 0 };
    std::set<std::string> stored;
    auto timed = [&](auto handler) {
        return [&, handler](const TestPeers::LocalHttpServer::Request& request) {
            const auto began = std::chrono::steady_clock::now();
            auto reply = handler(request);
            std::lock_guard lock(mutex);
            handled += std::chrono::steady_clock::now() - began;
            return reply;
        };
    };
    auto json = [](std::string body, int status = 200) {
        TestPeers::LocalHttpServer::Reply reply { .status = status, .body = std::move(body) };
        reply.headers.set("Content-Type", "application/json");
        return reply;
    };

    TestPeers::LocalHttpServer server;
    server.on("GET", "/rest/v1/library_recordings", timed([&](const TestPeers::LocalHttpServer::Request& request) {
        const auto url = Support::Url::parse("http://127.0.0.1" + request.target);
        // The first page asks "updated_at=gt.T", every later one the keyset
        // "or=(updated_at.gt.T,and(updated_at.eq.T,id.gt."ID"))"; ids here need no unquoting.
        Date after = Date::earliest();
        std::string afterID;
        std::size_t limit = rows.size();
        for (const auto& item : url->queryItems()) {
            const auto value = item.value.value_or("");
            if (item.name == "updated_at" && value.rfind("gt.", 0) == 0) {
                after = parseTimestamp(value.substr(3)).value();
                afterID = std::string(1, '\x7f'); // every id of that instant is passed
            } else if (item.name == "or") {
                const auto comma = value.find(',');
                after = parseTimestamp(value.substr(std::string_view("(updated_at.gt.").size(),
                                           comma - std::string_view("(updated_at.gt.").size()))
                            .value();
                const auto quote = value.find("id.gt.\"") + 7;
                afterID = value.substr(quote, value.find('"', quote) - quote);
            } else if (item.name == "limit") {
                limit = std::stoul(value);
            }
        }
        auto from = std::upper_bound(rows.begin(), rows.end(), std::tie(after, afterID),
            [](const auto& key, const Row& row) { return key < std::tie(row.updatedAt, row.id); });
        std::string body = "[";
        for (std::size_t n = 0; from != rows.end() && n < limit; ++from, ++n) {
            if (n > 0)
                body += ',';
            body += from->text;
        }
        body += ']';
        return json(std::move(body));
    }));
    for (const char* table : libraryTables) {
        if (std::string_view(table) != "library_recordings")
            server.on("GET", std::string("/rest/v1/") + table,
                timed([&](const TestPeers::LocalHttpServer::Request&) { return json("[]"); }));
        server.on(
            "POST", std::string("/rest/v1/") + table, timed([&](const TestPeers::LocalHttpServer::Request& request) {
                const auto body = nlohmann::json::parse(request.body, nullptr, false);
                if (!body.is_array())
                    return json(R"({"message":"the body is not an array"})", 400);
                std::lock_guard lock(mutex);
                for (const auto& row : body)
                    stored.insert(row.value("id", std::string("meta")));
                return json("", 201);
            }));
    }
    server.start();
    std::cout << server.port() << std::endl;
    std::string line;
    while (std::getline(std::cin, line)) {
        std::lock_guard lock(mutex);
        if (line == "handled")
            std::cout << handled.count() << std::endl;
        else if (line == "stored")
            std::cout << stored.size() << std::endl;
        else if (line == "reset")
            stored.clear(), std::cout << "ok" << std::endl;
    }
    server.stop();
    return 0;
}

// ---- This process's side -------------------------------------------------------------------

std::unique_ptr<LibrarySyncClient> clientOf(
    Bench::ServedBackend& backend, Support::CurlHttpTransport& curl, std::shared_ptr<Store::SQLiteStore> store)
{
    return std::make_unique<LibrarySyncClient>(LibrarySyncClient::Dependencies {
        .restBaseURL = *Support::Url::parse(fmt::format("http://127.0.0.1:{}/rest/v1", backend.port())),
        .apikey = "bench-key",
        .tokenProvider =
            [] {
                return std::optional(SessionToken { "bench-token", "bench-user" });
            },
        .localStore = std::make_shared<LibrarySyncStoreAdapter>(store),
        .persistCursors = [store](const std::string& text) { store->setSetting(text, LibrarySyncClient::cursorsKey); },
        .loadCursors = [] { return std::optional<std::string>(); },
        .transport = curl.transport(),
        .log = [](const std::string&) {},
    });
}

constexpr double megabyte = 1024.0 * 1024.0;

// Every run's figures by what was measured ("pull", "push", "floor") and the library's size, for
// the summary.
struct RunFigures {
    std::vector<double> seconds;
    std::vector<double> heapPeakAddedMB;
    std::vector<double> outsideSQLitePeakAddedMB;
    std::vector<double> sqlitePeakAddedMB;
    std::vector<double> residentPeakAddedMB;
    // What the work left live outside SQLite once it ended.
    std::vector<double> outsideSQLiteLeftMB;
};

// The peak of a part of the heap since the reset, less its live bytes then, in megabytes.
double peakAddedMB(Bench::Heap::Part part, std::size_t base)
{
    return static_cast<double>(Bench::Heap::peakBytes(part) - base) / megabyte;
}

std::map<std::pair<std::string, int>, RunFigures> figures;

// Runs `work` timed, and records its client time (wall minus the backend's handlers) and the peak
// memory it added, by the heap's count and by VmHWM.
template <class Work>
void measure(benchmark::State& state, const char* what, int count, Bench::ServedBackend& backend, Work&& work)
{
    const auto handledBefore = backend.handled();
    const double residentBase = resetPeakMB();
    using Bench::Heap::Part;
    Bench::Heap::resetPeaks();
    const std::size_t heapBase = Bench::Heap::liveBytes(Part::all);
    const std::size_t outsideBase = Bench::Heap::liveBytes(Part::outsideSQLite);
    const std::size_t sqliteBase = Bench::Heap::liveBytes(Part::sqlite);
    state.ResumeTiming();
    const auto began = std::chrono::steady_clock::now();
    work();
    const auto wall = std::chrono::steady_clock::now() - began;
    state.PauseTiming();
    const double heapAdded = peakAddedMB(Part::all, heapBase);
    const double outsideAdded = peakAddedMB(Part::outsideSQLite, outsideBase);
    const double sqliteAdded = peakAddedMB(Part::sqlite, sqliteBase);
    const double outsideLeft
        = (static_cast<double>(Bench::Heap::liveBytes(Part::outsideSQLite)) - static_cast<double>(outsideBase))
        / megabyte;
    const double residentAdded = statusMB("VmHWM:") - residentBase;
    const double client = std::chrono::duration<double>(wall - (backend.handled() - handledBefore)).count();
    auto& run = figures[{ what, count }];
    run.seconds.push_back(client);
    run.heapPeakAddedMB.push_back(heapAdded);
    run.outsideSQLitePeakAddedMB.push_back(outsideAdded);
    run.sqlitePeakAddedMB.push_back(sqliteAdded);
    run.residentPeakAddedMB.push_back(residentAdded);
    run.outsideSQLiteLeftMB.push_back(outsideLeft);
    state.counters["clientSeconds"] = client;
    state.counters["heapPeakAddedMB"] = heapAdded;
    state.counters["outsideSQLitePeakAddedMB"] = outsideAdded;
    state.counters["sqlitePeakAddedMB"] = sqliteAdded;
    state.counters["residentPeakAddedMB"] = residentAdded;
    state.counters["outsideSQLiteLeftMB"] = outsideLeft;
}

void FirstPullFromTheBackend(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    Bench::ServedBackend backend(std::string(serveFlag) + std::to_string(count));
    auto curl = Support::CurlHttpTransport::create();
    for (auto _ : state) {
        state.PauseTiming();
        TestSupport::ScratchFolder folder("sync-bench");
        auto store = std::make_shared<Store::SQLiteStore>(
            (folder / "library.sqlite").string(), Store::SQLiteStore::IndexCheck::onRequest);
        auto client = clientOf(backend, *curl, store);
        measure(state, "pull", count, backend, [&] { client->pullAll().wait(); });
        if (store->allRecordings().size() != static_cast<std::size_t>(count))
            throw std::logic_error("the first sync did not bring every row");
        client.reset();
        state.ResumeTiming();
    }
}

void FirstPushOfAnAdoptedLibrary(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    Bench::ServedBackend backend(std::string(serveFlag) + "0");
    auto curl = Support::CurlHttpTransport::create();
    for (auto _ : state) {
        state.PauseTiming();
        TestSupport::ScratchFolder folder("sync-bench");
        const auto path = (folder / "library.sqlite").string();
        {
            Store::SQLiteStore schema(path);
            sqlite3* db = nullptr;
            sqlite3_open(path.c_str(), &db);
            Bench::WordSource words(42);
            Bench::fillLibrary(db, count, words);
            sqlite3_close(db);
        }
        // Opened as the application opens it: the full-text check is left for later, so the work
        // measured starts with SQLite's page cache as empty at every size.
        auto store = std::make_shared<Store::SQLiteStore>(path, Store::SQLiteStore::IndexCheck::onRequest);
        auto client = clientOf(backend, *curl, store);
        backend.ask("reset");
        measure(state, "push", count, backend, [&] { client->pushAll().wait(); });
        if (std::stoi(backend.ask("stored")) != count)
            throw std::logic_error("the first push did not send every row");
        client.reset();
        state.ResumeTiming();
    }
}

void FloorInsertTheSameRowsInOneTransaction(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const auto recordings = generated(count);
    for (auto _ : state) {
        state.PauseTiming();
        TestSupport::ScratchFolder folder("sync-floor");
        const auto path = (folder / "library.sqlite").string();
        {
            Store::SQLiteStore schema(path);
        }
        sqlite3* db = nullptr;
        if (sqlite3_open(path.c_str(), &db) != SQLITE_OK)
            throw std::runtime_error("cannot open the floor's database");
        // The log synced at checkpoints only, as the store's connection syncs it.
        sqlite3_exec(db, "PRAGMA synchronous=NORMAL;", nullptr, nullptr, nullptr);
        state.ResumeTiming();
        const auto began = std::chrono::steady_clock::now();
        sqlite3_exec(db, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr);
        {
            // One placeholder per column the store writes, however many the schema has.
            const auto columns = Store::SQLiteStore::recordingColumns();
            std::string placeholders = "?";
            for (const char c : columns)
                if (c == ',')
                    placeholders += ", ?";
            const std::string sql = "INSERT INTO recordings (" + columns + ") VALUES (" + placeholders + ");";
            Store::StatementCache cache;
            for (const auto& recording : recordings) {
                Store::SQLiteStatement insert(db, cache, sql);
                Store::SQLiteStore::bindRecording(insert, recording);
                insert.run();
            }
        }
        if (sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db));
        figures[{ "floor", count }].seconds.push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count());
        state.PauseTiming();
        sqlite3_close(db);
        state.ResumeTiming();
    }
}

// "min / median / max" of the figures, with `digits` decimals.
std::string spread(std::vector<double> values, int digits)
{
    if (values.empty())
        return "-";
    std::sort(values.begin(), values.end());
    return fmt::format("{:.{}f} / {:.{}f} / {:.{}f}", values.front(), digits, values[values.size() / 2], digits,
        values.back(), digits);
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

// The JSON text of each row of the generated library, in its order, which is both the pull's
// (updated_at, id) order and the push's order of an adopted library; made once, for the largest
// size run.
const std::vector<std::size_t>& rowTextSizes(int count)
{
    static std::vector<std::size_t> sizes;
    if (sizes.size() < static_cast<std::size_t>(count)) {
        sizes.clear();
        for (const auto& recording : generated(count))
            sizes.push_back(toJson(rowOf(recording)).dump().size());
    }
    return sizes;
}

// The largest JSON text of one page or batch (`group` rows in a row, from the start) among the
// library's first `count` rows, in megabytes: what a bounded pull or push holds at its peak grows
// with this, and with nothing else of the library.
double largestGroupMB(int count, std::size_t group)
{
    const auto& sizes = rowTextSizes(100000);
    std::size_t largest = 0;
    for (std::size_t start = 0; start < static_cast<std::size_t>(count); start += group) {
        std::size_t total = 0;
        for (std::size_t row = start; row < std::min(start + group, static_cast<std::size_t>(count)); ++row)
            total += sizes[row];
        largest = std::max(largest, total);
    }
    return static_cast<double>(largest) / megabyte;
}

void printSummary()
{
    std::printf("\nSummary (min / median / max of the runs)\n");
    for (const char* what : { "pull", "push" }) {
        for (const int count : { 1000, 10000, 100000 }) {
            const auto found = figures.find({ what, count });
            if (found == figures.end())
                continue;
            const auto& run = found->second;
            std::printf("first %s of %d rows: client time %s s\n  heap peak added %s MB (outside SQLite %s MB, "
                        "SQLite's own %s MB); VmHWM peak added %s MB; left live outside SQLite %s MB\n",
                what, count, spread(run.seconds, 3).c_str(), spread(run.heapPeakAddedMB, 3).c_str(),
                spread(run.outsideSQLitePeakAddedMB, 3).c_str(), spread(run.sqlitePeakAddedMB, 3).c_str(),
                spread(run.residentPeakAddedMB, 2).c_str(), spread(run.outsideSQLiteLeftMB, 4).c_str());
            const auto floor = figures.find({ "floor", count });
            if (floor != figures.end() && std::string_view(what) == "pull")
                std::printf("  floor (the same rows in one transaction, one prepared statement) %s s; "
                            "client / floor %.2f (goal 1.5)\n",
                    spread(floor->second.seconds, 3).c_str(), median(run.seconds) / median(floor->second.seconds));
        }
        const auto small = figures.find({ what, 10000 });
        const auto large = figures.find({ what, 100000 });
        if (small != figures.end() && large != figures.end()) {
            const auto ratio = [&](const char* name, std::vector<double> RunFigures::*values, int digits) {
                const double a = median(large->second.*values);
                const double b = median(small->second.*values);
                std::printf("    %s: %.*f MB / %.*f MB = %.3f\n", name, digits, a, digits, b, a / b);
            };
            std::printf("  %s memory, 100 000 rows against 10 000 (goal: within 10 %%), medians:\n", what);
            ratio("heap peak added", &RunFigures::heapPeakAddedMB, 3);
            ratio("of it outside SQLite", &RunFigures::outsideSQLitePeakAddedMB, 3);
            ratio("of it SQLite's own", &RunFigures::sqlitePeakAddedMB, 3);
            ratio("VmHWM peak added", &RunFigures::residentPeakAddedMB, 2);
            const std::size_t group
                = std::string_view(what) == "pull" ? LibrarySyncClient::pullPageSize : LibrarySyncClient::pushBatchSize;
            const double largeGroup = largestGroupMB(100000, group);
            const double smallGroup = largestGroupMB(10000, group);
            std::printf("    the largest %s of %zu rows, as JSON text: %.3f MB / %.3f MB = %.3f\n",
                std::string_view(what) == "pull" ? "page" : "batch", group, largeGroup, smallGroup,
                largeGroup / smallGroup);
        }
    }
}

// The memory-measured runs come first, before the floor's generated library has ever grown this
// process's heap; the 1 000-row runs pay this process's one-time growth (the transport, the
// first connections, the threads) before the two sizes that are compared.
BENCHMARK(FirstPullFromTheBackend)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(3);
BENCHMARK(FirstPushOfAnAdoptedLibrary)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(3);
BENCHMARK(FloorInsertTheSameRowsInOneTransaction)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(3);

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::string_view(argv[1]).starts_with(serveFlag))
        return serveLibrary(std::stoi(std::string(std::string_view(argv[1]).substr(serveFlag.size()))));
    if (!Bench::Heap::counting() || !Bench::Heap::countSQLiteApart()) {
        std::fprintf(stderr, "the heap is not counted: HeapCounter.cpp is not this program's allocator\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    Bench::FailureNotingReporter reporter;
    const auto ran = benchmark::RunSpecifiedBenchmarks(&reporter);
    printSummary();
    benchmark::Shutdown();
    return Bench::exitStatus(ran, reporter.failed());
}

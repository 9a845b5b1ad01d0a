// The first sync of a generated library (the store benchmark's generator) against a backend in a
// process of its own, into an empty SQLite library (the pull), and the first push of a library
// that was there before the user signed in (an adopted one). The backend keeps each row's JSON
// text ready and times its own handlers: the client's time is the wall time minus that.
//
// Floor, in the same run: inserting the same rows into the same schema (full-text triggers
// included) in one transaction with one prepared statement.
//
// Memory: the peak the pull or the push adds to this process (VmHWM after resetting it through
// /proc/self/clear_refs); it should be the same for 10 000 and 100 000 rows, bounded by a page or
// a batch rather than by the library.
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
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "GeneratedLibrary.h"
#include "LibrarySync/LibrarySyncClient.h"
#include "LibrarySync/LibrarySyncRows.h"
#include "LibrarySync/LibrarySyncStoreAdapter.h"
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

// The backend's process: started from this very program, asked and stopped through its pipes.
class BackendProcess {
public:
    explicit BackendProcess(int count)
    {
        int toChild[2];
        int fromChild[2];
        if (pipe(toChild) != 0 || pipe(fromChild) != 0)
            throw std::runtime_error("pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, toChild[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, fromChild[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, toChild[1]);
        posix_spawn_file_actions_addclose(&actions, fromChild[0]);
        std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
        std::string flag = std::string(serveFlag) + std::to_string(count);
        char* argv[] = { self.data(), flag.data(), nullptr };
        if (posix_spawn(&pid_, self.c_str(), &actions, nullptr, argv, environ) != 0)
            throw std::runtime_error("cannot start the backend's process");
        posix_spawn_file_actions_destroy(&actions);
        close(toChild[0]);
        close(fromChild[1]);
        in_ = fdopen(toChild[1], "w");
        out_ = fdopen(fromChild[0], "r");
        port_ = std::stoi(readLine());
    }
    ~BackendProcess()
    {
        fclose(in_);
        fclose(out_);
        int status = 0;
        waitpid(pid_, &status, 0);
    }

    std::uint16_t port() const { return static_cast<std::uint16_t>(port_); }
    std::string ask(const char* question)
    {
        std::fputs(question, in_);
        std::fputc('\n', in_);
        std::fflush(in_);
        return readLine();
    }
    std::chrono::nanoseconds handled() { return std::chrono::nanoseconds(std::stoll(ask("handled"))); }

private:
    std::string readLine()
    {
        char buffer[64];
        if (!std::fgets(buffer, sizeof buffer, out_))
            throw std::runtime_error("the backend's process ended");
        return buffer;
    }

    pid_t pid_ = -1;
    int port_ = 0;
    FILE* in_ = nullptr;
    FILE* out_ = nullptr;
};

double statusMB(std::string_view field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0)
            return std::stod(line.substr(field.size())) / 1024.0;
    throw std::runtime_error("no " + std::string(field) + " in /proc/self/status");
}

// Hands freed memory back and makes the peak the present resident size, so that the next reading
// of VmHWM shows what the work in between added.
double resetPeakMB()
{
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
    return statusMB("VmHWM:");
}

std::unique_ptr<LibrarySyncClient> clientOf(
    BackendProcess& backend, Support::CurlHttpTransport& curl, std::shared_ptr<Store::SQLiteStore> store)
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

// Runs `work` timed, and adds its client time (wall minus the backend's handlers) and the peak
// memory it added to the sums.
template <class Work>
void measure(benchmark::State& state, BackendProcess& backend, Work&& work, double& clientSeconds, double& peakAdded)
{
    const auto handledBefore = backend.handled();
    const double base = resetPeakMB();
    state.ResumeTiming();
    const auto began = std::chrono::steady_clock::now();
    work();
    const auto wall = std::chrono::steady_clock::now() - began;
    state.PauseTiming();
    peakAdded = std::max(peakAdded, statusMB("VmHWM:") - base);
    clientSeconds += std::chrono::duration<double>(wall - (backend.handled() - handledBefore)).count();
}

void FirstPullFromTheBackend(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    BackendProcess backend(count);
    auto curl = Support::CurlHttpTransport::create();
    double clientSeconds = 0;
    double peakAdded = 0;
    for (auto _ : state) {
        state.PauseTiming();
        TestSupport::ScratchFolder folder("sync-bench");
        auto store = std::make_shared<Store::SQLiteStore>((folder / "library.sqlite").string());
        auto client = clientOf(backend, *curl, store);
        measure(
            state, backend, [&] { client->pullAll().wait(); }, clientSeconds, peakAdded);
        if (store->allRecordings().size() != static_cast<std::size_t>(count))
            throw std::logic_error("the first sync did not bring every row");
        client.reset();
        state.ResumeTiming();
    }
    state.counters["clientSeconds"] = clientSeconds / static_cast<double>(state.iterations());
    state.counters["peakAddedMB"] = peakAdded;
}

void FirstPushOfAnAdoptedLibrary(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    BackendProcess backend(0);
    auto curl = Support::CurlHttpTransport::create();
    double clientSeconds = 0;
    double peakAdded = 0;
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
        auto store = std::make_shared<Store::SQLiteStore>(path);
        auto client = clientOf(backend, *curl, store);
        backend.ask("reset");
        measure(
            state, backend, [&] { client->pushAll().wait(); }, clientSeconds, peakAdded);
        if (std::stoi(backend.ask("stored")) != count)
            throw std::logic_error("the first push did not send every row");
        client.reset();
        state.ResumeTiming();
    }
    state.counters["clientSeconds"] = clientSeconds / static_cast<double>(state.iterations());
    state.counters["peakAddedMB"] = peakAdded;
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
        state.ResumeTiming();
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
        state.PauseTiming();
        sqlite3_close(db);
        state.ResumeTiming();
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
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// A first sync of a generated library (the store benchmark's generator) from the local fake
// backend into an empty SQLite library: the client's time is the pull's wall time minus the time
// the fake spent in its own handlers. Floor, in the same run: inserting the same rows into the
// same schema (full-text triggers included) in one transaction with one prepared statement.
#include <AccountKit/FakeBackend.h>

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include "GeneratedLibrary.h"
#include "LibrarySync/LibrarySyncClient.h"
#include "LibrarySync/LibrarySyncStoreAdapter.h"
#include "Store/SQLiteStatement.h"
#include "Store/SQLiteStore.h"
#include "Support/CurlHttpTransport.h"
#include "TestSupport/ScratchFolder.h"

namespace {

using namespace LibrarySync;

LibraryRecordingDTO rowOf(const AppCore::Recording& recording)
{
    return LibraryRecordingDTO { recording.id, AppCore::toString(recording.kind), recording.title,
        recording.transcript, recording.rawTranscript, recording.summary, recording.notes, recording.liveNotes,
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

struct Backend {
    explicit Backend(int count)
        : curl(Support::CurlHttpTransport::create())
    {
        user = fake.addUser("bench@example.com", "bench-password");
        fake.start();
        for (const auto& recording : generated(count))
            fake.tables().put("library_recordings", user, toJson(rowOf(recording)));
        token = nlohmann::json::parse(fake.issueSessionReply("bench@example.com")).at("access_token");
    }
    ~Backend()
    {
        curl.reset();
        fake.stop();
    }
    TestPeers::FakeBackend fake;
    std::shared_ptr<Support::CurlHttpTransport> curl;
    std::string user;
    std::string token;
};

void FirstSyncFromTheBackend(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    Backend backend(count);
    double clientSeconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        TestSupport::ScratchFolder folder("sync-bench");
        auto store = std::make_shared<Store::SQLiteStore>((folder / "library.sqlite").string());
        std::string stored;
        LibrarySyncClient client({
            .restBaseURL = backend.fake.baseURL().appendingPathComponent("rest/v1"),
            .apikey = backend.fake.publishableKey(),
            .tokenProvider = [&] { return std::optional(SessionToken { backend.token, backend.user }); },
            .localStore = std::make_shared<LibrarySyncStoreAdapter>(store),
            .persistCursors = [&](const std::string& text) { store->setSetting(text, LibrarySyncClient::cursorsKey); },
            .loadCursors = [] { return std::optional<std::string>(); },
            .transport = backend.curl->transport(),
        });
        const auto handledBefore = backend.fake.tables().handlerTime();
        state.ResumeTiming();
        const auto began = std::chrono::steady_clock::now();
        client.pullAll().wait();
        const auto wall = std::chrono::steady_clock::now() - began;
        state.PauseTiming();
        clientSeconds += std::chrono::duration<double>(wall - (backend.fake.tables().handlerTime() - handledBefore)).count();
        if (store->allRecordings().size() != static_cast<std::size_t>(count))
            throw std::logic_error("the first sync did not bring every row");
        state.ResumeTiming();
    }
    state.counters["clientSeconds"] = clientSeconds / static_cast<double>(state.iterations());
}
BENCHMARK(FirstSyncFromTheBackend)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void FloorInsertTheSameRowsInOneTransaction(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const auto recordings = generated(count);
    for (auto _ : state) {
        state.PauseTiming();
        TestSupport::ScratchFolder folder("sync-floor");
        const auto path = (folder / "library.sqlite").string();
        { Store::SQLiteStore schema(path); }
        sqlite3* db = nullptr;
        if (sqlite3_open(path.c_str(), &db) != SQLITE_OK)
            throw std::runtime_error("cannot open the floor's database");
        state.ResumeTiming();
        const auto began = std::chrono::steady_clock::now();
        sqlite3_exec(db, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr);
        {
            Store::StatementCache cache;
            const std::string sql = "INSERT INTO recordings (" + Store::SQLiteStore::recordingColumns()
                + ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?);";
            for (const auto& recording : recordings) {
                Store::SQLiteStatement insert(db, cache, sql);
                Store::SQLiteStore::bindRecording(insert, recording);
                insert.run();
            }
        }
        sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
        benchmark::DoNotOptimize(began);
        state.PauseTiming();
        sqlite3_close(db);
        state.ResumeTiming();
    }
}
BENCHMARK(FloorInsertTheSameRowsInOneTransaction)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

BENCHMARK_MAIN();

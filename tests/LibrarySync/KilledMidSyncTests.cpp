// A computer syncing one SQLite file against the fake backend, killed with SIGKILL at chosen and
// random moments of its cycle (between pages, while a page is applied, after the backend stored
// a batch whose reply it still holds), then started again to finish. Each time the file is
// sound, the local library and the backend's hold exactly the same rows, each once with equal
// content, and the full-text index holds one entry per recording.
//
// The computer is this test program itself, started as a child with "--sync-child"; the backend
// lives in the parent, so what it stored survives every kill. CI runs the chosen kills and a few
// random ones; a run by hand sets CORVELLE_SYNC_RANDOM_KILLS (and CORVELLE_SYNC_SEED to replay).
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>
#include <sys/wait.h>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include "AccountKit/FakeBackend.h"
#include "LibrarySync/LibrarySyncClient.h"
#include "LibrarySync/LibrarySyncRows.h"
#include "LibrarySync/LibrarySyncStoreAdapter.h"
#include "SpawnWithLog.h"
#include "Store/SQLiteStore.h"
#include "Support/CurlHttpTransport.h"
#include "TestSupport/ScratchFolder.h"

namespace {

using Json = nlohmann::json;
using Support::Date;

std::string selfPath;

constexpr int remoteCount = 600; // three pages
constexpr int localCount = 120; // three batches
constexpr int deletedCount = 4;

// ---- The child: one cycle (push, then pull) over the file, cursors in its settings ---------

int runChild(const std::string& database, const std::string& restURL, const std::string& apikey,
    const std::string& token, const std::string& user)
{
    auto store = std::make_shared<Store::SQLiteStore>(database);
    auto curl = Support::CurlHttpTransport::create();
    {
        LibrarySync::LibrarySyncClient client({
            .restBaseURL = *Support::Url::parse(restURL),
            .apikey = apikey,
            .tokenProvider =
                [&] {
                    return std::optional(LibrarySync::SessionToken { token, user });
                },
            .localStore = std::make_shared<LibrarySync::LibrarySyncStoreAdapter>(store),
            .persistCursors
            = [store](const std::string& text) { store->setSetting(text, LibrarySync::LibrarySyncClient::cursorsKey); },
            .loadCursors = [store] { return store->setting(LibrarySync::LibrarySyncClient::cursorsKey); },
            .transport = curl->transport(),
            .log = [](const std::string& line) { std::cerr << line << "\n"; },
        });
        client.sync().wait();
    }
    curl.reset();
    return 0;
}

// ---- The parent -----------------------------------------------------------------------------

// Each recording carries a word of its own, so the full-text index can be asked for it alone.
std::string markerOf(const std::string& id)
{
    auto word = "marker" + id;
    word.erase(std::remove(word.begin(), word.end(), '-'), word.end());
    return word;
}

AppCore::Recording recordingOf(const std::string& id, Date updatedAt)
{
    AppCore::Recording recording;
    recording.id = id;
    recording.kind = AppCore::Recording::Kind::dictation;
    recording.transcript = "a take about the budget " + markerOf(id);
    recording.durationSeconds = 3.5;
    recording.createdAt = updatedAt;
    recording.updatedAt = updatedAt;
    return recording;
}

enum class Moment { betweenPages, whileAPageIsApplied, batchStoredReplyHeld, random };

struct Kill {
    const char* name;
    Moment moment;
    // The page or batch (1-based) the kill waits for; for random kills the delay in ms after the
    // child's start.
    int at;
};

// Where a kill fell: whether the child was still running, and the recordings' batches and pages
// the backend had been asked for by then.
struct KillOutcome {
    bool landed = false;
    std::size_t batches = 0;
    std::size_t pages = 0;
};

// One computer's file and the backend, fresh for every kill: the backend holds three pages of the
// user's rows, the file three batches of rows made before the user signed in.
class Scenario {
public:
    Scenario()
    {
        backend.start();
        user = backend.addUser(email, "a long password");
        const Date start = Date::fromSecondsSince1970(1'780'000'000);
        // Rows sharing an instant, so pages and batches end inside one second.
        for (int index = 0; index < remoteCount; ++index)
            backend.tables().put("library_recordings", user,
                LibrarySync::toJson(LibrarySync::LibraryRecordingDTO { .id = fmt::format("remote-{:04}", index),
                    .kind = "dictation",
                    .transcript = recordingOf(fmt::format("remote-{:04}", index), start).transcript,
                    .durationSeconds = 3.5,
                    .createdAt = start.addingSeconds(index / 7),
                    .updatedAt = start.addingSeconds(index / 7) }));
        Store::SQLiteStore store(database().string());
        for (int index = 0; index < localCount; ++index)
            store.saveRecording(recordingOf(fmt::format("local-{:04}", index), start.addingSeconds(index / 40)));
        // Deletions waiting in the queue, which must go out whatever moment the kill comes.
        for (int index = 0; index < deletedCount; ++index) {
            const auto id = fmt::format("gone-{:04}", index);
            store.saveRecording(recordingOf(id, start));
            store.deleteRecording(id);
        }
    }

    std::filesystem::path database() const { return folder.path() / "library.sqlite"; }

    pid_t startChild()
    {
        const auto token = Json::parse(backend.issueSessionReply(email)).at("access_token").get<std::string>();
        return spawnWithLog(
            { selfPath, "--sync-child", database().string(),
                backend.baseURL().appendingPathComponent("rest/v1").string(), backend.publishableKey(), token, user },
            {}, folder.path() / "child.log", LogWrite::append, StandardOutput::discard);
    }

    static int waitForExit(pid_t pid, std::chrono::seconds limit)
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            if (::waitpid(pid, &status, WNOHANG) == pid)
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        return -1;
    }

    bool waitForRequests(const char* method, std::size_t count)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (backend.tables().count(method, "library_recordings") < count) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return true;
    }

    // How long one whole cycle takes here, from the child's start to its end, with the replies
    // as slow as the kills make them.
    std::chrono::milliseconds cycleLength()
    {
        backend.tables().delayReplies(replyDelay);
        const auto began = std::chrono::steady_clock::now();
        const int status = waitForExit(startChild(), std::chrono::seconds(60));
        backend.tables().delayReplies(std::chrono::milliseconds(0));
        EXPECT_EQ(status, 0) << childLog();
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - began);
    }

    // Starts the child and kills it at the moment.
    KillOutcome killAt(const Kill& kill)
    {
        // Every reply waits a little, so that the kill can fall between a page and the next.
        backend.tables().delayReplies(replyDelay);
        if (kill.moment == Moment::batchStoredReplyHeld)
            backend.tables().holdNextWrite(); // the first batch is stored, its reply never sent
        const pid_t pid = startChild();
        EXPECT_GT(pid, 0);
        if (pid <= 0)
            return {};
        switch (kill.moment) {
        case Moment::betweenPages:
            // Page `at` was applied; the request for the next one waits for its reply.
            EXPECT_TRUE(waitForRequests("GET", static_cast<std::size_t>(kill.at) + 1));
            break;
        case Moment::whileAPageIsApplied:
            // The page's reply goes out after the delay; the child then decodes it and writes it
            // in one transaction.
            EXPECT_TRUE(waitForRequests("GET", static_cast<std::size_t>(kill.at)));
            std::this_thread::sleep_for(replyDelay + std::chrono::milliseconds(4));
            break;
        case Moment::batchStoredReplyHeld:
            EXPECT_TRUE(backend.tables().waitForHeld(std::chrono::seconds(30)));
            break;
        case Moment::random:
            std::this_thread::sleep_for(std::chrono::milliseconds(kill.at));
            break;
        }
        KillOutcome outcome;
        outcome.batches = backend.tables().count("POST", "library_recordings");
        outcome.pages = backend.tables().count("GET", "library_recordings");
        int status = 0;
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        outcome.landed = WIFSIGNALED(status);
        backend.tables().releaseHeld();
        backend.tables().delayReplies(std::chrono::milliseconds(0));
        // A kill that came after the child had already finished shows nothing: say so.
        if (kill.moment != Moment::random) {
            EXPECT_TRUE(outcome.landed) << "the child ended before the kill";
        }
        return outcome;
    }

    // The file after the finishing run: sound, the same rows as the backend, one index entry each.
    std::string childLog() const
    {
        std::ifstream input(folder.path() / "child.log");
        return std::string(std::istreambuf_iterator<char>(input), {});
    }

    void expectInStepWithTheBackend()
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(database().c_str(), &db), SQLITE_OK);
        const auto scalar = [db](const std::string& sql, const std::string& bound = {}) {
            sqlite3_stmt* statement = nullptr;
            std::string value = "(error: " + std::string(sqlite3_errmsg(db)) + ")";
            if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK) {
                if (!bound.empty())
                    sqlite3_bind_text(statement, 1, bound.c_str(), -1, SQLITE_TRANSIENT);
                if (sqlite3_step(statement) == SQLITE_ROW)
                    value = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
                else
                    value = "(error: " + std::string(sqlite3_errmsg(db)) + ")";
            }
            sqlite3_finalize(statement);
            return value;
        };
        EXPECT_EQ(scalar("PRAGMA integrity_check;"), "ok");
        EXPECT_EQ(scalar("SELECT count(*) FROM recordings;"), std::to_string(remoteCount + localCount));
        EXPECT_EQ(scalar("SELECT count(DISTINCT id) FROM recordings;"), std::to_string(remoteCount + localCount));
        EXPECT_EQ(sqlite3_exec(db, "INSERT INTO recordings_fts(recordings_fts) VALUES('integrity-check');", nullptr,
                      nullptr, nullptr),
            SQLITE_OK)
            << sqlite3_errmsg(db);

        Store::SQLiteStore store(database().string());
        std::map<std::string, AppCore::Recording> local;
        for (auto& recording : store.allRecordings())
            local.emplace(recording.id, std::move(recording));
        std::map<std::string, Json> remote;
        for (auto& row : backend.tables().liveRows("library_recordings", user))
            EXPECT_TRUE(remote.emplace(row.at("id").get<std::string>(), std::move(row)).second);
        EXPECT_EQ(remote.size(), local.size());
        for (const auto& [id, row] : remote) {
            const auto found = local.find(id);
            if (found == local.end()) {
                ADD_FAILURE() << id << " is at the backend only";
                continue;
            }
            EXPECT_EQ(row.at("transcript"), found->second.transcript) << id;
            // What travels as `updated_at` is the row's change time here.
            EXPECT_EQ(LibrarySync::parseTimestamp(row.at("updated_at").get<std::string>()),
                store.syncChangeTime(Store::SyncTable::recordings, id))
                << id;
            EXPECT_EQ(scalar("SELECT count(*) FROM recordings_fts WHERE recordings_fts MATCH ?;", markerOf(id)), "1")
                << id;
        }
        for (const auto& [id, recording] : local)
            EXPECT_TRUE(remote.contains(id)) << id << " is local only";
        EXPECT_TRUE(store.syncTombstones(Store::SyncTable::recordings, deletedCount).empty()) << "the queue drained";
        sqlite3_close(db);
    }

    static constexpr std::chrono::milliseconds replyDelay { 30 };
    TestSupport::ScratchFolder folder { "killed-sync" };
    TestPeers::FakeBackend backend;
    const std::string email = "kill@example.com";
    std::string user;
};

TEST(KilledMidSync, AComputerKilledAtAnyMomentFinishesOnRestartWithTheSameRowsAsTheBackend)
{
    std::vector<Kill> kills = {
        { "after the first batch's reply was held", Moment::batchStoredReplyHeld, 1 },
        { "between the first and second page", Moment::betweenPages, 1 },
        { "while the second page is applied", Moment::whileAPageIsApplied, 2 },
        { "between the second and third page", Moment::betweenPages, 2 },
        { "while the last page is applied", Moment::whileAPageIsApplied, 3 },
    };
    const char* seedText = std::getenv("CORVELLE_SYNC_SEED");
    const auto seed = seedText != nullptr ? std::stoull(seedText) : std::random_device {}();
    std::mt19937_64 random(seed);
    const char* countText = std::getenv("CORVELLE_SYNC_RANDOM_KILLS");
    const int randomKills = countText != nullptr ? std::stoi(countText) : 4;
    // Random moments span the whole cycle as long as it takes on this machine, and a little past
    // its end; the seed fixes each moment's place in the cycle.
    const auto cycle = Scenario().cycleLength();
    ASSERT_FALSE(::testing::Test::HasFailure());
    std::uniform_real_distribution<double> place(0.0, 1.1);
    for (int n = 0; n < randomKills; ++n)
        kills.push_back({ "at a random moment", Moment::random,
            static_cast<int>(place(random) * static_cast<double>(cycle.count())) });
    RecordProperty("seed", std::to_string(seed));
    RecordProperty("cycle ms", std::to_string(cycle.count()));

    // Where the random kills fell, for a run by hand to say what it covered.
    std::map<std::string, int> fell;
    for (std::size_t n = 0; n < kills.size(); ++n) {
        const auto& kill = kills[n];
        const auto context
            = fmt::format("kill {} of {}: killed {} ({}), seed {}", n + 1, kills.size(), kill.name, kill.at, seed);
        SCOPED_TRACE(context);
        Scenario scenario;
        const auto outcome = scenario.killAt(kill);
        if (kill.moment == Moment::random) {
            if (!outcome.landed)
                ++fell["after the child had finished"];
            else if (outcome.batches == 0)
                ++fell["before the first batch of recordings"];
            else if (outcome.pages == 0)
                ++fell["among the batches and deletions"];
            else
                ++fell["among the pages"];
        }
        // Started again, the computer finishes the cycle.
        ASSERT_EQ(Scenario::waitForExit(scenario.startChild(), std::chrono::seconds(60)), 0) << scenario.childLog();
        scenario.expectInStepWithTheBackend();
        if (::testing::Test::HasFailure())
            return;
    }
    for (const auto& [where, count] : fell) {
        std::cout << "random kills " << where << ": " << count << "\n";
        RecordProperty("random kills " + where, std::to_string(count));
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 7 && std::string(argv[1]) == "--sync-child")
        return runChild(argv[2], argv[3], argv[4], argv[5], argv[6]);
    selfPath = std::filesystem::read_symlink("/proc/self/exe").string();
    // A held reply released after its child was killed is written to a closed connection.
    ::signal(SIGPIPE, SIG_IGN);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

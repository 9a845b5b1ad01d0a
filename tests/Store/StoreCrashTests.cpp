// Crash safety of the database file: a child program brings the schema up to date, saves
// recordings and rebuilds the full-text index, and is killed with SIGKILL at random points;
// after each kill the file must be sound, hold the last schema version it committed, and hold
// every recording whose save returned. CORVELLE_STORE_KILLS sets the number of kills (50 by
// default), CORVELLE_STORE_KILL_SEED replays a run.

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Store/Schema.h"
#include "StoreFixture.h"

namespace {

using namespace std::chrono_literals;
using StoreTesting::RawConnection;
using StoreTesting::ScratchFolder;

std::uint64_t envNumber(const char* name, std::uint64_t fallback)
{
    const char* value = std::getenv(name);
    return value && *value ? std::strtoull(value, nullptr, 10) : fallback;
}

// What the child reported before it died, in order.
struct ChildRun {
    std::vector<std::string> lines;
    bool killed = false;
};

// Where in its work the child is killed: after the line that starts with `after` came, plus a
// few microseconds.
struct KillPoint {
    std::string after;
    std::chrono::microseconds delay;
};

ChildRun runAndKill(const std::filesystem::path& database, const std::string& prefix, const KillPoint& point)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe");
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
        throw std::runtime_error("fork");
    }
    if (pid == 0) {
        ::close(fds[0]);
        // The write end stays open across exec: only it loses close-on-exec.
        const int out = ::dup(fds[1]);
        const std::string fd = std::to_string(out);
        ::execl(STORE_CRASH_CHILD, STORE_CRASH_CHILD, database.c_str(), fd.c_str(), prefix.c_str(), nullptr);
        ::_exit(127);
    }
    ::close(fds[1]);
    ChildRun run;
    std::string pending;
    bool reached = false;
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    const auto readSome = [&](int timeoutMs) {
        pollfd p { fds[0], POLLIN, 0 };
        if (::poll(&p, 1, timeoutMs) <= 0) {
            return true;
        }
        char buffer[4096];
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n <= 0) {
            return false;
        }
        pending.append(buffer, static_cast<std::size_t>(n));
        for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
            run.lines.push_back(pending.substr(0, end));
            pending.erase(0, end + 1);
            if (!reached && run.lines.back().rfind(point.after, 0) == 0) {
                reached = true;
            }
        }
        return true;
    };
    while (!reached && std::chrono::steady_clock::now() < deadline) {
        if (!readSome(100)) {
            break;
        }
    }
    if (reached) {
        std::this_thread::sleep_for(point.delay);
    }
    run.killed = ::kill(pid, SIGKILL) == 0;
    int status = 0;
    ::waitpid(pid, &status, 0);
    // The writer is gone: what is left in the pipe reads up to its end.
    while (readSome(-1)) { }
    ::close(fds[0]);
    run.killed = run.killed && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    return run;
}

std::set<std::string> recordingIDs(const RawConnection& raw)
{
    std::set<std::string> ids;
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(raw.get(), "SELECT id FROM recordings;", -1, &statement, nullptr);
    while (sqlite3_step(statement) == SQLITE_ROW) {
        ids.insert(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
    }
    sqlite3_finalize(statement);
    return ids;
}

bool hasTable(const RawConnection& raw, const std::string& name)
{
    return raw.integer("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = '" + name + "';") > 0;
}

TEST(StoreCrashSafety, AKilledWriterLeavesASoundFileWithEveryReturnedSaveAndTheLastCommittedVersion)
{
    const auto kills = static_cast<int>(envNumber("CORVELLE_STORE_KILLS", 50));
    const std::uint64_t seed = envNumber("CORVELLE_STORE_KILL_SEED", std::random_device()());
    std::cout << "CORVELLE_STORE_KILL_SEED=" << seed << " replays this run\n";
    std::mt19937_64 random(seed);

    ScratchFolder scratch;
    const auto database = scratch.path() / "Corvelle" / "quorrel.sqlite";
    std::set<std::string> returned;
    int version = 0;
    std::map<std::string, int> byPhase;
    int inFlightLost = 0;
    int inFlightKept = 0;
    int checked = 0;

    for (int kill = 0; kill < kills; ++kill) {
        SCOPED_TRACE(fmt::format("kill {} of seed {}", kill, seed));
        const bool fresh = kill % 4 == 0;
        if (fresh) {
            std::error_code ignored;
            for (const char* suffix : { "", "-wal", "-shm" }) {
                std::filesystem::remove(database.string() + suffix, ignored);
            }
            returned.clear();
            version = 0;
        }
        // A fresh file is killed during a schema step; a migrated one during a save or during
        // the rebuild of its full-text index.
        KillPoint point;
        const auto delay = std::chrono::microseconds(random() % 1500);
        if (fresh) {
            point = { "step " + std::to_string(1 + random() % Store::Schema::latestVersion), delay };
        } else if (random() % 3 == 0) {
            point = { "rebuild", delay };
        } else {
            // The first save or a later one, killed as it writes or just after it returned.
            point = { "saving " + std::to_string(kill) + "-" + std::to_string(1 + random() % 6),
                std::chrono::microseconds(random() % 2000) };
        }
        const std::string prefix = std::to_string(kill);
        const ChildRun run = runAndKill(database, prefix, point);
        ASSERT_TRUE(run.killed) << "the child ended on its own; its last line: "
                                << (run.lines.empty() ? "none" : run.lines.back());

        // What the child said came back, and what was under way when it died.
        std::optional<std::string> inFlight;
        std::optional<int> stepUnderWay;
        bool opened = false;
        for (const auto& line : run.lines) {
            if (line.rfind("saving ", 0) == 0) {
                inFlight = line.substr(7);
            } else if (line.rfind("saved ", 0) == 0) {
                returned.insert(line.substr(6));
                inFlight.reset();
            } else if (line.rfind("step ", 0) == 0) {
                stepUnderWay = std::stoi(line.substr(5));
            } else if (line.rfind("version ", 0) == 0) {
                version = std::stoi(line.substr(8));
                stepUnderWay.reset();
            } else if (line == "open") {
                opened = true;
                version = Store::Schema::latestVersion;
            }
        }
        const std::string last = run.lines.empty() ? "start" : run.lines.back();
        std::string phase = last.substr(0, last.find(' '));
        if (phase == "step") {
            phase = "schema step";
        } else if (phase == "version") {
            phase = "between schema steps";
        } else if (phase == "saving") {
            phase = "save";
        } else if (phase == "saved" || phase == "rebuilt") {
            phase = "between saves";
        } else if (phase == "rebuild") {
            phase = "full-text rebuild";
        } else if (phase == "open" || phase == "start" || phase == "version") {
            phase = "opening";
        }
        byPhase[phase] += 1;

        RawConnection raw(database);
        EXPECT_EQ(raw.text("PRAGMA integrity_check;"), "ok");
        const auto fileVersion = static_cast<int>(raw.integer("PRAGMA user_version;"));
        // The step under way may have committed before the kill, never half of it.
        if (stepUnderWay) {
            EXPECT_TRUE(fileVersion == version || fileVersion == *stepUnderWay)
                << "version " << fileVersion << " after " << version << " with step " << *stepUnderWay << " under way";
        } else {
            EXPECT_EQ(fileVersion, version);
        }
        if (fileVersion >= 1) {
            EXPECT_TRUE(hasTable(raw, "recordings"));
        }
        if (fileVersion >= 5) {
            EXPECT_NO_THROW(raw.checkFullTextIndex());
        }
        if (opened || fileVersion >= 1) {
            const auto present = recordingIDs(raw);
            for (const auto& id : returned) {
                EXPECT_TRUE(present.count(id)) << "recording " << id << " was saved and is gone";
                checked += 1;
            }
            for (const auto& id : present) {
                EXPECT_TRUE(returned.count(id) || (inFlight && id == *inFlight))
                    << "recording " << id << " was never saved";
            }
            if (inFlight) {
                if (present.count(*inFlight)) {
                    inFlightKept += 1;
                    returned.insert(*inFlight);
                } else {
                    inFlightLost += 1;
                }
            }
        }
        version = fileVersion;
    }

    // The last file opens as the application opens it, with every returned save in it.
    Store::SQLiteStore reopened(database.string());
    std::set<std::string> ids;
    for (const auto& recording : reopened.allRecordings()) {
        ids.insert(recording.id);
    }
    for (const auto& id : returned) {
        EXPECT_TRUE(ids.count(id)) << "recording " << id << " is gone after reopening";
    }

    std::cout << fmt::format(
        "Store kills: {} (seed {}); returned saves found again after a kill: {}\n", kills, seed, checked);
    for (const auto& [phase, count] : byPhase) {
        std::cout << fmt::format("  killed {:<22} {:>6}\n", phase, count);
    }
    std::cout << fmt::format(
        "  save under way at the kill: committed {}, not committed {}\n", inFlightKept, inFlightLost);
}

} // namespace

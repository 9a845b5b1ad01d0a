// Launch time of the application to "talk key armed", with an empty database and with libraries
// of 10 000, 100 000 and 1 000 000 generated recordings, beside a bare Qt application (the floor);
// resident memory after launch; and how long the program takes to exit after SIGTERM. A library
// must cost nothing at launch or exit that grows with it: "x_empty" pairs each launch on a library
// with a launch on an empty one just before it.
// The application runs live, as a user with a key does: it reads the speech API key from the
// secret store (a private keyring, as the end-to-end tests start it) before it arms the talk key.
// A second floor is the bare Qt application reading the same item with one bare libsecret
// lookup before its event loop runs.
// The program starts as a returning user (the first-run tour done): a new user's first start
// opens the hub with the tour over it, which is not the launch to the talk key measured here.
// Needs a private desktop and keyring: the program starts them through scripts/test-services.
// Both programs start on the same desktop with the same environment (the same private data,
// config and runtime folders); each case is launched several times and the median is reported.
// On a shared machine the load changes between cases, so each launch of the application is
// paired with a launch of the floor just before it: "x_floor" is the ratio of the pair.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "FailingRuns.h"
#include "PrivateServices.h"
#include "ReturningUser.h"

#include "GeneratedLibrary.h"
#include "SpawnWithLog.h"
#include "Store/SQLiteStore.h"
#include "Support/Date.h"

namespace {

std::string readFile(const std::filesystem::path& path)
{
    std::ifstream input(path);
    std::stringstream text;
    text << input.rdbuf();
    return text.str();
}

// The private desktop and keyring for the whole run, with the speech API key stored as a user
// stores it; their variables become this process's environment.
struct Desktop {
    std::string folder;
    bool keyStored = false;
    Desktop()
    {
        folder = startPrivateServices(CORVELLE_TEST_SERVICES_SCRIPT, "keyring desktop pulse");
        keyStored = !folder.empty()
            && std::system("printf '%s' sk-launch-bench | secret-tool store --label='Corvelle speech API key' "
                           "xdg:schema com.corvelle.Secret service com.corvelle.openai account \"$(id -un)\"")
                == 0;
    }
    ~Desktop() { stopPrivateServices(CORVELLE_TEST_SERVICES_SCRIPT, folder); }
};

Desktop& desktop()
{
    static Desktop instance;
    return instance;
}

struct Launch {
    double seconds = 0;
    double residentMB = 0;
    // From SIGTERM to the process's end.
    double exitSeconds = 0;
    // The ready line came within the 30 s allowed.
    bool ready = false;
};

double residentMB(pid_t pid)
{
    std::istringstream status(readFile("/proc/" + std::to_string(pid) + "/status"));
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::stod(line.substr(6)) / 1024.0;
        }
    }
    return 0;
}

// Starts the program, waits for `ready` on its standard error, measures, and ends it.
Launch launch(const std::vector<std::string>& arguments, const std::vector<std::string>& extraEnvironment,
    const std::string& ready, const std::filesystem::path& log)
{
    std::filesystem::remove(log);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = spawnWithLog(arguments, extraEnvironment, log, LogWrite::truncate, StandardOutput::inherit);
    Launch result;
    const auto deadline = start + std::chrono::seconds(30);
    for (;;) {
        result.ready = readFile(log).find(ready) != std::string::npos;
        if (result.ready || std::chrono::steady_clock::now() >= deadline)
            break;
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Let the work started at launch settle before reading the memory.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    result.residentMB = residentMB(pid);
    const auto terminated = std::chrono::steady_clock::now();
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
    result.exitSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - terminated).count();
    return result;
}

struct AppFolders {
    std::filesystem::path root;
    explicit AppFolders(std::size_t recordings)
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "corvelle-launch-XXXXXX").string();
        root = ::mkdtemp(pattern.data());
        std::filesystem::create_directories(root / "config" / "Corvelle");
        // Live, with the speech service on a port where nothing listens: the launch asks it nothing.
        std::ofstream(root / "config" / "Corvelle" / "settings.json")
            << "{\"speech.api.baseURL\": \"http://127.0.0.1:9/v1\"}\n";
        std::filesystem::create_directories(root / "runtime");
        std::filesystem::permissions(root / "runtime", std::filesystem::perms::owner_all);
        Bench::seedReturningUser(root / "data");
        if (recordings > 0) {
            const auto database = root / "data" / "Corvelle" / "quorrel.sqlite";
            std::filesystem::remove(database);
            std::filesystem::copy_file(
                Bench::cachedLibrary(CORVELLE_BENCH_LIBRARIES, static_cast<int>(recordings)), database);
            std::filesystem::permissions(database, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
            Store::SQLiteStore(database.string()).setSetting("1", "onboarding.done.local");
            // On the disk before the first launch, as a user's library is: otherwise the store's
            // checkpoint at exit would flush the whole copy and be timed as the program's exit.
            const int copy = ::open(database.c_str(), O_RDONLY);
            if (copy >= 0) {
                ::fsync(copy);
                ::close(copy);
            }
        }
    }
    ~AppFolders() { std::filesystem::remove_all(root); }
    std::vector<std::string> environment() const
    {
        return { "XDG_CONFIG_HOME=" + (root / "config").string(), "XDG_DATA_HOME=" + (root / "data").string(),
            "XDG_RUNTIME_DIR=" + (root / "runtime").string() };
    }
};

// One set of folders per library size for the whole run, so repetitions launch against the
// same files.
AppFolders& foldersWith(std::size_t recordings)
{
    static std::map<std::size_t, std::unique_ptr<AppFolders>> folders;
    auto& entry = folders[recordings];
    if (!entry) {
        entry = std::make_unique<AppFolders>(recordings);
    }
    return *entry;
}

void BM_BareQtApplication(benchmark::State& state)
{
    desktop();
    const auto& folders = foldersWith(0);
    const auto log = folders.root / "bare-qt.log";
    for (auto _ : state) {
        const auto result = launch({ CORVELLE_BARE_QT_APP }, folders.environment(), "bare qt ready", log);
        if (!result.ready) {
            state.SkipWithError("the bare Qt application did not start");
            return;
        }
        state.SetIterationTime(result.seconds);
        state.counters["rss_MB"] = result.residentMB;
    }
}

void BM_LaunchToTalkKeyArmed(benchmark::State& state)
{
    if (!desktop().keyStored) {
        state.SkipWithError("the private keyring did not start or did not take the key");
        return;
    }
    const auto& folders = foldersWith(static_cast<std::size_t>(state.range(0)));
    const auto log = folders.root / "corvelle.log";
    const auto floorLog = folders.root / "bare-qt.log";
    const auto secretFloorLog = folders.root / "bare-qt-secret.log";
    for (auto _ : state) {
        const auto floor = launch({ CORVELLE_BARE_QT_APP }, folders.environment(), "bare qt ready", floorLog);
        const auto secretFloor
            = launch({ CORVELLE_BARE_QT_SECRET_APP }, folders.environment(), "bare qt ready", secretFloorLog);
        const auto result = launch({ CORVELLE_EXECUTABLE }, folders.environment(), "Corvelle talk key armed", log);
        std::optional<Launch> empty;
        if (state.range(0) > 0) {
            const auto& emptyFolders = foldersWith(0);
            empty = launch({ CORVELLE_EXECUTABLE }, emptyFolders.environment(), "Corvelle talk key armed",
                emptyFolders.root / "corvelle.log");
            if (!empty->ready) {
                state.SkipWithError("the program did not arm its talk key within 30 s on an empty library");
                return;
            }
        }
        if (!floor.ready || !secretFloor.ready) {
            state.SkipWithError("a bare Qt application did not start");
            return;
        }
        if (!result.ready) {
            state.SkipWithError("the program did not arm its talk key within 30 s");
            return;
        }
        if (readFile(log).find("Corvelle transport: LIVE") == std::string::npos
            || readFile(secretFloorLog).find("bare qt ready") == std::string::npos) {
            state.SkipWithError("the key was not read from the keyring (the application did not run live)");
            return;
        }
        state.SetIterationTime(result.seconds);
        state.counters["rss_MB"] = result.residentMB;
        state.counters["floor_ms"] = floor.seconds * 1000;
        state.counters["x_floor"] = result.seconds / floor.seconds;
        state.counters["secret_floor_ms"] = secretFloor.seconds * 1000;
        state.counters["x_secret_floor"] = result.seconds / secretFloor.seconds;
        state.counters["exit_ms"] = result.exitSeconds * 1000;
        if (empty) {
            state.counters["empty_ms"] = empty->seconds * 1000;
            state.counters["x_empty"] = result.seconds / empty->seconds;
            state.counters["empty_exit_ms"] = empty->exitSeconds * 1000;
        }
    }
}

} // namespace

// One launch per repetition; the median of the repetitions is the figure to read.
BENCHMARK(BM_BareQtApplication)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(11)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_LaunchToTalkKeyArmed)
    ->Arg(0)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(11)
    ->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
    return Bench::runSpecifiedBenchmarks(argc, argv);
}

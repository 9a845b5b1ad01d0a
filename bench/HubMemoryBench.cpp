// The memory the hub gives back, on a desktop of its own (Xvfb and openbox, no graphics processor:
// the program draws in software there, or with OpenGL on llvmpipe when QSG_RHI_BACKEND=opengl),
// without a compositor and with one. The real program runs as a returning user with its mocked
// services and debug hooks; the hub opens on each of its eight sections in turn as the ghost
// menu's "Open voxlet" opens it on home, and closes with Ctrl+W, 20 rounds of the eight. Read
// from /proc/<pid>/status and /proc/<pid>/smaps_rollup, in megabytes:
//  - "settled": the program idling after its launch, before the hub was ever opened;
//  - "open": after the last round, the hub shown on its last section;
//  - "given_back": the hub closed and left alone until the program's memory settles, past the
//    hub's release time;
//  - the goal: given back within 30 MB of settled (resident and proportional);
//  - "stays_*": what given back keeps over settled, resident, by part (see residentParts);
//  - the floor: a bare Qt application (BareQuickApp) that opens a Qt Quick window of the hub's
//    size over static QML 160 times, each time destroying the window and its engine and trimming
//    malloc, read the same way before and after: what Qt Quick on this desktop keeps however it
//    is let go. It draws the way the program chose to on this desktop (its launch line says
//    whether in software or with OpenGL).
// Also the time from the request to the hub's "settled" log line: the first open (the views
// library loads), a reopen of the kept window, and a reopen after the window was let go.
// Three runs of each desktop; min / median / max after them. Runs about eight minutes. "--runs N"
// changes the runs, "--desktop plain" or "--desktop compositor" keeps one desktop, and
// "--smaps FOLDER" keeps the program's mappings at each reading (see keepSmaps).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Platform/SingleInstance.h"
#include "PrivateServices.h"
#include "ResidentMemory.h"
#include "SpawnWithLog.h"
#include "LaunchedProgram.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace LaunchedProgram;

const std::vector<std::string> sections { "zibbo", "home", "library", "notepad", "calls", "modes", "dictionary",
    "settings" };
constexpr int rounds = 20;
constexpr double goalOverSettledMB = 30;

// With "--smaps FOLDER": the program's /proc/<pid>/smaps at each reading, as
// FOLDER/<desktop>-<run>-<reading>.smaps, to see which mappings hold what stays.
fs::path smapsFolder;
std::string smapsPrefix;

void keepSmaps(pid_t pid, const std::string& reading)
{
    if (smapsFolder.empty()) {
        return;
    }
    fs::create_directories(smapsFolder);
    std::ofstream(smapsFolder / (smapsPrefix + reading + ".smaps"))
        << readFile("/proc/" + std::to_string(pid) + "/smaps");
}

// The resident megabytes of a process in the parts that tell what stays apart, from
// /proc/<pid>/smaps: the main heap; the heaps of malloc's other arenas (anonymous mappings that
// start on a 64 MB boundary, where glibc places each); every other anonymous mapping (thread
// stacks, the script engines' own pages); and the pages of mapped files, those this process
// alone holds apart from those another process maps too (which paging out cannot drop).
std::map<std::string, double> residentParts(pid_t pid)
{
    std::map<std::string, double> parts { { "heap", 0 }, { "arenas", 0 }, { "other_anonymous", 0 },
        { "file_private", 0 }, { "file_shared", 0 } };
    std::istringstream smaps(readFile("/proc/" + std::to_string(pid) + "/smaps"));
    std::string line;
    std::string part;
    while (std::getline(smaps, line)) {
        const auto dash = line.find('-');
        const auto space = line.find(' ');
        if (dash != std::string::npos && space != std::string::npos && dash < space
            && line.find_first_not_of("0123456789abcdef") == dash) {
            // start-end perms offset device inode [path]
            std::istringstream fields(line);
            std::string range, permissions, offset, device, inode, path;
            fields >> range >> permissions >> offset >> device >> inode;
            std::getline(fields >> std::ws, path);
            const auto start = std::stoull(range.substr(0, dash), nullptr, 16);
            if (path == "[heap]") {
                part = "heap";
            } else if (inode != "0" && !path.empty() && path.front() == '/') {
                part = "file";
            } else if (path.empty() && start % (64ull << 20) == 0) {
                part = "arenas";
            } else {
                part = "other_anonymous";
            }
            continue;
        }
        const auto colon = line.find(':');
        if (colon == std::string::npos) {
            continue;
        }
        const std::string name = line.substr(0, colon);
        const double mb = std::atof(line.c_str() + colon + 1) / 1024.0;
        if (part == "file") {
            if (name == "Private_Clean" || name == "Private_Dirty") {
                parts["file_private"] += mb;
            } else if (name == "Shared_Clean" || name == "Shared_Dirty") {
                parts["file_shared"] += mb;
            }
        } else if (!part.empty() && name == "Rss") {
            parts[part] += mb;
        }
    }
    return parts;
}

struct Program {
    ReturningUserHome home { "corvelle-hubmemory" };
    Child child;
    Program()
        : child({ CORVELLE_EXECUTABLE, "--mock" }, home.environment(), home.folder / "corvelle.log")
    {
    }
    bool probe(const std::string& name) const
    {
        return Platform::SingleInstance::handOff(
                   home.folder / "runtime" / "corvelle" / "instance.socket", { "debug " + name })
            == Platform::SingleInstance::HandOff::delivered;
    }
    // The hub opened on `section`; the milliseconds to its "settled" line, negative when it never came.
    double open(const std::string& section) const
    {
        const auto settled = occurrences(child.text(), "settled fresh=");
        const auto start = std::chrono::steady_clock::now();
        if (!probe("hub-open-" + section) || !child.waitForLog("settled fresh=", settled + 1)) {
            return -1;
        }
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    // Ctrl+W in the hub, the active window.
    bool close() const
    {
        const auto closed = occurrences(child.text(), "Corvelle hub: closed");
        return std::system("xdotool key ctrl+w") == 0 && child.waitForLog("Corvelle hub: closed", closed + 1, 5s);
    }
};

struct Figures {
    std::map<std::string, std::vector<double>> values;
    void add(const std::string& name, double value) { values[name].push_back(value); }
};

void addMemory(Figures& figures, const std::string& prefix, const ProcessMemory& memory)
{
    figures.add(prefix + "rss_MB", memory.residentMB);
    figures.add(prefix + "pss_MB", memory.pssMB);
    figures.add(prefix + "anonymous_MB", memory.anonymousMB);
}

bool runProgram(Figures& figures, bool& drawnInSoftware)
{
    Program program;
    if (program.child.pid <= 0 || !program.child.waitForLog("Corvelle talk key armed", 1, 30s)) {
        std::fprintf(stderr, "HubMemoryBench: the program did not arm its talk key\n%s\n", program.child.text().c_str());
        return false;
    }
    const auto settled = settledMemory(program.child.pid, 5s);
    const auto settledParts = residentParts(program.child.pid);
    addMemory(figures, "settled_", settled);
    keepSmaps(program.child.pid, "settled");
    drawnInSoftware = occurrences(program.child.text(), "Corvelle launch: panels drawn with software") > 0;

    int failed = 0;
    double firstOpen = -1;
    std::vector<double> keptOpens;
    for (int round = 0; round < rounds; ++round) {
        for (const auto& section : sections) {
            const double ms = program.open(section);
            failed += ms < 0 ? 1 : 0;
            if (firstOpen < 0) {
                firstOpen = ms;
            } else if (ms >= 0) {
                keptOpens.push_back(ms);
            }
            // The page's first frames and loads, as a visit gives them.
            std::this_thread::sleep_for(150ms);
            if (round < rounds - 1 || &section != &sections.back()) {
                failed += program.close() ? 0 : 1;
                std::this_thread::sleep_for(100ms);
            }
        }
    }
    addMemory(figures, "open_", settledMemory(program.child.pid, 1s));
    keepSmaps(program.child.pid, "open");
    failed += program.close() ? 0 : 1;
    const bool letGo = program.child.waitForLog("Corvelle hub: closed long enough", 1, 60s);
    const auto givenBack = settledMemory(program.child.pid, 3s);
    addMemory(figures, "given_back_", givenBack);
    keepSmaps(program.child.pid, "given_back");
    figures.add("given_back_rss_over_settled_MB", givenBack.residentMB - settled.residentMB);
    figures.add("given_back_pss_over_settled_MB", givenBack.pssMB - settled.pssMB);
    for (const auto& [part, mb] : residentParts(program.child.pid)) {
        figures.add("stays_" + part + "_MB", mb - settledParts.at(part));
    }

    std::sort(keptOpens.begin(), keptOpens.end());
    figures.add("first_open_ms", firstOpen);
    figures.add("kept_reopen_ms", keptOpens.empty() ? -1 : keptOpens[keptOpens.size() / 2]);
    figures.add("reopen_after_let_go_ms", letGo ? program.open("home") : -1);
    figures.add("failed_cycles", failed + (letGo ? 0 : 1));
    return true;
}

bool runFloor(Figures& figures, const fs::path& log, bool software)
{
    std::vector<std::string> arguments { CORVELLE_BARE_QUICK_APP, "--cycles",
        std::to_string(rounds * static_cast<int>(sections.size())) };
    if (software) {
        arguments.push_back("--software");
    }
    Child bare(std::move(arguments), {}, log);
    if (bare.pid <= 0 || !bare.waitForLog("bare quick ready")) {
        std::fprintf(stderr, "HubMemoryBench: the bare Qt Quick app did not start\n");
        return false;
    }
    const auto settled = settledMemory(bare.pid, 3s);
    ::kill(bare.pid, SIGUSR1);
    if (!bare.waitForLog("bare quick cycles done", 1, 300s)) {
        std::fprintf(stderr, "HubMemoryBench: the bare Qt Quick app did not finish its cycles\n");
        return false;
    }
    const auto after = settledMemory(bare.pid, 3s);
    addMemory(figures, "floor_settled_", settled);
    addMemory(figures, "floor_given_back_", after);
    figures.add("floor_given_back_rss_over_settled_MB", after.residentMB - settled.residentMB);
    figures.add("floor_given_back_pss_over_settled_MB", after.pssMB - settled.pssMB);
    return true;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void print(const std::string& desktop, const Figures& figures)
{
    std::printf("\n== %s ==\n%-42s %10s %10s %10s\n", desktop.c_str(), "figure", "min", "median", "max");
    for (const auto& [name, values] : figures.values) {
        std::printf("%-42s %10.1f %10.1f %10.1f\n", name.c_str(), *std::min_element(values.begin(), values.end()),
            median(values), *std::max_element(values.begin(), values.end()));
    }
    const auto get = [&](const std::string& name) { return median(figures.values.at(name)); };
    const double rssGoal = get("settled_rss_MB") + goalOverSettledMB;
    const double pssGoal = get("settled_pss_MB") + goalOverSettledMB;
    std::printf("given back (median): rss %.1f MB against the goal of %.1f (settled %.1f + 30): %s; floor keeps %.1f over "
                "its settled\n",
        get("given_back_rss_MB"), rssGoal, get("settled_rss_MB"), get("given_back_rss_MB") <= rssGoal ? "met" : "NOT MET",
        get("floor_given_back_rss_over_settled_MB"));
    std::printf("given back (median): pss %.1f MB against the goal of %.1f (settled %.1f + 30): %s; floor keeps %.1f over "
                "its settled\n",
        get("given_back_pss_MB"), pssGoal, get("settled_pss_MB"), get("given_back_pss_MB") <= pssGoal ? "met" : "NOT MET",
        get("floor_given_back_pss_over_settled_MB"));
}

} // namespace

int main(int argc, char** argv)
{
    const int runs = LaunchedProgram::runsAsked(argc, argv, 3);
    std::string only;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::string(argv[i]) == "--smaps") {
            smapsFolder = argv[i + 1];
        } else if (std::string(argv[i]) == "--desktop") {
            only = argv[i + 1];
        }
    }
    if (!only.empty() && only != "plain" && only != "compositor") {
        std::fprintf(stderr, "HubMemoryBench: --desktop takes plain or compositor, not %s\n", only.c_str());
        return 1;
    }
    int status = 0;
    for (const bool composited : { false, true }) {
        if (!only.empty() && only != (composited ? "compositor" : "plain")) {
            continue;
        }
        const auto services
            = startPrivateServices(CORVELLE_TEST_SERVICES_SCRIPT, composited ? "desktop compositor" : "desktop");
        if (services.empty()) {
            std::fprintf(stderr, "HubMemoryBench: the private desktop did not start\n");
            return 1;
        }
        Figures figures;
        bool ran = true;
        for (int run = 0; run < runs && ran; ++run) {
            bool software = false;
            smapsPrefix = std::string(composited ? "compositor-" : "plain-") + std::to_string(run + 1) + "-";
            ran = runProgram(figures, software)
                && runFloor(figures, fs::path(services) / "bare-quick.log", software);
            figures.add("drawn_in_software", software ? 1 : 0);
        }
        stopPrivateServices(CORVELLE_TEST_SERVICES_SCRIPT, services);
        if (!ran) {
            status = 1;
            continue;
        }
        print(composited ? "with a compositor" : "without a compositor", figures);
        std::fflush(stdout);
        if (median(figures.values.at("failed_cycles")) > 0) {
            status = 1;
        }
    }
    return status;
}

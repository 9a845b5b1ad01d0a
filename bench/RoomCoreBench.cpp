// The Room page's share of a core on a desktop drawn in software (Xvfb and openbox, OpenGL on
// Mesa's llvmpipe), with the ghost moving (the desktop's reduce-motion setting off, as by
// default). The real program runs as a returning user with its mocked services and debug hooks;
// the hub opens on home, the companion's room, as the ghost menu's "Open voxlet" opens it, and
// is left alone: the processor time of every thread of the program (utime + stime of
// /proc/<pid>/stat) over 10 s, as a share of one core. Beside it:
//  - the same program idling with the hub closed, before it was first opened;
//  - the floor: a bare Qt Quick window of the hub's size (BareQuickApp --animate 30) whose one
//    square a timer moves 30 times a second, the rate of the portrait's own frames;
//  - the goal: at most 10 % of a core.
// Three runs; min / median / max after them.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Platform/SingleInstance.h"
#include "PrivateServices.h"
#include "LaunchedProgram.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using LaunchedProgram::Child;
using LaunchedProgram::readFile;

constexpr double goalCorePercent = 10;
constexpr auto interval = 10s;

bool waitForLog(const fs::path& log, const std::string& fragment, std::chrono::milliseconds timeout = 30s)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        if (readFile(log).find(fragment) != std::string::npos) {
            return true;
        }
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

// utime + stime of every thread of `pid`, in seconds.
double processorSeconds(pid_t pid)
{
    const std::string stat = readFile("/proc/" + std::to_string(pid) + "/stat");
    // The fields after the command's closing parenthesis: state is field 3, utime 14, stime 15.
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::vector<std::string> values;
    for (std::string value; fields >> value;) {
        values.push_back(value);
    }
    if (values.size() < 13) {
        return 0;
    }
    return (std::stod(values[11]) + std::stod(values[12])) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// The share of a core `pid` takes over the interval, in percent.
double corePercent(pid_t pid)
{
    const double before = processorSeconds(pid);
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(interval);
    const double after = processorSeconds(pid);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return 100 * (after - before) / seconds;
}


struct Run {
    // The program's line saying how the hub is drawn; empty when it says nothing.
    std::string drawnIn;
    double roomPercent = -1;
    double idlePercent = -1;
    double floorPercent = -1;
};

bool runOnce(Run& run)
{
    const LaunchedProgram::ReturningUserHome home("corvelle-roomcore");
    const fs::path& folder = home.folder;
    const fs::path log = folder / "corvelle.log";
    bool ok = false;
    {
        Child program({ CORVELLE_EXECUTABLE, "--mock" }, home.environment(), log);
        if (program.pid > 0 && waitForLog(log, "Corvelle talk key armed")) {
            std::this_thread::sleep_for(5s);
            run.idlePercent = corePercent(program.pid);
            const bool opened = Platform::SingleInstance::handOff(
                                    folder / "runtime" / "corvelle" / "instance.socket", { "debug hub-open" })
                    == Platform::SingleInstance::HandOff::delivered
                && waitForLog(log, "settled fresh=");
            if (opened) {
                // The page's first loads and its entrance, then the page alone.
                std::this_thread::sleep_for(3s);
                run.roomPercent = corePercent(program.pid);
                const std::string text = readFile(log);
                const auto at = text.find("Corvelle hub: drawn in software");
                run.drawnIn = at == std::string::npos ? "" : text.substr(at, text.find('\n', at) - at);
                ok = true;
            }
        }
        if (!ok) {
            std::fprintf(stderr, "RoomCoreBench: the program did not show its room\n%s\n", readFile(log).c_str());
        }
    }
    if (ok) {
        const fs::path floorLog = folder / "bare-quick.log";
        Child floor({ CORVELLE_BARE_QUICK_APP, "--animate", "30" }, {}, floorLog);
        ok = floor.pid > 0 && waitForLog(floorLog, "bare quick animating");
        if (ok) {
            std::this_thread::sleep_for(2s);
            run.floorPercent = corePercent(floor.pid);
        } else {
            std::fprintf(stderr, "RoomCoreBench: the bare Qt Quick window did not animate\n");
        }
    }
    return ok;
}

void printRow(const char* name, std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    std::printf("%-44s %8.2f %8.2f %8.2f\n", name, values.front(), values[values.size() / 2], values.back());
}

} // namespace

int main(int argc, char** argv)
{
    const int runs = LaunchedProgram::runsAsked(argc, argv, 3);
    const auto services = startPrivateServices(CORVELLE_TEST_SERVICES_SCRIPT, "desktop");
    if (services.empty()) {
        std::fprintf(stderr, "RoomCoreBench: the private desktop did not start\n");
        return 1;
    }
    std::vector<Run> results;
    for (int i = 0; i < runs; ++i) {
        Run run;
        if (!runOnce(run)) {
            stopPrivateServices(CORVELLE_TEST_SERVICES_SCRIPT, services);
            return 1;
        }
        results.push_back(run);
    }
    stopPrivateServices(CORVELLE_TEST_SERVICES_SCRIPT, services);

    std::vector<double> room, idle, floor;
    for (const auto& run : results) {
        room.push_back(run.roomPercent);
        idle.push_back(run.idlePercent);
        floor.push_back(run.floorPercent);
    }
    std::printf("\nthe program: %s\n", results.front().drawnIn.empty() ? "the hub is not drawn in software"
                                                                   : results.front().drawnIn.c_str());
    std::printf("%-44s %8s %8s %8s\n", "% of a core over 10 s", "min", "median", "max");
    printRow("the Room page shown, the ghost moving", room);
    printRow("the program idling, the hub never opened", idle);
    printRow("floor: bare Qt Quick window at 30 frames/s", floor);
    std::sort(room.begin(), room.end());
    const double median = room[room.size() / 2];
    std::printf("the Room page (median) %.2f %% of a core against the goal of at most %.0f %%: %s\n", median,
        goalCorePercent, median <= goalCorePercent ? "met" : "NOT MET");
    return 0;
}

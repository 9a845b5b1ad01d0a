// The program's memory as it follows use, on a desktop of its own (Xvfb and openbox, no
// compositor, no sound server), beside a bare Qt application showing one raster window of the
// ghost's size in the same run. Resident (RSS), file-backed, anonymous and proportional (PSS)
// memory in megabytes:
//  - settled after the launch, no panel shown ("settled_…", the bare app's "bare_…", and the
//    program's excess over it, "over_bare_…");
//  - once a balloon, the notepad and the hub have been shown and closed and their release times
//    have passed as they are in the program (a minute for a panel, ten seconds for the hub):
//    "after_use_…", and its PSS over the settled figure;
//  - 100 shows and closes of each of the three: what the first cycle added and what all of
//    them added ("<panel>_first_cycle_…", "<panel>_hundred_cycles_…").
// The program runs as a returning user (the first-run tour done), with its mocked services and its
// debug hooks: the balloon is the notice of a
// take on a desktop without a sound server, the notepad opens as for a take that found no field
// and closes as Ctrl+W does, the hub opens as the ghost menu's "Open voxlet" does and closes with
// Ctrl+W. Runs about four minutes.
#include <chrono>
#include <cmath>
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

#include <benchmark/benchmark.h>

#include "FailingRuns.h"
#include "Platform/SingleInstance.h"
#include "PrivateServices.h"
#include "ResidentMemory.h"
#include "SpawnWithLog.h"
#include "LaunchedProgram.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace LaunchedProgram;

void setMemory(benchmark::State& state, const std::string& prefix, const ProcessMemory& memory)
{
    state.counters[prefix + "rss_MB"] = memory.residentMB;
    state.counters[prefix + "file_MB"] = memory.fileMB;
    state.counters[prefix + "anonymous_MB"] = memory.anonymousMB;
    state.counters[prefix + "pss_MB"] = memory.pssMB;
}

// The private desktop and a scratch home for the program, for the whole run.
struct Desktop : ReturningUserHome {
    std::string services;
    Desktop()
        : ReturningUserHome("corvelle-memory")
    {
        services = startPrivateServices(CORVELLE_TEST_SERVICES_SCRIPT, "desktop");
    }
    ~Desktop() { stopPrivateServices(CORVELLE_TEST_SERVICES_SCRIPT, services); }
};

// The program and the ways the run shows and closes its panels.
struct Program {
    const Desktop& desktop;
    Child child;
    explicit Program(const Desktop& on)
        : desktop(on)
        , child({ CORVELLE_EXECUTABLE, "--mock" }, on.environment(), on.folder / "corvelle.log")
    {
    }
    bool probe(const std::string& name) const
    {
        return Platform::SingleInstance::handOff(
                   desktop.folder / "runtime" / "corvelle" / "instance.socket", { "debug " + name })
            == Platform::SingleInstance::HandOff::delivered;
    }
    // A take's press on this desktop: its notice about the microphone shows, and closes at the
    // next press.
    bool balloon() const
    {
        const auto shown = occurrences(child.text(), "Corvelle mic-notice path=shown");
        const bool ok = std::system("xdotool keydown Super_R") == 0
            && child.waitForLog("Corvelle mic-notice path=shown", shown + 1);
        return std::system("xdotool keyup Super_R") == 0 && ok;
    }
    bool notepadCycle() const
    {
        const auto shown = occurrences(child.text(), "Corvelle notepad shown");
        const bool ok = probe("notepad-open") && child.waitForLog("Corvelle notepad shown", shown + 1);
        std::this_thread::sleep_for(50ms);
        return probe("notepad-close") && ok;
    }
    bool hubCycle() const
    {
        const auto settled = occurrences(child.text(), "settled fresh=");
        const bool ok = probe("hub-open") && child.waitForLog("settled fresh=", settled + 1);
        std::this_thread::sleep_for(100ms);
        // The hub is the active window: Ctrl+W hides it.
        const bool closed = std::system("xdotool key ctrl+w") == 0;
        std::this_thread::sleep_for(200ms);
        return ok && closed;
    }
};

Desktop& desktop()
{
    static Desktop instance;
    return instance;
}

// Counts cycles of one panel: what the first and what all 100 added to the settled memory.
void countCycles(
    benchmark::State& state, const Program& program, const std::string& name, const std::function<bool()>& cycle)
{
    const auto before = settledMemory(program.child.pid, 1s);
    int failed = cycle() ? 0 : 1;
    const auto first = settledMemory(program.child.pid, 1s);
    for (int i = 1; i < 100; ++i) {
        failed += cycle() ? 0 : 1;
    }
    const auto hundred = settledMemory(program.child.pid, 1s);
    state.counters[name + "_first_cycle_rss_MB"] = first.residentMB - before.residentMB;
    state.counters[name + "_first_cycle_pss_MB"] = first.pssMB - before.pssMB;
    state.counters[name + "_first_cycle_anonymous_MB"] = first.anonymousMB - before.anonymousMB;
    state.counters[name + "_hundred_cycles_rss_MB"] = hundred.residentMB - before.residentMB;
    state.counters[name + "_hundred_cycles_pss_MB"] = hundred.pssMB - before.pssMB;
    state.counters[name + "_hundred_cycles_anonymous_MB"] = hundred.anonymousMB - before.anonymousMB;
    state.counters[name + "_failed_cycles"] = failed;
}

void BM_ProgramMemoryFollowsUse(benchmark::State& state)
{
    auto& on = desktop();
    if (on.services.empty()) {
        state.SkipWithError("the private desktop did not start");
        return;
    }
    for (auto _ : state) {
        // The program first: the floor's window takes the size of the ghost's.
        ProcessMemory settled;
        {
            Program program(on);
            if (program.child.pid <= 0 || !program.child.waitForLog("Corvelle talk key armed", 1, 30s)) {
                state.SkipWithError("the program did not arm its talk key");
                return;
            }
            settled = settledMemory(program.child.pid, 5s);
            if (program.child.text().find("Corvelle views: loaded") != std::string::npos) {
                state.SkipWithError("the views library was loaded at launch");
                return;
            }
            setMemory(state, "settled_", settled);

            // A balloon, the notepad and the hub once, closed, then their release times.
            if (!program.balloon() || !program.notepadCycle() || !program.hubCycle()) {
                std::fprintf(stderr, "%s\n", program.child.text().c_str());
                state.SkipWithError("a panel did not show");
                return;
            }
            const auto views = program.child.text().find("Corvelle views: loaded");
            if (views != std::string::npos) {
                const auto line = program.child.text().substr(views, program.child.text().find('\n', views) - views);
                const auto ms = line.rfind("ms=");
                state.counters["views_library_load_ms"] = ms != std::string::npos ? std::stod(line.substr(ms + 3)) : -1;
            }
            const auto shown = settledMemory(program.child.pid, 2s);
            setMemory(state, "shown_and_closed_", shown);
            std::this_thread::sleep_for(1min + 10s);
            const auto later = settledMemory(program.child.pid, 0ms);
            setMemory(state, "after_use_", later);
            state.counters["after_use_pss_over_settled_MB"] = later.pssMB - settled.pssMB;

            countCycles(state, program, "balloon", [&] { return program.balloon(); });
            countCycles(state, program, "notepad", [&] { return program.notepadCycle(); });
            countCycles(state, program, "hub", [&] { return program.hubCycle(); });
        }

        Child bare({ CORVELLE_BARE_QT_APP, "--raster-window", "150", "200" }, {}, on.folder / "bare.log");
        if (bare.pid <= 0 || !bare.waitForLog("bare qt ready")) {
            state.SkipWithError("the bare app did not start");
            return;
        }
        const auto floor = settledMemory(bare.pid, 5s);
        setMemory(state, "bare_", floor);
        state.counters["over_bare_rss_MB"] = settled.residentMB - floor.residentMB;
        state.counters["over_bare_pss_MB"] = settled.pssMB - floor.pssMB;
        state.SetIterationTime(1);
    }
}

} // namespace

BENCHMARK(BM_ProgramMemoryFollowsUse)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

int main(int argc, char** argv)
{
    return Bench::runSpecifiedBenchmarks(argc, argv);
}

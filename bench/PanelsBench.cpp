// The panels beside the ghost on a desktop of their own (Xvfb, OpenGL on llvmpipe): the time
// from a notice's show to its first frame on screen, warm and right after launch, beside an empty
// Qt Quick window's first frame, and the 60 Hz frames it spans ("frames_60Hz", goal: within 6);
// the share of a core an open notice takes while left alone, beside an empty window's (goal:
// under 1 %); the memory an open panel adds beside an empty Qt Quick window; and what 100 shows
// and closes leave behind.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QQuickWindow>

#include <benchmark/benchmark.h>

#include "CharacterKit/FakeGhostDesktop.h"
#include "CorvelleApp/PanelWindows.h"
#include "CorvelleUI/PanelViews.h"
#include "CorvelleUI/Panels/NoticePanels.h"
#include "CorvelleUI/QuickPanelHost.h"
#include "CorvelleUI/QuickWindowWarmUp.h"
#include "PanelsDesktop.h"
#include "Platform/CompositorMonitor.h"
#include "Platform/QtScreenList.h"
#include "ProcessRun.h"
#include "ResidentMemory.h"

namespace {

struct Run : PanelsApplication {
    double residentAtStart = residentMB();
    std::optional<double> firstNoticeMs;

    CorvelleUI::BalloonAnchor anchor() const
    {
        const auto screen = screens->mainScreen();
        return { CharacterKit::Rect(screen->frame.maxX() - 150, 100, 150, 200), true };
    }
};

ProcessRun<Run> processRun;

Run& run()
{
    return processRun.get();
}

// Whether a case of this process has shown a Qt Quick window already.
bool quickWindowShown = false;

// The guardian notice's first show and its first frame.
double firstNotice(Run& r)
{
    auto host = r.host();
    const auto guardian = CorvelleUI::AudioGuardianPanel::create({ host, r.timers, r.screens });
    const double ms = toFirstFrame(*host,
        [&] { guardian->show("Zib can't hear — check the microphone in Sound Settings.", "mic.slash", r.anchor()); });
    guardian->dismiss();
    pumpFor(200);
    return ms;
}

// The first notice after the warm-up the program runs once the user has paused after a take.
// Only the first case of a process measures this: run it alone
// (--benchmark_filter=FirstNoticeAfterWarmUp).
void BM_FirstNoticeAfterWarmUp(benchmark::State& state)
{
    if (quickWindowShown) {
        state.SkipWithError("run alone: --benchmark_filter=FirstNoticeAfterWarmUp");
        return;
    }
    quickWindowShown = true;
    auto& r = run();
    for (auto _ : state) {
        double warmUpMs = -1;
        CorvelleUI::warmFirstQuickWindow(r.views, [&](double ms) { warmUpMs = ms; });
        pumpUntil([&] { return warmUpMs >= 0; });
        pumpFor(200);
        state.SetIterationTime(firstNotice(r) / 1000);
        state.counters["warm_up_ms"] = warmUpMs;
        state.counters["rss_after_warm_up_MB"] = residentMB() - r.residentAtStart;
    }
}

// The first notice of a process that has not made a Qt Quick window yet, as the program's first
// balloon when no take came before it: the QML engine, the view and the window are made for it
// (the program also loads its views library first: MemoryBench reports that).
void BM_FirstNoticeAfterLaunch(benchmark::State& state)
{
    quickWindowShown = true;
    auto& r = run();
    for (auto _ : state) {
        state.SetIterationTime(firstNotice(r) / 1000);
        state.counters["rss_first_quick_window_MB"] = residentMB() - r.residentAtStart;
    }
}

// A later notice: its window made and shown before.
void BM_WarmNotice(benchmark::State& state)
{
    quickWindowShown = true;
    auto& r = run();
    auto host = r.host();
    const auto guardian = CorvelleUI::AudioGuardianPanel::create({ host, r.timers, r.screens });
    guardian->show("warming", "mic.slash", r.anchor());
    pumpFor(300);
    guardian->dismiss();
    int shown = 0;
    double summedMs = 0;
    for (auto _ : state) {
        const double ms = toFirstFrame(
            *host, [&] { guardian->show("Notice " + std::to_string(++shown), "mic.slash", r.anchor()); });
        summedMs += ms;
        state.SetIterationTime(ms / 1000);
        state.PauseTiming();
        guardian->dismiss();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    countFrames(state, summedMs);
}

constexpr int idleNoticeMs = 3000;

// An open notice left alone for 3 s: the share of one core the process uses, as "core_pct".
// Goal: under 1 % of a core, as the ghost at rest.
void BM_OpenNoticeIdle(benchmark::State& state)
{
    quickWindowShown = true;
    auto& r = run();
    auto host = r.host();
    const auto guardian = CorvelleUI::AudioGuardianPanel::create({ host, r.timers, r.screens });
    guardian->show("Zib can't hear — check the microphone in Sound Settings.", "mic.slash", r.anchor());
    pumpFor(500);
    for (auto _ : state) {
        state.counters["core_pct"] = coreShareWhileIdle(idleNoticeMs);
        state.SetIterationTime(idleNoticeMs / 1000.0);
    }
    guardian->dismiss();
    pumpFor(200);
}

// The floor: an empty window of the notice's kind and size, open as long.
void BM_OpenEmptyWindowIdleFloor(benchmark::State& state)
{
    quickWindowShown = true;
    run();
    idleEmptyQuickWindow(state, QRect(900, 100, 300, 40), idleNoticeMs);
}

// The floor: a new empty Qt Quick window of the same size, shown.
void BM_EmptyQuickWindowFloor(benchmark::State& state)
{
    quickWindowShown = true;
    timeEmptyQuickWindows(state, QRect(900, 100, 300, 40));
}

// Memory: eight notices open at once, beside eight empty Qt Quick windows; then 100 shows and
// closes of one panel, against what its first cycle added.
void BM_MemoryPerOpenPanel(benchmark::State& state)
{
    quickWindowShown = true;
    auto& r = run();
    for (auto _ : state) {
        // The empty windows first, left open while the panels open: neither set reuses what the
        // other let go.
        const double floorBefore = residentMB();
        std::vector<std::unique_ptr<QQuickWindow>> windows;
        for (int i = 0; i < 8; ++i) {
            windows.push_back(std::make_unique<QQuickWindow>());
            windows.back()->setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
            windows.back()->setGeometry(900, 100 + 60 * i, 300, 40);
            windows.back()->show();
        }
        pumpFor(1000);
        const double floorMB = (residentMB() - floorBefore) / 8;

        const double before = residentMB();
        std::vector<std::shared_ptr<CorvelleUI::AudioGuardianPanel>> panels;
        for (int i = 0; i < 8; ++i) {
            panels.push_back(CorvelleUI::AudioGuardianPanel::create({ r.host(), r.timers, r.screens }));
            auto anchor = r.anchor();
            anchor.frame.origin.y += 60 * i;
            panels.back()->show("Open panel " + std::to_string(i), "mic.slash", anchor);
        }
        pumpFor(1000);
        const double panelsMB = (residentMB() - before) / 8;
        for (auto& panel : panels) {
            panel->dismiss();
        }
        panels.clear();
        windows.clear();
        pumpFor(500);

        auto host = r.host();
        const auto cycled = CorvelleUI::AudioGuardianPanel::create({ host, r.timers, r.screens });
        countCycleGrowth(state, [&](int i) {
            cycled->show("Cycle " + std::to_string(i), "mic.slash", r.anchor());
            pumpFor(40);
            cycled->dismiss();
            pumpFor(10);
        });
        state.counters["panel_MB"] = panelsMB;
        state.counters["floor_empty_window_MB"] = floorMB;
        state.SetIterationTime(1);
    }
}

} // namespace

BENCHMARK(BM_FirstNoticeAfterLaunch)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_WarmNotice)->Apply(timedPanelRuns);
BENCHMARK(BM_EmptyQuickWindowFloor)->Apply(timedPanelRuns);
BENCHMARK(BM_MemoryPerOpenPanel)->UseManualTime()->Iterations(1);
BENCHMARK(BM_OpenNoticeIdle)->UseManualTime()->Iterations(1)->Repetitions(3);
BENCHMARK(BM_OpenEmptyWindowIdleFloor)->UseManualTime()->Iterations(1)->Repetitions(3);
BENCHMARK(BM_FirstNoticeAfterWarmUp)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv)
{
    // The first notice after the warm-up is measured only as a process's first case: a run that
    // names no cases leaves it out, and a run that names it with others stops it with an error.
    std::vector<char*> arguments(argv, argv + argc);
    std::string allButTheWarmUp = "--benchmark_filter=-FirstNoticeAfterWarmUp";
    if (std::none_of(arguments.begin() + 1, arguments.end(),
            [](const char* argument) { return std::string_view(argument).starts_with("--benchmark_filter"); }))
        arguments.push_back(allButTheWarmUp.data());
    return runBenchmarks(static_cast<int>(arguments.size()), arguments.data(), processRun);
}

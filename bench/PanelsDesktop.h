#pragma once

#include <chrono>

#include <QApplication>
#include <QCoreApplication>
#include <QQuickWindow>
#include <QRect>

#include <benchmark/benchmark.h>

#include "CharacterKit/FakeGhostDesktop.h"
#include "CorvelleApp/PanelWindows.h"
#include "CorvelleUI/PanelViews.h"
#include "CorvelleUI/QuickPanelHost.h"
#include "Platform/CompositorMonitor.h"
#include "Platform/QtScreenList.h"
#include "ResidentMemory.h"

#include "QuickDesktop.h"

// The application of a panel benchmark on its private desktop: the screens, the compositor check,
// timers that wait for `advance`, and real panel hosts sharing one set of views.
struct PanelsApplication {
    QuickDesktop desktop;
    int argc = 1;
    char name[16] = "panels-bench";
    char* argv[2] = { name, nullptr };
    std::unique_ptr<QApplication> application = std::make_unique<QApplication>(argc, argv);
    std::shared_ptr<Platform::CompositorMonitor> compositor = std::make_shared<Platform::CompositorMonitor>();
    std::shared_ptr<Platform::QtScreenList> screens = std::make_shared<Platform::QtScreenList>();
    std::shared_ptr<CharacterKit::FakeMainThreadTimers> timers = std::make_shared<CharacterKit::FakeMainThreadTimers>();
    std::shared_ptr<CorvelleUI::PanelViews> views = std::make_shared<CorvelleUI::PanelViews>();

    std::shared_ptr<CorvelleUI::QuickPanelHost> host()
    {
        return std::make_shared<CorvelleUI::QuickPanelHost>(views, CorvelleApp::x11PanelWindowSystem(compositor));
    }
};

// Milliseconds from `show` to the first swapped frame of the window it shows.
template <class Show> double toFirstFrame(CorvelleUI::QuickPanelHost& host, Show show)
{
    bool swapped = false;
    host.setOnFrameSwapped([&] { swapped = true; });
    const auto start = std::chrono::steady_clock::now();
    show();
    pumpUntil([&] { return swapped; });
    host.setOnFrameSwapped(nullptr);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The floor of a panel's first frame: an empty Qt Quick window of the panels' kind and the
// panel's size, made and shown once before, shown again, its first frame timed at each
// iteration (a panel's window, too, is made once and shown again). Between two shows the event
// loop runs for `idleMs` milliseconds, as it does in the panel's own measurement.
inline void timeEmptyQuickWindows(benchmark::State& state, const QRect& geometry, int idleMs = 0)
{
    const auto window = emptyPanelKindWindow(geometry);
    bool swapped = false;
    QObject::connect(window.get(), &QQuickWindow::frameSwapped, [&] { swapped = true; });
    window->show();
    pumpUntil([&] { return swapped; });
    window->hide();
    QCoreApplication::processEvents();
    double summedMs = 0;
    for (auto _ : state) {
        swapped = false;
        const auto start = std::chrono::steady_clock::now();
        window->show();
        pumpUntil([&] { return swapped; });
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        summedMs += ms;
        state.SetIterationTime(ms / 1000);
        state.PauseTiming();
        window->hide();
        QCoreApplication::processEvents();
        pumpFor(idleMs);
        state.ResumeTiming();
    }
    countFrames(state, summedMs);
}

// The floor of an open panel's idle cost: an empty window of the panels' kind and the panel's
// size, open while the event loop runs for `ms`; the share of one core, as "core_pct".
inline void idleEmptyQuickWindow(benchmark::State& state, const QRect& geometry, int ms)
{
    const auto window = emptyPanelKindWindow(geometry);
    window->show();
    pumpFor(500);
    for (auto _ : state) {
        state.counters["core_pct"] = coreShareWhileIdle(ms);
        state.SetIterationTime(ms / 1000.0);
    }
}

// 100 opens and closes of one panel (`cycle(i)`, each with the event loop run): what the first
// added and what all of them added, as the counters "first_cycle_MB" and "hundred_cycles_MB";
// the same in anonymous memory alone ("…_anonymous_MB"), which file pages the system takes back
// under memory pressure do not disturb.
template <class Cycle> void countCycleGrowth(benchmark::State& state, Cycle cycle)
{
    const double before = residentMB();
    const double anonymousBefore = memorySnapshot().anonymousMB;
    cycle(0);
    state.counters["first_cycle_MB"] = residentMB() - before;
    state.counters["first_cycle_anonymous_MB"] = memorySnapshot().anonymousMB - anonymousBefore;
    for (int i = 1; i < 100; ++i) {
        cycle(i);
    }
    state.counters["hundred_cycles_MB"] = residentMB() - before;
    state.counters["hundred_cycles_anonymous_MB"] = memorySnapshot().anonymousMB - anonymousBefore;
}

// A panel benchmark's timing: 20 timed runs, repeated five times, reported as aggregates.
inline void timedPanelRuns(benchmark::internal::Benchmark* timed)
{
    timed->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(5)->ReportAggregatesOnly(true);
}

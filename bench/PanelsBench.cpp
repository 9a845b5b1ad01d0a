// The panels beside the ghost on a desktop of their own (Xvfb, OpenGL on llvmpipe): the time
// from a notice's show to its first frame on screen, warm and right after launch, beside an empty
// Qt Quick window's first frame; the memory an open panel adds beside an empty Qt Quick window;
// and what 100 shows and closes leave behind.
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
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
#include "Platform/CompositorMonitor.h"
#include "Platform/QtScreenList.h"
#include "QuickDesktop.h"
#include "ResidentMemory.h"

namespace {

struct Run {
    QuickDesktop desktop;
    int argc = 1;
    char name[16] = "panels-bench";
    char* argv[2] = { name, nullptr };
    std::unique_ptr<QApplication> application = std::make_unique<QApplication>(argc, argv);
    std::shared_ptr<Platform::CompositorMonitor> compositor = std::make_shared<Platform::CompositorMonitor>();
    std::shared_ptr<Platform::QtScreenList> screens = std::make_shared<Platform::QtScreenList>();
    std::shared_ptr<CharacterKit::FakeMainThreadTimers> timers = std::make_shared<CharacterKit::FakeMainThreadTimers>();
    std::shared_ptr<CorvelleUI::PanelViews> views = std::make_shared<CorvelleUI::PanelViews>();
    double residentAtStart = residentMB();
    std::optional<double> firstNoticeMs;

    CorvelleUI::BalloonAnchor anchor() const
    {
        const auto screen = screens->mainScreen();
        return { CharacterKit::Rect(screen->frame.maxX() - 150, 100, 150, 200), true };
    }
    std::shared_ptr<CorvelleUI::QuickPanelHost> host()
    {
        return std::make_shared<CorvelleUI::QuickPanelHost>(views, CorvelleApp::x11PanelWindowSystem(compositor));
    }
};

// Whether a case of this process has shown a Qt Quick window already.
bool quickWindowShown = false;

Run& run()
{
    static Run instance;
    return instance;
}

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

// The guardian notice's first show and its first frame, with `before` run first.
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

// The first notice after the warm-up the program runs once its talk key is armed. Only the first
// case of a process measures this: run it alone (--benchmark_filter=FirstNoticeAfterWarmUp).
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

void BM_FirstNoticeAfterLaunch(benchmark::State& state)
{
    quickWindowShown = true;
    auto& r = run();
    for (auto _ : state) {
        state.SetIterationTime(firstNotice(r) / 1000);
        state.counters["rss_first_quick_window_MB"] = residentMB() - r.residentAtStart;
    }
}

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
    for (auto _ : state) {
        const double ms = toFirstFrame(
            *host, [&] { guardian->show("Notice " + std::to_string(++shown), "mic.slash", r.anchor()); });
        state.SetIterationTime(ms / 1000);
        state.PauseTiming();
        guardian->dismiss();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}

// The floor: a new empty Qt Quick window of the same size, shown.
void BM_EmptyQuickWindowFloor(benchmark::State& state)
{
    quickWindowShown = true;
    for (auto _ : state) {
        QQuickWindow window;
        window.setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
        window.setGeometry(900, 100, 300, 40);
        bool swapped = false;
        QObject::connect(&window, &QQuickWindow::frameSwapped, [&] { swapped = true; });
        const auto start = std::chrono::steady_clock::now();
        window.show();
        pumpUntil([&] { return swapped; });
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        state.PauseTiming();
        window.hide();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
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
        const auto cycle = [&](int i) {
            cycled->show("Cycle " + std::to_string(i), "mic.slash", r.anchor());
            pumpFor(40);
            cycled->dismiss();
            pumpFor(10);
        };
        const double cyclesBefore = residentMB();
        cycle(0);
        const double firstCycleMB = residentMB() - cyclesBefore;
        for (int i = 1; i < 100; ++i) {
            cycle(i);
        }
        state.counters["panel_MB"] = panelsMB;
        state.counters["floor_empty_window_MB"] = floorMB;
        state.counters["first_cycle_MB"] = firstCycleMB;
        state.counters["hundred_cycles_MB"] = residentMB() - cyclesBefore;
        state.SetIterationTime(1);
    }
}

} // namespace

BENCHMARK(BM_FirstNoticeAfterLaunch)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_WarmNotice)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_EmptyQuickWindowFloor)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_MemoryPerOpenPanel)->UseManualTime()->Iterations(1);
BENCHMARK(BM_FirstNoticeAfterWarmUp)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// The ghost menu on a desktop of its own (Xvfb with a window manager): from the request (the
// menu built afresh from the mode catalogue, about twenty entries with their symbols and marks)
// to the menu painted on screen, beside the floor, a QMenu of as many plain entries popped up
// the same way.
#include <chrono>
#include <memory>
#include <string>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QMenu>

#include <benchmark/benchmark.h>

#include "CorvelleApp/GhostMenu/GhostMenu.h"
#include "DictationCore/WorkspaceFrontmostProvider.h"
#include "FrameFigures.h"
#include "Platform/QtQuickMenu.h"
#include "PrivateServices.h"
#include "ProcessRun.h"
#include "Store/MemoryModeStore.h"
#include "Store/ModeCatalog.h"

namespace {

struct Run {
    std::string folder = startPrivateServices(CORVELLE_TEST_SERVICES_SCRIPT, "desktop");
    int argc = 1;
    char name[16] = "menu-bench";
    char* argv[2] = { name, nullptr };
    std::unique_ptr<QApplication> application = [this] {
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        return std::make_unique<QApplication>(argc, argv);
    }();
    std::shared_ptr<Store::ModeCatalog> catalog
        = std::make_shared<Store::ModeCatalog>(std::make_shared<Store::MemoryModeStore>());
    std::shared_ptr<CorvelleApp::GhostMenu> ghostMenu = CorvelleApp::GhostMenu::create({
        .catalog = catalog,
        .frontmost = std::make_shared<DictationCore::MockFrontmostProvider>("org.gnome.TextEditor"),
        .ghostName = [] { return std::string("Zib"); },
        .previewMovesArmed = [] { return false; },
        .onPreviewMove = [](CorvelleApp::PreviewMove) {},
        .shareVisible = [] { return true; },
        .onToggleShareVisibility = [] {},
        .lastDictation = [] { return std::optional<std::string>("send the numbers to the team"); },
        .recoveryPasteboard = [](const std::string&) { return true; },
        .onLastDictationCopied = [](bool, const std::string&) {},
        .quit = [] {},
    });

    Run() { catalog->map("org.gnome.TextEditor", "builtin.doc"); }
    ~Run()
    {
        // The menu's widgets go before the application.
        ghostMenu.reset();
        application.reset();
        stopPrivateServices(CORVELLE_TEST_SERVICES_SCRIPT, folder);
    }
};

ProcessRun<Run> processRun;

Run& run()
{
    return processRun.get();
}

// Notes the menu's first paint.
class PaintWatch final : public QObject {
public:
    bool painted = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        painted = painted || event->type() == QEvent::Paint;
        return false;
    }
};

// Milliseconds from `request` (which returns the menu) to the menu's first frame on screen: the
// paint has run and the event loop has handed the frame to the window system.
template <class Request> double toMenuOnScreen(Request request)
{
    const auto start = std::chrono::steady_clock::now();
    auto menu = request();
    PaintWatch watch;
    menu->menu().installEventFilter(&watch);
    menu->menu().popup(QPoint(900, 200));
    QElapsedTimer limit;
    limit.start();
    while (!watch.painted && limit.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    QCoreApplication::processEvents();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    menu->menu().removeEventFilter(&watch);
    menu->menu().hide();
    menu.reset();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return ms;
}

int ghostMenuEntries()
{
    return static_cast<int>(run().ghostMenu->buildMenu()->actions().size());
}

void BM_GhostMenuRequestToScreen(benchmark::State& state)
{
    auto& r = run();
    double summedMs = 0;
    for (auto _ : state) {
        const double ms
            = toMenuOnScreen([&] { return std::make_unique<Platform::QtQuickMenu>(r.ghostMenu->buildMenu()); });
        summedMs += ms;
        state.SetIterationTime(ms / 1000);
    }
    countFrames(state, summedMs);
    state.counters["entries"] = ghostMenuEntries();
}

// The floor: a QMenu of as many plain entries, built and popped up the same way.
void BM_PlainMenuFloor(benchmark::State& state)
{
    run();
    const int entries = ghostMenuEntries();
    double summedMs = 0;
    for (auto _ : state) {
        const double ms = toMenuOnScreen([&] {
            auto menu = std::make_unique<Platform::QtQuickMenu>();
            for (int i = 0; i < entries; ++i) {
                menu->menu().addAction(QStringLiteral("Entry %1").arg(i));
            }
            return menu;
        });
        summedMs += ms;
        state.SetIterationTime(ms / 1000);
    }
    countFrames(state, summedMs);
    state.counters["entries"] = entries;
}

} // namespace

BENCHMARK(BM_GhostMenuRequestToScreen)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_PlainMenuFloor)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
    return runBenchmarks(argc, argv, processRun);
}

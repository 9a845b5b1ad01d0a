// The hub window and the live-call panel on a desktop of their own (Xvfb, openbox, OpenGL on
// llvmpipe): `showHub` while another application is active, to the hub being the active window,
// beside a bare Qt Quick window shown and activated the same way, with the 60 Hz frames each
// spans ("frames_60Hz", goal: within 6); and the memory an open live-call
// panel with test content adds, beside an empty Qt Quick window.
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QQmlComponent>
#include <QQuickWindow>
#include <QTimer>

#include <benchmark/benchmark.h>

#include "CharacterKit/FakeGhostDesktop.h"
#include "CorvelleApp/Overlays/LiveTranscriptOverlay.h"
#include "CorvelleApp/PanelWindows.h"
#include "CorvelleApp/Hub/QtHubWindow.h"
#include "CorvelleApp/Overlays/QuickPanelWindows.h"
#include "CorvelleApp/Hub/WindowManager.h"
#include "CorvelleUI/PanelViews.h"
#include "Platform/DesktopTestTools.h"
#include "Platform/GhostWindowTestTools.h"
#include "Platform/QtScreenList.h"
#include "Platform/X11DesktopWindows.h"
#include "ProcessRun.h"
#include "QuickDesktop.h"
#include "ResidentMemory.h"
#include "Store/MemoryStore.h"

namespace {

namespace GhostX11 = PlatformTests::GhostX11;

class StillShell final : public CorvelleUI::HubShell {
public:
    CorvelleUI::HubSection section() const override { return section_; }
    void navigate(CorvelleUI::HubSection section) override { section_ = section; }
    CorvelleUI::HubAppearance appearance() const override { return CorvelleUI::HubAppearance::day; }
    Support::Subscription observeAppearance(std::function<void(CorvelleUI::HubAppearance)>) override { return {}; }

private:
    CorvelleUI::HubSection section_ = CorvelleUI::HubSection::home;
};

struct Run {
    QuickDesktop desktop;
    int argc = 1;
    char name[16] = "hub-bench";
    char* argv[2] = { name, nullptr };
    std::unique_ptr<QApplication> application = std::make_unique<QApplication>(argc, argv);
    std::shared_ptr<CorvelleUI::PanelViews> views = std::make_shared<CorvelleUI::PanelViews>();
    std::string rootView = "/tmp/corvelle-hub-bench-root.qml";
    std::unique_ptr<PlatformTests::TestTextWindow> other;

    Run()
    {
        std::ofstream(rootView) << "import QtQuick\nRectangle { color: \"#eef1f8\"; property string appearance }\n";
        other = std::make_unique<PlatformTests::TestTextWindow>(PlatformTests::TestTextWindow::Toolkit::gtk);
        other->waitUntilFocused();
    }
};

ProcessRun<Run> processRun;

Run& run()
{
    return processRun.get();
}

// The other application's window made active, as a task bar does, and our application inactive.
void activateOther()
{
    const auto windows = GhostX11::windowsOfProcess(run().other->processId());
    if (windows.empty()) {
        return;
    }
    const std::string command = "xdotool windowactivate " + std::to_string(windows.back());
    if (std::system(command.c_str()) != 0) {
        return;
    }
    pumpUntil([&] { return GhostX11::activeWindow() == windows.back(); });
    pumpUntil([] { return QGuiApplication::applicationState() != Qt::ApplicationActive; });
}

void BM_ShowHubWhileAnotherApplicationIsActive(benchmark::State& state)
{
    auto& r = run();
    std::shared_ptr<CorvelleApp::QtHubWindow> window;
    CorvelleApp::WindowManager::Services services;
    services.store = std::make_shared<Store::MemoryStore>();
    services.shell = std::make_shared<StillShell>();
    services.makeWindow = [&] {
        window = std::make_shared<CorvelleApp::QtHubWindow>(&r.views->engine(),
            QUrl::fromLocalFile(QString::fromStdString(r.rootView)), QVariantMap {},
            CorvelleApp::QtHubWindow::Desktop {
                Platform::X11DesktopWindows::isOnCurrentDesktop, Platform::X11DesktopWindows::setAbove });
        return window;
    };
    services.environment = { [] { return QGuiApplication::applicationState() == Qt::ApplicationActive; },
        [] { return std::optional<std::string>(); },
        [](double seconds, std::function<void()> action) {
            QTimer::singleShot(static_cast<int>(seconds * 1000), qApp, std::move(action));
        } };
    services.now = [] { return Support::Date::now(); };
    auto manager = CorvelleApp::WindowManager::create(std::move(services));
    // Built once, as in the application: what is measured is bringing it forward.
    manager->showHub(CorvelleUI::HubSection::home, false);
    pumpUntil([&] { return GhostX11::activeWindow() == window->view().winId(); });
    double summedMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        window->view().close();
        pumpUntil([&] { return !window->view().isVisible(); });
        activateOther();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        manager->showHub(CorvelleUI::HubSection::home, false);
        if (!pumpUntil([&] { return GhostX11::activeWindow() == window->view().winId(); })) {
            state.SkipWithError("the hub never became the active window");
            break;
        }
        summedMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    countFrames(state, summedMs);
    pumpFor(500); // the settled line
}

void BM_BareQuickWindowActivatedFloor(benchmark::State& state)
{
    run();
    QQuickWindow window;
    window.resize(1200, 820);
    window.show();
    pumpUntil([&] { return GhostX11::activeWindow() == window.winId(); });
    double summedMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        window.hide();
        pumpUntil([&] { return !window.isVisible(); });
        activateOther();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        window.show();
        window.raise();
        window.requestActivate();
        if (!pumpUntil([&] { return GhostX11::activeWindow() == window.winId(); })) {
            state.SkipWithError("the bare window never became the active window");
            break;
        }
        summedMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    countFrames(state, summedMs);
}

// The live-call view's stand-in: a notes editor and a transcript of forty lines.
const char* const testLiveView = R"(
import QtQuick
Rectangle {
    property QtObject inputs
    color: "#f4f6fb"
    Column {
        Repeater { model: 40; Text { text: "Them: line " + index + " of the call so far"; font.pixelSize: 13 } }
    }
    TextEdit { y: 500; width: 360; height: 40; text: "my notes" }
}
)";

void BM_MemoryPerOpenLivePanel(benchmark::State& state)
{
    auto& r = run();
    QQmlComponent view(&r.views->engine());
    view.setData(testLiveView, QUrl(QStringLiteral("qrc:/BenchLiveView.qml")));
    CorvelleApp::QuickPanelWindows windows;
    windows.views = r.views;
    windows.system = CorvelleApp::x11PanelWindowSystem(nullptr);
    windows.liveCallView = [&] { return &view; };
    auto screens = std::make_shared<Platform::QtScreenList>();
    auto timers = std::make_shared<CharacterKit::FakeMainThreadTimers>();
    for (auto _ : state) {
        const double floorBefore = residentMB();
        std::vector<std::unique_ptr<QQuickWindow>> empty;
        for (int i = 0; i < 4; ++i) {
            empty.push_back(emptyPanelKindWindow(QRect(40 + 60 * i, 100, 400, 560)));
            empty.back()->show();
        }
        pumpFor(1000);
        const double floorMB = (residentMB() - floorBefore) / 4;

        const double before = residentMB();
        std::vector<std::shared_ptr<CorvelleApp::LiveTranscriptOverlay>> panels;
        for (int i = 0; i < 4; ++i) {
            panels.push_back(
                CorvelleApp::LiveTranscriptOverlay::create({ windows.liveCallWindows(), screens, timers }));
            panels.back()->show(std::make_shared<QObject>(), "", nullptr, nullptr);
        }
        pumpFor(1000);
        const double panelsMB = (residentMB() - before) / 4;
        for (auto& panel : panels) {
            panel->closePanel();
        }
        panels.clear();
        empty.clear();
        pumpFor(500);
        state.counters["live_panel_MB"] = panelsMB;
        state.counters["empty_quick_window_MB"] = floorMB;
        state.counters["ratio"] = floorMB > 0 ? panelsMB / floorMB : 0;
    }
}

} // namespace

BENCHMARK(BM_ShowHubWhileAnotherApplicationIsActive)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_BareQuickWindowActivatedFloor)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_MemoryPerOpenLivePanel)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv)
{
    return runBenchmarks(argc, argv, processRun);
}

// The modes page on a desktop of its own (Xvfb, openbox, OpenGL on llvmpipe): its first frame in
// a new window on first open, and the frame when the page comes back after another section,
// each beside the floor: a bare view of the same static items (the sidebar's captions and rows,
// the detail's title and text) with nothing behind them. Then the UI thread's longest stall
// while a mode is saved and a 1 MiB playbook imported against stores that answer 500 ms late,
// beside the longest stall of an idle event loop over the same time.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <benchmark/benchmark.h>

#include "CorvelleUI/Modes/ModesViewModel.h"
#include "FailingRuns.h"
#include "QuickDesktop.h"
#include "Store/MemoryModeStore.h"
#include "Store/MemoryStore.h"
#include "Store/ModeCatalog.h"
#include "Support/Executor.h"
#include "Support/MainQueue.h"

Q_IMPORT_QML_PLUGIN(CorvelleUIPlugin)

namespace {

class ModesBenchQueue final : public Support::MainQueue {
public:
    void post(std::function<void()> work) override
    {
        QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(work), Qt::QueuedConnection);
    }
};

// Stores that answer each call `delay` late, as a busy disk does.
class LateModeStore final : public Store::ModeStore {
public:
    void saveMode(const AppCore::Mode& mode) override
    {
        late([&] { memory.saveMode(mode); });
    }
    void deleteMode(const std::string& id) override
    {
        late([&] { memory.deleteMode(id); });
    }
    std::vector<AppCore::Mode> userModes() override
    {
        std::vector<AppCore::Mode> modes;
        late([&] { modes = memory.userModes(); });
        return modes;
    }
    void setAppMapping(const std::string& bundleID, const std::string& modeID) override
    {
        late([&] { memory.setAppMapping(bundleID, modeID); });
    }
    void removeAppMapping(const std::string& bundleID) override
    {
        late([&] { memory.removeAppMapping(bundleID); });
    }
    std::map<std::string, std::string> appMappings() override
    {
        std::map<std::string, std::string> mappings;
        late([&] { mappings = memory.appMappings(); });
        return mappings;
    }
    bool isFlagSet(const std::string& key) override { return memory.isFlagSet(key); }
    void setFlag(const std::string& key) override { memory.setFlag(key); }
    void clearFlag(const std::string& key) override { memory.clearFlag(key); }

    std::atomic<int> delayMs = 0;
    Store::MemoryModeStore memory;

private:
    template <class Call> void late(Call call)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs.load()));
        call();
    }
};

class LateLensStore final : public Store::CallLensStore {
public:
    std::vector<AppCore::CallLens> lenses() override
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs.load()));
        return memory.lenses();
    }
    void saveLens(const AppCore::CallLens& lens) override
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs.load()));
        memory.saveLens(lens);
    }
    void deleteLens(const std::string& id) override { memory.deleteLens(id); }

    std::atomic<int> delayMs = 0;
    Store::MemoryStore memory;
};

// The page in a plain window, as the hub shows it, and a second item that stands for another
// section: `section` switches between them as the shell does.
const char* const pageView = R"(
import QtQuick
import CorvelleUI
Rectangle {
    id: root
    property QtObject model: null
    property bool onModes: true
    color: HubPalettes.day.pageWash
    ModesPage {
        objectName: "modes-page"
        anchors.fill: parent
        visible: root.onModes
        model: root.model
        palette: HubPalettes.day
        ghostName: "Zib"
        reduceMotion: true
    }
    Rectangle { anchors.fill: parent; visible: !root.onModes; color: "white" }
}
)";

// The floor: the same captions, rows and detail text as static items.
const char* const floorView = R"(
import QtQuick
Rectangle {
    color: "#f4f5fb"
    Column {
        x: 40; y: 110; spacing: 6
        Text { text: "BUILT-IN"; font.pixelSize: 11 }
        Repeater {
            model: ["Verbatim", "Clean-up", "Email", "Slack / Message", "Commit message", "Prompt for AI",
                    "Doc / PRD", "Meeting summary"]
            Row {
                required property string modelData
                spacing: 10
                Rectangle { width: 28; height: 28; radius: 9; color: "#dde4fb" }
                Text { text: modelData; font.pixelSize: 13; font.bold: true }
            }
        }
        Text { text: "YOUR MODES"; font.pixelSize: 11 }
    }
    Column {
        x: 330; y: 110; spacing: 20
        Text { text: "Clean-up"; font.pixelSize: 24; font.bold: true }
        Text { width: 560; wrapMode: Text.Wrap; font.pixelSize: 14
               text: "Fix grammar, punctuation and filler words; keep the speaker's voice." }
        Text { text: "DEFAULT FOR THESE APPS"; font.pixelSize: 11 }
    }
}
)";

struct Run {
    QuickDesktop desktop;
    int argc = 1;
    char name[24] = "modes-page-bench";
    char* argv[2] = { name, nullptr };
    std::unique_ptr<QGuiApplication> application = std::make_unique<QGuiApplication>(argc, argv);
    std::unique_ptr<QQmlEngine> engine = std::make_unique<QQmlEngine>();
    std::shared_ptr<LateModeStore> modes = std::make_shared<LateModeStore>();
    std::shared_ptr<LateLensStore> lenses = std::make_shared<LateLensStore>();
    std::shared_ptr<Store::ModeCatalog> catalog = std::make_shared<Store::ModeCatalog>(modes);
    std::shared_ptr<Support::Executor> executor = std::make_shared<Support::ThreadPoolExecutor>(4);
    std::shared_ptr<Support::MainQueue> mainQueue = std::make_shared<ModesBenchQueue>();
    std::string pageSource = "/tmp/corvelle-modes-bench-page.qml";
    std::string floorSource = "/tmp/corvelle-modes-bench-floor.qml";
    std::string playbook = "/tmp/corvelle-modes-bench-playbook.md";

    Run()
    {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
        engine->addImportPath(QStringLiteral("qrc:/"));
        std::ofstream(pageSource) << pageView;
        std::ofstream(floorSource) << floorView;
        std::string text;
        while (text.size() < 1024 * 1024)
            text += "1. Open with the customer's goal \xE2\x80\x94 then listen. ";
        text.resize(1024 * 1024);
        std::ofstream(playbook, std::ios::binary) << text;
    }

    std::unique_ptr<CorvelleUI::ModesViewModel> model()
    {
        return std::make_unique<CorvelleUI::ModesViewModel>(CorvelleUI::ModesViewModel::Services {
            .catalog = catalog,
            .lensStore = lenses,
            .executor = executor,
            .mainQueue = mainQueue,
            .now = [] { return Support::Date::now(); },
            .readPlaybookFile = {},
        });
    }
    std::unique_ptr<QQuickView> view()
    {
        auto made = std::make_unique<QQuickView>(engine.get(), nullptr);
        made->setResizeMode(QQuickView::SizeRootObjectToView);
        made->resize(1100, 760);
        return made;
    }
};

Run& run()
{
    static Run instance;
    return instance;
}

void BM_ModesPageFirstOpen(benchmark::State& state)
{
    auto& r = run();
    for (auto _ : state) {
        auto model = r.model();
        auto view = r.view();
        view->setInitialProperties(
            { { QStringLiteral("model"), QVariant::fromValue(static_cast<QObject*>(model.get())) } });
        const bool drawn = frameAfter(
            *view,
            [&] {
                view->setSource(QUrl::fromLocalFile(QString::fromStdString(r.pageSource)));
                view->show();
            },
            [&] { return model->builtinLenses()->count() == 5 && view->isExposed(); });
        if (!drawn) {
            state.SkipWithError("the page never drew");
            break;
        }
        state.PauseTiming();
        view.reset();
        model.reset();
        pumpFor(50);
        state.ResumeTiming();
    }
}

void BM_ModesPageReturn(benchmark::State& state)
{
    auto& r = run();
    auto model = r.model();
    auto view = r.view();
    view->setInitialProperties(
        { { QStringLiteral("model"), QVariant::fromValue(static_cast<QObject*>(model.get())) } });
    frameAfter(
        *view,
        [&] {
            view->setSource(QUrl::fromLocalFile(QString::fromStdString(r.pageSource)));
            view->show();
        },
        [&] { return model->builtinLenses()->count() == 5 && view->isExposed(); });
    for (auto _ : state) {
        state.PauseTiming();
        frameAfter(
            *view, [&] { view->rootObject()->setProperty("onModes", false); }, [] { return true; });
        state.ResumeTiming();
        if (!frameAfter(
                *view, [&] { view->rootObject()->setProperty("onModes", true); }, [] { return true; })) {
            state.SkipWithError("the page never came back");
            break;
        }
    }
}

void BM_ModesFirstFrameFloor(benchmark::State& state)
{
    auto& r = run();
    for (auto _ : state) {
        auto view = r.view();
        const bool drawn = frameAfter(
            *view,
            [&] {
                view->setSource(QUrl::fromLocalFile(QString::fromStdString(r.floorSource)));
                view->show();
            },
            [&] { return view->isExposed(); });
        if (!drawn) {
            state.SkipWithError("the floor never drew");
            break;
        }
        state.PauseTiming();
        view.reset();
        pumpFor(50);
        state.ResumeTiming();
    }
}

// The longest gap between two turns of the event loop while `work` runs and until `done`,
// measured by a 1 ms timer; the iteration's time is that gap.
template <class Work, class Done> double longestStallMs(Work&& work, Done&& done)
{
    QElapsedTimer clock;
    clock.start();
    qint64 last = clock.nsecsElapsed();
    qint64 longest = 0;
    QTimer ticks;
    ticks.setInterval(1);
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        const auto now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    ticks.start();
    work();
    pumpUntil(done);
    const auto now = clock.nsecsElapsed();
    longest = std::max(longest, now - last);
    return static_cast<double>(longest) / 1e6;
}

void BM_ModesSaveAndImportStall(benchmark::State& state)
{
    auto& r = run();
    auto model = r.model();
    pumpUntil([&] { return model->pendingActions() == 0; });
    model->newMode();
    pumpUntil([&] { return model->pendingActions() == 0 && !model->mode()->selectedIsBuiltin(); });
    model->switchFamily(QStringLiteral("lenses"));
    model->newLens();
    pumpUntil([&] { return model->pendingActions() == 0; });
    const auto lensID = model->selectedLensID();
    r.modes->delayMs = 500;
    r.lenses->delayMs = 500;
    int round = 0;
    for (auto _ : state) {
        const double stall = longestStallMs(
            [&] {
                model->select(model->userModes()->rows().front().id);
                model->mode()->setDraftName(QStringLiteral("Ship log %1").arg(++round));
                model->mode()->save();
                model->selectLens(lensID);
                model->lens()->importPlaybook(QUrl::fromLocalFile(QString::fromStdString(r.playbook)));
            },
            [&] { return model->pendingActions() == 0; });
        state.SetIterationTime(stall / 1000.0);
    }
    r.modes->delayMs = 0;
    r.lenses->delayMs = 0;
}

void BM_IdleLoopStall(benchmark::State& state)
{
    for (auto _ : state) {
        QElapsedTimer waited;
        waited.start();
        const double stall = longestStallMs([] {}, [&] { return waited.elapsed() >= 1000; });
        state.SetIterationTime(stall / 1000.0);
    }
}

#define PAGE_FIGURES(name)                                                                                             \
    BENCHMARK(name)                                                                                                    \
        ->Unit(benchmark::kMillisecond)                                                                                \
        ->UseRealTime()                                                                                                \
        ->Iterations(10)                                                                                               \
        ->Repetitions(5)                                                                                               \
        ->ComputeStatistics("min", statisticMinimum)                                                                   \
        ->ComputeStatistics("max", statisticMaximum)
#define STALL_FIGURES(name)                                                                                            \
    BENCHMARK(name)                                                                                                    \
        ->Unit(benchmark::kMillisecond)                                                                                \
        ->UseManualTime()                                                                                              \
        ->Iterations(3)                                                                                                \
        ->Repetitions(5)                                                                                               \
        ->ComputeStatistics("min", statisticMinimum)                                                                   \
        ->ComputeStatistics("max", statisticMaximum)

PAGE_FIGURES(BM_ModesPageFirstOpen);
PAGE_FIGURES(BM_ModesPageReturn);
PAGE_FIGURES(BM_ModesFirstFrameFloor);
STALL_FIGURES(BM_ModesSaveAndImportStall);
STALL_FIGURES(BM_IdleLoopStall);

} // namespace

// The engine and the application go before the desktop they drew on, in that order.
int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    Bench::FailureNotingReporter reporter;
    const auto ran = benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    run().engine.reset();
    run().application.reset();
    return Bench::exitStatus(ran, reporter.failed());
}

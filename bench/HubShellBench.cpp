// The hub's shell on a desktop of its own (Xvfb, openbox, OpenGL on llvmpipe): its first frame
// in a new window, and the frame after switching back to a page it made and kept, each beside a
// bare Qt Quick view of the same items written as static QML (no models, no loaders, no
// bindings to a shell model) doing the same.
#include <fstream>
#include <memory>
#include <string>

#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QtQml/qqmlextensionplugin.h>

#include <benchmark/benchmark.h>

#include "CorvelleUI/Hub/HubPages.h"
#include "CorvelleUI/Hub/HubShellModel.h"
#include "ProcessRun.h"
#include "QuickDesktop.h"

Q_IMPORT_QML_PLUGIN(CorvelleUIPlugin)

namespace {

// The shell's items as plain QML: the wash, a sidebar of eight rows with symbols and titles,
// and two pages of a header each, one of them shown.
const char* const staticShell = R"(
import QtQuick
Rectangle {
    width: 1200; height: 820
    color: "#f1f4fb"
    property bool second: false
    Rectangle {
        x: 18; y: 20; width: 200; height: parent.height - 40; radius: 22
        color: "white"; border.color: "#e3e7f0"
        Column {
            x: 16; y: 16; spacing: 4
            Text { text: "voxlet"; font.pixelSize: 15; font.bold: true; height: 56 }
            Repeater {
                model: ["Zibbo", "Room", "Library", "Notepad", "Calls", "Modes", "Dictionary", "Settings"]
                Rectangle {
                    required property string modelData
                    width: 168; height: 36; radius: 8
                    color: modelData === "Library" ? "#e3ebfb" : "transparent"
                    Row {
                        x: 10; anchors.verticalCenter: parent.verticalCenter; spacing: 10
                        Text { text: "\u2022"; width: 17 }
                        Text { text: parent.parent.modelData; font.pixelSize: 13 }
                    }
                }
            }
        }
    }
    Item {
        x: 246; y: 24; visible: !parent.second
        Text { text: "Library"; font.pixelSize: 40; font.bold: true }
        Text { y: 52; text: "This page is on its way."; font.pixelSize: 13 }
    }
    Item {
        x: 246; y: 24; visible: parent.second
        Text { text: "Calls"; font.pixelSize: 40; font.bold: true }
        Text { y: 52; text: "This page is on its way."; font.pixelSize: 13 }
    }
}
)";

struct Run {
    QuickDesktop desktop;
    int argc = 1;
    char name[16] = "hub-shell-bench";
    char* argv[2] = { name, nullptr };
    std::unique_ptr<QGuiApplication> application = std::make_unique<QGuiApplication>(argc, argv);
    std::unique_ptr<QQmlEngine> engine = std::make_unique<QQmlEngine>();
    std::string staticView = "/tmp/corvelle-hub-shell-bench-static.qml";

    Run()
    {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
        engine->addImportPath(QStringLiteral("qrc:/"));
        std::ofstream(staticView) << staticShell;
    }
};

ProcessRun<Run> processRun;

Run& run()
{
    return processRun.get();
}

struct ShellParts {
    CorvelleUI::HubShellModel model { CorvelleUI::HubSection::library, {}, [] { return false; }, nullptr };
    CorvelleUI::HubPages pages;
};

std::unique_ptr<QQuickView> shellView(ShellParts& parts)
{
    auto view = std::make_unique<QQuickView>(run().engine.get(), nullptr);
    view->setInitialProperties({ { QStringLiteral("shellModel"), QVariant::fromValue(static_cast<QObject*>(&parts.model)) },
        { QStringLiteral("pages"), QVariant::fromValue(static_cast<QObject*>(&parts.pages)) },
        { QStringLiteral("reduceMotion"), true } });
    view->setResizeMode(QQuickView::SizeRootObjectToView);
    view->resize(1200, 820);
    return view;
}

std::unique_ptr<QQuickView> staticView()
{
    auto view = std::make_unique<QQuickView>(run().engine.get(), nullptr);
    view->resize(1200, 820);
    return view;
}

// Shows the view's source and waits for the first frame on screen.
bool firstFrame(QQuickView& view, const QUrl& source)
{
    bool swapped = false;
    QObject::connect(&view, &QQuickWindow::frameSwapped, &view, [&] { swapped = true; });
    view.setSource(source);
    view.show();
    return pumpUntil([&] { return swapped; });
}

// Runs `change` and waits for the next frame on screen.
template <class Change> bool nextFrame(QQuickView& view, Change&& change)
{
    bool swapped = false;
    const auto connection = QObject::connect(&view, &QQuickWindow::frameSwapped, &view, [&] { swapped = true; });
    change();
    const bool done = pumpUntil([&] { return swapped; });
    QObject::disconnect(connection);
    return done;
}

void BM_HubShellFirstFrame(benchmark::State& state)
{
    run();
    for (auto _ : state) {
        ShellParts parts;
        auto view = shellView(parts);
        if (!firstFrame(*view, QUrl(QStringLiteral("qrc:/CorvelleUI/Hub/HubShellView.qml")))) {
            state.SkipWithError("the shell never drew a frame");
            break;
        }
        state.PauseTiming();
        view.reset();
        pumpFor(50);
        state.ResumeTiming();
    }
}

void BM_StaticShellFirstFrameFloor(benchmark::State& state)
{
    auto& r = run();
    for (auto _ : state) {
        auto view = staticView();
        if (!firstFrame(*view, QUrl::fromLocalFile(QString::fromStdString(r.staticView)))) {
            state.SkipWithError("the static view never drew a frame");
            break;
        }
        state.PauseTiming();
        view.reset();
        pumpFor(50);
        state.ResumeTiming();
    }
}

void BM_SwitchBackToAKeptPage(benchmark::State& state)
{
    run();
    ShellParts parts;
    auto view = shellView(parts);
    firstFrame(*view, QUrl(QStringLiteral("qrc:/CorvelleUI/Hub/HubShellView.qml")));
    // Both pages made once, as after a first visit.
    nextFrame(*view, [&] { parts.model.navigate(CorvelleUI::HubSection::calls); });
    for (auto _ : state) {
        state.PauseTiming();
        nextFrame(*view, [&] { parts.model.navigate(CorvelleUI::HubSection::calls); });
        state.ResumeTiming();
        if (!nextFrame(*view, [&] { parts.model.navigate(CorvelleUI::HubSection::library); })) {
            state.SkipWithError("no frame after the switch");
            break;
        }
    }
}

void BM_StaticSwitchFloor(benchmark::State& state)
{
    auto& r = run();
    auto view = staticView();
    firstFrame(*view, QUrl::fromLocalFile(QString::fromStdString(r.staticView)));
    QObject* root = view->rootObject();
    for (auto _ : state) {
        state.PauseTiming();
        nextFrame(*view, [&] { root->setProperty("second", true); });
        state.ResumeTiming();
        if (!nextFrame(*view, [&] { root->setProperty("second", false); })) {
            state.SkipWithError("no frame after the switch");
            break;
        }
    }
}

} // namespace

BENCHMARK(BM_HubShellFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(3)->ReportAggregatesOnly(false);
BENCHMARK(BM_StaticShellFirstFrameFloor)->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(3);
BENCHMARK(BM_SwitchBackToAKeptPage)->Unit(benchmark::kMillisecond)->Iterations(30)->Repetitions(3);
BENCHMARK(BM_StaticSwitchFloor)->Unit(benchmark::kMillisecond)->Iterations(30)->Repetitions(3);

// The engine and the application go before the desktop they drew on, in that order.
int main(int argc, char** argv)
{
    return runBenchmarks(argc, argv, processRun);
}

// What the views' one QML module costs a window that uses one of its types: a fresh engine that
// imports the module and makes an item, beside a fresh engine that imports only Qt Quick and
// makes the same item. A module per area could only save the difference between the two, once
// per engine; the first import in the process (the module's C++ types registered, its qmldir
// read) is measured once at start and printed beside Qt Quick's own.
#include <chrono>
#include <cstdio>
#include <memory>

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>

#include <benchmark/benchmark.h>

#include "FailingRuns.h"
#include "FrameFigures.h"

Q_IMPORT_QML_PLUGIN(CorvelleUIPlugin)

namespace {

const char* const withModule = "import QtQuick\nimport CorvelleUI\nItem { width: 10; height: 10 }\n";
const char* const quickOnly = "import QtQuick\nItem { width: 10; height: 10 }\n";

// A fresh engine that makes the item of `source`; false when the source does not load.
bool qmlModuleMake(const char* source)
{
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    component.setData(source, QUrl(QStringLiteral("qrc:/qml-module-bench.qml")));
    std::unique_ptr<QObject> made(component.create());
    if (!made) {
        std::fprintf(stderr, "qml module bench: %s\n", qPrintable(component.errorString()));
    }
    return made != nullptr;
}

double qmlModuleMillisecondsOf(const char* source)
{
    const auto start = std::chrono::steady_clock::now();
    qmlModuleMake(source);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void qmlModuleRun(benchmark::State& state, const char* source)
{
    for (auto _ : state) {
        if (!qmlModuleMake(source)) {
            state.SkipWithError("the item did not load");
            break;
        }
    }
}

void BM_EngineWithModule(benchmark::State& state)
{
    qmlModuleRun(state, withModule);
}
void BM_EngineWithModuleFloor(benchmark::State& state)
{
    qmlModuleRun(state, quickOnly);
}

#define QML_MODULE_FIGURES(name)                                                                                       \
    BENCHMARK(name)                                                                                                    \
        ->Unit(benchmark::kMillisecond)                                                                                \
        ->UseRealTime()                                                                                                \
        ->Iterations(50)                                                                                               \
        ->Repetitions(5)                                                                                               \
        ->ComputeStatistics("min", statisticMinimum)                                                                   \
        ->ComputeStatistics("max", statisticMaximum)

QML_MODULE_FIGURES(BM_EngineWithModule);
QML_MODULE_FIGURES(BM_EngineWithModuleFloor);

} // namespace

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication application(argc, argv);
    // The first imports in the process, in this order: Qt Quick's own, then the module's on top
    // of a Qt Quick already loaded, then Qt Quick again (what any later engine pays).
    const double quickFirst = qmlModuleMillisecondsOf(quickOnly);
    const double moduleFirst = qmlModuleMillisecondsOf(withModule);
    const double quickAgain = qmlModuleMillisecondsOf(quickOnly);
    std::printf("first import in the process: Qt Quick %.2f ms; the module on a loaded Qt Quick %.2f ms, "
                "against %.2f ms for Qt Quick alone again\n",
        quickFirst, moduleFirst, quickAgain);
    benchmark::Initialize(&argc, argv);
    Bench::FailureNotingReporter reporter;
    const auto ran = benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return Bench::exitStatus(ran, reporter.failed());
}

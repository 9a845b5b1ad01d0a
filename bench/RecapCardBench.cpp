// The weekly recap card's PNG: drawn offscreen at 1440 × 840 and written atomically, beside the
// floor of writing an image of that size with QImage::save alone. After the runs a table gives
// each median and its ratio to the floor's. On the private desktop of the window benchmarks.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

#include <benchmark/benchmark.h>

#include "CorvelleUI/Missions/RecapSharing.h"
#include "FailingRuns.h"
#include "MedianCollector.h"
#include "ProcessRun.h"
#include "QuickDesktop.h"

Q_IMPORT_QML_PLUGIN(CorvelleUIPlugin)

namespace {

struct Run {
    QuickDesktop desktop;
    int argc = 1;
    char name[18] = "recap-card-bench";
    char* argv[2] = { name, nullptr };
    std::unique_ptr<QGuiApplication> application = [this] {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
        return std::make_unique<QGuiApplication>(argc, argv);
    }();
    std::unique_ptr<QQmlEngine> engine = [] {
        auto made = std::make_unique<QQmlEngine>();
        made->addImportPath(QStringLiteral("qrc:/"));
        return made;
    }();
    QString folder = QDir::temp().filePath(QStringLiteral("recap-card-bench"));
};

ProcessRun<Run> processRun;

Run& run()
{
    return processRun.get();
}

void cardPNG(benchmark::State& state)
{
    auto& made = run();
    const auto path = QDir(made.folder).filePath(QStringLiteral("card.png"));
    for (auto _ : state) {
        const auto image = CorvelleUI::RecapSharing::renderCard(
            *made.engine, 12345, QStringLiteral("1h 5m"), { 300, 1200, 800, 0, 40, 0, 0 }, QStringLiteral("Pip"));
        if (!CorvelleUI::RecapFiles::writePNG(image, path, true))
            state.SkipWithError("the card was not written");
    }
}

void floorPNG(benchmark::State& state)
{
    auto& made = run();
    QDir().mkpath(made.folder);
    const auto path = QDir(made.folder).filePath(QStringLiteral("floor.png"));
    // A picture like the card's: the same size, a soft gradient and some detail to compress.
    QImage image(1440, 840, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgba(20 + x / 12, 24 + y / 10, 40 + ((x ^ y) & 15), 255));
    for (auto _ : state)
        benchmark::DoNotOptimize(image.save(path, "PNG"));
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    auto& made = run();
    const auto check = CorvelleUI::RecapSharing::renderCard(
        *made.engine, 12345, QStringLiteral("1h 5m"), { 300, 1200, 800, 0, 40, 0, 0 }, QStringLiteral("Pip"));
    if (check.size() != QSize(1440, 840)) {
        std::fprintf(stderr, "RecapCardBench: the card was not drawn\n");
        return 1;
    }
    const auto smallest
        = [](const std::vector<double>& times) { return *std::min_element(times.begin(), times.end()); };
    const auto largest = [](const std::vector<double>& times) { return *std::max_element(times.begin(), times.end()); };
    using Body = void (*)(benchmark::State&);
    const std::vector<std::pair<const char*, Body>> forms { { "RecapCard/PNG", cardPNG },
        { "RecapCard/Floor", floorPNG } };
    for (const auto& [form, body] : forms) {
        benchmark::RegisterBenchmark(form, body)
            ->Repetitions(10)
            ->ReportAggregatesOnly(true)
            ->ComputeStatistics("min", smallest)
            ->ComputeStatistics("max", largest)
            ->Unit(benchmark::kMillisecond);
    }
    MedianCollector reporter;
    const auto ran = benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto floor = reporter.medians.find("RecapCard/Floor");
    if (floor != reporter.medians.end()) {
        std::printf("\n%-20s %14s %8s\n", "form", "median (ms)", "ratio");
        for (const char* form : { "RecapCard/PNG", "RecapCard/Floor" }) {
            const auto median = reporter.medians.find(form);
            if (median != reporter.medians.end())
                std::printf("%-20s %14.2f %7.2fx\n", form, median->second, median->second / floor->second);
        }
    }
    QDir(made.folder).removeRecursively();
    benchmark::Shutdown();
    processRun.end();
    return Bench::exitStatus(ran, reporter.failed);
}

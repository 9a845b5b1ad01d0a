// The first-run tour on a desktop of its own (Xvfb, openbox, OpenGL on llvmpipe): the frame that
// first shows the tour after the presenter sets its model over a window already on screen, as
// the hub's root view lays it, beside the floor: the same window showing a bare view of the
// tour's static items (the backdrop, the balloon and its line, a disc where the companion
// stands, the button and the skip link) with nothing behind them.
#include <fstream>
#include <memory>
#include <string>

#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QtQml/qqmlextensionplugin.h>

#include <benchmark/benchmark.h>

#include "CorvelleUI/Onboarding/OnboardingModel.h"
#include "CorvelleUI/Onboarding/OnboardingPresenter.h"
#include "FailingRuns.h"
#include "QuickDesktop.h"
#include "Support/Executor.h"
#include "Support/MainQueue.h"

Q_IMPORT_QML_PLUGIN(CorvelleUIPlugin)

namespace {

class TourBenchQueue final : public Support::MainQueue {
public:
    void post(std::function<void()> work) override
    {
        QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(work), Qt::QueuedConnection);
    }
};

// The hub's root view reduced to what the tour needs: the page underneath, and the tour loaded
// over it exactly while the presenter holds a model.
const char* const tourView = R"(
import QtQuick
import CorvelleUI
Rectangle {
    id: root
    property QtObject presenter: null
    color: HubPalettes.day.pageWash
    Loader {
        objectName: "tour-slot"
        anchors.fill: parent
        active: root.presenter !== null && root.presenter.model !== null
        sourceComponent: OnboardingView { model: root.presenter ? root.presenter.model : null }
    }
}
)";

// The floor: the tour's first screen as static items, loaded the same way.
const char* const floorView = R"(
import QtQuick
Rectangle {
    id: root
    property bool shown: false
    color: "#f4f5fb"
    Loader {
        objectName: "tour-slot"
        anchors.fill: parent
        active: root.shown
        sourceComponent: Item {
            Rectangle {
                anchors.fill: parent
                gradient: Gradient {
                    GradientStop { position: 0; color: Qt.rgba(0, 0, 0, 0.62) }
                    GradientStop { position: 1; color: Qt.rgba(0, 0, 0, 0.78) }
                }
            }
            Text { anchors.right: parent.right; anchors.top: parent.top; anchors.margins: 24
                   text: "Skip the tour"; color: "white"; font.pixelSize: 12; font.underline: true }
            Column {
                anchors.centerIn: parent
                spacing: 20
                Rectangle {
                    width: 380; height: 96; radius: 22; color: "white"
                    Column {
                        x: 18; y: 14; width: 344; spacing: 6
                        Text { text: "Hey. I'm Zib."; font.pixelSize: 18; font.bold: true }
                        Text { width: parent.width; wrapMode: Text.Wrap; font.pixelSize: 14
                               text: "I live on your desktop now. Let me show you around \u2014 3 minutes, tops." }
                    }
                }
                Rectangle { anchors.horizontalCenter: parent.horizontalCenter; width: 150; height: 150; radius: 75
                            color: "#e8ecfb" }
                Rectangle {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 160; height: 38; radius: 19; color: "white"
                    Text { anchors.centerIn: parent; text: "Show me around"; font.pixelSize: 14; font.bold: true }
                }
            }
        }
    }
}
)";

struct Run {
    QuickDesktop desktop;
    int argc = 1;
    char name[24] = "onboarding-tour-bench";
    char* argv[2] = { name, nullptr };
    std::unique_ptr<QGuiApplication> application = std::make_unique<QGuiApplication>(argc, argv);
    std::unique_ptr<QQmlEngine> engine = std::make_unique<QQmlEngine>();
    std::shared_ptr<Support::Executor> executor = std::make_shared<Support::ThreadPoolExecutor>(2);
    std::shared_ptr<Support::MainQueue> mainQueue = std::make_shared<TourBenchQueue>();
    std::string tourSource = "/tmp/corvelle-tour-bench-view.qml";
    std::string floorSource = "/tmp/corvelle-tour-bench-floor.qml";

    Run()
    {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
        engine->addImportPath(QStringLiteral("qrc:/"));
        std::ofstream(tourSource) << tourView;
        std::ofstream(floorSource) << floorView;
    }

    // A tour as the application makes it, its actions doing nothing.
    std::shared_ptr<CorvelleUI::OnboardingModel> tour() const
    {
        return CorvelleUI::OnboardingModel::create(CorvelleUI::OnboardingModel::UseCase::dictation,
            CorvelleUI::OnboardingModel::Actions {}, { executor, mainQueue, "right Super" });
    }

    // A window on screen with `source` drawn once.
    std::unique_ptr<QQuickView> shownView(const std::string& source, const QVariantMap& properties)
    {
        auto made = std::make_unique<QQuickView>(engine.get(), nullptr);
        made->setResizeMode(QQuickView::SizeRootObjectToView);
        made->resize(1100, 760);
        made->setInitialProperties(properties);
        frameAfter(
            *made,
            [&] {
                made->setSource(QUrl::fromLocalFile(QString::fromStdString(source)));
                made->show();
            },
            [&] { return made->isExposed() && made->rootObject() != nullptr; });
        return made;
    }
};

Run& run()
{
    static Run instance;
    return instance;
}

// Whether the slot's loaded item is there.
bool slotLoaded(QQuickView& view)
{
    auto* slot = view.rootObject()->findChild<QQuickItem*>(QStringLiteral("tour-slot"));
    return slot != nullptr && slot->property("item").value<QObject*>() != nullptr;
}

void BM_TourFirstFrame(benchmark::State& state)
{
    auto& r = run();
    CorvelleUI::OnboardingPresenter presenter;
    auto view = r.shownView(
        r.tourSource, { { QStringLiteral("presenter"), QVariant::fromValue(static_cast<QObject*>(&presenter)) } });
    for (auto _ : state) {
        auto tour = r.tour();
        if (!frameAfter(
                *view, [&] { presenter.setModel(tour); }, [&] { return slotLoaded(*view); })) {
            state.SkipWithError("the tour never drew");
            break;
        }
        state.PauseTiming();
        presenter.setModel(nullptr);
        pumpFor(50);
        state.ResumeTiming();
    }
}

void BM_TourFirstFrameFloor(benchmark::State& state)
{
    auto& r = run();
    auto view = r.shownView(r.floorSource, {});
    for (auto _ : state) {
        if (!frameAfter(
                *view, [&] { view->rootObject()->setProperty("shown", true); }, [&] { return slotLoaded(*view); })) {
            state.SkipWithError("the floor never drew");
            break;
        }
        state.PauseTiming();
        view->rootObject()->setProperty("shown", false);
        pumpFor(50);
        state.ResumeTiming();
    }
}

#define TOUR_FIGURES(name)                                                                                             \
    BENCHMARK(name)                                                                                                    \
        ->Unit(benchmark::kMillisecond)                                                                                \
        ->UseRealTime()                                                                                                \
        ->Iterations(10)                                                                                               \
        ->Repetitions(5)                                                                                               \
        ->ComputeStatistics("min", statisticMinimum)                                                                   \
        ->ComputeStatistics("max", statisticMaximum)

TOUR_FIGURES(BM_TourFirstFrame);
TOUR_FIGURES(BM_TourFirstFrameFloor);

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

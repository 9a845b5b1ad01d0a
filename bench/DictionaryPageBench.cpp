// The dictionary page over 10 000 words on a desktop of its own (Xvfb, openbox, OpenGL on
// llvmpipe): its first frame in a new window with the list read, and a search keystroke to the
// frame that shows its result, each beside the floor: a bare ListView over a plain
// QAbstractListModel holding the same rows (the word and its heard form), read from the same
// store on the UI thread and filtered by a plain loop over lower-cased words, reset whole.
#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QtQml/qqmlextensionplugin.h>

#include <benchmark/benchmark.h>

#include "CorvelleUI/Settings/DictionarySettingsModel.h"
#include "PlainPairRows.h"
#include "ProcessRun.h"
#include "QuickDesktop.h"
#include "Store/MemoryStore.h"
#include "Support/MainQueue.h"
#include "Support/SerialQueue.h"

Q_IMPORT_QML_PLUGIN(CorvelleUIPlugin)

namespace {

constexpr int dictionaryWords = 10'000;

class QueuedMainQueue final : public Support::MainQueue {
public:
    void post(std::function<void()> work) override
    {
        QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(work), Qt::QueuedConnection);
    }
};

std::string wordAt(int index)
{
    return "term " + std::to_string(index);
}
std::string heardAt(int index)
{
    return "turm " + std::to_string(index);
}

// The page in a plain window, as the hub shows it.
const char* const pageView = R"(
import QtQuick
import CorvelleUI
Rectangle {
    id: root
    property QtObject model: null
    color: HubPalettes.day.pageWash
    DictionaryPage {
        anchors.fill: parent
        model: root.model
        palette: HubPalettes.day
        ghostName: "Zib"
        reduceMotion: true
    }
}
)";

// The floor: a ListView of the same rows (a word over its heard form) with nothing around it.
const char* const floorView = R"(
import QtQuick
ListView {
    spacing: 12
    delegate: Column {
        required property string rightWord
        required property string wrongWord
        x: 34
        Text { text: rightWord; textFormat: Text.PlainText; font.pixelSize: 14; font.bold: true }
        Text { text: "heard as \u201C" + wrongWord + "\u201D"; textFormat: Text.PlainText; font.pixelSize: 11 }
    }
}
)";

// The floor's model: the rows in a vector, filtered by a loop and reset whole.
class PlainWords final : public Bench::PlainPairRows {
public:
    // The store's entries, newest first, read on the caller's thread.
    explicit PlainWords(Store::DictionaryStore& store)
        : PlainPairRows("rightWord", "wrongWord")
    {
        const auto entries = store.dictionaryEntries();
        for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry)
            all_.emplace_back(QString::fromStdString(entry->right), QString::fromStdString(entry->wrong.value_or("")));
        replaceAll(all_);
    }
    void filter(const QString& query)
    {
        std::vector<Row> shown;
        const QString key = query.toLower();
        for (const auto& row : all_) {
            if (row.first.toLower().contains(key) || row.second.toLower().contains(key))
                shown.push_back(row);
        }
        replaceAll(std::move(shown));
    }

private:
    std::vector<Row> all_;
};

struct Run {
    QuickDesktop desktop;
    int argc = 1;
    char name[24] = "dictionary-page-bench";
    char* argv[2] = { name, nullptr };
    std::unique_ptr<QGuiApplication> application = std::make_unique<QGuiApplication>(argc, argv);
    std::unique_ptr<QQmlEngine> engine = std::make_unique<QQmlEngine>();
    std::shared_ptr<Store::MemoryStore> store = std::make_shared<Store::MemoryStore>();
    std::shared_ptr<Support::SerialQueue> worker = std::make_shared<Support::SerialQueue>("bench.dictionary");
    std::shared_ptr<Support::MainQueue> mainQueue = std::make_shared<QueuedMainQueue>();
    std::string pageSource = "/tmp/corvelle-dictionary-bench-page.qml";
    std::string floorSource = "/tmp/corvelle-dictionary-bench-floor.qml";

    Run()
    {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
        engine->addImportPath(QStringLiteral("qrc:/"));
        std::ofstream(pageSource) << pageView;
        std::ofstream(floorSource) << floorView;
        for (int i = 0; i < dictionaryWords; ++i) {
            store->saveDictionaryEntry(AppCore::DictionaryEntry("id-" + std::to_string(i), heardAt(i), wordAt(i),
                AppCore::DictionaryEntry::Kind::replacement, AppCore::DictionaryEntry::Source::manual, 0, 0, false,
                false, Support::Date::fromSecondsSince1970(1'700'000'000 + i), std::nullopt));
        }
    }

    std::unique_ptr<CorvelleUI::DictionarySettingsModel> model()
    {
        return std::make_unique<CorvelleUI::DictionarySettingsModel>(CorvelleUI::DictionarySettingsModel::Services {
            .store = store, .worker = worker, .mainQueue = mainQueue, .clock = nullptr });
    }
    std::unique_ptr<QQuickView> view()
    {
        auto made = std::make_unique<QQuickView>(engine.get(), nullptr);
        made->setResizeMode(QQuickView::SizeRootObjectToView);
        made->resize(960, 760);
        return made;
    }
};

ProcessRun<Run> processRun;

Run& run()
{
    return processRun.get();
}

int listCount(QQuickView& view, const char* name)
{
    auto* list = view.rootObject()->objectName() == QLatin1String(name)
        ? view.rootObject()
        : view.rootObject()->findChild<QQuickItem*>(name);
    return list ? list->property("count").toInt() : -1;
}

void BM_DictionaryPageFirstFrame(benchmark::State& state)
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
            [&] { return model->visibleEntries()->count() == dictionaryWords && view->isExposed(); });
        if (!drawn) {
            state.SkipWithError("the page never drew its list");
            break;
        }
        state.PauseTiming();
        view.reset();
        model.reset();
        pumpFor(50);
        state.ResumeTiming();
    }
}

void BM_DictionaryFirstFrameFloor(benchmark::State& state)
{
    auto& r = run();
    for (auto _ : state) {
        PlainWords words(*r.store);
        auto view = r.view();
        view->setInitialProperties({ { QStringLiteral("model"), QVariant::fromValue(static_cast<QObject*>(&words)) } });
        const bool drawn = frameAfter(
            *view,
            [&] {
                view->setSource(QUrl::fromLocalFile(QString::fromStdString(r.floorSource)));
                view->show();
            },
            [&] { return view->isExposed(); });
        if (!drawn) {
            state.SkipWithError("the floor never drew its list");
            break;
        }
        state.PauseTiming();
        view.reset();
        pumpFor(50);
        state.ResumeTiming();
    }
}

// The page's model alone, from its making to the list of every word on the UI thread: the part
// of the first frame that waits on the read.
void BM_DictionaryListRead(benchmark::State& state)
{
    auto& r = run();
    for (auto _ : state) {
        auto model = r.model();
        if (!pumpUntil([&] { return model->visibleEntries()->count() == dictionaryWords; })) {
            state.SkipWithError("the list never came");
            break;
        }
        state.PauseTiming();
        model.reset();
        pumpFor(10);
        state.ResumeTiming();
    }
}

// One keystroke narrowing the list from every word to those holding "99" (280 of them), the
// list shown again between keystrokes.
void BM_DictionarySearchKeystroke(benchmark::State& state)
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
        [&] { return model->visibleEntries()->count() == dictionaryWords; });
    for (auto _ : state) {
        state.PauseTiming();
        frameAfter(
            *view, [&] { model->setQuery("9"); }, [] { return true; });
        state.ResumeTiming();
        if (!frameAfter(
                *view, [&] { model->setQuery("99"); }, [&] { return listCount(*view, "dictionary-list") == 280; })) {
            state.SkipWithError("the search never showed its result");
            break;
        }
    }
}

void BM_DictionarySearchKeystrokeFloor(benchmark::State& state)
{
    auto& r = run();
    PlainWords words(*r.store);
    auto view = r.view();
    view->setInitialProperties({ { QStringLiteral("model"), QVariant::fromValue(static_cast<QObject*>(&words)) } });
    frameAfter(
        *view,
        [&] {
            view->setSource(QUrl::fromLocalFile(QString::fromStdString(r.floorSource)));
            view->show();
        },
        [&] { return view->isExposed(); });
    for (auto _ : state) {
        state.PauseTiming();
        frameAfter(
            *view, [&] { words.filter(QStringLiteral("9")); }, [] { return true; });
        state.ResumeTiming();
        if (!frameAfter(
                *view, [&] { words.filter(QStringLiteral("99")); }, [&] { return words.rowCount() == 280; })) {
            state.SkipWithError("the floor never showed its result");
            break;
        }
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

PAGE_FIGURES(BM_DictionaryPageFirstFrame);
PAGE_FIGURES(BM_DictionaryFirstFrameFloor);
PAGE_FIGURES(BM_DictionaryListRead);
PAGE_FIGURES(BM_DictionarySearchKeystroke);
PAGE_FIGURES(BM_DictionarySearchKeystrokeFloor);

} // namespace

// The engine and the application go before the desktop they drew on, in that order.
int main(int argc, char** argv)
{
    return runBenchmarks(argc, argv, processRun);
}

// The live-call panel's real view in its window on a desktop of its own (Xvfb, openbox, OpenGL on
// llvmpipe), over a real live transcript and insights engine fed a scripted call in real time: a
// final line every 4 s with the sides alternating, interim text every 150 ms, a new note every
// 30 s and the clock each second; on the Notes tab with the transcript drawer open, then on Ask.
// Reported: CPU seconds per minute of call (every thread), resident memory at the tenth, the half
// and the end of the call and its peak, and frames per second beside the feed's changes per second.
//
// The floor, in a child process of the same run on the same desktop: the same feed drawn by a bare
// Qt Quick window of the same size (a ListView over a plain list model with the same rows, two
// texts for the interim lines and one for the note's plain text, in the same font).
//
// The call is measured from its first second: the note fills up during it, a bullet a run for its
// first six minutes, as a real call's note does, and from then on each run rewords one bullet.
// Where the memory is at each minute goes to standard error. For diagnosis only,
// CORVELLE_LIVE_BENCH_WARM_UP=1 has both sides draw an opening first at a quicker pace (84 lines
// and the twelve note runs that bring the note to its full size), so that the readings follow a
// note of full size; it is off by default, and the figures of a run with it are not the goal's.
//
// A full run is a 10-minute call and 2 minutes on Ask; CORVELLE_LIVE_BENCH_MINUTES sets the
// call's minutes (the Ask part is a fifth of them). With CORVELLE_LIVE_BENCH_COLLECT=1 both sides
// collect their QML garbage before each memory reading, to tell memory kept from memory waiting
// for a collection.
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QAbstractListModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

#include <benchmark/benchmark.h>

#include "CallPipeline/LiveInsightsEngine.h"
#include "CallPipeline/LiveTranscript.h"
#include "CorvelleApp/Overlays/LiveTranscriptOverlay.h"
#include "CorvelleApp/Overlays/QuickPanelWindows.h"
#include "CorvelleApp/PanelWindows.h"
#include "CorvelleApp/QtMainQueue.h"
#include "CorvelleUI/Assistant/ZibboViewModel.h"
#include "CorvelleUI/Calls/LiveCallPanelSelection.h"
#include "CorvelleUI/Calls/LiveNoteModel.h"
#include "CorvelleUI/Calls/LiveTranscriptListModel.h"
#include "CorvelleUI/PanelViews.h"
#include "Platform/QtMainThreadTimers.h"
#include "Platform/QtScreenList.h"
#include "ProcessRun.h"
#include "QuickDesktop.h"
#include "ResidentMemory.h"
#include "Support/Clock.h"
#include "Support/Executor.h"

namespace {

using CallPipeline::CallSpeaker;

// The call's length in minutes, and the minutes on Ask after it.
double callMinutes()
{
    const char* set = std::getenv("CORVELLE_LIVE_BENCH_MINUTES");
    const double minutes = set != nullptr ? std::atof(set) : 10.0;
    return minutes > 0 ? minutes : 10.0;
}

double cpuSeconds()
{
    rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// What the scripted call says: line `index`, alternating the sides.
std::string lineText(int index)
{
    static const char* const words[] = { "the", "release", "ships", "on", "Friday", "and", "the", "customers", "hear",
        "about", "it", "on", "Monday", "with", "the", "new", "pricing", "page" };
    std::string text = "Line " + std::to_string(index) + ":";
    for (int word = 0; word < 12; ++word) {
        text += " ";
        text += words[(index + word) % (sizeof words / sizeof *words)];
    }
    return text;
}

CallSpeaker sideOf(int index)
{
    return index % 2 == 0 ? CallSpeaker::you : CallSpeaker::them;
}

// The note after `runs` runs of the insights: it grows by a point each run up to twelve; from then
// on each run rewords one point, so that every run still brings a new note of the same size.
std::string noteText(int runs)
{
    std::string text = "## key_points\n";
    for (int point = 0; point <= std::min(runs, 11); ++point) {
        text += "- Point " + std::to_string(point) + " of the call, kept as a whole sentence"
            + (runs > 11 && point == runs % 12 ? ", reworded in run " + std::to_string(runs) : std::string()) + ". @0"
            + std::to_string(point % 10) + ":00\n";
    }
    text += "## next_steps\n- Send the deck to the team \u2014 owner: Dana\nOPEN_QUESTION: no";
    return text;
}

// What drives the call: where each kind of change goes.
struct Feed {
    std::function<void(int index)> final;
    std::function<void(CallSpeaker side, const std::string& text)> interim;
    std::function<void(int runs)> note;
    std::function<void(int seconds)> clock;
};

// One phase's figures.
struct Figures {
    double cpuPerMinute = 0;
    double residentAtTenth = 0;
    double residentAtHalf = 0;
    double residentAtEnd = 0;
    double peak = 0;
    double framesPerSecond = 0;
    double changesPerSecond = 0;
    // Where the resident memory was at the tenth and at the end: what malloc had handed out, the
    // anonymous memory outside malloc and the mapped files.
    double heapAtTenth = 0;
    double heapAtEnd = 0;
    double outsideAtTenth = 0;
    double outsideAtEnd = 0;
    double filesAtTenth = 0;
    double filesAtEnd = 0;
};

void noteWhereMemoryIs(double& heap, double& outside, double& files)
{
    const auto snapshot = memorySnapshot();
    heap = snapshot.heapInUseMB;
    outside = snapshot.anonymousOutsideMallocMB();
    files = snapshot.fileMB;
}

// The opening drawn before the measured call when CORVELLE_LIVE_BENCH_WARM_UP=1 (for diagnosis):
// twelve note runs with seven lines before each (a run's 30 s of lines at one every 4 s).
constexpr int warmUpNoteRuns = 12;
constexpr int warmUpLinesPerRun = 7;

bool warmUpAsked()
{
    const char* set = std::getenv("CORVELLE_LIVE_BENCH_WARM_UP");
    return set != nullptr && std::string(set) == "1";
}

// Runs the scripted call for `minutes` in real time through `feed`, counting `window`'s frames;
// `beforeAsk` runs once the call proper is over, before the minutes on Ask.
Figures playCall(const char* side, const Feed& feed, QQuickWindow* window, QQmlEngine& engine, double minutes,
    double askMinutes, const std::function<void()>& beforeAsk)
{
    const char* collectSet = std::getenv("CORVELLE_LIVE_BENCH_COLLECT");
    const bool collect = collectSet != nullptr && std::string(collectSet) == "1";
    const auto beforeReading = [&] {
        if (collect) {
            engine.collectGarbage();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    };
    Figures figures;
    int finals = 0;
    int runs = 0;
    // The opening, only when asked for: drawn the same way on both sides before anything is
    // measured, the lines and note runs that bring the note to its full size, a line every 60 ms
    // and each run given the time to arrive.
    for (int run = 0; warmUpAsked() && run < warmUpNoteRuns; ++run) {
        for (int line = 0; line < warmUpLinesPerRun; ++line) {
            feed.final(finals++);
            pumpFor(60);
        }
        feed.note(++runs);
        pumpFor(300);
    }
    long frames = 0;
    long changes = 0;
    const auto connection = QObject::connect(window, &QQuickWindow::frameSwapped, [&] { ++frames; });
    const int callMs = static_cast<int>(minutes * 60000);
    const int totalMs = callMs + static_cast<int>(askMinutes * 60000);
    int seconds = 0;
    int interimWords = 0;
    // Each kind of change on a timer of its own; the event loop sleeps in between, as the
    // application's does.
    QTimer clock;
    QTimer interim;
    QTimer finalLine;
    QTimer note;
    for (auto* timer : { &clock, &interim, &finalLine, &note }) {
        timer->setTimerType(Qt::PreciseTimer);
    }
    QObject::connect(&clock, &QTimer::timeout, [&] {
        feed.clock(++seconds);
        ++changes;
    });
    QObject::connect(&interim, &QTimer::timeout, [&] {
        // The next line arriving word by word on its side.
        const auto words = lineText(finals).substr(0, static_cast<std::size_t>(8 + 5 * (interimWords++ % 12)));
        feed.interim(sideOf(finals), words);
        ++changes;
    });
    QObject::connect(&finalLine, &QTimer::timeout, [&] {
        feed.interim(sideOf(finals), "");
        feed.final(finals++);
        interimWords = 0;
        ++changes;
    });
    QObject::connect(&note, &QTimer::timeout, [&] {
        feed.note(++runs);
        ++changes;
    });
    QEventLoop loop;
    QTimer::singleShot(callMs / 10, Qt::PreciseTimer, [&] {
        beforeReading();
        figures.residentAtTenth = residentMB();
        noteWhereMemoryIs(figures.heapAtTenth, figures.outsideAtTenth, figures.filesAtTenth);
    });
    QTimer::singleShot(callMs / 2, Qt::PreciseTimer, [&] { figures.residentAtHalf = residentMB(); });
    QTimer::singleShot(callMs, Qt::PreciseTimer, [&] {
        beforeReading();
        figures.residentAtEnd = residentMB();
        noteWhereMemoryIs(figures.heapAtEnd, figures.outsideAtEnd, figures.filesAtEnd);
        if (beforeAsk) {
            beforeAsk();
        }
    });
    QTimer::singleShot(totalMs, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    // Where the memory is at each whole minute, on standard error, to see the growth's shape.
    QTimer minuteMark;
    minuteMark.setTimerType(Qt::PreciseTimer);
    int minutesPassed = 0;
    QObject::connect(&minuteMark, &QTimer::timeout, [&] {
        beforeReading();
        double heap = 0;
        double outside = 0;
        double files = 0;
        noteWhereMemoryIs(heap, outside, files);
        std::fprintf(stderr, "%s minute %d: resident %.2f MB, heap %.2f, outside malloc %.2f, files %.2f, lines %d\n",
            side, ++minutesPassed, residentMB(), heap, outside, files, finals);
    });
    resetPeakMB();
    const double cpuAtStart = cpuSeconds();
    QElapsedTimer elapsed;
    elapsed.start();
    clock.start(1000);
    interim.start(150);
    finalLine.start(4000);
    note.start(30000);
    minuteMark.start(60000);
    loop.exec();
    const double wallSeconds = static_cast<double>(elapsed.elapsed()) / 1000;
    QObject::disconnect(connection);
    figures.cpuPerMinute = (cpuSeconds() - cpuAtStart) / (wallSeconds / 60);
    figures.peak = statusMB("VmHWM:");
    figures.framesPerSecond = static_cast<double>(frames) / wallSeconds;
    figures.changesPerSecond = static_cast<double>(changes) / wallSeconds;
    return figures;
}

void printFigures(const Figures& figures)
{
    std::printf("cpu=%.6f tenth=%.6f half=%.6f end=%.6f peak=%.6f fps=%.6f changes=%.6f heap=%.6f,%.6f "
                "outside=%.6f,%.6f file=%.6f,%.6f\n",
        figures.cpuPerMinute, figures.residentAtTenth, figures.residentAtHalf, figures.residentAtEnd, figures.peak,
        figures.framesPerSecond, figures.changesPerSecond, figures.heapAtTenth, figures.heapAtEnd,
        figures.outsideAtTenth, figures.outsideAtEnd, figures.filesAtTenth, figures.filesAtEnd);
    std::fflush(stdout);
}

std::optional<Figures> parseFigures(const std::string& output)
{
    Figures figures;
    const auto at = output.find("cpu=");
    if (at == std::string::npos
        || std::sscanf(output.c_str() + at,
               "cpu=%lf tenth=%lf half=%lf end=%lf peak=%lf fps=%lf changes=%lf heap=%lf,%lf outside=%lf,%lf "
               "file=%lf,%lf",
               &figures.cpuPerMinute, &figures.residentAtTenth, &figures.residentAtHalf, &figures.residentAtEnd,
               &figures.peak, &figures.framesPerSecond, &figures.changesPerSecond, &figures.heapAtTenth,
               &figures.heapAtEnd, &figures.outsideAtTenth, &figures.outsideAtEnd, &figures.filesAtTenth,
               &figures.filesAtEnd)
            != 13) {
        return std::nullopt;
    }
    return figures;
}

// The floor's rows: the same roles the panel's rows show, in a plain list model.
class FloorLines final : public QAbstractListModel {
public:
    enum Role { speakerRole = Qt::UserRole + 1, stampRole, textRole };
    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(rows_.size());
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= static_cast<int>(rows_.size())) {
            return {};
        }
        const auto& row = rows_[static_cast<std::size_t>(index.row())];
        switch (role) {
        case speakerRole:
            return row.speaker;
        case stampRole:
            return row.stamp;
        case textRole:
            return row.text;
        default:
            return {};
        }
    }
    QHash<int, QByteArray> roleNames() const override
    {
        return { { speakerRole, "speaker" }, { stampRole, "stamp" }, { textRole, "lineText" } };
    }
    void append(QString speaker, QString stamp, QString text)
    {
        const int row = static_cast<int>(rows_.size());
        beginInsertRows({}, row, row);
        rows_.push_back({ std::move(speaker), std::move(stamp), std::move(text) });
        endInsertRows();
    }

private:
    struct Row {
        QString speaker;
        QString stamp;
        QString text;
    };
    std::vector<Row> rows_;
};

const char* const floorView = R"(
import QtQuick
Rectangle {
    width: 400; height: 560
    color: "#f4f6fb"
    property string interimYou
    property string interimThem
    property string note
    Text {
        id: noteText
        x: 16; y: 16; width: 368; height: 300
        text: note; textFormat: Text.PlainText; wrapMode: Text.Wrap
        font.pointSize: 13
    }
    ListView {
        id: list
        objectName: "floor-list"
        x: 16; y: 330; width: 368; height: 180
        clip: true
        model: lines
        onCountChanged: positionViewAtEnd()
        delegate: Column {
            width: ListView.view.width
            Text { text: speaker + "  " + stamp; textFormat: Text.PlainText; font.pointSize: 10; font.bold: true }
            Text { width: parent.width; text: lineText; textFormat: Text.PlainText; wrapMode: Text.Wrap; font.pointSize: 13 }
        }
    }
    Text { x: 16; y: 514; width: 368; text: interimYou; textFormat: Text.PlainText; elide: Text.ElideRight; font.pointSize: 13 }
    Text { x: 16; y: 536; width: 368; text: interimThem; textFormat: Text.PlainText; elide: Text.ElideRight; font.pointSize: 13 }
}
)";

QString stampOf(int index)
{
    const int seconds = index * 4;
    return QString::asprintf("[%02d:%02d]", seconds / 60, seconds % 60);
}

// The child's side: the bare window over the same feed, its figures on standard output.
int runFloor()
{
    int argc = 1;
    char name[] = "live-bench-floor";
    char* argv[] = { name, nullptr };
    QApplication application(argc, argv);
    FloorLines lines;
    QQmlEngine engine;
    engine.rootContext()->setContextProperty(QStringLiteral("lines"), &lines);
    QQmlComponent component(&engine);
    component.setData(floorView, QUrl(QStringLiteral("qrc:/LiveBenchFloor.qml")));
    std::unique_ptr<QQuickItem> root(qobject_cast<QQuickItem*>(component.create()));
    if (!root) {
        std::fprintf(stderr, "LiveCallPanelBench floor: %s\n", qPrintable(component.errorString()));
        return 1;
    }
    // A window of the panel's kind and size.
    auto window = emptyPanelKindWindow(QRect(860, 60, 400, 560));
    root->setParentItem(window->contentItem());
    window->show();
    pumpUntil([&] { return window->isExposed(); });
    pumpFor(1000);
    Feed feed {
        .final =
            [&](int index) {
                lines.append(sideOf(index) == CallSpeaker::you ? QStringLiteral("YOU") : QStringLiteral("THEM"),
                    stampOf(index), QString::fromStdString(lineText(index)));
            },
        .interim =
            [&](CallSpeaker side, const std::string& text) {
                root->setProperty(
                    side == CallSpeaker::you ? "interimYou" : "interimThem", QString::fromStdString(text));
            },
        .note = [&](int runs) { root->setProperty("note", QString::fromStdString(noteText(runs))); },
        .clock = [](int) {},
    };
    const double minutes = callMinutes();
    printFigures(playCall("floor", feed, window.get(), engine, minutes, minutes / 5, nullptr));
    return 0;
}

// The parent's side: the floor's figures from a child of this program on the same desktop.
std::optional<Figures> floorFigures()
{
    char self[4096];
    const auto length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) {
        return std::nullopt;
    }
    self[length] = '\0';
    FILE* pipe = ::popen((std::string("'") + self + "' --live-floor").c_str(), "r");
    if (pipe == nullptr) {
        return std::nullopt;
    }
    std::string output;
    char chunk[256];
    while (std::size_t read = std::fread(chunk, 1, sizeof chunk, pipe)) {
        output.append(chunk, read);
    }
    const int status = ::pclose(pipe);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return std::nullopt;
    }
    return parseFigures(output);
}

struct Run {
    QuickDesktop desktop;
    int argc = 1;
    char name[16] = "live-bench";
    char* argv[2] = { name, nullptr };
    std::unique_ptr<QApplication> application = std::make_unique<QApplication>(argc, argv);
    std::shared_ptr<CorvelleUI::PanelViews> views = std::make_shared<CorvelleUI::PanelViews>();
};

ProcessRun<Run> processRun;

// Items hang together by their parent items, not always by their object parents.
QQuickItem* named(QQuickItem* item, const QString& name)
{
    if (item->objectName() == name) {
        return item;
    }
    for (QQuickItem* child : item->childItems()) {
        if (QQuickItem* found = named(child, name)) {
            return found;
        }
    }
    return nullptr;
}

QQuickItem* findShown(const char* name)
{
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (auto* quick = qobject_cast<QQuickWindow*>(window); quick != nullptr && quick->isVisible()) {
            if (auto* item = named(quick->contentItem(), QString::fromUtf8(name))) {
                return item;
            }
        }
    }
    return nullptr;
}

void BM_LiveCallPanelOverAScriptedCall(benchmark::State& state)
{
    auto& r = processRun.get();
    CorvelleApp::QuickPanelWindows windows;
    windows.views = r.views;
    windows.system = CorvelleApp::x11PanelWindowSystem(nullptr);
    windows.liveCallView
        = [&] { return r.views->component(QStringLiteral("LiveCallPanelView"), QStringLiteral("Calls")); };
    auto screens = std::make_shared<Platform::QtScreenList>();
    auto timers = std::make_shared<Platform::QtMainThreadTimers>();
    for (auto _ : state) {
        auto transcript = std::make_shared<CallPipeline::LiveTranscript>();
        auto mainQueue = std::make_shared<CorvelleApp::QtMainQueue>();
        auto executor = std::make_shared<Support::ThreadPoolExecutor>(1);
        int asked = 0;
        // The engine's own timing stays still: the feed asks for each note itself, every 30 s.
        auto engine = CallPipeline::LiveInsightsEngine::create(
            transcript,
            [&asked](const std::string&, std::stop_token) { return std::optional<std::string>(noteText(++asked)); },
            std::make_shared<Support::ManualClock>(), mainQueue, executor);
        auto lines = std::make_shared<CorvelleUI::LiveTranscriptListModel>(transcript);
        auto note = std::make_shared<CorvelleUI::LiveNoteModel>(engine);
        auto ask = std::make_shared<CorvelleUI::ZibboViewModel>(CorvelleUI::ZibboViewModel::DraftActions {});
        auto overlay = CorvelleApp::LiveTranscriptOverlay::create({ windows.liveCallWindows(), screens, timers });
        overlay->show(lines, "", note, ask);
        QQuickItem* toggle = nullptr;
        if (!pumpUntil([&] { return (toggle = findShown("transcript-toggle")) != nullptr; })) {
            state.SkipWithError("the live-call panel never showed");
            break;
        }
        QQuickWindow* window = toggle->window();
        pumpFor(800);
        QMetaObject::invokeMethod(toggle, "activated");
        pumpFor(500);

        Feed feed {
            .final =
                [&](int index) {
                    const std::int64_t startMs = static_cast<std::int64_t>(index) * 4000;
                    std::string text = " ";
                    text += lineText(index);
                    transcript->appendFinal({ { std::move(text), true, startMs, startMs + 3500 } }, sideOf(index));
                },
            .interim = [&](CallSpeaker side, const std::string& text) { transcript->setInterim(text, side); },
            .note = [&](int) { engine->runNow(); },
            .clock =
                [&](int seconds) {
                    if (overlay->selection()) {
                        overlay->selection()->setRecordingSeconds(seconds);
                    }
                },
        };
        const double minutes = callMinutes();
        const auto figures = playCall("panel", feed, window, r.views->engine(), minutes, minutes / 5, [&] {
            if (overlay->selection()) {
                overlay->selection()->setTab(CorvelleUI::LiveCallTab::ask);
            }
        });
        overlay->closePanel();
        pumpFor(300);
        const auto floor = floorFigures();
        if (!floor) {
            state.SkipWithError("the floor's child process gave no figures");
            break;
        }
        state.counters["call_minutes"] = minutes;
        state.counters["warm_up_lines"] = warmUpAsked() ? warmUpNoteRuns * warmUpLinesPerRun : 0;
        state.counters["cpu_s_per_min"] = figures.cpuPerMinute;
        state.counters["floor_cpu_s_per_min"] = floor->cpuPerMinute;
        state.counters["cpu_ratio"] = floor->cpuPerMinute > 0 ? figures.cpuPerMinute / floor->cpuPerMinute : 0;
        state.counters["rss_tenth_MB"] = figures.residentAtTenth;
        state.counters["rss_half_MB"] = figures.residentAtHalf;
        state.counters["rss_end_MB"] = figures.residentAtEnd;
        state.counters["rss_peak_MB"] = figures.peak;
        state.counters["growth_MB"] = figures.residentAtEnd - figures.residentAtTenth;
        state.counters["floor_growth_MB"] = floor->residentAtEnd - floor->residentAtTenth;
        state.counters["heap_growth_MB"] = figures.heapAtEnd - figures.heapAtTenth;
        state.counters["floor_heap_growth_MB"] = floor->heapAtEnd - floor->heapAtTenth;
        state.counters["outside_malloc_growth_MB"] = figures.outsideAtEnd - figures.outsideAtTenth;
        state.counters["floor_outside_malloc_growth_MB"] = floor->outsideAtEnd - floor->outsideAtTenth;
        state.counters["file_growth_MB"] = figures.filesAtEnd - figures.filesAtTenth;
        state.counters["floor_file_growth_MB"] = floor->filesAtEnd - floor->filesAtTenth;
        state.counters["fps"] = figures.framesPerSecond;
        state.counters["floor_fps"] = floor->framesPerSecond;
        state.counters["changes_per_s"] = figures.changesPerSecond;
        state.counters["frames_per_change"]
            = figures.changesPerSecond > 0 ? figures.framesPerSecond / figures.changesPerSecond : 0;
    }
}

} // namespace

BENCHMARK(BM_LiveCallPanelOverAScriptedCall)->Unit(benchmark::kSecond)->Iterations(1);

int main(int argc, char** argv)
{
    for (int index = 1; index < argc; ++index) {
        if (std::string(argv[index]) == "--live-floor") {
            return runFloor();
        }
    }
    return runBenchmarks(argc, argv, processRun);
}

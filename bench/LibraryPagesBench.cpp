// The library, calls and notes pages on a desktop of their own (Xvfb, openbox, OpenGL on
// llvmpipe), over a generated library of 100 000 recordings in the real store, each beside its
// floor in the same run (10 000 of the recordings calls and 5 000 notes):
// - the Library and Calls pages' first frame in a new window, and on reopen (the window shown
//   again and the page's model reloaded, as the hub does when the page comes back on screen);
// - the Library page going from page 1 to page 2 to the last page;
// - a search typed a character at a time: from the last keystroke to the frame showing the
//   first page of its matches;
// - a call's page opened from the calls page;
// - a keystroke in a 200 KB note of the Notes page to the frame that shows it.
// The floors: a bare ListView over a plain QAbstractListModel holding the same 20 rows, read on
// the UI thread (the page through the store's read, the search through the hand-written FTS
// statement on a connection of its own) and reset whole; for the call's page, its title, tab
// names, recap and transcript lines as plain items over the call read on the UI thread; for the
// note, a bare TextEdit holding the same text. Each figure, page and floor alike, runs to the
// swap of the first frame that draws what it waits for (`frameShowing`). The goal: within twice
// the floor.
#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include <QGuiApplication>
#include <QKeyEvent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QStringList>
#include <QtQml/qqmlextensionplugin.h>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include "CorvelleUI/Calls/CallsPageSection.h"
#include "CorvelleUI/Calls/CallsViewModel.h"
#include "CorvelleUI/Library/LibraryRecordingText.h"
#include "CorvelleUI/Library/LibraryViewModel.h"
#include "CorvelleUI/Library/NotepadViewModel.h"
#include "BareSearch.h"
#include "FailingRuns.h"
#include "GeneratedLibrary.h"
#include "PlainPairRows.h"
#include "Platform/FontConfiguration.h"
#include "QuickDesktop.h"
#include "QuietQuickView.h"
#include "Store/MemoryStore.h"
#include "Store/SQLiteStatement.h"
#include "Store/SQLiteStore.h"
#include "Support/Executor.h"
#include "Support/MainQueue.h"

Q_IMPORT_QML_PLUGIN(CorvelleUIPlugin)

namespace {

using AppCore::Recording;
using Kind = AppCore::Recording::Kind;

constexpr int libraryRecordings = 100'000;
constexpr std::size_t noteBytes = 200 * 1024;

class LibraryPagesMainQueue final : public Support::MainQueue {
public:
    void post(std::function<void()> work) override
    {
        QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(work), Qt::QueuedConnection);
    }
};

// A page of the hub in a plain window, as the hub shows it: over the page wash, which is the
// window's clear colour.
std::string pageView(const char* page)
{
    return std::string(R"(
import QtQuick
import CorvelleUI
Item {
    id: root
    property QtObject model: null
    Binding {
        target: root.Window.window
        property: "color"
        value: HubPalettes.day.pageWash
        when: root.Window.window !== null
    }
    )") + page
        + R"( {
        anchors.fill: parent
        model: root.model
        palette: HubPalettes.day
        ghostName: "Zib"
        reduceMotion: true
    }
}
)";
}

// The floor of a list: the rows' first line and time, 40 high, with nothing around them.
const char* const floorListView = R"(
import QtQuick
ListView {
    objectName: "floor-list"
    delegate: Item {
        required property string firstLine
        required property string timeLabel
        width: ListView.view.width
        height: 40
        Text { x: 34; anchors.verticalCenter: parent.verticalCenter; text: firstLine; textFormat: Text.PlainText; font.pixelSize: 14; elide: Text.ElideRight; width: parent.width - 140 }
        Text { anchors.right: parent.right; anchors.rightMargin: 34; anchors.verticalCenter: parent.verticalCenter; text: timeLabel; textFormat: Text.PlainText; font.pixelSize: 11 }
    }
}
)";

// The floor of a call's page: its title, the five tab names, the recap and the transcript's lines
// in a list, made when `shown` turns true.
const char* const floorCallView = R"(
import QtQuick
Item {
    property string title
    property string summary
    property var lines: []
    property bool shown: false
    Loader {
        objectName: "floor-call"
        anchors.fill: parent
        active: parent.shown
        sourceComponent: Column {
            spacing: 12
            Text { text: title; textFormat: Text.PlainText; font.pixelSize: 26; font.bold: true }
            Row {
                spacing: 18
                Repeater {
                    model: ["TL;DR", "Actions", "Moments", "Transcript", "Notes"]
                    Text { required property string modelData; text: modelData; font.pixelSize: 13 }
                }
            }
            Text { width: 900; text: summary; textFormat: Text.PlainText; wrapMode: Text.Wrap; font.pixelSize: 14 }
            ListView {
                width: 900
                height: 400
                model: lines
                delegate: Text { required property string modelData; text: modelData; textFormat: Text.PlainText; font.pixelSize: 13 }
            }
        }
    }
}
)";

// The floor of the note's editor: a bare TextEdit holding the same text, with the focus.
const char* const floorEditorView = R"(
import QtQuick
Flickable {
    property string initialText
    contentHeight: editor.implicitHeight
    clip: true
    TextEdit {
        id: editor
        objectName: "floor-editor"
        width: parent.width
        wrapMode: TextEdit.Wrap
        textFormat: TextEdit.PlainText
        font.pixelSize: 14
        text: initialText
        focus: true
    }
}
)";

// The floor's model: the rows in a vector, reset whole. A reset is the least a list can be told,
// and it is safe here: the floor's window shows all 20 rows, so its list never has a row below
// the fold still being made when the rows change (the case that makes the product's lists
// remove and insert instead).
class PlainRows final : public Bench::PlainPairRows {
public:
    PlainRows()
        : PlainPairRows("firstLine", "timeLabel")
    {
    }
    void show(const std::vector<Recording>& recordings)
    {
        std::vector<Row> rows;
        rows.reserve(recordings.size());
        for (const auto& recording : recordings)
            rows.emplace_back(QString::fromStdString(CorvelleUI::LibraryRecordingText::firstLine(
                                  recording.title.value_or(recording.transcript))),
                QString::number(recording.createdAt.secondsSince1970(), 'f', 0));
        replaceAll(std::move(rows));
    }
};

// The calls page's model as the hub registers it, over the calls model it reloads.
class LibraryPagesCalls final : public CorvelleUI::CallsPageSection {
public:
    explicit LibraryPagesCalls(const std::shared_ptr<CorvelleUI::CallsViewModel>& calls)
        : CallsPageSection(calls)
        , calls_(calls)
    {
    }
    void reload() { calls_->reload(); }
    bool loading() const { return calls_->loading(); }
    int listed() const { return calls_->calls()->count(); }

private:
    std::shared_ptr<CorvelleUI::CallsViewModel> calls_;
};

struct Run {
    QuickDesktop desktop;
    int argc = 1;
    char name[24] = "library-pages-bench";
    char* argv[2] = { name, nullptr };
    // The font list as the program reads it before its first text.
    bool fontsRead = Platform::readFontConfiguration();
    std::unique_ptr<QGuiApplication> application = std::make_unique<QGuiApplication>(argc, argv);
    std::unique_ptr<QQmlEngine> engine = std::make_unique<QQmlEngine>();
    std::filesystem::path folder;
    std::shared_ptr<Store::SQLiteStore> store;
    sqlite3* floorConnection = nullptr;
    std::unique_ptr<Store::SQLiteStatement> floorPhrasePage;
    std::shared_ptr<Store::MemoryStore> notes = std::make_shared<Store::MemoryStore>();
    std::shared_ptr<Support::Executor> executor = std::make_shared<Support::ThreadPoolExecutor>();
    std::shared_ptr<Support::MainQueue> mainQueue = std::make_shared<LibraryPagesMainQueue>();
    std::shared_ptr<CorvelleUI::MockAppInfoResolver> appInfo
        = std::make_shared<CorvelleUI::MockAppInfoResolver>(std::map<std::string, std::string> {});
    Bench::WordSource words { 23 };
    std::string phrase;
    std::string noteText;
    std::string libraryPageSource = "/tmp/corvelle-library-pages-bench-library.qml";
    std::string callsPageSource = "/tmp/corvelle-library-pages-bench-calls.qml";
    std::string notepadPageSource = "/tmp/corvelle-library-pages-bench-notepad.qml";
    std::string floorListSource = "/tmp/corvelle-library-pages-bench-floor-list.qml";
    std::string floorEditorSource = "/tmp/corvelle-library-pages-bench-floor-editor.qml";
    std::string floorCallSource = "/tmp/corvelle-library-pages-bench-floor-call.qml";

    Run()
    {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
        engine->addImportPath(QStringLiteral("qrc:/"));
        std::ofstream(libraryPageSource) << pageView("LibraryPage");
        std::ofstream(callsPageSource) << pageView("CallsPage");
        std::ofstream(notepadPageSource) << pageView("NotepadPage");
        std::ofstream(floorListSource) << floorListView;
        std::ofstream(floorEditorSource) << floorEditorView;
        std::ofstream(floorCallSource) << floorCallView;

        std::string pattern = (std::filesystem::temp_directory_path() / "corvelle-librarypagesbench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::system_error(errno, std::generic_category(), "mkdtemp");
        folder = pattern;
        const auto path = (folder / "quorrel.sqlite").string();
        store = std::make_shared<Store::SQLiteStore>(path);
        sqlite3* fill = nullptr;
        if (sqlite3_open_v2(path.c_str(), &fill, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            throw std::runtime_error("the library cannot be filled");
        Bench::fillLibrary(fill, libraryRecordings, words, Bench::pagesMix);
        sqlite3_exec(fill, "PRAGMA wal_checkpoint(TRUNCATE);", nullptr, nullptr, nullptr);
        sqlite3_close(fill);
        if (sqlite3_open_v2(path.c_str(), &floorConnection, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            throw std::runtime_error("the floor's connection did not open");
        const auto callCount = store->recordingCount({ .kind = Kind::call });
        const auto noteCount = store->recordingCount({ .kind = Kind::note });
        if (callCount != libraryRecordings / 100 * Bench::pagesMix.callsPerHundred
            || noteCount != libraryRecordings / 100 * Bench::pagesMix.notesPerHundred)
            throw std::runtime_error("the library holds " + std::to_string(callCount) + " calls and "
                + std::to_string(noteCount) + " notes");
        phrase = words.word(40);
        // One pass of the full-text index from the highest rowid down, joined to the rows: the
        // library's order, as the library was stored oldest first.
        floorPhrasePage = std::make_unique<Store::SQLiteStatement>(floorConnection, Bench::bareTypedPageSQL());

        // One note of 200 KB of prose, the Notes page's only one.
        while (noteText.size() < noteBytes)
            noteText += words.text(120) + "\n\n";
        noteText.resize(noteBytes);
        notes->saveRecording(Recording { .id = "note-long",
            .kind = Kind::note,
            .transcript = noteText,
            .createdAt = Support::Date::now(),
            .title = std::string("Long note") });
    }
    ~Run()
    {
        floorPhrasePage.reset();
        sqlite3_close(floorConnection);
        store.reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    std::unique_ptr<CorvelleUI::LibraryViewModel> libraryModel()
    {
        return std::make_unique<CorvelleUI::LibraryViewModel>(CorvelleUI::LibraryViewModel::Services {
            .store = store,
            .now = [] { return Support::Date::now(); },
            .appInfo = appInfo,
            .executor = executor,
            .mainQueue = mainQueue,
        });
    }
    std::unique_ptr<LibraryPagesCalls> callsModel()
    {
        return std::make_unique<LibraryPagesCalls>(
            std::make_shared<CorvelleUI::CallsViewModel>(CorvelleUI::CallsViewModel::Services {
                .store = store,
                .now = [] { return Support::Date::now(); },
                .calendar = Support::Calendar::current(),
                .executor = executor,
                .mainQueue = mainQueue,
            }));
    }
    std::unique_ptr<CorvelleUI::NotepadViewModel> notepadModel()
    {
        return std::make_unique<CorvelleUI::NotepadViewModel>(CorvelleUI::NotepadViewModel::Services {
            .store = notes,
            .now = [] { return Support::Date::now(); },
            .executor = executor,
            .mainQueue = mainQueue,
        });
    }
    QuietQuickView view(QObject* model, const std::string& source)
    {
        auto made = makeQuietQuickView(engine.get(), nullptr);
        made->setResizeMode(QQuickView::SizeRootObjectToView);
        made->resize(1100, 780);
        made->setInitialProperties({ { QStringLiteral("model"), QVariant::fromValue(model) } });
        made->setSource(QUrl::fromLocalFile(QString::fromStdString(source)));
        return made;
    }

    // The page of the library's order (dictations and calls) at `offset`, read on the UI thread.
    std::vector<Recording> libraryPage(std::int64_t offset, std::optional<Kind> only = std::nullopt)
    {
        Store::RecordingPageRequest request { .limit = 20, .offset = offset };
        if (only)
            request.kinds = { *only };
        else
            request.kinds = { Kind::dictation, Kind::call };
        return store->recordingPage(request);
    }
    // The first page of the phrase's matches through the hand-written statement.
    std::vector<Recording> floorPhrase(const std::string& typed)
    {
        floorPhrasePage->bindText(1, "\"" + typed + "\"");
        floorPhrasePage->bindInt64(2, 20);
        std::vector<Recording> found;
        while (floorPhrasePage->step())
            found.push_back(Store::SQLiteStore::decodeRecordingRow(*floorPhrasePage));
        floorPhrasePage->reset();
        return found;
    }
};

Run& run()
{
    static Run instance;
    return instance;
}

bool showsPage(const CorvelleUI::LibraryViewModel& model, const std::vector<Recording>& expected)
{
    const auto& shown = model.pageRecordings();
    return !model.loading() && !expected.empty() && shown.size() == expected.size()
        && shown.front().id == expected.front().id;
}

std::int64_t lastPageOffset()
{
    auto& r = run();
    const auto count = r.store->recordingCount({ .kinds = { Kind::dictation, Kind::call } });
    return (count - 1) / 20 * 20;
}

// How many rows the page's list named `name` holds; -1 without one.
int listedIn(QQuickView& view, const char* name)
{
    const auto* list = view.rootObject()->findChild<QQuickItem*>(QLatin1String(name));
    return list ? list->property("count").toInt() : -1;
}

// A page's first frame in a new window over a new model: `makeModel()` gives the model, `shows`
// tells when it holds the page's rows; the page's list `listName` must show `rows` rows.
template <class MakeModel, class Shows>
void pageFirstFrames(benchmark::State& state, MakeModel makeModel, const std::string& source, Shows shows,
    const char* listName, int rows)
{
    auto& r = run();
    for (auto _ : state) {
        FrameSpans timed;
        auto model = makeModel();
        auto view = r.view(model.get(), source);
        const bool drawn = timed.end(frameShowing(
            *view,
            [&] {
                model->reload();
                view->show();
            },
            [&] { return shows(*model) && view->isExposed(); }));
        if (!drawn || listedIn(*view, listName) != rows) {
            state.SkipWithError("the page never drew its rows");
            break;
        }
        state.SetIterationTime(timed.seconds());
        state.PauseTiming();
        view.reset();
        model.reset();
        pumpFor(50);
        state.ResumeTiming();
    }
}

// The page shown again with its model kept, reloaded as the hub does when the page comes back
// on screen: to the frame after the reload has published (the model no longer loading).
template <class Model, class Shows>
void pageReopens(benchmark::State& state, Model& model, const std::string& source, Shows shows)
{
    auto& r = run();
    auto view = r.view(&model, source);
    frameShowing(
        *view,
        [&] {
            model.reload();
            view->show();
        },
        [&] { return shows(model) && view->isExposed(); });
    for (auto _ : state) {
        state.PauseTiming();
        view->hide();
        pumpFor(20);
        state.ResumeTiming();
        FrameSpans timed;
        if (!timed.end(frameShowing(
                *view,
                [&] {
                    view->show();
                    model.reload();
                },
                [&] { return !model.loading() && shows(model) && view->isExposed(); }))) {
            state.SkipWithError("the page never drew again");
            break;
        }
        state.SetIterationTime(timed.seconds());
    }
}

// The floor of a first frame: the rows `read()` gives in the bare list, in a new window.
template <class Read> void floorFirstFrames(benchmark::State& state, Read read)
{
    auto& r = run();
    for (auto _ : state) {
        FrameSpans timed;
        PlainRows rows;
        auto view = r.view(&rows, r.floorListSource);
        const bool drawn = timed.end(frameShowing(
            *view,
            [&] {
                rows.show(read());
                view->show();
            },
            [&] { return view->isExposed(); }));
        if (!drawn) {
            state.SkipWithError("the floor never drew its list");
            break;
        }
        state.SetIterationTime(timed.seconds());
        state.PauseTiming();
        view.reset();
        pumpFor(50);
        state.ResumeTiming();
    }
}

void BM_LibraryPageFirstFrame(benchmark::State& state)
{
    const auto expected = run().libraryPage(0);
    pageFirstFrames(
        state, [] { return run().libraryModel(); }, run().libraryPageSource,
        [&](const CorvelleUI::LibraryViewModel& model) { return showsPage(model, expected); }, "library-list",
        static_cast<int>(expected.size()));
}

void BM_LibraryPageReopen(benchmark::State& state)
{
    const auto expected = run().libraryPage(0);
    const auto model = run().libraryModel();
    pageReopens(state, *model, run().libraryPageSource,
        [&](const CorvelleUI::LibraryViewModel& shown) { return showsPage(shown, expected); });
}

void BM_LibraryFirstFrameFloor(benchmark::State& state)
{
    floorFirstFrames(state, [] { return run().libraryPage(0); });
}

// Page 1 to page 2 to the last page, each to the frame that shows it.
void BM_LibraryPaging(benchmark::State& state)
{
    auto& r = run();
    const auto first = r.libraryPage(0);
    const auto second = r.libraryPage(20);
    const auto lastOffset = lastPageOffset();
    const auto last = r.libraryPage(lastOffset);
    const int lastPage = static_cast<int>(lastOffset / 20) + 1;
    auto model = r.libraryModel();
    auto view = r.view(model.get(), r.libraryPageSource);
    frameShowing(
        *view,
        [&] {
            model->reload();
            view->show();
        },
        [&] { return showsPage(*model, first) && view->isExposed(); });
    for (auto _ : state) {
        FrameSpans timed;
        bool drawn
            = timed.end(frameShowing(*view, [&] { model->setPage(2); }, [&] { return showsPage(*model, second); }));
        timed.begin();
        drawn = drawn
            && timed.end(frameShowing(
                *view, [&] { model->setPage(lastPage); }, [&] { return showsPage(*model, last); }));
        if (!drawn) {
            state.SkipWithError("a page never showed");
            break;
        }
        state.SetIterationTime(timed.seconds());
        state.PauseTiming();
        frameShowing(
            *view, [&] { model->setPage(1); }, [&] { return showsPage(*model, first); });
        state.ResumeTiming();
    }
}

void BM_LibraryPagingFloor(benchmark::State& state)
{
    auto& r = run();
    const auto lastOffset = lastPageOffset();
    PlainRows rows;
    auto view = r.view(&rows, r.floorListSource);
    frameShowing(
        *view,
        [&] {
            rows.show(r.libraryPage(0));
            view->show();
        },
        [&] { return view->isExposed(); });
    for (auto _ : state) {
        FrameSpans timed;
        bool drawn = timed.end(frameShowing(*view, [&] { rows.show(r.libraryPage(20)); }, [] { return true; }));
        timed.begin();
        drawn = drawn
            && timed.end(frameShowing(*view, [&] { rows.show(r.libraryPage(lastOffset)); }, [] { return true; }));
        if (!drawn) {
            state.SkipWithError("the floor never drew a page");
            break;
        }
        state.SetIterationTime(timed.seconds());
        state.PauseTiming();
        frameShowing(
            *view, [&] { rows.show(r.libraryPage(0)); }, [] { return true; });
        state.ResumeTiming();
    }
}

// The phrase typed a character at a time, each keystroke drawn; timed from the last keystroke
// to the frame that shows the first page of the matches.
void BM_LibraryTypedSearch(benchmark::State& state)
{
    auto& r = run();
    const auto typed = QString::fromStdString(r.phrase);
    const auto expected
        = r.store->recordingPage({ .limit = 20, .kinds = { Kind::dictation, Kind::call }, .phrase = r.phrase });
    const auto everything = r.libraryPage(0);
    auto model = r.libraryModel();
    auto view = r.view(model.get(), r.libraryPageSource);
    frameShowing(
        *view,
        [&] {
            model->reload();
            view->show();
        },
        [&] { return showsPage(*model, everything) && view->isExposed(); });
    for (auto _ : state) {
        state.PauseTiming();
        for (qsizetype length = 1; length < typed.size(); ++length) {
            const auto published = model->publishedReloads();
            frameShowing(
                *view, [&] { model->setQuery(typed.left(length)); },
                [&] { return model->publishedReloads() > published && !model->loading(); });
        }
        state.ResumeTiming();
        FrameSpans timed;
        if (!timed.end(frameShowing(
                *view, [&] { model->setQuery(typed); }, [&] { return showsPage(*model, expected); }))) {
            state.SkipWithError("the search never showed its matches");
            break;
        }
        state.SetIterationTime(timed.seconds());
        state.PauseTiming();
        frameShowing(
            *view, [&] { model->setQuery({}); }, [&] { return showsPage(*model, everything); });
        state.ResumeTiming();
    }
}

void BM_LibraryTypedSearchFloor(benchmark::State& state)
{
    auto& r = run();
    PlainRows rows;
    auto view = r.view(&rows, r.floorListSource);
    frameShowing(
        *view,
        [&] {
            rows.show(r.libraryPage(0));
            view->show();
        },
        [&] { return view->isExposed(); });
    const auto floorPage = r.floorPhrase(r.phrase);
    if (floorPage.empty()) {
        state.SkipWithError("the phrase matches nothing");
        return;
    }
    if (floorPage
        != r.store->recordingPage({ .limit = 20, .kinds = { Kind::dictation, Kind::call }, .phrase = r.phrase })) {
        state.SkipWithError("the floor's statement reads other rows than the store");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        for (std::size_t length = 1; length < r.phrase.size(); ++length) {
            const auto prefix = r.phrase.substr(0, length);
            frameShowing(
                *view, [&] { rows.show(r.floorPhrase(prefix)); }, [] { return true; });
        }
        state.ResumeTiming();
        FrameSpans timed;
        if (!timed.end(frameShowing(*view, [&] { rows.show(r.floorPhrase(r.phrase)); }, [] { return true; }))) {
            state.SkipWithError("the floor never drew the matches");
            break;
        }
        state.SetIterationTime(timed.seconds());
        state.PauseTiming();
        frameShowing(
            *view, [&] { rows.show(r.libraryPage(0)); }, [] { return true; });
        state.ResumeTiming();
    }
}

void BM_CallsPageFirstFrame(benchmark::State& state)
{
    const auto expected = static_cast<int>(run().libraryPage(0, Kind::call).size());
    pageFirstFrames(
        state, [] { return run().callsModel(); }, run().callsPageSource,
        [&](const LibraryPagesCalls& model) { return model.listed() == expected; }, "calls-list", expected);
}

void BM_CallsPageReopen(benchmark::State& state)
{
    const auto expected = static_cast<int>(run().libraryPage(0, Kind::call).size());
    const auto model = run().callsModel();
    pageReopens(state, *model, run().callsPageSource,
        [&](const LibraryPagesCalls& shown) { return shown.listed() == expected; });
}

void BM_CallsFirstFrameFloor(benchmark::State& state)
{
    floorFirstFrames(state, [] { return run().libraryPage(0, Kind::call); });
}

// A call's page opened from the calls page (its list shown), to the frame that shows the call.
void BM_CallPageOpen(benchmark::State& state)
{
    auto& r = run();
    const auto newest = r.libraryPage(0, Kind::call);
    if (newest.empty()) {
        state.SkipWithError("the library has no call");
        return;
    }
    const auto id = QString::fromStdString(newest.front().id);
    const auto model = r.callsModel();
    auto view = r.view(model.get(), r.callsPageSource);
    frameShowing(
        *view,
        [&] {
            model->reload();
            view->show();
        },
        [&] { return model->listed() == static_cast<int>(newest.size()) && view->isExposed(); });
    const auto children = view->rootObject()->childItems();
    auto* page = children.isEmpty() ? nullptr : children.front();
    auto* loader = view->rootObject()->findChild<QQuickItem*>(QStringLiteral("call-page"));
    if (page == nullptr || loader == nullptr) {
        state.SkipWithError("the calls page has no call page");
        return;
    }
    const auto shown = [&] {
        const auto* item = loader->property("item").value<QObject*>();
        const auto* pageModel = item ? item->property("pageModel").value<QObject*>() : nullptr;
        return pageModel && pageModel->property("present").toBool()
            && !pageModel->property("title").toString().isEmpty();
    };
    for (auto _ : state) {
        FrameSpans timed;
        if (!timed.end(frameShowing(*view, [&] { page->setProperty("selectedID", id); }, shown))) {
            state.SkipWithError("the call's page never showed");
            break;
        }
        state.SetIterationTime(timed.seconds());
        state.PauseTiming();
        frameShowing(
            *view, [&] { page->setProperty("selectedID", QString()); },
            [&] { return loader->property("item").value<QObject*>() == nullptr; });
        state.ResumeTiming();
    }
}

void BM_CallPageOpenFloor(benchmark::State& state)
{
    auto& r = run();
    const auto newest = r.libraryPage(0, Kind::call);
    if (newest.empty()) {
        state.SkipWithError("the library has no call");
        return;
    }
    const auto id = newest.front().id;
    auto view = makeQuietQuickView(r.engine.get(), nullptr);
    view->setResizeMode(QQuickView::SizeRootObjectToView);
    view->resize(1100, 780);
    view->setSource(QUrl::fromLocalFile(QString::fromStdString(r.floorCallSource)));
    frameShowing(
        *view, [&] { view->show(); }, [&] { return view->isExposed(); });
    auto* root = view->rootObject();
    for (auto _ : state) {
        FrameSpans timed;
        if (!timed.end(frameShowing(
                *view,
                [&] {
                    const auto call = r.store->recording(id);
                    QStringList lines;
                    if (call) {
                        for (const auto& line : QString::fromStdString(call->transcript).split(QLatin1Char('\n')))
                            lines.append(line);
                        root->setProperty("title", QString::fromStdString(call->title.value_or("")));
                        root->setProperty("summary", QString::fromStdString(call->summary.value_or("")));
                    }
                    root->setProperty("lines", lines);
                    root->setProperty("shown", true);
                },
                [] { return true; }))) {
            state.SkipWithError("the floor never drew the call");
            break;
        }
        state.SetIterationTime(timed.seconds());
        state.PauseTiming();
        frameShowing(
            *view, [&] { root->setProperty("shown", false); }, [] { return true; });
        state.ResumeTiming();
    }
}

void pressKey(QQuickView& view, Qt::Key key, const QString& text)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QGuiApplication::sendEvent(&view, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QGuiApplication::sendEvent(&view, &release);
}

// A letter typed at the end of the long note, from the key to the frame that shows it.
void BM_NoteKeystroke(benchmark::State& state)
{
    auto& r = run();
    auto model = r.notepadModel();
    auto view = r.view(model.get(), r.notepadPageSource);
    QQuickItem* editor = nullptr;
    frameShowing(
        *view,
        [&] {
            model->reload();
            view->show();
        },
        [&] { return model->notes()->count() == 1 && view->isExposed(); });
    auto* page = view->rootObject()->findChild<QQuickItem*>(QStringLiteral("notepad-page"));
    editor = view->rootObject()->findChild<QQuickItem*>(QStringLiteral("body-editor"));
    if (page == nullptr || editor == nullptr) {
        state.SkipWithError("the notes page has no editor");
        return;
    }
    if (!frameShowing(
            *view, [&] { page->setProperty("editingBody", true); },
            [&] {
                return editor->hasActiveFocus()
                    && editor->property("length").toInt() >= static_cast<int>(r.noteText.size() / 2);
            })) {
        state.SkipWithError("the editor never took the note");
        return;
    }
    QMetaObject::invokeMethod(editor, "forceActiveFocus");
    editor->setProperty("cursorPosition", editor->property("length"));
    for (auto _ : state) {
        FrameSpans timed;
        const auto before = editor->property("length").toInt();
        if (!timed.end(frameShowing(
                *view, [&] { pressKey(*view, Qt::Key_A, QStringLiteral("a")); },
                [&] { return editor->property("length").toInt() == before + 1; }))) {
            state.SkipWithError("the keystroke never landed");
            break;
        }
        state.SetIterationTime(timed.seconds());
    }
    model->flush();
    pumpFor(200);
}

void BM_NoteKeystrokeFloor(benchmark::State& state)
{
    auto& r = run();
    auto view = makeQuietQuickView(r.engine.get(), nullptr);
    view->setResizeMode(QQuickView::SizeRootObjectToView);
    view->resize(1100, 780);
    view->setInitialProperties({ { QStringLiteral("initialText"), QString::fromStdString(r.noteText) } });
    view->setSource(QUrl::fromLocalFile(QString::fromStdString(r.floorEditorSource)));
    frameShowing(
        *view, [&] { view->show(); }, [&] { return view->isExposed(); });
    auto* editor = view->rootObject()->findChild<QQuickItem*>(QStringLiteral("floor-editor"));
    if (editor == nullptr) {
        state.SkipWithError("the floor has no editor");
        return;
    }
    QMetaObject::invokeMethod(editor, "forceActiveFocus");
    editor->setProperty("cursorPosition", editor->property("length"));
    for (auto _ : state) {
        FrameSpans timed;
        const auto before = editor->property("length").toInt();
        if (!timed.end(frameShowing(
                *view, [&] { pressKey(*view, Qt::Key_A, QStringLiteral("a")); },
                [&] { return editor->property("length").toInt() == before + 1; }))) {
            state.SkipWithError("the keystroke never landed in the floor");
            break;
        }
        state.SetIterationTime(timed.seconds());
    }
}

#define LIBRARY_PAGE_FIGURES(name, iterations)                                                                         \
    BENCHMARK(name)                                                                                                    \
        ->Unit(benchmark::kMillisecond)                                                                                \
        ->UseManualTime()                                                                                                \
        ->Iterations(iterations)                                                                                       \
        ->Repetitions(5)                                                                                               \
        ->ComputeStatistics("min", statisticMinimum)                                                                   \
        ->ComputeStatistics("max", statisticMaximum)

LIBRARY_PAGE_FIGURES(BM_LibraryPageFirstFrame, 10);
LIBRARY_PAGE_FIGURES(BM_LibraryPageReopen, 10);
LIBRARY_PAGE_FIGURES(BM_LibraryFirstFrameFloor, 10);
LIBRARY_PAGE_FIGURES(BM_LibraryPaging, 10);
LIBRARY_PAGE_FIGURES(BM_LibraryPagingFloor, 10);
LIBRARY_PAGE_FIGURES(BM_LibraryTypedSearch, 5);
LIBRARY_PAGE_FIGURES(BM_LibraryTypedSearchFloor, 5);
LIBRARY_PAGE_FIGURES(BM_CallsPageFirstFrame, 10);
LIBRARY_PAGE_FIGURES(BM_CallsPageReopen, 10);
LIBRARY_PAGE_FIGURES(BM_CallsFirstFrameFloor, 10);
LIBRARY_PAGE_FIGURES(BM_CallPageOpen, 10);
LIBRARY_PAGE_FIGURES(BM_CallPageOpenFloor, 10);
LIBRARY_PAGE_FIGURES(BM_NoteKeystroke, 20);
LIBRARY_PAGE_FIGURES(BM_NoteKeystrokeFloor, 20);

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

// The assistant's two views on a desktop of their own (Xvfb, openbox, OpenGL on llvmpipe), each
// beside its floor measured in the same run:
// - the overlay: from the chord's show to its first frame with the composer holding the keyboard,
//   its first open (a fresh QML engine compiles the view) and a reopen (the view compiled, a new
//   window as at every opening), beside a bare Qt Quick window of the same kind holding one
//   TextEdit, shown, activated and focused the same way;
// - the hub's assistant page over 10 000 conversations in an SQLite database: its first frame
//   with the first page of the list read, its frame when the kept page is shown again (and asked
//   to reload), and scrolling the list and a conversation of 5 000 messages a screen at a time
//   (the page pages both in as it goes), beside a bare ListView over a plain QAbstractListModel
//   holding the same rows, read from the same store on the UI thread.
//
// The database is built once per process in a scratch folder under $TMPDIR and removed at exit.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <QAbstractListModel>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>

#include <benchmark/benchmark.h>

#include "CorvelleApp/Overlays/QuickPanelWindows.h"
#include "CorvelleApp/Overlays/ZibboOverlayController.h"
#include "CorvelleApp/QtMainQueue.h"
#include "CorvelleUI/Assistant/ZibboViewModel.h"
#include "CorvelleUI/Hub/HubPalette.h"
#include "PanelsDesktop.h"
#include "ProcessRun.h"
#include "Store/SQLiteStore.h"
#include "Support/Executor.h"

namespace {

constexpr int conversationCount = 10'000;
constexpr int longConversationMessages = 5'000;
constexpr int firstPage = 50;
const std::string longConversationID = "C-LONG";

// The page in a plain window, as the hub shows it.
const char* const pageView = R"(
import QtQuick
import CorvelleUI
Rectangle {
    id: root
    property QtObject model: null
    color: HubPalettes.day.pageWash
    ZibboView {
        anchors.fill: parent
        model: root.model
        palette: HubPalettes.day
        ghostName: "Zib"
        reduceMotion: true
    }
}
)";

// The floor of the page's list: its rows' title over their time, with nothing around them.
const char* const listFloorView = R"(
import QtQuick
ListView {
    objectName: "floor-list"
    clip: true
    spacing: 4
    delegate: Column {
        required property string title
        required property string detail
        x: 16
        width: ListView.view.width - 32
        Text { text: title; textFormat: Text.PlainText; font.pixelSize: 13; elide: Text.ElideRight; width: parent.width }
        Text { text: detail; textFormat: Text.PlainText; font.pixelSize: 11 }
    }
}
)";

// The floor of the overlay: one TextEdit that takes the keyboard.
const char* const composerFloorView = R"(
import QtQuick
Rectangle {
    color: "#ffffff"
    TextEdit {
        objectName: "floor-editor"
        x: 20; y: 540; width: 380; height: 40
        focus: true
        font.pixelSize: 14
    }
}
)";

// The floor's rows: two texts each, in a vector.
class PlainRows final : public QAbstractListModel {
public:
    explicit PlainRows(std::vector<std::pair<QString, QString>> rows)
        : rows_(std::move(rows))
    {
    }
    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(rows_.size());
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid())
            return {};
        const auto& row = rows_[static_cast<std::size_t>(index.row())];
        return role == Qt::UserRole ? row.first : row.second;
    }
    QHash<int, QByteArray> roleNames() const override
    {
        return { { Qt::UserRole, "title" }, { Qt::UserRole + 1, "detail" } };
    }

private:
    std::vector<std::pair<QString, QString>> rows_;
};

class StillGhost final : public CorvelleApp::OverlayGhost {
public:
    std::optional<Support::Rect> panelFrame() const override { return std::nullopt; }
    void beginPerch(const Support::Rect&) override { }
    void perchTargetMoved(const Support::Rect&) override { }
    void endPerch() override { }
    void setChatTyping(bool) override { }
    void render(const AppCore::CharacterState&) override { }
    void fire(const AppCore::CharacterTrigger&) override { }
};

struct Run : PanelsApplication {
    std::filesystem::path folder;
    std::shared_ptr<Store::SQLiteStore> store;
    std::shared_ptr<Support::Executor> executor = std::make_shared<Support::ThreadPoolExecutor>();
    std::shared_ptr<Support::MainQueue> mainQueue = std::make_shared<CorvelleApp::QtMainQueue>();
    std::unique_ptr<QQmlEngine> pageEngine;
    std::string pageSource;
    std::string listFloorSource;
    std::string composerFloorSource;

    Run()
    {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp != nullptr ? tmp : "/tmp") + "/chat-views-bench-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("no scratch folder");
        folder = pattern;
        store = std::make_shared<Store::SQLiteStore>((folder / "chats.sqlite").string());
        const double now = Support::Date::now().secondsSince1970();
        // One conversation an hour back from now, every other one titled, two messages each; the
        // newest the long one.
        for (int index = 0; index < conversationCount; ++index) {
            const std::string id = index == 0 ? longConversationID : "C" + std::to_string(100000 + index);
            const auto at = Support::Date::fromSecondsSince1970(now - 3600.0 * index - 600);
            store->createConversation(id, at);
            if (index % 2 == 0)
                store->renameConversation(id, "Conversation " + std::to_string(index));
            const int messages = index == 0 ? longConversationMessages : 2;
            for (int message = 0; message < messages; ++message) {
                store->appendMessage({ id + "-" + std::to_string(message), id,
                    message % 2 == 0 ? Store::ZibboMessage::Role::user : Store::ZibboMessage::Role::assistant,
                    "Message " + std::to_string(message) + ": what we said about the launch plan and its numbers",
                    at.addingSeconds(0.1 * message), {} });
            }
        }
        pageEngine = std::make_unique<QQmlEngine>();
        pageEngine->addImportPath(QStringLiteral("qrc:/"));
        pageSource = (folder / "page.qml").string();
        listFloorSource = (folder / "list-floor.qml").string();
        composerFloorSource = (folder / "composer-floor.qml").string();
        std::ofstream(pageSource) << pageView;
        std::ofstream(listFloorSource) << listFloorView;
        std::ofstream(composerFloorSource) << composerFloorView;
    }
    ~Run()
    {
        pageEngine.reset();
        executor.reset();
        store.reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    std::shared_ptr<CorvelleUI::ZibboViewModel> model()
    {
        CorvelleUI::ZibboViewModel::Services services;
        const auto chats = store;
        services.loadMessagePage = [chats](const std::string& id, const std::optional<Store::ChatPageCursor>& before,
                                       std::int64_t limit) { return chats->messagePage(id, before, limit); };
        services.loadConversation = [chats](const std::string& id) { return chats->conversation(id); };
        services.loadConversationPage
            = [chats](const Store::ConversationPageRequest& request) { return chats->conversationPage(request); };
        services.countConversations
            = [chats](const Store::ConversationFilter& filter) { return chats->conversationCount(filter); };
        services.loadFolders = [chats] { return chats->chatFolders(); };
        services.executor = executor;
        services.mainQueue = mainQueue;
        return std::make_shared<CorvelleUI::ZibboViewModel>(
            CorvelleUI::ZibboViewModel::DraftActions {}, std::move(services));
    }
    std::unique_ptr<QQuickView> view(const std::string& source, QObject* model)
    {
        auto made = std::make_unique<QQuickView>(pageEngine.get(), nullptr);
        made->setResizeMode(QQuickView::SizeRootObjectToView);
        made->resize(1000, 720);
        made->setInitialProperties({ { QStringLiteral("model"), QVariant::fromValue(model) } });
        made->setSource(QUrl::fromLocalFile(QString::fromStdString(source)));
        return made;
    }
    // The floor's rows of the list, read on the UI thread: the first `limit` conversations.
    std::vector<std::pair<QString, QString>> conversationRows(std::int64_t limit) const
    {
        Store::ConversationPageRequest request;
        request.limit = limit;
        std::vector<std::pair<QString, QString>> rows;
        for (const auto& conversation : store->conversationPage(request)) {
            rows.emplace_back(QString::fromStdString(conversation.title.value_or("New conversation")),
                QString::number(conversation.updatedAt.secondsSince1970(), 'f', 0));
        }
        return rows;
    }
    std::vector<std::pair<QString, QString>> messageRows() const
    {
        std::vector<std::pair<QString, QString>> rows;
        for (const auto& message : store->messagePage(longConversationID, std::nullopt, longConversationMessages)) {
            rows.emplace_back(QString::fromStdString(message.content),
                message.role == Store::ZibboMessage::Role::user ? QStringLiteral("You") : QStringLiteral("Zibbo"));
        }
        return rows;
    }
};

ProcessRun<Run> processRun;

Run& run()
{
    return processRun.get();
}

QQuickItem* named(QQuickItem* item, const QString& name)
{
    if (item == nullptr)
        return nullptr;
    if (item->objectName() == name)
        return item;
    for (QQuickItem* child : item->childItems()) {
        if (QQuickItem* found = named(child, name))
            return found;
    }
    return nullptr;
}

QQuickItem* findShown(const char* name)
{
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (auto* quick = qobject_cast<QQuickWindow*>(window); quick != nullptr && quick->isVisible()) {
            if (auto* item = named(quick->contentItem(), QString::fromUtf8(name)))
                return item;
        }
    }
    return nullptr;
}

// Seconds from `start` until `ready` holds and a frame of `window` (found by `windowOf` once it
// exists) was swapped after that; negative when it never came.
template <class Start, class Ready, class WindowOf> double toFrameAfter(Start start, Ready ready, WindowOf windowOf)
{
    const auto begun = std::chrono::steady_clock::now();
    start();
    if (!pumpUntil(ready))
        return -1;
    QQuickWindow* window = windowOf();
    if (window == nullptr)
        return -1;
    bool swapped = false;
    const auto connection = QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] { swapped = true; });
    window->update();
    const bool drawn = pumpUntil([&] { return swapped; });
    QObject::disconnect(connection);
    return drawn ? std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count() : -1;
}

// ---- The overlay ----------------------------------------------------------------------------

struct Overlay {
    std::shared_ptr<CorvelleUI::PanelViews> views;
    CorvelleApp::QuickPanelWindows windows;
    std::shared_ptr<CorvelleUI::ZibboViewModel> chat;
    std::shared_ptr<CorvelleApp::ZibboOverlayController> controller;

    explicit Overlay(Run& r)
        : views(std::make_shared<CorvelleUI::PanelViews>())
        , chat(r.model())
    {
        windows.views = views;
        windows.system = CorvelleApp::x11PanelWindowSystem(r.compositor);
        windows.overlayView = [views = views] {
            return views->component(QStringLiteral("ZibboOverlayView"), QStringLiteral("Assistant"));
        };
        CorvelleApp::ZibboOverlayController::Services services;
        services.character = std::make_shared<StillGhost>();
        services.viewModel = chat;
        services.palette = [] { return QVariant::fromValue(CorvelleUI::HubPalette::day()); };
        services.recordingActive = [] { return false; };
        services.now = [] { return Support::Date::now(); };
        services.makeWindow = windows.overlayWindows();
        services.screens = r.screens;
        services.timers = r.timers;
        controller = CorvelleApp::ZibboOverlayController::create(std::move(services));
    }
    ~Overlay()
    {
        controller->closePanel();
        controller.reset();
        pumpFor(100);
    }

    // The chord's show to the frame after the composer took the keyboard.
    double open()
    {
        return toFrameAfter([&] { controller->show(); },
            [] {
                QQuickItem* editor = findShown("composer-editor");
                return editor != nullptr && editor->hasActiveFocus() && editor->window()->isActive();
            },
            [] {
                QQuickItem* editor = findShown("composer-editor");
                return editor != nullptr ? editor->window() : nullptr;
            });
    }
    void close()
    {
        controller->closePanel();
        pumpFor(100);
    }
};

// The floor's window: the overlay's kind, but taking the focus, holding the TextEdit.
struct ComposerFloor {
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQmlComponent> component;

    ComposerFloor() = default;
    ComposerFloor(const ComposerFloor&) = delete;
    ComposerFloor& operator=(const ComposerFloor&) = delete;
    // The component before the engine it was compiled in.
    ~ComposerFloor()
    {
        component.reset();
        engine.reset();
    }

    void prepare(Run& r)
    {
        engine = std::make_unique<QQmlEngine>();
        component = std::make_unique<QQmlComponent>(engine.get(),
            QUrl::fromLocalFile(QString::fromStdString(r.composerFloorSource)));
    }
    double open(std::unique_ptr<QQuickWindow>& window)
    {
        QQuickItem* editor = nullptr;
        return toFrameAfter(
            [&] {
                window = std::make_unique<QQuickWindow>();
                window->setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
                window->setGeometry(430, 197, 420, 600);
                auto* content = qobject_cast<QQuickItem*>(component->create());
                content->setParent(window.get());
                content->setParentItem(window->contentItem());
                content->setSize(QSizeF(420, 600));
                editor = named(content, QStringLiteral("floor-editor"));
                window->show();
                window->requestActivate();
                editor->forceActiveFocus();
            },
            [&] { return editor->hasActiveFocus() && window->isActive(); }, [&] { return window.get(); });
    }
};

// The iteration's time, or the failure (and false: the loop ends).
bool report(benchmark::State& state, double seconds, const char* failure)
{
    if (seconds < 0) {
        state.SkipWithError(failure);
        return false;
    }
    state.SetIterationTime(seconds);
    return true;
}

void BM_OverlayFirstOpen(benchmark::State& state)
{
    auto& r = run();
    for (auto _ : state) {
        state.PauseTiming();
        auto overlay = std::make_unique<Overlay>(r);
        state.ResumeTiming();
        const double seconds = overlay->open();
        state.PauseTiming();
        overlay.reset();
        state.ResumeTiming();
        if (!report(state, seconds, "the overlay never drew its focused composer"))
            break;
    }
}

void BM_OverlayFirstOpenFloor(benchmark::State& state)
{
    auto& r = run();
    for (auto _ : state) {
        ComposerFloor floor;
        std::unique_ptr<QQuickWindow> window;
        const auto begun = std::chrono::steady_clock::now();
        floor.prepare(r);
        const double seconds = floor.open(window);
        const double total = std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count();
        state.PauseTiming();
        window.reset();
        pumpFor(100);
        state.ResumeTiming();
        if (!report(state, seconds < 0 ? seconds : total, "the floor never drew its focused editor"))
            break;
    }
}

void BM_OverlayReopen(benchmark::State& state)
{
    auto& r = run();
    Overlay overlay(r);
    overlay.open();
    overlay.close();
    for (auto _ : state) {
        const double seconds = overlay.open();
        state.PauseTiming();
        overlay.close();
        state.ResumeTiming();
        if (!report(state, seconds, "the overlay never drew its focused composer"))
            break;
    }
}

void BM_OverlayReopenFloor(benchmark::State& state)
{
    auto& r = run();
    ComposerFloor floor;
    floor.prepare(r);
    std::unique_ptr<QQuickWindow> window;
    floor.open(window);
    window.reset();
    pumpFor(100);
    for (auto _ : state) {
        const double seconds = floor.open(window);
        state.PauseTiming();
        window.reset();
        pumpFor(100);
        state.ResumeTiming();
        if (!report(state, seconds, "the floor never drew its focused editor"))
            break;
    }
}

// ---- The page ---------------------------------------------------------------------------------

int listCount(QQuickView& view, const char* name)
{
    QQuickItem* list = named(view.rootObject(), QString::fromUtf8(name));
    return list != nullptr ? list->property("count").toInt() : -1;
}

void BM_PageFirstOpen(benchmark::State& state)
{
    auto& r = run();
    for (auto _ : state) {
        std::shared_ptr<CorvelleUI::ZibboViewModel> model;
        std::unique_ptr<QQuickView> view;
        const double seconds = toFrameAfter(
            [&] {
                model = r.model();
                view = r.view(r.pageSource, model.get());
                view->show();
                model->reload();
            },
            [&] { return view->isExposed() && listCount(*view, "conversation-list") == firstPage; },
            [&] { return view.get(); });
        state.PauseTiming();
        view.reset();
        model.reset();
        pumpFor(100);
        state.ResumeTiming();
        if (!report(state, seconds, "the page never drew its first page of conversations"))
            break;
    }
}

void BM_PageFirstOpenFloor(benchmark::State& state)
{
    auto& r = run();
    for (auto _ : state) {
        std::unique_ptr<PlainRows> rows;
        std::unique_ptr<QQuickView> view;
        const double seconds = toFrameAfter(
            [&] {
                rows = std::make_unique<PlainRows>(r.conversationRows(firstPage));
                view = r.view(r.listFloorSource, rows.get());
                view->show();
            },
            [&] { return view->isExposed() && listCount(*view, "floor-list") == firstPage; },
            [&] { return view.get(); });
        state.PauseTiming();
        view.reset();
        rows.reset();
        pumpFor(100);
        state.ResumeTiming();
        if (!report(state, seconds, "the floor never drew its rows"))
            break;
    }
}

// The kept page shown again: the hub reloads it each time it comes on screen.
void BM_PageReopen(benchmark::State& state)
{
    auto& r = run();
    auto model = r.model();
    auto view = r.view(r.pageSource, model.get());
    view->show();
    model->reload();
    pumpUntil([&] { return listCount(*view, "conversation-list") == firstPage; });
    for (auto _ : state) {
        state.PauseTiming();
        view->hide();
        pumpFor(50);
        state.ResumeTiming();
        // The kept page draws at once; the reload's rows land in place after it.
        const double seconds = toFrameAfter(
            [&] {
                view->show();
                model->reload();
            },
            [&] { return view->isExposed(); }, [&] { return view.get(); });
        if (!report(state, seconds, "the kept page never drew again"))
            break;
    }
}

void BM_PageReopenFloor(benchmark::State& state)
{
    auto& r = run();
    std::unique_ptr<PlainRows> rows = std::make_unique<PlainRows>(r.conversationRows(firstPage));
    auto view = r.view(r.listFloorSource, rows.get());
    view->show();
    pumpUntil([&] { return view->isExposed(); });
    for (auto _ : state) {
        state.PauseTiming();
        view->hide();
        pumpFor(50);
        state.ResumeTiming();
        const double seconds = toFrameAfter(
            [&] {
                auto again = std::make_unique<PlainRows>(r.conversationRows(firstPage));
                view->rootObject()->setProperty("model", QVariant::fromValue(static_cast<QObject*>(again.get())));
                rows = std::move(again);
                view->show();
            },
            [&] { return view->isExposed() && listCount(*view, "floor-list") == firstPage; },
            [&] { return view.get(); });
        if (!report(state, seconds, "the floor never drew its rows again"))
            break;
    }
}

// One screen further down `list` (up with a negative `direction`), to the frame that shows it;
// a scroll that meets the end of what is loaded waits for the rows of the next page the model
// reads (the lists here are never read to their end).
double scrollOneScreen(QQuickView& view, QQuickItem* list, int direction)
{
    const double height = list->height();
    const int countBefore = list->property("count").toInt();
    bool atLoadedEnd = false;
    return toFrameAfter(
        [&] {
            const double origin = list->property("originY").toDouble();
            const double end = std::max(origin, origin + list->property("contentHeight").toDouble() - height);
            const double wanted = list->property("contentY").toDouble() + direction * height;
            const double target = std::clamp(wanted, origin, end);
            atLoadedEnd = direction > 0 ? wanted >= end : wanted <= origin;
            list->setProperty("contentY", target);
        },
        [&] {
            if (!atLoadedEnd || list->property("count").toInt() > countBefore)
                return true;
            // Held at the end, the user goes on scrolling: the list asks its model for more, as
            // the view does at its end, once the page in flight has landed.
            auto* rows = qobject_cast<QAbstractItemModel*>(list->property("model").value<QObject*>());
            if (rows != nullptr && rows->canFetchMore({}))
                rows->fetchMore({});
            return false;
        },
        [&] { return &view; });
}

// Scrolls `list` a screen at a time from its start (or its end) for every iteration; back to
// the start when the far end is reached.
void scrollBenchmark(benchmark::State& state, QQuickView& view, QQuickItem* list, int direction)
{
    if (list == nullptr) {
        state.SkipWithError("no list to scroll");
        return;
    }
    int screens = 0;
    for (auto _ : state) {
        const double seconds = scrollOneScreen(view, list, direction);
        ++screens;
        if (!report(state, seconds, "the scrolled list never drew"))
            break;
    }
    state.counters["screens"] = screens;
    state.counters["rows"] = list->property("count").toInt();
}

void BM_PageListScroll(benchmark::State& state)
{
    auto& r = run();
    auto model = r.model();
    auto view = r.view(r.pageSource, model.get());
    view->show();
    model->reload();
    pumpUntil([&] { return listCount(*view, "conversation-list") == firstPage; });
    scrollBenchmark(state, *view, named(view->rootObject(), QStringLiteral("conversation-list")), 1);
}

void BM_PageListScrollFloor(benchmark::State& state)
{
    auto& r = run();
    PlainRows rows(r.conversationRows(conversationCount));
    auto view = r.view(r.listFloorSource, &rows);
    view->show();
    pumpUntil([&] { return view->isExposed(); });
    scrollBenchmark(state, *view, named(view->rootObject(), QStringLiteral("floor-list")), 1);
}

void BM_PageConversationScroll(benchmark::State& state)
{
    auto& r = run();
    auto model = r.model();
    auto view = r.view(r.pageSource, model.get());
    view->show();
    model->reload();
    model->selectConversation(longConversationID);
    pumpUntil([&] {
        return static_cast<std::int64_t>(model->messages().size()) == CorvelleUI::ZibboViewModel::messagePageSize;
    });
    pumpFor(300);
    QQuickItem* list = named(view->rootObject(), QStringLiteral("message-list"));
    if (list != nullptr)
        list->setProperty("contentY", list->property("originY").toDouble() + list->property("contentHeight").toDouble()
                - list->height());
    pumpFor(100);
    scrollBenchmark(state, *view, list, -1);
    state.counters["messages_loaded"] = static_cast<double>(model->messages().size());
}

void BM_PageConversationScrollFloor(benchmark::State& state)
{
    auto& r = run();
    PlainRows rows(r.messageRows());
    auto view = r.view(r.listFloorSource, &rows);
    view->show();
    pumpUntil([&] { return view->isExposed(); });
    QQuickItem* list = named(view->rootObject(), QStringLiteral("floor-list"));
    if (list != nullptr)
        QMetaObject::invokeMethod(list, "positionViewAtEnd");
    pumpFor(100);
    scrollBenchmark(state, *view, list, -1);
}


#define VIEW_FIGURES(name)                                                                                             \
    BENCHMARK(name)                                                                                                    \
        ->UseManualTime()                                                                                              \
        ->Unit(benchmark::kMillisecond)                                                                                \
        ->Iterations(10)                                                                                               \
        ->Repetitions(5)                                                                                               \
        ->ComputeStatistics("min", statisticMinimum)                                                                   \
        ->ComputeStatistics("max", statisticMaximum)

VIEW_FIGURES(BM_OverlayFirstOpen);
VIEW_FIGURES(BM_OverlayFirstOpenFloor);
VIEW_FIGURES(BM_OverlayReopen);
VIEW_FIGURES(BM_OverlayReopenFloor);
VIEW_FIGURES(BM_PageFirstOpen);
VIEW_FIGURES(BM_PageFirstOpenFloor);
VIEW_FIGURES(BM_PageReopen);
VIEW_FIGURES(BM_PageReopenFloor);
VIEW_FIGURES(BM_PageListScroll);
VIEW_FIGURES(BM_PageListScrollFloor);
VIEW_FIGURES(BM_PageConversationScroll);
VIEW_FIGURES(BM_PageConversationScrollFloor);

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarks(argc, argv, processRun);
}

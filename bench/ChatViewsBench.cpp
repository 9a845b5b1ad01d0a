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
//   holding the same rows, read from the same store on the UI thread. The scroll floors are as
//   large as the page's lists and their rows as tall (the messages' mean height); the list's
//   floor reads the same pages of 50 as the scroll meets their end, the conversation's holds the
//   newest page of 100 the page reads first, and every screen is a whole screen once its rows
//   have come, so both sides hold the same rows after the same distance (each case's `rows`
//   and `scrolled_px` counters).
//
// The database is built once per process in a scratch folder under $TMPDIR and removed at exit.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>

#include <benchmark/benchmark.h>

#include "CorvelleApp/Overlays/QuickPanelWindows.h"
#include "CorvelleApp/Overlays/ZibboOverlayController.h"
#include "CorvelleApp/QtMainQueue.h"
#include "CorvelleUI/Assistant/ZibboViewModel.h"
#include "CorvelleUI/Kit/HubPalette.h"
#include "PanelsDesktop.h"
#include "PlainPairRows.h"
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

// The floor of the conversation list's scroll: a bare list as wide and tall as the page's, its
// rows as tall as the page's rows and as far apart, so that a screen passes the same rows.
const char* const pagedListFloorView = R"(
import QtQuick
Item {
    id: root
    property QtObject model: null
    property real listWidth: 300
    property real listHeight: 600
    property real rowHeight: 40
    property real rowSpacing: 6
    ListView {
        objectName: "floor-list"
        width: root.listWidth
        height: root.listHeight
        clip: true
        spacing: root.rowSpacing
        boundsBehavior: Flickable.StopAtBounds
        model: root.model
        delegate: Column {
            required property string title
            required property string detail
            x: 16
            width: ListView.view.width - 32
            height: root.rowHeight
            Text { text: title; textFormat: Text.PlainText; font.pixelSize: 13; elide: Text.ElideRight; width: parent.width }
            Text { text: detail; textFormat: Text.PlainText; font.pixelSize: 11 }
        }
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
    std::string pagedListFloorSource;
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
        pagedListFloorSource = (folder / "paged-list-floor.qml").string();
        composerFloorSource = (folder / "composer-floor.qml").string();
        std::ofstream(pageSource) << pageView;
        std::ofstream(listFloorSource) << listFloorView;
        std::ofstream(pagedListFloorSource) << pagedListFloorView;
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
    std::unique_ptr<QQuickView> view(const std::string& source, QObject* model, QVariantMap properties = {})
    {
        auto made = std::make_unique<QQuickView>(pageEngine.get(), nullptr);
        made->setResizeMode(QQuickView::SizeRootObjectToView);
        made->resize(1000, 720);
        properties.insert(QStringLiteral("model"), QVariant::fromValue(model));
        made->setInitialProperties(properties);
        made->setSource(QUrl::fromLocalFile(QString::fromStdString(source)));
        return made;
    }
    // The floor's rows of the list, read on the UI thread: the first `limit` conversations after
    // `after` (from the newest without it); `last` gets the cursor of the last row read.
    std::vector<Bench::PlainPairRows::Row> conversationRows(std::int64_t limit,
        const std::optional<Store::ChatPageCursor>& after = std::nullopt,
        std::optional<Store::ChatPageCursor>* last = nullptr) const
    {
        Store::ConversationPageRequest request;
        request.limit = limit;
        request.after = after;
        std::vector<Bench::PlainPairRows::Row> rows;
        for (const auto& conversation : store->conversationPage(request)) {
            rows.emplace_back(QString::fromStdString(conversation.title.value_or("New conversation")),
                QString::number(conversation.updatedAt.secondsSince1970(), 'f', 0));
            if (last != nullptr)
                *last = Store::ChatPageCursor { conversation.updatedAt, conversation.id };
        }
        return rows;
    }
    // The newest `limit` messages of the long conversation, oldest first.
    std::vector<Bench::PlainPairRows::Row> messageRows(std::int64_t limit) const
    {
        std::vector<Bench::PlainPairRows::Row> rows;
        for (const auto& message : store->messagePage(longConversationID, std::nullopt, limit)) {
            rows.emplace_back(QString::fromStdString(message.content),
                message.role == Store::ZibboMessage::Role::user ? QStringLiteral("You") : QStringLiteral("Zibbo"));
        }
        return rows;
    }
};

ProcessRun<Run> processRun;

// The floor's rows: a title and a detail each.
std::unique_ptr<Bench::PlainPairRows> plainRows(std::vector<Bench::PlainPairRows::Row> rows)
{
    return std::make_unique<Bench::PlainPairRows>("title", "detail", std::move(rows));
}

// The floor's conversations read as the page reads them: its first page, then the next page each
// time the list asks for more at its end, from the same store but on the UI thread.
class PagedConversationRows final : public Bench::PlainPairRows {
public:
    explicit PagedConversationRows(const Run& run)
        : PlainPairRows("title", "detail")
        , run_(run)
    {
        appendShown(nextPage());
    }
    bool canFetchMore(const QModelIndex& parent) const override { return !parent.isValid() && !atEnd_; }
    void fetchMore(const QModelIndex& parent) override
    {
        if (canFetchMore(parent))
            appendShown(nextPage());
    }

private:
    std::vector<Row> nextPage()
    {
        auto rows = run_.conversationRows(firstPage, after_, &after_);
        atEnd_ = static_cast<int>(rows.size()) < firstPage;
        return rows;
    }

    const Run& run_;
    std::optional<Store::ChatPageCursor> after_;
    bool atEnd_ = false;
};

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
        component = std::make_unique<QQmlComponent>(
            engine.get(), QUrl::fromLocalFile(QString::fromStdString(r.composerFloorSource)));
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
        std::unique_ptr<Bench::PlainPairRows> rows;
        std::unique_ptr<QQuickView> view;
        const double seconds = toFrameAfter(
            [&] {
                rows = plainRows(r.conversationRows(firstPage));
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
    auto rows = plainRows(r.conversationRows(firstPage));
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
                auto again = plainRows(r.conversationRows(firstPage));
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
// reads, then goes on to the whole screen (the lists here are never read to their end), so every
// side scrolls the same distance however soon its rows come.
double scrollOneScreen(QQuickView& view, QQuickItem* list, int direction)
{
    const double height = list->height();
    const int countBefore = list->property("count").toInt();
    double wanted = 0;
    bool atLoadedEnd = false;
    const auto scrollTowardsWanted = [&] {
        // Rows that landed since the last frame count: the list lays them out before its
        // extent is read.
        QMetaObject::invokeMethod(list, "forceLayout");
        const double origin = list->property("originY").toDouble();
        const double end = std::max(origin, origin + list->property("contentHeight").toDouble() - height);
        atLoadedEnd = direction > 0 ? wanted > end : wanted < origin;
        list->setProperty("contentY", std::clamp(wanted, origin, end));
    };
    return toFrameAfter(
        [&] {
            wanted = list->property("contentY").toDouble() + direction * height;
            scrollTowardsWanted();
        },
        [&] {
            if (!atLoadedEnd)
                return true;
            if (list->property("count").toInt() > countBefore) {
                // Rows put in at either end leave the rows shown where they were, so the place
                // wanted is still where it was.
                scrollTowardsWanted();
                return true;
            }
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
    double scrolled = 0;
    for (auto _ : state) {
        // Rows put in at either end leave the rows shown where they were: the distance moved is
        // the change of `contentY`.
        const double before = list->property("contentY").toDouble();
        const double seconds = scrollOneScreen(view, list, direction);
        scrolled += std::abs(list->property("contentY").toDouble() - before);
        ++screens;
        if (!report(state, seconds, "the scrolled list never drew"))
            break;
    }
    state.counters["screens"] = screens;
    state.counters["rows"] = list->property("count").toInt();
    state.counters["scrolled_px"] = scrolled;
}

// The page as the scroll cases start from it: shown, its first page of conversations read and
// settled; with `longConversation`, that conversation selected and its newest messages read too.
struct ShownPage {
    std::shared_ptr<CorvelleUI::ZibboViewModel> model;
    std::unique_ptr<QQuickView> view;
};

ShownPage showSettledPage(Run& r, bool longConversation)
{
    ShownPage page { r.model(), nullptr };
    page.view = r.view(r.pageSource, page.model.get());
    page.view->show();
    page.model->reload();
    pumpUntil([&] { return listCount(*page.view, "conversation-list") == firstPage; });
    if (longConversation) {
        page.model->selectConversation(longConversationID);
        pumpUntil([&] {
            return static_cast<std::int64_t>(page.model->transcript()->messages().size())
                == CorvelleUI::ZibboTranscript::messagePageSize;
        });
    }
    pumpFor(300);
    return page;
}

// A list of the page as shown, for its floor: its size, and its rows' mean height and the gap
// between them; empty without rows.
QVariantMap pageListGeometry(Run& r, bool longConversation, const char* listName)
{
    const auto page = showSettledPage(r, longConversation);
    QQuickItem* list = named(page.view->rootObject(), QString::fromUtf8(listName));
    const int count = list != nullptr ? list->property("count").toInt() : 0;
    if (count == 0)
        return {};
    QMetaObject::invokeMethod(list, "forceLayout");
    const double spacing = list->property("spacing").toDouble();
    const double contentHeight = list->property("contentHeight").toDouble();
    return { { QStringLiteral("listWidth"), list->width() }, { QStringLiteral("listHeight"), list->height() },
        { QStringLiteral("rowSpacing"), spacing },
        { QStringLiteral("rowHeight"), (contentHeight - spacing * (count - 1)) / count } };
}

void BM_PageListScroll(benchmark::State& state)
{
    auto& r = run();
    const auto page = showSettledPage(r, false);
    scrollBenchmark(state, *page.view, named(page.view->rootObject(), QStringLiteral("conversation-list")), 1);
}

// The same rows read the same way and the same distance as the page's list: both start from the
// first page and read the next page of 50 each time the scroll meets the end of what is loaded.
void BM_PageListScrollFloor(benchmark::State& state)
{
    auto& r = run();
    const QVariantMap geometry = pageListGeometry(r, false, "conversation-list");
    if (geometry.isEmpty()) {
        state.SkipWithError("the page showed no conversation list to measure");
        return;
    }
    PagedConversationRows rows(r);
    auto view = r.view(r.pagedListFloorSource, &rows, geometry);
    view->show();
    pumpUntil([&] { return view->isExposed() && listCount(*view, "floor-list") == firstPage; });
    scrollBenchmark(state, *view, named(view->rootObject(), QStringLiteral("floor-list")), 1);
}

void BM_PageConversationScroll(benchmark::State& state)
{
    auto& r = run();
    const auto page = showSettledPage(r, true);
    QQuickItem* list = named(page.view->rootObject(), QStringLiteral("message-list"));
    if (list != nullptr)
        list->setProperty("contentY",
            list->property("originY").toDouble() + list->property("contentHeight").toDouble() - list->height());
    pumpFor(100);
    scrollBenchmark(state, *page.view, list, -1);
    state.counters["messages_loaded"] = static_cast<double>(page.model->transcript()->messages().size());
}

// The conversation's newest page of messages, the page the page reads first, in a list as large as
// the page's message list with rows of their mean height, scrolled up from its end the same
// distance. The page reads an older page only when the scroll meets the top of what it holds;
// the rows counters of the two cases show whether it did.
void BM_PageConversationScrollFloor(benchmark::State& state)
{
    auto& r = run();
    const QVariantMap geometry = pageListGeometry(r, true, "message-list");
    if (geometry.isEmpty()) {
        state.SkipWithError("the page showed no message list to measure");
        return;
    }
    auto rows = plainRows(r.messageRows(CorvelleUI::ZibboTranscript::messagePageSize));
    auto view = r.view(r.pagedListFloorSource, rows.get(), geometry);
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

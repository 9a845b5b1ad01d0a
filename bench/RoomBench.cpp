// The companion's room on a library of 100 000 recordings, on a desktop of its own (Xvfb,
// openbox, OpenGL on llvmpipe), each figure beside a floor:
//
// - The room's refresh over the application's SQLite store: the executor job alone (every store
//   the room reads: the identity row, this week's dictations and calls, the missions, the owned
//   skins, the newest dictation), and the whole refresh from `refresh` on the UI thread through
//   the thread pool to the published fields, the latter beside the floor taking the same trip
//   on a bare thread and queue of its own, handed back through Qt's event queue. The floor: the same figures by hand with the sqlite3
//   C API on the same indexes (the week's dictations along (kind, created_at, id), its calls
//   counted in that index, the newest dictation down it), its statements prepared once, only the
//   columns the page shows or its rules read (the stored word count, not the transcript; the
//   adoption and the skipped naming of the identity row), the week's sums taken in the reading
//   loop. Before the runs the floor is checked to give the room's week figures, skin and
//   row counts.
// - The Room page's first frame in a new window (the room's model already refreshed, as the
//   application makes it at start) and the frame after returning to the kept page, beside a bare
//   QQuickView of the same items written as static QML (the header, the stage's glows and a
//   shape of the portrait's size, the name, adoption and mood, the three cards and the week
//   card with its seven days): no models, no loaders, no bindings.
// - The page left alone for 10 s with the ghost moving, as the hub shows it: the share of a core
//   it takes (every thread) and the frames it draws, beside the same page with motion reduced,
//   where the portrait rests and nothing else moves.
// - One portrait frame: the portrait item's paint into an image of its size on the page
//   (284 x 320), beside GhostRenderer::paintFace of the same face and skin into a plain QImage
//   of that size.
//
// The library is the shared generated one (GeneratedLibrary.h), one recording every 15 minutes
// for about three years, built once per process in a scratch folder under $TMPDIR, its word
// counts stored first as the application does after opening. After the runs a table gives each
// median and its ratio to its floor's (the refresh's goal: within twice the floor).
#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QtQml/qqmlextensionplugin.h>

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <sqlite3.h>

#include "AppCore/ResourceBundle.h"
#include "AppCore/SkinCatalog.h"
#include "CharacterUI/GhostRenderer.h"
#include "CorvelleUI/Home/HomeViewModel.h"
#include "CorvelleUI/Room/BrandMarble.h"
#include "CorvelleUI/Room/RoomViewModel.h"
#include "CorvelleUI/Room/SkinStyles.h"
#include "CorvelleUI/Room/ZibPortraitView.h"
#include "Store/SQLiteStore.h"
#include "Support/Executor.h"
#include "Support/MainQueue.h"

#include "FailingRuns.h"
#include "GeneratedLibrary.h"
#include "MedianCollector.h"
#include "ProcessRun.h"
#include "QuickDesktop.h"

Q_IMPORT_QML_PLUGIN(CorvelleUIPlugin)

namespace {

using CorvelleUI::RoomViewModel;

constexpr int roomLibraryRecordings = 100'000;

void roomCheck(int result, sqlite3* db, int expected = SQLITE_OK)
{
    if (result != expected)
        throw std::runtime_error(sqlite3_errmsg(db));
}

class RoomMainQueue final : public Support::MainQueue {
public:
    void post(std::function<void()> work) override
    {
        QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(work), Qt::QueuedConnection);
    }
};

// The page in a plain window as the hub keeps it: shown, or hidden behind another page.
const char* const roomPageView = R"(
import QtQuick
import CorvelleUI
Rectangle {
    id: root
    property QtObject model: null
    property bool shown: true
    property bool still: true
    color: HubPalettes.day.pageWash
    RoomView {
        anchors.fill: parent
        visible: root.shown
        model: root.model
        palette: HubPalettes.day
        ghostName: "Zib"
        reduceMotion: root.still
    }
    Text { x: 28; y: 24; visible: !root.shown; text: "Library"; font.pixelSize: 40; font.bold: true }
}
)";

// The floor: the page's items as static QML, in the page's places and sizes.
const char* const roomStaticView = R"(
import QtQuick
Rectangle {
    id: root
    property bool shown: true
    color: "#f1f4fb"
    component Card: Rectangle {
        property string caption
        property string line
        property string detail
        width: 430; height: 132; radius: 16; color: "white"; border.color: "#e3e7f0"
        Column {
            x: 18; y: 16; spacing: 6
            Text { text: caption; font.pixelSize: 11; font.bold: true; font.letterSpacing: 1.5; color: "#6b7280" }
            Text { text: line; font.pixelSize: 16; font.bold: true }
            Text { text: detail; font.pixelSize: 12; color: "#6b7280" }
        }
    }
    Item {
        x: 28; y: 24; width: parent.width - 56; height: parent.height - 48
        visible: root.shown
        Column {
            Text { text: "His room."; font.pixelSize: 40; font.bold: true }
            Text { text: "Trails, coats and a week of work \u2014 all at his pace."; font.pixelSize: 13 }
        }
        Item {
            y: 90; width: 440; height: parent.height - 90 - 112
            Column {
                anchors.centerIn: parent
                width: parent.width
                Item {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 380; height: 356
                    Rectangle { anchors.centerIn: parent; width: 380; height: 380; radius: 190; color: "#1a6d8cff" }
                    Rectangle {
                        anchors.centerIn: parent; anchors.verticalCenterOffset: 158
                        width: 300; height: 60; radius: 30; color: "#0f6d8cff"
                    }
                    Rectangle { anchors.centerIn: parent; width: 284; height: 320; radius: 142; color: "#f4f6ff" }
                }
                Rectangle { anchors.horizontalCenter: parent.horizontalCenter; width: 260; height: 1; color: "#17000000" }
                Item { width: 1; height: 18 }
                Text { anchors.horizontalCenter: parent.horizontalCenter; text: "Zib"; font.family: "serif"; font.pixelSize: 45 }
                Item { width: 1; height: 4 }
                Text { anchors.horizontalCenter: parent.horizontalCenter; text: "adopted Jan 1"; font.pixelSize: 15 }
                Item { width: 1; height: 10 }
                Rectangle {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: mood.implicitWidth + 20; height: mood.implicitHeight + 10; radius: height / 2
                    color: "#1f3d5afe"
                    Text { id: mood; anchors.centerIn: parent; text: "feeling: calm"; font.pixelSize: 14 }
                }
            }
        }
        Column {
            x: 456; y: 90; spacing: 14
            Card { caption: "ON THE TRAIL"; line: "First words"; detail: "Dictate your first take." }
            Card { caption: "HIS CLOSET"; line: "Common"; detail: "on him now" }
            Card { caption: "THE GUEST ROOM"; line: "Three beds, waiting."; detail: "Invites open when adoption papers arrive \u2014 soon." }
        }
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width; height: 96; radius: 16; color: "white"; border.color: "#e3e7f0"
            Row {
                x: 20; anchors.verticalCenter: parent.verticalCenter; spacing: 28
                Column { Text { text: "12,345"; font.pixelSize: 27; font.bold: true } Text { text: "WORDS"; font.pixelSize: 12 } }
                Column { Text { text: "226 min"; font.pixelSize: 27; font.bold: true } Text { text: "TYPING SAVED"; font.pixelSize: 12 } }
                Column { Text { text: "3"; font.pixelSize: 27; font.bold: true } Text { text: "MEETINGS"; font.pixelSize: 12 } }
                Row {
                    spacing: 8
                    Repeater {
                        model: 7
                        Rectangle { width: 28; height: 28; radius: 7; color: Qt.rgba(0.2, 0.35, 0.95, 0.15 + index * 0.1) }
                    }
                }
            }
        }
    }
    Text { x: 28; y: 24; visible: !root.shown; text: "Library"; font.pixelSize: 40; font.bold: true }
}
)";

const Support::Calendar& roomCalendar()
{
    static const auto zone = CorvelleUI::HomeViewModel::isoCalendar("Europe/Berlin");
    return zone;
}

struct RoomLibrary {
    std::filesystem::path folder;
    std::shared_ptr<Store::SQLiteStore> store;
    sqlite3* raw = nullptr;
    Support::Date now;

    RoomLibrary()
    {
        const char* tmp = std::getenv("TMPDIR");
        folder = std::filesystem::path(tmp != nullptr ? tmp : "/tmp") / fmt::format("room-bench-{}", ::getpid());
        std::filesystem::create_directories(folder);
        const auto path = Store::SQLiteStore::defaultPath(folder);
        store = std::make_shared<Store::SQLiteStore>(path.string());
        roomCheck(sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr), raw);
        Bench::WordSource words(20261219);
        Bench::fillLibrary(raw, roomLibraryRecordings, words);
        while (store->countMissingWords(2000) > 0) { }
        now = Bench::libraryStart.addingSeconds(roomLibraryRecordings * 900.0);
        // A companion some weeks in: two coats owned, three trails under way, none named.
        store->grantSkin("skin_frost", std::nullopt);
        store->grantSkin("skin_midnight", std::nullopt);
        for (const auto& [id, progress] : std::vector<std::pair<std::string, std::int64_t>> {
                 { "m_seven_days", 3 }, { "m_hundred", 40 }, { "m_first_meeting", 0 } }) {
            AppCore::MissionRow row;
            row.mID = id;
            row.progress = progress;
            store->saveMission(row);
        }
    }
    ~RoomLibrary()
    {
        sqlite3_close(raw);
        store.reset();
        std::filesystem::remove_all(folder);
    }
    RoomLibrary(const RoomLibrary&) = delete;
    RoomLibrary& operator=(const RoomLibrary&) = delete;
};

// What the floor gathers: the week's figures, the worn skin and the rows the cards are made from.
struct RoomFloorFigures {
    CorvelleUI::RoomWeekDashboard week;
    std::string equippedSkinID;
    double adoptedAt = 0;
    bool skippedNaming = false;
    bool named = false;
    std::size_t missionRows = 0;
    std::size_t ownedSkins = 0;
    bool hasDictation = false;
};

class RoomFloor {
public:
    explicit RoomFloor(sqlite3* db)
        : db(db)
    {
        prepare("SELECT name, equipped_skin_id, adopted_at, baptism_skipped_at FROM ghost_identity WHERE id = 1;",
            identity);
        prepare("SELECT created_at, word_count FROM recordings WHERE kind = 'dictation' AND created_at >= ?1 "
                "AND created_at <= ?2;",
            week);
        prepare(
            "SELECT count(*) FROM recordings WHERE kind = 'call' AND created_at >= ?1 AND created_at <= ?2;", meetings);
        prepare("SELECT m_id, progress, completed_at, pinned FROM missions;", missions);
        prepare("SELECT skin_id, unlocked_at FROM skins_owned;", owned);
        prepare("SELECT 1 FROM recordings WHERE kind = 'dictation' ORDER BY created_at DESC LIMIT 1;", newest);
    }
    ~RoomFloor()
    {
        for (auto* statement : { identity, week, meetings, missions, owned, newest })
            sqlite3_finalize(statement);
    }
    RoomFloor(const RoomFloor&) = delete;
    RoomFloor& operator=(const RoomFloor&) = delete;

    RoomFloorFigures gather(Support::Date now, const Support::Calendar& zone)
    {
        RoomFloorFigures figures;
        if (step(identity)) {
            figures.named = sqlite3_column_type(identity, 0) != SQLITE_NULL;
            figures.equippedSkinID = reinterpret_cast<const char*>(sqlite3_column_text(identity, 1));
            figures.adoptedAt = sqlite3_column_double(identity, 2);
            figures.skippedNaming = sqlite3_column_type(identity, 3) != SQLITE_NULL;
        }
        sqlite3_reset(identity);

        // Monday to Monday in the zone; the seven day starts found once, the rows bucketed by them.
        const auto weekday = zone.fields(now).weekday; // 1 = Sunday ... 7 = Saturday
        const int sinceMonday = static_cast<int>((weekday + 5) % 7);
        const auto start = zone.startOfDay(now, -sinceMonday);
        std::array<double, 8> dayStarts {};
        for (int day = 0; day <= 7; ++day)
            dayStarts[static_cast<std::size_t>(day)] = zone.startOfDay(start, day).secondsSince1970();
        auto& dashboard = figures.week;
        dashboard.weekBars.assign(7, 0);
        sqlite3_bind_double(week, 1, dayStarts[0]);
        sqlite3_bind_double(week, 2, dayStarts[7]);
        while (step(week)) {
            const double created = sqlite3_column_double(week, 0);
            const std::int64_t words = sqlite3_column_int64(week, 1);
            dashboard.weekWords += words;
            const auto day = std::upper_bound(dayStarts.begin(), dayStarts.end(), created) - dayStarts.begin() - 1;
            if (day >= 0 && day <= 6)
                dashboard.weekBars[static_cast<std::size_t>(day)] += words;
        }
        sqlite3_reset(week);
        sqlite3_bind_double(meetings, 1, dayStarts[0]);
        sqlite3_bind_double(meetings, 2, dayStarts[7]);
        if (step(meetings))
            dashboard.meetings = sqlite3_column_int64(meetings, 0);
        sqlite3_reset(meetings);
        dashboard.minutesSaved = CorvelleUI::HomeViewModel::minutesSaved(dashboard.weekWords);
        dashboard.todayIndex = std::clamp(zone.daysBetween(start, zone.startOfDay(now)), 0, 6);

        while (step(missions))
            ++figures.missionRows;
        sqlite3_reset(missions);
        while (step(owned))
            ++figures.ownedSkins;
        sqlite3_reset(owned);
        if (!figures.named) {
            figures.hasDictation = step(newest);
            sqlite3_reset(newest);
        }
        return figures;
    }

private:
    void prepare(const char* sql, sqlite3_stmt*& statement)
    {
        roomCheck(sqlite3_prepare_v2(db, sql, -1, &statement, nullptr), db);
    }
    bool step(sqlite3_stmt* statement)
    {
        const int result = sqlite3_step(statement);
        if (result == SQLITE_ROW)
            return true;
        roomCheck(result, db, SQLITE_DONE);
        return false;
    }

    sqlite3* db;
    sqlite3_stmt* identity = nullptr;
    sqlite3_stmt* week = nullptr;
    sqlite3_stmt* meetings = nullptr;
    sqlite3_stmt* missions = nullptr;
    sqlite3_stmt* owned = nullptr;
    sqlite3_stmt* newest = nullptr;
};

struct Run {
    QuickDesktop desktop;
    int argc = 1;
    char name[16] = "room-bench";
    char* argv[2] = { name, nullptr };
    std::unique_ptr<QGuiApplication> application = std::make_unique<QGuiApplication>(argc, argv);
    std::unique_ptr<QQmlEngine> engine = std::make_unique<QQmlEngine>();
    RoomLibrary library;
    std::shared_ptr<Support::Executor> executor = std::make_shared<Support::ThreadPoolExecutor>();
    std::shared_ptr<Support::MainQueue> mainQueue = std::make_shared<RoomMainQueue>();
    std::shared_ptr<CorvelleUI::SkinStyles> styles
        = std::make_shared<CorvelleUI::SkinStyles>(AppCore::SkinCatalog::loadFromBundle(),
            CorvelleUI::SkinStyles::bundleLoader(AppCore::ResourceBundle::folder(),
                std::shared_ptr<const AppCore::ImageDecoding>(
                    &CorvelleUI::BrandMarble::imageDecoder(), [](const AppCore::ImageDecoding*) {})));
    std::shared_ptr<RoomViewModel> room;
    std::string pageSource = fmt::format("/tmp/corvelle-room-bench-page-{}.qml", ::getpid());
    std::string staticSource = fmt::format("/tmp/corvelle-room-bench-static-{}.qml", ::getpid());

    Run()
    {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
        engine->addImportPath(QStringLiteral("qrc:/"));
        std::ofstream(pageSource) << roomPageView;
        std::ofstream(staticSource) << roomStaticView;
        QQmlEngine::setObjectOwnership(styles.get(), QQmlEngine::CppOwnership);
        room = RoomViewModel::create(services());
        QQmlEngine::setObjectOwnership(room.get(), QQmlEngine::CppOwnership);
        const auto first = room->publishedRefreshes();
        pumpUntil([&] { return room->publishedRefreshes() > first; });
    }
    ~Run()
    {
        room.reset();
        engine.reset();
        std::filesystem::remove(pageSource);
        std::filesystem::remove(staticSource);
    }
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

    // The room as the application makes it, over the one SQLite store, unnamed.
    RoomViewModel::Services services()
    {
        RoomViewModel::Services made;
        made.styles = styles;
        made.identity = library.store;
        made.skins = library.store;
        made.missionStore = library.store;
        made.recordings = library.store;
        made.events = library.store;
        made.ghostName = [] { return std::string("Zib"); };
        made.dailyMood = [] { return AppCore::DailyMood::calm; };
        made.pendingCeremonyCount = [] { return std::int64_t { 0 }; };
        made.baptize = [](const std::string&) -> bool { throw std::runtime_error("the benchmark names no one"); };
        made.flagRead = [](const std::string&) { return false; };
        made.flagSet = [](const std::string&) {};
        made.now = [now = library.now] { return now; };
        made.calendar = roomCalendar();
        made.executor = executor;
        made.mainQueue = mainQueue;
        return made;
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

// ---- The refresh ----

void BM_RoomRefreshGather(benchmark::State& state)
{
    auto& r = run();
    const auto services = r.services();
    for (auto _ : state)
        benchmark::DoNotOptimize(CorvelleUI::RoomSnapshot::gather(services, r.library.now, false));
}

void BM_RoomRefreshPublished(benchmark::State& state)
{
    auto& r = run();
    for (auto _ : state) {
        bool published = false;
        r.room->refresh([&] { published = true; });
        if (!pumpUntil([&] { return published; })) {
            state.SkipWithError("the refresh never published");
            break;
        }
    }
}

void BM_RoomRefreshFloor(benchmark::State& state)
{
    auto& r = run();
    RoomFloor floor(r.library.raw);
    for (auto _ : state)
        benchmark::DoNotOptimize(floor.gather(r.library.now, roomCalendar()));
}

// A bare worker: one thread kept for the run, taking jobs from a queue under a mutex and a
// condition variable.
class BareWorker {
public:
    BareWorker()
        : thread_([this] { work(); })
    {
    }
    ~BareWorker()
    {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        ready_.notify_one();
        thread_.join();
    }
    BareWorker(const BareWorker&) = delete;
    BareWorker& operator=(const BareWorker&) = delete;

    void post(std::function<void()> job)
    {
        {
            std::lock_guard lock(mutex_);
            jobs_.push_back(std::move(job));
        }
        ready_.notify_one();
    }

private:
    void work()
    {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(mutex_);
                ready_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
                if (jobs_.empty())
                    return;
                job = std::move(jobs_.front());
                jobs_.pop_front();
            }
            job();
        }
    }

    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::function<void()>> jobs_;
    bool stopping_ = false;
    std::thread thread_;
};

// The floor's figures gathered on a bare thread of their own and handed back to the UI thread
// through Qt's event queue alone, timed until the UI thread holds them.
void BM_RoomRefreshPublishedFloor(benchmark::State& state)
{
    auto& r = run();
    RoomFloor floor(r.library.raw);
    BareWorker worker;
    for (auto _ : state) {
        bool published = false;
        worker.post([&] {
            auto figures = floor.gather(r.library.now, roomCalendar());
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [&published, figures = std::move(figures)] {
                    benchmark::DoNotOptimize(figures.week.weekWords);
                    published = true;
                },
                Qt::QueuedConnection);
        });
        if (!pumpUntil([&] { return published; })) {
            state.SkipWithError("the floor never published");
            break;
        }
    }
}

// ---- The page ----

bool roomFirstFrame(QQuickView& view, const QUrl& source)
{
    bool swapped = false;
    QObject::connect(&view, &QQuickWindow::frameSwapped, &view, [&] { swapped = true; });
    view.setSource(source);
    view.show();
    return pumpUntil([&] { return swapped; });
}

// The first frame that holds `change`. With the threaded render loop a frame synchronised before
// the change can still be swapped after it, soonest when something on the page animates: only a
// swap that follows a synchronisation begun after the change counts. The flags live on the heap,
// as the render thread's signals can arrive after the disconnect.
template <class Change> bool roomNextFrame(QQuickView& view, Change&& change)
{
    struct Flags {
        std::atomic<bool> synced { false };
        std::atomic<bool> swapped { false };
    };
    const auto flags = std::make_shared<Flags>();
    const auto synced = QObject::connect(
        &view, &QQuickWindow::afterSynchronizing, &view, [flags] { flags->synced = true; }, Qt::DirectConnection);
    const auto swapped = QObject::connect(
        &view, &QQuickWindow::frameSwapped, &view,
        [flags] {
            if (flags->synced)
                flags->swapped = true;
        },
        Qt::DirectConnection);
    change();
    const bool done = pumpUntil([&] { return flags->swapped.load(); });
    QObject::disconnect(synced);
    QObject::disconnect(swapped);
    return done;
}

std::unique_ptr<QQuickView> roomPage(Run& r)
{
    auto view = r.view();
    view->setInitialProperties(
        { { QStringLiteral("model"), QVariant::fromValue(static_cast<QObject*>(r.room.get())) } });
    return view;
}

void BM_RoomPageFirstFrame(benchmark::State& state)
{
    auto& r = run();
    for (auto _ : state) {
        auto view = roomPage(r);
        if (!roomFirstFrame(*view, QUrl::fromLocalFile(QString::fromStdString(r.pageSource)))
            || view->rootObject() == nullptr) {
            state.SkipWithError("the room never drew a frame");
            break;
        }
        state.PauseTiming();
        view.reset();
        pumpFor(50);
        state.ResumeTiming();
    }
}

void BM_RoomStaticFirstFrameFloor(benchmark::State& state)
{
    auto& r = run();
    for (auto _ : state) {
        auto view = r.view();
        if (!roomFirstFrame(*view, QUrl::fromLocalFile(QString::fromStdString(r.staticSource)))
            || view->rootObject() == nullptr) {
            state.SkipWithError("the static view never drew a frame");
            break;
        }
        state.PauseTiming();
        view.reset();
        pumpFor(50);
        state.ResumeTiming();
    }
}

// Back to the kept page from another: the page hidden, a frame drawn, then shown again; timed to
// the first frame that shows it.
void returnFrames(benchmark::State& state, QQuickView& view)
{
    QObject* root = view.rootObject();
    if (root == nullptr) {
        state.SkipWithError("no page to return to");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        roomNextFrame(view, [&] { root->setProperty("shown", false); });
        state.ResumeTiming();
        if (!roomNextFrame(view, [&] { root->setProperty("shown", true); })) {
            state.SkipWithError("no frame after the return");
            break;
        }
    }
}

void BM_RoomPageReturn(benchmark::State& state)
{
    auto& r = run();
    auto view = roomPage(r);
    roomFirstFrame(*view, QUrl::fromLocalFile(QString::fromStdString(r.pageSource)));
    returnFrames(state, *view);
}

void BM_RoomStaticReturnFloor(benchmark::State& state)
{
    auto& r = run();
    auto view = r.view();
    roomFirstFrame(*view, QUrl::fromLocalFile(QString::fromStdString(r.staticSource)));
    returnFrames(state, *view);
}

// The page left alone on screen for 10 s: the share of a core the whole process takes and the
// frames drawn, the ghost moving or, with motion reduced, at rest.
void roomIdle(benchmark::State& state, bool still)
{
    auto& r = run();
    auto view = r.view();
    view->setInitialProperties({ { QStringLiteral("model"), QVariant::fromValue(static_cast<QObject*>(r.room.get())) },
        { QStringLiteral("still"), still } });
    if (!roomFirstFrame(*view, QUrl::fromLocalFile(QString::fromStdString(r.pageSource)))) {
        state.SkipWithError("the room never drew a frame");
        return;
    }
    pumpFor(1000);
    long frames = 0;
    QObject::connect(view.get(), &QQuickWindow::frameSwapped, view.get(), [&frames] { ++frames; });
    for (auto _ : state) {
        const double share = coreShareWhileIdle(10'000);
        state.counters["cpu_s_per_10s"] = share / 10;
        state.counters["core_percent"] = share;
        state.counters["frames_per_s"] = static_cast<double>(frames) / 10;
    }
}

void BM_RoomPageIdleMoving(benchmark::State& state)
{
    roomIdle(state, false);
}

void BM_RoomPageIdleStill(benchmark::State& state)
{
    roomIdle(state, true);
}

// ---- The portrait ----

constexpr QSize roomPortraitSize(284, 320);

void BM_RoomPortraitFrame(benchmark::State& state)
{
    auto& r = run();
    CorvelleUI::ZibPortraitView portrait;
    portrait.setSize(roomPortraitSize);
    portrait.setStyles(r.styles.get());
    portrait.setSkinID(QString::fromStdString(r.room->stageSkinID()));
    // A frame every 33 ms, as the portrait's timer asks for them.
    auto clock = std::make_shared<Support::Date>(r.library.now);
    portrait.setClock([clock] { return *clock = clock->addingSeconds(0.033); });
    QImage image(roomPortraitSize, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        image.fill(Qt::transparent);
        QPainter painter(&image);
        portrait.paint(&painter);
    }
    benchmark::DoNotOptimize(image.constBits());
}

void BM_RoomPortraitPaintFaceFloor(benchmark::State& state)
{
    auto& r = run();
    CharacterUI::GhostRenderer renderer;
    CorvelleUI::ZibPortraitModel model;
    const auto face = CorvelleUI::ZibPortraitView::faceFor(model.tick(r.library.now, false, std::nullopt));
    const auto skin = r.styles->style(r.room->stageSkinID());
    QImage image(roomPortraitSize, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.paintFace(painter, face, skin, QSizeF(roomPortraitSize), 1.0);
    }
    benchmark::DoNotOptimize(image.constBits());
}

// The floor's figures against the room's own refresh; false with a line on stderr when they differ.
bool floorAgrees(Run& r)
{
    const auto snapshot = CorvelleUI::RoomSnapshot::gather(r.services(), r.library.now, false);
    RoomFloor floor(r.library.raw);
    const auto figures = floor.gather(r.library.now, roomCalendar());
    const bool agrees = figures.week == snapshot.week && figures.equippedSkinID == snapshot.stageSkinID
        && figures.missionRows == r.library.store->missions().size()
        && figures.ownedSkins == r.library.store->ownedSkins().size()
        && figures.hasDictation == snapshot.showsBaptismCard && snapshot.missionCard.has_value()
        && snapshot.wardrobeCard.has_value();
    if (!agrees) {
        std::fprintf(stderr, "RoomBench: the floor gives other figures than the room's refresh\n");
        return false;
    }
    std::printf("figures: %lld words this week, %lld meetings, %zu missions, %zu coats owned, wearing %s\n",
        static_cast<long long>(figures.week.weekWords), static_cast<long long>(figures.week.meetings),
        figures.missionRows, figures.ownedSkins, figures.equippedSkinID.c_str());
    return true;
}

} // namespace

// The engine and the application go before the desktop they drew on, in that order.
int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (!floorAgrees(run())) {
        processRun.end();
        return 1;
    }

    struct Form {
        const char* name;
        void (*run)(benchmark::State&);
        const char* floor;
        int iterations;
    };
    const std::vector<Form> forms {
        { "RoomRefresh/Gather", BM_RoomRefreshGather, "RoomRefresh/Floor", 0 },
        { "RoomRefresh/Published", BM_RoomRefreshPublished, "RoomRefresh/PublishedFloor", 0 },
        { "RoomRefresh/Floor", BM_RoomRefreshFloor, nullptr, 0 },
        { "RoomRefresh/PublishedFloor", BM_RoomRefreshPublishedFloor, nullptr, 0 },
        { "RoomPage/FirstFrame", BM_RoomPageFirstFrame, "RoomPage/StaticFirstFrame", 10 },
        { "RoomPage/StaticFirstFrame", BM_RoomStaticFirstFrameFloor, nullptr, 10 },
        { "RoomPage/Return", BM_RoomPageReturn, "RoomPage/StaticReturn", 30 },
        { "RoomPage/StaticReturn", BM_RoomStaticReturnFloor, nullptr, 30 },
        { "RoomPortrait/Frame", BM_RoomPortraitFrame, "RoomPortrait/PaintFace", 0 },
        { "RoomPortrait/PaintFace", BM_RoomPortraitPaintFaceFloor, nullptr, 0 },
    };
    for (const auto& form : forms) {
        auto* registered = benchmark::RegisterBenchmark(form.name, form.run)
                               ->Repetitions(form.iterations > 0 ? 5 : 15)
                               ->ReportAggregatesOnly(true)
                               ->ComputeStatistics("min", statisticMinimum)
                               ->ComputeStatistics("max", statisticMaximum)
                               ->UseRealTime()
                               ->Unit(benchmark::kMillisecond);
        if (form.iterations > 0)
            registered->Iterations(form.iterations);
    }
    for (auto* idle : { BM_RoomPageIdleMoving, BM_RoomPageIdleStill }) {
        benchmark::RegisterBenchmark(idle == BM_RoomPageIdleMoving ? "RoomPage/IdleMoving" : "RoomPage/IdleStill", idle)
            ->Iterations(1)
            ->UseRealTime()
            ->Unit(benchmark::kSecond);
    }
    MedianCollector reporter;
    const auto ran = benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\n%-28s %14s %8s\n", "form", "median (ms)", "ratio");
    for (const auto& form : forms) {
        const auto median = reporter.medians.find(form.name);
        if (median == reporter.medians.end() || form.floor == nullptr)
            continue;
        const auto floorMedian = reporter.medians.find(form.floor);
        if (floorMedian == reporter.medians.end())
            continue;
        const double ratio = median->second / floorMedian->second;
        const bool refresh = std::string_view(form.name).starts_with("RoomRefresh");
        std::printf("%-28s %14.3f %7.2fx%s\n", form.name, median->second, ratio,
            refresh && ratio > 2.0 ? "  (over the goal of 2x)" : "");
    }
    benchmark::Shutdown();
    processRun.end();
    return Bench::exitStatus(ran, reporter.failed);
}

// The hub's list paging over a library of 100 000 recordings in SQLite, on a desktop of its own
// (Xvfb, openbox, OpenGL on llvmpipe), each to the frame that shows it in a ListView: numbered
// page 1 and the last page (HubListPager over the SQLite store, read off the UI thread), and a
// list that grows by fetchMore as the view is scrolled to its end until it holds all 100 000
// rows. Beside each, the floor: the same ListView over a plain QAbstractListModel filled on the
// UI thread by hand-written sqlite3 statements on the same indexes (the last page read from the
// other end of the index, the growing list by the same cursor).
#include <algorithm>
#include <cerrno>
#include <functional>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include <QAbstractListModel>
#include <QGuiApplication>
#include <QMetaObject>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include "CorvelleUI/Kit/HubListPager.h"
#include "CorvelleUI/Kit/ListPager.h"
#include "GeneratedLibrary.h"
#include "ProcessRun.h"
#include "QuickDesktop.h"
#include "Store/SQLiteStore.h"
#include "Support/Executor.h"
#include "Support/MainQueue.h"

namespace {

constexpr int libraryRecordings = 100'000;
const int lastPage = CorvelleUI::ListPager::pageCount(libraryRecordings, CorvelleUI::ListPager::pageSize);

void check(int result, sqlite3* db, int expected = SQLITE_OK)
{
    if (result != expected)
        throw std::runtime_error(sqlite3_errmsg(db));
}

class QueuedMainQueue final : public Support::MainQueue {
public:
    void post(std::function<void()> work) override
    {
        QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(work), Qt::QueuedConnection);
    }
};

class TitleRows : public CorvelleUI::HubListModel {
public:
    TitleRows()
        : HubListModel({ "title" })
    {
    }
};

CorvelleUI::HubListRow titleRow(const AppCore::Recording& recording)
{
    return { QString::fromStdString(recording.id), { QString::fromStdString(recording.transcript) } };
}

// The floor's model: rows in a vector, replaced whole or appended, no diffing, no ids kept.
class PlainModel final : public QAbstractListModel {
public:
    struct Row {
        QString id;
        QString title;
        double createdAt = 0;
    };

    explicit PlainModel(sqlite3* db)
        : db_(db)
    {
        prepare(&newest_, "SELECT id, transcript, created_at FROM recordings ORDER BY created_at DESC, id DESC LIMIT ?;");
        prepare(&oldest_, "SELECT id, transcript, created_at FROM recordings ORDER BY created_at ASC, id ASC LIMIT ?;");
        prepare(&after_, "SELECT id, transcript, created_at FROM recordings WHERE (created_at, id) < (?, ?) "
                         "ORDER BY created_at DESC, id DESC LIMIT ?;");
        prepare(&count_, "SELECT count(*) FROM recordings;");
    }
    ~PlainModel() override
    {
        for (auto* statement : { newest_, oldest_, after_, count_ })
            sqlite3_finalize(statement);
    }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(rows_.size());
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || role != Qt::UserRole)
            return {};
        return rows_[static_cast<std::size_t>(index.row())].title;
    }
    QHash<int, QByteArray> roleNames() const override { return { { Qt::UserRole, "title" } }; }

    bool canFetchMore(const QModelIndex& parent) const override { return growing_ && !parent.isValid() && !ended_; }
    void fetchMore(const QModelIndex& parent) override
    {
        if (!canFetchMore(parent))
            return;
        auto more = rows_.empty() ? read(newest_, 50) : readAfter(rows_.back(), 50);
        ended_ = more.size() < 50;
        const int first = static_cast<int>(rows_.size());
        beginInsertRows({}, first, first + static_cast<int>(more.size()) - 1);
        rows_.insert(rows_.end(), more.begin(), more.end());
        endInsertRows();
    }

    // A numbered page: the count, then the page, the last one read from the oldest end.
    void showPage(int page)
    {
        sqlite3_reset(count_);
        check(sqlite3_step(count_), db_, SQLITE_ROW);
        const auto count = sqlite3_column_int64(count_, 0);
        const int pages = CorvelleUI::ListPager::pageCount(count, CorvelleUI::ListPager::pageSize);
        std::vector<Row> rows;
        if (page >= pages) {
            const auto onLast = count - static_cast<long long>(pages - 1) * CorvelleUI::ListPager::pageSize;
            rows = read(oldest_, static_cast<int>(onLast));
            std::reverse(rows.begin(), rows.end());
        } else {
            rows = read(newest_, CorvelleUI::ListPager::pageSize);
        }
        beginResetModel();
        rows_ = std::move(rows);
        endResetModel();
    }
    void startGrowing()
    {
        beginResetModel();
        rows_.clear();
        growing_ = true;
        ended_ = false;
        endResetModel();
        fetchMore({});
    }
    const std::vector<Row>& rows() const { return rows_; }

private:
    void prepare(sqlite3_stmt** statement, const char* sql)
    {
        check(sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, statement, nullptr), db_);
    }
    std::vector<Row> read(sqlite3_stmt* statement, int limit)
    {
        sqlite3_reset(statement);
        sqlite3_bind_int(statement, 1, limit);
        return collect(statement);
    }
    std::vector<Row> readAfter(const Row& last, int limit)
    {
        sqlite3_reset(after_);
        sqlite3_bind_double(after_, 1, last.createdAt);
        const auto id = last.id.toUtf8();
        sqlite3_bind_text(after_, 2, id.constData(), static_cast<int>(id.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(after_, 3, limit);
        return collect(after_);
    }
    std::vector<Row> collect(sqlite3_stmt* statement)
    {
        std::vector<Row> rows;
        int result;
        while ((result = sqlite3_step(statement)) == SQLITE_ROW) {
            rows.push_back({ QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))),
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 1))),
                sqlite3_column_double(statement, 2) });
        }
        check(result, db_, SQLITE_DONE);
        return rows;
    }

    sqlite3* db_;
    sqlite3_stmt* newest_ = nullptr;
    sqlite3_stmt* oldest_ = nullptr;
    sqlite3_stmt* after_ = nullptr;
    sqlite3_stmt* count_ = nullptr;
    std::vector<Row> rows_;
    bool growing_ = false;
    bool ended_ = false;
};

struct Run {
    QuickDesktop desktop;
    int argc = 1;
    char name[24] = "hub-list-bench";
    char* argv[2] = { name, nullptr };
    std::unique_ptr<QGuiApplication> application = std::make_unique<QGuiApplication>(argc, argv);
    std::filesystem::path folder;
    std::shared_ptr<Store::SQLiteStore> store;
    sqlite3* floorConnection = nullptr;
    std::shared_ptr<Support::Executor> executor = std::make_shared<Support::ThreadPoolExecutor>(4);
    std::shared_ptr<Support::MainQueue> mainQueue = std::make_shared<QueuedMainQueue>();
    std::unique_ptr<QQuickView> view;
    bool swapped = false;

    Run()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "corvelle-hublistbench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::system_error(errno, std::generic_category(), "mkdtemp");
        folder = pattern;
        const auto path = (folder / "quorrel.sqlite").string();
        store = std::make_shared<Store::SQLiteStore>(path);
        std::fprintf(stderr, "building a library of %d recordings in %s ...\n", libraryRecordings, folder.c_str());
        check(sqlite3_open_v2(path.c_str(), &floorConnection, SQLITE_OPEN_READWRITE, nullptr), floorConnection);
        check(sqlite3_exec(floorConnection, "PRAGMA busy_timeout = 3000; PRAGMA journal_mode=WAL;", nullptr, nullptr,
                  nullptr),
            floorConnection);
        Bench::WordSource words(5);
        Bench::fillLibrary(floorConnection, libraryRecordings, words);

        makeView();
    }

    // A new window with the ListView: a ListView that once held 100 000 rows keeps what it
    // learned of them, so each scroll starts with a view of its own.
    void makeView()
    {
        view.reset();
        view = std::make_unique<QQuickView>();
        view->setResizeMode(QQuickView::SizeRootObjectToView);
        view->setColor(Qt::white);
        view->resize(1200, 820);
        const auto source = folder / "ListViewBench.qml";
        std::ofstream(source) << "import QtQuick\n"
                                 "ListView {\n"
                                 "  delegate: Text { required property string title; width: ListView.view.width;\n"
                                 "    height: 44; text: title; textFormat: Text.PlainText; elide: Text.ElideRight }\n"
                                 "}\n";
        view->setSource(QUrl::fromLocalFile(QString::fromStdString(source.string())));
        QObject::connect(view.get(), &QQuickWindow::frameSwapped, [this] { swapped = true; });
        view->show();
        pumpUntil([&] { return view->isExposed(); });
    }
    ~Run()
    {
        view.reset();
        sqlite3_close(floorConnection);
        store.reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    QQuickItem* list() const { return view->rootObject(); }
    void show(QAbstractItemModel* model)
    {
        list()->setProperty("model", QVariant::fromValue(model));
        QCoreApplication::processEvents();
    }
    // Waits for `done`, then for the frame that draws it.
    bool untilDrawn(const std::function<bool()>& done)
    {
        if (!pumpUntil(done))
            return false;
        swapped = false;
        view->update();
        return pumpUntil([this] { return swapped; });
    }
};

ProcessRun<Run> processRun;

Run& run()
{
    return processRun.get();
}

std::shared_ptr<CorvelleUI::HubListPager> makePager(CorvelleUI::HubListPager::Form form)
{
    auto& r = run();
    return CorvelleUI::HubListPager::create(
        form, r.store, std::make_unique<TitleRows>(), titleRow, Support::AsyncFlow(r.executor, r.mainQueue));
}

// The title of the first row on show; "lib-099999" is the newest recording.
QString firstId(const QAbstractItemModel& model)
{
    return model.rowCount() > 0 ? model.data(model.index(0, 0), CorvelleUI::HubListModel::idRole).toString() : QString();
}

void numberedPage(benchmark::State& state, int target)
{
    auto& r = run();
    const auto pager = makePager(CorvelleUI::HubListPager::Form::numbered);
    r.show(pager->rows());
    pager->setSelection({});
    const QString expected = target == 1 ? QStringLiteral("lib-099999") : QStringLiteral("lib-000019");
    const int away = target == 1 ? 2 : 1;
    for (auto _ : state) {
        state.PauseTiming();
        pager->setPage(away);
        r.untilDrawn([&] { return pager->page() == away && !pager->loading(); });
        state.ResumeTiming();
        pager->setPage(target);
        if (!r.untilDrawn([&] { return !pager->loading() && firstId(*pager->rows()) == expected; })) {
            state.SkipWithError("the page never showed");
            break;
        }
    }
}

void floorPage(benchmark::State& state, int target)
{
    auto& r = run();
    PlainModel model(r.floorConnection);
    r.show(&model);
    const QString expected = target == 1 ? QStringLiteral("lib-099999") : QStringLiteral("lib-000019");
    for (auto _ : state) {
        state.PauseTiming();
        model.showPage(target == 1 ? 2 : 1);
        r.untilDrawn([] { return true; });
        state.ResumeTiming();
        model.showPage(target);
        if (!r.untilDrawn([&] { return !model.rows().empty() && model.rows().front().id == expected; })) {
            state.SkipWithError("the page never showed");
            break;
        }
    }
}

void BM_NumberedFirstPage(benchmark::State& state) { numberedPage(state, 1); }
void BM_NumberedFirstPageFloor(benchmark::State& state) { floorPage(state, 1); }
void BM_NumberedLastPage(benchmark::State& state) { numberedPage(state, lastPage); }
void BM_NumberedLastPageFloor(benchmark::State& state) { floorPage(state, lastPage); }

// Asks the model for more rows, as the view does when it reaches its end, until `rows` rows
// arrived, then moves the view to the last row and waits for the frame that shows it. (Scrolling
// the ListView itself to the end after each fetch makes Qt Quick keep several gigabytes by row
// 100 000, with either model: more than a shared machine can give.)
bool growToTheEnd(QAbstractItemModel& model, int rows)
{
    auto& r = run();
    while (model.rowCount() < rows) {
        const int before = model.rowCount();
        if (model.canFetchMore({}))
            model.fetchMore({});
        if (!pumpUntil([&] { return model.rowCount() > before; }))
            return false;
    }
    QMetaObject::invokeMethod(r.list(), "positionViewAtEnd");
    return r.untilDrawn([] { return true; });
}

void BM_FetchMoreScroll(benchmark::State& state)
{
    auto& r = run();
    for (auto _ : state) {
        state.PauseTiming();
        r.makeView();
        state.ResumeTiming();
        const auto pager = makePager(CorvelleUI::HubListPager::Form::fetching);
        r.show(pager->rows());
        pager->setSelection({});
        if (!growToTheEnd(*pager->rows(), static_cast<int>(state.range(0)))) {
            state.SkipWithError("the list stopped growing");
            break;
        }
        state.PauseTiming();
        r.show(nullptr);
        state.ResumeTiming();
    }
}

void BM_FetchMoreScrollFloor(benchmark::State& state)
{
    auto& r = run();
    for (auto _ : state) {
        state.PauseTiming();
        r.makeView();
        state.ResumeTiming();
        PlainModel model(r.floorConnection);
        r.show(&model);
        model.startGrowing();
        if (!growToTheEnd(model, static_cast<int>(state.range(0)))) {
            state.SkipWithError("the list stopped growing");
            break;
        }
        state.PauseTiming();
        r.show(nullptr);
        state.ResumeTiming();
    }
}


#define PAGE_FIGURES(name)                                                                                             \
    BENCHMARK(name)                                                                                                    \
        ->Unit(benchmark::kMillisecond)                                                                                \
        ->UseRealTime()                                                                                                \
        ->Iterations(20)                                                                                               \
        ->Repetitions(5)                                                                                               \
        ->ComputeStatistics("min", statisticMinimum)                                                                   \
        ->ComputeStatistics("max", statisticMaximum)

PAGE_FIGURES(BM_NumberedFirstPage);
PAGE_FIGURES(BM_NumberedFirstPageFloor);
PAGE_FIGURES(BM_NumberedLastPage);
PAGE_FIGURES(BM_NumberedLastPageFloor);

#define SCROLL_FIGURES(name)                                                                                           \
    BENCHMARK(name)                                                                                                    \
        ->Unit(benchmark::kMillisecond)                                                                                \
        ->UseRealTime()                                                                                                \
        ->Iterations(1)                                                                                                \
        ->Repetitions(3)                                                                                               \
        ->ComputeStatistics("min", statisticMinimum)                                                                   \
        ->ComputeStatistics("max", statisticMaximum)

// To row 100 000 (and, with --benchmark_filter, to row 10 000 for a quicker look).
SCROLL_FIGURES(BM_FetchMoreScroll)->Arg(10'000)->Arg(libraryRecordings);
SCROLL_FIGURES(BM_FetchMoreScrollFloor)->Arg(10'000)->Arg(libraryRecordings);

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarks(argc, argv, processRun);
}

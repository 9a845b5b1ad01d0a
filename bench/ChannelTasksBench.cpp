// A channel's Tasks tab on a desktop of its own (Xvfb, openbox, OpenGL on llvmpipe), each case
// timed beside its floor in the same iteration (milliseconds; min, median and max):
// - the first frame of the board over 1 000 tasks (500 To do, 300 Doing, 200 Done), in a new
//   window; floor: three bare ListViews side by side over plain QAbstractListModels holding the
//   same titles, each delegate a card with its title, and nothing else;
// - a scroll through the fullest column from its first card to its last, a frame at each
//   screenful; floor: the same scroll of the bare To do ListView;
// - one live update, from a "postgres_changes" frame's text to the moved card drawn at the top of
//   its new column; floor: the frame parsed with nlohmann::json, its id and status read by hand,
//   and the row moved between two plain models (the rows taken out of one and put in the other,
//   what beginMoveRows does inside one model) to its frame;
// - listTasks of those 1 000 rows through ChannelsClient over CurlHttpTransport against the fake
//   backend; floor: a bare libcurl GET of the same address with the same headers, its body parsed
//   with nlohmann::json.
// Goals: every case within twice its floor ("x_floor" against "goal_x_floor"); the first frame
// also within 100 ms, six frames at 60 Hz ("frames_60Hz").
#include <fstream>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include <QAbstractListModel>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QtQml/qqmlextensionplugin.h>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include "AccountKit/FakeBackend.h"
#include "ChannelBenchBackend.h"
#include "ChannelBenchFigures.h"
#include "ChannelBenchRun.h"
#include "ChannelsKit/ChannelRealtime.h"
#include "ChannelsKit/ChannelsClient.h"
#include "ChannelsKit/RealtimeFrames.h"
#include "CorvelleUI/Channels/ChannelPageViewModel.h"
#include "ProcessRun.h"
#include "QuickDesktop.h"
#include "QuietQuickView.h"
#include "Support/CurlHttpTransport.h"
#include "Support/Executor.h"
#include "Support/Json.h"

Q_IMPORT_QML_PLUGIN(CorvelleUIPlugin)

namespace {

using namespace ChannelBench;
using ChannelsKit::ChannelTask;
using ChannelsKit::ChannelTaskStatus;
using Json = nlohmann::json;

constexpr int taskCount = 1000;
const char* const statusNames[] = { "todo", "doing", "done" };

ChannelTaskStatus statusAt(int index)
{
    return index < 500 ? ChannelTaskStatus::todo : index < 800 ? ChannelTaskStatus::doing : ChannelTaskStatus::done;
}

// The board's tasks: a third dated, assigned round the members, in the list's order.
std::vector<ChannelTask> boardTasks()
{
    static const char* const members[] = { "u-ana", "u-ben", "u-cy" };
    std::vector<ChannelTask> tasks;
    for (int i = 0; i < taskCount; ++i) {
        ChannelTask task { .id = "t" + std::to_string(i),
            .channelID = "c1",
            .title = "Task " + std::to_string(i) + ": prepare the launch brief for the review",
            .status = statusAt(i),
            .assigneeID = std::string(members[i % 3]),
            .position = i };
        if (i % 3 == 0) {
            char day[16];
            std::snprintf(day, sizeof day, "2027-%02d-%02d", 1 + (i / 28) % 12, 1 + i % 28);
            task.dueDate = day;
        }
        tasks.push_back(std::move(task));
    }
    return tasks;
}

// A feed the benchmark drives: it keeps the task callback the page gives it.
class TaskFeed final : public ChannelsKit::ChannelRealtime {
public:
    MessageCallback onMessageInsert() const override { return {}; }
    void setOnMessageInsert(MessageCallback) override { }
    RecordingCallback onRecordingInsert() const override { return {}; }
    void setOnRecordingInsert(RecordingCallback) override { }
    StateCallback connectionState() const override { return {}; }
    void setConnectionState(StateCallback) override { }
    TaskCallback onTaskChange() const override { return task; }
    void setOnTaskChange(TaskCallback callback) override { task = std::move(callback); }
    void start(std::vector<ChannelsKit::RealtimeTopic>) override { }
    void stop() override { }

    // What the realtime client does with a frame's text before its callback.
    void deliver(const std::string& frame) const
    {
        const auto event = ChannelsKit::parseInbound(frame);
        if (event.kind != ChannelsKit::RealtimeInbound::Kind::postgresChange)
            return;
        const auto& record = event.record;
        const auto row = Support::Json::decode<ChannelTask>(record);
        const auto deletedAt = record.find("deleted_at");
        if (task && row)
            task(*row, deletedAt != record.end() && !deletedAt->is_null());
    }
    TaskCallback task;
};

std::string updateFrame(const ChannelTask& task)
{
    Json record = Json::parse(Support::Json::json(task).dump());
    record["deleted_at"] = nullptr;
    return Json {
        { "event", "postgres_changes" }, { "topic", "realtime:channel:c1" }, { "ref", nullptr },
        { "payload",
            { { "data",
                  { { "schema", "public" }, { "table", "channel_tasks" }, { "type", "UPDATE" },
                      { "commit_timestamp", "2026-12-15T09:05:07Z" }, { "record", record } } },
                { "ids", { 1 } } } }
    }.dump();
}

// The floor's rows: the titles of one column in a plain list model.
class PlainTitles final : public Bench::PlainPairRows {
public:
    PlainTitles()
        : PlainPairRows("taskID", "title")
    {
    }
};

struct PlainBoard {
    PlainTitles columns[3];
    // The same titles, in the order the board shows them (dated first by date, then by position).
    explicit PlainBoard(const std::vector<std::vector<ChannelTask>>& shown)
    {
        for (int c = 0; c < 3; ++c) {
            for (const auto& task : shown[std::size_t(c)])
                columns[c].append(QString::fromStdString(task.id), QString::fromStdString(task.title));
        }
    }
};

const char* const paneView = R"(
import QtQuick
import CorvelleUI
Rectangle {
    property QtObject page
    color: HubPalettes.day.pageWash
    ChannelTasksPane { anchors.fill: parent; anchors.margins: 16; pane: parent.page.tasksPane }
}
)";

const char* const floorView = R"(
import QtQuick
Rectangle {
    id: root
    property var columns
    color: "#f4f4f8"
    Row {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 14
        Repeater {
            model: ["todo", "doing", "done"]
            ListView {
                required property int index
                required property string modelData
                objectName: "channel-task-list-" + modelData
                width: (parent.width - 28) / 3
                height: parent.height
                clip: true
                spacing: 10
                model: root.columns[index]
                delegate: Rectangle {
                    required property string taskID
                    required property string title
                    objectName: "channel-task-card-" + taskID
                    x: 12
                    width: ListView.view.width - 24
                    height: label.implicitHeight + 20
                    radius: 10
                    border.width: 1
                    border.color: "#dde"
                    Text { id: label; x: 10; y: 10; width: parent.width - 20; text: title; wrapMode: Text.Wrap; textFormat: Text.PlainText; font.pixelSize: 13 }
                }
            }
        }
    }
}
)";

struct TasksRun : ChannelBench::QuickRun {
    static constexpr const char* paneSource = "/tmp/corvelle-channel-tasks-bench-pane.qml";
    static constexpr const char* floorSource = "/tmp/corvelle-channel-tasks-bench-floor.qml";
    std::vector<ChannelTask> tasks = boardTasks();

    TasksRun()
        : QuickRun("channel-tasks-bench", { { paneSource, paneView }, { floorSource, floorView } })
    {
    }

    std::shared_ptr<CorvelleUI::ChannelPageViewModel> page(std::shared_ptr<TaskFeed> feed = nullptr)
    {
        CorvelleUI::ChannelPageViewModel::Seeds seeds;
        seeds.members = { { .channelID = "c1", .userID = "u-ana", .role = ChannelsKit::ChannelRole::owner },
            { .channelID = "c1", .userID = "u-ben" }, { .channelID = "c1", .userID = "u-cy" } };
        seeds.tasks = tasks;
        seeds.emailByUserID = { { "u-ben", "ben@example.com" }, { "u-cy", "cy@example.com" } };
        auto made = CorvelleUI::ChannelPageViewModel::create({ .id = "c1", .ownerID = "u-ana", .name = "launch" },
            nullptr, ChannelsKit::ChannelsIdentity { "t", "u-ana", "ana@example.com" }, std::move(seeds),
            CorvelleUI::ChannelRuntime { executor, mainQueue, nullptr });
        if (feed) {
            made->callbacks.realtimeFactory = [feed] { return feed; };
            made->feed().load();
        }
        return made;
    }
    // The board's own order of each column, for the floor's rows.
    std::vector<std::vector<ChannelTask>> shownColumns()
    {
        auto held = page();
        return { held->tasks().columnTasks(ChannelTaskStatus::todo),
            held->tasks().columnTasks(ChannelTaskStatus::doing), held->tasks().columnTasks(ChannelTaskStatus::done) };
    }
    QuietQuickView view(const std::string& source, const QVariantMap& properties)
    {
        return QuickRun::view(source, properties, { 1100, 800 });
    }
};

ProcessRun<TasksRun> processRun;

QQuickItem* listOf(QQuickView& view, const char* status)
{
    return itemNamed(view, QStringLiteral("channel-task-list-") + QLatin1String(status));
}

int countOf(QQuickView& view, const char* status)
{
    auto* list = listOf(view, status);
    return list ? list->property("count").toInt() : -1;
}

bool boardShows(QQuickView& view, const int (&counts)[3])
{
    if (!view.isExposed())
        return false;
    for (int c = 0; c < 3; ++c) {
        if (countOf(view, statusNames[c]) != counts[c])
            return false;
    }
    return true;
}

QVariantMap floorProperties(PlainBoard& board)
{
    QVariantList columns;
    for (auto& column : board.columns)
        columns.append(QVariant::fromValue<QObject*>(&column));
    return { { "columns", columns } };
}

void BM_TasksFirstFrame(benchmark::State& state)
{
    auto& r = processRun.get();
    const auto shown = r.shownColumns();
    const int counts[3] = { int(shown[0].size()), int(shown[1].size()), int(shown[2].size()) };
    std::vector<double> product, floor;
    for (auto _ : state) {
        auto page = r.page();
        PlainBoard board(shown);
        const bool drawn = firstFramesOfBoth(
            [&](int form) {
                return form == 0 ? r.view(r.paneSource, { { "page", QVariant::fromValue<QObject*>(page.get()) } })
                                 : r.view(r.floorSource, floorProperties(board));
            },
            [&](QQuickView& view) { return boardShows(view, counts); }, product, floor);
        if (!drawn) {
            state.SkipWithError("a board never drew its columns");
            return;
        }
    }
    reportBeside(state, product, floor, 2.0);
    countFrames(state, std::accumulate(product.begin(), product.end(), 0.0));
}

// From the first card of the list to its last, a screenful at a time, each drawn.
double scrollThrough(QQuickView& view, QQuickItem* list)
{
    QMetaObject::invokeMethod(list, "positionViewAtBeginning");
    frameAfter(
        view, [] {}, [] { return true; });
    return msOf([&] {
        while (!list->property("atYEnd").toBool()) {
            const double step = list->property("height").toDouble();
            frameAfter(
                view, [&] { list->setProperty("contentY", list->property("contentY").toDouble() + step); },
                [] { return true; });
        }
    });
}

void BM_TasksScrollFullestColumn(benchmark::State& state)
{
    auto& r = processRun.get();
    const auto shown = r.shownColumns();
    const int counts[3] = { int(shown[0].size()), int(shown[1].size()), int(shown[2].size()) };
    auto page = r.page();
    PlainBoard board(shown);
    auto paneView = r.view(r.paneSource, { { "page", QVariant::fromValue<QObject*>(page.get()) } });
    auto bareView = r.view(r.floorSource, floorProperties(board));
    if (!showAll({ paneView.get(), bareView.get() }, [&](QQuickView& view) { return boardShows(view, counts); })) {
        state.SkipWithError("a board never drew its columns");
        return;
    }
    auto* paneList = listOf(*paneView, "todo");
    auto* bareList = listOf(*bareView, "todo");
    if (!paneList || !bareList) {
        state.SkipWithError("a board has no To do list");
        return;
    }
    std::vector<double> product, floor;
    for (auto _ : state) {
        product.push_back(scrollThrough(*paneView, paneList));
        floor.push_back(scrollThrough(*bareView, bareList));
    }
    reportBeside(state, product, floor, 2.0);
    state.counters["cards"] = counts[0];
}

void BM_TasksLiveMove(benchmark::State& state)
{
    auto& r = processRun.get();
    auto feed = std::make_shared<TaskFeed>();
    auto page = r.page(feed);
    const auto shown = r.shownColumns();
    PlainBoard board(shown);
    int counts[3] = { int(shown[0].size()), int(shown[1].size()), int(shown[2].size()) };
    auto paneView = r.view(r.paneSource, { { "page", QVariant::fromValue<QObject*>(page.get()) } });
    auto bareView = r.view(r.floorSource, floorProperties(board));
    if (!showAll({ paneView.get(), bareView.get() }, [&](QQuickView& view) { return boardShows(view, counts); })) {
        state.SkipWithError("a board never drew its columns");
        return;
    }
    // The task moves to and fro between To do and Doing, dated before every other so that it is
    // the first card of the column it lands in.
    ChannelTask moving = r.tasks[250];
    moving.dueDate = "2026-01-01";
    moving.title = "Moved task: the deck for the review";
    std::vector<double> product, floor;
    for (auto _ : state) {
        const bool toDoing = moving.status != ChannelTaskStatus::doing;
        moving.status = toDoing ? ChannelTaskStatus::doing : ChannelTaskStatus::todo;
        const auto frame = updateFrame(moving);
        int expected[3] = { counts[0], counts[1], counts[2] };
        expected[0] += toDoing ? -1 : 1;
        expected[1] += toDoing ? 1 : -1;
        const char* landed = toDoing ? "doing" : "todo";
        // The moved card is the list's first delegate, made and laid out.
        auto firstIs = [&](QQuickView& view, const QString& cardName) {
            auto* list = listOf(view, landed);
            QQuickItem* first = nullptr;
            if (!list
                || !QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, first), Q_ARG(int, 0)))
                return false;
            return first && first->isVisible() && first->objectName() == cardName;
        };
        const auto movedTitle = QStringLiteral("channel-task-card-") + QString::fromStdString(moving.id);
        bool drawn = false;
        product.push_back(msOf([&] {
            drawn = frameAfter(
                *paneView, [&] { feed->deliver(frame); },
                [&] { return boardShows(*paneView, expected) && firstIs(*paneView, movedTitle); });
        }));
        if (!drawn) {
            state.SkipWithError("the moved card never showed");
            return;
        }
        floor.push_back(msOf([&] {
            drawn = frameAfter(
                *bareView,
                [&] {
                    const auto record = Json::parse(frame)["payload"]["data"]["record"];
                    const auto id = QString::fromStdString(record["id"].get<std::string>());
                    const auto status = record["status"].get<std::string>();
                    auto& to = board.columns[status == "doing" ? 1 : 0];
                    auto& from = board.columns[status == "doing" ? 0 : 1];
                    if (auto row = from.take(id)) {
                        row->second = QString::fromStdString(record["title"].get<std::string>());
                        to.putFirst(std::move(*row));
                    }
                },
                [&] { return boardShows(*bareView, expected) && firstIs(*bareView, movedTitle); });
        }));
        if (!drawn) {
            state.SkipWithError("the floor's moved card never showed");
            return;
        }
        std::copy(std::begin(expected), std::end(expected), std::begin(counts));
    }
    reportBeside(state, product, floor, 2.0);
}

void BM_TasksListThroughTheTransport(benchmark::State& state)
{
    curl_global_init(CURL_GLOBAL_DEFAULT);
    {
        TestPeers::FakeBackend backend;
        const auto owner = ChannelBench::startWithOwnerOfChannel(backend, "Launch");
        auto& channels = backend.channels();
        for (const auto& task : processRun.get().tasks) {
            Json row = Json::parse(Support::Json::json(task).dump());
            row.erase("id");
            row["channel_id"] = owner.channelID;
            row["assignee_id"] = owner.userID;
            row["created_by"] = owner.userID;
            channels.put("channel_tasks", row);
        }
        auto curl = Support::CurlHttpTransport::create();
        ChannelsKit::ChannelsClient client(ChannelBench::clientConfiguration(backend, owner, curl->transport()));
        if (client.listTasks(owner.channelID).size() != std::size_t(taskCount)) {
            state.SkipWithError("the client listed a short board");
            return;
        }
        // The bare GET asks for the very address the client built, with the same headers.
        const auto target = channels.requests().back().target;
        const auto url = backend.baseURL().string() + target.substr(1);
        BareCurl bare(backend.publishableKey(), owner.token);
        std::vector<double> product, floor;
        for (auto _ : state) {
            std::size_t listed = 0;
            product.push_back(msOf([&] { listed = client.listTasks(owner.channelID).size(); }));
            long status = 0;
            std::size_t parsed = 0;
            floor.push_back(msOf([&] {
                status = bare.get(url);
                parsed = Json::parse(bare.body()).size();
            }));
            if (listed != std::size_t(taskCount) || status != 200 || parsed != std::size_t(taskCount)) {
                state.SkipWithError("a listing failed or came back short");
                break;
            }
        }
        reportBeside(state, product, floor, 2.0);
        state.counters["bytes"] = double(bare.body().size());
        curl.reset();
        backend.stop();
    }
    curl_global_cleanup();
}

} // namespace

BENCHMARK(BM_TasksFirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8);
BENCHMARK(BM_TasksScrollFullestColumn)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_TasksLiveMove)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(BM_TasksListThroughTheTransport)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(30);

// The views, the engine and the application go before the desktop they drew on.
int main(int argc, char** argv)
{
    return runBenchmarks(argc, argv, processRun);
}

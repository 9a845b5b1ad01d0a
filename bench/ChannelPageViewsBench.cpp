// The channel chat on a desktop of its own (Xvfb, openbox, OpenGL on llvmpipe), each case beside
// its floor, a bare ListView over a plain QAbstractListModel holding the same rows and texts
// (milliseconds; min, median and max over the iterations):
// - the first frame of the Chat tab over 200 messages on the newest row, in a new window, and
//   the frame when the tab is shown again after it was hidden;
// - a scroll through 10,000 messages from the newest to the oldest, a frame at each screenful;
// - a live message from the feed's callback to its row drawn on screen.
#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <QAbstractListModel>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QtQml/qqmlextensionplugin.h>

#include <benchmark/benchmark.h>

#include "ChannelsKit/ChannelRealtime.h"
#include "CorvelleUI/Channels/ChannelPageViewModel.h"
#include "ProcessRun.h"
#include "QuickDesktop.h"
#include "Support/Executor.h"
#include "Support/MainQueue.h"

Q_IMPORT_QML_PLUGIN(CorvelleUIPlugin)

namespace {

class ChatBenchQueue final : public Support::MainQueue {
public:
    void post(std::function<void()> work) override
    {
        QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(work), Qt::QueuedConnection);
    }
};

// A feed the benchmark drives: it keeps the message callback.
class ChatBenchFeed final : public ChannelsKit::ChannelRealtime {
public:
    MessageCallback onMessageInsert() const override { return message; }
    void setOnMessageInsert(MessageCallback callback) override { message = std::move(callback); }
    RecordingCallback onRecordingInsert() const override { return {}; }
    void setOnRecordingInsert(RecordingCallback) override { }
    StateCallback connectionState() const override { return {}; }
    void setConnectionState(StateCallback) override { }
    void start(std::vector<ChannelsKit::RealtimeTopic>) override { }
    void stop() override { }
    MessageCallback message;
};

std::string benchStamp(int index)
{
    return Support::Date::fromSecondsSince1970(1.7e9 + index * 60.0).iso8601();
}

std::vector<ChannelsKit::ChannelMessage> benchMessages(int count)
{
    std::vector<ChannelsKit::ChannelMessage> rows;
    rows.reserve(static_cast<std::size_t>(count));
    for (int i = 1; i <= count; ++i) {
        rows.push_back({ .id = "m" + std::to_string(i),
            .channelID = "c1",
            .userID = i % 4 == 0 ? "u-ana" : "u-ben",
            .content = "message " + std::to_string(i) + " about the launch plan and the deck",
            .createdAt = benchStamp(i) });
    }
    return rows;
}

// The floor's rows: the same texts in a plain list model.
class PlainMessages final : public QAbstractListModel {
public:
    explicit PlainMessages(int count)
    {
        for (int i = 1; i <= count; ++i) {
            append(i);
        }
    }
    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(rows_.size());
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        const auto& row = rows_[static_cast<std::size_t>(index.row())];
        return role == Qt::UserRole ? row.first : row.second;
    }
    QHash<int, QByteArray> roleNames() const override
    {
        return { { Qt::UserRole, "author" }, { Qt::DisplayRole, "body" } };
    }
    void add(int i)
    {
        beginInsertRows({}, rowCount(), rowCount());
        append(i);
        endInsertRows();
    }

private:
    void append(int i)
    {
        rows_.emplace_back(i % 4 == 0 ? QStringLiteral("You") : QStringLiteral("ben@example.com"),
            QStringLiteral("message %1 about the launch plan and the deck").arg(i));
    }
    std::vector<std::pair<QString, QString>> rows_;
};

const char* const chatView = R"(
import QtQuick
import CorvelleUI
Item {
    property QtObject page
    property bool shown: true
    readonly property QtObject feed: chat.feed
    ChannelChatView { id: chat; anchors.fill: parent; visible: parent.shown; page: parent.page }
}
)";

const char* const floorView = R"(
import QtQuick
Item {
    property QtObject rows
    property bool shown: true
    readonly property QtObject feed: list
    ListView {
        id: list
        anchors.fill: parent
        anchors.margins: 18
        visible: parent.shown
        spacing: 12
        model: parent.rows
        delegate: Column {
            required property string author
            required property string body
            width: ListView.view.width
            spacing: 3
            Text { text: author; font.pixelSize: 11; textFormat: Text.PlainText }
            Rectangle {
                width: Math.min(label.implicitWidth, parent.width - 80) + 24
                height: label.height + 16
                radius: 12
                color: "#eef"
                Text { id: label; x: 12; y: 8; width: Math.min(implicitWidth, parent.parent.width - 80); text: body; wrapMode: Text.Wrap; textFormat: Text.PlainText; font.pixelSize: 13 }
            }
        }
        Component.onCompleted: positionViewAtEnd()
    }
}
)";

struct ChatRun {
    QuickDesktop desktop;
    int argc = 1;
    char name[24] = "channel-views-bench";
    char* argv[2] = { name, nullptr };
    std::unique_ptr<QGuiApplication> application = std::make_unique<QGuiApplication>(argc, argv);
    std::unique_ptr<QQmlEngine> engine = std::make_unique<QQmlEngine>();
    std::shared_ptr<Support::Executor> executor = std::make_shared<Support::ThreadPoolExecutor>(2);
    std::shared_ptr<Support::MainQueue> mainQueue = std::make_shared<ChatBenchQueue>();
    std::string chatSource = "/tmp/corvelle-channel-views-bench-chat.qml";
    std::string floorSource = "/tmp/corvelle-channel-views-bench-floor.qml";

    ChatRun()
    {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
        engine->addImportPath(QStringLiteral("qrc:/"));
        std::ofstream(chatSource) << chatView;
        std::ofstream(floorSource) << floorView;
    }

    std::shared_ptr<CorvelleUI::ChannelPageViewModel> page(int count, std::shared_ptr<ChatBenchFeed> feed = nullptr)
    {
        CorvelleUI::ChannelPageViewModel::Seeds seeds;
        seeds.members = { { .channelID = "c1", .userID = "u-ana", .role = ChannelsKit::ChannelRole::owner },
            { .channelID = "c1", .userID = "u-ben" } };
        seeds.messages = benchMessages(count);
        seeds.emailByUserID = { { "u-ben", "ben@example.com" } };
        auto made = CorvelleUI::ChannelPageViewModel::create({ .id = "c1", .ownerID = "u-ana", .name = "design" },
            nullptr, ChannelsKit::ChannelsIdentity { "t", "u-ana", "ana@example.com" }, std::move(seeds),
            CorvelleUI::ChannelRuntime { executor, mainQueue, nullptr });
        if (feed) {
            made->callbacks.realtimeFactory = [feed] { return feed; };
            made->feed().load();
        }
        return made;
    }
    std::unique_ptr<QQuickView> view(const std::string& source, const QVariantMap& properties)
    {
        auto made = std::make_unique<QQuickView>(engine.get(), nullptr);
        made->setResizeMode(QQuickView::SizeRootObjectToView);
        made->resize(900, 760);
        made->setInitialProperties(properties);
        made->setSource(QUrl::fromLocalFile(QString::fromStdString(source)));
        return made;
    }
};

ProcessRun<ChatRun> processRun;

ChatRun& chatRun()
{
    return processRun.get();
}

QObject* feedOf(QQuickView& view)
{
    return view.rootObject() ? view.rootObject()->property("feed").value<QObject*>() : nullptr;
}

bool atNewest(QQuickView& view, int count)
{
    auto* feed = feedOf(view);
    return feed && feed->property("count").toInt() == count && feed->property("atYEnd").toBool();
}

void reportMs(benchmark::State& state, std::vector<double> times)
{
    if (times.empty())
        return;
    std::sort(times.begin(), times.end());
    state.counters["min_ms"] = times.front();
    state.counters["median_ms"] = times[times.size() / 2];
    state.counters["max_ms"] = times.back();
}

template <class Work> double msOf(Work&& work)
{
    QElapsedTimer clock;
    clock.start();
    work();
    return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

// The first frame in a new window, on the newest row.
void firstOpen(benchmark::State& state, bool floor)
{
    auto& r = chatRun();
    std::vector<double> times;
    for (auto _ : state) {
        state.PauseTiming();
        auto page = r.page(200);
        auto rows = std::make_unique<PlainMessages>(200);
        state.ResumeTiming();
        std::unique_ptr<QQuickView> view;
        bool drawn = false;
        times.push_back(msOf([&] {
            view = floor ? r.view(r.floorSource, { { "rows", QVariant::fromValue<QObject*>(rows.get()) } })
                         : r.view(r.chatSource, { { "page", QVariant::fromValue<QObject*>(page.get()) } });
            drawn = frameAfter(
                *view, [&] { view->show(); }, [&] { return view->isExposed() && atNewest(*view, 200); });
        }));
        if (!drawn) {
            state.SkipWithError("the feed never drew its newest row");
            break;
        }
        state.PauseTiming();
        view.reset();
        pumpFor(50);
        state.ResumeTiming();
    }
    reportMs(state, times);
}

// The frame when the hidden tab shows again.
void reopen(benchmark::State& state, bool floor)
{
    auto& r = chatRun();
    auto page = r.page(200);
    auto rows = std::make_unique<PlainMessages>(200);
    auto view = floor ? r.view(r.floorSource, { { "rows", QVariant::fromValue<QObject*>(rows.get()) } })
                      : r.view(r.chatSource, { { "page", QVariant::fromValue<QObject*>(page.get()) } });
    frameAfter(
        *view, [&] { view->show(); }, [&] { return view->isExposed() && atNewest(*view, 200); });
    std::vector<double> times;
    for (auto _ : state) {
        state.PauseTiming();
        frameAfter(
            *view, [&] { view->rootObject()->setProperty("shown", false); }, [] { return true; });
        state.ResumeTiming();
        bool drawn = false;
        times.push_back(msOf([&] {
            drawn = frameAfter(
                *view, [&] { view->rootObject()->setProperty("shown", true); }, [] { return true; });
        }));
        if (!drawn) {
            state.SkipWithError("the tab never came back");
            break;
        }
    }
    reportMs(state, times);
}

// From the newest to the oldest of 10,000 rows, a screenful at a time, each drawn.
void scrollThrough(benchmark::State& state, bool floor)
{
    auto& r = chatRun();
    auto page = r.page(10000);
    auto rows = std::make_unique<PlainMessages>(10000);
    auto view = floor ? r.view(r.floorSource, { { "rows", QVariant::fromValue<QObject*>(rows.get()) } })
                      : r.view(r.chatSource, { { "page", QVariant::fromValue<QObject*>(page.get()) } });
    frameAfter(
        *view, [&] { view->show(); }, [&] { return view->isExposed() && atNewest(*view, 10000); });
    auto* feed = feedOf(*view);
    std::vector<double> times;
    for (auto _ : state) {
        state.PauseTiming();
        QMetaObject::invokeMethod(feed, "positionViewAtEnd");
        frameAfter(
            *view, [] {}, [] { return true; });
        state.ResumeTiming();
        times.push_back(msOf([&] {
            while (!feed->property("atYBeginning").toBool()) {
                const double step = feed->property("height").toDouble();
                frameAfter(
                    *view,
                    [&] {
                        const double top
                            = feed->property("originY").toDouble() - feed->property("topMargin").toDouble();
                        feed->setProperty("contentY", std::max(top, feed->property("contentY").toDouble() - step));
                    },
                    [] { return true; });
            }
        }));
    }
    reportMs(state, times);
}

// A live message from the feed's callback to its row on screen.
void liveMessage(benchmark::State& state, bool floor)
{
    auto& r = chatRun();
    auto feed = std::make_shared<ChatBenchFeed>();
    auto page = r.page(200, feed);
    auto rows = std::make_unique<PlainMessages>(200);
    auto view = floor ? r.view(r.floorSource, { { "rows", QVariant::fromValue<QObject*>(rows.get()) } })
                      : r.view(r.chatSource, { { "page", QVariant::fromValue<QObject*>(page.get()) } });
    frameAfter(
        *view, [&] { view->show(); }, [&] { return view->isExposed() && atNewest(*view, 200); });
    auto* list = feedOf(*view);
    int next = 201;
    std::vector<double> times;
    for (auto _ : state) {
        const int expected = list->property("count").toInt() + 1;
        bool drawn = false;
        times.push_back(msOf([&] {
            drawn = frameAfter(
                *view,
                [&] {
                    if (floor) {
                        rows->add(next);
                        QMetaObject::invokeMethod(list, "positionViewAtEnd");
                    } else {
                        feed->message({ .id = "live" + std::to_string(next),
                            .channelID = "c1",
                            .userID = "u-ben",
                            .content = "live message " + std::to_string(next),
                            .createdAt = benchStamp(next) });
                    }
                },
                [&] { return atNewest(*view, expected); });
        }));
        ++next;
        if (!drawn) {
            state.SkipWithError("the live row never showed");
            break;
        }
    }
    reportMs(state, times);
}

void BM_ChatFirstOpen(benchmark::State& state)
{
    firstOpen(state, false);
}
void BM_ChatFirstOpenFloor(benchmark::State& state)
{
    firstOpen(state, true);
}
void BM_ChatReopen(benchmark::State& state)
{
    reopen(state, false);
}
void BM_ChatReopenFloor(benchmark::State& state)
{
    reopen(state, true);
}
void BM_ChatScrollTenThousand(benchmark::State& state)
{
    scrollThrough(state, false);
}
void BM_ChatScrollTenThousandFloor(benchmark::State& state)
{
    scrollThrough(state, true);
}
void BM_ChatLiveMessage(benchmark::State& state)
{
    liveMessage(state, false);
}
void BM_ChatLiveMessageFloor(benchmark::State& state)
{
    liveMessage(state, true);
}

} // namespace

BENCHMARK(BM_ChatFirstOpen)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_ChatFirstOpenFloor)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_ChatReopen)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_ChatReopenFloor)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_ChatScrollTenThousand)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ChatScrollTenThousandFloor)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ChatLiveMessage)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_ChatLiveMessageFloor)->Unit(benchmark::kMillisecond)->Iterations(20);

int main(int argc, char** argv)
{
    return runBenchmarks(argc, argv, processRun);
}

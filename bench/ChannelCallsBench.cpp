// A channel's Calls tab on a desktop of its own (Xvfb, openbox, OpenGL on llvmpipe), each case
// timed beside its floor in the same iteration (milliseconds; min, median and max):
// - the tab's first frame over 1 000 calls, in a new window; floor: a bare ListView over a plain
//   QAbstractListModel holding the same titles, each delegate a card with its title;
// - a scroll through all 1 000 from the first to the last, a frame at each screenful; floor: the
//   same scroll of the bare ListView;
// - the tab's `load` of those calls (sessions, meeting types, the sides' sharers and the
//   analyses) through ChannelsClient over CurlHttpTransport against the fake backend, to the
//   rows on the UI thread; floor: bare libcurl GETs of the very addresses the load asked for,
//   with the same headers, one after the other, each body parsed with nlohmann::json;
// - opening a two-hour call with three sides (about 4 500 segments): from the sides in hand to
//   the first frame of the woven transcript in the call's sheet, the weave included; floor: what
//   any weave must do (every segment's words tokenised once and all segments sorted by start),
//   then a bare ListView over a plain model of the same lines drawn in a new window.
// Goals: every case within twice its floor ("x_floor" against "goal_x_floor"); the first frames
// also within 100 ms, six frames at 60 Hz ("frames_60Hz").
#include <atomic>
#include <deque>
#include <fstream>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <thread>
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
#include "ChannelsKit/CallWeavePrivate.h"
#include "ChannelsKit/ChannelsClient.h"
#include "CorvelleUI/Channels/Calls/ChannelCallsViewModel.h"
#include "CorvelleUI/Channels/ChannelContext.h"
#include "ProcessRun.h"
#include "QuickDesktop.h"
#include "QuietQuickView.h"
#include "Support/CurlHttpTransport.h"
#include "Support/Executor.h"
#include "Support/Json.h"

Q_IMPORT_QML_PLUGIN(CorvelleUIPlugin)

namespace {

using namespace ChannelBench;
using namespace ChannelsKit;
using Json = nlohmann::json;

constexpr int sessionCount = 1000;

std::vector<CallSession> benchSessions()
{
    std::vector<CallSession> sessions;
    for (int i = 0; i < sessionCount; ++i) {
        char started[40];
        std::snprintf(started, sizeof started, "2026-%02d-%02dT%02d:00:00Z", 1 + (i / 28) % 12, 1 + i % 28, 8 + i % 10);
        sessions.push_back(CallSession { .id = "s" + std::to_string(i),
            .channelID = "c1",
            .meetingTypeID = i % 2 == 0 ? std::optional<std::string>("t1") : std::nullopt,
            .title = "Call " + std::to_string(i) + ": weekly review of the launch",
            .visibility = "channel",
            .participants = { "u-a", "u-b", "u-c" },
            .startedAt = started,
            .createdBy = "u-a" });
    }
    return sessions;
}

// A two-hour call of three members and a guest, as ChannelWeaveBench makes it: each self track
// about one segment per 5 s of its member's speech, each far track the other voices with clock
// jitter; one member without a clock offset, one with approximate timing.
std::vector<ChannelRecording> twoHourSides()
{
    std::mt19937 random(11);
    static const char* words[] = { "we", "need", "the", "numbers", "for", "friday", "review", "launch", "plan",
        "customer", "team", "budget", "next", "week", "ship", "design", "hiring", "notes", "risk", "scope", "deck",
        "timeline", "owner", "decision", "follow", "up", "question", "demo", "contract", "pricing" };
    std::vector<ChannelRecording> sides(3);
    const char* members[] = { "u-a", "u-b", "u-c" };
    const std::optional<double> offsets[] = { 120.0, std::nullopt, -340.0 };
    for (int m = 0; m < 3; ++m) {
        sides[std::size_t(m)] = ChannelRecording { .id = std::string("rec-") + members[m],
            .channelID = "c1",
            .sharedBy = members[m],
            .title = "Weekly review",
            .durationSeconds = 7200,
            .sessionID = "s-long",
            .segments = std::vector<RecordingSegment> {},
            .clockOffsetMs = offsets[m],
            .timingApprox = m == 2 };
    }
    const double clock[] = { -120, 4200, 340 };
    for (double t = 0; t < 7200 * 1000;) {
        const double length = 3000 + double(random() % 3000);
        const int speaker = int(random() % 4);
        std::string text;
        for (int w = 0, n = 6 + int(random() % 10); w < n; ++w)
            text += std::string(w ? " " : "") + words[random() % std::size(words)];
        for (int m = 0; m < 3; ++m) {
            const double jitter = double(random() % 400);
            const double local = t + clock[m];
            auto& segments = *sides[std::size_t(m)].segments;
            if (m == speaker)
                segments.push_back({ local, local + length, RecordingSegment::Track::self_, text });
            else
                segments.push_back({ local + jitter, local + jitter + length, RecordingSegment::Track::far, text });
        }
        t += length + double(random() % 800);
    }
    return sides;
}

std::size_t segmentCount(const std::vector<ChannelRecording>& sides)
{
    std::size_t count = 0;
    for (const auto& side : sides)
        count += side.segments ? side.segments->size() : 0;
    return count;
}

// What any weave must do at least: read every segment's words once and order all by start.
std::size_t weaveFloor(const std::vector<ChannelRecording>& sides)
{
    std::vector<std::pair<double, std::size_t>> starts;
    std::size_t tokens = 0;
    for (const auto& side : sides)
        for (const auto& segment : *side.segments) {
            tokens += CallWeave::detail::tokens(segment.text).size();
            starts.emplace_back(segment.t0 + side.clockOffsetMs.value_or(0), starts.size());
        }
    std::sort(starts.begin(), starts.end());
    return tokens + starts.size();
}

// The calls the detail reads: the long call's sides from memory, nothing else stored.
class SidesService final : public ChannelsService {
public:
    std::vector<CallSession> sessions;
    std::vector<ChannelRecording> sides;

    ChannelsIdentity currentIdentity(std::stop_token) override { return { "t", "u-a", "a@example.com" }; }
    std::vector<Channel> listChannels(std::stop_token) override { return {}; }
    Channel createChannel(const std::string&, std::stop_token) override { throw ChannelsError::server("unused"); }
    std::vector<ChannelMember> listMembers(const std::string&, std::stop_token) override { return {}; }
    std::optional<ProfileLookup> lookupProfileByEmail(const std::string&, std::stop_token) override
    {
        return std::nullopt;
    }
    ChannelMember addMember(const std::string&, const std::string&, std::stop_token) override
    {
        throw ChannelsError::server("unused");
    }
    ChannelMember addSelfAsOwner(const std::string&, std::stop_token) override
    {
        throw ChannelsError::server("unused");
    }
    std::vector<ChannelMessage> listMessages(const std::string&, std::stop_token) override { return {}; }
    ChannelMessage postMessage(const std::string&, const std::string&, std::stop_token) override
    {
        throw ChannelsError::server("unused");
    }
    std::vector<ChannelTask> listTasks(const std::string&, std::stop_token) override { return {}; }
    ChannelTask createTask(const std::string&, const std::string&, ChannelTaskStatus, std::optional<std::int64_t>,
        const OptionalText&, std::int64_t, std::stop_token) override
    {
        throw ChannelsError::server("unused");
    }
    ChannelTask updateTask(const std::string&, const TaskPatch&, std::stop_token) override
    {
        throw ChannelsError::server("unused");
    }
    std::vector<CallSession> listSessions(const std::string&, std::stop_token) override { return sessions; }
    std::optional<CallSession> getSession(const std::string& id, std::stop_token) override
    {
        for (const auto& session : sessions)
            if (session.id == id)
                return session;
        return std::nullopt;
    }
    std::vector<MeetingType> listMeetingTypes(const std::string&, std::stop_token) override { return {}; }
    std::vector<ChannelRecording> listContributions(
        const std::string&, const std::optional<std::string>& sessionID, std::stop_token) override
    {
        std::vector<ChannelRecording> listed;
        for (const auto& side : sides)
            if (!sessionID || side.sessionID == sessionID)
                listed.push_back(side);
        return listed;
    }
    std::vector<SessionAnalysis> fetchAnalyses(const TextList&, std::stop_token) override { return {}; }
};

// The floor's rows: a title, or a line's speaker and text, in a plain list model.
class PlainRows final : public Bench::PlainPairRows {
public:
    PlainRows()
        : PlainPairRows("speaker", "body")
    {
    }
};

const char* const tabView = R"(
import QtQuick
import CorvelleUI
Rectangle {
    property QtObject calls
    color: HubPalettes.day.pageWash
    ChannelCallsView { anchors.fill: parent; anchors.margins: 16; calls: parent.calls }
}
)";

const char* const floorView = R"(
import QtQuick
Rectangle {
    id: root
    property QtObject rows
    property string listName: "channel-calls-list"
    color: "#f4f4f8"
    ListView {
        objectName: root.listName
        anchors.fill: parent
        anchors.margins: 16
        clip: true
        spacing: 10
        model: root.rows
        delegate: Rectangle {
            required property string speaker
            required property string body
            width: ListView.view.width
            height: column.implicitHeight + 20
            radius: 10
            border.width: 1
            border.color: "#dde"
            Column {
                id: column
                x: 10
                y: 10
                width: parent.width - 20
                spacing: 2
                Text { text: speaker; textFormat: Text.PlainText; font.pixelSize: 11; font.bold: true }
                Text { width: parent.width; text: body; wrapMode: Text.Wrap; textFormat: Text.PlainText; font.pixelSize: 13 }
            }
        }
    }
}
)";

struct CallsRun : ChannelBench::QuickRun {
    static constexpr const char* tabSource = "/tmp/corvelle-channel-calls-bench-tab.qml";
    static constexpr const char* floorSource = "/tmp/corvelle-channel-calls-bench-floor.qml";
    std::vector<CallSession> sessions = benchSessions();
    std::map<std::string, std::string> roster { { "u-a", "ana" }, { "u-b", "bo" }, { "u-c", "cy" } };
    // The contexts the models below work against; they outlive every model made here.
    std::deque<std::unique_ptr<CorvelleUI::ChannelContext>> contexts;

    CallsRun()
        : QuickRun("channel-calls-bench", { { tabSource, tabView }, { floorSource, floorView } })
    {
    }

    // A calls model as its page wires it, over `service` (none: seeded and never loading).
    std::shared_ptr<CorvelleUI::ChannelCallsViewModel> calls(std::shared_ptr<ChannelsService> service,
        std::vector<CallSession> seeded, CorvelleUI::ChannelRuntime runtime = {}, std::string channelID = "c1")
    {
        std::map<std::string, std::vector<ChannelRecording>> contributors;
        contexts.push_back(std::make_unique<CorvelleUI::ChannelContext>(
            Channel { .id = std::move(channelID), .ownerID = "u-a", .name = "launch" }, std::move(service),
            std::nullopt, runtime.executor ? runtime : CorvelleUI::ChannelRuntime { executor, mainQueue, nullptr },
            std::vector<ChannelsKit::ChannelMember> {}, std::map<std::string, std::string> {}));
        auto model = std::make_shared<CorvelleUI::ChannelCallsViewModel>(*contexts.back(),
            CorvelleUI::CallEnrich {}, std::move(seeded),
            std::vector<MeetingType> { MeetingType { .id = "t1", .channelID = "c1", .name = "Sales" } }, contributors);
        model->rosterProvider = [this] { return roster; };
        model->displayProvider = [this](const std::string& userID) -> std::optional<CorvelleUI::ChannelMemberDisplay> {
            const auto found = roster.find(userID);
            if (found == roster.end())
                return std::nullopt;
            return CorvelleUI::ChannelMemberDisplay { userID, found->second + "@example.com", "member" };
        };
        model->myUserIDProvider = [] { return std::optional<std::string>("u-a"); };
        model->isAdminProvider = [] { return false; };
        model->membersProvider = [this] {
            std::vector<CorvelleUI::ChannelMemberDisplay> members;
            for (const auto& [userID, name] : roster)
                members.push_back({ userID, name + "@example.com", "member" });
            return members;
        };
        return model;
    }
};

ProcessRun<CallsRun> processRun;

int listCount(QQuickView& view, const QString& name)
{
    auto* list = itemNamed(view, name);
    return list && list->isVisible() ? list->property("count").toInt() : -1;
}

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

std::unique_ptr<PlainRows> titleRows(const std::vector<CallSession>& sessions)
{
    auto rows = std::make_unique<PlainRows>();
    for (const auto& session : sessions)
        rows->append(QStringLiteral("Sales"), QString::fromStdString(session.title));
    return rows;
}

const QString callsList = QStringLiteral("channel-calls-list");

void BM_CallsFirstFrame(benchmark::State& state)
{
    auto& r = processRun.get();
    std::vector<double> product, floor;
    for (auto _ : state) {
        auto model = r.calls(nullptr, r.sessions);
        auto rows = titleRows(r.sessions);
        const bool drawn = firstFramesOfBoth(
            [&](int form) {
                return form == 0 ? r.view(r.tabSource, { { "calls", QVariant::fromValue<QObject*>(model.get()) } })
                                 : r.view(r.floorSource, { { "rows", QVariant::fromValue<QObject*>(rows.get()) } });
            },
            [&](QQuickView& view) { return view.isExposed() && listCount(view, callsList) == sessionCount; }, product,
            floor);
        if (!drawn) {
            state.SkipWithError("a list never drew its calls");
            return;
        }
    }
    reportBeside(state, product, floor, 2.0);
    countFrames(state, std::accumulate(product.begin(), product.end(), 0.0));
}

void BM_CallsScrollThousand(benchmark::State& state)
{
    auto& r = processRun.get();
    auto model = r.calls(nullptr, r.sessions);
    auto rows = titleRows(r.sessions);
    auto tab = r.view(r.tabSource, { { "calls", QVariant::fromValue<QObject*>(model.get()) } });
    auto bare = r.view(r.floorSource, { { "rows", QVariant::fromValue<QObject*>(rows.get()) } });
    if (!showAll({ tab.get(), bare.get() },
            [](QQuickView& view) { return view.isExposed() && listCount(view, callsList) == sessionCount; })) {
        state.SkipWithError("a list never drew its calls");
        return;
    }
    std::vector<double> product, floor;
    for (auto _ : state) {
        product.push_back(scrollThrough(*tab, itemNamed(*tab, callsList)));
        floor.push_back(scrollThrough(*bare, itemNamed(*bare, callsList)));
    }
    reportBeside(state, product, floor, 2.0);
}

void BM_CallsLoadThroughTheTransport(benchmark::State& state)
{
    curl_global_init(CURL_GLOBAL_DEFAULT);
    {
        TestPeers::FakeBackend backend;
        const auto owner = ChannelBench::startWithOwnerOfChannel(backend, "Launch");
        auto& tables = backend.channels();
        const auto type = tables
                              .put("channel_meeting_types",
                                  { { "channel_id", owner.channelID }, { "name", "Sales" }, { "color", "teal" } })
                              .at("id")
                              .get<std::string>();
        for (const auto& session : processRun.get().sessions) {
            auto row = tables.put("channel_call_sessions",
                { { "channel_id", owner.channelID }, { "title", session.title }, { "visibility", "channel" },
                    { "participants", { owner.userID } }, { "started_at", session.startedAt },
                    { "created_by", owner.userID },
                    { "meeting_type_id", session.meetingTypeID ? Json(type) : Json(nullptr) } });
            tables.put("channel_recordings",
                { { "channel_id", owner.channelID }, { "shared_by", owner.userID }, { "title", session.title },
                    { "visibility", "channel" }, { "duration_seconds", 1800 }, { "session_id", row.at("id") },
                    { "recorded_at", session.startedAt } });
        }
        auto curl = Support::CurlHttpTransport::create();
        const auto client
            = std::make_shared<ChannelsClient>(ChannelBench::clientConfiguration(backend, owner, curl->transport()));
        auto& r = processRun.get();
        const auto mainQueue = std::make_shared<Support::ManualMainQueue>();
        const auto executor = std::make_shared<Support::ThreadPoolExecutor>(1);
        auto loadOnce = [&](CorvelleUI::ChannelCallsViewModel& model) {
            std::atomic<bool> done = false;
            model.load([&] { done = true; });
            // The UI thread sleeps between its turns as an event loop does, leaving the cores to the
            // load's own threads.
            while (!done) {
                if (mainQueue->drain() == 0)
                    std::this_thread::sleep_for(std::chrono::microseconds(100));
            }
        };
        // One load first, for the addresses it asks for; the floor asks for the same.
        std::vector<std::string> urls;
        {
            auto model = r.calls(client, {}, { executor, mainQueue, nullptr }, owner.channelID);
            const auto before = tables.requests().size();
            loadOnce(*model);
            const auto seen = tables.requests();
            for (auto request = seen.begin() + std::ptrdiff_t(before); request != seen.end(); ++request) {
                if (request->method != "GET") {
                    state.SkipWithError("the load sent more than GETs");
                    return;
                }
                urls.push_back(backend.baseURL().string() + request->target.substr(1));
            }
        }
        BareCurl bare(backend.publishableKey(), owner.token);
        std::vector<double> product, floor;
        for (auto _ : state) {
            auto model = r.calls(client, {}, { executor, mainQueue, nullptr }, owner.channelID);
            product.push_back(msOf([&] { loadOnce(*model); }));
            std::size_t rows = 0;
            bool failed = false;
            floor.push_back(msOf([&] {
                for (const auto& url : urls) {
                    failed |= bare.get(url) != 200;
                    rows += Json::parse(bare.body()).size();
                }
            }));
            if (model->filter()->filteredSessions().size() != std::size_t(sessionCount) || failed
                || rows < std::size_t(sessionCount)) {
                const auto why = "a load failed or came back short: " + std::to_string(model->filter()->filteredSessions().size())
                    + " calls, " + std::to_string(rows) + " bare rows" + (failed ? ", a bare request failed" : "");
                state.SkipWithError(why.c_str());
                break;
            }
        }
        reportBeside(state, product, floor, 2.0);
        state.counters["requests"] = double(urls.size());
        curl.reset();
        backend.stop();
    }
    curl_global_cleanup();
}

void BM_CallsOpenTwoHourCall(benchmark::State& state)
{
    auto& r = processRun.get();
    auto service = std::make_shared<SidesService>();
    CallSession longCall = r.sessions.front();
    longCall.id = "s-long";
    longCall.title = "Weekly review, two hours";
    service->sessions = { longCall };
    service->sides = twoHourSides();
    // The lines the floor shows: the transcript the weave makes of the same sides.
    const auto woven = CorvelleUI::ChannelCallDetail::weaveSides(service->sides, longCall, r.roster);
    const int lineCount = int(woven.lines.size());
    std::vector<double> product, floor;
    double summed = 0;
    for (auto _ : state) {
        auto model = r.calls(service, { longCall });
        auto tab = r.view(r.tabSource, { { "calls", QVariant::fromValue<QObject*>(model.get()) } });
        if (!frameAfter(
                *tab, [&] { tab->show(); }, [&] { return tab->isExposed() && listCount(*tab, callsList) == 1; })) {
            state.SkipWithError("the tab never listed the call");
            return;
        }
        bool drawn = false;
        const double ms = msOf([&] {
            drawn = frameAfter(
                *tab, [&] { model->detail()->openListed(QStringLiteral("s-long")); },
                [&] { return listCount(*tab, QStringLiteral("channel-call-detail")) == lineCount; });
        });
        if (!drawn) {
            state.SkipWithError("the transcript never showed");
            return;
        }
        product.push_back(ms);
        summed += ms;
        tab.reset();
        model.reset();
        pumpFor(30);

        // The floor's window is on screen already, as the tab's was, and empty.
        auto bare = r.view(r.floorSource, { { "listName", "channel-call-detail" } });
        if (!frameAfter(
                *bare, [&] { bare->show(); }, [&] { return bare->isExposed(); })) {
            state.SkipWithError("the floor's window never showed");
            return;
        }
        std::unique_ptr<PlainRows> rows;
        floor.push_back(msOf([&] {
            drawn = frameAfter(
                *bare,
                [&] {
                    benchmark::DoNotOptimize(weaveFloor(service->sides));
                    rows = std::make_unique<PlainRows>();
                    for (const auto& line : woven.lines)
                        rows->append(QString::fromStdString(line.speakerLabel), QString::fromStdString(line.text));
                    bare->rootObject()->setProperty("rows", QVariant::fromValue<QObject*>(rows.get()));
                },
                [&] { return listCount(*bare, QStringLiteral("channel-call-detail")) == lineCount; });
        }));
        if (!drawn) {
            state.SkipWithError("the floor's transcript never showed");
            return;
        }
        bare.reset();
        pumpFor(30);
    }
    reportBeside(state, product, floor, 2.0);
    countFrames(state, summed);
    state.counters["segments"] = double(segmentCount(service->sides));
    state.counters["lines"] = lineCount;
}

} // namespace

BENCHMARK(BM_CallsFirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8);
BENCHMARK(BM_CallsScrollThousand)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_CallsLoadThroughTheTransport)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(BM_CallsOpenTwoHourCall)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8);

// The views, the engine and the application go before the desktop they drew on.
int main(int argc, char** argv)
{
    return runBenchmarks(argc, argv, processRun);
}

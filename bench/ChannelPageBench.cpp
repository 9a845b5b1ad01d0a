// A channel page's live and loading paths, each timed beside a floor in the same iteration so
// that both share the machine's load (microseconds; min, median and max over the iterations):
// - one live message into a page holding 10,000 messages, from the feed's callback to the row
//   inserted and the unseen mentions recounted (the list told), against the floor of the same
//   work done by hand: a vector append and a count over instants parsed beforehand; and against
//   the least that work can be, the best way to keep the count: the new row appended and only its
//   own instant parsed and compared, added to the count kept so far ("x_least");
// - a 200-message page load (members, messages, tasks and the seen record through the real
//   client over CurlHttpTransport against the fake backend, the page's main queue drained by
//   hand), against the same requests made with bare libcurl (one easy handle kept, the very
//   addresses and bodies the page sent) and each reply parsed with nlohmann::json.
// The "x_floor" counters are each case's median over its floor's median.

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include "AccountKit/FakeBackend.h"
#include "ChannelBenchBackend.h"
#include "ChannelBenchFigures.h"
#include "ChannelsKit/ChannelsClient.h"
#include "CorvelleUI/Channels/ChannelPageViewModel.h"
#include "FailingRuns.h"
#include "Support/CurlHttpTransport.h"
#include "Support/Executor.h"
#include "Support/MainQueue.h"

namespace {

using Json = nlohmann::json;
using ChannelsKit::ChannelMessage;

using ChannelBench::medianOf;
using ChannelBench::microsecondsOf;

// Each case's figures in microseconds.
void report(benchmark::State& state, const char* name, std::vector<double> times)
{
    ChannelBench::report(state, name, std::move(times), "us");
}

std::string stampOf(int second)
{
    char text[48];
    std::snprintf(text, sizeof text, "2025-03-0%dT%02d:%02d:%02d.123456+00:00", 1 + second / 86400, second / 3600 % 24,
        second / 60 % 60, second % 60);
    return text;
}

ChannelMessage message(int number)
{
    return ChannelMessage { .id = "m" + std::to_string(100000 + number),
        .channelID = "c1",
        .userID = number % 2 == 0 ? "u-bo" : "u-cy",
        .content = "Let's move the review to Thursday, and @ana please bring the numbers",
        .mentions = { "u-ana" },
        .createdAt = stampOf(number) };
}

// A feed that keeps the callback the page gives it.
class HeldFeed final : public ChannelsKit::ChannelRealtime {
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

void BM_LiveMessageIntoTenThousand(benchmark::State& state)
{
    const auto mainQueue = std::make_shared<Support::ManualMainQueue>();
    std::vector<ChannelMessage> seeded;
    for (int number = 0; number < 10000; ++number)
        seeded.push_back(message(number));
    const auto page = CorvelleUI::ChannelPageViewModel::create(ChannelsKit::Channel { .id = "c1", .name = "bench" },
        nullptr, ChannelsKit::ChannelsIdentity { "t", "u-ana", "ana@example.com" }, { .messages = seeded },
        { std::make_shared<Support::InlineExecutor>(), mainQueue, nullptr });
    const auto feed = std::make_shared<HeldFeed>();
    page->callbacks.realtimeFactory = [feed] { return feed; };
    int reported = 0;
    page->onUnseenCountChanged = [&](const std::string&, int count) { reported = count; };
    page->feed().load();
    mainQueue->drain();
    page->seen().markSeen();

    // The floor's own copy and instants, parsed beforehand.
    std::vector<ChannelMessage> rows = page->messages();
    std::vector<std::optional<Support::Date>> instants;
    for (const auto& row : rows)
        instants.push_back(CorvelleUI::ChannelTimestamps::parseTimestamp(*row.createdAt));
    const auto marker = CorvelleUI::ChannelTimestamps::parseTimestamp(page->seen().marker().value_or(""));
    if (!marker) {
        state.SkipWithError("the seen marker does not parse");
        return;
    }

    int kept = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].userID != "u-ana" && instants[i] && *instants[i] > *marker)
            ++kept;
    }
    std::vector<ChannelMessage> leastRows = rows;
    std::vector<double> live, floor, least;
    int number = 10000;
    for (auto _ : state) {
        const auto arriving = message(number++);
        live.push_back(microsecondsOf([&] {
            feed->message(arriving);
            mainQueue->drain();
        }));
        int counted = 0;
        floor.push_back(microsecondsOf([&] {
            rows.push_back(arriving);
            instants.push_back(CorvelleUI::ChannelTimestamps::parseTimestamp(*arriving.createdAt));
            for (std::size_t i = 0; i < rows.size(); ++i) {
                if (rows[i].userID != "u-ana" && instants[i] && *instants[i] > *marker)
                    ++counted;
            }
        }));
        least.push_back(microsecondsOf([&] {
            leastRows.push_back(arriving);
            const auto instant = CorvelleUI::ChannelTimestamps::parseTimestamp(*leastRows.back().createdAt);
            if (leastRows.back().userID != "u-ana" && instant && *instant > *marker)
                ++kept;
        }));
        if (reported != counted || kept != counted || page->messages().size() != rows.size()) {
            state.SkipWithError("the page and the floor counted differently");
            return;
        }
    }
    report(state, "live", live);
    report(state, "floor", floor);
    report(state, "least", least);
    state.counters["x_floor"] = medianOf(live) / medianOf(floor);
    state.counters["x_least"] = medianOf(live) / medianOf(least);
}

void BM_PageLoadOf200Messages(benchmark::State& state)
{
    TestPeers::FakeBackend backend;
    const auto owner = ChannelBench::startWithOwnerOfChannel(backend, "Bench");
    auto& tables = backend.channels();
    for (int number = 0; number < 200; ++number) {
        tables.put("channel_messages",
            { { "channel_id", owner.channelID }, { "user_id", "u-bo" }, { "content", "line " + std::to_string(number) },
                { "mentions", { owner.userID } }, { "author_kind", "member" } });
    }
    auto curl = Support::CurlHttpTransport::create();
    const auto client = std::make_shared<ChannelsKit::ChannelsClient>(
        ChannelBench::clientConfiguration(backend, owner, curl->transport()));
    const auto mainQueue = std::make_shared<Support::ManualMainQueue>();
    const ChannelsKit::Channel channel { .id = owner.channelID, .ownerID = owner.userID, .name = "Bench" };
    // The page's own requests, from a first load, are the floor's.
    const auto before = tables.requests().size();
    {
        const auto first = CorvelleUI::ChannelPageViewModel::create(channel, client,
            ChannelsKit::ChannelsIdentity { owner.token, owner.userID, owner.email }, {},
            { std::make_shared<Support::InlineExecutor>(), mainQueue, nullptr });
        first->feed().reload();
        while (mainQueue->drain() > 0) { }
    }
    auto sent = tables.requests();
    sent.erase(sent.begin(), sent.begin() + static_cast<std::ptrdiff_t>(before));
    ChannelBench::BareCurl bare(backend.publishableKey(), owner.token);
    std::vector<double> loads, floor;
    for (auto _ : state) {
        const auto page = CorvelleUI::ChannelPageViewModel::create(channel, client,
            ChannelsKit::ChannelsIdentity { owner.token, owner.userID, owner.email }, {},
            { std::make_shared<Support::InlineExecutor>(), mainQueue, nullptr });
        loads.push_back(microsecondsOf([&] {
            page->feed().reload();
            while (mainQueue->drain() > 0) { }
        }));
        std::size_t listed = 0;
        bool answered = true;
        floor.push_back(microsecondsOf([&] {
            for (const auto& request : sent) {
                const auto url = backend.baseURL().string() + request.target.substr(1);
                const long status = request.method == "GET" ? bare.get(url) : bare.post(url, request.body);
                answered = answered && status >= 200 && status < 300;
                const auto reply = Json::parse(bare.body(), nullptr, false);
                if (request.path.ends_with("/channel_messages") && reply.is_array())
                    listed = reply.size();
            }
        }));
        if (page->messages().size() != 200 || listed != 200 || !answered || page->seen().unseenMentionCount() != 200) {
            state.SkipWithError("a load came back short");
            return;
        }
    }
    report(state, "load", loads);
    report(state, "floor", floor);
    state.counters["x_floor"] = medianOf(loads) / medianOf(floor);
}

} // namespace

BENCHMARK(BM_LiveMessageIntoTenThousand)->Iterations(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PageLoadOf200Messages)->Iterations(30)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    return Bench::runSpecifiedBenchmarks(argc, argv);
}

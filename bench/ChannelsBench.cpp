// The channels' decoding paths, each timed beside a floor in the same iteration so that both
// share the machine's load (microseconds; min, median and max over the iterations):
// - one "postgres_changes" INSERT frame to a ChannelMessage, as the realtime feed reads it
//   (the frame parsed and its record decoded as a row), against
//   nlohmann::json::parse of the same text with the message's fields read by hand;
// - a reply of 200 messages, and a listContributions reply of 3 sides of a 2-hour call (1,500
//   segments each), decoded as rows, against a bare nlohmann::json::parse of the same text;
// - listMessages of 200 rows through ChannelsClient over CurlHttpTransport against the fake
//   backend, against a bare libcurl GET of the same address with the same headers.
// The "x_floor" counters are each case's median over its floor's median.

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <nlohmann/json.hpp>

#include "AccountKit/FakeBackend.h"
#include "ChannelBenchBackend.h"
#include "ChannelBenchFigures.h"
#include "ChannelsKit/ChannelsClient.h"
#include "ChannelsKit/RealtimeFrames.h"
#include "FailingRuns.h"
#include "Support/CurlHttpTransport.h"

namespace {

using Json = nlohmann::json;

using ChannelBench::medianOf;
using ChannelBench::microsecondsOf;

// Each case's figures in microseconds.
void report(benchmark::State& state, const char* name, std::vector<double> times)
{
    ChannelBench::report(state, name, std::move(times), "us");
}

Json messageRow(int number)
{
    return { { "id", "9b2f6f0e-2c1d-4a8e-9f1b-" + std::to_string(100000000000 + number) },
        { "channel_id", "c6a1d8e4-3b7f-4f2a-8c9d-0e1f2a3b4c5d" }, { "user_id", "u-4d5e6f" },
        { "content", "Let's move the review to Thursday, and @Bob please bring the numbers " + std::to_string(number) },
        { "mentions", { "u-bob" } }, { "created_at", "2025-03-04T09:05:07.123456+00:00" }, { "author_kind", "member" },
        { "on_behalf_of", nullptr }, { "deleted_at", nullptr } };
}

std::string insertFrame()
{
    return Json {
        { "event", "postgres_changes" }, { "topic", "realtime:channel:c6a1d8e4" }, { "ref", nullptr },
        { "payload",
            { { "data",
                  { { "schema", "public" }, { "table", "channel_messages" }, { "type", "INSERT" },
                      { "commit_timestamp", "2025-03-04T09:05:07Z" }, { "record", messageRow(1) } } },
                { "ids", { 1 } } } }
    }.dump();
}

// What the realtime feed does with a frame before its callback.
ChannelsKit::ChannelMessage throughTheFeed(const std::string& frame)
{
    const auto event = ChannelsKit::parseInbound(frame);
    return event.record.get<ChannelsKit::ChannelMessage>();
}

ChannelsKit::ChannelMessage byHand(const std::string& frame)
{
    const auto record = Json::parse(frame)["payload"]["data"]["record"];
    ChannelsKit::ChannelMessage message;
    message.id = record["id"].get<std::string>();
    message.channelID = record["channel_id"].get<std::string>();
    message.userID = record["user_id"].get<std::string>();
    message.content = record["content"].get<std::string>();
    message.mentions = record["mentions"].get<std::vector<std::string>>();
    message.createdAt = record["created_at"].get<std::string>();
    message.authorKind = record["author_kind"].get<std::string>();
    return message;
}

void BM_RealtimeInsertToMessage(benchmark::State& state)
{
    const auto frame = insertFrame();
    std::vector<double> feed, floor;
    for (auto _ : state) {
        ChannelsKit::ChannelMessage a, b;
        feed.push_back(microsecondsOf([&] { a = throughTheFeed(frame); }));
        floor.push_back(microsecondsOf([&] { b = byHand(frame); }));
        if (!(a == b)) {
            state.SkipWithError("the feed and the floor read different messages");
            return;
        }
        benchmark::DoNotOptimize(a);
    }
    report(state, "feed", feed);
    report(state, "floor", floor);
    state.counters["x_floor"] = medianOf(feed) / medianOf(floor);
}

std::string contributionsReply()
{
    Json rows = Json::array();
    for (int side = 0; side < 3; ++side) {
        Json segments = Json::array();
        for (int index = 0; index < 1500; ++index)
            segments.push_back({ { "t0", index * 4800.0 }, { "t1", index * 4800.0 + 4200.5 },
                { "track", index % 2 == 0 ? "self" : "far" },
                { "text", "and then we looked at the quarter's numbers again, line " + std::to_string(index) } });
        rows.push_back(
            { { "id", "r" + std::to_string(side) }, { "channel_id", "c" }, { "shared_by", "u" + std::to_string(side) },
                { "title", "Weekly review" }, { "visibility", "channel" }, { "participants", { "u0", "u1", "u2" } },
                { "duration_seconds", 7200.0 }, { "recorded_at", "2025-03-04T09:00:00Z" }, { "session_id", "s" },
                { "segments", segments }, { "clock_offset_ms", 12.5 }, { "timing_approx", false } });
    }
    return rows.dump();
}

template <class Row> void decodeBeside(benchmark::State& state, const std::string& reply, std::size_t expected)
{
    std::vector<double> rows, floor;
    for (auto _ : state) {
        std::size_t decoded = 0;
        rows.push_back(
            microsecondsOf([&] { decoded = Support::Json::json::parse(reply).get<std::vector<Row>>().size(); }));
        floor.push_back(microsecondsOf([&] { benchmark::DoNotOptimize(Json::parse(reply)); }));
        if (decoded != expected) {
            state.SkipWithError("the reply did not decode whole");
            return;
        }
    }
    report(state, "rows", rows);
    report(state, "bare_parse", floor);
    state.counters["x_floor"] = medianOf(rows) / medianOf(floor);
    state.counters["bytes"] = static_cast<double>(reply.size());
}

void BM_Decode200Messages(benchmark::State& state)
{
    Json rows = Json::array();
    for (int number = 0; number < 200; ++number)
        rows.push_back(messageRow(number));
    decodeBeside<ChannelsKit::ChannelMessage>(state, rows.dump(), 200);
}

void BM_DecodeThreeSidesOfATwoHourCall(benchmark::State& state)
{
    decodeBeside<ChannelsKit::ChannelRecording>(state, contributionsReply(), 3);
}

void BM_ListMessagesOverTheTransport(benchmark::State& state)
{
    curl_global_init(CURL_GLOBAL_DEFAULT);
    {
        TestPeers::FakeBackend backend;
        const auto owner = ChannelBench::startWithOwnerOfChannel(backend, "Bench");
        auto& channels = backend.channels();
        for (int number = 0; number < 200; ++number) {
            auto row = messageRow(number);
            row.erase("id");
            row.erase("created_at");
            row["channel_id"] = owner.channelID;
            channels.put("channel_messages", row);
        }
        auto curl = Support::CurlHttpTransport::create();
        ChannelsKit::ChannelsClient client(ChannelBench::clientConfiguration(backend, owner, curl->transport()));
        client.listMessages(owner.channelID);
        // The bare GET asks for the very address the client built, with the same headers.
        const auto target = channels.requests().back().target;
        const auto url = backend.baseURL().string() + target.substr(1);
        ChannelBench::BareCurl bare(backend.publishableKey(), owner.token);
        std::vector<double> listed, floor;
        for (auto _ : state) {
            std::size_t count = 0;
            listed.push_back(microsecondsOf([&] { count = client.listMessages(owner.channelID).size(); }));
            long status = 0;
            floor.push_back(microsecondsOf([&] { status = bare.get(url); }));
            if (count != 200 || status != 200 || Json::parse(bare.body()).size() != 200) {
                state.SkipWithError("a listing failed or came back short");
                break;
            }
        }
        report(state, "client", listed);
        report(state, "bare_curl", floor);
        state.counters["x_floor"] = medianOf(listed) / medianOf(floor);
        curl.reset();
        backend.stop();
    }
    curl_global_cleanup();
}

} // namespace

BENCHMARK(BM_RealtimeInsertToMessage)->Unit(benchmark::kMicrosecond)->Iterations(2000);
BENCHMARK(BM_Decode200Messages)->Unit(benchmark::kMicrosecond)->Iterations(200);
BENCHMARK(BM_DecodeThreeSidesOfATwoHourCall)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_ListMessagesOverTheTransport)->Unit(benchmark::kMillisecond)->Iterations(100);

int main(int argc, char** argv)
{
    return Bench::runSpecifiedBenchmarks(argc, argv);
}

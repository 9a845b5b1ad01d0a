// Peak heap memory of the largest reply each kind of channel request accepts, read through
// ChannelsClient over CurlHttpTransport from a local server that streams the body from memory it
// already holds (so the server adds nothing), beside the floor: a bare nlohmann::json::parse of
// the same bytes already in memory, which is what any reader of that reply as JSON must build.
// Every allocation of the process is counted (HeapCounter); each figure is the peak above the
// live heap before the request, in MiB, with "x_floor" the request's peak over the floor's and
// "x_body" the request's peak over the reply's size. A reply one byte past its cap is also sent:
// its peak ("past_cap_MiB") is what a backend can make the client hold at most for that kind.

#include <string>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include "ChannelsKit/ChannelsClient.h"
#include "HeapCounter.h"
#include "LocalHttplibServer.h"
#include "Support/CurlHttpTransport.h"

namespace {

using Json = nlohmann::json;
constexpr double mebibyte = 1024.0 * 1024.0;

// Rows of `row(index)` as a JSON array of at most `bytes` bytes.
template <class Row> std::string rowsUpTo(std::size_t bytes, Row row)
{
    std::string body = "[";
    for (int index = 0;; ++index) {
        const auto next = row(index).dump();
        if (body.size() + next.size() + 2 > bytes)
            break;
        if (index > 0)
            body += ",";
        body += next;
    }
    return body + "]";
}

Json channelRow(int index)
{
    return { { "id", "c6a1d8e4-3b7f-4f2a-8c9d-" + std::to_string(100000000000 + index) },
        { "owner_id", "4d5e6f70-1a2b-4c3d-8e9f-0a1b2c3d4e5f" }, { "name", "Design review " + std::to_string(index) },
        { "default_visibility", "channel" }, { "dashboard_policy", "none" },
        { "created_at", "2025-03-04T09:05:07.123456+00:00" }, { "deleted_at", nullptr } };
}

Json messageRow(int index)
{
    return { { "id", "9b2f6f0e-2c1d-4a8e-9f1b-" + std::to_string(100000000000 + index) },
        { "channel_id", "c6a1d8e4-3b7f-4f2a-8c9d-0e1f2a3b4c5d" }, { "user_id", "u-4d5e6f" },
        { "content", "Let's move the review to Thursday, and @Bob please bring the numbers " + std::to_string(index) },
        { "mentions", { "u-bob" } }, { "created_at", "2025-03-04T09:05:07.123456+00:00" }, { "author_kind", "member" },
        { "on_behalf_of", nullptr }, { "deleted_at", nullptr } };
}

Json recordingRow(int index)
{
    std::string transcript;
    while (transcript.size() < 200'000)
        transcript += "So the plan for next week is to ship the beta and gather feedback from the team. ";
    return { { "id", "r-" + std::to_string(index) }, { "channel_id", "c" }, { "session_id", "s" },
        { "shared_by", "u-" + std::to_string(index) }, { "title", "Weekly sync" }, { "visibility", "channel" },
        { "transcript", transcript }, { "summary", "Ship the beta." }, { "duration_seconds", 3600 },
        { "recorded_at", "2025-03-04T09:05:07Z" } };
}

struct Kind {
    const char* path;
    std::string body;
    std::function<void(ChannelsKit::ChannelsClient&)> read;
};

void measure(benchmark::State& state, Kind kind)
{
    const auto cap = ChannelsKit::ChannelsClient::maxReplyBytes("GET", kind.path, 0);
    const std::string pastCap
        = kind.body.substr(0, kind.body.size() - 1) + std::string(cap - kind.body.size() + 2, ' ') + "]";
    const std::string* served = &kind.body;
    LocalHttplibServer server([&](httplib::Server& routes) {
        routes.Get(std::string("/rest/v1/") + kind.path, [&](const httplib::Request&, httplib::Response& response) {
            const std::string* body = served;
            response.set_content_provider(body->size(), "application/json",
                [body](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                    sink.write(body->data() + offset, std::min<std::size_t>(length, 64 * 1024));
                    return true;
                });
        });
    });
    ChannelsKit::ChannelsClient client({ .baseURL = *Support::Url::parse(server.url("/rest/v1")),
        .apikey = "key",
        .identityProvider =
            [](std::stop_token) {
                return ChannelsKit::ChannelsIdentity { "token", "u", "u@example.com" };
            },
        .transport = Support::CurlHttpTransport::create()->transport() });
    kind.read(client); // connection and library set up outside the figures
    double ours = 0;
    double floor = 0;
    double past = 0;
    for (auto _ : state) {
        served = &kind.body;
        auto before = Bench::Heap::liveBytes();
        Bench::Heap::resetPeaks();
        kind.read(client);
        ours = std::max(ours, double(Bench::Heap::peakBytes() - before));

        before = Bench::Heap::liveBytes();
        Bench::Heap::resetPeaks();
        benchmark::DoNotOptimize(Json::parse(kind.body));
        floor = std::max(floor, double(Bench::Heap::peakBytes() - before));

        served = &pastCap;
        before = Bench::Heap::liveBytes();
        Bench::Heap::resetPeaks();
        try {
            kind.read(client);
            state.SkipWithError("a reply past the cap was read");
        } catch (const ChannelsKit::ChannelsError&) {
        }
        past = std::max(past, double(Bench::Heap::peakBytes() - before));
    }
    state.counters["reply_MiB"] = double(kind.body.size()) / mebibyte;
    state.counters["peak_MiB"] = ours / mebibyte;
    state.counters["floor_MiB"] = floor / mebibyte;
    state.counters["past_cap_MiB"] = past / mebibyte;
    state.counters["x_floor"] = floor > 0 ? ours / floor : 0;
    state.counters["x_body"] = ours / double(kind.body.size());
}

void BM_LargestChannelList(benchmark::State& state)
{
    const auto cap = ChannelsKit::ChannelsClient::maxReplyBytes("GET", "channels", 0);
    measure(state, { "channels", rowsUpTo(cap, channelRow), [](auto& client) { client.listChannels(); } });
}

void BM_LargestMessagePage(benchmark::State& state)
{
    const auto cap = ChannelsKit::ChannelsClient::maxReplyBytes("GET", "channel_messages", 0);
    measure(state, { "channel_messages", rowsUpTo(cap, messageRow), [](auto& client) { client.listMessages("c"); } });
}

void BM_LargestCallSides(benchmark::State& state)
{
    const auto cap = ChannelsKit::ChannelsClient::maxReplyBytes("GET", "channel_recordings", 0);
    measure(state, { "channel_recordings", rowsUpTo(cap, recordingRow), [](auto& client) {
                        client.listContributions("c", "s");
                    } });
}

} // namespace

BENCHMARK(BM_LargestChannelList)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LargestMessagePage)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LargestCallSides)->Iterations(3)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

// A recorded call's channel hand-off through the real channel client over CurlHttpTransport
// against the local fake backend (milliseconds; min, median and max), each case beside its floor
// in the same iteration:
// - call start to ribbon: the coordinator's gathering over the user's 50 channels (the meetings
//   of each around now, six channels asked at once; the meeting types of the one channel whose
//   meeting started two minutes ago), then the session's upsert, to the ribbon on the UI thread,
//   the fake answering every request after 50 ms. Floor: one request's round trip, a bare libcurl
//   GET of the channel list with the same headers against the same 50 ms ("x_round_trip"). The
//   gathering cannot be shorter than the chain of answers it waits on, one after the other: the
//   channel list, ceil(50 / 6) = 9 rounds of meetings, the types and the upsert, 12 round trips;
//   goal: within 13 round trips. For reference, the one-after-another form: the same requests
//   sent bare one after the other ("sequential_*").
// - the upload of a two-hour call's side (about 2 900 timed segments of both tracks): `contribute`
//   through the client, its body encoded, sent and the stored row read back; floor: a bare
//   libcurl POST of the very bytes the client sent, to the same address with the same headers,
//   its reply parsed with nlohmann::json. Goal: within 1.5 times the floor.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include "AccountKit/FakeBackend.h"
#include "ChannelBenchFigures.h"
#include "ChannelsKit/ChannelsClient.h"
#include "CorvelleApp/Channels/ChannelCallCoordinator.h"
#include "FailingRuns.h"
#include "Support/AsyncFlow.h"
#include "Support/CurlHttpTransport.h"
#include "Support/Date.h"
#include "Support/Executor.h"
#include "Support/MainQueue.h"

namespace {

using namespace ChannelBench;
using Json = nlohmann::json;

constexpr int channelCount = 50;
constexpr auto replyDelay = std::chrono::milliseconds(50);

double nowMs()
{
    return static_cast<double>(Support::Date::now().microsecondsSince1970()) / 1000.0;
}

// The fake backend with the user's 50 channels, the last of which has a meeting of its type that
// began two minutes ago with the user attending.
struct Backend {
    TestPeers::FakeBackend fake;
    std::string userID;
    std::string token;
    std::shared_ptr<Support::CurlHttpTransport> curl = Support::CurlHttpTransport::create();
    std::shared_ptr<ChannelsKit::ChannelsClient> client;
    ChannelsKit::Channel withMeeting;
    std::string typeID;

    Backend()
    {
        fake.start();
        userID = fake.addUser("bench@example.com", "correct horse battery");
        token = Json::parse(fake.issueSessionReply("bench@example.com")).at("access_token").get<std::string>();
        client = std::make_shared<ChannelsKit::ChannelsClient>(ChannelsKit::ChannelsClient::Configuration {
            .baseURL = fake.baseURL().appendingPathComponent("rest/v1"),
            .apikey = fake.publishableKey(),
            .identityProvider =
                [this](std::stop_token) {
                    return ChannelsKit::ChannelsIdentity { token, userID, "bench@example.com" };
                },
            .transport = curl->transport(),
        });
        for (int i = 0; i < channelCount; ++i)
            withMeeting = client->createChannel("channel-" + std::to_string(i));
        typeID = client
                     ->createMeetingType(withMeeting.id, "Weekly sync", std::string("\U0001F4C5"), "teal", std::nullopt,
                         "channel", "weekly", false, 0)
                     .id;
        const auto started = Support::Date::fromSecondsSince1970(Support::Date::now().secondsSince1970() - 120);
        client->createMeeting(
            withMeeting.id, "Weekly sync", started.iso8601(), typeID, { userID }, {}, std::nullopt, 45);
    }
    ~Backend()
    {
        client.reset();
        curl.reset();
        fake.stop();
    }
    std::string urlOf(const TestPeers::LocalHttpServer::Request& request) const
    {
        return fake.baseURL().string() + request.target.substr(1);
    }
};

// Runs the main queue until `done` holds (at most 20 s); whether it does.
template <class Done> bool drainUntil(Support::ManualMainQueue& queue, Done done)
{
    const auto limit = Clock::now() + std::chrono::seconds(20);
    while (!done() && Clock::now() < limit) {
        if (queue.drain() == 0)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return done();
}

void BM_CallStartToRibbon(benchmark::State& state)
{
    curl_global_init(CURL_GLOBAL_DEFAULT);
    {
        Backend backend;
        const auto executor = std::make_shared<Support::ThreadPoolExecutor>(2);
        const auto mainQueue = std::make_shared<Support::ManualMainQueue>();
        const auto coordinator = CorvelleApp::ChannelCallCoordinator::create(
            backend.client, [] { return nowMs(); }, Support::AsyncFlow(executor, mainQueue));
        std::atomic<bool> shown = false;
        std::optional<CorvelleUI::CallRibbonState> ribbon;
        coordinator->onRibbon = [&](const std::optional<CorvelleUI::CallRibbonState>& state) {
            ribbon = state;
            shown = state.has_value();
        };
        backend.fake.channels().delayReplies(replyDelay);

        // One start first, for the addresses it asks for; the reference sends the same.
        auto& tables = backend.fake.channels();
        const auto before = tables.requests().size();
        coordinator->callStarted();
        if (!drainUntil(*mainQueue, [&] { return shown.load(); })) {
            state.SkipWithError("the ribbon never showed");
            return;
        }
        coordinator->callStopped();
        const auto seen = tables.requests();
        std::vector<TestPeers::LocalHttpServer::Request> asked(seen.begin() + std::ptrdiff_t(before), seen.end());
        const auto listing = std::find_if(asked.begin(), asked.end(),
            [](const auto& request) { return request.method == "GET" && request.path.ends_with("/channels"); });
        if (listing == asked.end()) {
            state.SkipWithError("the start never listed the channels");
            return;
        }
        BareCurl bare(backend.fake.publishableKey(), backend.token,
            { "Prefer: resolution=merge-duplicates,return=representation" });

        std::vector<double> product, floor, sequential;
        for (auto _ : state) {
            shown = false;
            product.push_back(msOf([&] {
                coordinator->callStarted();
                drainUntil(*mainQueue, [&] { return shown.load(); });
            }));
            coordinator->callStopped();
            if (!ribbon || ribbon->channelName != backend.withMeeting.name) {
                state.SkipWithError("the ribbon showed another channel");
                return;
            }
            long status = 0;
            floor.push_back(msOf([&] {
                status = bare.get(backend.urlOf(*listing));
                benchmark::DoNotOptimize(Json::parse(bare.body()).size());
            }));
            if (status != 200) {
                state.SkipWithError("the bare listing failed");
                return;
            }
            bool failed = false;
            sequential.push_back(msOf([&] {
                for (const auto& request : asked) {
                    const auto answered = request.method == "GET" ? bare.get(backend.urlOf(request))
                                                                  : bare.post(backend.urlOf(request), request.body);
                    failed |= answered < 200 || answered >= 300;
                }
            }));
            if (failed) {
                state.SkipWithError("a request of the one-after-another form failed");
                return;
            }
        }
        report(state, "product", product);
        report(state, "round_trip", floor);
        report(state, "sequential", sequential);
        state.counters["x_round_trip"] = medianOf(product) / medianOf(floor);
        state.counters["goal_x_round_trip"] = 13;
        state.counters["requests"] = double(asked.size());
        coordinator->onRibbon = nullptr;
    }
    curl_global_cleanup();
}

// A two-hour side: a line about every 5 s on each track, as a call's live transcript gives them.
std::vector<ChannelsKit::RecordingSegment> twoHourSegments()
{
    static const char* const lines[]
        = { "we need the numbers for friday before the review", "the launch plan moves a week if the deck is late",
              "who owns the follow up with the customer", "pricing is still the open question for next week" };
    std::vector<ChannelsKit::RecordingSegment> segments;
    int n = 0;
    for (double t = 0; t < 7200 * 1000; t += 2500, ++n) {
        segments.push_back({ t, t + 2200,
            n % 2 == 0 ? ChannelsKit::RecordingSegment::Track::self_ : ChannelsKit::RecordingSegment::Track::far,
            std::string(lines[n % 4]) + " " + std::to_string(n) });
    }
    return segments;
}

void BM_UploadTwoHourSide(benchmark::State& state)
{
    curl_global_init(CURL_GLOBAL_DEFAULT);
    {
        Backend backend;
        const auto session = backend.client->createSession(backend.withMeeting.id, std::nullopt, backend.typeID,
            "Weekly sync · Dec 15", "channel", { backend.userID });
        ChannelsKit::Contribution contribution { .sessionID = session.id,
            .channelID = backend.withMeeting.id,
            .title = session.title,
            .recordedAt = "2026-12-15T09:00:00Z",
            .durationSeconds = 7200,
            .visibility = "channel",
            .participants = { backend.userID },
            .meetingTypeID = backend.typeID,
            .segments = twoHourSegments(),
            .clockOffsetMs = 12.5 };
        auto& tables = backend.fake.channels();
        backend.client->contribute(contribution);
        const auto sent = tables.requests().back();
        if (sent.method != "POST" || !sent.path.ends_with("channel_recordings")) {
            state.SkipWithError("the upload was not the last request");
            return;
        }
        std::vector<std::string> extra;
        if (const auto prefer = sent.headers.value("Prefer"))
            extra.push_back("Prefer: " + *prefer);
        BareCurl bare(backend.fake.publishableKey(), backend.token, extra);
        const auto url = backend.urlOf(sent);
        std::vector<double> product, floor;
        for (auto _ : state) {
            std::size_t stored = 0;
            product.push_back(msOf([&] {
                const auto row = backend.client->contribute(contribution);
                stored = row.segments ? row.segments->size() : 0;
            }));
            long status = 0;
            std::size_t parsed = 0;
            floor.push_back(msOf([&] {
                status = bare.post(url, sent.body);
                const auto reply = Json::parse(bare.body());
                parsed = reply.empty() ? 0 : reply.front().at("segments").size();
            }));
            if (stored != contribution.segments.size() || status < 200 || status >= 300 || parsed != stored) {
                state.SkipWithError("an upload failed or came back short");
                break;
            }
        }
        reportBeside(state, product, floor, 1.5);
        state.counters["segments"] = double(contribution.segments.size());
        state.counters["body_bytes"] = double(sent.body.size());
    }
    curl_global_cleanup();
}

} // namespace

BENCHMARK(BM_CallStartToRibbon)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_UploadTwoHourSide)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(30);

int main(int argc, char** argv)
{
    return Bench::runSpecifiedBenchmarks(argc, argv);
}

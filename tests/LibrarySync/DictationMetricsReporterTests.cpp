#include <thread>

#include <gtest/gtest.h>

#include "LibrarySync/DictationMetricsReporter.h"
#include "Support/Clock.h"
#include "Support/Executor.h"
#include "Support/Sleeper.h"
#include "SyncTestFixture.h"

namespace {

using namespace LibrarySync;
using LibrarySyncTests::BackendFixture;
using Sample = DictationMetricsReporter::Sample;

struct ReporterFixture : ::testing::Test {
    BackendFixture fixture;
    std::shared_ptr<Support::ManualClock> clock = std::make_shared<Support::ManualClock>();
    std::shared_ptr<Support::ManualSleeper> sleeper = std::make_shared<Support::ManualSleeper>(clock);
    std::shared_ptr<Support::ThreadPoolExecutor> executor = std::make_shared<Support::ThreadPoolExecutor>();
    std::mutex mutex;
    std::optional<std::string> token;
    std::vector<std::string> lines;
    int tokenAsks = 0;
    std::shared_ptr<DictationMetricsReporter> reporter = DictationMetricsReporter::create({
        .restBaseURL = fixture.restURL(),
        .apikey = fixture.backend.publishableKey(),
        .tokenProvider =
            [this] {
                std::lock_guard lock(mutex);
                ++tokenAsks;
                return token;
            },
        .transport = fixture.curl->transport(),
        .now = [] { return Support::Date::fromSecondsSince1970(1'700'000'000); },
        .sleeper = sleeper,
        .executor = executor,
        .log =
            [this](const std::string& line) {
                std::lock_guard lock(mutex);
                lines.push_back(line);
            },
    });

    void signIn() { token = fixture.tokenOf("alice@example.com"); }
    void recordMany(int count)
    {
        for (int i = 0; i < count; ++i)
            reporter->record(100 + i, "verbatim", "stream");
    }
    ~ReporterFixture() override { reporter->stop(); }
};

TEST_F(ReporterFixture, KeepsOnlyTheTwoModesAndCleansRungsAndLatencies)
{
    struct Case {
        std::int64_t latency;
        std::string mode;
        std::string rung;
        std::optional<Sample> kept;
    };
    const auto at = Support::Date::fromSecondsSince1970(1'700'000'000);
    const Case cases[] = {
        { 5, "Verbatim", "x", std::nullopt },
        { 5, " verbatim", "x", std::nullopt },
        { -5, "verbatim", "", Sample { "verbatim", "unknown", 0, at } },
        { 500000, "enhanced", "   ", Sample { "enhanced", "unknown", 120000, at } },
        { 120000, "enhanced", " stream\n", Sample { "enhanced", "stream", 120000, at } },
    };
    for (const auto& c : cases) {
        const auto before = reporter->pendingCount();
        reporter->record(c.latency, c.mode, c.rung);
        if (!c.kept) {
            EXPECT_EQ(reporter->pendingCount(), before) << c.mode;
        } else {
            EXPECT_EQ(reporter->pending().back(), *c.kept) << c.rung;
        }
    }
}

TEST_F(ReporterFixture, PostsABurstOfTwentyAtOnceOffTheCallersThread)
{
    signIn();
    recordMany(19);
    EXPECT_EQ(fixture.backend.tables().count("POST", "dictation_metrics"), 0u);
    recordMany(1);
    reporter->lastBurst().wait();
    const auto metrics = fixture.backend.tables().metrics();
    ASSERT_EQ(metrics.size(), 20u);
    EXPECT_EQ(metrics.front()["latency_ms"], 100);
    EXPECT_EQ(metrics.front()["created_at"], "2023-11-14T22:13:20Z");
    EXPECT_EQ(metrics.front().size(), 5u) << "mode, rung, latency_ms, created_at and the owner the fake adds";
    const auto request = fixture.backend.tables().requests("dictation_metrics").at(0);
    EXPECT_EQ(request.target, "/rest/v1/dictation_metrics");
    EXPECT_EQ(request.headers.value("Prefer"), "return=minimal");
    EXPECT_EQ(reporter->pendingCount(), 0u);
}

TEST_F(ReporterFixture, PutsBackWhatMayBeRetriedAndDisarmsTheBurst)
{
    signIn();
    fixture.backend.tables().failNext(1, 503);
    recordMany(20);
    reporter->lastBurst().wait();
    EXPECT_EQ(lines, std::vector<std::string> { "Corvelle path=metrics n=20 status=503" });
    EXPECT_EQ(reporter->pendingCount(), 20u);
    EXPECT_EQ(reporter->pending().front().latencyMs, 100);
    recordMany(1);
    EXPECT_EQ(fixture.backend.tables().count("POST", "dictation_metrics"), 1u) << "the burst is disarmed";

    reporter->flush();
    EXPECT_EQ(fixture.backend.tables().metrics().size(), 21u);

    fixture.backend.tables().failNext(1, 400);
    recordMany(3);
    reporter->flush();
    EXPECT_EQ(reporter->pendingCount(), 0u) << "a 400 drops the batch";
    EXPECT_EQ(lines.back(), "Corvelle path=metrics n=3 status=400");
}

TEST_F(ReporterFixture, KeepsTheTwoHundredNewestWhileSignedOut)
{
    recordMany(250);
    reporter->lastBurst().wait();
    EXPECT_EQ(reporter->pendingCount(), 200u);
    EXPECT_EQ(reporter->pending().front().latencyMs, 150);
    {
        std::lock_guard lock(mutex);
        tokenAsks = 0;
    }
    reporter->flush();
    EXPECT_EQ(reporter->pendingCount(), 200u);
    EXPECT_EQ(fixture.backend.tables().count("POST", "dictation_metrics"), 0u);

    DictationMetricsReporter::create({ .tokenProvider = [this] {
        std::lock_guard lock(mutex);
        ++tokenAsks;
        return token;
    } })->flush();
    std::lock_guard lock(mutex);
    EXPECT_EQ(tokenAsks, 1) << "the signed-out flush asked once; an empty buffer asks no token";
}

TEST_F(ReporterFixture, FlushesOneIntervalAfterTheStartAndStartsOnce)
{
    signIn();
    reporter->start(30);
    reporter->start(5);
    recordMany(3);
    sleeper->waitForSleepers(1);
    EXPECT_EQ(fixture.backend.tables().count("POST", "dictation_metrics"), 0u);
    clock->advance(std::chrono::seconds(30));
    while (sleeper->requestedDurations().size() < 2)
        std::this_thread::yield();
    EXPECT_EQ(fixture.backend.tables().metrics().size(), 3u);
    reporter->stop();
    EXPECT_FALSE(reporter->isRunning());
}

} // namespace

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "RealtimeFakes.h"
#include "Support/Clock.h"
#include "Support/Executor.h"
#include "Support/Log.h"
#include "Support/SerialQueue.h"
#include "VoiceClient/RealtimeSessionPool.h"

using RealtimeFakes::FakeAuth;
using RealtimeFakes::FakeConnection;
using RealtimeFakes::sessionCreated;
using Support::Date;
using VoiceClient::PooledRealtimeSession;
using VoiceClient::RealtimeSessionPool;
using SlotID = VoiceClient::RealtimeSessionPool::SlotID;
using namespace std::chrono_literals;

namespace {

class RealtimeSessionPoolTest : public ::testing::Test {
protected:
    void make(bool withText = true, RealtimeSessionPool::Options options = {})
    {
        RealtimeSessionPool::Config config;
        config.auth = auth;
        config.transcriptionModel = [] { return std::string("gpt-4o-mini-transcribe"); };
        config.connect = [this](const std::string& bearer) {
            auto connection = std::make_shared<FakeConnection>(bearer);
            std::lock_guard lock(mutex);
            transcriptionConnections.push_back(connection);
            return connection;
        };
        if (withText) {
            config.textModel = [] { return std::string("gpt-realtime-mini"); };
            config.textConnect = [this](const std::string& bearer) {
                auto connection = std::make_shared<FakeConnection>(bearer);
                std::lock_guard lock(mutex);
                textConnections.push_back(connection);
                return connection;
            };
        }
        config.clock = clock;
        config.executor = std::make_shared<Support::InlineExecutor>();
        config.timerQueue = timers;
        config.options = options;
        pool = RealtimeSessionPool::create(std::move(config));
    }

    std::shared_ptr<FakeConnection> lastTranscription()
    {
        std::lock_guard lock(mutex);
        return transcriptionConnections.empty() ? nullptr : transcriptionConnections.back();
    }
    std::size_t transcriptionBuilds()
    {
        std::lock_guard lock(mutex);
        return transcriptionConnections.size();
    }
    std::shared_ptr<FakeConnection> lastText()
    {
        std::lock_guard lock(mutex);
        return textConnections.empty() ? nullptr : textConnections.back();
    }

    // Advances the clock and waits for the timer work it made due.
    void advance(Support::Clock::Duration duration)
    {
        clock->advance(duration);
        timers->sync([] {});
    }

    // Warms both slots up to ready.
    void warmBoth()
    {
        pool->prewarm();
        lastTranscription()->deliver(sessionCreated);
        if (lastText())
            lastText()->deliver(sessionCreated);
    }

    Support::Log::Capture log;
    std::shared_ptr<Support::ManualClock> clock
        = std::make_shared<Support::ManualClock>(Date::fromSecondsSince1970(1'700'000'000));
    std::shared_ptr<Support::SerialQueue> timers = std::make_shared<Support::SerialQueue>("test.pool.timers", clock);
    std::shared_ptr<FakeAuth> auth = std::make_shared<FakeAuth>();
    std::mutex mutex;
    std::vector<std::shared_ptr<FakeConnection>> transcriptionConnections;
    std::vector<std::shared_ptr<FakeConnection>> textConnections;
    std::shared_ptr<RealtimeSessionPool> pool;
};

TEST_F(RealtimeSessionPoolTest, ATakeRightAfterConstructionGivesNothingAndWarmsBothSlots)
{
    make();
    EXPECT_EQ(transcriptionBuilds(), 0u);
    EXPECT_EQ(pool->takeTranscription(), nullptr);
    ASSERT_NE(lastTranscription(), nullptr);
    ASSERT_NE(lastText(), nullptr);
    EXPECT_EQ(lastTranscription()->bearer, "ek_test");
    EXPECT_EQ(lastTranscription()->starts(), 1);
    // The configuration goes out at once, before the server has said anything.
    ASSERT_EQ(lastTranscription()->sentTypes(), std::vector<std::string> { "session.update" });
    auto config = Support::Json::json::parse(lastTranscription()->sent().at(0));
    EXPECT_EQ(config["session"]["type"], "transcription");
    EXPECT_EQ(config["session"]["audio"]["input"]["transcription"]["model"], "gpt-4o-mini-transcribe");
    EXPECT_FALSE(config["session"]["audio"]["input"]["transcription"].contains("prompt"));
    EXPECT_EQ(config["session"]["audio"]["input"]["turn_detection"]["silence_duration_ms"], 400);
    auto textConfig = Support::Json::json::parse(lastText()->sent().at(0));
    EXPECT_EQ(textConfig["session"]["type"], "realtime");
    EXPECT_EQ(textConfig["session"]["model"], "gpt-realtime-mini");
    ASSERT_EQ(auth->scopes.size(), 2u);
    EXPECT_EQ(auth->scopes[1], VoiceClient::RealtimeMintScope::realtime("gpt-realtime-mini"));
}

TEST_F(RealtimeSessionPoolTest, NeverRunsTwoBuildsForOneSlot)
{
    make();
    pool->prewarm();
    pool->prewarm();
    EXPECT_EQ(pool->takeTranscription(), nullptr);
    pool->prewarm();
    EXPECT_EQ(transcriptionBuilds(), 1u);
    EXPECT_TRUE(pool->isBuilding(SlotID::transcription));

    lastTranscription()->deliver(sessionCreated);
    EXPECT_TRUE(pool->hasReadySession(SlotID::transcription));
    auto session = pool->takeTranscription();
    ASSERT_NE(session, nullptr);
    EXPECT_TRUE(session->isReady());
    // Taking it started the refill at once.
    EXPECT_EQ(transcriptionBuilds(), 2u);
}

TEST_F(RealtimeSessionPoolTest, ReplacesASessionAtEightyPercentOfItsCredentialsLifetime)
{
    auth->expiresAt = clock->now().addingSeconds(60);
    auto mintedAt = clock->now();
    make(false);
    warmBoth();
    ASSERT_EQ(pool->refreshDeadline(SlotID::transcription), mintedAt.addingSeconds(48));

    advance(47s);
    pool->prewarm();
    EXPECT_TRUE(pool->hasReadySession(SlotID::transcription));
    EXPECT_EQ(transcriptionBuilds(), 1u);

    advance(3s); // t + 50 s
    auto first = lastTranscription();
    EXPECT_EQ(pool->takeTranscription(), nullptr);
    EXPECT_EQ(first->closes(), 1);
    EXPECT_EQ(transcriptionBuilds(), 2u);
}

TEST_F(RealtimeSessionPoolTest, ACredentialWithoutALifetimeGetsNoRefreshDeadline)
{
    for (std::optional<double> expiry :
        { std::optional<double>(), std::optional<double>(0), std::optional<double>(-5) }) {
        auth->expiresAt = expiry ? std::optional(clock->now().addingSeconds(*expiry)) : std::nullopt;
        make(false);
        warmBoth();
        EXPECT_TRUE(pool->hasReadySession(SlotID::transcription));
        EXPECT_EQ(pool->refreshDeadline(SlotID::transcription), std::nullopt);
    }
}

TEST_F(RealtimeSessionPoolTest, BacksOffAfterFailedWarmUpsAndASuccessResetsTheCount)
{
    auth->mintValue.reset();
    make(false);
    pool->prewarm(); // n=1, no back-off: the next call builds again
    pool->prewarm(); // n=2, 60 s
    pool->prewarm(); // refused: back-off running
    EXPECT_EQ(pool->consecutiveFailures(SlotID::transcription), 2);
    advance(60s);
    pool->prewarm(); // n=3, 300 s
    advance(300s);
    pool->prewarm(); // n=4, 300 s
    EXPECT_TRUE(log.contains("Corvelle realtime pool warm-failed slot=transcription n=1 backoff=0s"));
    EXPECT_TRUE(log.contains("Corvelle realtime pool warm-failed slot=transcription n=2 backoff=60s"));
    EXPECT_TRUE(log.contains("Corvelle realtime pool warm-failed slot=transcription n=3 backoff=300s"));
    EXPECT_TRUE(log.contains("Corvelle realtime pool warm-failed slot=transcription n=4 backoff=300s"));
    EXPECT_EQ(log.count("warm-failed"), 4u);

    auth->mintValue = "ek_again";
    advance(300s);
    pool->prewarm();
    lastTranscription()->deliver(sessionCreated);
    EXPECT_TRUE(pool->hasReadySession(SlotID::transcription));
    EXPECT_EQ(pool->consecutiveFailures(SlotID::transcription), 0);
}

TEST_F(RealtimeSessionPoolTest, ASessionThatNeverBecomesReadyIsAFailedWarmUp)
{
    make(false);
    pool->prewarm();
    advance(2999ms);
    EXPECT_TRUE(pool->isBuilding(SlotID::transcription));
    advance(1ms);
    EXPECT_FALSE(pool->isBuilding(SlotID::transcription));
    EXPECT_FALSE(pool->hasReadySession(SlotID::transcription));
    EXPECT_EQ(lastTranscription()->closes(), 1);
    EXPECT_TRUE(log.contains("warm-failed slot=transcription n=1 backoff=0s"));
}

TEST_F(RealtimeSessionPoolTest, ASocketThatFailsBeforeReadyEndsTheWaitAtOnce)
{
    make(false);
    pool->prewarm();
    lastTranscription()->fail("ws receive: The connection was lost.");
    EXPECT_FALSE(pool->isBuilding(SlotID::transcription));
    EXPECT_EQ(pool->consecutiveFailures(SlotID::transcription), 1);
}

TEST_F(RealtimeSessionPoolTest, AReadyEventBeforeTheWaitBeginsCountsAtOnce)
{
    // The fake delivers on the test thread; a real socket can answer before awaitReady.
    auto timers2 = std::make_shared<Support::SerialQueue>("t2", clock);
    auto conn = std::make_shared<FakeConnection>();
    auto session = PooledRealtimeSession::create("b", std::nullopt, clock->now(), conn, "{}", timers2);
    session->open();
    conn->deliver(sessionCreated);
    std::optional<bool> result;
    session->awaitReady(3s, [&](bool ready) { result = ready; });
    EXPECT_EQ(result, true);
}

TEST_F(RealtimeSessionPoolTest, AReadySessionThatDiesInItsSlotIsRebuiltWithoutBackOff)
{
    make(false);
    warmBoth();
    auto first = lastTranscription();
    first->fail("ws receive: gone");
    EXPECT_EQ(first->closes(), 1);
    EXPECT_EQ(transcriptionBuilds(), 2u);
    EXPECT_EQ(pool->consecutiveFailures(SlotID::transcription), 0);
    EXPECT_FALSE(log.contains("warm-failed"));
}

TEST_F(RealtimeSessionPoolTest, ClosesEverythingAfterFiveIdleMinutesAndStartsAgainOnPrewarm)
{
    make();
    warmBoth();
    EXPECT_TRUE(pool->isMaintaining());
    for (int tick = 0; tick < 15; ++tick)
        advance(20s); // 300 s: not yet more than the idle time-out
    EXPECT_TRUE(pool->hasReadySession(SlotID::transcription));
    advance(20s);
    EXPECT_FALSE(pool->hasReadySession(SlotID::transcription));
    EXPECT_FALSE(pool->hasReadySession(SlotID::text));
    EXPECT_EQ(lastTranscription()->closes(), 1);
    EXPECT_EQ(lastText()->closes(), 1);
    EXPECT_FALSE(pool->isMaintaining());

    pool->prewarm();
    EXPECT_TRUE(pool->isMaintaining());
    EXPECT_EQ(transcriptionBuilds(), 2u);
}

TEST_F(RealtimeSessionPoolTest, ABuildThatLandsAfterTheIdleTimeOutIsClosedWithoutCountingAFailure)
{
    make(false, { .readyTimeout = 400s, .autoMaintain = false });
    pool->prewarm();
    clock->advance(301s);
    lastTranscription()->deliver(sessionCreated);
    EXPECT_FALSE(pool->hasReadySession(SlotID::transcription));
    EXPECT_EQ(lastTranscription()->closes(), 1);
    EXPECT_EQ(pool->consecutiveFailures(SlotID::transcription), 0);
}

TEST_F(RealtimeSessionPoolTest, HandOverReplaysEveryBufferedMessageInOrderOnce)
{
    make(false);
    pool->prewarm();
    auto connection = lastTranscription();
    connection->deliver(sessionCreated);
    connection->deliver(RealtimeFakes::serverError("odd"));
    connection->deliver(RealtimeFakes::sessionUpdated);
    auto session = pool->takeTranscription();
    ASSERT_NE(session, nullptr);
    std::vector<std::string> received;
    std::vector<std::string> failures;
    session->setHandlers([&](std::string m) { received.push_back(m); }, [&](std::string r) { failures.push_back(r); });
    EXPECT_EQ(received,
        (std::vector<std::string> {
            sessionCreated, RealtimeFakes::serverError("odd"), RealtimeFakes::sessionUpdated }));
    connection->deliver("{\"type\":\"later\"}");
    EXPECT_EQ(received.size(), 4u);
    connection->fail("ws receive: lost");
    EXPECT_EQ(failures, std::vector<std::string> { "ws receive: lost" });
}

TEST_F(RealtimeSessionPoolTest, ASessionThatFailedBeforeHandOverReportsItAfterTheReplay)
{
    auto conn = std::make_shared<FakeConnection>();
    auto session = PooledRealtimeSession::create("b", std::nullopt, clock->now(), conn, "{}", timers);
    session->open();
    conn->deliver(sessionCreated);
    conn->fail("ws receive: lost");
    std::vector<std::string> events;
    session->setHandlers([&](std::string m) { events.push_back(m); }, [&](std::string r) { events.push_back(r); });
    EXPECT_EQ(events, (std::vector<std::string> { sessionCreated, "pooled socket failed before handover" }));
}

TEST_F(RealtimeSessionPoolTest, RetiringMarksTheSessionHandedOverBeforeClosing)
{
    make(false);
    warmBoth();
    auto session = pool->takeTranscription();
    session->retire();
    EXPECT_TRUE(session->isHandedOver());
    EXPECT_EQ(lastTranscription()->closes(), 0); // the refill's connection
    EXPECT_EQ(transcriptionConnections.at(0)->closes(), 1);
}

TEST_F(RealtimeSessionPoolTest, APoolWithoutATextSlotHandsOutNoTextSession)
{
    make(false);
    EXPECT_FALSE(pool->hasTextSlot());
    EXPECT_EQ(pool->takeText(), nullptr);
    EXPECT_EQ(textConnections.size(), 0u);
}

// What an asynchronous take handed out, once it has decided.
struct TakeResult {
    std::mutex mutex;
    std::optional<std::shared_ptr<PooledRealtimeSession>> session;

    RealtimeSessionPool::TakeHandler handler()
    {
        return [this](std::shared_ptr<PooledRealtimeSession> taken) {
            std::lock_guard lock(mutex);
            session = std::move(taken);
        };
    }
    bool decided()
    {
        std::lock_guard lock(mutex);
        return session.has_value();
    }
    std::shared_ptr<PooledRealtimeSession> value()
    {
        std::lock_guard lock(mutex);
        return session.value_or(nullptr);
    }
};

TEST_F(RealtimeSessionPoolTest, ASessionHeardFromWithinTwentySecondsIsHandedOutWithoutAPing)
{
    make(false, { .autoMaintain = false });
    warmBoth();
    lastTranscription()->answersPings = false;
    advance(19s);
    auto session = pool->takeTranscription();
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(lastTranscription()->pings(), 0);
}

TEST_F(RealtimeSessionPoolTest, AQuietSessionIsHandedOutOnceItsServerAnswersAPing)
{
    make(false, { .autoMaintain = false });
    warmBoth();
    auto connection = lastTranscription();
    connection->answersPings = false;
    advance(20s);
    TakeResult taken;
    pool->take(SlotID::transcription, taken.handler());
    EXPECT_EQ(connection->pings(), 1);
    EXPECT_FALSE(taken.decided());
    advance(149ms);
    connection->answerPings();
    ASSERT_TRUE(taken.decided());
    ASSERT_NE(taken.value(), nullptr);
    EXPECT_FALSE(taken.value()->hasFailed());
    EXPECT_EQ(connection->closes(), 0);
}

TEST_F(RealtimeSessionPoolTest, AQuietSessionThatDoesNotAnswerInTimeIsRetiredAndNotHandedOut)
{
    make(false, { .autoMaintain = false });
    warmBoth();
    auto connection = lastTranscription();
    connection->answersPings = false;
    advance(25s);
    TakeResult taken;
    pool->take(SlotID::transcription, taken.handler());
    advance(149ms);
    EXPECT_FALSE(taken.decided());
    advance(1ms);
    ASSERT_TRUE(taken.decided());
    EXPECT_EQ(taken.value(), nullptr);
    EXPECT_EQ(connection->closes(), 1);
    // The take started the refill; a late answer changes nothing.
    EXPECT_EQ(transcriptionBuilds(), 2u);
    connection->answerPings();
    EXPECT_TRUE(log.contains("Corvelle realtime pool unanswered slot=transcription"));
    EXPECT_FALSE(log.contains("warm-failed"));
    EXPECT_EQ(pool->consecutiveFailures(SlotID::transcription), 0);
}

TEST_F(RealtimeSessionPoolTest, AnyMessageFromTheServerAnswersTheCheck)
{
    make(false, { .autoMaintain = false });
    warmBoth();
    auto connection = lastTranscription();
    connection->answersPings = false;
    advance(30s);
    TakeResult taken;
    pool->take(SlotID::transcription, taken.handler());
    connection->deliver(RealtimeFakes::sessionUpdated);
    ASSERT_TRUE(taken.decided());
    ASSERT_NE(taken.value(), nullptr);
}

TEST_F(RealtimeSessionPoolTest, TheMaintenanceTickReplacesAQuietSessionThatDoesNotAnswer)
{
    make();
    warmBoth();
    auto quietTranscription = lastTranscription();
    auto quietText = lastText();
    quietTranscription->answersPings = false;
    advance(20s); // the tick pings both; the text session answers
    EXPECT_EQ(quietTranscription->pings(), 1);
    EXPECT_EQ(quietText->pings(), 1);
    EXPECT_TRUE(pool->hasReadySession(SlotID::transcription));
    advance(150ms);
    EXPECT_EQ(quietTranscription->closes(), 1);
    EXPECT_EQ(transcriptionBuilds(), 2u);
    EXPECT_EQ(quietText->closes(), 0);
    lastTranscription()->deliver(sessionCreated);
    EXPECT_TRUE(pool->hasReadySession(SlotID::transcription));
    EXPECT_EQ(pool->consecutiveFailures(SlotID::transcription), 0);
}

TEST_F(RealtimeSessionPoolTest, ATakenSessionThatDoesNotAnswerTellsItsConsumer)
{
    make(false, { .autoMaintain = false });
    warmBoth();
    auto connection = lastTranscription();
    auto session = pool->takeTranscription();
    std::vector<std::string> failures;
    session->setHandlers([](std::string) {}, [&](std::string reason) { failures.push_back(reason); });
    connection->answersPings = false;
    advance(20s);
    std::optional<bool> alive;
    session->confirmAlive([&](bool answer) { alive = answer; });
    advance(150ms);
    EXPECT_EQ(alive, false);
    EXPECT_EQ(failures, std::vector<std::string> { "pooled socket did not answer" });
    EXPECT_EQ(connection->closes(), 1);
    // The connection's own report of the end that follows is not a second failure.
    connection->fail("ws receive: gone");
    EXPECT_EQ(failures.size(), 1u);
}

TEST(RealtimeSessionPoolUrls, TheTextSlotAsksForItsModelInTheQuery)
{
    auto url = Support::Url::parse("wss://api.example.com/v1/realtime?intent=transcription").value();
    EXPECT_EQ(RealtimeSessionPool::textURL(url, "gpt-realtime-mini").string(),
        "wss://api.example.com/v1/realtime?model=gpt-realtime-mini");
}

} // namespace

#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <variant>
#include <vector>

#include "RealtimeFakes.h"
#include "Support/Clock.h"
#include "Support/Json.h"
#include "Support/SerialQueue.h"
#include "VoiceClient/LiveRealtimeTranscriber.h"
#include "VoiceClient/RealtimeSessionPool.h"
#include "VoiceClient/VoiceTransportError.h"

using RealtimeFakes::committed;
using RealtimeFakes::completed;
using RealtimeFakes::delta;
using RealtimeFakes::FakeAuth;
using RealtimeFakes::FakeConnection;
using RealtimeFakes::ManualExecutor;
using RealtimeFakes::sessionCreated;
using Support::Json::json;
using VoiceClient::DictationTiming;
using VoiceClient::LiveRealtimeTranscriber;
using VoiceClient::VoiceTransportError;
using namespace std::chrono_literals;

namespace {

using Outcome = std::variant<std::string, VoiceTransportError>;

AppCore::RoutingSignals signals(
    std::optional<std::string> language = std::nullopt, std::vector<std::string> vocabulary = {})
{
    return {
        .mode = "builtin.cleanup",
        .languageHint = std::move(language),
        .modeWeight = AppCore::ModeWeight::light,
        .vocabulary = std::move(vocabulary),
    };
}

std::vector<std::uint8_t> pcm(std::size_t frames, std::int16_t value = 1000)
{
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i < frames; ++i) {
        bytes.push_back(static_cast<std::uint8_t>(value & 0xff));
        bytes.push_back(static_cast<std::uint8_t>((value >> 8) & 0xff));
    }
    return bytes;
}

class LiveRealtimeTranscriberTest : public ::testing::Test {
protected:
    void make(std::shared_ptr<VoiceClient::RealtimeSessionPool> pool = nullptr)
    {
        LiveRealtimeTranscriber::Config config;
        config.realtimeAuth = auth;
        config.pool = std::move(pool);
        config.connect = [this](const std::string& bearer) {
            auto connection = std::make_shared<FakeConnection>(bearer);
            std::lock_guard lock(mutex);
            connections.push_back(connection);
            return connection;
        };
        config.clock = clock;
        config.executor = executor;
        config.queue = queue;
        transcriber = LiveRealtimeTranscriber::create(std::move(config));
        transcriber->setOnInterim([this](const std::string& text) { interims.push_back(text); });
        transcriber->setOnTiming([this](const DictationTiming& timing) { timings.push_back(timing); });
    }

    void drain()
    {
        // Work of the executor posts back to the queue and the other way round.
        for (int round = 0; round < 4; ++round) {
            queue->sync([] {});
            executor->runAll();
        }
        queue->sync([] {});
    }
    void advance(Support::Clock::Duration duration)
    {
        clock->advance(duration);
        drain();
    }
    std::shared_ptr<FakeConnection> conn()
    {
        std::lock_guard lock(mutex);
        return connections.empty() ? nullptr : connections.back();
    }
    // Delivers a server message and waits for the transcriber to handle it.
    void serve(const std::string& message)
    {
        conn()->deliver(message);
        drain();
    }

    std::future<Outcome> finishAsync()
    {
        auto result = std::async(std::launch::async, [t = transcriber]() -> Outcome {
            try {
                return t->finish({});
            } catch (const VoiceTransportError& error) {
                return error;
            }
        });
        return result;
    }
    // Starts finish and waits until its commit has gone out.
    std::future<Outcome> finishAndCommit()
    {
        auto result = finishAsync();
        EXPECT_TRUE(conn()->waitForSentType("input_audio_buffer.commit"));
        drain();
        return result;
    }

    // A ready cold take with a direct key.
    void readyColdTake(std::optional<std::string> language = std::nullopt, std::vector<std::string> vocabulary = {})
    {
        auth->key = "sk-user";
        make();
        transcriber->begin(signals(std::move(language), std::move(vocabulary)), 24000);
        drain();
        serve(sessionCreated);
    }

    // A pool's configuration on the test's clock for `model`, whose connections go to `made` in
    // the order they are made (the first is the one it warms), its work run on `runOn`.
    VoiceClient::RealtimeSessionPool::Config poolConfigFor(std::string model,
        std::vector<std::shared_ptr<FakeConnection>>& made, std::shared_ptr<Support::Executor> runOn)
    {
        VoiceClient::RealtimeSessionPool::Config config;
        config.auth = auth;
        config.transcriptionModel = [model = std::move(model)] { return model; };
        config.connect = [&made](const std::string& bearer) {
            made.push_back(std::make_shared<FakeConnection>(bearer));
            return made.back();
        };
        config.clock = clock;
        config.executor = std::move(runOn);
        return config;
    }

    Support::Log::Capture log;
    std::shared_ptr<Support::ManualClock> clock = std::make_shared<Support::ManualClock>();
    std::shared_ptr<Support::SerialQueue> queue = std::make_shared<Support::SerialQueue>("test.realtime", clock);
    std::shared_ptr<ManualExecutor> executor = std::make_shared<ManualExecutor>();
    std::shared_ptr<FakeAuth> auth = std::make_shared<FakeAuth>();
    std::mutex mutex;
    std::vector<std::shared_ptr<FakeConnection>> connections;
    std::shared_ptr<LiveRealtimeTranscriber> transcriber;
    std::vector<std::string> interims;
    std::vector<DictationTiming> timings;
};

TEST_F(LiveRealtimeTranscriberTest, StreamsAColdTakeAndReturnsTheFinalText)
{
    auth->key = "sk-user";
    make();
    transcriber->begin(signals("en", { "Zibbo" }), 24000);
    transcriber->feed(pcm(240));
    transcriber->feed(pcm(480));
    drain();
    ASSERT_NE(conn(), nullptr);
    EXPECT_EQ(conn()->bearer, "sk-user");
    // Audio waits for the session to be ready.
    ASSERT_EQ(conn()->sentTypes(), std::vector<std::string> { "session.update" });
    auto config = json::parse(conn()->sent()[0]);
    auto transcription = config["session"]["audio"]["input"]["transcription"];
    EXPECT_EQ(transcription["model"], "gpt-4o-mini-transcribe");
    EXPECT_EQ(transcription["language"], "en");
    EXPECT_NE(transcription["prompt"].get<std::string>().find("Zibbo"), std::string::npos);

    clock->advance(250ms);
    serve(sessionCreated);
    auto types = conn()->sentTypes();
    ASSERT_EQ(types.size(), 3u);
    EXPECT_EQ(types[1], "input_audio_buffer.append");
    auto first = pcm(240);
    EXPECT_EQ(
        json::parse(conn()->sent()[1])["audio"], VoiceClient::base64Encoded(std::string(first.begin(), first.end())));
    transcriber->feed(pcm(240));
    drain();
    EXPECT_EQ(conn()->sentTypes().size(), 4u); // sent at once once ready

    serve(committed("a"));
    serve(delta("a", "hello "));
    serve(delta("a", "world"));
    EXPECT_EQ(interims.back(), "hello world");
    clock->advance(1s);
    auto result = finishAndCommit();
    serve(committed("b"));
    serve(completed("b", "again"));
    serve(completed("a", "Hello world."));
    ASSERT_EQ(std::get<std::string>(result.get()), "Hello world. again");
    EXPECT_TRUE(log.contains("Corvelle realtime finish path=final grace=0"));
    ASSERT_EQ(timings.size(), 1u);
    EXPECT_EQ(timings[0].path, DictationTiming::Path::coldWS);
    EXPECT_DOUBLE_EQ(timings[0].pressToReady, 0.25);
    EXPECT_DOUBLE_EQ(timings[0].feedSeconds, 1.25);
    EXPECT_EQ(conn()->closes(), 1);
}

TEST_F(LiveRealtimeTranscriberTest, InterimTextFollowsCommitOrderWhenCompletionsArriveOutOfOrder)
{
    readyColdTake();
    serve(committed("a"));
    serve(committed("b"));
    serve(completed("b", "second"));
    serve(delta("a", "fir"));
    serve(completed("a", "first"));
    EXPECT_EQ(interims, (std::vector<std::string> { "second", "fir second", "first second" }));
}

TEST_F(LiveRealtimeTranscriberTest, WithoutPoolKeyOrMintingNothingStarts)
{
    auth->minting = false;
    make();
    transcriber->begin(signals(), 48000);
    transcriber->feed(pcm(480));
    drain();
    EXPECT_EQ(conn(), nullptr);
    auto result = finishAsync().get();
    EXPECT_EQ(std::get<VoiceTransportError>(result), VoiceTransportError::notConfigured());
}

TEST_F(LiveRealtimeTranscriberTest, MintsABearerWhenThereIsNoKeyAndDropsTheTakeWhenTheMintGivesNothing)
{
    auth->token = "ek_minted";
    make();
    transcriber->begin(signals(), 24000);
    drain();
    ASSERT_NE(conn(), nullptr);
    EXPECT_EQ(conn()->bearer, "ek_minted");

    transcriber->cancel();
    auth->token.reset();
    transcriber->begin(signals(), 24000);
    drain();
    EXPECT_EQ(connections.size(), 1u);
    EXPECT_EQ(std::get<VoiceTransportError>(finishAsync().get()), VoiceTransportError::notConfigured());
}

TEST_F(LiveRealtimeTranscriberTest, ASecondBeginWhileATakeRunsChangesNothing)
{
    readyColdTake("en");
    transcriber->begin(signals("de"), 16000);
    drain();
    EXPECT_EQ(connections.size(), 1u);
    transcriber->feed(pcm(240));
    drain();
    // Still the first take's 24 kHz: the chunk goes out unchanged.
    EXPECT_EQ(json::parse(conn()->sent().back())["audio"].get<std::string>().size(), 640u);
}

TEST_F(LiveRealtimeTranscriberTest, ResamplesWithOneFilterPerTake)
{
    readyColdTake();
    transcriber->cancel();
    drain();
    transcriber->begin(signals(), 48000);
    drain();
    serve(sessionCreated);
    std::size_t sentFrames = 0;
    for (int i = 0; i < 10; ++i)
        transcriber->feed(pcm(480));
    drain();
    auto result = finishAndCommit();
    for (const auto& message : conn()->sent()) {
        auto parsed = json::parse(message);
        if (parsed["type"] == "input_audio_buffer.append") {
            auto audio = parsed["audio"].get<std::string>();
            auto padding = static_cast<std::size_t>(std::count(audio.begin(), audio.end(), '='));
            sentFrames += (audio.size() * 3 / 4 - padding) / 2;
        }
    }
    // 4800 frames at 48 kHz are 2400 at 24 kHz, the filter's tail included.
    EXPECT_NEAR(static_cast<double>(sentFrames), 2400.0, 2.0);
    transcriber->cancel();
    result.get();
}

TEST_F(LiveRealtimeTranscriberTest, UsesAWarmPooledSessionAndReplaysWhatItBuffered)
{
    std::vector<std::shared_ptr<FakeConnection>> made;
    auto pool = VoiceClient::RealtimeSessionPool::create(
        poolConfigFor("gpt-4o-mini-transcribe", made, std::make_shared<Support::InlineExecutor>()));
    pool->prewarm();
    ASSERT_FALSE(made.empty());
    const auto pooled = made.front();
    pooled->deliver(sessionCreated);

    make(pool);
    clock->advance(100ms);
    transcriber->begin(signals("en"), 24000);
    transcriber->feed(pcm(240));
    drain();
    // The pool's configuration, then the take's own, then the audio at once: the replayed
    // "session.created" made the take ready.
    EXPECT_EQ(pooled->sentTypes(),
        (std::vector<std::string> { "session.update", "session.update", "input_audio_buffer.append" }));
    EXPECT_EQ(json::parse(pooled->sent()[1])["session"]["audio"]["input"]["transcription"]["language"], "en");

    auto result = finishAsync();
    ASSERT_TRUE(pooled->waitForSentType("input_audio_buffer.commit"));
    pooled->deliver(committed("x"));
    pooled->deliver(completed("x", "pooled text"));
    EXPECT_EQ(std::get<std::string>(result.get()), "pooled text");
    drain();
    ASSERT_EQ(timings.size(), 1u);
    EXPECT_EQ(timings[0].path, DictationTiming::Path::pooled);
    EXPECT_DOUBLE_EQ(timings[0].pressToReady, 0.0);
    EXPECT_EQ(pooled->closes(), 1);
}

TEST_F(LiveRealtimeTranscriberTest, FinishBeforeThePoolAnswersTearsDownAndClosesTheLateSession)
{
    std::vector<std::shared_ptr<FakeConnection>> pooled;
    auto poolConfig = poolConfigFor("m", pooled, std::make_shared<Support::InlineExecutor>());
    poolConfig.options.autoMaintain = false;
    auto pool = VoiceClient::RealtimeSessionPool::create(std::move(poolConfig));
    pool->prewarm();
    pooled[0]->deliver(sessionCreated);
    // Quiet for long enough that the pool answers only once its server has answered a ping.
    pooled[0]->answersPings = false;
    clock->advance(VoiceClient::quietTimeBeforeLivenessCheck);

    make(pool);
    transcriber->begin(signals(), 24000);
    queue->sync([] {});
    ASSERT_EQ(pooled[0]->pings(), 1);
    auto result = finishAsync();
    EXPECT_EQ(std::get<VoiceTransportError>(result.get()), VoiceTransportError::notConfigured());
    pooled[0]->answerPings(); // now the pool answers
    drain();
    EXPECT_EQ(pooled[0]->closes(), 1);
    EXPECT_EQ(pooled[0]->sentTypes().size(), 1u); // only the pool's own configuration
}

struct PooledConfigurationCase {
    const char* name;
    std::optional<std::string> language;
    std::string poolModel;
    // What the warm session carries once the take's first chunk has gone out.
    std::vector<std::string> sent;
};

class PooledConfigurations : public LiveRealtimeTranscriberTest,
                             public ::testing::WithParamInterface<PooledConfigurationCase> { };

// The take is made on the transcriber's queue: its first chunk goes out with nothing run on the
// executor after the pool's warm-up.
TEST_P(PooledConfigurations, ATakeSendsItsOwnConfigurationOnlyWhenTheWarmSessionHasAnother)
{
    const auto& c = GetParam();
    std::vector<std::shared_ptr<FakeConnection>> made;
    auto poolConfig = poolConfigFor(c.poolModel, made, executor);
    poolConfig.options.autoMaintain = false;
    auto pool = VoiceClient::RealtimeSessionPool::create(std::move(poolConfig));
    pool->prewarm();
    executor->runAll();
    ASSERT_FALSE(made.empty());
    const auto pooled = made.front();
    pooled->deliver(sessionCreated);

    make(pool);
    transcriber->begin(signals(c.language), 24000);
    transcriber->feed(pcm(240));
    queue->sync([] {});
    EXPECT_EQ(pooled->sentTypes(), c.sent);
    const auto sent = pooled->sent();
    if (c.sent.size() > 2) {
        const auto transcription = json::parse(sent.at(1))["session"]["audio"]["input"]["transcription"];
        EXPECT_EQ(transcription["model"], LiveRealtimeTranscriber::transcriptionModel);
        EXPECT_EQ(transcription.value("language", std::string()), c.language.value_or(std::string()));
    }
    EXPECT_EQ(pooled->closes(), 0);
}

INSTANTIATE_TEST_SUITE_P(Table, PooledConfigurations,
    ::testing::Values(
        PooledConfigurationCase {
            "the same", std::nullopt, "gpt-4o-mini-transcribe", { "session.update", "input_audio_buffer.append" } },
        PooledConfigurationCase { "a language hint", "en", "gpt-4o-mini-transcribe",
            { "session.update", "session.update", "input_audio_buffer.append" } },
        PooledConfigurationCase { "another model", std::nullopt, "gpt-4o-transcribe",
            { "session.update", "session.update", "input_audio_buffer.append" } }),
    [](const auto& info) { return std::to_string(info.index); });

struct CommitErrorCase {
    const char* name;
    std::vector<std::string> before; // events before the commit
    std::string error;
    std::optional<std::string> text; // none: fails with the error's message
};

class CommitErrors : public LiveRealtimeTranscriberTest, public ::testing::WithParamInterface<CommitErrorCase> { };

TEST_P(CommitErrors, AnswerTheTakeAsTheErrorSays)
{
    const auto& c = GetParam();
    readyColdTake();
    for (const auto& event : c.before)
        serve(event);
    auto result = finishAndCommit();
    serve(RealtimeFakes::serverError(c.error));
    auto outcome = result.get();
    if (c.text) {
        EXPECT_EQ(std::get<std::string>(outcome), *c.text);
    } else {
        EXPECT_EQ(std::get<VoiceTransportError>(outcome), VoiceTransportError::network(c.error));
        ASSERT_EQ(timings.size(), 1u);
        EXPECT_EQ(timings[0].path, DictationTiming::Path::batchFallback);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, CommitErrors,
    ::testing::Values(CommitErrorCase { "no audio", {}, "buffer too small: 0ms", std::string() },
        CommitErrorCase { "empty buffer with partial text", { committed("a"), delta("a", "half") },
            "Input audio buffer is EMPTY", std::string("half") },
        CommitErrorCase { "another error", {}, "rate limited", std::nullopt }),
    [](const auto& info) { return std::to_string(info.index); });

TEST_F(LiveRealtimeTranscriberTest, AnErrorBeforeTheCommitIsOnlyLogged)
{
    readyColdTake();
    serve(RealtimeFakes::serverError("odd"));
    EXPECT_TRUE(log.contains("Corvelle realtime error pre-commit: odd"));
    auto result = finishAndCommit();
    serve(committed("a"));
    serve(completed("a", "fine"));
    EXPECT_EQ(std::get<std::string>(result.get()), "fine");
}

TEST_F(LiveRealtimeTranscriberTest, ATextThatIsOnlyThePrimersEchoBecomesEmpty)
{
    readyColdTake("en", { "Zibbo" });
    auto result = finishAndCommit();
    serve(committed("a"));
    serve(completed("a", "Zibbo."));
    EXPECT_EQ(std::get<std::string>(result.get()), "");
}

TEST_F(LiveRealtimeTranscriberTest, ACommitThatRacedPreReadyAudioDefersToBatchWhenTheTextIsEmpty)
{
    auth->key = "k";
    make();
    transcriber->begin(signals(), 24000);
    transcriber->feed(pcm(240));
    drain();
    auto result = finishAndCommit();
    serve(sessionCreated);
    serve(committed("a"));
    serve(completed("a", ""));
    EXPECT_EQ(std::get<VoiceTransportError>(result.get()),
        VoiceTransportError::network("finish raced pre-ready audio \u2014 deferring to batch"));
    ASSERT_EQ(timings.size(), 1u);
    EXPECT_EQ(timings[0].path, DictationTiming::Path::batchFallback);
}

TEST_F(LiveRealtimeTranscriberTest, SilenceAfterTheCommitTimesOutAfterOneDeadline)
{
    readyColdTake();
    auto result = finishAndCommit();
    advance(1199ms);
    EXPECT_EQ(result.wait_for(0s), std::future_status::timeout);
    advance(1ms);
    EXPECT_EQ(std::get<VoiceTransportError>(result.get()), VoiceTransportError::network("realtime finish timeout"));
    EXPECT_FALSE(log.contains("grace-extend"));
    EXPECT_TRUE(log.contains("Corvelle realtime fail: realtime finish timeout"));
}

TEST_F(LiveRealtimeTranscriberTest, DeltasWithoutACompletionAreExtendedTwiceThenSalvaged)
{
    readyColdTake();
    serve(committed("a"));
    serve(delta("a", "partial"));
    auto result = finishAndCommit();
    for (int deadline = 0; deadline < 2; ++deadline) {
        advance(1100ms);
        serve(delta("a", " words"));
        advance(100ms);
    }
    EXPECT_TRUE(log.contains("Corvelle realtime finish=grace-extend n=1"));
    EXPECT_TRUE(log.contains("Corvelle realtime finish=grace-extend n=2"));
    EXPECT_EQ(result.wait_for(0s), std::future_status::timeout);
    advance(1200ms);
    EXPECT_EQ(std::get<std::string>(result.get()), "partial words words");
    EXPECT_TRUE(log.contains("Corvelle realtime finish path=salvage grace=2"));
    ASSERT_EQ(timings.size(), 1u);
    EXPECT_EQ(timings[0].path, DictationTiming::Path::partialTail);
}

TEST_F(LiveRealtimeTranscriberTest, ACommittedItemThatNeverGotTextFailsAfterTheExtensions)
{
    readyColdTake();
    serve(committed("a"));
    serve(completed("a", "said"));
    serve(committed("b"));
    auto result = finishAndCommit();
    advance(1200ms);
    advance(1200ms);
    advance(1200ms);
    EXPECT_EQ(std::get<VoiceTransportError>(result.get()),
        VoiceTransportError::network("realtime finish timeout \u2014 segment never landed"));
}

TEST_F(LiveRealtimeTranscriberTest, CancelWhileFinishWaitsReportsCancelledAndNoTiming)
{
    readyColdTake();
    auto result = finishAndCommit();
    transcriber->cancel();
    EXPECT_EQ(std::get<VoiceTransportError>(result.get()), VoiceTransportError::network("realtime cancelled"));
    drain();
    EXPECT_TRUE(timings.empty());
}

TEST_F(LiveRealtimeTranscriberTest, ChunksFedAfterFinishAreStillSent)
{
    readyColdTake();
    auto result = finishAndCommit();
    transcriber->feed(pcm(240));
    drain();
    EXPECT_EQ(conn()->sentTypes().back(), "input_audio_buffer.append");
    transcriber->cancel();
    result.get();
}

TEST_F(LiveRealtimeTranscriberTest, ASocketFailureWhileSpeakingDropsTheTake)
{
    readyColdTake();
    conn()->fail("ws receive: The connection was lost.");
    drain();
    EXPECT_TRUE(log.contains("Corvelle realtime fail: ws receive: The connection was lost."));
    transcriber->feed(pcm(240));
    drain();
    EXPECT_EQ(std::get<VoiceTransportError>(finishAsync().get()), VoiceTransportError::notConfigured());
}

TEST_F(LiveRealtimeTranscriberTest, ASocketFailureWhileFinishWaitsFailsTheFinish)
{
    readyColdTake();
    auto result = finishAndCommit();
    conn()->fail("ws send: broken");
    EXPECT_EQ(std::get<VoiceTransportError>(result.get()), VoiceTransportError::network("ws send: broken"));
}

} // namespace

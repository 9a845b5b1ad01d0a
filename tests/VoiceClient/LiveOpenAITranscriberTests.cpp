#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "LiveTranscriptRecorder.h"
#include "ObservedSocketFactory.h"
#include "Support/Clock.h"
#include "Support/Executor.h"
#include "Support/Json.h"
#include "Support/LocalWebSocketServer.h"
#include "Support/Log.h"
#include "VoiceClient/LiveOpenAITranscriber.h"
#include "VoiceClient/LiveTransport.h"
#include "VoiceClient/RealtimeProtocol.h"

using Support::WebSocketMessage;
using TestPeers::LocalWebSocketServer;
using TestPeers::WebSocketStep;
using VoiceClient::LiveOpenAITranscriber;
using VoiceClientTests::LiveTranscriptRecorder;
using VoiceClientTests::ObservedSocketFactory;
using namespace std::chrono_literals;

namespace {

// A credential source with a fixed key or a fixed minted token.
class FakeRealtimeAuth final : public VoiceClient::RealtimeAuthProviding {
public:
    std::optional<std::string> key;
    bool mints = false;
    std::optional<std::string> token;
    std::atomic<int> tokenRequests = 0;
    std::atomic<int> reconnects = 0;

    std::optional<std::string> directKey() override { return key; }
    std::optional<std::string> transcriptionToken(std::stop_token) override
    {
        ++tokenRequests;
        return token;
    }
    std::optional<VoiceClient::RealtimeMint> mint(VoiceClient::RealtimeMintPurpose, std::stop_token) override
    {
        return std::nullopt;
    }
    std::optional<VoiceClient::RealtimeMint> mint(
        VoiceClient::RealtimeMintPurpose, const VoiceClient::RealtimeMintScope&, std::stop_token) override
    {
        return std::nullopt;
    }
    bool canMint() const override { return mints; }
    void willReconnect() override { ++reconnects; }
};

std::string speechStarted(const std::string& item)
{
    return fmt::format(R"({{"type":"input_audio_buffer.speech_started","item_id":"{}"}})", item);
}
std::string committed(const std::string& item)
{
    return fmt::format(R"({{"type":"input_audio_buffer.committed","item_id":"{}"}})", item);
}
std::string delta(const std::string& item, const std::string& text)
{
    return fmt::format(
        R"({{"type":"conversation.item.input_audio_transcription.delta","item_id":"{}","delta":"{}"}})", item, text);
}
std::string completed(const std::string& item, const std::string& text)
{
    return fmt::format(
        R"({{"type":"conversation.item.input_audio_transcription.completed","item_id":"{}","transcript":"{}"}})", item,
        text);
}
std::string serverError(const std::string& message)
{
    return fmt::format(R"({{"type":"error","error":{{"message":"{}"}}}})", message);
}
const std::string sessionCreated = R"({"type":"session.created"})";

std::string typeOf(const WebSocketMessage& message)
{
    return Support::Json::parse(message.data).value_or(Support::Json::json()).value("type", "");
}

// Bytes of audio carried by an append message (its base64 length less the padding).
std::size_t appendedBytes(const WebSocketMessage& message)
{
    auto audio = Support::Json::parse(message.data).value_or(Support::Json::json()).value("audio", "");
    auto padding = std::count(audio.begin(), audio.end(), '=');
    return audio.size() / 4 * 3 - static_cast<std::size_t>(padding);
}

// Seconds of 16 kHz PCM16 silence.
std::vector<std::uint8_t> audio(double seconds)
{
    return std::vector<std::uint8_t>(static_cast<std::size_t>(seconds * 16000) * 2, 0);
}

class LiveOpenAITranscriberTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auth->key = "sk-live-test";
        server.start();
    }

    std::shared_ptr<LiveOpenAITranscriber> make(std::vector<std::string> words = {})
    {
        auto made = LiveOpenAITranscriber::create(auth, server.url("/v1/realtime?intent=transcription"), 4s,
            [words] { return words; },
            { .sockets = sockets.factory(),
                .clock = clock,
                .executor = std::make_shared<Support::InlineExecutor>(),
                .stripEcho = {} });
        recorder.install(*made);
        return made;
    }

    // Starts and waits until the session update has reached connection `connection`.
    void startAndConnect(
        LiveOpenAITranscriber& transcriber, std::optional<std::string> hint = "en", std::size_t connection = 0)
    {
        transcriber.start(hint, 16000);
        ASSERT_TRUE(server.waitForMessages(connection, 1));
    }

    // Sends server messages on a connection and waits until the transcriber has handled them.
    void serverSends(LiveOpenAITranscriber& transcriber, std::size_t connection, const std::vector<std::string>& texts)
    {
        auto before = sockets.messageCount();
        std::vector<WebSocketStep> steps;
        for (const auto& text : texts)
            steps.push_back(WebSocketStep::text(text));
        server.send(connection, steps);
        ASSERT_TRUE(sockets.waitForMessages(before + texts.size()));
        transcriber.queue()->sync([] {});
    }

    void feed(LiveOpenAITranscriber& transcriber, double seconds)
    {
        auto bytes = audio(seconds);
        transcriber.feed(bytes);
        transcriber.queue()->sync([] {});
    }

    // Drops the connection from the server's side and waits until the transcriber saw it.
    void dropConnection(LiveOpenAITranscriber& transcriber, std::size_t connection)
    {
        auto before = sockets.closeCount();
        server.send(connection, { WebSocketStep::drop() });
        ASSERT_TRUE(sockets.waitForCloses(before + 1));
        transcriber.queue()->sync([] {});
    }

    void advance(LiveOpenAITranscriber& transcriber, Support::Clock::Duration by)
    {
        clock->advance(by);
        transcriber.queue()->sync([] {});
    }

    std::vector<std::string> messageTypes(std::size_t connection) const
    {
        std::vector<std::string> types;
        for (const auto& message : server.messages(connection))
            types.push_back(typeOf(message));
        return types;
    }

    Support::Log::Capture log;
    std::shared_ptr<FakeRealtimeAuth> auth = std::make_shared<FakeRealtimeAuth>();
    std::shared_ptr<Support::ManualClock> clock = std::make_shared<Support::ManualClock>();
    LocalWebSocketServer server;
    ObservedSocketFactory sockets;
    LiveTranscriptRecorder recorder;
};

TEST_F(LiveOpenAITranscriberTest, ConfiguresTheSessionAndHoldsAudioUntilItIsReady)
{
    auto transcriber = make({ "Kubernetes" });
    startAndConnect(*transcriber, "pt-BR");
    feed(*transcriber, 0.5);
    feed(*transcriber, 0.5);

    auto upgrade = server.upgrades().at(0);
    EXPECT_EQ(upgrade.path, "/v1/realtime");
    EXPECT_EQ(upgrade.query, "intent=transcription");
    EXPECT_EQ(upgrade.headers.value("Authorization"), "Bearer sk-live-test");
    auto update = Support::Json::parse(server.messages(0).at(0).data).value();
    EXPECT_EQ(update["type"], "session.update");
    auto expected = VoiceClient::transcriptionSessionUpdate("gpt-4o-mini-transcribe", "pt-BR",
        VoiceClient::LiveTransport::transcriptionPrompt(
            "pt-BR", { "Kubernetes" }, VoiceClient::LiveTransport::CleanStyle::off),
        300, 800);
    EXPECT_EQ(server.messages(0).at(0).data, expected);
    EXPECT_EQ(server.messages(0).size(), 1u) << "no audio before the session is ready";
    EXPECT_TRUE(log.contains("Corvelle live call STT (openai): begin (rate=16000)"));
    EXPECT_FALSE(log.contains("sk-live-test"));

    serverSends(*transcriber, 0, { sessionCreated });
    feed(*transcriber, 0.5);
    ASSERT_TRUE(server.waitForMessages(0, 4));
    EXPECT_EQ(messageTypes(0),
        (std::vector<std::string> {
            "session.update", "input_audio_buffer.append", "input_audio_buffer.append", "input_audio_buffer.append" }));
    std::size_t sent = 0;
    for (const auto& message : server.messages(0))
        if (typeOf(message) == "input_audio_buffer.append")
            sent += appendedBytes(message);
    // 1.5 s at 24 kHz, less what is still inside the rate converter's filter.
    EXPECT_LE(sent, 72000u);
    EXPECT_GT(sent, 70000u);
}

TEST_F(LiveOpenAITranscriberTest, DeliversFinalsOnTheAudioClockWithASpaceBetweenThem)
{
    auto transcriber = make();
    startAndConnect(*transcriber);
    serverSends(*transcriber, 0, { sessionCreated });
    feed(*transcriber, 1.0);
    serverSends(*transcriber, 0, { speechStarted("A") });
    feed(*transcriber, 2.0);
    serverSends(*transcriber, 0, { completed("A", "Hello there.") });
    serverSends(*transcriber, 0, { committed("B") });
    feed(*transcriber, 1.0);
    serverSends(*transcriber, 0, { completed("B", "How are you?") });

    EXPECT_EQ(recorder.lines(),
        (std::vector<std::string> {
            "final Hello there. 1000-3000", "interim ", "final  How are you? 3000-4000", "interim " }));
}

TEST_F(LiveOpenAITranscriberTest, InterimTextFollowsTheItemBeingSpoken)
{
    auto transcriber = make();
    startAndConnect(*transcriber);
    serverSends(*transcriber, 0, { sessionCreated, delta("A", "Hel"), delta("A", "lo"), delta("B", "Wor") });
    serverSends(*transcriber, 0, { completed("A", "Hello") });
    serverSends(*transcriber, 0, { completed("B", "World") });

    EXPECT_EQ(recorder.lines(),
        (std::vector<std::string> {
            "interim Hel", "interim Hello", "interim Wor", "final Hello 0-0", "final  World 0-0", "interim " }));
}

struct FinalFilterCase {
    std::string name;
    std::optional<std::string> hint;
    std::string first;
    std::string second;
    double secondsBetween;
    bool secondDelivered;
};

class LiveOpenAIFinalFilterTest : public LiveOpenAITranscriberTest,
                                  public ::testing::WithParamInterface<FinalFilterCase> { };

TEST_P(LiveOpenAIFinalFilterTest, DropsRepeatsAndFinalsInTheWrongScript)
{
    const auto& row = GetParam();
    auto transcriber = make();
    startAndConnect(*transcriber, row.hint);
    // The session never becomes ready, so the audio stays local while it moves the clock.
    serverSends(*transcriber, 0, { speechStarted("A"), completed("A", row.first) });
    feed(*transcriber, row.secondsBetween);
    serverSends(*transcriber, 0, { speechStarted("B"), completed("B", row.second) });

    std::size_t finals = 0;
    for (const auto& line : recorder.lines())
        finals += line.rfind("final ", 0) == 0;
    EXPECT_EQ(finals, row.secondDelivered ? 2u : 1u);
}

INSTANTIATE_TEST_SUITE_P(Rows, LiveOpenAIFinalFilterTest,
    ::testing::Values(FinalFilterCase { "RepeatWithin30s", "en", "Okay.", "  okay. ", 10, false },
        FinalFilterCase { "RepeatAfter31s", "en", "Okay.", "okay.", 31, true },
        FinalFilterCase { "OtherText", "en", "Okay.", "Sure.", 1, true },
        FinalFilterCase { "CyrillicWithPortugueseHint", "pt-BR", "Olá.", "Привет, как дела", 1, false },
        FinalFilterCase { "CyrillicWithJapaneseHint", "ja", "Olá.", "Привет, как дела", 1, true },
        FinalFilterCase { "CyrillicWithoutHint", std::nullopt, "Olá.", "Привет, как дела", 1, true },
        FinalFilterCase { "DigitsWithPortugueseHint", "pt-BR", "Olá.", "42, 17!", 1, true }),
    [](const auto& info) { return info.param.name; });

TEST_F(LiveOpenAITranscriberTest, StripsAPromptEchoButStillClearsItsPreview)
{
    auto made = LiveOpenAITranscriber::create(auth, server.url("/v1/realtime?intent=transcription"), 4s, {},
        { .sockets = sockets.factory(),
            .clock = clock,
            .executor = std::make_shared<Support::InlineExecutor>(),
            .stripEcho
            = [](const std::string& text, const std::optional<std::string>& primer) -> std::optional<std::string> {
                if (primer && text == "voxlet, Quorrel.")
                    return std::nullopt;
                return text;
            } });
    recorder.install(*made);
    startAndConnect(*made);
    serverSends(*made, 0, { sessionCreated, delta("A", "voxlet"), completed("A", "voxlet, Quorrel.") });

    EXPECT_EQ(recorder.lines(), (std::vector<std::string> { "interim voxlet", "interim " }));
}

TEST_F(LiveOpenAITranscriberTest, CapsAudioBufferedBeforeReadinessAtTenSeconds)
{
    auto transcriber = make();
    startAndConnect(*transcriber);
    for (int i = 0; i < 120; ++i)
        transcriber->feed(audio(0.1));
    transcriber->queue()->sync([] {});
    EXPECT_EQ(log.count("pre-ready buffer capped — dropping oldest audio"), 1u);

    serverSends(*transcriber, 0, { sessionCreated });
    transcriber->stop();
    ASSERT_TRUE(server.waitForEnd(0));
    std::size_t sent = 0;
    std::size_t appends = 0;
    for (const auto& message : server.messages(0)) {
        if (typeOf(message) != "input_audio_buffer.append")
            continue;
        sent += appendedBytes(message);
        ++appends;
    }
    EXPECT_LE(sent, LiveOpenAITranscriber::preReadyCapBytes);
    EXPECT_GT(sent, LiveOpenAITranscriber::preReadyCapBytes - 4800 * 2);
    EXPECT_LT(appends, 110u) << "the oldest chunks were dropped";
}

TEST_F(LiveOpenAITranscriberTest, ReconnectsAfterOneTwoAndFourSecondsThenGivesUp)
{
    auto transcriber = make();
    startAndConnect(*transcriber);
    serverSends(*transcriber, 0, { sessionCreated, completed("A", "First.") });

    for (int attempt = 1; attempt <= 3; ++attempt) {
        dropConnection(*transcriber, attempt - 1);
        EXPECT_TRUE(log.contains(fmt::format("socket lost — reconnect attempt {}/3", attempt)));
        auto delay = std::chrono::seconds(1 << (attempt - 1));
        advance(*transcriber, delay - 1ms);
        EXPECT_EQ(sockets.socketCount(), static_cast<std::size_t>(attempt)) << "not before the delay";
        advance(*transcriber, 1ms);
        ASSERT_TRUE(server.waitForMessages(attempt, 1)) << "attempt " << attempt;
    }
    EXPECT_EQ(auth->reconnects, 3);
    EXPECT_EQ(typeOf(server.messages(3).at(0)), "session.update");

    dropConnection(*transcriber, 3);
    EXPECT_TRUE(log.contains("socket lost — live preview off, WAV covers"));
    EXPECT_TRUE(log.contains("session end (1 finals)"));
    advance(*transcriber, 10s);
    EXPECT_EQ(sockets.socketCount(), 4u);
}

TEST_F(LiveOpenAITranscriberTest, AReadySessionAfterAReconnectResetsTheLadderAndKeepsTheSpacing)
{
    auto transcriber = make();
    startAndConnect(*transcriber);
    serverSends(*transcriber, 0, { sessionCreated, completed("A", "First.") });
    dropConnection(*transcriber, 0);
    feed(*transcriber, 1.0);
    advance(*transcriber, 1s);
    ASSERT_TRUE(server.waitForMessages(1, 1));
    serverSends(*transcriber, 1, { sessionCreated });
    EXPECT_TRUE(log.contains("Corvelle live call STT (openai): reconnected"));
    ASSERT_TRUE(server.waitForMessages(1, 2)) << "audio fed while reconnecting is flushed";
    EXPECT_EQ(typeOf(server.messages(1).at(1)), "input_audio_buffer.append");
    serverSends(*transcriber, 1, { speechStarted("B"), completed("B", "Second.") });

    dropConnection(*transcriber, 1);
    EXPECT_TRUE(log.contains("socket lost — reconnect attempt 1/3")) << "the counter starts over";
    EXPECT_EQ(log.count("reconnect attempt 1/3"), 2u);
    EXPECT_EQ(recorder.lines(),
        (std::vector<std::string> { "final First. 0-0", "interim ", "final  Second. 1000-1000", "interim " }));
}

TEST_F(LiveOpenAITranscriberTest, FinishEndsOnceEveryCommittedItemIsFinal)
{
    auto transcriber = make();
    startAndConnect(*transcriber);
    serverSends(*transcriber, 0, { sessionCreated, committed("A") });
    feed(*transcriber, 0.5);

    auto finished = std::async(std::launch::async, [&] { transcriber->finish(); });
    ASSERT_TRUE(server.waitForMessages(0, 3));
    EXPECT_EQ(typeOf(server.messages(0).back()), "input_audio_buffer.commit");
    serverSends(*transcriber, 0, { committed("B"), completed("B", "Second.") });
    EXPECT_EQ(finished.wait_for(0s), std::future_status::timeout) << "item A still lacks its final";

    serverSends(*transcriber, 0, { completed("A", "First.") });
    finished.get();
    EXPECT_TRUE(log.contains("session end (2 finals)"));
    ASSERT_TRUE(server.waitForEnd(0));
    auto close = server.clientClose(0);
    ASSERT_TRUE(close.has_value());
    EXPECT_EQ(close->first, 1000);
}

TEST_F(LiveOpenAITranscriberTest, FinishDeadlineReleasesTheWaiterAndEndsTheSession)
{
    auto transcriber = make();
    startAndConnect(*transcriber);
    serverSends(*transcriber, 0, { sessionCreated });
    auto finished = std::async(std::launch::async, [&] { transcriber->finish(); });
    ASSERT_TRUE(server.waitForMessages(0, 2));
    transcriber->queue()->sync([] {});

    auto second = std::async(std::launch::async, [&] { transcriber->finish(); });
    second.get(); // a second finish does not wait behind the first
    EXPECT_EQ(finished.wait_for(0s), std::future_status::timeout);

    advance(*transcriber, 4s);
    finished.get();
    EXPECT_TRUE(log.contains("finish=timeout-drain"));
    EXPECT_TRUE(log.contains("session end (0 finals)"));
}

TEST_F(LiveOpenAITranscriberTest, FinishReturnsAtOnceWhenNothingRunsOrAReconnectIsPending)
{
    auto idle = make();
    idle->finish();
    auth->key.reset();
    auto noCredentials = make();
    noCredentials->start("en", 16000);
    noCredentials->feed(audio(0.1));
    noCredentials->finish();
    EXPECT_EQ(sockets.socketCount(), 0u);

    auth->key = "sk-live-test";
    auto reconnecting = make();
    startAndConnect(*reconnecting);
    dropConnection(*reconnecting, 0);
    reconnecting->finish();
    EXPECT_TRUE(log.contains("session end (0 finals)"));
    advance(*reconnecting, 5s);
    EXPECT_EQ(sockets.socketCount(), 1u) << "the pending reconnect was cancelled";
}

struct ServerErrorCase {
    std::string name;
    std::string message;
    bool afterReady;
    bool afterCommit;
    bool endsSession;
    std::string logLine;
};

class LiveOpenAIServerErrorTest : public LiveOpenAITranscriberTest,
                                  public ::testing::WithParamInterface<ServerErrorCase> { };

TEST_P(LiveOpenAIServerErrorTest, EndsOrContinuesByWhenTheErrorCame)
{
    const auto& row = GetParam();
    auto transcriber = make();
    startAndConnect(*transcriber);
    if (row.afterReady)
        serverSends(*transcriber, 0, { sessionCreated });
    std::future<void> finished;
    if (row.afterCommit) {
        finished = std::async(std::launch::async, [&] { transcriber->finish(); });
        ASSERT_TRUE(server.waitForMessages(0, 2));
        transcriber->queue()->sync([] {});
    }
    serverSends(*transcriber, 0, { serverError(row.message) });
    if (!row.endsSession)
        serverSends(*transcriber, 0, { completed("A", "After the error.") });

    EXPECT_EQ(log.contains("session end"), row.endsSession);
    EXPECT_EQ(recorder.lines().empty(), row.endsSession) << "an ended session delivers nothing more";
    if (!row.logLine.empty())
        EXPECT_TRUE(log.contains(row.logLine));
    else
        EXPECT_FALSE(log.contains("server error"));
    if (finished.valid()) {
        if (!row.endsSession)
            transcriber->stop();
        finished.get();
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, LiveOpenAIServerErrorTest,
    ::testing::Values(ServerErrorCase { "FatalBeforeReady", "invalid_api_key", false, false, true,
                          "fatal pre-ready server error: invalid_api_key" },
        ServerErrorCase { "TooSmallBeforeCommit", "Buffer too small", false, false, false,
            "server error mid-call: Buffer too small" },
        ServerErrorCase { "EmptyBeforeReady", "buffer is empty", false, false, false, "server error mid-call: " },
        ServerErrorCase {
            "OtherAfterReady", "rate limited", true, false, false, "server error mid-call: rate limited" },
        ServerErrorCase { "TooSmallAfterCommit", "Buffer too small", true, true, true, "" },
        ServerErrorCase { "OtherAfterCommit", "boom", true, true, true, "server error: boom" }),
    [](const auto& info) { return info.param.name; });

TEST_F(LiveOpenAITranscriberTest, MintsACredentialWhenThereIsNoKey)
{
    auth->key.reset();
    auth->mints = true;
    auth->token = "ek_minted";
    auto transcriber = make();
    startAndConnect(*transcriber);
    EXPECT_EQ(server.upgrades().at(0).headers.value("Authorization"), "Bearer ek_minted");
    EXPECT_FALSE(log.contains("ek_minted"));

    auth->token.reset();
    auto withoutToken = make();
    withoutToken->start("en", 16000);
    withoutToken->queue()->sync([] {});
    withoutToken->queue()->sync([] {});
    EXPECT_EQ(sockets.socketCount(), 1u);
    EXPECT_TRUE(log.contains("session end (0 finals)"));
    withoutToken->finish();
}

TEST_F(LiveOpenAITranscriberTest, StartingTwiceKeepsTheFirstSessionAndLateAudioIsDropped)
{
    auto transcriber = make();
    transcriber->feed(audio(0.2)); // before start: dropped
    startAndConnect(*transcriber);
    transcriber->start("de", 16000);
    serverSends(*transcriber, 0, { sessionCreated, speechStarted("A"), completed("A", "Hallo.") });
    EXPECT_EQ(recorder.lines().front(), "final Hallo. 0-0") << "the clock did not count audio fed before start";
    EXPECT_EQ(sockets.socketCount(), 1u);

    transcriber->stop();
    transcriber->feed(audio(0.2));
    transcriber->queue()->sync([] {});
    ASSERT_TRUE(server.waitForEnd(0));
    EXPECT_EQ(messageTypes(0), (std::vector<std::string> { "session.update" }));
}

TEST_F(LiveOpenAITranscriberTest, RefusesToSendACredentialInTheClear)
{
    auto transcriber = LiveOpenAITranscriber::create(auth, Support::Url::parse("ws://example.com/v1/realtime").value(),
        4s, {}, { .sockets = sockets.factory(), .clock = clock, .executor = {}, .stripEcho = {} });
    transcriber->start("en", 16000);
    transcriber->finish();
    EXPECT_EQ(sockets.socketCount(), 0u);
}

} // namespace

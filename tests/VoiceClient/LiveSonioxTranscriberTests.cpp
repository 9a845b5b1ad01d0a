#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <string>
#include <vector>

#include "LiveTranscriptRecorder.h"
#include "ObservedSocketFactory.h"
#include "Support/Clock.h"
#include "Support/Json.h"
#include "Support/LocalWebSocketServer.h"
#include "Support/Log.h"
#include "VoiceClient/LiveSonioxTranscriber.h"

using Support::WebSocketMessage;
using TestPeers::LocalWebSocketServer;
using TestPeers::WebSocketStep;
using VoiceClient::LiveSonioxTranscriber;
using VoiceClient::StaticKeyProvider;
using VoiceClientTests::LiveTranscriptRecorder;
using VoiceClientTests::ObservedSocketFactory;
using namespace std::chrono_literals;

namespace {

const std::string finalsAndInterim = R"({"tokens":[{"text":"Good","is_final":true,"start_ms":100,"end_ms":300},)"
                                     R"({"text":" morning","is_final":true,"start_ms":320,"end_ms":250},)"
                                     R"({"text":" every","is_final":false}]})";

class LiveSonioxTranscriberTest : public ::testing::Test {
protected:
    void SetUp() override { server.start(); }

    std::shared_ptr<LiveSonioxTranscriber> make(std::optional<std::string> key = "soniox-key")
    {
        auto made = LiveSonioxTranscriber::create(std::make_shared<StaticKeyProvider>(key),
            server.url("/transcribe-websocket"), "stt-rt-preview", 4s,
            { .sockets = sockets.factory(), .clock = clock });
        recorder.install(*made);
        return made;
    }

    void serverSends(LiveSonioxTranscriber& transcriber, std::size_t connection, const std::vector<std::string>& texts)
    {
        auto before = sockets.messageCount();
        std::vector<WebSocketStep> steps;
        for (const auto& text : texts)
            steps.push_back(WebSocketStep::text(text));
        server.send(connection, steps);
        ASSERT_TRUE(sockets.waitForMessages(before + texts.size()));
        transcriber.queue()->sync([] {});
    }

    Support::Log::Capture log;
    std::shared_ptr<Support::ManualClock> clock = std::make_shared<Support::ManualClock>();
    LocalWebSocketServer server;
    ObservedSocketFactory sockets;
    LiveTranscriptRecorder recorder;
};

TEST_F(LiveSonioxTranscriberTest, ConfiguresThenSendsAudioAsItComes)
{
    auto transcriber = make();
    std::vector<std::uint8_t> early(320, 1);
    std::vector<std::uint8_t> late(640, 2);
    transcriber->feed(early); // before start: dropped
    transcriber->start("fr", 16000);
    transcriber->feed(late);
    ASSERT_TRUE(server.waitForMessages(0, 2));

    auto messages = server.messages(0);
    ASSERT_EQ(messages.size(), 2u);
    auto config = Support::Json::parse(messages[0].data).value();
    EXPECT_EQ(config["api_key"], "soniox-key");
    EXPECT_EQ(config["model"], "stt-rt-preview");
    EXPECT_EQ(config["sample_rate"], 16000);
    EXPECT_EQ(config["language_hints"], Support::Json::json::array({ "fr" }));
    EXPECT_EQ(config["language_hints_strict"], true);
    EXPECT_FALSE(config.contains("max_non_final_tokens_duration_ms"));
    EXPECT_EQ(
        messages[1], (WebSocketMessage { WebSocketMessage::Kind::binary, std::string(late.begin(), late.end()) }));
    EXPECT_TRUE(log.contains("Corvelle live STT: begin (rate=16000)"));
    EXPECT_FALSE(log.contains("soniox-key"));
}

TEST_F(LiveSonioxTranscriberTest, HandsOnFinalsBeforeInterimTextOnEveryMessage)
{
    auto transcriber = make();
    transcriber->start(std::nullopt, 16000);
    ASSERT_TRUE(server.waitForMessages(0, 1));
    serverSends(*transcriber, 0, { finalsAndInterim, R"({"tokens":[{"text":"one","is_final":true,"start_ms":400}]})" });

    EXPECT_EQ(recorder.lines(),
        (std::vector<std::string> {
            "final Good 100-300", "final  morning 320-320", "interim  every", "final one 400-400", "interim " }));
    EXPECT_EQ(recorder.finalBatches(), 2u);
}

TEST_F(LiveSonioxTranscriberTest, FinishSendsEndOfAudioAndReturnsWhenTheServiceFinishes)
{
    server.onMessage([](const WebSocketMessage& message) {
        if (message.kind == WebSocketMessage::Kind::text && message.data.empty())
            return std::vector { WebSocketStep::text(
                R"({"tokens":[{"text":"Done","is_final":true}],"finished":true})") };
        return std::vector<WebSocketStep> {};
    });
    auto transcriber = make();
    transcriber->start("en", 16000);
    transcriber->finish();
    EXPECT_EQ(recorder.lines(), (std::vector<std::string> { "final Done 0-0", "interim " }));
    EXPECT_TRUE(log.contains("Corvelle live STT: session end (1 final tokens)"));

    // A second session of the same transcriber counts the finals of both.
    transcriber->start("en", 16000);
    transcriber->finish();
    EXPECT_TRUE(log.contains("Corvelle live STT: session end (2 final tokens)"));
    ASSERT_TRUE(server.waitForEnd(0));
    ASSERT_TRUE(server.clientClose(0).has_value());
    EXPECT_EQ(server.clientClose(0)->first, 1000);
}

TEST_F(LiveSonioxTranscriberTest, AfterTheFinishDeadlineLateFinalsStillArriveUntilStop)
{
    auto transcriber = make();
    transcriber->start("en", 16000);
    ASSERT_TRUE(server.waitForMessages(0, 1));
    auto finished = std::async(std::launch::async, [&] { transcriber->finish(); });
    ASSERT_TRUE(server.waitForMessages(0, 2));
    transcriber->queue()->sync([] {});
    EXPECT_EQ(finished.wait_for(0s), std::future_status::timeout);

    clock->advance(4s);
    finished.get();
    serverSends(*transcriber, 0, { R"({"tokens":[{"text":"late","is_final":true,"start_ms":5}]})" });
    transcriber->stop();
    transcriber->queue()->sync([] {});
    serverSends(*transcriber, 0, {});
    EXPECT_EQ(recorder.lines(), (std::vector<std::string> { "final late 5-5", "interim " }));
    EXPECT_TRUE(log.contains("session end (1 final tokens)"));
}

TEST_F(LiveSonioxTranscriberTest, AnErrorEndsTheSessionWithoutItsTokens)
{
    auto transcriber = make();
    transcriber->start("en", 16000);
    ASSERT_TRUE(server.waitForMessages(0, 1));
    serverSends(
        *transcriber, 0, { R"({"tokens":[{"text":"lost","is_final":true}],"error_message":"Audio format mismatch"})" });
    transcriber->feed(std::vector<std::uint8_t>(320)); // after the end: dropped
    transcriber->queue()->sync([] {});

    EXPECT_EQ(recorder.lines(), (std::vector<std::string> { "interim " }));
    EXPECT_TRUE(log.contains("Corvelle live STT: server error: Audio format mismatch"));
    EXPECT_TRUE(log.contains("session end (0 final tokens)"));
    ASSERT_TRUE(server.waitForEnd(0));
    EXPECT_EQ(server.messages(0).size(), 1u) << "only the configuration";
}

TEST_F(LiveSonioxTranscriberTest, WithoutAKeyNothingStartsAndFinishReturnsAtOnce)
{
    auto transcriber = make(std::nullopt);
    transcriber->start("en", 16000);
    transcriber->feed(std::vector<std::uint8_t>(320));
    transcriber->finish();
    EXPECT_EQ(sockets.socketCount(), 0u);
}

TEST_F(LiveSonioxTranscriberTest, ADroppedSocketReleasesTheWaiter)
{
    server.onMessage([](const WebSocketMessage& message) {
        if (message.kind == WebSocketMessage::Kind::text && message.data.empty())
            return std::vector { WebSocketStep::drop() };
        return std::vector<WebSocketStep> {};
    });
    auto transcriber = make();
    transcriber->start("en", 16000);
    transcriber->finish();
    EXPECT_TRUE(log.contains("session end (0 final tokens)"));
}

} // namespace

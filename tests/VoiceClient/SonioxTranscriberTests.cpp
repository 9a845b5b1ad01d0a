#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Support/BeastWebSocket.h"
#include "Support/Json.h"
#include "Support/LocalWebSocketServer.h"
#include "VoiceClient/SonioxTranscriber.h"
#include "VoiceClient/VoiceTransportError.h"

using Support::WebSocketMessage;
using TestPeers::LocalWebSocketServer;
using TestPeers::WebSocketStep;
using VoiceClient::SonioxToken;
using VoiceClient::SonioxTranscriber;
using VoiceClient::StaticKeyProvider;
using VoiceClient::VoiceTransportError;

namespace {

bool isEndOfAudio(const WebSocketMessage& message)
{
    return message.kind == WebSocketMessage::Kind::text && message.data.empty();
}

class SonioxTranscriberTest : public ::testing::Test {
protected:
    // The server answers the end of audio with these steps.
    void answerEndOfAudio(std::vector<WebSocketStep> steps)
    {
        server.onMessage([steps](const WebSocketMessage& message) {
            return isEndOfAudio(message) ? steps : std::vector<WebSocketStep> {};
        });
        server.start();
    }

    SonioxTranscriber transcriber(std::optional<std::string> key = "soniox-key")
    {
        return SonioxTranscriber(
            std::make_shared<StaticKeyProvider>(key), server.url("/transcribe-websocket"), "stt-async-preview", 500);
    }

    LocalWebSocketServer server;
};

TEST_F(SonioxTranscriberTest, StreamsConfigurationAudioFramesAndEndOfAudioThenReturnsTheFinals)
{
    answerEndOfAudio({
        WebSocketStep::text(R"({"tokens":[{"text":"Hel","is_final":true,"start_ms":0,"end_ms":120},)"
                            R"({"text":"lo","is_final":false}]})"),
        WebSocketStep::binary(R"({"tokens":[{"text":"lo","is_final":true,"start_ms":120,"end_ms":300}]})"),
        WebSocketStep::text(R"({"tokens":[],"finished":true})"),
    });
    std::vector<std::uint8_t> pcm(10000);
    for (std::size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = static_cast<std::uint8_t>(i * 7);

    auto tokens = transcriber().transcribe(pcm, 16000, "en");

    EXPECT_EQ(tokens, (std::vector<SonioxToken> { { "Hel", 0, 120 }, { "lo", 120, 300 } }));
    ASSERT_TRUE(server.waitForEnd(0));
    auto messages = server.messages(0);
    ASSERT_EQ(messages.size(), 5u);
    auto config = Support::Json::parse(messages[0].data).value();
    EXPECT_EQ(messages[0].kind, WebSocketMessage::Kind::text);
    EXPECT_EQ(config["api_key"], "soniox-key");
    EXPECT_EQ(config["model"], "stt-async-preview");
    EXPECT_EQ(config["sample_rate"], 16000);
    EXPECT_EQ(config["language_hints"], Support::Json::json::array({ "en" }));
    EXPECT_EQ(config["max_non_final_tokens_duration_ms"], 500);
    std::string sent;
    std::vector<std::size_t> sizes;
    for (std::size_t i = 1; i < 4; ++i) {
        EXPECT_EQ(messages[i].kind, WebSocketMessage::Kind::binary);
        sizes.push_back(messages[i].data.size());
        sent += messages[i].data;
    }
    EXPECT_EQ(sizes, (std::vector<std::size_t> { 3840, 3840, 2320 }));
    EXPECT_EQ(sent, std::string(pcm.begin(), pcm.end()));
    EXPECT_TRUE(isEndOfAudio(messages[4]));
    EXPECT_FALSE(server.upgrades().at(0).headers.value("Authorization").has_value()) << "the key goes in the config";
    auto close = server.clientClose(0);
    ASSERT_TRUE(close.has_value());
    EXPECT_EQ(close->first, 1000);
}

TEST_F(SonioxTranscriberTest, FailsWithTheServersErrorMessage)
{
    answerEndOfAudio(
        { WebSocketStep::text(R"({"tokens":[{"text":"x","is_final":true}],"error_message":"Invalid API key."})") });
    try {
        transcriber().transcribe(std::vector<std::uint8_t>(320), 16000, std::nullopt);
        FAIL() << "expected an error";
    } catch (const VoiceTransportError& error) {
        EXPECT_EQ(error, VoiceTransportError::network("soniox: Invalid API key."));
    }
}

TEST_F(SonioxTranscriberTest, ASocketClosedBeforeFinishedKeepsTheFinalsItHad)
{
    answerEndOfAudio({
        WebSocketStep::text(R"({"tokens":[{"text":"Bye","is_final":true,"start_ms":10,"end_ms":90}]})"),
        WebSocketStep::close(1000),
    });
    EXPECT_EQ(transcriber().transcribe(std::vector<std::uint8_t>(640), 16000, std::nullopt),
        (std::vector<SonioxToken> { { "Bye", 10, 90 } }));
}

TEST_F(SonioxTranscriberTest, ASocketClosedBeforeFinishedWithoutFinalsFails)
{
    answerEndOfAudio(
        { WebSocketStep::text(R"({"tokens":[{"text":"partial","is_final":false}]})"), WebSocketStep::drop() });
    try {
        transcriber().transcribe(std::vector<std::uint8_t>(640), 16000, std::nullopt);
        FAIL() << "expected an error";
    } catch (const VoiceTransportError& error) {
        EXPECT_EQ(error.kind(), VoiceTransportError::Kind::network);
        EXPECT_EQ(error.message().rfind("soniox ws closed: ", 0), 0u) << error.message();
    }
}

TEST_F(SonioxTranscriberTest, OpensNothingWithoutAKeyWithoutAudioOrOverAnInsecureAddress)
{
    answerEndOfAudio({});
    EXPECT_THROW(
        transcriber(std::nullopt).transcribe(std::vector<std::uint8_t>(320), 16000, std::nullopt), VoiceTransportError);
    EXPECT_TRUE(transcriber().transcribe({}, 16000, "en").empty());
    SonioxTranscriber insecure(std::make_shared<StaticKeyProvider>("soniox-key"),
        Support::Url::parse("ws://stt.example.com/transcribe-websocket").value(), "m");
    try {
        insecure.transcribe(std::vector<std::uint8_t>(320), 16000, std::nullopt);
        FAIL() << "expected an error";
    } catch (const VoiceTransportError& error) {
        EXPECT_EQ(error.kind(), VoiceTransportError::Kind::notConfigured);
    }
    EXPECT_EQ(server.connectionCount(), 0u);
}

} // namespace

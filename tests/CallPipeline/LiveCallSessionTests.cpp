#include <gtest/gtest.h>

#include <cmath>
#include <future>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "CallCapture/CallCaptureTestSupport.h"
#include "CallCapture/CallRecorder.h"
#include "CallCapture/FakeSystemAudioTap.h"
#include "CallPipeline/LiveCallSession.h"
#include "CallPipeline/LiveInsightsEngine.h"
#include "CallPipeline/SessionExport.h"
#include "CallPipeline/SinglePromptChat.h"
#include "InsightsTestSupport.h"
#include "Support/Clock.h"
#include "Support/Executor.h"
#include "Support/LocalWebSocketServer.h"
#include "Support/Log.h"
#include "TestSupport/FakeSpeechApi.h"
#include "TestSupport/ScratchFolder.h"
#include "VoiceClient/LiveOpenAITranscriber.h"
#include "VoiceClient/LiveSonioxTranscriber.h"
#include "VoiceClient/ObservedSocketFactory.h"

using CallPipeline::CallSpeaker;
using CallPipeline::LiveCallSession;
using CallPipeline::LiveTranscript;
using CallPipelineTests::WaitableMainQueue;
using TestPeers::LocalWebSocketServer;
using TestPeers::WebSocketStep;
using namespace std::chrono_literals;

namespace {

enum class Protocol { realtime, soniox };

class KeyOnlyAuth final : public VoiceClient::RealtimeAuthProviding {
public:
    std::optional<std::string> directKey() override { return "sk-live-call"; }
    std::optional<std::string> transcriptionToken(std::stop_token) override { return std::nullopt; }
    std::optional<VoiceClient::RealtimeMint> mint(VoiceClient::RealtimeMintPurpose, std::stop_token) override
    {
        return std::nullopt;
    }
    std::optional<VoiceClient::RealtimeMint> mint(
        VoiceClient::RealtimeMintPurpose, const VoiceClient::RealtimeMintScope&, std::stop_token) override
    {
        return std::nullopt;
    }
    bool canMint() const override { return false; }
    void willReconnect() override { }
};

// 100 ms of a tone at 16 kHz, PCM16 little-endian.
CaptureKit::Bytes tone(double frequency)
{
    CaptureKit::Bytes bytes;
    for (int i = 0; i < 1600; ++i) {
        auto value = static_cast<std::int16_t>(6000 * std::sin(2 * std::numbers::pi * frequency * i / 16000));
        bytes.push_back(static_cast<std::uint8_t>(value & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
    }
    return bytes;
}

// One side of the call: its own scripted peer and the transcriber the factory made for it.
struct Side {
    LocalWebSocketServer server;
    std::shared_ptr<VoiceClient::LiveCallTranscribing> transcriber;
    std::shared_ptr<Support::SerialQueue> queue;
    int item = 0;
};

class LiveCallSessionTest : public ::testing::TestWithParam<Protocol> {
protected:
    void SetUp() override
    {
        for (Side* side : { &you, &them }) {
            if (GetParam() == Protocol::realtime)
                side->server.onConnect({ WebSocketStep::text(R"({"type":"session.created"})") });
            side->server.start();
        }
        session = std::make_unique<LiveCallSession>([this] { return make(); }, mainQueue, executor);
        recorder = std::make_unique<CallCapture::CallRecorder>(
            mic, tap, scratch.path(), session->micSink(), session->themSink());
    }

    std::shared_ptr<VoiceClient::LiveCallTranscribing> make()
    {
        Side& side = made++ == 0 ? you : them;
        if (GetParam() == Protocol::realtime) {
            auto transcriber = VoiceClient::LiveOpenAITranscriber::create(std::make_shared<KeyOnlyAuth>(),
                side.server.url("/v1/realtime?intent=transcription"), 4s, {},
                { .sockets = sockets.factory(),
                    .clock = clock,
                    .executor = std::make_shared<Support::InlineExecutor>(),
                    .stripEcho = {} });
            side.queue = transcriber->queue();
            side.transcriber = transcriber;
        } else {
            auto transcriber = VoiceClient::LiveSonioxTranscriber::create(
                std::make_shared<VoiceClient::StaticKeyProvider>("soniox-key"),
                side.server.url("/transcribe-websocket"), "stt-rt-preview", 4s,
                { .sockets = sockets.factory(), .clock = clock });
            side.queue = transcriber->queue();
            side.transcriber = transcriber;
        }
        return side.transcriber;
    }

    // Starts the session and the recorder, and waits until both sides are ready for audio.
    void startCall()
    {
        session->start("en", 16000);
        recorder->start("call-1");
        for (Side* side : { &you, &them }) {
            ASSERT_TRUE(side->server.waitForMessages(0, 1));
        }
        if (GetParam() == Protocol::realtime) {
            ASSERT_TRUE(sockets.waitForMessages(2)); // both session.created
        }
        you.queue->sync([] {});
        them.queue->sync([] {});
    }

    // Plays `chunks` of 100 ms on a side and waits until its peer has them all.
    void play(Side& side, int chunks)
    {
        std::size_t before = side.server.messages(0).size();
        for (int i = 0; i < chunks; ++i) {
            if (&side == &you)
                mic->emit(tone(220));
            else
                tap->emit(tone(330));
        }
        ASSERT_TRUE(side.server.waitForMessages(0, before + static_cast<std::size_t>(chunks)));
    }

    // The peer of `side` reports a final text (at `startMs`–`endMs` on Soniox's clock; on the
    // realtime socket the times are where its audio stands), then, when given, interim text.
    void peerSays(
        Side& side, const std::string& text, std::int64_t startMs, std::int64_t endMs, const std::string& interim = "")
    {
        std::vector<std::string> messages;
        if (GetParam() == Protocol::realtime) {
            // The realtime transcriber puts the space between finals itself.
            std::string trimmed = text.substr(text.find_first_not_of(' '));
            std::string item = fmt::format("item{}", side.item++);
            messages.push_back(fmt::format(R"({{"type":"input_audio_buffer.speech_started","item_id":"{}"}})", item));
            messages.push_back(fmt::format(
                R"({{"type":"conversation.item.input_audio_transcription.completed","item_id":"{}","transcript":"{}"}})",
                item, trimmed));
            if (!interim.empty())
                messages.push_back(fmt::format(
                    R"({{"type":"conversation.item.input_audio_transcription.delta","item_id":"next{}","delta":"{}"}})",
                    side.item, interim));
        } else {
            std::string tokens
                = fmt::format(R"({{"text":"{}","is_final":true,"start_ms":{},"end_ms":{}}})", text, startMs, endMs);
            if (!interim.empty())
                tokens += fmt::format(R"(,{{"text":"{}","is_final":false}})", interim);
            messages.push_back(fmt::format(R"({{"tokens":[{}]}})", tokens));
        }
        peerSends(side, messages);
    }

    void peerSends(Side& side, const std::vector<std::string>& messages)
    {
        std::size_t before = sockets.messageCount();
        std::vector<WebSocketStep> steps;
        for (const auto& message : messages)
            steps.push_back(WebSocketStep::text(message));
        side.server.send(0, steps);
        ASSERT_TRUE(sockets.waitForMessages(before + messages.size()));
        side.queue->sync([] {});
    }

    std::vector<std::pair<CallSpeaker, std::string>> spoken() const
    {
        std::vector<std::pair<CallSpeaker, std::string>> result;
        for (const auto& line : session->transcript()->lines())
            result.emplace_back(line.speaker, line.isMarker ? "marker" : line.text);
        return result;
    }

    Support::Log::Capture log;
    Side you;
    Side them;
    int made = 0;
    std::shared_ptr<Support::ManualClock> clock = std::make_shared<Support::ManualClock>();
    VoiceClientTests::ObservedSocketFactory sockets;
    std::shared_ptr<WaitableMainQueue> mainQueue = std::make_shared<WaitableMainQueue>();
    std::shared_ptr<Support::Executor> executor = std::make_shared<Support::ThreadPoolExecutor>(4);
    TestSupport::ScratchFolder scratch { "live-call" };
    std::shared_ptr<CallCaptureTests::ScriptedMic> mic = std::make_shared<CallCaptureTests::ScriptedMic>();
    std::shared_ptr<CallCapture::FakeSystemAudioTap> tap = std::make_shared<CallCapture::FakeSystemAudioTap>();
    std::unique_ptr<LiveCallSession> session;
    std::unique_ptr<CallCapture::CallRecorder> recorder;
};

TEST_P(LiveCallSessionTest, TranscribesBothSidesOfARecordedCallIntoOneTranscript)
{
    VoiceClientTests::TransportRig chat;
    auto engine = CallPipeline::LiveInsightsEngine::create(
        session->transcript(),
        [transport = chat.transport](const std::string& prompt, std::stop_token stop) {
            return CallPipeline::singlePromptChat(*transport, prompt, stop);
        },
        clock, mainQueue, executor);

    startCall();
    EXPECT_EQ(made, 2);
    play(you, 10);
    play(them, 10);
    peerSays(you, "Hello there, how are you doing today.", 100, 900);
    peerSays(them, " I am fine thanks, and you?", 1000, 1800, " and then");
    peerSays(you, " Great to hear that, really.", 3000, 3600);

    // A pause: what the microphone hears meanwhile reaches neither track nor transcriber, and the
    // call road marks it when the call resumes.
    recorder->setPaused(true);
    mic->emit(tone(440));
    recorder->setPaused(false);
    mainQueue->drain();
    session->transcript()->appendMarker(LiveTranscript::pauseMarkerText(4, 9));

    // The other side's peer drops its socket: its side stays as it was, ours goes on.
    std::size_t closes = sockets.closeCount();
    them.server.send(0, { WebSocketStep::drop() });
    ASSERT_TRUE(sockets.waitForCloses(closes + 1));
    them.queue->sync([] {});
    tap->emit(tone(330));
    play(you, 5);
    peerSays(you, " After the break we carry on.", 4000, 4800);

    // Finishing waits for the slower side: ours, whose peer answers only when told to.
    std::vector<std::string> finishedWith;
    std::size_t sent = you.server.messages(0).size();
    auto finished = std::async(std::launch::async, [&] {
        session->finish([&] {
            session->transcript()->foldInterimIntoLastLine();
            finishedWith.push_back(session->transcript()->formattedText());
        });
    });
    ASSERT_TRUE(you.server.waitForMessages(0, sent + 1));
    EXPECT_EQ(finished.wait_for(0s), std::future_status::timeout);
    if (GetParam() == Protocol::realtime) {
        peerSends(you, { R"({"type":"input_audio_buffer.committed","item_id":"last"})" });
        EXPECT_EQ(finished.wait_for(0s), std::future_status::timeout) << "the committed item is not final yet";
        peerSends(you,
            { R"({"type":"conversation.item.input_audio_transcription.delta","item_id":"tail","delta":"and one more"})",
                R"({"type":"conversation.item.input_audio_transcription.completed","item_id":"last","transcript":"Last words here"})" });
    } else {
        peerSends(you,
            { R"({"tokens":[{"text":" Last words here","is_final":true,"start_ms":5000,"end_ms":5600},)"
              R"({"text":" and one more","is_final":false}],"finished":true})" });
    }
    finished.get();
    mainQueue->drain();
    recorder->stop();

    using S = CallSpeaker;
    const std::string theirs
        = GetParam() == Protocol::realtime ? "I am fine thanks, and you?" : " I am fine thanks, and you?";
    EXPECT_EQ(spoken(),
        (std::vector<std::pair<S, std::string>> { { S::you, "Hello there, how are you doing today." },
            { S::them, theirs }, { S::you, " Great to hear that, really." }, { S::you, "marker" },
            { S::you, " After the break we carry on. Last words here and one more" } }));
    EXPECT_EQ(session->transcript()->interimThem(), " and then") << "a lost side keeps what it had";
    EXPECT_EQ(session->transcript()->finalWordCount(), 7 + 6 + 5 + 6 + 6);
    ASSERT_EQ(finishedWith.size(), 1u);
    EXPECT_EQ(finishedWith[0], session->transcript()->formattedText()) << "the continuation ran after every report";
    if (GetParam() == Protocol::soniox) {
        EXPECT_EQ(session->transcript()->lastFinalMs(), 5000);
        EXPECT_EQ(finishedWith[0],
            "[00:00] You: Hello there, how are you doing today.\n"
            "[00:01] Them: I am fine thanks, and you?\n"
            "[00:03] You: Great to hear that, really.\n"
            "[paused 0:04\u20130:09]\n"
            "[00:04] You: After the break we carry on. Last words here and one more");
        using Track = ChannelsKit::RecordingSegment::Track;
        const double start = 1'765'000'000'000.0;
        EXPECT_EQ(CallPipeline::SessionExport::segments(*session->transcript(), start),
            (std::vector<ChannelsKit::RecordingSegment> {
                { start + 100, start + 900, Track::self_, "Hello there, how are you doing today." },
                { start + 1000, start + 1800, Track::far, " I am fine thanks, and you?" },
                { start + 3000, start + 3600, Track::self_, " Great to hear that, really." },
                { start + 9000, start + 10600, Track::self_,
                    " After the break we carry on. Last words here and one more" } }))
            << "what follows the pause is shifted by its five seconds";
    } else {
        // The realtime socket stamps finals where the side's audio stood: 1 s, then 1.5 s.
        EXPECT_EQ(session->transcript()->lines()[0].startMs, 1000);
        EXPECT_EQ(session->transcript()->lines()[1].startMs, 1000);
        EXPECT_EQ(session->transcript()->lastFinalMs(), 1500);
    }

    // The insights engine on this transcript asks the chat API and publishes what it answered.
    chat.api.enqueue(VoiceClientTests::FakeSpeechApi::chatCompletion(
        "## context\n- A catch-up call\n## next_steps\n- Carry on after the break @00:04\nOPEN_QUESTION: yes"));
    std::size_t posts = mainQueue->posted();
    engine->runNow();
    ASSERT_TRUE(mainQueue->waitForPosts(posts + 1));
    mainQueue->drain();
    EXPECT_EQ(engine->note().value(),
        CallPipeline::LiveNote::parse(
            "## context\n- A catch-up call\n## next_steps\n- Carry on after the break @00:04"));
    EXPECT_TRUE(engine->openQuestion().value());
    EXPECT_EQ(engine->openQuestionToken(), 1);
    auto body = chat.api.onlyJsonBody();
    ASSERT_EQ(body["messages"].size(), 1u);
    EXPECT_EQ(body["messages"][0]["role"], "user");
    EXPECT_FALSE(body.contains("tools"));

    for (const auto& line : log.lines()) {
        EXPECT_EQ(line.find("Hello there"), std::string::npos) << line;
        EXPECT_EQ(line.find("carry on"), std::string::npos) << line;
        EXPECT_EQ(line.find("catch-up"), std::string::npos) << line;
    }
}

TEST_P(LiveCallSessionTest, LandsReportsThatArriveAfterStopEvenWithoutTheSession)
{
    startCall();
    play(them, 3);
    peerSays(them, " Are you still there?", 200, 900);
    session->stop();
    auto transcript = session->transcript();
    session.reset();
    mainQueue->drain();
    ASSERT_EQ(transcript->lines().size(), 1u);
    EXPECT_EQ(transcript->lines()[0].speaker, CallSpeaker::them);
    EXPECT_EQ(transcript->formattedText(), "[00:00] Them: Are you still there?");
}

INSTANTIATE_TEST_SUITE_P(Protocols, LiveCallSessionTest, ::testing::Values(Protocol::realtime, Protocol::soniox),
    [](const auto& info) { return info.param == Protocol::realtime ? "Realtime" : "Soniox"; });

} // namespace

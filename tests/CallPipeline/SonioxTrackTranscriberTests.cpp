#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "CallPipeline/SonioxTrackTranscriber.h"
#include "CallPipeline/TranscriptWeaver.h"
#include "PCMFixtures.h"
#include "Support/Json.h"
#include "Support/LocalWebSocketServer.h"
#include "Support/Log.h"
#include "TestSupport/ScratchFolder.h"
#include "VoiceClient/ObservedSocketFactory.h"

using CallPipeline::SonioxTrackTranscriber;
using CallPipeline::SpokenSegment;
using CallPipeline::VoicedSpan;
using TestPeers::LocalWebSocketServer;
using TestPeers::WebSocketStep;
using VoiceClient::SonioxToken;

namespace {

struct ChunkCase {
    std::string name;
    std::vector<VoicedSpan> spans;
    double mergeGap;
    double maxChunk;
    std::vector<VoicedSpan> chunks;
};

class SonioxChunkPlanTest : public ::testing::TestWithParam<ChunkCase> { };

TEST_P(SonioxChunkPlanTest, JoinsSpansIntoChunksWithinTheGapAndLengthLimits)
{
    const auto& row = GetParam();
    EXPECT_EQ(SonioxTrackTranscriber::chunks(row.spans, row.mergeGap, row.maxChunk), row.chunks);
}

INSTANTIATE_TEST_SUITE_P(Rows, SonioxChunkPlanTest,
    ::testing::Values(ChunkCase { "Joined", { { 0, 5 }, { 5.5, 20 }, { 40, 50 } }, 2, 30, { { 0, 20 }, { 40, 50 } } },
        ChunkCase { "TooLong", { { 0, 5 }, { 5.5, 20 }, { 40, 50 } }, 2, 15, { { 0, 5 }, { 5.5, 20 }, { 40, 50 } } },
        ChunkCase { "GapAndLengthExactlyAtTheLimits", { { 0, 5 }, { 7, 10 } }, 2, 10, { { 0, 10 } } },
        ChunkCase { "OneLongSpanStaysWhole", { { 0, 700 } }, 2, 30, { { 0, 700 } } },
        ChunkCase { "None", {}, 2, 30, {} }),
    [](const auto& info) { return info.param.name; });

struct SegmentCase {
    std::string name;
    std::vector<SonioxToken> tokens;
    std::vector<SpokenSegment> segments;
};

class SonioxSegmentTest : public ::testing::TestWithParam<SegmentCase> { };

TEST_P(SonioxSegmentTest, JoinsTokensIntoSegmentsAcrossShortPauses)
{
    EXPECT_EQ(SonioxTrackTranscriber::segments(GetParam().tokens, 300), GetParam().segments);
}

INSTANTIATE_TEST_SUITE_P(Rows, SonioxSegmentTest,
    ::testing::Values(
        SegmentCase { "SplitAtALongPause", { { " Hel", 0, 100 }, { "lo", 100, 200 }, { " world", 600, 800 } },
            { { 0, 0.2, "Hello" }, { 0.6, 0.8, "world" } } },
        SegmentCase { "PauseExactlyAtTheLimitJoins", { { "a", 0, 100 }, { "b", 400, 500 } }, { { 0, 0.5, "ab" } } },
        SegmentCase {
            "OverlapJoinsAndTheLastTokenEnds", { { " a", 0, 900 }, { " b", 500, 600 } }, { { 0, 0.6, "a b" } } },
        SegmentCase { "BlankSegmentsDropped", { { "  ", 0, 100 }, { " x", 1000, 1100 } }, { { 1.0, 1.1, "x" } } },
        SegmentCase { "None", {}, {} }),
    [](const auto& info) { return info.param.name; });

// A fallback that records its calls and answers with fixed segments.
class FakeFallback final : public CallPipeline::CallTrackTranscribing {
public:
    std::vector<SpokenSegment> transcribe(const std::filesystem::path& track, const AppCore::RoutingSignals& signals,
        const Progress&, std::stop_token) override
    {
        std::lock_guard lock(mutex);
        calls.push_back({ track, signals.languageHint });
        return { { 1.0, 2.0, "from the fallback" } };
    }
    std::mutex mutex;
    std::vector<std::pair<std::filesystem::path, std::optional<std::string>>> calls;
};

// A WAV file: the 44-byte header with the rate at offset 24, then the samples.
std::filesystem::path writeWAV(const std::filesystem::path& file, const std::vector<std::uint8_t>& samples)
{
    std::vector<std::uint8_t> header(44, 0);
    std::uint32_t rate = 16000;
    for (int i = 0; i < 4; ++i)
        header[24 + i] = static_cast<std::uint8_t>(rate >> (8 * i));
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(header.data()), static_cast<std::streamsize>(header.size()));
    out.write(reinterpret_cast<const char*>(samples.data()), static_cast<std::streamsize>(samples.size()));
    return file;
}

class SonioxTrackTranscriberTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        server.onMessage([this](const Support::WebSocketMessage& message) {
            if (message.kind != Support::WebSocketMessage::Kind::text || !message.data.empty())
                return std::vector<WebSocketStep> {};
            // The end of audio: every chunk says two words, 100 ms into its audio.
            int chunk = answered++;
            if (failChunk && chunk == *failChunk)
                return std::vector { WebSocketStep::text(R"({"error_message":"chunk refused"})") };
            return std::vector { WebSocketStep::text(
                R"({"tokens":[{"text":" Hello","is_final":true,"start_ms":100,"end_ms":300},)"
                R"({"text":" there","is_final":true,"start_ms":350,"end_ms":600}],"finished":true})") };
        });
        server.start();
    }

    SonioxTrackTranscriber make()
    {
        // Counts the sockets open at once, as the peer sees them made and closed.
        Support::WebSocketFactory counting = [this, inner = sockets.factory()](
                                                 const Support::WebSocketRequest& request) {
            int now = ++open;
            int seen = maxOpen.load();
            while (now > seen && !maxOpen.compare_exchange_weak(seen, now)) { }
            auto socket = inner(request);
            return std::shared_ptr<Support::WebSocket>(socket.get(), [this, socket](Support::WebSocket*) { --open; });
        };
        VoiceClient::SonioxTranscriber soniox(std::make_shared<VoiceClient::StaticKeyProvider>("soniox-key"),
            server.url("/transcribe-websocket"), "stt-async-preview", std::nullopt, counting);
        return SonioxTrackTranscriber(soniox, fallback, 2.0, 30.0, 300, executor);
    }

    // Six voiced stretches far apart: six chunks.
    std::filesystem::path sixChunkTrack(const std::string& name, std::size_t shiftFrames)
    {
        std::vector<std::pair<std::size_t, std::size_t>> loud;
        for (std::size_t i = 0; i < 6; ++i)
            loud.push_back({ shiftFrames + i * 200, shiftFrames + i * 200 + 30 });
        return writeWAV(scratch.path() / name, CallPipelineTests::framedTrack(1400, loud));
    }

    AppCore::RoutingSignals signals() const
    {
        AppCore::RoutingSignals made;
        made.languageHint = "pt";
        return made;
    }

    Support::Log::Capture log;
    TestSupport::ScratchFolder scratch { "soniox-track" };
    LocalWebSocketServer server;
    VoiceClientTests::ObservedSocketFactory sockets;
    std::atomic<int> answered = 0;
    std::optional<int> failChunk;
    std::atomic<int> open = 0;
    std::atomic<int> maxOpen = 0;
    std::shared_ptr<FakeFallback> fallback = std::make_shared<FakeFallback>();
    std::shared_ptr<Support::Executor> executor = std::make_shared<Support::ThreadPoolExecutor>(8);
};

TEST_F(SonioxTrackTranscriberTest, TranscribesBothTracksFourChunksAtATimeAndWeavesThem)
{
    auto transcriber = make();
    std::vector<std::pair<int, int>> progress;
    auto you = transcriber.transcribe(sixChunkTrack("mic.wav", 0), signals(),
        [&](int done, int total) {
            progress.push_back({ done, total });
        },
        {});
    auto them = transcriber.transcribe(sixChunkTrack("system.wav", 100), signals(), {}, {});

    EXPECT_LE(maxOpen.load(), 4);
    EXPECT_EQ(server.connectionCount(), 12u);
    EXPECT_TRUE(fallback->calls.empty());
    ASSERT_EQ(you.size(), 6u);
    // The first chunk starts 0.25 s before its voiced frames: the margin, cut at the track's start.
    EXPECT_EQ(you[0], (SpokenSegment { 0.1, 0.6, "Hello there" }));
    EXPECT_EQ(progress.back(), (std::pair { 6, 6 }));
    EXPECT_EQ(progress.size(), 7u);
    auto config = Support::Json::parse(server.messages(0).at(0).data).value();
    EXPECT_EQ(config["language_hints"], Support::Json::json::array({ "pt" }));

    std::string woven = CallPipeline::TranscriptWeaver::weave(you, them);
    EXPECT_EQ(
        woven.substr(0, woven.find('\n', woven.find('\n') + 1)), "[00:00] You: Hello there\n[00:02] Them: Hello there");
    EXPECT_TRUE(log.contains("Corvelle call STT: soniox ok (6 chunks, 12 tokens -> 6 segments)"));
    EXPECT_FALSE(log.contains("Hello"));
}

TEST_F(SonioxTrackTranscriberTest, SendsTheWholeTrackToTheFallbackWhenAChunkFails)
{
    failChunk = 2;
    auto transcriber = make();
    auto track = sixChunkTrack("mic.wav", 0);
    auto result = transcriber.transcribe(track, signals(), {}, {});
    EXPECT_EQ(result, (std::vector<SpokenSegment> { { 1.0, 2.0, "from the fallback" } }));
    ASSERT_EQ(fallback->calls.size(), 1u);
    EXPECT_EQ(fallback->calls[0].first, track);
    EXPECT_EQ(fallback->calls[0].second, "pt");
    EXPECT_EQ(log.count("Corvelle call STT: soniox FAILED (soniox: chunk refused) -> openai per-span fallback"), 1u);
    EXPECT_FALSE(log.contains("soniox ok"));
}

TEST_F(SonioxTrackTranscriberTest, ThrowsForAnUnreadableTrackAndGivesNothingForASilentOne)
{
    auto transcriber = make();
    EXPECT_THROW(
        transcriber.transcribe(scratch.path() / "missing.wav", signals(), {}, {}), CallPipeline::TrackReadError);
    EXPECT_TRUE(transcriber.transcribe(writeWAV(scratch.path() / "header.wav", {}), signals(), {}, {}).empty());
    EXPECT_TRUE(transcriber
                    .transcribe(writeWAV(scratch.path() / "silent.wav", CallPipelineTests::framedTrack(400, {})),
                        signals(), {}, {})
                    .empty());
    EXPECT_EQ(server.connectionCount(), 0u);
    EXPECT_TRUE(fallback->calls.empty());
}

} // namespace

// The fake speech service's live transcription, against the program's own live transcriber over
// a real socket: each side's voiced span is answered with the words of the utterance of its
// length, whichever side connects first.
#include <cmath>
#include <mutex>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "CorvelleApp/FakeSpeechService.h"
#include "Platform/DesktopTestTools.h"
#include "VoiceClient/LiveOpenAITranscriber.h"

namespace {

using CorvelleAppTests::FakeSpeechService;

class FakeSpeechLiveKey final : public VoiceClient::RealtimeAuthProviding {
public:
    std::optional<std::string> directKey() override { return "test-key"; }
    std::optional<std::string> transcriptionToken(std::stop_token) override { return "test-key"; }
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

// `seconds` of a tone (or of silence at amplitude 0), 16 kHz mono PCM16.
std::vector<std::uint8_t> fakeSpeechLiveSound(double seconds, double amplitude)
{
    std::vector<std::uint8_t> bytes;
    const auto count = static_cast<int>(seconds * 16000);
    for (int i = 0; i < count; ++i) {
        const auto value = static_cast<std::int16_t>(amplitude * std::sin(2 * std::numbers::pi * 220.0 * i / 16000));
        bytes.push_back(static_cast<std::uint8_t>(value & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
    }
    return bytes;
}

std::vector<std::uint8_t> joined(std::initializer_list<std::vector<std::uint8_t>> pieces)
{
    std::vector<std::uint8_t> all;
    for (const auto& piece : pieces) {
        all.insert(all.end(), piece.begin(), piece.end());
    }
    return all;
}

// One side: its transcriber and the finals it delivered.
struct FakeSpeechLiveSide {
    std::shared_ptr<VoiceClient::LiveOpenAITranscriber> transcriber;
    std::mutex mutex;
    std::vector<std::string> finals;

    std::vector<std::string> heard()
    {
        std::lock_guard lock(mutex);
        return finals;
    }
};

void attach(FakeSpeechLiveSide& side, const FakeSpeechService& api)
{
    side.transcriber = VoiceClient::LiveOpenAITranscriber::create(std::make_shared<FakeSpeechLiveKey>(),
        api.socket().url("/v1/realtime?intent=transcription"), std::chrono::seconds(4), nullptr);
    side.transcriber->setOnFinalTokens([&side](const std::vector<VoiceClient::CallToken>& tokens) {
        std::lock_guard lock(side.mutex);
        for (const auto& token : tokens) {
            side.finals.push_back(token.text());
        }
    });
}

void feedInPieces(FakeSpeechLiveSide& side, const std::vector<std::uint8_t>& pcm)
{
    // 100 ms at a time, as the recorder hands its chunks on.
    constexpr std::size_t piece = 3200;
    for (std::size_t start = 0; start < pcm.size(); start += piece) {
        const auto size = std::min(piece, pcm.size() - start);
        side.transcriber->feed(std::span<const std::uint8_t>(pcm.data() + start, size));
    }
}

} // namespace

TEST(FakeSpeechServiceLive, AnswersEachSidesSpanWithTheUtteranceOfItsLengthWhicheverSideConnectsFirst)
{
    const std::string shortWords = "we ship on Friday";
    const std::string longWords = "that works for us and we will tell the customers on Monday";
    const auto shortSpeech = fakeSpeechLiveSound(1.2, 8000);
    const auto longSpeech = fakeSpeechLiveSound(2.4, 8000);
    for (const bool themFirst : { false, true }) {
        FakeSpeechService api(FakeSpeechService::Realtime::speaks);
        api.speakLive({ { shortWords, joined({ fakeSpeechLiveSound(0.5, 0), shortSpeech }) },
            { longWords, joined({ longSpeech, fakeSpeechLiveSound(0.3, 0) }) } });
        FakeSpeechLiveSide you;
        FakeSpeechLiveSide them;
        attach(you, api);
        attach(them, api);
        auto& first = themFirst ? them : you;
        auto& second = themFirst ? you : them;
        first.transcriber->start(std::nullopt, 16000);
        ASSERT_TRUE(api.socket().waitForUpgrades(1));
        second.transcriber->start(std::nullopt, 16000);
        ASSERT_TRUE(api.socket().waitForUpgrades(2));

        // The user speaks, then goes quiet long enough to end the span; the other side's span is
        // still open when the call stops, so the commit ends it.
        feedInPieces(you, joined({ fakeSpeechLiveSound(0.4, 0), shortSpeech, fakeSpeechLiveSound(1.0, 0) }));
        feedInPieces(them, joined({ fakeSpeechLiveSound(1.0, 0), longSpeech, fakeSpeechLiveSound(0.3, 0) }));
        std::thread finishYou([&] { you.transcriber->finish(); });
        std::thread finishThem([&] { them.transcriber->finish(); });
        finishYou.join();
        finishThem.join();

        EXPECT_EQ(you.heard(), std::vector<std::string> { shortWords }) << "them first: " << themFirst;
        EXPECT_EQ(them.heard(), std::vector<std::string> { longWords }) << "them first: " << themFirst;
        // Each socket began its session with "speech_started" and answered one item.
        for (std::size_t connection : { 0u, 1u }) {
            const auto answers = api.liveAnswers();
            ASSERT_TRUE(answers.contains(connection));
            EXPECT_EQ(answers.at(connection).size(), 1u);
        }
        EXPECT_EQ(api.transcriptions.load(), 0) << "nothing went to the batch transcription";
    }
}

TEST(FakeSpeechServiceLive, AnswersASessionAtItsCommitAsBeforeUntilTheTestSpeaksLive)
{
    FakeSpeechService api(FakeSpeechService::Realtime::speaks, FakeSpeechService::Take { "the whole take", "" });
    FakeSpeechLiveSide side;
    attach(side, api);
    side.transcriber->start(std::nullopt, 16000);
    ASSERT_TRUE(api.socket().waitForUpgrades(1));
    feedInPieces(side, joined({ fakeSpeechLiveSound(0.5, 0), fakeSpeechLiveSound(1.5, 8000), fakeSpeechLiveSound(1.0, 0) }));
    side.transcriber->finish();
    EXPECT_EQ(side.heard(), std::vector<std::string> { "the whole take" });
    EXPECT_TRUE(api.liveAnswers().empty());
}

// Under turn detection a take's session ends a turn by itself once the session's silence (800 ms
// for this transcriber) follows speech, with the next scripted transcript; a shorter pause keeps
// one turn going.
TEST(FakeSpeechServiceLive, EndsATurnItselfAfterTheSessionsSilenceWhenItDetectsTurns)
{
    struct Case {
        double pauseSeconds;
        std::vector<std::string> heard;
    };
    for (const auto& [pause, heard] : {
             Case { 0.4, { "first turn" } },
             Case { 1.2, { "first turn", "second turn" } },
         }) {
        FakeSpeechService api(FakeSpeechService::Realtime::speaks, FakeSpeechService::Take { "the whole take", "" });
        api.detectTurns();
        api.scriptTranscriptions({ "first turn", "second turn" });
        FakeSpeechLiveSide side;
        attach(side, api);
        side.transcriber->start(std::nullopt, 16000);
        ASSERT_TRUE(api.socket().waitForUpgrades(1));
        feedInPieces(side,
            joined({ fakeSpeechLiveSound(0.3, 0), fakeSpeechLiveSound(1.0, 8000), fakeSpeechLiveSound(pause, 0),
                fakeSpeechLiveSound(1.0, 8000), fakeSpeechLiveSound(1.2, 0) }));
        // The last turn ended in its silence, before the stream stops.
        ASSERT_TRUE(PlatformTests::waitUntil([&] { return side.heard().size() == heard.size(); }))
            << "pause " << pause;
        side.transcriber->finish();
        // The transcriber sets a turn after the first apart by a space.
        EXPECT_EQ(side.heard().size(), heard.size()) << "pause " << pause;
        EXPECT_EQ(api.liveAnswers().at(0), heard) << "pause " << pause;
        EXPECT_EQ(api.transcriptions.load(), 0) << "nothing went to the batch transcription";
    }
}

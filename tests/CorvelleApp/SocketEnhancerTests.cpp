#include "CorvelleApp/SocketEnhancer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AppCore/Mode.h"
#include "AppCore/RoutingSignals.h"
#include "Support/Clock.h"
#include "Support/Json.h"
#include "VoiceClient/RealtimeTextChannel.h"
#include "VoiceClient/RealtimeTextEnhancer.h"
#include "VoiceClient/RealtimeTextStream.h"

using CorvelleApp::SocketEnhancer;
using Support::Json::json;
using VoiceClient::RealtimeEnhanceError;

namespace {

// A text session that answers every rewrite request at once, on the sender's thread, with the
// scripted reply: the deltas and a completed response, a failed response, or a dead socket.
class ScriptedTextSession final : public VoiceClient::RealtimeTextChannel {
public:
    enum class Reply { deltas, failedResponse, socketDies };

    explicit ScriptedTextSession(std::vector<std::string> deltas, Reply reply = Reply::deltas)
        : deltas_(std::move(deltas))
        , reply_(reply)
    {
    }

    void send(std::string message) override
    {
        const auto request = json::parse(message);
        if (request["type"] != "response.create") {
            return;
        }
        instructions.push_back(request["response"]["instructions"]);
        const auto tag = request["response"]["metadata"][VoiceClient::RealtimeTextEnhancer::metadataKey];
        const std::string id = "resp_" + std::to_string(instructions.size());
        if (reply_ == Reply::socketDies) {
            onFailure_("socket closed by peer");
            return;
        }
        onMessage_(json { { "type", "response.created" },
            { "response",
                { { "id", id }, { "metadata", { { VoiceClient::RealtimeTextEnhancer::metadataKey, tag } } } } } }
                       .dump());
        for (const auto& piece : deltas_) {
            onMessage_(
                json { { "type", "response.output_text.delta" }, { "response_id", id }, { "delta", piece } }.dump());
        }
        const std::string status = reply_ == Reply::failedResponse ? "failed" : "completed";
        onMessage_(json { { "type", "response.done" }, { "response", { { "id", id }, { "status", status } } } }.dump());
    }

    void setHandlers(MessageHandler onMessage, FailureHandler onFailure) override
    {
        onMessage_ = std::move(onMessage);
        onFailure_ = std::move(onFailure);
    }

    std::vector<std::string> instructions;

private:
    std::vector<std::string> deltas_;
    Reply reply_;
    MessageHandler onMessage_;
    FailureHandler onFailure_;
};

AppCore::Mode mode(std::optional<std::string> tone)
{
    return AppCore::Mode(
        "m", "Clean", "Tidy the text.", AppCore::ModeWeight::light, std::move(tone), {}, AppCore::Mode::Scope::user);
}

AppCore::RoutingSignals signals(std::vector<std::string> vocabulary)
{
    return AppCore::RoutingSignals(
        "Clean", false, 0, 1.0, std::nullopt, false, std::nullopt, AppCore::ModeWeight::light, std::move(vocabulary));
}

struct Rig {
    // Hands out the given sessions in order, then none.
    std::vector<std::shared_ptr<ScriptedTextSession>> sessions;
    int asked = 0;
    SocketEnhancer enhancer { [this]() -> std::shared_ptr<VoiceClient::RealtimeTextChannel> {
                                 ++asked;
                                 if (static_cast<std::size_t>(asked) > sessions.size()) {
                                     return nullptr;
                                 }
                                 return sessions[asked - 1];
                             },
        std::make_shared<Support::ManualClock>() };

    std::string pieces;
    bool enhance()
    {
        return enhancer.enhance(
            "raw words", mode(std::nullopt), signals({}),
            [this](std::string_view piece) { pieces += std::string(piece) + "|"; }, std::stop_token());
    }
};

} // namespace

TEST(SocketEnhancer, WritesTheTemplateThenTheToneThenTheCanonicalSpellings)
{
    struct Case {
        std::optional<std::string> tone;
        std::vector<std::string> vocabulary;
        std::string expected;
    } cases[] = {
        { std::nullopt, {}, "Tidy the text." },
        { "", {}, "Tidy the text.\n\nTone: " },
        { "warm", {}, "Tidy the text.\n\nTone: warm" },
        { std::nullopt, { "Corvelle", "Zib" }, "Tidy the text.\n\nCanonical spellings: Corvelle, Zib." },
        { "dry", { "Qt" }, "Tidy the text.\n\nTone: dry\n\nCanonical spellings: Qt." },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SocketEnhancer::enhanceInstructions(mode(c.tone), signals(c.vocabulary)), c.expected);
    }
}

TEST(SocketEnhancer, RelaysTheDeltasInOrderAndKeepsTheEnhancerForTheNextTake)
{
    Rig rig;
    auto session = std::make_shared<ScriptedTextSession>(std::vector<std::string> { "Raw", " words", "." });
    rig.sessions = { session };
    ASSERT_TRUE(rig.enhance());
    EXPECT_EQ(rig.pieces, "Raw| words|.|");
    const auto first = rig.enhancer.current();
    ASSERT_NE(first, nullptr);

    rig.pieces.clear();
    ASSERT_TRUE(rig.enhance());
    EXPECT_EQ(rig.pieces, "Raw| words|.|");
    EXPECT_EQ(rig.asked, 1);
    EXPECT_EQ(rig.enhancer.current(), first);
    EXPECT_EQ(session->instructions, (std::vector<std::string> { "Tidy the text.", "Tidy the text." }));
}

TEST(SocketEnhancer, AnswersNoStreamWhileThePoolHasNoTextSession)
{
    Rig rig;
    EXPECT_FALSE(rig.enhance());
    EXPECT_FALSE(rig.enhance());
    EXPECT_EQ(rig.asked, 2);
    EXPECT_EQ(rig.pieces, "");
    EXPECT_EQ(rig.enhancer.current(), nullptr);
}

TEST(SocketEnhancer, DropsTheEnhancerAfterASocketFailureSoTheNextTakeTakesAFreshSession)
{
    Rig rig;
    rig.sessions
        = { std::make_shared<ScriptedTextSession>(std::vector<std::string> {}, ScriptedTextSession::Reply::socketDies),
              std::make_shared<ScriptedTextSession>(std::vector<std::string> { "Fresh" }) };
    try {
        rig.enhance();
        FAIL() << "a dead socket must surface as the stream's error";
    } catch (const RealtimeEnhanceError& error) {
        EXPECT_EQ(error.kind(), RealtimeEnhanceError::Kind::socketFailed);
    }
    EXPECT_EQ(rig.enhancer.current(), nullptr);

    ASSERT_TRUE(rig.enhance());
    EXPECT_EQ(rig.asked, 2);
    EXPECT_EQ(rig.pieces, "Fresh|");
}

TEST(SocketEnhancer, KeepsTheEnhancerWhenOnlyTheResponseFailed)
{
    Rig rig;
    rig.sessions = { std::make_shared<ScriptedTextSession>(
        std::vector<std::string> { "Half" }, ScriptedTextSession::Reply::failedResponse) };
    EXPECT_THROW(rig.enhance(), RealtimeEnhanceError);
    EXPECT_NE(rig.enhancer.current(), nullptr);
    EXPECT_THROW(rig.enhance(), RealtimeEnhanceError);
    EXPECT_EQ(rig.asked, 1);
}

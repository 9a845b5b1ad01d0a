#include <gtest/gtest.h>

#include "VoiceClient/MockTransport.h"

// The suite compiles a few files to an object; this file's helpers keep their own names.
namespace MockTransportTests {

using AppCore::ModeWeight;
using VoiceClient::MockTransport;
using Kind = VoiceClient::MockTransport::OutputKind;

namespace {

AppCore::RoutingSignals signals(std::string mode, double snr, double seconds, ModeWeight weight = ModeWeight::light)
{
    return { .mode = std::move(mode), .snrEstimate = snr, .durationSeconds = seconds, .modeWeight = weight };
}

AppCore::Mode mode(std::string id, std::string template_ = "Rewrite the text.")
{
    return AppCore::Mode(
        std::move(id), "Mode", std::move(template_), ModeWeight::light, std::nullopt, {}, AppCore::Mode::Scope::user);
}

MockTransport transport(std::vector<std::string> phrases = { "a", "b", "c" })
{
    return MockTransport(std::move(phrases), std::make_shared<VoiceClient::MockChatAgent>());
}

TEST(MockTransport, TranscribesToThePhraseChosenByTheAudioSize)
{
    auto mock = transport();
    std::vector<std::uint8_t> audio(4);
    auto result = mock.transcribe(audio, signals("builtin.cleanup", 0.9, 90), {});
    EXPECT_EQ(result, (VoiceClient::TranscriptionResult { "b", "gpt-4o-mini-transcribe", 0.94, 1.5 }));

    auto noisyCall = mock.transcribe(std::vector<std::uint8_t>(3), signals("call", 0.3, 3), {});
    EXPECT_EQ(noisyCall.text, "a");
    EXPECT_EQ(noisyCall.modelUsed, "gpt-4o-transcribe-diarize"); // the role's raw value, not the wire model
    EXPECT_DOUBLE_EQ(noisyCall.confidence, 0.72);
    EXPECT_DOUBLE_EQ(noisyCall.usageMinutes, 0.1);

    EXPECT_EQ(transport({}).transcribe(audio, signals("x", 1, 1), {}).text, "");
}

TEST(MockTransport, FindsTheOutputKindByIdThenByTemplate)
{
    struct Case {
        AppCore::Mode mode;
        Kind expected;
    };
    const Case cases[] = {
        { mode("builtin.cleanup", "Write a short chat message."), Kind::plain },
        { mode("builtin.email"), Kind::email },
        { mode("builtin.slack"), Kind::chatMessage },
        { mode("builtin.commit"), Kind::commitMessage },
        { mode("builtin.prompt"), Kind::prompt },
        { mode("builtin.doc"), Kind::document },
        { mode("builtin.meeting"), Kind::meetingNotes },
        { mode("user.1", "Turn this into a READY-TO-SEND EMAIL."), Kind::email },
        { mode("user.2", "A short chat message, and a git commit message"), Kind::chatMessage },
        { mode("user.3", "Write a git commit message."), Kind::commitMessage },
        { mode("user.4", "A prompt for an AI assistant."), Kind::prompt },
        { mode("user.5", "A structured document in Markdown."), Kind::document },
        { mode("user.6", "This is a meeting transcript."), Kind::meetingNotes },
        { mode("builtin.instant", "Say it plainly."), Kind::plain },
    };
    for (const auto& c : cases)
        EXPECT_EQ(MockTransport::outputKind(c.mode), c.expected) << c.mode.id << ": " << c.mode.template_;
}

TEST(MockTransport, ShapesTextByKind)
{
    struct Case {
        std::string text;
        Kind kind;
        std::string expected;
    };
    const Case cases[] = {
        { "um we ship it", Kind::plain, "Um we ship it." },
        { "so we ship um today", Kind::plain, "So we ship today." },
        { "we like really uh ship it!", Kind::plain, "We really ship it!." },
        { "  ", Kind::plain, "" },
        { "So we ship today.", Kind::chatMessage, "we ship today" },
        { "also fine.", Kind::chatMessage, "also fine" },
        { "one two three four five six seven eight nine ten eleven twelve", Kind::commitMessage,
            "one two three four five six seven eight" },
        { "we ship", Kind::email, "Hi team,\n\nWe ship.\n\nBest,\n" },
        { "we ship", Kind::prompt,
            "Role: expert assistant.\nContext: We ship.\nTask: produce exactly what the speaker asked for, specific "
            "and unambiguous.\nConstraints: keep every stated requirement; invent nothing." },
        { "we ship", Kind::document, "# Overview\n\nWe ship.\n\n## Details\n- we ship" },
        { "we ship", Kind::meetingNotes, "## Summary\nWe ship.\n\n## Action items\n- Unassigned \u2014 we ship" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(MockTransport::shapeText(c.text, c.kind), c.expected) << c.text;

    auto mock = transport();
    auto result = mock.enhance("so we ship um today", mode("builtin.email"), signals("x", 1, 1, ModeWeight::heavy), {});
    EXPECT_EQ(result, (VoiceClient::EnhancementResult { "Hi team,\n\nSo we ship today.\n\nBest,\n", "gpt-5.4" }));
    EXPECT_EQ(mock.enhance("x", mode("builtin.cleanup"), signals("x", 1, 1, ModeWeight::heavy), {}).modelUsed,
        "gpt-5.4-nano");
}

TEST(MockTransport, AnswersTheTextJobsWithCannedResults)
{
    auto mock = transport();
    EXPECT_EQ(mock.title("", {}), "Untitled note");
    EXPECT_EQ(mock.title(" \n ", {}), "Untitled note");
    EXPECT_EQ(mock.title("hello world", {}), "Hello World");
    EXPECT_EQ(mock.title("the quick brown fox jumps over it", {}), "The Quick Brown Fox Jumps");
    EXPECT_EQ(mock.title("iPhone and \u00E9clair", {}), "IPhone And \u00C9clair");

    const std::string recap = "TL;DR\nMock call recap.\nWhat went well\n\u2014 none\nTo improve\n\u2014 none\n"
                              "Decisions\n\u2014 none\nAction items\n\u2014 none";
    EXPECT_EQ(mock.summarize("anything", {}), recap);
    EXPECT_EQ(mock.summarize("anything", signals("call", 1, 60), std::string("brief"), {}), recap);
    EXPECT_EQ(mock.polish("[00:01] You: um hi", {}), "[00:01] You: um hi");
    EXPECT_EQ(mock.enhanceNotes(" notes \n", signals("x", 1, 1), {}), " notes \n");
}

TEST(MockTransport, AnswersChatTurnsThroughItsSharedAgent)
{
    auto agent = std::make_shared<VoiceClient::MockChatAgent>();
    MockTransport mock({}, agent);
    agent->enqueue(VoiceClient::AgentTurn::content("scripted"));
    std::vector<VoiceClient::AgentMessage> messages { { VoiceClient::AgentMessage::Role::user, "hi" } };
    EXPECT_EQ(mock.agentTurn(messages, {}, {}), VoiceClient::AgentTurn::content("scripted"));
    ASSERT_EQ(agent->recordedRequests().size(), 1u);
    EXPECT_EQ(agent->recordedRequests()[0].messages, messages);
}

} // namespace

} // namespace MockTransportTests

#include <gtest/gtest.h>

#include <Support/Executor.h>
#include <Support/Log.h>
#include <VoiceClient/LiveTransport.h>

#include "TestSupport/FakeSpeechApi.h"

namespace VoiceClientTests {
namespace {

using Support::Json::json;
using VoiceClient::LiveTransport;
using VoiceClient::VoiceTransportError;
using Reply = FakeSpeechApi::Reply;
namespace Decoding = VoiceClient::DecodingMessage;

const AppCore::Mode cleanup = makeMode("builtin.cleanup", "Clean up the transcript.");
const AppCore::Mode email = makeMode("builtin.email", "Write a ready-to-send email.");

VoiceTransportError errorOf(const std::function<void()>& operation)
{
    try {
        operation();
    } catch (const VoiceTransportError& error) {
        return error;
    }
    ADD_FAILURE() << "no VoiceTransportError was thrown";
    return VoiceTransportError::network("<none>");
}

TEST(LiveTransportEnhancement, SendsTheModelAndParametersOfTheRoleChosenByModeAndWeight)
{
    struct Case {
        const AppCore::Mode* mode;
        AppCore::ModeWeight weight;
        json expected; // model, reasoning_effort, temperature
    };
    const std::vector<Case> cases {
        { &cleanup, AppCore::ModeWeight::heavy, { { "model", "gpt-4o-mini" }, { "temperature", 0.2 } } },
        { &email, AppCore::ModeWeight::light, { { "model", "gpt-4o-mini" }, { "temperature", 0.2 } } },
        { &email, AppCore::ModeWeight::raw, { { "model", "gpt-4o-mini" }, { "temperature", 0.2 } } },
        { &email, AppCore::ModeWeight::heavy, { { "model", "gpt-5-mini" }, { "reasoning_effort", "minimal" } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode->id + " " + AppCore::toString(c.weight));
        TransportRig rig;
        rig.api.enqueue(FakeSpeechApi::chatCompletion("  Done.\n"));
        const auto signals = takeSignals(c.mode->id, 1, 3, std::nullopt, c.weight);
        const auto result = rig.transport->enhance("done", *c.mode, signals, {});
        EXPECT_EQ(result, (VoiceClient::EnhancementResult { "Done.", c.expected.at("model").get<std::string>() }));

        const auto request = rig.api.onlyRequest();
        EXPECT_EQ(request.path, "/v1/chat/completions");
        EXPECT_EQ(request.headers.value("Content-Type"), "application/json");
        json expected = c.expected;
        expected["messages"] = json::array({
            { { "role", "system" }, { "content", LiveTransport::enhanceSystemPrompt(*c.mode, std::nullopt, {}) } },
            { { "role", "user" }, { "content", "done" } },
        });
        expected["max_completion_tokens"] = 768;
        // Keys compare regardless of order; "stream" is absent on the blocking path.
        EXPECT_EQ(nlohmann::json::parse(request.body), nlohmann::json::parse(expected.dump()));
    }
}

TEST(LiveTransportEnhancement, BudgetsTheOutputByTheTextsCharactersWithin768And4096)
{
    EXPECT_EQ(LiveTransport::maxCompletionTokens(std::string(40, 'a')), 768);
    EXPECT_EQ(LiveTransport::maxCompletionTokens(std::string(2000, 'a')), 2000);
    EXPECT_EQ(LiveTransport::maxCompletionTokens(std::string(5000, 'a')), 4096);
    // Characters as the user sees them: one accented letter of two code points counts once.
    std::string accented;
    for (int i = 0; i < 1000; ++i)
        accented += "e\u0301";
    EXPECT_EQ(LiveTransport::maxCompletionTokens(accented), 1000);
}

TEST(LiveTransportEnhancement, BuildsTheSystemPromptFromTemplateToneSpellingsAndRules)
{
    const auto plain = LiveTransport::enhanceSystemPrompt(email, std::nullopt, {});
    EXPECT_EQ(plain, "Write a ready-to-send email.\n\n" + LiveTransport::dictationRules(std::nullopt));
    EXPECT_EQ(plain.find("Tone:"), std::string::npos);
    EXPECT_EQ(plain.find("Canonical spellings:"), std::string::npos);

    const auto toned = makeMode("user.1", "Template.", "warm");
    EXPECT_EQ(LiveTransport::enhanceSystemPrompt(toned, "pt", { "Kubernetes", "", "voxlet" }),
        "Template.\n\nTone: warm\n\nCanonical spellings: Kubernetes, , voxlet.\n\n"
            + LiveTransport::dictationRules("pt"));

    const auto rules = LiveTransport::dictationRules(std::nullopt);
    EXPECT_EQ(rules.rfind("Dictation rules — these always apply:\n- ", 0), 0u);
    EXPECT_NE(rules.find("\n- Write the output in the language the speaker used; when they mix languages, keep the mix "
                         "exactly where they mixed.\n\nFormatting — a separate layer on top of the rules above: it "
                         "shapes how the text is LAID OUT, never what it says:\n- "),
        std::string::npos);
    EXPECT_NE(rules.find("\n\nRepair — the recognizer sometimes breaks a word"), std::string::npos);
    EXPECT_NE(rules.find("\nFinal check: every dictated formatting command was EXECUTED"), std::string::npos);
    const std::string closing
        = "Return ONLY the final text — no preamble, no explanations, no surrounding quotes or code fences.";
    EXPECT_EQ(rules.substr(rules.size() - closing.size()), closing);

    EXPECT_NE(
        LiveTransport::dictationRules("pt").find(
            "\n- Write the output in the speaker's language (declared: \"pt\"); when they mix languages, keep the "
            "mix exactly where they mixed.\n"),
        std::string::npos);
    EXPECT_EQ(LiveTransport::dictationRules(""), rules);
}

TEST(LiveTransportEnhancement, FailsABlockingReplyThatWasTruncatedOrHasNoContent)
{
    struct Case {
        Reply reply;
        std::string_view message;
    };
    const std::vector<Case> cases {
        { FakeSpeechApi::chatCompletion("Half a sent", "length"), Decoding::enhanceTruncated },
        { FakeSpeechApi::jsonReply(200, R"({"choices":[{"message":{"content":null},"finish_reason":"stop"}]})"),
            Decoding::chatContent },
        { FakeSpeechApi::jsonReply(200, R"({"choices":[]})"), Decoding::chatContent },
        { FakeSpeechApi::jsonReply(200, "<html>gateway</html>"), Decoding::chatContent },
    };
    TransportRig rig;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        rig.api.enqueue(c.reply);
        EXPECT_EQ(errorOf([&] { rig.transport->enhance("text", cleanup, takeSignals(), {}); }),
            VoiceTransportError::decoding(std::string(c.message)));
    }
}

// --- Streamed -------------------------------------------------------------------------------

struct StreamOutcome {
    std::vector<std::string> deltas;
    std::optional<std::string> text;
    std::optional<VoiceTransportError> error;
};

StreamOutcome streamWith(TransportRig& rig, Reply reply)
{
    rig.api.enqueue(std::move(reply));
    StreamOutcome outcome;
    try {
        outcome.text = rig.transport->enhanceStreaming(
            "hello", cleanup, takeSignals(), [&](std::string_view piece) { outcome.deltas.emplace_back(piece); }, {});
    } catch (const VoiceTransportError& error) {
        outcome.error = error;
    }
    return outcome;
}

TEST(LiveTransportEnhancement, StreamsEachPieceToTheCallbackInOrderAndReturnsTheTrimmedText)
{
    TransportRig rig;
    Support::Log::Capture log;
    const auto outcome = streamWith(rig,
        FakeSpeechApi::eventStream(
            { FakeSpeechApi::deltaPayload("Hel"), FakeSpeechApi::deltaPayload("lo "), "[DONE]" }));
    EXPECT_EQ(outcome.deltas, (std::vector<std::string> { "Hel", "lo " }));
    EXPECT_EQ(outcome.text, "Hello");

    const auto request = rig.api.onlyRequest();
    const auto body = nlohmann::json::parse(request.body);
    EXPECT_EQ(body["stream"], true);
    EXPECT_EQ(body["model"], "gpt-4o-mini");
    EXPECT_EQ(body["max_completion_tokens"], 768);
    EXPECT_EQ(log.lines(),
        std::vector<std::string> {
            "Corvelle enhanceStream model=gpt-4o-mini status=200 ms=0 bytes=" + std::to_string(request.body.size()) });
}

TEST(LiveTransportEnhancement, EndsAStreamByItsMarkerOrFinishReasonAndRefusesOneThatStopsShort)
{
    auto raw = [](std::vector<std::string> chunks) {
        Reply reply = FakeSpeechApi::eventStream({});
        reply.chunks = std::move(chunks);
        return reply;
    };
    const std::string hi = FakeSpeechApi::deltaPayload("Hi");
    struct Case {
        std::string name;
        Reply reply;
        std::optional<std::string> text;
        std::optional<VoiceTransportError> error;
    };
    std::vector<Case> cases;
    cases.push_back({ "marker without spaces", raw({ "data: " + hi + "\n\n", "data:[DONE]\n\n" }), "Hi", {} });
    cases.push_back(
        { "marker with spaces and tabs", raw({ "data: " + hi + "\r\n\r\n", "data: \t [DONE] \t\n" }), "Hi", {} });
    cases.push_back({ "finish reason, then the body ends",
        FakeSpeechApi::eventStream({ hi, FakeSpeechApi::finishPayload("stop") }), "Hi", {} });
    cases.push_back({ "a line split across chunks, comments and events ignored",
        raw({ ": keep-alive\nevent: chunk\ndata: " + hi.substr(0, 10), hi.substr(10) + "\n\ndata: [DO", "NE]\n\n" }),
        "Hi", {} });
    cases.push_back(
        { "the last line without a terminator", raw({ "data: " + hi + "\n\n", "data: [DONE]" }), "Hi", {} });
    cases.push_back({ "undecodable and empty chunks skipped",
        FakeSpeechApi::eventStream({ "{not json", R"({"choices":[]})", R"({"object":"x"})", hi, "[DONE]" }), "Hi",
        {} });
    cases.push_back({ "nothing generated", FakeSpeechApi::eventStream({ R"({"choices":[]})" }), "", {} });
    cases.push_back({ "text without finish reason or marker", FakeSpeechApi::eventStream({ hi }), {},
        VoiceTransportError::decoding(std::string(Decoding::streamWithoutTerminal)) });
    cases.push_back({ "cut at the token limit",
        FakeSpeechApi::eventStream({ hi, FakeSpeechApi::finishPayload("length"), "[DONE]" }), {},
        VoiceTransportError::decoding(std::string(Decoding::enhanceTruncated)) });
    cases.push_back({ "a 2xx reply that is no event stream", FakeSpeechApi::chatCompletion("Hi"), {},
        VoiceTransportError::decoding(std::string(Decoding::chatContent)) });
    cases.push_back({ "an empty 2xx reply", FakeSpeechApi::jsonReply(200, ""), {},
        VoiceTransportError::decoding(std::string(Decoding::chatContent)) });

    TransportRig rig;
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto outcome = streamWith(rig, std::move(c.reply));
        EXPECT_EQ(outcome.text, c.text);
        EXPECT_EQ(outcome.error, c.error);
    }
}

TEST(LiveTransportEnhancement, MapsAStreamsErrorStatusWithoutReadingItsBody)
{
    struct Case {
        int status;
        VoiceTransportError expected;
    };
    const std::vector<Case> cases {
        { 401, VoiceTransportError::notConfigured() },
        { 429, VoiceTransportError::quotaExceeded() },
        { 502, VoiceTransportError::network("HTTP 502") },
    };
    TransportRig rig;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        // A body that would produce a piece if it were read.
        Reply reply = FakeSpeechApi::eventStream({ FakeSpeechApi::deltaPayload("leak"), "[DONE]" });
        reply.status = c.status;
        Support::Log::Capture log;
        const auto outcome = streamWith(rig, reply);
        EXPECT_EQ(outcome.error, c.expected);
        EXPECT_TRUE(outcome.deltas.empty());
        EXPECT_EQ(log.count("Corvelle enhanceStream model=gpt-4o-mini status=" + std::to_string(c.status)), 1u);
    }
}

TEST(LiveTransportEnhancement, FailsAStreamCutInTheMiddleAfterHandingOutWhatArrived)
{
    TransportRig rig;
    Reply reply
        = FakeSpeechApi::eventStream({ FakeSpeechApi::deltaPayload("Par"), FakeSpeechApi::deltaPayload("tial") });
    reply.dropConnection = true;
    Support::Log::Capture log;
    const auto outcome = streamWith(rig, reply);
    EXPECT_EQ(outcome.deltas, (std::vector<std::string> { "Par", "tial" }));
    ASSERT_TRUE(outcome.error.has_value());
    EXPECT_EQ(outcome.error->kind(), VoiceTransportError::Kind::network);
    EXPECT_NE(outcome.error->message().rfind("HTTP ", 0), 0u) << outcome.error->message();
    EXPECT_EQ(log.count("Corvelle enhanceStream model=gpt-4o-mini status=-1"), 1u);
}

TEST(LiveTransportEnhancement, FailsAStreamThatFallsSilentForLongerThanTheTimeout)
{
    TransportRig rig({ .requestTimeout = std::chrono::milliseconds(200) });
    Reply reply = FakeSpeechApi::eventStream({ FakeSpeechApi::deltaPayload("x"), "[DONE]" });
    reply.held = true;
    const auto outcome = streamWith(rig, reply);
    EXPECT_EQ(
        outcome.error, VoiceTransportError::network(Support::HttpError::describe(Support::HttpErrorCode::timedOut)));
    rig.api.release();
}

TEST(LiveTransportEnhancement, OffersTheStreamAsASequenceOfPiecesThatEndsWithTheOutcome)
{
    TransportRig rig({ .executor = std::make_shared<Support::ThreadPoolExecutor>(2) });
    rig.api.enqueue(FakeSpeechApi::eventStream({ FakeSpeechApi::deltaPayload("One "),
        FakeSpeechApi::deltaPayload("two"), FakeSpeechApi::finishPayload("stop") }));
    rig.api.enqueue(FakeSpeechApi::jsonReply(429, ""));

    auto stream = rig.transport->enhanceStream("one two", cleanup, takeSignals());
    std::vector<std::string> pieces;
    while (auto piece = stream->next())
        pieces.push_back(*piece);
    EXPECT_EQ(pieces, (std::vector<std::string> { "One ", "two" }));

    auto failing = rig.transport->enhanceStream("one two", cleanup, takeSignals());
    EXPECT_EQ(errorOf([&] { failing->next(); }), VoiceTransportError::quotaExceeded());
}

} // namespace
} // namespace VoiceClientTests

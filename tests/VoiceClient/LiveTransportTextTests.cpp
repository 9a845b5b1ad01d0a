#include <gtest/gtest.h>

#include <Support/Log.h>
#include <VoiceClient/LiveTransport.h>

#include "TestSupport/FakeSpeechApi.h"

namespace VoiceClientTests {
namespace {

using Support::Json::json;
using VoiceClient::LiveTransport;
using VoiceClient::VoiceTransportError;

const std::string summaryOpening = "You summarize call transcripts.";

std::string systemPromptOf(const json& body)
{
    return body.at("messages").at(0).at("content").get<std::string>();
}

TEST(LiveTransportText, SendsEachJobWithItsModelParametersLabelAndTwoMessages)
{
    struct Case {
        std::string label;
        std::function<std::string(LiveTransport&)> run;
        std::string model;
        std::optional<std::string> reasoningEffort;
        std::optional<double> temperature;
        std::string systemOpening;
    };
    const auto signals = takeSignals("call", 1, 60, std::nullopt, AppCore::ModeWeight::heavy);
    const std::vector<Case> cases {
        { "title", [](auto& t) { return t.title("the user text", {}); }, "gpt-4o-mini", std::nullopt, 0.3,
            "Write a 3 to 6 word title for this note. Return ONLY the title — no quotes, no trailing punctuation, no "
            "preamble." },
        { "summarize", [](auto& t) { return t.summarize("the user text", {}); }, "gpt-5.1", "none", std::nullopt,
            summaryOpening },
        { "summarize", [&](auto& t) { return t.summarize("the user text", signals, std::nullopt, {}); }, "gpt-5.1",
            "none", std::nullopt, summaryOpening },
        { "polish", [](auto& t) { return t.polish("the user text", {}); }, "gpt-5.1", "none", std::nullopt,
            "You produce a CLEAN VERBATIM transcript of a call: the speakers' own words with the noise of speech "
            "removed "
            "— never a rewrite, never a summary." },
        { "enhanceNotes", [&](auto& t) { return t.enhanceNotes("the user text", signals, {}); }, "gpt-5.1", "none",
            std::nullopt, "You clean up a person's OWN hand-typed notes taken during a call." },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TransportRig rig;
        // Cut off by the output limit: accepted unchanged by these jobs.
        rig.api.enqueue(FakeSpeechApi::chatCompletion("\n  Result text \n", "length"));
        Support::Log::Capture log;
        EXPECT_EQ(c.run(*rig.transport), "Result text");

        const auto request = rig.api.onlyRequest();
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.path, "/v1/chat/completions");
        EXPECT_EQ(request.headers.value("Content-Type"), "application/json");
        const json body = rig.api.onlyJsonBody();
        EXPECT_EQ(body.at("model"), c.model);
        EXPECT_EQ(body.contains("reasoning_effort"), c.reasoningEffort.has_value());
        if (c.reasoningEffort) {
            EXPECT_EQ(body.at("reasoning_effort"), *c.reasoningEffort);
        }
        EXPECT_EQ(body.contains("temperature"), c.temperature.has_value());
        if (c.temperature) {
            EXPECT_DOUBLE_EQ(body.at("temperature").get<double>(), *c.temperature);
        }
        EXPECT_FALSE(body.contains("max_completion_tokens"));
        EXPECT_FALSE(body.contains("stream"));
        ASSERT_EQ(body.at("messages").size(), 2u);
        EXPECT_EQ(body.at("messages").at(0).at("role"), "system");
        EXPECT_EQ(systemPromptOf(body).rfind(c.systemOpening, 0), 0u) << systemPromptOf(body);
        EXPECT_EQ(body.at("messages").at(1), (json { { "role", "user" }, { "content", "the user text" } }));
        EXPECT_EQ(log.lines(),
            std::vector<std::string> { "Corvelle " + c.label
                + " model=" + (c.label == "title" ? "gpt-4o-mini" : "gpt-5.1")
                + " status=200 ms=0 bytes=" + std::to_string(request.body.size()) });
    }
}

TEST(LiveTransportText, TidiesTheTitleReply)
{
    struct Case {
        std::string content;
        std::string title;
    };
    const std::vector<Case> cases {
        { "\"Quarterly Budget Review\"\n", "Quarterly Budget Review" },
        { "\"", "\"" },
        { "\"\"", "" },
        { "Launch plan\nfor Q3", "Launch plan for Q3" },
        { "\"Only one pair\" \"kept\"", "Only one pair\" \"kept" },
        { "  \"\tTabs inside\t\" ", "Tabs inside" },
        { "\u00a0Plain title\u3000", "Plain title" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        EXPECT_EQ(LiveTransport::cleanTitle(c.content), c.title);
    }
    TransportRig rig;
    rig.api.enqueue(FakeSpeechApi::chatCompletion("\"Weekly Sync\"\n"));
    EXPECT_EQ(rig.transport->title("notes", {}), "Weekly Sync");
}

TEST(LiveTransportText, PutsTheBriefAheadOfTheSummaryPromptWithABlankLine)
{
    TransportRig rig;
    rig.api.setDefaultReply(FakeSpeechApi::chatCompletion("Recap"));
    const auto signals = takeSignals("call");
    rig.transport->summarize("t", {});
    rig.transport->summarize("t", signals, std::nullopt, {});
    rig.transport->summarize("t", signals, std::string("ANALYSIS LENS: Sales\nFocus on pricing."), {});
    rig.transport->summarize("t", signals, std::string(""), {});

    const auto requests = rig.api.requests();
    ASSERT_EQ(requests.size(), 4u);
    std::vector<std::string> prompts;
    for (const auto& request : requests)
        prompts.push_back(systemPromptOf(json::parse(request.body)));
    EXPECT_EQ(prompts[0], prompts[1]);
    EXPECT_EQ(prompts[0].rfind(summaryOpening, 0), 0u);
    EXPECT_NE(prompts[0].find("\nTL;DR — one short paragraph.\n"), std::string::npos);
    EXPECT_EQ(prompts[2], "ANALYSIS LENS: Sales\nFocus on pricing.\n\n" + prompts[0]);
    EXPECT_EQ(prompts[3], "\n\n" + prompts[0]);
}

TEST(LiveTransportText, DeclaresTheNotesLanguageOnlyWhenAHintIsGiven)
{
    const auto plain = LiveTransport::notesSystemPrompt(std::nullopt);
    EXPECT_EQ(LiveTransport::notesSystemPrompt(""), plain);
    const std::string ending
        = "\nReturn ONLY the cleaned notes as plain text lines — no markdown code fences, no headers "
          "like \"#\", no preamble, no explanations, no surrounding quotes.";
    EXPECT_NE(plain.find("\nWrite the output in the same language as the notes; when they mix languages, keep the mix "
                         "exactly where it is."
                  + ending),
        std::string::npos);
    EXPECT_EQ(plain.substr(plain.size() - ending.size()), ending);

    TransportRig rig;
    rig.api.setDefaultReply(FakeSpeechApi::chatCompletion("- Call Ana"));
    rig.transport->enhanceNotes("- call Ana", takeSignals("call", 1, 0, "pt"), {});
    const auto prompt = systemPromptOf(rig.api.onlyJsonBody());
    EXPECT_NE(prompt.find("\nWrite the output in the notes' language (declared: \"pt\"); when the notes mix languages, "
                          "keep the mix exactly where it is.\nReturn ONLY"),
        std::string::npos);
}

TEST(LiveTransportText, FailsAReplyWithoutContentWithTheJobsDecodingText)
{
    const std::vector<std::string> bodies {
        R"({"choices":[]})",
        R"({"choices":[{"message":{"content":null}}]})",
        R"({"choices":[{"message":{}}]})",
        R"({"data":[]})",
        "not json",
    };
    TransportRig rig;
    for (const std::string& body : bodies) {
        SCOPED_TRACE(body);
        for (bool isTitle : { true, false }) {
            rig.api.enqueue(FakeSpeechApi::jsonReply(200, body));
            try {
                isTitle ? rig.transport->title("x", {}) : rig.transport->polish("x", {});
                ADD_FAILURE() << "no error";
            } catch (const VoiceTransportError& error) {
                EXPECT_EQ(error,
                    VoiceTransportError::decoding(isTitle ? "title 200 missing choices[0].message.content"
                                                          : "chat/completions 200 missing choices[0].message.content"));
            }
        }
    }
}

} // namespace
} // namespace VoiceClientTests

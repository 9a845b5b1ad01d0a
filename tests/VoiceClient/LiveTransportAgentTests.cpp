#include <gtest/gtest.h>

#include <Support/Log.h>
#include <VoiceClient/ChatWire.h>
#include <VoiceClient/LiveTransport.h>

#include "TestSupport/FakeSpeechApi.h"

namespace VoiceClientTests {
namespace {

using Support::Json::json;
using VoiceClient::AgentMessage;
using VoiceClient::AgentToolCall;
using VoiceClient::AgentToolSpec;
using VoiceClient::AgentTurn;
using VoiceClient::VoiceTransportError;
using Role = AgentMessage::Role;

const std::vector<AgentMessage> conversation {
    { Role::system, "You are Zib." },
    { Role::user, "What did Ana say?" },
    { Role::assistant, "", std::vector<AgentToolCall> { { "call_1", "search_recordings", R"({"query":"Ana"})" } } },
    { Role::tool, "[]", std::nullopt, std::string("call_1") },
    { Role::assistant, "Nothing yet.", std::vector<AgentToolCall> {} },
};

std::string reply(json message)
{
    return json {
        { "choices",
            json::array({ { { "index", 0 }, { "message", std::move(message) }, { "finish_reason", "stop" } } }) }
    }.dump();
}

TEST(LiveTransportAgent, MapsTheConversationToWireMessagesAndLeavesToolsOutWhenThereAreNone)
{
    TransportRig rig({ .backend = BackendKind::proxy });
    rig.api.enqueue(FakeSpeechApi::jsonReply(200, reply({ { "role", "assistant" }, { "content", "Hi" } })));
    rig.transport->agentTurn(conversation, {}, {});

    const auto request = rig.api.onlyRequest();
    EXPECT_EQ(request.path, "/functions/v1/llm-chat");
    EXPECT_EQ(request.headers.value("Authorization"), "Bearer proxy-token");
    EXPECT_EQ(request.headers.value("Content-Type"), "application/json");
    const auto body = nlohmann::json::parse(request.body);
    const auto expected = nlohmann::json::parse(R"({
        "model": "gpt-5.1",
        "reasoning_effort": "none",
        "messages": [
            {"role": "system", "content": "You are Zib."},
            {"role": "user", "content": "What did Ana say?"},
            {"role": "assistant", "content": "", "tool_calls": [
                {"id": "call_1", "type": "function",
                 "function": {"name": "search_recordings", "arguments": "{\"query\":\"Ana\"}"}}]},
            {"role": "tool", "content": "[]", "tool_call_id": "call_1"},
            {"role": "assistant", "content": "Nothing yet.", "tool_calls": []}
        ]
    })");
    EXPECT_EQ(body, expected);
}

TEST(LiveTransportAgent, SendsEveryToolInOrderWithItsSchemaReEmittedAsParsed)
{
    const std::vector<AgentToolSpec> tools {
        { "search_recordings", "Search the user's recordings.",
            R"({"type":"object","properties":{"limit":{"type":"integer","minimum":1,"maximum":20},"ratio":{"type":"number","maximum":0.5}},"required":["query"],"additionalProperties":false})" },
        { "list_calls", "List calls.",
            R"({"type":"object","properties":{"recent":{"type":"boolean","default":true}}})" },
        { "noop", "", "[]" },
    };
    TransportRig rig;
    rig.api.enqueue(FakeSpeechApi::jsonReply(200, reply({ { "content", "ok" } })));
    rig.transport->agentTurn({ { Role::user, "hi" } }, tools, {});

    const auto body = nlohmann::json::parse(rig.api.onlyRequest().body);
    ASSERT_EQ(body.at("tools").size(), 3u);
    std::vector<std::string> names;
    for (const auto& tool : body.at("tools")) {
        EXPECT_EQ(tool.at("type"), "function");
        names.push_back(tool.at("function").at("name"));
    }
    EXPECT_EQ(names, (std::vector<std::string> { "search_recordings", "list_calls", "noop" }));
    const auto& first = body.at("tools").at(0).at("function");
    EXPECT_EQ(first.at("description"), "Search the user's recordings.");
    EXPECT_EQ(first.at("parameters"), nlohmann::json::parse(tools[0].parametersJSONSchema));
    EXPECT_EQ(first.at("parameters").at("properties").at("limit").at("minimum"), 1);
    EXPECT_EQ(first.at("parameters").at("properties").at("limit").at("maximum"), 20);
    EXPECT_TRUE(first.at("parameters").at("additionalProperties").is_boolean());
    EXPECT_TRUE(body.at("tools")
                    .at(1)
                    .at("function")
                    .at("parameters")
                    .at("properties")
                    .at("recent")
                    .at("default")
                    .is_boolean());
    EXPECT_EQ(body.at("tools").at(2).at("function").at("parameters"), json::array());
}

TEST(LiveTransportAgent, FailsBeforeSendingWhenASchemaIsNotAJsonObjectOrArray)
{
    TransportRig rig;
    for (std::string schema : { "\"text\"", "42", "true", "{\"type\":", "" }) {
        SCOPED_TRACE(schema);
        EXPECT_THROW(rig.transport->agentTurn({ { Role::user, "hi" } }, { { "tool", "d", schema } }, {}),
            Support::Json::DecodeError);
    }
    EXPECT_EQ(rig.api.requestCount(), 0u);
}

TEST(LiveTransportAgent, TurnsTheFirstChoiceIntoContentOrToolCalls)
{
    struct Case {
        std::string name;
        json message;
        AgentTurn expected;
        std::string logLine;
    };
    const std::vector<Case> cases {
        { "content trimmed", { { "role", "assistant" }, { "content", "  Ana said yes.\n" } },
            AgentTurn::content("Ana said yes."), "Corvelle chatAgent turn=content" },
        { "content null", { { "role", "assistant" }, { "content", nullptr } }, AgentTurn::content(""),
            "Corvelle chatAgent turn=content" },
        { "empty tool calls", { { "content", "Done" }, { "tool_calls", json::array() } }, AgentTurn::content("Done"),
            "Corvelle chatAgent turn=content" },
        { "tool calls win over text",
            { { "content", "Let me look." },
                { "tool_calls",
                    json::array({
                        { { "id", "a" }, { "type", "function" },
                            { "function", { { "name", "search" }, { "arguments", "{\"q\": 1}" } } } },
                        { { "id", "b" }, { "type", "function" },
                            { "function", { { "name", "list" }, { "arguments", "{}" } } } },
                    }) } },
            AgentTurn::toolCalls({ { "a", "search", "{\"q\": 1}" }, { "b", "list", "{}" } }),
            "Corvelle chatAgent turn=toolCalls count=2" },
    };
    TransportRig rig;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rig.api.enqueue(FakeSpeechApi::jsonReply(200, reply(c.message)));
        Support::Log::Capture log;
        EXPECT_EQ(rig.transport->agentTurn({ { Role::user, "hi" } }, {}, {}), c.expected);
        EXPECT_EQ(log.count(c.logLine), 1u);
        EXPECT_EQ(log.count("Corvelle chatAgent model=gpt-5.1 status=200 ms=0 bytes="), 1u);
    }
}

TEST(LiveTransportAgent, FailsDecodingWhenTheReplyLacksARequiredMember)
{
    const std::vector<std::string> bodies {
        R"({"choices":[]})",
        R"({"choices":[{"finish_reason":"stop"}]})",
        reply({ { "tool_calls",
            json::array(
                { { { "type", "function" }, { "function", { { "name", "x" }, { "arguments", "{}" } } } } }) } }),
        reply({ { "tool_calls", json::array({ { { "id", "a" }, { "function", { { "arguments", "{}" } } } } }) } }),
        reply({ { "tool_calls",
            json::array(
                { { { "id", "a" }, { "function", { { "name", "x" }, { "arguments", json::object() } } } } }) } }),
        "[]",
    };
    TransportRig rig;
    for (const std::string& body : bodies) {
        SCOPED_TRACE(body);
        rig.api.enqueue(FakeSpeechApi::jsonReply(200, body));
        try {
            rig.transport->agentTurn({ { Role::user, "hi" } }, {}, {});
            ADD_FAILURE() << "no error";
        } catch (const VoiceTransportError& error) {
            EXPECT_EQ(error, VoiceTransportError::decoding("chat/completions 200 missing choices[0].message"));
        }
    }
}

TEST(ChatWire, ConvertsParsedValuesKeepingBooleansApartFromNumbers)
{
    using VoiceClient::ChatWire::JSONValue;
    const auto parsed = json::parse(R"({"b":true,"n":1,"d":2.5,"s":"x","z":null,"a":[false,0]})");
    const JSONValue value = JSONValue::fromAny(parsed);
    const JSONValue expected { JSONValue::Object {
        { "b", { true } },
        { "n", { 1.0 } },
        { "d", { 2.5 } },
        { "s", { std::string("x") } },
        { "z", {} },
        { "a", { JSONValue::Array { { false }, { 0.0 } } } },
    } };
    EXPECT_EQ(value, expected);
    json written = value;
    EXPECT_EQ(written.dump(), R"({"b":true,"n":1,"d":2.5,"s":"x","z":null,"a":[false,0]})");
}

} // namespace
} // namespace VoiceClientTests

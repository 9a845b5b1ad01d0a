#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "Support/Json.h"

// The request and reply shapes of the chat-completions API as the transport sends and reads
// them. Encoding leaves out every member without a value (never null); decoding ignores
// members it does not know. Pure values, callable from any thread.
namespace VoiceClient::ChatWire {

// {"role": ..., "content": ...} of a text job; the roles sent are "system" and "user".
struct Message {
    std::string role;
    std::string content;

    bool operator==(const Message&) const = default;
};
using EnhanceMessage = Message;

// The body of titles, summaries, polish and note clean-up.
struct Body {
    std::string model;
    std::vector<Message> messages;
    std::optional<std::string> reasoning_effort;
    std::optional<double> temperature;

    bool operator==(const Body&) const = default;
};

// The body of dictation enhancement, blocking ("stream" absent) or streamed ("stream" true).
struct EnhanceBody {
    std::string model;
    std::vector<EnhanceMessage> messages;
    std::optional<std::string> reasoning_effort;
    std::optional<double> temperature;
    int max_completion_tokens = 0;
    std::optional<bool> stream;

    bool operator==(const EnhanceBody&) const = default;
};

void to_json(Support::Json::json& json, const Message& message);
void to_json(Support::Json::json& json, const Body& body);
void to_json(Support::Json::json& json, const EnhanceBody& body);

// A non-streamed reply: "choices" is required, each choice's "message" with a string
// "content" is required, "finish_reason" may be absent.
struct Msg {
    std::string content;
};
struct Choice {
    Msg message;
    std::optional<std::string> finish_reason;
};
struct Response {
    std::vector<Choice> choices;
};

// The reply read from a body; none when it is not JSON or lacks a required member.
std::optional<Response> decodeResponse(std::string_view body);

// One "data:" payload of a streamed reply; every member may be absent.
struct Delta {
    std::optional<std::string> content;
};
struct Chunk {
    struct Choice {
        std::optional<Delta> delta;
        std::optional<std::string> finish_reason;
    };
    std::optional<std::vector<Choice>> choices;
};

// The chunk of one payload; none when it is not JSON or a member has the wrong type.
std::optional<Chunk> decodeChunk(std::string_view payload);

// --- Tool-calling turns ---------------------------------------------------------------------

// A JSON value as parsed, re-emitted as the value it stands for. Numbers are doubles; an
// object keeps its members in the order they were read.
struct JSONValue {
    using Object = std::vector<std::pair<std::string, JSONValue>>;
    using Array = std::vector<JSONValue>;
    std::variant<std::nullptr_t, bool, double, std::string, Array, Object> value = nullptr;

    // Converts a parsed value: strings, arrays and objects as such, booleans as booleans
    // (never numbers), every number as a double, anything else as null.
    static JSONValue fromAny(const Support::Json::json& parsed);

    bool operator==(const JSONValue&) const = default;
};

// Integral doubles within the exactly representable range are written without a fraction, so
// a schema's "minimum": 1 goes out as 1.
void to_json(Support::Json::json& json, const JSONValue& value);

struct WireFunctionCall {
    std::string name;
    std::string arguments;
};
// "type" is always "function".
struct WireToolCall {
    std::string id;
    WireFunctionCall function;
};
struct WireMessage {
    std::string role;
    std::string content;
    // Sent as an array (an empty one too) when present, left out when absent.
    std::optional<std::vector<WireToolCall>> tool_calls;
    std::optional<std::string> tool_call_id;
};
struct WireFunctionSpec {
    std::string name;
    std::string description;
    JSONValue parameters;
};
// "type" is always "function".
struct WireTool {
    WireFunctionSpec function;
};
struct ChatAgentBody {
    std::string model;
    std::vector<WireMessage> messages;
    // Left out when absent; the transport sets it only for a non-empty tool list.
    std::optional<std::vector<WireTool>> tools;
    std::string reasoning_effort;
};

void to_json(Support::Json::json& json, const WireFunctionCall& call);
void to_json(Support::Json::json& json, const WireToolCall& call);
void to_json(Support::Json::json& json, const WireMessage& message);
void to_json(Support::Json::json& json, const WireFunctionSpec& spec);
void to_json(Support::Json::json& json, const WireTool& tool);
void to_json(Support::Json::json& json, const ChatAgentBody& body);

// The reply of a tool-calling turn: "choices" and each choice's "message" are required;
// "content" (a string, null read as absent) and "tool_calls" are optional; a tool call needs a
// string "id" and a "function" with string "name" and "arguments".
struct AgentReplyMessage {
    std::optional<std::string> content;
    std::optional<std::vector<WireToolCall>> tool_calls;
};
struct AgentReply {
    std::vector<AgentReplyMessage> choices;
};

std::optional<AgentReply> decodeAgentReply(std::string_view body);

} // namespace VoiceClient::ChatWire

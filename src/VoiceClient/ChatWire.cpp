#include "VoiceClient/ChatWire.h"

#include <cmath>
#include <cstdint>

namespace VoiceClient::ChatWire {

using Support::Json::json;
namespace Json = Support::Json;

void to_json(json& out, const Message& message)
{
    out = json::object();
    out["role"] = message.role;
    out["content"] = message.content;
}

void to_json(json& out, const Body& body)
{
    out = json::object();
    out["model"] = body.model;
    out["messages"] = body.messages;
    Json::putOptional(out, "reasoning_effort", body.reasoning_effort);
    Json::putOptional(out, "temperature", body.temperature);
}

void to_json(json& out, const EnhanceBody& body)
{
    out = json::object();
    out["model"] = body.model;
    out["messages"] = body.messages;
    Json::putOptional(out, "reasoning_effort", body.reasoning_effort);
    Json::putOptional(out, "temperature", body.temperature);
    out["max_completion_tokens"] = body.max_completion_tokens;
    Json::putOptional(out, "stream", body.stream);
}

namespace {

// Parses and reads with the strict readers; any failure (malformed text, a missing member, a
// member of another type) means the reply does not decode.
template <class Read>
auto decodeWith(std::string_view text, Read read) -> std::optional<decltype(read(std::declval<const json&>()))>
{
    auto parsed = Json::parse(text);
    if (!parsed)
        return std::nullopt;
    try {
        return read(*parsed);
    } catch (const Json::DecodeError&) {
        return std::nullopt;
    } catch (const json::exception&) {
        return std::nullopt;
    }
}

const json& requireArray(const json& object, const char* key)
{
    if (!object.is_object())
        throw Json::DecodeError("not a JSON object");
    auto it = object.find(key);
    if (it == object.end() || !it->is_array())
        throw Json::DecodeError(std::string("\"") + key + "\" is not an array");
    return *it;
}

const json& requireObject(const json& object, const char* key)
{
    if (!object.is_object())
        throw Json::DecodeError("not a JSON object");
    auto it = object.find(key);
    if (it == object.end() || !it->is_object())
        throw Json::DecodeError(std::string("\"") + key + "\" is not an object");
    return *it;
}

// Absent for a missing member or null, like an optional member of a record.
const json* optionalMember(const json& object, const char* key)
{
    if (!object.is_object())
        throw Json::DecodeError("not a JSON object");
    auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return nullptr;
    return &*it;
}

WireToolCall readToolCall(const json& value)
{
    const json& function = requireObject(value, "function");
    return WireToolCall {
        .id = Json::require<std::string>(value, "id"),
        .function = {
            .name = Json::require<std::string>(function, "name"),
            .arguments = Json::require<std::string>(function, "arguments"),
        },
    };
}

} // namespace

std::optional<Response> decodeResponse(std::string_view body)
{
    return decodeWith(body, [](const json& root) {
        Response response;
        for (const json& choice : requireArray(root, "choices")) {
            const json& message = requireObject(choice, "message");
            response.choices.push_back(Choice {
                .message = { .content = Json::require<std::string>(message, "content") },
                .finish_reason = Json::optional<std::string>(choice, "finish_reason"),
            });
        }
        return response;
    });
}

std::optional<Chunk> decodeChunk(std::string_view payload)
{
    return decodeWith(payload, [](const json& root) {
        Chunk chunk;
        const json* choices = optionalMember(root, "choices");
        if (!choices)
            return chunk;
        if (!choices->is_array())
            throw Json::DecodeError("\"choices\" is not an array");
        chunk.choices.emplace();
        for (const json& choice : *choices) {
            Chunk::Choice read;
            if (const json* delta = optionalMember(choice, "delta")) {
                if (!delta->is_object())
                    throw Json::DecodeError("\"delta\" is not an object");
                read.delta = Delta { .content = Json::optional<std::string>(*delta, "content") };
            }
            read.finish_reason = Json::optional<std::string>(choice, "finish_reason");
            chunk.choices->push_back(std::move(read));
        }
        return chunk;
    });
}

JSONValue JSONValue::fromAny(const json& parsed)
{
    if (parsed.is_string())
        return { parsed.get<std::string>() };
    if (parsed.is_array()) {
        Array elements;
        elements.reserve(parsed.size());
        for (const json& element : parsed)
            elements.push_back(fromAny(element));
        return { std::move(elements) };
    }
    if (parsed.is_object()) {
        Object members;
        members.reserve(parsed.size());
        for (auto it = parsed.begin(); it != parsed.end(); ++it)
            members.emplace_back(it.key(), fromAny(it.value()));
        return { std::move(members) };
    }
    if (parsed.is_boolean())
        return { parsed.get<bool>() };
    if (parsed.is_number())
        return { parsed.get<double>() };
    return {};
}

void to_json(json& out, const JSONValue& value)
{
    std::visit(
        [&out](const auto& alternative) {
            using T = std::decay_t<decltype(alternative)>;
            if constexpr (std::is_same_v<T, std::nullptr_t>) {
                out = nullptr;
            } else if constexpr (std::is_same_v<T, double>) {
                constexpr double exactLimit = 9007199254740992.0; // 2^53
                if (std::isfinite(alternative) && std::trunc(alternative) == alternative
                    && std::fabs(alternative) <= exactLimit)
                    out = static_cast<std::int64_t>(alternative);
                else
                    out = alternative;
            } else if constexpr (std::is_same_v<T, JSONValue::Array>) {
                out = json::array();
                for (const JSONValue& element : alternative)
                    out.push_back(element);
            } else if constexpr (std::is_same_v<T, JSONValue::Object>) {
                out = json::object();
                for (const auto& [key, member] : alternative)
                    out[key] = member;
            } else {
                out = alternative;
            }
        },
        value.value);
}

void to_json(json& out, const WireFunctionCall& call)
{
    out = json::object();
    out["name"] = call.name;
    out["arguments"] = call.arguments;
}

void to_json(json& out, const WireToolCall& call)
{
    out = json::object();
    out["id"] = call.id;
    out["type"] = "function";
    out["function"] = call.function;
}

void to_json(json& out, const WireMessage& message)
{
    out = json::object();
    out["role"] = message.role;
    out["content"] = message.content;
    if (message.tool_calls) {
        out["tool_calls"] = json::array();
        for (const WireToolCall& call : *message.tool_calls)
            out["tool_calls"].push_back(call);
    }
    Json::putOptional(out, "tool_call_id", message.tool_call_id);
}

void to_json(json& out, const WireFunctionSpec& spec)
{
    out = json::object();
    out["name"] = spec.name;
    out["description"] = spec.description;
    out["parameters"] = spec.parameters;
}

void to_json(json& out, const WireTool& tool)
{
    out = json::object();
    out["type"] = "function";
    out["function"] = tool.function;
}

void to_json(json& out, const ChatAgentBody& body)
{
    out = json::object();
    out["model"] = body.model;
    out["messages"] = json::array();
    for (const WireMessage& message : body.messages)
        out["messages"].push_back(message);
    if (body.tools) {
        out["tools"] = json::array();
        for (const WireTool& tool : *body.tools)
            out["tools"].push_back(tool);
    }
    out["reasoning_effort"] = body.reasoning_effort;
}

std::optional<AgentReply> decodeAgentReply(std::string_view body)
{
    return decodeWith(body, [](const json& root) {
        AgentReply reply;
        for (const json& choice : requireArray(root, "choices")) {
            const json& message = requireObject(choice, "message");
            AgentReplyMessage read;
            read.content = Json::optional<std::string>(message, "content");
            if (const json* calls = optionalMember(message, "tool_calls")) {
                if (!calls->is_array())
                    throw Json::DecodeError("\"tool_calls\" is not an array");
                read.tool_calls.emplace();
                for (const json& call : *calls)
                    read.tool_calls->push_back(readToolCall(call));
            }
            reply.choices.push_back(std::move(read));
        }
        return reply;
    });
}

} // namespace VoiceClient::ChatWire

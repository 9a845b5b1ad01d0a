#include <utility>

#include "Support/Json.h"
#include "Support/Log.h"
#include "Support/Text.h"
#include "VoiceClient/ChatWire.h"
#include "VoiceClient/LiveTransport.h"

namespace VoiceClient {

namespace {

constexpr std::string_view agentModel = "gpt-5.1";
constexpr std::string_view agentReasoningEffort = "none";

ChatWire::WireMessage wireMessage(const AgentMessage& message)
{
    ChatWire::WireMessage wire {
        .role = toString(message.role),
        .content = message.content,
        .tool_calls = std::nullopt,
        .tool_call_id = message.toolCallID,
    };
    if (message.toolCalls) {
        wire.tool_calls.emplace();
        for (const AgentToolCall& call : *message.toolCalls)
            wire.tool_calls->push_back(
                { .id = call.id, .function = { .name = call.name, .arguments = call.argumentsJSON } });
    }
    return wire;
}

ChatWire::WireTool wireTool(const AgentToolSpec& tool)
{
    auto schema = Support::Json::parse(tool.parametersJSONSchema);
    if (!schema || !(schema->is_object() || schema->is_array()))
        throw Support::Json::DecodeError("parameters of tool \"" + tool.name + "\" are not a JSON object or array");
    return { .function = {
                 .name = tool.name,
                 .description = tool.description,
                 .parameters = ChatWire::JSONValue::fromAny(*schema),
             } };
}

} // namespace

AgentTurn LiveTransport::agentTurn(
    const std::vector<AgentMessage>& messages, const std::vector<AgentToolSpec>& tools, std::stop_token stop)
{
    const auto endpoint = requireEndpoint(TransportRoute::chatCompletions);

    ChatWire::ChatAgentBody body { .model = std::string(agentModel),
        .reasoning_effort = std::string(agentReasoningEffort) };
    body.messages.reserve(messages.size());
    for (const AgentMessage& message : messages)
        body.messages.push_back(wireMessage(message));
    if (!tools.empty()) {
        body.tools.emplace();
        for (const AgentToolSpec& tool : tools)
            body.tools->push_back(wireTool(tool));
    }
    Support::Json::json encoded = body;

    const auto response
        = send(postRequest(endpoint, "application/json", Support::Json::compact(encoded), maxModelReplyBytes),
            "chatAgent", agentModel, stop);
    auto reply = ChatWire::decodeAgentReply(response.body);
    if (!reply || reply->choices.empty())
        throw VoiceTransportError::decoding(std::string(DecodingMessage::agentMessage));

    ChatWire::AgentReplyMessage& first = reply->choices.front();
    if (!first.tool_calls || first.tool_calls->empty()) {
        Support::Log::info("Corvelle chatAgent turn=content");
        return AgentTurn::content(Support::Text::trimmed(first.content.value_or("")));
    }
    Support::Log::info("Corvelle chatAgent turn=toolCalls count={}", first.tool_calls->size());
    std::vector<AgentToolCall> calls;
    calls.reserve(first.tool_calls->size());
    for (ChatWire::WireToolCall& call : *first.tool_calls)
        calls.push_back({ std::move(call.id), std::move(call.function.name), std::move(call.function.arguments) });
    return AgentTurn::toolCalls(std::move(calls));
}

} // namespace VoiceClient

#include "VoiceClient/AgentMessage.h"

#include <utility>

namespace VoiceClient {

AgentMessage::AgentMessage(Role role, std::string content, std::optional<std::vector<AgentToolCall>> toolCalls,
    std::optional<std::string> toolCallID)
    : role(role)
    , content(std::move(content))
    , toolCalls(std::move(toolCalls))
    , toolCallID(std::move(toolCallID))
{
}

std::string toString(AgentMessage::Role role)
{
    switch (role) {
    case AgentMessage::Role::system:
        return "system";
    case AgentMessage::Role::user:
        return "user";
    case AgentMessage::Role::assistant:
        return "assistant";
    case AgentMessage::Role::tool:
        return "tool";
    }
    return {};
}

std::optional<AgentMessage::Role> agentRoleFromString(std::string_view text)
{
    for (auto role : { AgentMessage::Role::system, AgentMessage::Role::user, AgentMessage::Role::assistant,
             AgentMessage::Role::tool }) {
        if (text == toString(role))
            return role;
    }
    return std::nullopt;
}

AgentTurn::AgentTurn(Kind kind, std::string text, std::vector<AgentToolCall> calls)
    : kind_(kind)
    , text_(std::move(text))
    , calls_(std::move(calls))
{
}

AgentTurn AgentTurn::content(std::string text)
{
    return AgentTurn(Kind::content, std::move(text), {});
}

AgentTurn AgentTurn::toolCalls(std::vector<AgentToolCall> calls)
{
    return AgentTurn(Kind::toolCalls, {}, std::move(calls));
}

} // namespace VoiceClient

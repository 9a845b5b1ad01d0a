#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace VoiceClient {

// One call of a tool that the model asked for.
struct AgentToolCall {
    // Echoed back in the answering tool message's `toolCallID`.
    std::string id;
    std::string name;
    // The arguments as JSON text, exactly as the model produced them.
    std::string argumentsJSON;

    bool operator==(const AgentToolCall&) const = default;
};

// One message of a conversation sent to the model.
struct AgentMessage {
    enum class Role {
        system,
        user,
        assistant,
        tool,
    };

    Role role;
    std::string content;
    // The tool calls an assistant message made. Absent is not the same as an empty list.
    std::optional<std::vector<AgentToolCall>> toolCalls;
    // On a tool message, the id of the tool call it answers.
    std::optional<std::string> toolCallID;

    AgentMessage(Role role, std::string content, std::optional<std::vector<AgentToolCall>> toolCalls = std::nullopt,
        std::optional<std::string> toolCallID = std::nullopt);

    bool operator==(const AgentMessage&) const = default;
};

// "system", "user", "assistant", "tool".
std::string toString(AgentMessage::Role role);
// The role whose raw text is exactly `text` (case-sensitive); none for any other text.
std::optional<AgentMessage::Role> agentRoleFromString(std::string_view text);

// A tool offered to the model. Has no equality.
struct AgentToolSpec {
    std::string name;
    // What the tool does, in words for the model.
    std::string description;
    // The JSON Schema of the tool's parameters, as JSON text.
    std::string parametersJSONSchema;
};

// The model's answer to one turn: either a final text reply or tool calls that the caller
// runs before it asks again.
class AgentTurn {
public:
    enum class Kind {
        content,
        toolCalls,
    };

    static AgentTurn content(std::string text);
    static AgentTurn toolCalls(std::vector<AgentToolCall> calls);

    Kind kind() const { return kind_; }
    bool isContent() const { return kind_ == Kind::content; }
    // The reply text of a `content` turn; empty for a `toolCalls` turn.
    const std::string& text() const { return text_; }
    // The calls of a `toolCalls` turn, in order; empty for a `content` turn.
    const std::vector<AgentToolCall>& calls() const { return calls_; }

    // Same case with the same text, or the same case with equal call lists in order.
    bool operator==(const AgentTurn&) const = default;

private:
    AgentTurn(Kind kind, std::string text, std::vector<AgentToolCall> calls);

    Kind kind_;
    std::string text_;
    std::vector<AgentToolCall> calls_;
};

} // namespace VoiceClient

template <> struct std::hash<VoiceClient::AgentMessage::Role> {
    std::size_t operator()(VoiceClient::AgentMessage::Role role) const noexcept
    {
        return std::hash<std::string> {}(VoiceClient::toString(role));
    }
};

#include "CallPipeline/SinglePromptChat.h"

#include <exception>

namespace CallPipeline {

std::optional<std::string> singlePromptChat(
    VoiceClient::ChatTransport& chat, const std::string& prompt, std::stop_token stop)
{
    try {
        VoiceClient::AgentTurn turn
            = chat.agentTurn({ VoiceClient::AgentMessage(VoiceClient::AgentMessage::Role::user, prompt) }, {}, stop);
        if (!turn.isContent() || turn.text().empty())
            return std::nullopt;
        return turn.text();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace CallPipeline

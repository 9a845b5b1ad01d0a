#pragma once

#include <mutex>
#include <stop_token>
#include <vector>

#include "VoiceClient/AgentMessage.h"
#include "VoiceClient/VoiceTransport.h"

namespace VoiceClient {

// Plays the assistant's chat turns from a script and records every request it receives, so
// the assistant runs without a network. Every member may be called from any thread at once;
// each holds the agent's lock for its whole run and calls nothing outside.
class MockChatAgent final : public ChatTransport {
public:
    // One request as received.
    struct Recorded {
        std::vector<AgentMessage> messages;
        std::vector<AgentToolSpec> tools;
    };

    explicit MockChatAgent(std::vector<AgentTurn> scripted = {});

    MockChatAgent(const MockChatAgent&) = delete;
    MockChatAgent& operator=(const MockChatAgent&) = delete;

    // Records the request, then plays the next scripted turn, or the content turn
    // "Mock chat reply." when the script is used up. Never fails.
    AgentTurn agentTurn(const std::vector<AgentMessage>& messages, const std::vector<AgentToolSpec>& tools,
        std::stop_token stop) override;

    // Appends turns to the end of the script.
    void enqueue(AgentTurn turn);
    void enqueue(const std::vector<AgentTurn>& turns);

    // A copy of every request received, oldest first.
    std::vector<Recorded> recordedRequests() const;

    // Empties the script and the record.
    void reset();

private:
    mutable std::mutex lock_;
    std::vector<AgentTurn> scripted_;
    std::vector<Recorded> recorded_;
};

} // namespace VoiceClient

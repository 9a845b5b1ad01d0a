#include "VoiceClient/MockChatAgent.h"

#include <utility>

namespace VoiceClient {

MockChatAgent::MockChatAgent(std::vector<AgentTurn> scripted)
    : scripted_(std::move(scripted))
{
}

AgentTurn MockChatAgent::agentTurn(
    const std::vector<AgentMessage>& messages, const std::vector<AgentToolSpec>& tools, std::stop_token)
{
    std::lock_guard guard(lock_);
    recorded_.push_back(Recorded { messages, tools });
    if (scripted_.empty())
        return AgentTurn::content("Mock chat reply.");
    auto turn = std::move(scripted_.front());
    scripted_.erase(scripted_.begin());
    return turn;
}

void MockChatAgent::enqueue(AgentTurn turn)
{
    std::lock_guard guard(lock_);
    scripted_.push_back(std::move(turn));
}

void MockChatAgent::enqueue(const std::vector<AgentTurn>& turns)
{
    std::lock_guard guard(lock_);
    scripted_.insert(scripted_.end(), turns.begin(), turns.end());
}

std::vector<MockChatAgent::Recorded> MockChatAgent::recordedRequests() const
{
    std::lock_guard guard(lock_);
    return recorded_;
}

void MockChatAgent::reset()
{
    std::lock_guard guard(lock_);
    scripted_.clear();
    recorded_.clear();
}

} // namespace VoiceClient

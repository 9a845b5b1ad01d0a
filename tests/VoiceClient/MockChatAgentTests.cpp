#include <gtest/gtest.h>

#include <thread>

#include "VoiceClient/MockChatAgent.h"

using VoiceClient::AgentMessage;
using VoiceClient::AgentToolCall;
using VoiceClient::AgentTurn;
using VoiceClient::MockChatAgent;

namespace {

const std::vector<AgentMessage> hello { { AgentMessage::Role::user, "hello" } };

TEST(MockChatAgent, PlaysItsScriptInOrderThenTheCannedReplyAndRecordsEveryRequest)
{
    auto calls = AgentTurn::toolCalls({ AgentToolCall { "c1", "search", "{}" } });
    MockChatAgent agent({ calls });
    agent.enqueue(AgentTurn::content("second"));

    const std::vector<VoiceClient::AgentToolSpec> tools { { "search", "Searches.", "{\"type\":\"object\"}" } };
    EXPECT_EQ(agent.agentTurn(hello, tools, {}), calls);
    EXPECT_EQ(agent.agentTurn(hello, {}, {}), AgentTurn::content("second"));
    EXPECT_EQ(agent.agentTurn(hello, {}, {}), AgentTurn::content("Mock chat reply."));
    EXPECT_EQ(agent.agentTurn(hello, {}, {}), AgentTurn::content("Mock chat reply."));

    auto recorded = agent.recordedRequests();
    ASSERT_EQ(recorded.size(), 4u);
    EXPECT_EQ(recorded[0].messages, hello);
    ASSERT_EQ(recorded[0].tools.size(), 1u);
    EXPECT_EQ(recorded[0].tools[0].name, "search");
    EXPECT_EQ(recorded[0].tools[0].parametersJSONSchema, "{\"type\":\"object\"}");
    EXPECT_TRUE(recorded[1].tools.empty());
}

TEST(MockChatAgent, ResetEmptiesTheScriptAndTheRecord)
{
    MockChatAgent agent;
    agent.enqueue({ AgentTurn::content("one"), AgentTurn::content("two") });
    EXPECT_EQ(agent.agentTurn(hello, {}, {}), AgentTurn::content("one"));
    agent.reset();
    EXPECT_TRUE(agent.recordedRequests().empty());
    EXPECT_EQ(agent.agentTurn(hello, {}, {}), AgentTurn::content("Mock chat reply."));
}

TEST(MockChatAgent, HandsEachScriptedTurnToExactlyOneOfManyCallers)
{
    MockChatAgent agent;
    for (int i = 0; i < 100; ++i)
        agent.enqueue(AgentTurn::content(std::to_string(i)));

    std::vector<std::vector<AgentTurn>> answers(10);
    {
        std::vector<std::jthread> callers;
        for (auto& mine : answers) {
            callers.emplace_back([&agent, &mine] {
                for (int i = 0; i < 10; ++i)
                    mine.push_back(agent.agentTurn(hello, {}, {}));
            });
        }
    }
    std::vector<std::string> texts;
    for (const auto& mine : answers) {
        for (const auto& turn : mine)
            texts.push_back(turn.text());
    }
    std::sort(texts.begin(), texts.end());
    std::vector<std::string> expected;
    for (int i = 0; i < 100; ++i)
        expected.push_back(std::to_string(i));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(texts, expected);
    EXPECT_EQ(agent.recordedRequests().size(), 100u);
}

} // namespace

#include <gtest/gtest.h>

#include "VoiceClient/AgentMessage.h"

using VoiceClient::AgentMessage;
using VoiceClient::AgentToolCall;
using VoiceClient::AgentTurn;
using Role = VoiceClient::AgentMessage::Role;

namespace {

TEST(AgentMessage, BuildsRolesOnlyFromTheirExactRawValues)
{
    for (auto role : { Role::system, Role::user, Role::assistant, Role::tool })
        EXPECT_EQ(VoiceClient::agentRoleFromString(VoiceClient::toString(role)), role);
    EXPECT_EQ(VoiceClient::toString(Role::assistant), "assistant");
    EXPECT_EQ(VoiceClient::agentRoleFromString("tool"), Role::tool);
    EXPECT_EQ(VoiceClient::agentRoleFromString("Assistant"), std::nullopt);
    EXPECT_EQ(VoiceClient::agentRoleFromString("ASSISTANT"), std::nullopt);
    EXPECT_EQ(VoiceClient::agentRoleFromString("developer"), std::nullopt);
    EXPECT_EQ(VoiceClient::agentRoleFromString(""), std::nullopt);
    EXPECT_EQ(std::hash<Role> {}(Role::user), std::hash<std::string> {}("user"));
}

TEST(AgentMessage, TellsAnAbsentToolCallListFromAnEmptyOne)
{
    AgentMessage absent(Role::assistant, "ok");
    AgentMessage empty(Role::assistant, "ok", std::vector<AgentToolCall> {});
    EXPECT_NE(absent, empty);
    EXPECT_EQ(empty, AgentMessage(Role::assistant, "ok", std::vector<AgentToolCall> {}));

    AgentToolCall call { "call_1", "search", "{\"q\":\"x\"}" };
    AgentMessage withCall(Role::assistant, "", std::vector { call });
    EXPECT_EQ(withCall, AgentMessage(Role::assistant, "", std::vector { call }));
    EXPECT_NE(withCall, AgentMessage(Role::assistant, "", std::vector { AgentToolCall { "call_2", "search", "{}" } }));

    AgentMessage answer(Role::tool, "result", std::nullopt, "call_1");
    EXPECT_EQ(answer.toolCallID, "call_1");
    EXPECT_NE(answer, AgentMessage(Role::tool, "result"));
    EXPECT_NE(answer, AgentMessage(Role::user, "result", std::nullopt, "call_1"));
}

TEST(AgentTurn, EqualsOnlyTheSameCaseWithTheSamePayload)
{
    EXPECT_NE(AgentTurn::content(""), AgentTurn::toolCalls({}));
    EXPECT_EQ(AgentTurn::content("hi"), AgentTurn::content("hi"));
    EXPECT_NE(AgentTurn::content("hi"), AgentTurn::content("hello"));

    AgentToolCall a { "1", "a", "{}" };
    AgentToolCall b { "2", "b", "[]" };
    EXPECT_EQ(AgentTurn::toolCalls({ a, b }), AgentTurn::toolCalls({ a, b }));
    EXPECT_NE(AgentTurn::toolCalls({ a, b }), AgentTurn::toolCalls({ b, a }));

    auto turn = AgentTurn::toolCalls({ a });
    EXPECT_FALSE(turn.isContent());
    EXPECT_EQ(turn.calls(), std::vector { a });
}

} // namespace

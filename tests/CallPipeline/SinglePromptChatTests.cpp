#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "CallPipeline/SinglePromptChat.h"
#include "TestSupport/FakeSpeechApi.h"

using VoiceClientTests::FakeSpeechApi;

namespace {

struct ChatCase {
    std::string name;
    FakeSpeechApi::Reply reply;
    std::optional<std::string> result;
};

class SinglePromptChatTest : public ::testing::TestWithParam<ChatCase> { };

TEST_P(SinglePromptChatTest, GivesTheTextOfAContentReplyAndNothingOtherwise)
{
    VoiceClientTests::TransportRig rig;
    rig.api.enqueue(GetParam().reply);
    EXPECT_EQ(CallPipeline::singlePromptChat(*rig.transport, "Rewrite the notes.", {}), GetParam().result);

    auto body = rig.api.onlyJsonBody();
    ASSERT_EQ(body["messages"].size(), 1u);
    EXPECT_EQ(body["messages"][0]["role"], "user");
    EXPECT_EQ(body["messages"][0]["content"], "Rewrite the notes.");
    EXPECT_FALSE(body.contains("tools"));
}

INSTANTIATE_TEST_SUITE_P(Rows, SinglePromptChatTest,
    ::testing::Values(ChatCase { "Content", FakeSpeechApi::chatCompletion("## context\n- Sync"), "## context\n- Sync" },
        ChatCase { "ToolCalls", FakeSpeechApi::toolCallCompletion({ { "call_1", "search", "{}" } }), std::nullopt },
        ChatCase { "EmptyContent", FakeSpeechApi::chatCompletion(""), std::nullopt },
        ChatCase { "ServerError", FakeSpeechApi::jsonReply(500, R"({"error":{"message":"boom"}})"), std::nullopt },
        ChatCase { "MalformedBody", FakeSpeechApi::jsonReply(200, "{\"choices\": [ not json"), std::nullopt }),
    [](const auto& info) { return info.param.name; });

} // namespace

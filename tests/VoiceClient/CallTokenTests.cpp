#include <gtest/gtest.h>

#include "VoiceClient/CallToken.h"

using VoiceClient::CallToken;

namespace {

TEST(CallToken, NeverEndsBeforeItStarts)
{
    EXPECT_EQ(CallToken("hi", true, 1200, 900).endMs(), 1200);
    EXPECT_EQ(CallToken("hi", true, 1200).endMs(), 1200);
    EXPECT_EQ(CallToken("hi", false, 1200, 1500).endMs(), 1500);
}

TEST(CallToken, EqualsOnlyWhenAllFourFieldsAre)
{
    CallToken token("hi", true, 100, 200);
    EXPECT_EQ(token, CallToken("hi", true, 100, 200));
    EXPECT_NE(token, CallToken("hi", false, 100, 200));
    EXPECT_NE(token, CallToken("ho", true, 100, 200));
    EXPECT_NE(token, CallToken("hi", true, 100, 201));
    EXPECT_NE(token, CallToken("hi", true, 101, 200));
}

} // namespace

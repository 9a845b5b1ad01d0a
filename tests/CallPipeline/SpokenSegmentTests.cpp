#include "CallPipeline/SpokenSegment.h"

#include <gtest/gtest.h>

using namespace CallPipeline;
using Support::Json::json;

TEST(SpokenSegment, CodesItsThreeKeysAndRequiresEachOnDecoding)
{
    const SpokenSegment segment { 1.5, 2.25, "Hello" };
    const json coded = segment;
    EXPECT_EQ(coded.dump(), R"({"start":1.5,"end":2.25,"text":"Hello"})");
    EXPECT_EQ(coded.get<SpokenSegment>(), segment);

    for (const auto* text : { R"({"end":2,"text":"a"})", R"({"start":1,"text":"a"})", R"({"start":1,"end":2})",
             R"({"start":"1","end":2,"text":"a"})" })
        EXPECT_THROW(json::parse(text).get<SpokenSegment>(), Support::Json::DecodeError) << text;
}

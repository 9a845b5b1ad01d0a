#include <gtest/gtest.h>

#include "CorvelleUI/Calls/LiveCallRules.h"
#include "Support/Text.h"

namespace {

using namespace CorvelleUI::LiveCallRules;

TEST(LiveCallRules, CoverageIsBelowTheFloorOnlyFromTwentySecondsOfALiveCall)
{
    struct Case {
        std::int64_t seconds;
        bool session;
        std::int64_t lastFinalMs;
        bool below;
    };
    const std::vector<Case> cases {
        // The first 19 seconds never count, whatever the transcript holds.
        { 0, true, 0, false },
        { 19, true, 0, false },
        { 20, true, 9900, true },
        { 20, true, 10000, false },
        { 20, true, 10001, false },
        { 600, true, 299999, true },
        { 600, true, 300000, false },
        // Without a live session there is no live coverage to judge.
        { 600, false, 0, false },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(liveCoverageBelowFloor(c.seconds, c.session, c.lastFinalMs), c.below)
            << c.seconds << " s, last final " << c.lastFinalMs << " ms";
    }
}

TEST(LiveCallRules, TheContextIsTheTranscriptsLastEightThousandCharactersNeverCutInside)
{
    EXPECT_EQ(liveCallContext(""), std::nullopt);
    EXPECT_EQ(liveCallContext("[00:01] You: hi"), std::optional<std::string>("[00:01] You: hi"));
    // 8,001 characters, each an e with a combining accent and a thumbs-up with its tone in turn:
    // the first goes, none is split.
    std::string text = "X";
    for (int i = 0; i < 8000; ++i) {
        text += i % 2 == 0 ? "e\u0301" : "👍🏽";
    }
    const auto context = liveCallContext(text);
    ASSERT_TRUE(context.has_value());
    EXPECT_EQ(Support::Text::graphemeCount(*context), 8000U);
    EXPECT_EQ(context->rfind("e\u0301", 0), 0U) << "starts on a whole character";
    EXPECT_EQ(*context, text.substr(1));
    std::string exact(8000, 'a');
    EXPECT_EQ(liveCallContext(exact), exact);
}

} // namespace

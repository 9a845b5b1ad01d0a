#include <gtest/gtest.h>

#include "ZibboCore/OverlaySessionPolicy.h"

using ZibboCore::OverlaySessionPolicy;
using Opening = OverlaySessionPolicy::Opening;

namespace {

const Support::Date closedAt = Support::Date::fromSecondsSince2001(1000);

struct OpeningCase {
    const char* name;
    std::optional<std::string> id;
    std::optional<Support::Date> closed;
    double secondsLater;
    Opening expected;
};

} // namespace

TEST(OverlaySessionPolicy, ResumesOnlyAConversationClosedAtMostThirtySecondsAgo)
{
    const std::vector<OpeningCase> cases {
        { "nothing known", std::nullopt, std::nullopt, 0, Opening::fresh() },
        { "an id but never closed", "ovl", std::nullopt, 0, Opening::fresh() },
        { "closed but no id", std::nullopt, closedAt, 5, Opening::fresh() },
        { "closed 29 s ago", "ovl", closedAt, 29, Opening::resume("ovl") },
        { "closed exactly 30 s ago", "ovl", closedAt, 30, Opening::resume("ovl") },
        { "closed 30.000001 s ago", "ovl", closedAt, 30.000001, Opening::fresh() },
        { "closed 31 s ago", "ovl", closedAt, 31, Opening::fresh() },
        { "closed in the future", "ovl", closedAt, -120, Opening::resume("ovl") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto opening = OverlaySessionPolicy::opening(c.id, c.closed, closedAt.addingSeconds(c.secondsLater));
        EXPECT_EQ(opening, c.expected);
    }
}

TEST(OverlaySessionPolicy, ResumeCarriesTheIdItWasGivenAndDiffersFromFresh)
{
    const auto opening = OverlaySessionPolicy::opening("smoke-ovl", closedAt, closedAt.addingSeconds(1));
    ASSERT_NE(opening.resumedConversationID(), nullptr);
    EXPECT_EQ(*opening.resumedConversationID(), "smoke-ovl");
    EXPECT_NE(opening, Opening::resume("other"));
    EXPECT_NE(opening, Opening::fresh());
    EXPECT_EQ(Opening::fresh().resumedConversationID(), nullptr);
}

TEST(OverlaySessionPolicy, ArmsAutoCloseOnlyWhenIdleAndNeitherRevealingNorTyping)
{
    for (int bits = 0; bits < 8; ++bits) {
        const bool idle = (bits & 1) != 0;
        const bool revealing = (bits & 2) != 0;
        const bool typing = (bits & 4) != 0;
        EXPECT_EQ(OverlaySessionPolicy::shouldArmAutoClose(idle, revealing, typing), idle && !revealing && !typing)
            << "idle=" << idle << " revealing=" << revealing << " typing=" << typing;
    }
}

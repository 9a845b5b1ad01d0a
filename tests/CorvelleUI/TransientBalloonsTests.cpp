#include "CorvelleUI/TransientBalloons.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

using CorvelleUI::allTransientBalloons;
using CorvelleUI::TransientBalloon;
using CorvelleUI::TransientBalloons;

TEST(TransientBalloons, ClosesEveryMemberButTheExceptionInTheFixedOrder)
{
    for (const auto except : allTransientBalloons) {
        TransientBalloons rule;
        std::vector<std::string> closed;
        for (const auto kind : allTransientBalloons) {
            rule.add(kind, [&closed, kind] { closed.emplace_back(CorvelleUI::toString(kind)); });
        }
        rule.dismiss(except);
        std::vector<std::string> expected;
        for (const auto kind : allTransientBalloons) {
            if (kind != except) {
                expected.emplace_back(CorvelleUI::toString(kind));
            }
        }
        EXPECT_EQ(closed, expected) << CorvelleUI::toString(except);
    }
}

TEST(TransientBalloons, ClosesAllEightWithoutExceptionAndSkipsKindsNotRegistered)
{
    TransientBalloons rule;
    int closed = 0;
    rule.add(TransientBalloon::guardian, [&] { ++closed; });
    rule.add(TransientBalloon::sessionExpired, [&] { ++closed; });
    EXPECT_FALSE(rule.has(TransientBalloon::callPrompt));
    rule.dismiss();
    EXPECT_EQ(closed, 2);
}

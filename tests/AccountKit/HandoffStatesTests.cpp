#include <gtest/gtest.h>

#include <memory>

#include "AccountKit/HandoffStates.h"
#include "AppCore/PKCE.h"

using AccountKit::accountFileName;
using AccountKit::HandoffStates;

TEST(HandoffStates, HoldsEachIssuedStateForOneUseWithinHalfAnHour)
{
    auto clock = std::make_shared<Support::ManualClock>();
    HandoffStates states(clock);
    const auto first = states.issue();
    const auto second = states.issue();
    EXPECT_EQ(first.size(), 43u);
    EXPECT_EQ(first.find_first_not_of(AppCore::PKCE::verifierAlphabet), std::string::npos);
    EXPECT_NE(first, second);

    EXPECT_FALSE(states.redeem(""));
    EXPECT_FALSE(states.redeem("a state this program never issued"));
    EXPECT_TRUE(states.redeem(first));
    EXPECT_FALSE(states.redeem(first)) << "one use";

    clock->advance(std::chrono::minutes(29) + std::chrono::seconds(59));
    const auto late = states.issue();
    EXPECT_TRUE(states.redeem(second));
    clock->advance(std::chrono::minutes(30));
    EXPECT_FALSE(states.redeem(late)) << "kept for 30 minutes only";
}

TEST(AccountFileName, UsesAUuidAsItIsAndHashesEverythingElse)
{
    EXPECT_EQ(accountFileName("0b7a5c2e-2c0f-4b9e-9c62-6c1f2d3e4a5b"), "0B7A5C2E-2C0F-4B9E-9C62-6C1F2D3E4A5B");
    EXPECT_EQ(accountFileName("0B7A5C2E-2C0F-4B9E-9C62-6C1F2D3E4A5B"), "0B7A5C2E-2C0F-4B9E-9C62-6C1F2D3E4A5B");
    EXPECT_EQ(accountFileName(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    for (const auto* id : { "../../etc/passwd", "a/b", "user 1", ".", "0B7A5C2E-2C0F-4B9E-9C62-6C1F2D3E4A5B/.." }) {
        const auto name = accountFileName(id);
        EXPECT_EQ(name.size(), 64u) << id;
        EXPECT_EQ(name.find_first_not_of("0123456789abcdef"), std::string::npos) << id;
    }
}

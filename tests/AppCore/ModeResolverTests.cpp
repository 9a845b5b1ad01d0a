#include "AppCore/ModeResolver.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "AppCore/BuiltinModes.h"

using AppCore::Mode;
using AppCore::ModeWeight;
namespace BuiltinModes = AppCore::BuiltinModes;
using AppCore::ModeResolver::resolve;

namespace {

Mode userMode(std::string id, std::string name)
{
    return Mode(std::move(id), std::move(name), "Be brief.", ModeWeight::light, std::nullopt, {}, Mode::Scope::user);
}

using Mappings = std::map<std::string, std::string>;

} // namespace

TEST(ModeResolver, ResolvesEachCaseToTheModeTheRulesGive)
{
    const auto tweet = userMode("user.tweet", "Tweet");
    const std::vector<Mode> userModes { tweet };
    const Mappings mappings {
        { "com.slack.Slack", "builtin.slack" },
        { "org.gnome.Terminal", "builtin.doc" },
        { "x", "user.tweet" },
        { "gone", "user.deleted" },
        { "broken", "builtin.nothing" },
    };
    struct Case {
        const char* what;
        std::optional<std::string> bundleID;
        std::optional<std::string> overrideID;
        Mode expected;
    };
    const std::vector<Case> cases {
        { "override wins over the mapping", "com.slack.Slack", "builtin.email", BuiltinModes::email() },
        { "override names a user mode", "com.slack.Slack", "user.tweet", tweet },
        { "override with no application", std::nullopt, "user.tweet", tweet },
        { "deleted override falls back to Clean-up, not the mapping", "org.gnome.Terminal", "user.deleted",
            BuiltinModes::cleanup() },
        { "mapped to a built-in mode", "com.slack.Slack", std::nullopt, BuiltinModes::slack() },
        { "mapped to a user mode", "x", std::nullopt, tweet },
        { "mapped to a deleted user mode", "gone", std::nullopt, BuiltinModes::cleanup() },
        { "mapped to an unknown built-in id", "broken", std::nullopt, BuiltinModes::cleanup() },
        { "unmapped application", "org.example.Unknown", std::nullopt, BuiltinModes::cleanup() },
        { "no application", std::nullopt, std::nullopt, BuiltinModes::cleanup() },
        { "identifiers are case-sensitive", "com.slack.slack", std::nullopt, BuiltinModes::cleanup() },
    };
    for (const auto& testCase : cases)
        EXPECT_EQ(resolve(testCase.bundleID, testCase.overrideID, mappings, userModes), testCase.expected)
            << testCase.what;
}

TEST(ModeResolver, FallsBackToCleanupWithEmptyMappings)
{
    EXPECT_EQ(resolve("com.slack.Slack", std::nullopt, {}, {}), BuiltinModes::cleanup());
}

TEST(ModeResolver, TakesTheFirstOfTwoUserModesWithTheSameId)
{
    const std::vector<Mode> userModes { userMode("user.dup", "First"), userMode("user.dup", "Second") };
    EXPECT_EQ(resolve(std::nullopt, "user.dup", {}, userModes).name, "First");
    EXPECT_EQ(resolve("app", std::nullopt, Mappings { { "app", "user.dup" } }, userModes).name, "First");
}

TEST(ModeResolver, FindsBuiltinModesBeforeUserModesAndIgnoresTheirOwnAppMapping)
{
    auto impostor = userMode("builtin.email", "Not the built-in");
    auto claimsSlack = userMode("user.claims", "Claims Slack");
    claimsSlack.appMapping = { "com.slack.Slack" };
    const std::vector<Mode> userModes { impostor, claimsSlack };
    EXPECT_EQ(resolve(std::nullopt, "builtin.email", {}, userModes), BuiltinModes::email());
    EXPECT_EQ(resolve("com.slack.Slack", std::nullopt, {}, userModes), BuiltinModes::cleanup());
}

TEST(ModeResolver, MatchesCanonicallyEquivalentIdentifiers)
{
    const std::vector<Mode> userModes { userMode("user.caf\u00e9", "Caf\u00e9") };
    const Mappings mappings { { "org.example.Caf\u00e9", "user.cafe\u0301" } };
    EXPECT_EQ(resolve("org.example.Cafe\u0301", std::nullopt, mappings, userModes).name, "Caf\u00e9");
}

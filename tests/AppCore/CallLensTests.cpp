#include "AppCore/CallLens.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using AppCore::CallLens;
namespace Lenses = AppCore::BuiltinCallLenses;
using Support::Date;
using Support::Json::json;

TEST(BuiltinCallLenses, HoldsTheFiveLensesInOrderDatedZeroToFourSecondsAfter1970)
{
    auto all = Lenses::all();
    ASSERT_EQ(all.size(), 5u);
    const std::vector<std::pair<std::string, std::string>> expected {
        { "lens_sales", "Sales call" },
        { "lens_team_sync", "Team sync" },
        { "lens_one_on_one", "1:1" },
        { "lens_discovery", "Client discovery" },
        { "lens_interview", "Interview" },
    };
    for (std::size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(all[i].id, expected[i].first);
        EXPECT_EQ(all[i].name, expected[i].second);
        EXPECT_EQ(all[i].createdAt.microsecondsSince1970(), static_cast<std::int64_t>(i) * 1'000'000);
        EXPECT_EQ(all[i].playbook, "");
        EXPECT_TRUE(all[i].builtin);
        EXPECT_FALSE(all[i].instructions.empty());
    }
    EXPECT_EQ(Lenses::sales(), all[0]);
    EXPECT_EQ(Lenses::teamSync(), all[1]);
    EXPECT_EQ(Lenses::oneOnOne(), all[2]);
    EXPECT_EQ(Lenses::discovery(), all[3]);
    EXPECT_EQ(Lenses::interview(), all[4]);
    EXPECT_EQ(Lenses::teamSync().instructions,
        "Analyze this as a team sync. Surface the status shared for each person or workstream, the decisions "
        "made, and the blockers raised \u2014 including who owns unblocking each one. List action items with "
        "owners and deadlines, and flag topics that were opened but left unresolved.");
}

TEST(BuiltinCallLenses, IsBuiltinComparesWholeIdsCaseSensitively)
{
    const std::vector<std::pair<std::string, bool>> cases {
        { "lens_sales", true },
        { "lens_interview", true },
        { "lens_", false },
        { "lens_custom", false },
        { "LENS_SALES", false },
        { "", false },
    };
    for (const auto& [id, builtin] : cases) {
        EXPECT_EQ(Lenses::isBuiltin(id), builtin) << id;
        EXPECT_EQ(Lenses::lens(id).has_value(), builtin) << id;
    }
    EXPECT_EQ(Lenses::lens("lens_discovery"), Lenses::discovery());
}

TEST(CallLens, RoundTripsThroughJsonAndNeedsAllSixKeys)
{
    CallLens lens { "user-lens", "Board", "Look for risks.", "1. Open\n2. Close", false,
        Date::fromMicrosecondsSince1970(1'765'000'000'123'456) };
    json encoded = lens;
    std::vector<std::string> keys;
    for (const auto& item : encoded.items())
        keys.push_back(item.key());
    EXPECT_EQ(keys, (std::vector<std::string> { "id", "name", "instructions", "playbook", "builtin", "createdAt" }));
    auto decoded = Support::Json::decode<CallLens>(json::parse(encoded.dump()));
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(*decoded, lens);

    for (const auto& key : keys) {
        json spoiled = encoded;
        spoiled.erase(key);
        EXPECT_FALSE(Support::Json::decode<CallLens>(spoiled).has_value()) << "missing " << key;
    }
}

TEST(CallLens, LensesThatDifferOnlyInCreationDateAreNotEqual)
{
    auto moved = Lenses::sales();
    moved.createdAt = moved.createdAt.addingSeconds(0.000001);
    EXPECT_NE(moved, Lenses::sales());
}

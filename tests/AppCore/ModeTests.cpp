#include "AppCore/Mode.h"

#include <gtest/gtest.h>

#include <string>
#include <unordered_set>
#include <vector>

using AppCore::Mode;
using AppCore::ModeWeight;
using Support::Json::json;

namespace {

Mode userMode()
{
    return Mode(
        "user.1", "Tweet", "Make it short.", ModeWeight::heavy, "playful", { "com.twitter", "x" }, Mode::Scope::user);
}

} // namespace

TEST(Mode, RoundTripsThroughJsonWithTheKeysInDeclaredOrder)
{
    json encoded = userMode();
    std::vector<std::string> keys;
    for (const auto& item : encoded.items())
        keys.push_back(item.key());
    EXPECT_EQ(
        keys, (std::vector<std::string> { "id", "name", "template", "weight", "defaultTone", "appMapping", "scope" }));
    EXPECT_EQ(encoded["weight"], "heavy");
    EXPECT_EQ(encoded["scope"], "user");
    EXPECT_EQ(encoded["appMapping"], json::parse(R"(["com.twitter","x"])"));

    auto decoded = Support::Json::decode<Mode>(json::parse(encoded.dump()));
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(*decoded, userMode());
}

TEST(Mode, LeavesAnAbsentToneOutButAlwaysWritesTheMappingList)
{
    auto mode = userMode();
    mode.defaultTone.reset();
    mode.appMapping.clear();
    json encoded = mode;
    EXPECT_FALSE(encoded.contains("defaultTone"));
    EXPECT_EQ(encoded["appMapping"], json::array());
    auto decoded = Support::Json::decode<Mode>(encoded);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(*decoded, mode);
    EXPECT_NE(mode, userMode());
}

TEST(Mode, DecodingFailsOnUnknownRawValuesAndMissingRequiredKeys)
{
    const std::vector<std::pair<const char*, json>> spoilers {
        { "weight", "Heavy" },
        { "weight", "medium" },
        { "scope", "builtin" },
        { "appMapping", "x" },
        { "template", 1 },
    };
    for (const auto& [key, value] : spoilers) {
        json encoded = userMode();
        encoded[key] = value;
        EXPECT_FALSE(Support::Json::decode<Mode>(encoded).has_value()) << key << " = " << value.dump();
    }
    for (const char* key : { "id", "name", "template", "weight", "appMapping", "scope" }) {
        json encoded = userMode();
        encoded.erase(key);
        EXPECT_FALSE(Support::Json::decode<Mode>(encoded).has_value()) << "missing " << key;
    }
}

TEST(Mode, ComparesTextsCanonicallyAndMappingsInOrder)
{
    auto composed = userMode();
    composed.name = "R\u00e9sum\u00e9";
    auto decomposed = composed;
    decomposed.name = "Re\u0301sume\u0301";
    EXPECT_EQ(composed, decomposed);

    auto reordered = userMode();
    reordered.appMapping = { "x", "com.twitter" };
    EXPECT_NE(reordered, userMode());
}

TEST(ModeWeight, ConvertsItsRawValuesBothWaysAndRefusesOthers)
{
    for (auto weight : { ModeWeight::light, ModeWeight::heavy, ModeWeight::raw })
        EXPECT_EQ(AppCore::modeWeightFromString(AppCore::toString(weight)), weight);
    EXPECT_EQ(AppCore::toString(ModeWeight::raw), "raw");
    EXPECT_FALSE(AppCore::modeWeightFromString("Light").has_value());
    EXPECT_EQ(AppCore::modeScopeFromString("system"), Mode::Scope::system);
    EXPECT_FALSE(AppCore::modeScopeFromString("System").has_value());

    std::unordered_set<ModeWeight> weights { ModeWeight::light, ModeWeight::heavy, ModeWeight::raw, ModeWeight::light };
    EXPECT_EQ(weights.size(), 3u);
}

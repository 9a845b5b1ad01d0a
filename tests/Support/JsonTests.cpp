#include "Support/Json.h"

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

using Support::Json::DecodeError;
using Support::Json::json;

TEST(Json, RequiredReadsAreStrictAboutTypes)
{
    json object = json::parse(R"({"flag":1,"count":2.5,"name":3,"items":["a",1],"ok":true,"n":7})");
    EXPECT_THROW(Support::Json::require<bool>(object, "flag"), DecodeError);
    EXPECT_THROW(Support::Json::require<std::int64_t>(object, "count"), DecodeError);
    EXPECT_THROW(Support::Json::require<std::string>(object, "name"), DecodeError);
    EXPECT_THROW(Support::Json::require<std::vector<std::string>>(object, "items"), DecodeError);
    EXPECT_THROW(Support::Json::require<bool>(object, "missing"), DecodeError);
    EXPECT_TRUE(Support::Json::require<bool>(object, "ok"));
    EXPECT_EQ(Support::Json::require<std::int64_t>(object, "n"), 7);
    EXPECT_EQ(Support::Json::require<double>(object, "n"), 7.0);
}

TEST(Json, IntegersBeyondTheTypeAreRefusedNotWrapped)
{
    const json object = json::parse(R"({"past64":9223372036854775808,"max64":9223372036854775807,)"
                                    R"("min64":-9223372036854775808,"past32":2147483648,"negative":-1,)"
                                    R"("list":[1,18446744073709551615]})");
    EXPECT_THROW(Support::Json::require<std::int64_t>(object, "past64"), DecodeError);
    EXPECT_THROW(Support::Json::require<std::int32_t>(object, "past32"), DecodeError);
    EXPECT_THROW(Support::Json::require<std::uint32_t>(object, "negative"), DecodeError);
    EXPECT_THROW(Support::Json::require<std::vector<std::int64_t>>(object, "list"), DecodeError);
    EXPECT_THROW(Support::Json::optional<int>(object, "past64"), DecodeError);
    EXPECT_EQ(Support::Json::require<std::int64_t>(object, "max64"), INT64_MAX);
    EXPECT_EQ(Support::Json::require<std::int64_t>(object, "min64"), INT64_MIN);
    EXPECT_EQ(Support::Json::require<std::uint64_t>(object, "past64"), 9223372036854775808ULL);
    EXPECT_EQ(Support::Json::require<std::int32_t>(object, "negative"), -1);
}

TEST(Json, OptionalReadsTreatMissingAndNullAsAbsent)
{
    json object = json::parse(R"({"a":null,"b":"x","c":5})");
    EXPECT_EQ(Support::Json::optional<std::string>(object, "a"), std::nullopt);
    EXPECT_EQ(Support::Json::optional<std::string>(object, "missing"), std::nullopt);
    EXPECT_EQ(Support::Json::optional<std::string>(object, "b"), "x");
    EXPECT_THROW(Support::Json::optional<std::string>(object, "c"), DecodeError);
}

TEST(Json, WritesOptionalsOnlyWhenPresentAndKeepsKeyOrder)
{
    json object;
    object["z"] = 1;
    Support::Json::putOptional(object, "absent", std::optional<std::string> {});
    Support::Json::putOptional(object, "a", std::optional<std::string> { "é" });
    EXPECT_EQ(Support::Json::compact(object), R"({"z":1,"a":"é"})");
}

TEST(Json, ParseGivesNoValueForMalformedText)
{
    EXPECT_FALSE(Support::Json::parse("{\"a\":"));
    EXPECT_EQ(Support::Json::parse("[1]")->size(), 1u);
}

namespace {

// `depth` arrays or objects, each inside the one before.
std::string nested(std::size_t depth, bool objects)
{
    std::string text;
    for (std::size_t level = 0; level < depth; ++level)
        text += objects ? "{\"a\":" : "[";
    text += "1";
    for (std::size_t level = 0; level < depth; ++level)
        text += objects ? "}" : "]";
    return text;
}

} // namespace

TEST(Json, ParseRefusesNestingDeeperThanTheLimitWithoutBuildingIt)
{
    struct Case {
        std::size_t depth;
        bool objects;
        bool accepted;
    };
    for (const auto& [depth, objects, accepted] : std::vector<Case> { { Support::Json::maxDepth, false, true },
             { Support::Json::maxDepth, true, true }, { Support::Json::maxDepth + 1, false, false },
             { Support::Json::maxDepth + 1, true, false }, { 80000, false, false }, { 80000, true, false } }) {
        const auto text = nested(depth, objects);
        const auto parsed = Support::Json::parse(text);
        EXPECT_EQ(parsed.has_value(), accepted) << depth << " " << objects;
        // What is accepted writes back as it was read; the nlohmann form reads the same.
        if (parsed)
            EXPECT_EQ(parsed->dump(), text);
        EXPECT_EQ(Support::Json::parse<nlohmann::json>(text).has_value(), accepted);
    }
    // Siblings do not add up: many arrays side by side at the limit are fine.
    std::string wide = "[";
    for (int index = 0; index < 1000; ++index)
        wide += (index ? "," : "") + nested(Support::Json::maxDepth - 1, false);
    wide += "]";
    EXPECT_EQ(Support::Json::parse(wide)->size(), 1000u);
    EXPECT_FALSE(Support::Json::parse("[1] x"));
    EXPECT_FALSE(Support::Json::parse(""));
}

TEST(Json, ParseKeepsTheFirstPlaceAndLastValueOfAKeyGivenTwice)
{
    const auto ordered = Support::Json::parse(R"({"b":1,"a":{"x":[1,{"y":null}]},"b":2,"c":"t"})");
    ASSERT_TRUE(ordered);
    EXPECT_EQ(ordered->dump(), R"({"b":2,"a":{"x":[1,{"y":null}]},"c":"t"})");
    const auto sorted = Support::Json::parse<nlohmann::json>(R"({"b":1,"a":2.5,"b":true})");
    ASSERT_TRUE(sorted);
    EXPECT_EQ(sorted->dump(), R"({"a":2.5,"b":true})");
    // Each value as nlohmann's own reader gives it.
    for (const char* text :
        { "null", "true", "-3", "18446744073709551615", "1e300", R"("\u00e9")", "[]", "{}", R"([{"a":[]},{},[[]]])" })
        EXPECT_EQ(Support::Json::parse(text), json::parse(text)) << text;
}

TEST(Json, ParseReadsAnObjectOfManyKeysAtOnce)
{
    // 200 000 keys: looking each up among those before it would take minutes.
    std::string text = "{";
    for (int index = 0; index < 200'000; ++index)
        text += (index ? ",\"k" : "\"k") + std::to_string(index) + "\":" + std::to_string(index);
    text += "}";
    const auto parsed = Support::Json::parse(text);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->size(), 200'000u);
    EXPECT_EQ(parsed->begin().key(), "k0");
    EXPECT_EQ(parsed->at("k199999"), 199'999);
}

#include "Support/Json.h"

#include <cstdint>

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

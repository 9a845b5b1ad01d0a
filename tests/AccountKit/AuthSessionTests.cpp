#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "AccountKit/AuthSession.h"

using AccountKit::AuthSession;
using AccountKit::decodeSession;
using AccountKit::encodeSession;
using Support::Date;

namespace {

AuthSession sample()
{
    return AuthSession { "access.token.value", "refresh-1", Date::fromMicrosecondsSince1970(1'797'000'123'456'789),
        "0B7A5C2E-2C0F-4B9E-9C62-6C1F2D3E4A5B", "ada@example.com" };
}

} // namespace

TEST(AuthSession, EncodesTheFiveKeysInOrderWithTheExpiryInSecondsSince2001)
{
    const auto json = nlohmann::ordered_json::parse(encodeSession(sample()));
    std::vector<std::string> keys;
    for (const auto& [key, value] : json.items())
        keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string> { "accessToken", "refreshToken", "expiresAt", "userID", "email" }));
    EXPECT_DOUBLE_EQ(json["expiresAt"].get<double>(), sample().expiresAt.secondsSince2001());
    EXPECT_NEAR(json["expiresAt"].get<double>(), 1'797'000'123.456789 - 978'307'200, 1e-6);
}

TEST(AuthSession, ReadsBackTheSessionWrittenToTheMicrosecond)
{
    for (const auto& session : {
             sample(),
             AuthSession { "a", "r", Date::fromMicrosecondsSince1970(1), "", "" },
             AuthSession { "a", "r", Date::fromMicrosecondsSince1970(4'102'444'799'999'999), "", "x@y" },
             AuthSession { "a\"b\\c", "r\n", Date::fromMicrosecondsSince1970(-1), "id", "\u00e9@example.com" },
         }) {
        const auto decoded = decodeSession(encodeSession(session));
        ASSERT_TRUE(decoded) << encodeSession(session);
        EXPECT_EQ(*decoded, session);
        EXPECT_EQ(decoded->expiresAt.microsecondsSince1970(), session.expiresAt.microsecondsSince1970());
    }
}

TEST(AuthSession, ReadsTheKeysInAnyOrder)
{
    const auto decoded = decodeSession(
        R"({"email":"ada@example.com","userID":"u","expiresAt":1.5,"refreshToken":"r","accessToken":"a","extra":1})");
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, (AuthSession { "a", "r", Date::fromSecondsSince2001(1.5), "u", "ada@example.com" }));
}

TEST(AuthSession, RefusesABlobMissingAKeyOrHoldingAWrongType)
{
    const auto full = nlohmann::json::parse(encodeSession(sample()));
    for (const auto* key : { "accessToken", "refreshToken", "expiresAt", "userID", "email" }) {
        auto missing = full;
        missing.erase(key);
        EXPECT_FALSE(decodeSession(missing.dump())) << "without " << key;
        auto null = full;
        null[key] = nullptr;
        EXPECT_FALSE(decodeSession(null.dump())) << key << " null";
    }
    auto expiresAsText = full;
    expiresAsText["expiresAt"] = "2027-01-01T00:00:00Z";
    EXPECT_FALSE(decodeSession(expiresAsText.dump()));
    auto idAsNumber = full;
    idAsNumber["userID"] = 42;
    EXPECT_FALSE(decodeSession(idAsNumber.dump()));
    auto outOfRange = full;
    outOfRange["expiresAt"] = 1e300;
    EXPECT_FALSE(decodeSession(outOfRange.dump()));
    for (const auto* blob : { "", "null", "[]", "{", "\"text\"", "{\"accessToken\":\"a\"}" })
        EXPECT_FALSE(decodeSession(blob)) << blob;
}

TEST(AuthSession, CountsTheBoundaryAsExpiring)
{
    const auto now = Date::fromSecondsSince1970(1'800'000'000);
    const struct {
        double secondsLeft;
        double within;
        bool expiring;
    } cases[] = {
        { 60, 60, true },
        { 61, 60, false },
        { 60.000001, 60, false },
        { 0, 0, true },
        { -5, 60, true },
        { 3600, 60, false },
    };
    for (const auto& c : cases) {
        AuthSession session = sample();
        session.expiresAt = now.addingSeconds(c.secondsLeft);
        EXPECT_EQ(session.isExpiring(now, c.within), c.expiring) << c.secondsLeft << " left, within " << c.within;
    }
}

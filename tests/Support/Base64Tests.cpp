#include "Support/Base64.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace {

struct DecodeCase {
    const char* text;
    std::optional<std::string> bytes;
};

TEST(Base64, DecodesOnlyWellFormedPaddedText)
{
    const DecodeCase cases[] = {
        { "", std::string() }, { "Zg==", std::string("f") }, { "Zm8=", std::string("fo") },
        { "Zm9v", std::string("foo") }, { "+//+", std::string("\xfb\xff\xfe", 3) }, { "AAA=", std::string("\0\0", 2) },
        { "Zg", std::nullopt }, // no padding
        { "Zg=", std::nullopt }, // not a multiple of four
        { "Z===", std::nullopt }, // three padding characters
        { "Zg=v", std::nullopt }, // padding before the end
        { "Zm8=Zm8=", std::nullopt }, // padding inside
        { "Zm 9", std::nullopt }, // outside the alphabet
        { "Zm-_", std::nullopt }, // the URL alphabet
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Support::base64Decode(c.text), c.bytes) << c.text;
    }
}

TEST(Base64, RoundTripsEveryLengthAndByte)
{
    std::string bytes;
    for (int i = 0; i < 260; ++i) {
        EXPECT_EQ(Support::base64Decode(Support::base64Encode(bytes)), bytes) << i;
        EXPECT_EQ(Support::Base64URL::decode(Support::Base64URL::encode(bytes)), bytes) << i;
        bytes.push_back(static_cast<char>(i * 37 + 11));
    }
}

TEST(Base64, ReadsAURLSafeTokenPieceWithoutPadding)
{
    EXPECT_EQ(Support::Base64URL::decode("eyJzdWIiOiJ1MSJ9"), std::string(R"({"sub":"u1"})"));
    EXPECT_EQ(Support::Base64URL::decode("-_8"), std::string("\xfb\xff", 2));
    EXPECT_EQ(Support::Base64URL::decode("A"), std::nullopt);
}

} // namespace

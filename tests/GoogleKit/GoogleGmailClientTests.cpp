#include <gtest/gtest.h>

#include "GoogleKit/GoogleGmailClient.h"
#include "GoogleKit/GoogleTestFixture.h"
#include "GoogleKit/RecordingSleeper.h"
#include "Support/Base64.h"

using namespace GoogleKit;
using namespace GoogleKitTests;

namespace {

std::string repeat(const std::string& piece, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

std::string word(const std::string& bytes)
{
    return "=?UTF-8?B?" + Support::base64Encode(bytes) + "?=";
}

std::string headerOf(const std::string& recipients, const std::string& subject)
{
    return "To: " + recipients + "\r\nSubject: " + subject
        + "\r\nMIME-Version: 1.0\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: "
          "base64\r\n\r\n";
}

} // namespace

TEST(MIMEMessage, BuildsTheSevenLinesOfAPlainTextMessage)
{
    const std::string e = "\xC3\xA9"; // é, two bytes
    struct Case {
        const char* name;
        std::vector<std::string> recipients;
        std::string subject;
        std::string body;
        std::string message;
    };
    const Case cases[] = {
        { "trimmed recipients, blank and line-broken ones dropped", { "  a@x.com ", "   ", "b@x\n.com", "c@x.com" },
            "Recap", "", headerOf("a@x.com, c@x.com", "Recap") },
        { "no recipients and an empty subject", {}, "", "", headerOf("", "") },
        { "one accented letter in 42 bytes", { "a@x" }, "R" + e + repeat("a", 39), "",
            headerOf("a@x", word("R" + e + repeat("a", 39))) },
        { "43 bytes give two words", { "a@x" }, "R" + e + repeat("a", 40), "",
            headerOf("a@x", word("R" + e + repeat("a", 39)) + "\r\n " + word("a")) },
        { "50 two-byte characters give 42, 42 and 16 bytes", { "a@x" }, repeat(e, 50), "",
            headerOf("a@x", word(repeat(e, 21)) + "\r\n " + word(repeat(e, 21)) + "\r\n " + word(repeat(e, 8))) },
        { "a line feed is a space and forces a word", { "a@x" }, "two\nwords", "", headerOf("a@x", word("two words")) },
        { "a 57-byte body is one line", { "a@x" }, "s", repeat("x", 57),
            headerOf("a@x", "s") + Support::base64Encode(repeat("x", 57)) },
        { "a 58-byte body is two lines", { "a@x" }, "s", repeat("x", 58),
            headerOf("a@x", "s") + Support::base64Encode(repeat("x", 58)).substr(0, 76) + "\r\n"
                + Support::base64Encode(repeat("x", 58)).substr(76) },
    };
    for (const auto& c : cases)
        EXPECT_EQ(MIMEMessage::build(c.recipients, c.subject, c.body), c.message) << c.name;
    EXPECT_EQ(Support::base64Encode(repeat("x", 57)).size(), 76u);
    EXPECT_TRUE(MIMEMessage::build({}, "", "").ends_with("base64\r\n\r\n"));
    // A character (here 25 bytes of one family emoji) is never split across words.
    const std::string family
        = "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7\xE2\x80\x8D\xF0\x9F\x91\xA6";
    EXPECT_EQ(
        MIMEMessage::encodedHeaderValue("a" + repeat(family, 2), false), word("a" + family) + "\r\n " + word(family));
}

TEST(Base64URL, EncodesWithoutPlusSlashOrPadding)
{
    const std::string bytes = "\xFB\xFF\xBF?>";
    EXPECT_EQ(Support::base64Encode(bytes), "+/+/Pz4=");
    EXPECT_EQ(Support::Base64URL::encode(bytes), "-_-_Pz4");
    EXPECT_EQ(Support::Base64URL::encode(""), "");
    EXPECT_EQ(Support::Base64URL::decode("-_-_Pz4"), bytes);
    EXPECT_EQ(Support::Base64URL::decode("abcde"), std::nullopt);
}

namespace {

struct AGmailMailbox : ::testing::Test, GoogleFixture {
    std::shared_ptr<RecordingSleeper> sleeper = std::make_shared<RecordingSleeper>();
    GoogleGmailClient gmail { service, curl->transport(), google.baseURL(), sleeper };
};

} // namespace

TEST_F(AGmailMailbox, SendsTheRecapAsItsRawMessage)
{
    storeGrant("ada@example.com");
    const auto id = gmail.send({ "bob@example.com" }, "Recap: planning", "Line one\nLine two ✓");
    EXPECT_FALSE(id.empty());
    ASSERT_EQ(google.sentMessages().size(), 1u);
    EXPECT_EQ(
        google.sentMessages()[0], MIMEMessage::build({ "bob@example.com" }, "Recap: planning", "Line one\nLine two ✓"));
    const auto request = google.requests().back();
    EXPECT_EQ(request.target, "/gmail/v1/users/me/messages/send");
    EXPECT_EQ(request.body.find_first_of("+/="), std::string::npos);
}

TEST_F(AGmailMailbox, FailsAt500AfterOneRequestAndWithoutAnID)
{
    storeGrant("ada@example.com");
    google.failNext(1, 500);
    try {
        gmail.send({ "bob@example.com" }, "s", "b");
        FAIL();
    } catch (const GoogleAuthError& error) {
        EXPECT_EQ(error, GoogleAuthError::server(500));
    }
    EXPECT_EQ(google.requests().size(), 1u);
    EXPECT_TRUE(sleeper->pauses().empty());
    google.failNext(1, 200, R"({"id":""})");
    EXPECT_THROW(gmail.send({ "bob@example.com" }, "s", "b"), GoogleAuthError);
}

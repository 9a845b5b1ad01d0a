#include <Support/Url.h>

#include <gtest/gtest.h>

using Support::PercentEncoding;
using Support::QueryItem;
using Support::Url;

namespace {

Url url(std::string_view text)
{
    auto parsed = Url::parse(text);
    if (!parsed) {
        ADD_FAILURE() << "does not parse: " << text;
        return {};
    }
    return *parsed;
}

} // namespace

TEST(Url, PercentEncodesEachCharacterSetAsDocumented)
{
    struct Case {
        std::string text;
        PercentEncoding set;
        std::string expected;
    };
    const std::vector<Case> cases = {
        { "a b", PercentEncoding::queryItem, "a%20b" },
        { "a+b", PercentEncoding::queryItem, "a%2Bb" },
        { "a&b=c", PercentEncoding::queryItem, "a%26b%3Dc" },
        { "#100%", PercentEncoding::queryItem, "%23100%25" },
        { "ção 👍", PercentEncoding::queryItem, "%C3%A7%C3%A3o%20%F0%9F%91%8D" },
        { "http://127.0.0.1:5000/callback?x", PercentEncoding::queryItem, "http://127.0.0.1:5000/callback?x" },
        { "AZaz09-._~", PercentEncoding::unreserved, "AZaz09-._~" },
        { "a/b:c+d e", PercentEncoding::unreserved, "a%2Fb%3Ac%2Bd%20e" },
        { "tok/en+=&", PercentEncoding::queryAllowed, "tok/en+=&" },
        { "a b#", PercentEncoding::queryAllowed, "a%20b%23" },
        { "auth/v1 x%", PercentEncoding::path, "auth/v1%20x%25" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Support::percentEncode(c.text, c.set), c.expected) << c.text;
    }
}

TEST(Url, PercentDecodingUndoesEscapesAndKeepsPlusAndBrokenEscapes)
{
    EXPECT_EQ(Support::percentDecode("a%20b%2Bc+d"), "a b+c+d");
    EXPECT_EQ(Support::percentDecode("%C3%A7"), "ç");
    EXPECT_EQ(Support::percentDecode("100%"), "100%");
    EXPECT_EQ(Support::percentDecode("%zz%4"), "%zz%4");
}

TEST(Url, FormBodiesEncodeEverythingButTheUnreservedCharacters)
{
    EXPECT_EQ(Support::formUrlEncoded({ { "grant_type", "authorization_code" }, { "code", "a+b/c d~-._" },
                  { "redirect_uri", "http://127.0.0.1:5000/cb" } }),
        "grant_type=authorization_code&code=a%2Bb%2Fc%20d~-._&redirect_uri=http%3A%2F%2F127.0.0.1%3A5000%2Fcb");
    EXPECT_EQ(Support::formUrlEncoded({}), "");
}

TEST(Url, ParsesTheAddressesItIsGiven)
{
    const Url plain = url("https://api.openai.com/v1");
    EXPECT_EQ(plain.scheme(), "https");
    EXPECT_EQ(plain.host(), "api.openai.com");
    EXPECT_EQ(plain.port(), std::nullopt);
    EXPECT_EQ(plain.effectivePort(), 443);
    EXPECT_EQ(plain.percentEncodedPath(), "/v1");
    EXPECT_EQ(plain.percentEncodedQuery(), std::nullopt);

    const Url full = url("HTTP://Example.COM:8080/a%20b?x=1&y#frag");
    EXPECT_EQ(full.scheme(), "http");
    EXPECT_EQ(full.host(), "example.com");
    EXPECT_EQ(full.port(), 8080);
    EXPECT_EQ(full.path(), "/a b");
    EXPECT_EQ(full.percentEncodedQuery(), "x=1&y");
    EXPECT_EQ(full.percentEncodedFragment(), "frag");
    EXPECT_EQ(full.string(), "http://example.com:8080/a%20b?x=1&y#frag");
    EXPECT_EQ(full.requestTarget(), "/a%20b?x=1&y");

    const Url v6 = url("ws://[::1]:9000");
    EXPECT_EQ(v6.host(), "::1");
    EXPECT_EQ(v6.string(), "ws://[::1]:9000");
    EXPECT_EQ(v6.requestTarget(), "/");

    const Url deepLink = url("voxlet://signin?th=abc%2Bdef&th=second");
    EXPECT_EQ(deepLink.host(), "signin");
    EXPECT_EQ(deepLink.queryValue("th"), "abc+def");

    const Url mail = url("mailto:a@b.com,c@d.com?subject=Hi%20there");
    EXPECT_FALSE(mail.hasAuthority());
    EXPECT_EQ(mail.percentEncodedPath(), "a@b.com,c@d.com");
    EXPECT_EQ(mail.queryValue("subject"), "Hi there");
}

TEST(Url, RefusesTextThatIsNotAnAbsoluteAddress)
{
    for (const char* text : { "", "no-scheme", "/relative/path", "1http://x", "http://", "https:///path",
             "http://user:secret@example.com/", "http://127.0.0.1@evil.com/", "http://host:99999/", "http://host:12a/",
             "http://ho st/", "http://host/a b", "http://host/%zz", "https://exämple.com/", "http://[zz]/",
             "http://[::1/", "http://host\\@evil.com/", "http://host/\n" }) {
        EXPECT_EQ(Url::parse(text), std::nullopt) << text;
    }
}

TEST(Url, AppendsPathComponentsBehindExactlyOneSlash)
{
    struct Case {
        std::string base;
        std::string component;
        std::string expected;
    };
    const std::vector<Case> cases = {
        { "https://h/v1", "audio/transcriptions", "https://h/v1/audio/transcriptions" },
        { "https://h/v1/", "models", "https://h/v1/models" },
        { "https://h", "auth/v1", "https://h/auth/v1" },
        { "https://h/rest/v1", "/profiles", "https://h/rest/v1/profiles" },
        { "https://h/x", "a b#c?", "https://h/x/a%20b%23c%3F" },
        { "https://h/x?q=1", "y", "https://h/x/y?q=1" },
        { "https://h/x", "", "https://h/x" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(url(c.base).appendingPathComponent(c.component).string(), c.expected)
            << c.base << " + " << c.component;
    }
}

TEST(Url, QueryItemsAreEncodedInOrderAndReadBackUnchanged)
{
    const std::vector<QueryItem> items = {
        { "client_id", "abc.apps" },
        { "redirect_uri", "http://127.0.0.1:5000/callback" },
        { "scope", "openid email" },
        { "value", "a+b&c=d" },
        { "name", "São Paulo ✓" },
        { "flag", std::nullopt },
        { "empty", "" },
    };
    const Url built = url("https://accounts.example.com/o/oauth2/auth").withQueryItems(items);
    EXPECT_EQ(built.string(),
        "https://accounts.example.com/o/oauth2/auth?client_id=abc.apps"
        "&redirect_uri=http://127.0.0.1:5000/callback&scope=openid%20email"
        "&value=a%2Bb%26c%3Dd&name=S%C3%A3o%20Paulo%20%E2%9C%93&flag&empty=");
    EXPECT_EQ(built.queryItems(), items);
    EXPECT_EQ(built.queryValue("flag"), std::nullopt);
    EXPECT_EQ(built.queryValue("empty"), "");
}

TEST(Url, NoQueryItemsMeansNoQuestionMark)
{
    EXPECT_EQ(url("https://h/rest/v1/profiles?old=1").withQueryItems({}).string(), "https://h/rest/v1/profiles");
    EXPECT_TRUE(url("https://h/x").queryItems().empty());
    EXPECT_EQ(url("https://h/x?&&a=1&").queryItems(), (std::vector<QueryItem> { { "a", "1" } }));
    EXPECT_EQ(url("https://h/x").withPercentEncodedQuery("conferenceDataVersion=1&sendUpdates=all").string(),
        "https://h/x?conferenceDataVersion=1&sendUpdates=all");
}

TEST(Url, OnlySecureOrLoopbackAddressesMayCarryKeys)
{
    struct Case {
        std::string address;
        bool expected;
    };
    const std::vector<Case> cases = {
        { "https://api.openai.com/v1", true },
        { "wss://api.openai.com/v1/realtime", true },
        { "http://127.0.0.1:8080/v1", true },
        { "http://127.255.3.9/", true },
        { "http://localhost/", true },
        { "http://LOCALHOST:3000/", true },
        { "ws://[::1]:9000/", true },
        { "http://[::ffff:127.0.0.1]/", true },
        { "http://api.openai.com/v1", false },
        { "ws://example.com/", false },
        { "http://128.0.0.1/", false },
        { "http://10.0.0.1/", false },
        { "http://127.0.0.1.evil.com/", false },
        { "http://localhost.evil.com/", false },
        { "http://0x7f000001/", false },
        { "http://[::2]/", false },
        { "ftp://127.0.0.1/", false },
        { "voxlet://signin", false },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(url(c.address).isSecureOrLoopback(), c.expected) << c.address;
    }
    EXPECT_FALSE(Url().isSecureOrLoopback());
}

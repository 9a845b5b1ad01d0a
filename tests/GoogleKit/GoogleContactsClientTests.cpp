#include <gtest/gtest.h>

#include "GoogleKit/GoogleContactsClient.h"
#include "GoogleKit/GoogleTestFixture.h"
#include "GoogleKit/RecordingSleeper.h"

using namespace GoogleKit;
using namespace GoogleKitTests;

namespace {

GoogleContact contact(std::optional<std::string> name, std::vector<std::string> emails)
{
    return { std::move(name), std::move(emails) };
}

} // namespace

TEST(GoogleContactsClient, ReadsAPageOfPeopleIntoNamesAndAddresses)
{
    struct Case {
        const char* body;
        std::vector<GoogleContact> contacts;
        std::optional<std::string> next;
    };
    const Case cases[] = {
        { R"({"connections":[{"names":[{"displayName":"Ada"}],"emailAddresses":[{"value":"a@x"},{"type":"work"},{"value":""}]}]})",
            { contact("Ada", { "a@x" }) }, std::nullopt },
        { R"({"connections":[{"names":[{"displayName":"No mail"}]},{"emailAddresses":[{"value":" B@x "},{"value":"b@x"}]}]})",
            { contact(std::nullopt, { " B@x ", "b@x" }) }, std::nullopt },
        { R"({"connections":[{"names":[{},{"displayName":"Later"}],"emailAddresses":[{"value":"c@x"}]}]})",
            { contact(std::nullopt, { "c@x" }) }, std::nullopt },
        { R"({"connections":[{"names":[{"displayName":""}],"emailAddresses":[{"value":"d@x"}]}]})",
            { contact("", { "d@x" }) }, std::nullopt },
        { R"({"nextPageToken":"t+1"})", {}, "t+1" },
        { R"({})", {}, std::nullopt },
    };
    for (const auto& c : cases) {
        const auto page = GoogleContactsClient::decodePage(c.body, 200);
        EXPECT_EQ(page.contacts, c.contacts) << c.body;
        EXPECT_EQ(page.nextPageToken, c.next) << c.body;
    }
    for (const auto* bad : { "[]", "nope", R"({"connections":{}})", R"({"nextPageToken":3})",
             R"({"connections":[{"emailAddresses":[{"value":1}]}]})", R"({"connections":[7]})" })
        EXPECT_THROW(GoogleContactsClient::decodePage(bad, 203), GoogleAuthError) << bad;
}

TEST(GoogleContactsClient, ReadsOnlyTheFieldsItUsesButJudgesThemWhereverTheyStand)
{
    struct Case {
        const char* body;
        std::vector<GoogleContact> contacts;
        std::optional<std::string> next;
    };
    const Case cases[] = {
        // Real pages carry more: resource names, etags, metadata, other fields of each address.
        { R"({"connections":[{"resourceName":"people/c1","etag":"%E","metadata":{"sources":[{"type":"CONTACT",)"
          R"("emailAddresses":7,"names":{}}],"value":3},"names":[{"metadata":{"primary":true},"displayName":"Ada",)"
          R"("givenName":"Ada"}],"emailAddresses":[{"metadata":{"value":[1]},"value":"a@x","type":"home"}]}],)"
          R"("totalPeople":1,"totalItems":1.5e3,"nextSyncToken":null,"x":[[{"connections":1}]]})",
            { contact("Ada", { "a@x" }) }, std::nullopt },
        // Nulls stand for nothing.
        { R"({"connections":null,"nextPageToken":null})", {}, std::nullopt },
        { R"({"connections":[{"names":null,"emailAddresses":[{"value":null},{"value":"b@x"}]}]})",
            { contact(std::nullopt, { "b@x" }) }, std::nullopt },
        { R"({"connections":[{"names":[{"displayName":null},{"displayName":"Later"}],"emailAddresses":[{"value":"c@x"}]}]})",
            { contact(std::nullopt, { "c@x" }) }, std::nullopt },
        { R"({"connections":[{"emailAddresses":null},{"names":[],"emailAddresses":[]}]})", {}, std::nullopt },
        // A key given twice counts with its last value, as in a parsed object.
        { R"({"nextPageToken":5,"connections":7,"nextPageToken":"t2","connections":[{"emailAddresses":[{"value":"d@x"}]}]})",
            { contact(std::nullopt, { "d@x" }) }, "t2" },
        { R"({"connections":[{"emailAddresses":[{"value":"e@x"}],"names":[{"displayName":"E"}],)"
          R"("emailAddresses":[{"value":1,"value":"f@x"}],"names":[{"displayName":2,"displayName":"F"}]}]})",
            { contact("F", { "f@x" }) }, std::nullopt },
        { R"({"connections":[{"emailAddresses":[{"value":"g@x"}]}],"connections":[]})", {}, std::nullopt },
        // Text as JSON gives it: escapes decoded, the order of addresses kept.
        { R"({"connections":[{"names":[{"displayName":"Z\u00e9 \"Q\""}],"emailAddresses":[{"value":"h\/1@x"},{"value":"H@x"}]}]})",
            { contact("Z\u00E9 \"Q\"", { "h/1@x", "H@x" }) }, std::nullopt },
    };
    for (const auto& c : cases) {
        const auto page = GoogleContactsClient::decodePage(c.body, 200);
        EXPECT_EQ(page.contacts, c.contacts) << c.body;
        EXPECT_EQ(page.nextPageToken, c.next) << c.body;
    }
    const char* const bad[] = {
        // Not one JSON object.
        "",
        "null",
        "\"text\"",
        "7",
        R"({"connections":[]} {})",
        R"({"connections":[)",
        R"({"a":1,})",
        R"({"a":"\ud800"})",
        "{\"a\":\"\xff\"}",
        R"({"a":1e999})",
        // A field used, of another type, even on a person without an address or in a later entry.
        R"({"connections":"none"})",
        R"({"connections":[null]})",
        R"({"connections":[[]]})",
        R"({"nextPageToken":{"t":1}})",
        R"({"nextPageToken":true})",
        R"({"connections":[{"names":[{"displayName":"Ada"}],"emailAddresses":{}}]})",
        R"({"connections":[{"names":"Ada"}]})",
        R"({"connections":[{"names":[{"displayName":"A"},7]}]})",
        R"({"connections":[{"names":[{"displayName":"A"},{"displayName":[]}],"emailAddresses":[{"value":"a@x"}]}]})",
        R"({"connections":[{"emailAddresses":[{"value":"a@x"},"b@x"]}]})",
        R"({"connections":[{"emailAddresses":[{"value":{"v":"a@x"}}]}]})",
        // The last of a key given twice is the wrong type.
        R"({"nextPageToken":"t","nextPageToken":1})",
        R"({"connections":[{"emailAddresses":[{"value":"a@x","value":false}]}]})",
        R"({"connections":[],"connections":{}})",
    };
    for (const auto* body : bad)
        EXPECT_THROW(GoogleContactsClient::decodePage(body, 203), GoogleAuthError) << body;
}

TEST(GoogleContactsClient, ReadsAPlainPageAsItReadsOneWithEscapesOrFractions)
{
    // Each page as Google writes it, and again with a field that only the general reading takes
    // (a fraction, an escape, a number of 19 digits, a byte-order mark): the same contacts.
    const std::string pages[] = {
        R"({"connections":[{"names":[{"displayName":"Ada"}],"emailAddresses":[{"value":"a@x"}]}],"nextPageToken":"t"})",
        "{\"connections\":[{\"names\":[{\"displayName\":\"Jos\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x91\x8D\"}],"
        "\"emailAddresses\":[{\"value\":\"j\xC3\xA9@x\"}]}]}",
        R"({ "connections" : [ { "emailAddresses" : [ { "value" : "b@x" } ] , "n" : [ true , false , null , -0 , 12 ] } ] })",
    };
    const std::string unusual[]
        = { R"({"pad":1.5,)", R"({"pad":"\n",)", R"({"pad":1234567890123456789,)", "\xEF\xBB\xBF{" };
    for (const auto& page : pages) {
        const auto plain = GoogleContactsClient::decodePage(page, 200);
        EXPECT_FALSE(plain.contacts.empty()) << page;
        for (const auto& head : unusual) {
            const auto other = GoogleContactsClient::decodePage(head + page.substr(1), 200);
            EXPECT_EQ(other.contacts, plain.contacts) << head << page;
            EXPECT_EQ(other.nextPageToken, plain.nextPageToken) << head << page;
        }
    }
    EXPECT_EQ(
        GoogleContactsClient::decodePage(pages[1], 200).contacts[0].name, "Jos\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x91\x8D");
    // Text that is not UTF-8 is no page, on either reading: a stray continuation byte, an overlong
    // form, a surrogate, past U+10FFFF, a sequence cut short.
    for (const char* bytes : { "\x80", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE2\x82" }) {
        const std::string name = std::string(R"({"connections":[{"names":[{"displayName":"a)") + bytes
            + R"("}],"emailAddresses":[{"value":"a@x"}]}]})";
        EXPECT_THROW(GoogleContactsClient::decodePage(name, 200), GoogleAuthError) << name;
        EXPECT_THROW(GoogleContactsClient::decodePage(R"({"pad":1.5,)" + name.substr(1), 200), GoogleAuthError) << name;
    }
}

TEST(GoogleContactsClient, EncodesThePageTokenAsAQueryValue)
{
    const GoogleContactsClient client([](std::stop_token) { return std::string("t"); }, {},
        [](const Support::HttpRequest&, std::stop_token) { return Support::HttpResponse {}; }, {},
        *Support::Url::parse("https://people.example.com"));
    EXPECT_EQ(client.connectionsURL(100, std::nullopt).string(),
        "https://people.example.com/v1/people/me/connections?personFields=names,emailAddresses&pageSize=100");
    EXPECT_EQ(client.connectionsURL(5, "a b+c/d=e&f").string(),
        "https://people.example.com/v1/people/me/connections?personFields=names,emailAddresses&pageSize=5"
        "&pageToken=a%20b%2Bc/d%3De%26f");
}

TEST(ContactDedup, KeepsTheFirstOccurrenceOfEachAddressWhateverItsCase)
{
    const std::vector<GoogleContact> list { contact("Ada", { "ada@x.com", "ADA@x.com" }),
        contact("Bob", { "bob@x.com" }) };
    struct Case {
        const char* name;
        std::vector<GoogleContact> accumulated;
        std::vector<GoogleContact> page;
        std::vector<GoogleContact> merged;
    };
    const Case cases[] = {
        { "a known address in other letters is dropped, a new one kept", list,
            { contact("Bobby", { "BOB@X.COM", "bobby@x.com" }) },
            { list[0], list[1], contact("Bobby", { "bobby@x.com" }) } },
        { "a contact with only known addresses is dropped", list, { contact("Ada 2", { "Ada@X.com" }) }, list },
        { "a repeat in one contact or a later one is dropped", {},
            { contact("Cy", { "cy@x.com", "CY@x.com" }), contact("Cy again", { "cy@X.com", "dee@x.com" }) },
            { contact("Cy", { "cy@x.com" }), contact("Cy again", { "dee@x.com" }) } },
        { "an empty page leaves the list as it is, duplicates included", list, {}, list },
        { "full Unicode lower-casing", { contact("Ö", { "ÖZ@x.com" }) }, { contact("ö", { "öz@x.com", "ǅ@x.com" }) },
            { contact("Ö", { "ÖZ@x.com" }), contact("ö", { "ǅ@x.com" }) } },
        { "names play no part", list, { contact(std::nullopt, { "new@x.com" }) },
            { list[0], list[1], contact(std::nullopt, { "new@x.com" }) } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ContactDedup::merge(c.accumulated, c.page), c.merged) << c.name;
}

TEST(GoogleContactsPageCache, GivesWhatMergingThePagesGivesAndRestartsOnAFirstPage)
{
    const std::vector<std::vector<GoogleContact>> pages {
        { contact("Ada", { "ada@x.com" }), contact("Bob", { "bob@x.com", "BOB@x.com" }) },
        { contact("Ada", { "ADA@X.COM", "ada2@x.com" }), contact("Cy", { "cy@x.com" }) },
        {},
        { contact("Bob", { "Bob@x.com" }), contact("Dee", { "dee@x.com" }) },
    };
    GoogleContactsPageCache cache;
    std::vector<GoogleContact> merged;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        merged = ContactDedup::merge(merged, pages[i]);
        EXPECT_EQ(cache.add(pages[i], i == 0), merged) << "page " << i;
    }
    EXPECT_EQ(cache.add(pages[1], true), ContactDedup::merge({}, pages[1]));
    cache.clear();
    EXPECT_TRUE(cache.contacts().empty());
}

namespace {

struct AGoogleContactsBook : ::testing::Test, GoogleFixture {
    std::shared_ptr<RecordingSleeper> sleeper = std::make_shared<RecordingSleeper>();
    GoogleContactsClient contacts { service, curl->transport(), google.baseURL(), sleeper };
};

} // namespace

TEST_F(AGoogleContactsBook, IsPagedToTheEndThroughTokensHoldingPlusSlashEqualsAndAmpersand)
{
    storeGrant("ada@example.com");
    std::vector<TestPeers::FakeGoogle::Person> people;
    for (int i = 0; i < 7; ++i)
        people.push_back({ "P" + std::to_string(i), { "p" + std::to_string(i) + "@x.com" } });
    google.setPeople(people);

    std::vector<GoogleContact> all;
    std::optional<std::string> token;
    int pages = 0;
    do {
        auto page = contacts.fetchPage(3, token);
        all.insert(all.end(), page.contacts.begin(), page.contacts.end());
        token = page.nextPageToken;
        ++pages;
    } while (token && pages < 10);
    EXPECT_EQ(pages, 3);
    ASSERT_EQ(all.size(), 7u);
    EXPECT_EQ(all.back(), contact("P6", { "p6@x.com" }));
    const auto asked = google.pageTokensAsked();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0], "pg+3/x=&y") << "Google read the token as it was given";
}

TEST_F(AGoogleContactsBook, FailsWithTheStatusOfABadReply)
{
    storeGrant("ada@example.com");
    google.failNext(1, 403);
    EXPECT_THROW(contacts.fetchPage(100, std::nullopt), GoogleAuthError);
    google.failNext(1, 200, "not json");
    try {
        contacts.fetchPage(100, std::nullopt);
        FAIL();
    } catch (const GoogleAuthError& error) {
        EXPECT_EQ(error, GoogleAuthError::server(200));
    }
}

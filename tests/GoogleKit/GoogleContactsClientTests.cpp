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

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "CorvelleApp/Google/GoogleArea.h"
#include "GoogleKit/BrowserStandIn.h"
#include "GoogleKit/FakeGoogle.h"
#include "CorvelleApp/Channels/ChannelsArea.h"
#include "GoogleKit/GoogleTokenStore.h"
#include "Support/Clock.h"
#include "Support/CurlHttpTransport.h"
#include "Support/Executor.h"
#include "Support/MainQueue.h"
#include "Support/MemorySecretStore.h"

using namespace CorvelleApp;
using GoogleKit::GoogleAuthError;

namespace {

constexpr const char* account = "ada-login";

struct AGoogleArea : ::testing::Test {
    AGoogleArea() { google.start(); }
    ~AGoogleArea() override
    {
        area.reset();
        curl.reset();
        google.stop();
    }

    std::shared_ptr<GoogleArea> make(bool withClientID = true)
    {
        GoogleArea::Dependencies dependencies;
        if (withClientID) {
            dependencies.config = GoogleKit::GoogleOAuthConfig { TestPeers::FakeGoogle::defaultClientID, "",
                google.url("/o/oauth2/v2/auth"), google.url("/token"), google.url("/revoke"),
                google.url("/oauth2/v3/userinfo") };
            dependencies.apiBases = GoogleKit::GoogleAPIBases { google.baseURL(), google.baseURL(), google.baseURL() };
        }
        dependencies.secrets = secrets;
        dependencies.account = account;
        dependencies.http = curl->transport();
        dependencies.openInBrowser = [this](const Support::Url& consent) { followConsent(consent); };
        dependencies.executor = std::make_shared<Support::InlineExecutor>();
        dependencies.mainQueue = mainQueue;
        dependencies.clock = clock;
        return GoogleArea::create(std::move(dependencies));
    }

    // The browser: asks for the consent page and follows its redirect to the listener.
    void followConsent(const Support::Url& consent)
    {
        Support::HttpRequest request;
        request.url = consent;
        const auto reply = curl->perform(request, {});
        const auto redirect = Support::Url::parse(reply.headers.value("Location").value_or(""));
        ASSERT_TRUE(redirect && redirect->port());
        GoogleKitTests::getFromListener(*redirect->port(), redirect->requestTarget());
    }

    void storeGrant(const std::string& email)
    {
        const auto [refresh, access] = google.issueGrant(email);
        secrets->write("com.corvelle.google", account,
            GoogleKit::encodeConnection({ refresh, access, clock->now().addingSeconds(3600), email, { "email" } }));
    }

    TestPeers::FakeGoogle google;
    std::shared_ptr<Support::ManualClock> clock
        = std::make_shared<Support::ManualClock>(Support::Date::fromSecondsSince1970(1'797'000'000));
    std::shared_ptr<Support::MemorySecretStore> secrets = std::make_shared<Support::MemorySecretStore>();
    std::shared_ptr<Support::ManualMainQueue> mainQueue = std::make_shared<Support::ManualMainQueue>();
    std::shared_ptr<Support::CurlHttpTransport> curl = Support::CurlHttpTransport::create();
    std::shared_ptr<GoogleArea> area;
};

AgendaCalendarEvent meeting()
{
    return { "Planning", *Support::Date::parseIso8601("2026-12-18T14:00:00Z"), 30, "UTC", { "bob@example.com" },
        "r-1" };
}

} // namespace

TEST_F(AGoogleArea, WithoutAClientIDOffersNoGoogleAndAnswersNotConnected)
{
    area = make(false);
    EXPECT_FALSE(area->isAvailable());
    area->launch();
    ASSERT_TRUE(area->connectModel());
    EXPECT_FALSE(area->connectModel()->isConnected());
    EXPECT_EQ(area->connectGoogle(), CorvelleUI::GoogleConnectOutcome::failed());
    EXPECT_FALSE(area->googleConnected());
    EXPECT_EQ(area->sendGmail({ "bob@example.com" }, "s", "b"), EmailRecapSendOutcome::failed);
    EXPECT_THROW(area->createCalendarEvent(meeting()), GoogleAuthError);
    EXPECT_THROW(area->loadGoogleContacts(std::nullopt), GoogleAuthError);
    EXPECT_NO_THROW(area->disconnectGoogle());
    EXPECT_TRUE(google.requests().empty());
    EXPECT_EQ(secrets->readCount("com.corvelle.google"), 0);
}

TEST_F(AGoogleArea, ShowsTheStoredAccountAtLaunchAndReadsTheKeyringOnce)
{
    storeGrant("ada@example.com");
    area = make();
    area->launch();
    EXPECT_FALSE(area->connectModel()) << "the model waits for the background read";
    mainQueue->drain();
    ASSERT_TRUE(area->connectModel());
    EXPECT_EQ(area->connectModel()->phase(), CorvelleUI::GoogleConnectModel::Phase::connected("ada@example.com"));
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(area->googleConnected());
    EXPECT_EQ(secrets->readCount("com.corvelle.google"), 1);
}

TEST_F(AGoogleArea, ConnectsThroughTheModelAndDisconnectsEmptyingTheContacts)
{
    area = make();
    area->launch();
    mainQueue->drain();
    area->connectModel()->connect();
    mainQueue->drain();
    EXPECT_EQ(area->connectModel()->phase(), CorvelleUI::GoogleConnectModel::Phase::connected("ada@example.com"));
    EXPECT_TRUE(area->googleConnected());

    google.setPeople({ { "Bob", { "bob@x.com", "BOB@x.com" } }, { "Cy", { "cy@x.com", "cy2@x.com" } } });
    EXPECT_FALSE(area->loadGoogleContacts(std::nullopt).first->empty());
    area->connectModel()->disconnect();
    mainQueue->drain();
    EXPECT_FALSE(area->googleConnected());
    EXPECT_FALSE(area->connectModel()->isConnected());
    EXPECT_TRUE(area->contactsCache().contacts().empty());
    EXPECT_EQ(area->sendGmail({ "bob@example.com" }, "s", "b"), EmailRecapSendOutcome::disconnected);
}

TEST_F(AGoogleArea, PagesContactsToTheEndOneEntryPerAddressAndRestartsOnAFirstPage)
{
    storeGrant("ada@example.com");
    area = make();
    std::vector<TestPeers::FakeGoogle::Person> people;
    for (int i = 0; i < 250; ++i)
        people.push_back({ "P" + std::to_string(i), { "p" + std::to_string(i) + "@x.com" } });
    people[120].emails = { "P3@X.com", "new@x.com" }; // one known address in other letters, one new
    google.setPeople(people);

    std::optional<std::string> token;
    GoogleArea::AgendaContacts contacts;
    std::vector<GoogleArea::AgendaContacts> answers;
    int pages = 0;
    do {
        std::tie(contacts, token) = area->loadGoogleContacts(token);
        answers.push_back(contacts);
        ++pages;
    } while (token && pages < 10);
    EXPECT_EQ(pages, 3);
    ASSERT_EQ(contacts->size(), 250u);
    EXPECT_EQ((*contacts)[120], (AgendaContact { "P120", "new@x.com" }));
    EXPECT_EQ(contacts->back(), (AgendaContact { "P249", "p249@x.com" }));
    // An answer still held is never changed by the later pages.
    EXPECT_EQ(answers[0]->size(), 100u);
    EXPECT_EQ(answers[1]->size(), 200u);

    const auto restarted = area->loadGoogleContacts(std::nullopt);
    EXPECT_EQ(restarted.first->size(), 100u);
    EXPECT_EQ(contacts->size(), 250u);
    answers.clear();
    contacts.reset();
    // Released answers let the list grow in place; it still equals the merge of the pages.
    const auto second = area->loadGoogleContacts(restarted.second);
    ASSERT_EQ(second.first->size(), 200u);
    EXPECT_EQ((*second.first)[150], (AgendaContact { "P150", "p150@x.com" }));
    google.failNext(2, 503);
    EXPECT_THROW(area->loadGoogleContacts(second.second), GoogleAuthError);
    EXPECT_EQ(area->contactsCache().contacts().size(), 200u) << "a failed page leaves the cache";
}

TEST_F(AGoogleArea, SchedulesMeetingsWithAMeetOnCreateOnlyAndNoDescription)
{
    storeGrant("ada@example.com");
    area = make();
    const auto [id, meet] = area->createCalendarEvent(meeting());
    EXPECT_TRUE(meet.has_value());
    auto created = nlohmann::json::parse(google.eventBody(id).value());
    EXPECT_TRUE(created.contains("conferenceData"));
    EXPECT_FALSE(created.contains("description"));

    auto later = meeting();
    later.durationMinutes = 45;
    area->updateCalendarEvent(id, later);
    const auto updated = nlohmann::json::parse(google.eventBody(id).value());
    EXPECT_FALSE(updated.contains("conferenceData"));
    EXPECT_EQ(updated["end"]["dateTime"], "2026-12-18T14:45:00Z");

    area->cancelCalendarEvent(id);
    EXPECT_EQ(google.eventBody(id), std::nullopt);
}

TEST_F(AGoogleArea, TheChannelAgendasServicesGoThroughItsHooksAndFailAsDisconnectedOnceItIsGone)
{
    storeGrant("ada@example.com");
    area = make();
    google.setPeople({ { "Ana", { "Ana@Example.com" } }, { "Bo", { "bo@example.com" } } });
    const auto calendar = CorvelleApp::ChannelsArea::agendaCalendar(area);
    const auto contacts = CorvelleApp::ChannelsArea::agendaContacts(area);
    const auto [id, meet] = calendar.createEvent(meeting(), {});
    EXPECT_TRUE(meet.has_value());
    ASSERT_TRUE(google.eventBody(id).has_value());
    calendar.cancelEvent(id, {});
    EXPECT_EQ(google.eventBody(id), std::nullopt);
    const auto [listed, next] = contacts.loadContacts(std::nullopt, {});
    ASSERT_TRUE(listed);
    ASSERT_EQ(listed->size(), 2u);
    EXPECT_EQ((*listed)[0].id(), "ana@example.com");
    EXPECT_EQ(next, std::nullopt);

    area.reset();
    EXPECT_THROW(calendar.cancelEvent(id, {}), GoogleKit::GoogleAuthError);
    EXPECT_THROW(contacts.loadContacts(std::nullopt, {}), GoogleKit::GoogleAuthError);
}

TEST_F(AGoogleArea, SendsARecapAndMapsItsOutcome)
{
    storeGrant("ada@example.com");
    area = make();
    EXPECT_EQ(area->sendGmail({ "bob@example.com" }, "Recap", "Notes"), EmailRecapSendOutcome::sent);
    EXPECT_EQ(google.sentMessages().size(), 1u);
    google.failNext(1, 500);
    EXPECT_EQ(area->sendGmail({ "bob@example.com" }, "Recap", "Notes"), EmailRecapSendOutcome::failed);
    google.revokeEveryGrant();
    EXPECT_EQ(area->sendGmail({ "bob@example.com" }, "Recap", "Notes"), EmailRecapSendOutcome::disconnected);
}

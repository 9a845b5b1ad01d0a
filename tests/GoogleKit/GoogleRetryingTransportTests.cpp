#include <gtest/gtest.h>

#include <atomic>
#include <variant>

#include "GoogleKit/GoogleGmailClient.h"
#include "GoogleKit/GoogleRetryingTransport.h"
#include "GoogleKit/GoogleTestFixture.h"
#include "GoogleKit/RecordingSleeper.h"

using namespace GoogleKit;
using namespace GoogleKitTests;
using namespace std::chrono_literals;

namespace {

struct AGoogleRetryingTransport : ::testing::Test, GoogleFixture {
    std::string firstToken = google.issueGrant("ada@example.com").second;
    std::string refreshedToken = google.issueGrant("ada@example.com").second;
    std::atomic<int> refreshes = 0;
    std::atomic<int> builds = 0;
    std::shared_ptr<RecordingSleeper> sleeper = std::make_shared<RecordingSleeper>();

    GoogleRetryingTransport make(const std::set<std::int64_t>& transient)
    {
        return GoogleRetryingTransport([this](std::stop_token) { return firstToken; },
            [this](std::stop_token) {
                ++refreshes;
                return refreshedToken;
            },
            curl->transport(), sleeper, transient);
    }

    std::variant<std::int64_t, GoogleAuthError> call(const GoogleRetryingTransport& transport, const Support::Url& url)
    {
        try {
            return transport
                .send(
                    [&](const std::string& token) {
                        ++builds;
                        return googleRequest("GET", url, token);
                    },
                    {})
                .status;
        } catch (const GoogleAuthError& error) {
            return error;
        }
    }

    std::vector<std::string> bearers() const
    {
        std::vector<std::string> tokens;
        for (const auto& request : google.requests())
            tokens.push_back(request.headers.value("Authorization").value_or(""));
        return tokens;
    }
};

} // namespace

TEST_F(AGoogleRetryingTransport, RefreshesOnceAndWaitsOutOneOverloadPerCall)
{
    using Result = std::variant<std::int64_t, GoogleAuthError>;
    struct Case {
        std::vector<int> statuses; // the fake's answers in turn, 0: the real reply (200)
        Result result;
        std::size_t requests;
        int refreshes;
        std::size_t pauses;
    };
    const Case cases[] = {
        { {}, 200, 1, 0, 0 },
        { { 401 }, 200, 2, 1, 0 },
        { { 401, 401 }, GoogleAuthError::disconnected(), 2, 1, 0 },
        { { 503, 503 }, GoogleAuthError::server(503), 2, 0, 1 },
        { { 503, 401 }, 200, 3, 1, 1 },
        { { 401, 503 }, 200, 3, 1, 1 },
        { { 401, 503, 401 }, GoogleAuthError::disconnected(), 3, 1, 1 },
        { { 500 }, 200, 2, 0, 1 },
        { { 404 }, 404, 1, 0, 0 },
        { { 400 }, 400, 1, 0, 0 },
    };
    const auto transport = make(GoogleRetryingTransport::defaultTransientStatuses());
    const auto url = google.url("/oauth2/v3/userinfo");
    for (const auto& c : cases) {
        const auto before = google.requests().size();
        const auto pausesBefore = sleeper->pauses().size();
        refreshes = 0;
        google.failSequence(c.statuses);
        EXPECT_EQ(call(transport, url), c.result);
        const auto tokens = bearers();
        ASSERT_EQ(tokens.size() - before, c.requests);
        EXPECT_EQ(refreshes, c.refreshes);
        EXPECT_EQ(sleeper->pauses().size() - pausesBefore, c.pauses);
        // Each attempt carries the token current at it: the refreshed one from the refresh on.
        bool refreshed = false;
        for (std::size_t i = before; i < tokens.size(); ++i) {
            EXPECT_EQ(tokens[i], "Bearer " + (refreshed ? refreshedToken : firstToken));
            refreshed = refreshed || (i - before < c.statuses.size() && c.statuses[i - before] == 401);
        }
    }
    for (const auto pause : sleeper->pauses()) {
        EXPECT_GE(pause, 500ms);
        EXPECT_LE(pause, 1000ms);
    }
}

TEST_F(AGoogleRetryingTransport, HandsA500StraightBackWithGmailsSet)
{
    google.failSequence({ 500 });
    EXPECT_EQ(call(make(GoogleGmailClient::transientStatuses()), google.url("/oauth2/v3/userinfo")),
        (std::variant<std::int64_t, GoogleAuthError>(500)));
    EXPECT_EQ(google.requests().size(), 1u);
    EXPECT_TRUE(sleeper->pauses().empty());
}

TEST_F(AGoogleRetryingTransport, ReportsACutOrRefusedConnectionOnceAndNeverBuildsWithoutAToken)
{
    const auto url = google.url("/oauth2/v3/userinfo");
    google.cutNextReply();
    EXPECT_EQ(call(make(GoogleRetryingTransport::defaultTransientStatuses()), url),
        (std::variant<std::int64_t, GoogleAuthError>(GoogleAuthError::network("urlerror_-1005"))));
    EXPECT_EQ(google.requests().size(), 1u) << "a failed exchange is not replayed";
    builds = 0;
    google.stop();
    EXPECT_EQ(call(make(GoogleRetryingTransport::defaultTransientStatuses()), url),
        (std::variant<std::int64_t, GoogleAuthError>(GoogleAuthError::network("urlerror_-1004"))));
    EXPECT_EQ(builds, 1);

    builds = 0;
    GoogleRetryingTransport disconnected([](std::stop_token) -> std::string { throw GoogleAuthError::disconnected(); },
        {}, curl->transport(), sleeper, GoogleRetryingTransport::defaultTransientStatuses());
    EXPECT_EQ(call(disconnected, url), (std::variant<std::int64_t, GoogleAuthError>(GoogleAuthError::disconnected())));
    EXPECT_EQ(builds, 0);
}

TEST_F(AGoogleRetryingTransport, SendsNoTokenToAnAddressThatIsNotHttps)
{
    EXPECT_EQ(call(make(GoogleRetryingTransport::defaultTransientStatuses()),
                  *Support::Url::parse("http://calendar.example.com/calendar/v3")),
        (std::variant<std::int64_t, GoogleAuthError>(GoogleAuthError::network("insecure_endpoint"))));
}

TEST(GoogleRetryingTransport, DrawsItsPauseFromHalfASecondToOne)
{
    double least = 1, most = 0;
    for (int i = 0; i < 2000; ++i) {
        const auto pause = GoogleRetryingTransport::drawPause();
        ASSERT_GE(pause, 0.5);
        ASSERT_LE(pause, 1.0);
        least = std::min(least, pause);
        most = std::max(most, pause);
    }
    EXPECT_LT(least, 0.51);
    EXPECT_GT(most, 0.99);
}

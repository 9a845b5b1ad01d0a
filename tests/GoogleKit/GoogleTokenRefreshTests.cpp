#include <gtest/gtest.h>

#include <future>

#include "GoogleKit/GoogleTestFixture.h"

using namespace GoogleKit;
using namespace GoogleKitTests;

namespace {

struct AGoogleGrant : ::testing::Test, GoogleFixture { };

} // namespace

TEST_F(AGoogleGrant, IsRefreshedFromSixtySecondsBeforeItsExpiryOn)
{
    const auto connection = storeGrant("ada@example.com", 61);
    EXPECT_EQ(service->validAccessToken(), connection.accessToken);
    EXPECT_EQ(google.countRefreshGrants(), 0u);

    clock->advance(std::chrono::seconds(1));
    const auto fresh = service->validAccessToken();
    EXPECT_NE(fresh, connection.accessToken);
    EXPECT_EQ(google.countRefreshGrants(), 1u);
    const auto refreshed = stored().value();
    EXPECT_EQ(refreshed.accessToken, fresh);
    EXPECT_EQ(refreshed.refreshToken, connection.refreshToken) << "a reply without refresh_token keeps it";
    EXPECT_EQ(refreshed.accessExpiry, clock->now().addingSeconds(3599));
    EXPECT_EQ(refreshed.email, connection.email);
    EXPECT_EQ(refreshed.grantedScopes, connection.grantedScopes);
}

TEST_F(AGoogleGrant, TakesANewRefreshTokenAndAnHourWhenTheReplySaysNoLifetime)
{
    const auto connection = storeGrant("ada@example.com");
    google.setRotatesRefreshTokens(true);
    google.setExpiresIn(std::nullopt);
    service->forceRefreshedToken();
    const auto refreshed = stored().value();
    EXPECT_NE(refreshed.refreshToken, connection.refreshToken);
    EXPECT_EQ(refreshed.accessExpiry, clock->now().addingSeconds(3600));
    EXPECT_NO_THROW(service->forceRefreshedToken()) << "the new refresh token works";
}

TEST_F(AGoogleGrant, IsForgottenWhenGoogleRefusesItsRefreshToken)
{
    const auto connection = storeGrant("ada@example.com", 10);
    google.failNext(1, 400, R"({"error":"invalid_grant"})");
    EXPECT_EQ(failureOf([&] { service->validAccessToken(); }), GoogleAuthError::disconnected());
    EXPECT_EQ(stored(), std::nullopt);
    const auto requests = google.requests().size();
    EXPECT_EQ(failureOf([&] { service->validAccessToken(); }), GoogleAuthError::disconnected());
    EXPECT_EQ(failureOf([&] { service->forceRefreshedToken(); }), GoogleAuthError::disconnected());
    EXPECT_EQ(google.requests().size(), requests);
}

TEST_F(AGoogleGrant, IsKeptWhenARefreshFailsOtherwise)
{
    const auto connection = storeGrant("ada@example.com", 10);
    struct Case {
        int status;
        std::string body;
        GoogleAuthError expected;
    };
    const Case cases[] = {
        { 500, "", GoogleAuthError::server(500) },
        { 400, R"({"error":"invalid_request"})", GoogleAuthError::server(400) },
        { 400, "not json", GoogleAuthError::server(400) },
        { 200, R"({"token_type":"Bearer"})", GoogleAuthError::server(200) },
        { 200, R"({"access_token":7})", GoogleAuthError::server(200) },
    };
    for (const auto& c : cases) {
        google.failNext(1, c.status, c.body);
        EXPECT_EQ(failureOf([&] { service->validAccessToken(); }), c.expected) << c.status << " " << c.body;
        EXPECT_EQ(stored(), connection);
    }
    google.stop();
    EXPECT_EQ(failureOf([&] { service->validAccessToken(); }), GoogleAuthError::network("urlerror_-1004"));
    EXPECT_EQ(stored(), connection);
}

TEST_F(AGoogleGrant, IsRevokedAndForgottenOnDisconnectEvenWhenTheRevokeFails)
{
    service->disconnect();
    EXPECT_TRUE(google.requests().empty()) << "nothing stored, nothing sent";

    const auto connection = storeGrant("ada@example.com");
    service->disconnect();
    EXPECT_TRUE(google.isRefreshTokenRevoked(connection.refreshToken));
    EXPECT_EQ(stored(), std::nullopt);

    storeGrant("ada@example.com");
    google.failNext(1, 400);
    EXPECT_NO_THROW(service->disconnect());
    EXPECT_EQ(stored(), std::nullopt);

    storeGrant("ada@example.com");
    google.stop();
    EXPECT_NO_THROW(service->disconnect());
    EXPECT_EQ(stored(), std::nullopt);
}

TEST_F(AGoogleGrant, RefreshedDuringADisconnectOrAnotherConnectLeavesTheNewerStateStanding)
{
    // A disconnect made while the refresh reply is on its way.
    storeGrant("ada@example.com", 10);
    google.holdRefreshes(true);
    auto refresh = std::async(std::launch::async, [&] { return failureOf([&] { service->validAccessToken(); }); });
    ASSERT_TRUE(google.waitForHeldRefreshes(1));
    service->disconnect();
    google.releaseHeldRefreshes();
    EXPECT_EQ(refresh.get(), GoogleAuthError::disconnected());
    EXPECT_EQ(stored(), std::nullopt);

    // Another account connected while the refresh reply is on its way.
    storeGrant("ada@example.com", 10);
    auto second = std::async(std::launch::async, [&] { return service->validAccessToken(); });
    ASSERT_TRUE(google.waitForHeldRefreshes(1));
    const auto bob = storeGrant("bob@example.com");
    google.releaseHeldRefreshes();
    EXPECT_EQ(second.get(), bob.accessToken);
    EXPECT_EQ(stored(), bob);
}

TEST_F(AGoogleGrant, RefusedAfterAnotherAccountConnectedLeavesThatAccountStored)
{
    const auto ada = storeGrant("ada@example.com", 10);
    const auto bob = storeGrant("bob@example.com");
    google.failNext(1, 400, R"({"error":"invalid_grant"})");
    EXPECT_EQ(service->refreshAccessToken(ada), bob);
    EXPECT_EQ(stored(), bob);
}

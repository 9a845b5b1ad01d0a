// The channels' client as the application builds it: over the real sign-in client, its session
// in memory, and the local fake backend.

#include <gtest/gtest.h>

#include "AccountKit/FakeBackend.h"
#include "CorvelleApp/AccountsFixture.h"
#include "ChannelsKit/ChannelsError.h"
#include "CorvelleApp/Accounts/AccountsArea.h"
#include "CorvelleApp/Channels/ChannelsArea.h"

namespace {

using namespace AccountsAreaTesting;
using ChannelsKit::ChannelsError;
using Kind = ChannelsError::Kind;

std::unique_ptr<CorvelleApp::ChannelsArea> channelsOf(AccountsFixture& fixture)
{
    return std::make_unique<CorvelleApp::ChannelsArea>(CorvelleApp::ChannelsArea::Dependencies {
        .config = fixture.area->config(),
        .identityProvider = fixture.area->channelsIdentityProvider(),
        .forceRefresh = fixture.area->channelsForcedIdentityProvider(),
        .http = fixture.curl->transport(),
    });
}

ChannelsError failureOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const ChannelsError& error) {
        return error;
    }
    ADD_FAILURE() << "no ChannelsError";
    return ChannelsError::server("<none>");
}

TEST(ChannelsArea, ListsTheSignedInUsersChannelsWithTheSessionsToken)
{
    AccountsFixture fixture;
    const auto session = fixture.sessionFor("ada@example.com");
    fixture.storeSession(session);
    const auto channels = channelsOf(fixture);
    EXPECT_TRUE(fixture.backend.channels().requests().empty());
    EXPECT_EQ(channels->client()->currentIdentity(),
        (ChannelsKit::ChannelsIdentity { session.accessToken, session.userID, "ada@example.com" }));
    const auto created = channels->client()->createChannel("Team");
    const auto listed = channels->client()->listChannels();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].id, created.id);
    const auto request = fixture.backend.channels().requests().back();
    EXPECT_EQ(request.path, "/rest/v1/channels");
    EXPECT_EQ(request.headers.value("Authorization"), "Bearer " + session.accessToken);
    EXPECT_EQ(request.headers.value("apikey"), TestPeers::FakeBackend::defaultPublishableKey);
}

TEST(ChannelsArea, RefreshesAnExpiredTokenOnceThroughTheForcedProvider)
{
    AccountsFixture fixture;
    const auto session = fixture.sessionFor("ada@example.com");
    fixture.storeSession(session);
    const auto channels = channelsOf(fixture);
    fixture.backend.expireAccessTokensEarly();
    EXPECT_TRUE(channels->client()->listChannels().empty());
    const auto requests = fixture.backend.channels().requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_NE(requests[1].headers.value("Authorization"), "Bearer " + session.accessToken);
    EXPECT_EQ(fixture.stored()->accessToken, requests[1].headers.value("Authorization")->substr(7));
}

TEST(ChannelsArea, TurnsTheSignInClientsFailuresIntoChannelErrors)
{
    {
        AccountsFixture fixture;
        const auto channels = channelsOf(fixture);
        EXPECT_EQ(failureOf([&] { channels->client()->listChannels(); }), ChannelsError(Kind::notSignedIn));
        EXPECT_TRUE(fixture.backend.channels().requests().empty());
    }
    {
        AccountsFixture fixture;
        auto session = fixture.sessionFor("ada@example.com");
        session.expiresAt = Support::Date::now().addingSeconds(-60);
        fixture.storeSession(session);
        const auto channels = channelsOf(fixture);
        fixture.backend.replyNext("/auth/v1/token",
            { .status = 400,
                .headers = { { "Content-Type", "application/json" } },
                .body = R"({"error_code":"refresh_token_not_found","msg":"Invalid Refresh Token"})" });
        EXPECT_EQ(failureOf([&] { channels->client()->listChannels(); }), ChannelsError(Kind::sessionExpired));
    }
    {
        AccountsFixture fixture;
        auto session = fixture.sessionFor("ada@example.com");
        session.expiresAt = Support::Date::now().addingSeconds(-60);
        fixture.storeSession(session);
        const auto channels = channelsOf(fixture);
        fixture.backend.stop();
        EXPECT_EQ(failureOf([&] { channels->client()->listChannels(); }), ChannelsError(Kind::network));
        EXPECT_EQ(failureOf([&] { channels->client()->currentIdentity(); }), ChannelsError(Kind::network));
    }
}

} // namespace

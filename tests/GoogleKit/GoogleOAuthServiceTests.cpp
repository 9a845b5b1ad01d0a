#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "GoogleKit/BrowserStandIn.h"
#include "GoogleKit/GoogleTestFixture.h"
#include "GoogleKit/LoopbackCallbackParse.h"
#include "Support/Base64.h"
#include "Support/Log.h"
#include "Support/MemorySecretStore.h"

// The suite compiles a few files to an object; this file's helpers keep their own names.
namespace GoogleOAuthServiceTests {

using namespace GoogleKit;
using namespace GoogleKitTests;
using namespace std::chrono_literals;

namespace {

const std::string successReply = LoopbackReplies::okResponse(LoopbackReplies::successPage());
const std::string failureReply = LoopbackReplies::okResponse(LoopbackReplies::failurePage());

struct AGoogleConnect : ::testing::Test, GoogleFixture {
    // The loopback port of the last consent request the fake saw.
    std::uint16_t lastListenerPort() const
    {
        for (const auto& request : google.requests()) {
            if (request.path != "/o/oauth2/v2/auth")
                continue;
            const auto url = Support::Url::parse("http://127.0.0.1" + request.target);
            const auto redirect = Support::Url::parse(url->queryValue("redirect_uri").value_or(""));
            return redirect ? redirect->port().value_or(0) : 0;
        }
        return 0;
    }
};

} // namespace

TEST(GoogleOAuthConfig, BuildsTheConsentAddressWithItsTenItemsInOrder)
{
    GoogleOAuthConfig config { "client-1.apps", "",
        *Support::Url::parse("https://accounts.example.com/o/oauth2/v2/auth"), {}, {}, {} };
    EXPECT_EQ(config.authorizationURL("http://127.0.0.1:5123/callback", "CHALLENGE", "STATE-1~x").string(),
        "https://accounts.example.com/o/oauth2/v2/auth?client_id=client-1.apps&response_type=code"
        "&redirect_uri=http://127.0.0.1:5123/callback"
        "&scope=https://www.googleapis.com/auth/calendar.events%20https://www.googleapis.com/auth/contacts.readonly"
        "%20https://www.googleapis.com/auth/gmail.send%20openid%20email"
        "&code_challenge=CHALLENGE&code_challenge_method=S256&access_type=offline&include_granted_scopes=true"
        "&prompt=consent&state=STATE-1~x");
}

TEST(GoogleOAuthConfig, RefusesEndpointsThatAreNotHttps)
{
    const auto https = *Support::Url::parse("https://oauth2.example.com/token");
    const auto loopback = *Support::Url::parse("http://127.0.0.1:8080/token");
    const auto plain = *Support::Url::parse("http://oauth2.example.com/token");
    EXPECT_TRUE((GoogleOAuthConfig { "c", "", https, https, https, https }.endpointsAreSecure()));
    EXPECT_TRUE((GoogleOAuthConfig { "c", "", loopback, loopback, loopback, loopback }.endpointsAreSecure()));
    EXPECT_FALSE((GoogleOAuthConfig { "c", "", https, plain, https, https }.endpointsAreSecure()));
    EXPECT_FALSE((GoogleOAuthConfig { "c", "", https, https, https, {} }.endpointsAreSecure()));
    EXPECT_THROW(GoogleOAuthService(GoogleOAuthConfig { "c", "", https, https, plain, https },
                     GoogleTokenStore(std::make_shared<MemoryGoogleSecretStore>()), {}, {},
                     std::make_shared<Support::ManualClock>(), 300),
        std::invalid_argument);
}

TEST(GoogleOAuthService, FormEncodesValuesButTheUnreservedCharacters)
{
    const auto request = GoogleOAuthService::formEncode(*Support::Url::parse("https://oauth2.example.com/token"),
        { { "a", "x y" }, { "b", "1+2/3" }, { "c", "~-._" }, { "d", "é&=" } });
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.timeout, std::chrono::seconds(30));
    EXPECT_EQ(request.headers.value("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(request.body, "a=x%20y&b=1%2B2%2F3&c=~-._&d=%C3%A9%26%3D");
}

TEST(GoogleOAuthService, ReadsTheEmailOfAnIDTokensPayload)
{
    auto token = [](const std::string& payload) {
        return "eyJhbGciOiJSUzI1NiJ9." + Support::Base64URL::encode(payload) + ".sig";
    };
    // Payload lengths giving one and two padding characters once re-padded.
    const std::string one = R"({"email":"ada@example.com","xyz":1})";
    const std::string two = R"({"email":"ada@example.com","xy":1})";
    ASSERT_EQ(Support::Base64URL::encode(one).size() % 4, 3u);
    ASSERT_EQ(Support::Base64URL::encode(two).size() % 4, 2u);
    struct Case {
        std::string idToken;
        std::optional<std::string> email;
    };
    const Case cases[] = {
        { token(one), "ada@example.com" },
        { token(two), "ada@example.com" },
        { token(R"({"sub":"1"})"), std::nullopt },
        { token(R"({"email":7})"), std::nullopt },
        { token("not json"), std::nullopt },
        { "..only" + Support::Base64URL::encode(one), std::nullopt },
        { "." + Support::Base64URL::encode(one) + "..", std::nullopt },
        { "head.%%%.sig", std::nullopt },
        { "", std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(GoogleOAuthService::emailFromIDToken(c.idToken), c.email) << c.idToken;
}

TEST_F(AGoogleConnect, StoresTheGrantAfterTheBrowserReturnsAndStopsItsListener)
{
    strayTargets = { "/favicon.ico", "/callback?code=forged&state=WRONG" };
    const auto connection = service->connect();
    EXPECT_EQ(listenerReplies,
        (std::vector<std::string> { LoopbackReplies::notFound, LoopbackReplies::notFound, successReply }));
    EXPECT_EQ(connection.email, "ada@example.com");
    EXPECT_EQ(connection.grantedScopes, GoogleOAuthConfig::scopes());
    EXPECT_EQ(connection.accessExpiry, clock->now().addingSeconds(3599));
    EXPECT_EQ(stored(), connection);
    EXPECT_EQ(service->currentConnection(), connection);
    EXPECT_EQ(google.count("/oauth2/v3/userinfo"), 0u);

    const auto requests = google.requests();
    const auto exchange
        = *std::find_if(requests.begin(), requests.end(), [](const auto& request) { return request.path == "/token"; });
    EXPECT_EQ(exchange.body.find("client_secret"), std::string::npos);
    EXPECT_FALSE(somethingListensOn(lastListenerPort()));
}

TEST_F(AGoogleConnect, LearnsTheEmailFromUserinfoWhenTheIDTokenHasNoneOrLeavesItEmpty)
{
    struct Case {
        bool idToken;
        int userinfoStatus;
        std::string email;
    };
    for (const auto& c :
        { Case { true, 200, "ada@example.com" }, Case { false, 200, "ada@example.com" }, Case { false, 503, "" } }) {
        google.setIDToken(c.idToken, /*withEmail=*/false);
        google.setUserinfoStatus(c.userinfoStatus);
        EXPECT_EQ(service->connect().email, c.email);
        EXPECT_EQ(stored()->email, c.email);
    }
    EXPECT_EQ(google.count("/oauth2/v3/userinfo"), 3u);
}

TEST_F(AGoogleConnect, FailsWithTheRedirectsErrorOrRefusalAndKeepsAnEarlierGrant)
{
    const auto earlier = storeGrant("earlier@example.com");
    struct Case {
        std::string error;
        GoogleAuthError expected;
    };
    for (const auto& c : { Case { "access_denied", GoogleAuthError::denied() },
             Case { "server_error", GoogleAuthError::network("server_error") } }) {
        listenerReplies.clear();
        google.setConsent({ .error = c.error });
        EXPECT_EQ(failureOf([&] { service->connect(); }), c.expected) << c.error;
        EXPECT_EQ(listenerReplies, std::vector<std::string> { failureReply });
        EXPECT_EQ(stored(), earlier);
        EXPECT_FALSE(somethingListensOn(lastListenerPort()));
    }
}

TEST_F(AGoogleConnect, IgnoresAnErrorWithoutTheStateAndTimesOutAfterFiveMinutesOnItsClock)
{
    google.setConsent({ .error = "server_error", .returnsState = false });
    auto connect = std::async(std::launch::async, [&] { return failureOf([&] { service->connect(); }); });
    // Only the clock ends the wait: advance it until the connect gives up.
    double advanced = 0;
    while (connect.wait_for(20ms) != std::future_status::ready) {
        clock->advance(std::chrono::seconds(100));
        advanced += 100;
        ASSERT_LT(advanced, 100'000);
    }
    EXPECT_EQ(connect.get(), GoogleAuthError::network("timeout"));
    EXPECT_GE(advanced, 300);
    EXPECT_EQ(listenerReplies, std::vector<std::string> { LoopbackReplies::notFound });
    EXPECT_EQ(stored(), std::nullopt);
    EXPECT_FALSE(somethingListensOn(lastListenerPort()));
}

TEST_F(AGoogleConnect, StoresNothingWhenTheTokenReplyLacksARefreshToken)
{
    google.setCodeReplyCarriesRefreshToken(false);
    EXPECT_EQ(failureOf([&] { service->connect(); }), GoogleAuthError::server(200));
    EXPECT_EQ(stored(), std::nullopt);
    EXPECT_FALSE(somethingListensOn(lastListenerPort()));
}

TEST_F(AGoogleConnect, StopsWhenItsCallerCancels)
{
    google.setConsent({ .error = "server_error", .returnsState = false });
    std::stop_source source;
    auto connect = std::async(std::launch::async, [&] { service->connect(source.get_token()); });
    ASSERT_TRUE(google.waitForRequestsOf("/o/oauth2/v2/auth"));
    std::this_thread::sleep_for(50ms);
    source.request_stop();
    EXPECT_THROW(connect.get(), GoogleOperationCancelled);
    EXPECT_FALSE(somethingListensOn(lastListenerPort()));
}

TEST_F(AGoogleConnect, SendsTheClientSecretOfTheBuildWhenItIsSet)
{
    google.setRequiredClientSecret("desktop-client-secret");
    EXPECT_EQ(failureOf([&] { service->connect(); }), GoogleAuthError::server(401));
    auto withSecret = config();
    withSecret.clientSecret = "desktop-client-secret";
    GoogleOAuthService secretive(
        withSecret, GoogleTokenStore(memory), [this](const Support::Url& url) { followConsent(url); },
        curl->transport(), clock, 300);
    const auto connection = secretive.connect();
    EXPECT_EQ(stored(), connection);
    clock->advance(std::chrono::hours(2));
    EXPECT_NE(secretive.validAccessToken(), connection.accessToken);
    std::vector<bool> carriedSecret;
    for (const auto& request : google.requests())
        if (request.path == "/token")
            carriedSecret.push_back(request.body.ends_with("&client_secret=desktop-client-secret"));
    EXPECT_EQ(carriedSecret, (std::vector<bool> { false, true, true }));
}

TEST_F(AGoogleConnect, LeavesNoTokenInAnyLogLineOrError)
{
    google.setTokenPrefix("SECRET");
    auto secrets = std::make_shared<Support::MemorySecretStore>();
    auto keyring = makeService(std::make_shared<KeychainGoogleTokenStore>(secrets, "ada"));
    Support::Log::Capture log;
    std::vector<std::string> errors;
    auto note = [&](auto&& operation) {
        try {
            operation();
        } catch (const std::exception& error) {
            errors.emplace_back(error.what());
        }
    };
    note([&] { keyring->connect(); });
    note([&] { keyring->forceRefreshedToken(); });
    google.failNext(1, 500, R"({"error":"SECRET-in-a-body"})");
    note([&] { keyring->forceRefreshedToken(); });
    secrets->setFailing(true);
    note([&] { keyring->disconnect(); });
    secrets->setFailing(false);
    note([&] { keyring->connect(); });
    google.stop();
    note([&] { keyring->validAccessToken(); });
    note([&] { keyring->forceRefreshedToken(); });

    EXPECT_FALSE(log.lines().empty()) << "the keyring's failure was logged";
    EXPECT_GE(errors.size(), 2u);
    // Every token and code the fake issued begins with "SECRET"; the states and verifiers are
    // what the fake received.
    std::vector<std::string> secretsSeen { "SECRET" };
    for (const auto& request : google.requests()) {
        const auto url = Support::Url::parse("http://127.0.0.1" + request.target);
        if (auto state = url->queryValue("state"))
            secretsSeen.push_back(*state);
        const auto form = Support::Url::parse("http://127.0.0.1/?" + request.body);
        if (auto verifier = form ? form->queryValue("code_verifier") : std::nullopt)
            secretsSeen.push_back(*verifier);
    }
    ASSERT_GE(secretsSeen.size(), 5u);
    for (const auto& secret : secretsSeen) {
        for (const auto& line : log.lines())
            EXPECT_EQ(line.find(secret), std::string::npos) << line;
        for (const auto& error : errors)
            EXPECT_EQ(error.find(secret), std::string::npos) << error;
    }
}

} // namespace GoogleOAuthServiceTests

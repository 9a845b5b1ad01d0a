#include "GoogleKit/GoogleTestFixture.h"

#include <stdexcept>

#include "GoogleKit/BrowserStandIn.h"

namespace GoogleKitTests {

GoogleFixture::GoogleFixture()
    : clock(std::make_shared<Support::ManualClock>(Support::Date::fromSecondsSince1970(1'797'000'000)))
    , memory(std::make_shared<GoogleKit::MemoryGoogleSecretStore>())
    , curl(Support::CurlHttpTransport::create())
{
    google.start();
    service = makeService(memory);
}

GoogleFixture::~GoogleFixture()
{
    google.releaseHeldRefreshes();
    service.reset();
    curl.reset();
    google.stop();
}

GoogleKit::GoogleOAuthConfig GoogleFixture::config() const
{
    return { TestPeers::FakeGoogle::defaultClientID, "", google.url("/o/oauth2/v2/auth"), google.url("/token"),
        google.url("/revoke"), google.url("/oauth2/v3/userinfo") };
}

std::shared_ptr<GoogleKit::GoogleOAuthService> GoogleFixture::makeService(
    std::shared_ptr<GoogleKit::GoogleSecretStore> store)
{
    return std::make_shared<GoogleKit::GoogleOAuthService>(
        config(), GoogleKit::GoogleTokenStore(std::move(store)),
        [this](const Support::Url& url) { listenerReplies.push_back(followConsent(url)); }, curl->transport(), clock,
        300);
}

std::string GoogleFixture::followConsent(const Support::Url& consentURL)
{
    Support::HttpRequest request;
    request.url = consentURL;
    const auto consent = curl->perform(request, {});
    const auto location = consent.headers.value("Location");
    if (consent.status != 302 || !location)
        throw std::runtime_error("the fake refused the consent request: " + consent.body);
    const auto redirect = Support::Url::parse(*location);
    if (!redirect || !redirect->port())
        throw std::runtime_error("the consent redirected to no loopback address");
    for (const auto& target : strayTargets)
        listenerReplies.push_back(getFromListener(*redirect->port(), target));
    return getFromListener(*redirect->port(), redirect->requestTarget());
}

GoogleKit::GoogleConnection GoogleFixture::storeGrant(const std::string& email, double seconds)
{
    const auto [refresh, access] = google.issueGrant(email);
    GoogleKit::GoogleConnection connection { refresh, access, clock->now().addingSeconds(seconds), email,
        { "openid", "email" } };
    GoogleKit::GoogleTokenStore(memory).save(connection);
    return connection;
}

std::optional<GoogleKit::GoogleConnection> GoogleFixture::stored() const
{
    return GoogleKit::GoogleTokenStore(memory).load();
}

} // namespace GoogleKitTests

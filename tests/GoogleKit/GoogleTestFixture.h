#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "GoogleKit/FakeGoogle.h"
#include "GoogleKit/GoogleOAuthService.h"
#include "GoogleKit/GoogleTokenStore.h"
#include "Support/Clock.h"
#include "Support/CurlHttpTransport.h"

namespace GoogleKitTests {

// The GoogleAuthError an operation failed with; none when it succeeded.
template <class F> std::optional<GoogleKit::GoogleAuthError> failureOf(F&& operation)
{
    try {
        operation();
    } catch (const GoogleKit::GoogleAuthError& error) {
        return error;
    }
    return std::nullopt;
}

// The real OAuth service over the real transport against the local fake Google, with the grant
// in memory and time on a manual clock. The browser stand-in follows the consent page's redirect
// to the loopback listener, after the stray requests a test asks for.
struct GoogleFixture {
    GoogleFixture();
    ~GoogleFixture();

    GoogleKit::GoogleOAuthConfig config() const;
    std::shared_ptr<GoogleKit::GoogleOAuthService> makeService(std::shared_ptr<GoogleKit::GoogleSecretStore> store);

    // As a browser: asks the fake for the consent page, then sends each target of
    // `strayTargets` to the listener and then the redirect's. Gives the listener's last reply.
    std::string followConsent(const Support::Url& consentURL);

    // A connection as a connect leaves it, made at the fake without a browser, expiring in
    // `seconds`.
    GoogleKit::GoogleConnection storeGrant(const std::string& email, double seconds = 3600);
    std::optional<GoogleKit::GoogleConnection> stored() const;

    TestPeers::FakeGoogle google;
    std::shared_ptr<Support::ManualClock> clock;
    std::shared_ptr<GoogleKit::MemoryGoogleSecretStore> memory;
    std::shared_ptr<Support::CurlHttpTransport> curl;
    std::vector<std::string> strayTargets;
    std::vector<std::string> listenerReplies;
    std::shared_ptr<GoogleKit::GoogleOAuthService> service;
};

} // namespace GoogleKitTests

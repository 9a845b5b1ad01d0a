#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Support/Url.h"

namespace GoogleKit {

// Who the program is to Google and where Google's four OAuth endpoints are. The program's values
// are build settings defaulting to the hosts Google publishes; tests hand in loopback addresses.
struct GoogleOAuthConfig {
    std::string clientID;
    // Sent as `client_secret` with the code exchange and the refresh when not empty. Google's
    // desktop clients may ask for it although it is no secret in a program users have.
    std::string clientSecret;
    Support::Url authorizationEndpoint;
    Support::Url tokenEndpoint;
    Support::Url revokeEndpoint;
    Support::Url userinfoEndpoint;

    // The five scopes asked for, in order: calendar events, read-only contacts, sending mail,
    // "openid" and "email".
    static const std::vector<std::string>& scopes();

    // The build's settings; none when the build has no client id or an endpoint setting is not
    // an https address.
    static std::optional<GoogleOAuthConfig> application();

    // Whether every endpoint is https (or loopback, for tests): tokens go nowhere else.
    bool endpointsAreSecure() const;

    // The consent page's address: the authorization endpoint with exactly ten query items.
    Support::Url authorizationURL(
        const std::string& redirectURI, const std::string& challenge, const std::string& state) const;
};

// The HTTPS bases of the three Google APIs the clients call, build settings with Google's hosts
// as defaults.
struct GoogleAPIBases {
    Support::Url calendar; // followed by /calendar/v3/…
    Support::Url people; // followed by /v1/people/…
    Support::Url gmail; // followed by /gmail/v1/…

    static std::optional<GoogleAPIBases> application();
};

} // namespace GoogleKit

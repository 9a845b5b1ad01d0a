#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Support/Url.h"

namespace Support {
class UserDefaults;
}

namespace GoogleKit {

// What the build says of Google: the program's OAuth client and Google's addresses. The client id
// and secret are empty unless the build gives them; the addresses default to the hosts Google
// publishes. Each is the default of a user setting of the same meaning.
struct GoogleBuildSettings {
    std::string clientID;
    std::string clientSecret;
    std::string authorizationEndpoint;
    std::string tokenEndpoint;
    std::string revokeEndpoint;
    std::string userinfoEndpoint;
    std::string calendarBase;
    std::string peopleBase;
    std::string gmailBase;

    static GoogleBuildSettings application();
};

// Who the program is to Google and where Google's four OAuth endpoints are. The program's values
// are user settings whose defaults are the build's; tests hand in loopback addresses.
struct GoogleOAuthConfig {
    static constexpr const char* clientIDKey = "google.clientID";
    static constexpr const char* clientSecretKey = "google.clientSecret";
    static constexpr const char* authorizationEndpointKey = "google.authorizationEndpoint";
    static constexpr const char* tokenEndpointKey = "google.tokenEndpoint";
    static constexpr const char* revokeEndpointKey = "google.revokeEndpoint";
    static constexpr const char* userinfoEndpointKey = "google.userinfoEndpoint";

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

    // The settings, each falling back to its build default; none when there is no client id (no
    // Google), or when an endpoint is not an https address (this machine excepted), the latter
    // with the log line "Corvelle google: <setting> is not an https address — Google is off".
    static std::optional<GoogleOAuthConfig> fromDefaults(
        const Support::UserDefaults& defaults, const GoogleBuildSettings& build = GoogleBuildSettings::application());
    // Whether this copy has a Google client id, from the settings or the build: whether Google is
    // set up at all. Logs nothing.
    static bool hasClientID(
        const Support::UserDefaults& defaults, const GoogleBuildSettings& build = GoogleBuildSettings::application());

    // Whether every endpoint is https (or loopback, for tests): tokens go nowhere else.
    bool endpointsAreSecure() const;

    // The consent page's address: the authorization endpoint with exactly ten query items.
    Support::Url authorizationURL(
        const std::string& redirectURI, const std::string& challenge, const std::string& state) const;
};

// The HTTPS bases of the three Google APIs the clients call, user settings whose defaults are the
// build's (Google's hosts).
struct GoogleAPIBases {
    static constexpr const char* calendarKey = "google.calendarBaseURL";
    static constexpr const char* peopleKey = "google.peopleBaseURL";
    static constexpr const char* gmailKey = "google.gmailBaseURL";

    Support::Url calendar; // followed by /calendar/v3/…
    Support::Url people; // followed by /v1/people/…
    Support::Url gmail; // followed by /gmail/v1/…

    // None when a base is not an https address (this machine excepted), with the same log line.
    static std::optional<GoogleAPIBases> fromDefaults(
        const Support::UserDefaults& defaults, const GoogleBuildSettings& build = GoogleBuildSettings::application());
};

} // namespace GoogleKit

#include "GoogleKit/GoogleOAuthConfig.h"

#include "Support/Log.h"
#include "Support/UserDefaults.h"

#ifndef CORVELLE_GOOGLE_CLIENT_ID
#define CORVELLE_GOOGLE_CLIENT_ID ""
#endif
// Set by the module's build settings (src/GoogleKit/CMakeLists.txt); empty where a build compiles
// this source without them, which then offers no Google connection.
#ifndef CORVELLE_GOOGLE_CLIENT_SECRET
#define CORVELLE_GOOGLE_CLIENT_SECRET ""
#endif
#ifndef CORVELLE_GOOGLE_AUTHORIZATION_ENDPOINT
#define CORVELLE_GOOGLE_AUTHORIZATION_ENDPOINT ""
#endif
#ifndef CORVELLE_GOOGLE_TOKEN_ENDPOINT
#define CORVELLE_GOOGLE_TOKEN_ENDPOINT ""
#endif
#ifndef CORVELLE_GOOGLE_REVOKE_ENDPOINT
#define CORVELLE_GOOGLE_REVOKE_ENDPOINT ""
#endif
#ifndef CORVELLE_GOOGLE_USERINFO_ENDPOINT
#define CORVELLE_GOOGLE_USERINFO_ENDPOINT ""
#endif
#ifndef CORVELLE_GOOGLE_CALENDAR_BASE
#define CORVELLE_GOOGLE_CALENDAR_BASE ""
#endif
#ifndef CORVELLE_GOOGLE_PEOPLE_BASE
#define CORVELLE_GOOGLE_PEOPLE_BASE ""
#endif
#ifndef CORVELLE_GOOGLE_GMAIL_BASE
#define CORVELLE_GOOGLE_GMAIL_BASE ""
#endif

namespace GoogleKit {

namespace {

std::string setting(const Support::UserDefaults& defaults, const char* key, const std::string& buildDefault)
{
    return defaults.stringValue(key).value_or(buildDefault);
}

// The address a setting holds, when it is one tokens may go to: https, or http to this machine.
// The line names the setting, never its value.
std::optional<Support::Url> secureAddress(
    const Support::UserDefaults& defaults, const char* key, const std::string& buildDefault)
{
    const auto url = Support::Url::parse(setting(defaults, key, buildDefault));
    if (!url || !url->hasAuthority() || !url->isSecureOrLoopback()
        || (url->scheme() != "https" && url->scheme() != "http")) {
        Support::Log::error("Corvelle google: {} is not an https address \u2014 Google is off", key);
        return std::nullopt;
    }
    return url;
}

} // namespace

const std::vector<std::string>& GoogleOAuthConfig::scopes()
{
    static const std::vector<std::string> list { "https://www.googleapis.com/auth/calendar.events",
        "https://www.googleapis.com/auth/contacts.readonly", "https://www.googleapis.com/auth/gmail.send", "openid",
        "email" };
    return list;
}

GoogleBuildSettings GoogleBuildSettings::application()
{
    return { CORVELLE_GOOGLE_CLIENT_ID, CORVELLE_GOOGLE_CLIENT_SECRET, CORVELLE_GOOGLE_AUTHORIZATION_ENDPOINT,
        CORVELLE_GOOGLE_TOKEN_ENDPOINT, CORVELLE_GOOGLE_REVOKE_ENDPOINT, CORVELLE_GOOGLE_USERINFO_ENDPOINT,
        CORVELLE_GOOGLE_CALENDAR_BASE, CORVELLE_GOOGLE_PEOPLE_BASE, CORVELLE_GOOGLE_GMAIL_BASE };
}

std::optional<GoogleOAuthConfig> GoogleOAuthConfig::fromDefaults(
    const Support::UserDefaults& defaults, const GoogleBuildSettings& build)
{
    auto clientID = setting(defaults, clientIDKey, build.clientID);
    if (clientID.empty())
        return std::nullopt;
    auto authorization = secureAddress(defaults, authorizationEndpointKey, build.authorizationEndpoint);
    auto token = secureAddress(defaults, tokenEndpointKey, build.tokenEndpoint);
    auto revoke = secureAddress(defaults, revokeEndpointKey, build.revokeEndpoint);
    auto userinfo = secureAddress(defaults, userinfoEndpointKey, build.userinfoEndpoint);
    if (!authorization || !token || !revoke || !userinfo)
        return std::nullopt;
    return GoogleOAuthConfig { std::move(clientID), setting(defaults, clientSecretKey, build.clientSecret),
        std::move(*authorization), std::move(*token), std::move(*revoke), std::move(*userinfo) };
}

bool GoogleOAuthConfig::hasClientID(const Support::UserDefaults& defaults, const GoogleBuildSettings& build)
{
    return !setting(defaults, clientIDKey, build.clientID).empty();
}

bool GoogleOAuthConfig::endpointsAreSecure() const
{
    for (const auto* url : { &authorizationEndpoint, &tokenEndpoint, &revokeEndpoint, &userinfoEndpoint })
        if (url->empty() || !url->isSecureOrLoopback())
            return false;
    return true;
}

Support::Url GoogleOAuthConfig::authorizationURL(
    const std::string& redirectURI, const std::string& challenge, const std::string& state) const
{
    std::string scope;
    for (const auto& name : scopes())
        scope += (scope.empty() ? "" : " ") + name;
    return authorizationEndpoint.withQueryItems(
        { { "client_id", clientID }, { "response_type", "code" }, { "redirect_uri", redirectURI }, { "scope", scope },
            { "code_challenge", challenge }, { "code_challenge_method", "S256" }, { "access_type", "offline" },
            { "include_granted_scopes", "true" }, { "prompt", "consent" }, { "state", state } });
}

std::optional<GoogleAPIBases> GoogleAPIBases::fromDefaults(
    const Support::UserDefaults& defaults, const GoogleBuildSettings& build)
{
    auto calendar = secureAddress(defaults, calendarKey, build.calendarBase);
    auto people = secureAddress(defaults, peopleKey, build.peopleBase);
    auto gmail = secureAddress(defaults, gmailKey, build.gmailBase);
    if (!calendar || !people || !gmail)
        return std::nullopt;
    return GoogleAPIBases { std::move(*calendar), std::move(*people), std::move(*gmail) };
}

} // namespace GoogleKit

#include "GoogleKit/GoogleOAuthConfig.h"

#include "Support/Log.h"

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

std::optional<Support::Url> httpsSetting(const char* name, const char* text)
{
    auto url = Support::Url::parse(text);
    if (!url || url->scheme() != "https") {
        Support::Log::error("Corvelle google: the build setting {} is not an https address", name);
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

std::optional<GoogleOAuthConfig> GoogleOAuthConfig::application()
{
    if (std::string(CORVELLE_GOOGLE_CLIENT_ID).empty())
        return std::nullopt;
    auto authorization = httpsSetting("CORVELLE_GOOGLE_AUTHORIZATION_ENDPOINT", CORVELLE_GOOGLE_AUTHORIZATION_ENDPOINT);
    auto token = httpsSetting("CORVELLE_GOOGLE_TOKEN_ENDPOINT", CORVELLE_GOOGLE_TOKEN_ENDPOINT);
    auto revoke = httpsSetting("CORVELLE_GOOGLE_REVOKE_ENDPOINT", CORVELLE_GOOGLE_REVOKE_ENDPOINT);
    auto userinfo = httpsSetting("CORVELLE_GOOGLE_USERINFO_ENDPOINT", CORVELLE_GOOGLE_USERINFO_ENDPOINT);
    if (!authorization || !token || !revoke || !userinfo)
        return std::nullopt;
    return GoogleOAuthConfig { CORVELLE_GOOGLE_CLIENT_ID, CORVELLE_GOOGLE_CLIENT_SECRET, *authorization, *token,
        *revoke, *userinfo };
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

std::optional<GoogleAPIBases> GoogleAPIBases::application()
{
    auto calendar = httpsSetting("CORVELLE_GOOGLE_CALENDAR_BASE", CORVELLE_GOOGLE_CALENDAR_BASE);
    auto people = httpsSetting("CORVELLE_GOOGLE_PEOPLE_BASE", CORVELLE_GOOGLE_PEOPLE_BASE);
    auto gmail = httpsSetting("CORVELLE_GOOGLE_GMAIL_BASE", CORVELLE_GOOGLE_GMAIL_BASE);
    if (!calendar || !people || !gmail)
        return std::nullopt;
    return GoogleAPIBases { *calendar, *people, *gmail };
}

} // namespace GoogleKit

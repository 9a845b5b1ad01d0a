#include "AccountKit/SupabaseConfig.h"

#include <utility>

#include "Support/Log.h"
#include "Support/UserDefaults.h"

#ifndef CORVELLE_BACKEND_BASE_URL
#define CORVELLE_BACKEND_BASE_URL ""
#endif
#ifndef CORVELLE_BACKEND_PUBLISHABLE_KEY
#define CORVELLE_BACKEND_PUBLISHABLE_KEY ""
#endif

namespace AccountKit {

std::optional<SupabaseConfig> SupabaseConfig::make(std::string_view baseURL, std::string publishableKey)
{
    if (baseURL.empty())
        return std::nullopt;
    const auto parsed = Support::Url::parse(baseURL);
    // The publishable key goes with every request, and the users' tokens with most: only to
    // https, or to this machine.
    if (!parsed || !parsed->hasAuthority() || !parsed->isSecureOrLoopback()
        || (parsed->scheme() != "https" && parsed->scheme() != "http")) {
        Support::Log::error("Corvelle backend: backend.baseURL is not an https address \u2014 accounts are off");
        return std::nullopt;
    }
    SupabaseConfig config;
    config.baseURL = parsed->withQueryItems({}).withPercentEncodedQuery(std::nullopt);
    config.authBaseURL = config.baseURL.appendingPathComponent("auth/v1");
    config.restBaseURL = config.baseURL.appendingPathComponent("rest/v1");
    config.functionsBaseURL = config.baseURL.appendingPathComponent("functions/v1");
    config.publishableKey = std::move(publishableKey);
    return config;
}

std::optional<SupabaseConfig> SupabaseConfig::fromDefaults(const Support::UserDefaults& defaults)
{
    return fromDefaults(defaults, buildBaseURL(), buildPublishableKey());
}

std::optional<SupabaseConfig> SupabaseConfig::fromDefaults(
    const Support::UserDefaults& defaults, std::string_view buildBaseURL, std::string_view buildPublishableKey)
{
    const auto baseURL = defaults.stringValue(baseURLKey).value_or(std::string(buildBaseURL));
    auto key = defaults.stringValue(publishableKeyKey).value_or(std::string(buildPublishableKey));
    return make(baseURL, std::move(key));
}

std::string_view SupabaseConfig::buildBaseURL()
{
    return CORVELLE_BACKEND_BASE_URL;
}

std::string_view SupabaseConfig::buildPublishableKey()
{
    return CORVELLE_BACKEND_PUBLISHABLE_KEY;
}

Support::HttpRequest makeBackendRequest(const Support::Url& service, std::string_view path,
    const std::vector<Support::QueryItem>& query, std::string method, std::string_view apikey,
    std::string_view credential, std::optional<std::string> jsonBody, std::chrono::milliseconds timeout,
    const Support::HttpHeaders& extraHeaders)
{
    Support::HttpRequest request;
    request.method = std::move(method);
    request.url = service.appendingPathComponent(path).withQueryItems(query);
    request.timeout = timeout;
    request.redirects = Support::RedirectPolicy::doNotFollow;
    // Sessions, users and error objects: a few kilobytes each.
    request.maxResponseBodyBytes = 1024 * 1024;
    request.headers.add("apikey", std::string(apikey));
    request.headers.add("Authorization", "Bearer " + std::string(credential));
    if (jsonBody) {
        request.headers.add("Content-Type", "application/json");
        request.body = std::move(*jsonBody);
    }
    for (const auto& [name, value] : extraHeaders)
        request.headers.add(name, value);
    return request;
}

} // namespace AccountKit

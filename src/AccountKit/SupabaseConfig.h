#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Support/Http.h"
#include "Support/Url.h"

namespace Support {
class UserDefaults;
}

namespace AccountKit {

// The hosted backend: its base address, the three service addresses under it and the project's
// publishable key (which identifies the project, not a user, and travels openly). The address and
// the key are user settings ("backend.baseURL", "backend.publishableKey") whose defaults are
// settings of the build; both stay empty unless the build gives them, and then there is no
// backend: accounts are off.
struct SupabaseConfig {
    static constexpr const char* baseURLKey = "backend.baseURL";
    static constexpr const char* publishableKeyKey = "backend.publishableKey";

    Support::Url baseURL;
    Support::Url authBaseURL; // baseURL + "auth/v1"
    Support::Url restBaseURL; // baseURL + "rest/v1"
    Support::Url functionsBaseURL; // baseURL + "functions/v1"
    std::string publishableKey;

    // The configuration for a base address and key; none when the address is empty (no backend),
    // does not parse or is not https (loopback excepted), the last two with the log line
    // "Corvelle backend: backend.baseURL is not an https address — accounts are off".
    static std::optional<SupabaseConfig> make(std::string_view baseURL, std::string publishableKey);

    // The settings, each falling back to its build default.
    static std::optional<SupabaseConfig> fromDefaults(const Support::UserDefaults& defaults);
    static std::optional<SupabaseConfig> fromDefaults(
        const Support::UserDefaults& defaults, std::string_view buildBaseURL, std::string_view buildPublishableKey);

    // The build's defaults (empty unless the build sets CORVELLE_BACKEND_BASE_URL and
    // CORVELLE_BACKEND_PUBLISHABLE_KEY).
    static std::string_view buildBaseURL();
    static std::string_view buildPublishableKey();

    bool operator==(const SupabaseConfig&) const = default;
};

// How every backend request is formed.
struct BackendRequestConventions {
    static constexpr std::chrono::milliseconds defaultTimeout = std::chrono::seconds(30);
};

// One backend request: the service address with `path` appended behind exactly one "/", the
// query items (no "?" without any), the headers "apikey", "Authorization" ("Bearer " and the
// credential), then "Content-Type: application/json" when there is a body, then `extraHeaders`
// in their order. Redirects are not followed.
Support::HttpRequest makeBackendRequest(const Support::Url& service, std::string_view path,
    const std::vector<Support::QueryItem>& query, std::string method, std::string_view apikey,
    std::string_view credential, std::optional<std::string> jsonBody,
    std::chrono::milliseconds timeout = BackendRequestConventions::defaultTimeout,
    const Support::HttpHeaders& extraHeaders = {});

} // namespace AccountKit

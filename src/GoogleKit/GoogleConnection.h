#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Support/Date.h"

namespace GoogleKit {

// The one Google grant the program keeps for the user of this computer.
struct GoogleConnection {
    std::string refreshToken;
    std::string accessToken;
    Support::Date accessExpiry;
    std::string email; // empty when it could not be learnt
    std::vector<std::string> grantedScopes; // in the order of the token reply's list

    bool operator==(const GoogleConnection&) const = default;

    // True when `now` plus the leeway reaches the expiry (equality included).
    bool needsRefresh(Support::Date now, double leewaySeconds) const;
};

// The stored form: a JSON object with the keys "refreshToken", "accessToken", "accessExpiry"
// (a number of seconds since 2001-01-01 UTC, with fraction), "email" and "grantedScopes".
std::string encodeConnection(const GoogleConnection& connection);
// None unless all five keys are present with their types.
std::optional<GoogleConnection> decodeConnection(std::string_view blob);

} // namespace GoogleKit

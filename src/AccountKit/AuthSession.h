#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "Support/Date.h"

namespace AccountKit {

// The signed-in state of the backend: the bearer token, the token that renews it, the instant
// the bearer token stops being valid and the user it belongs to. A plain value; its two tokens
// are secrets and never go to a log line, an exception text or a file.
struct AuthSession {
    std::string accessToken;
    std::string refreshToken;
    Support::Date expiresAt;
    // May be empty.
    std::string userID;
    std::string email;

    bool operator==(const AuthSession&) const = default;

    // True when `now` plus `withinSeconds` is at or after `expiresAt` (the boundary counts).
    bool isExpiring(Support::Date now, double withinSeconds) const;
};

// The blob a session store keeps: one JSON object with the keys "accessToken", "refreshToken",
// "expiresAt" (seconds since 2001-01-01T00:00:00Z, with its microseconds), "userID" and
// "email", in that order.
std::string encodeSession(const AuthSession& session);

// Reads a blob in any key order. Every key is required and of its type ("expiresAt" a number
// within the years a date can hold); anything else gives no session. Never throws.
std::optional<AuthSession> decodeSession(std::string_view blob);

} // namespace AccountKit

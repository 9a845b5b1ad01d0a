#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "AccountKit/AuthSession.h"
#include "Support/Date.h"

namespace AccountKit {

// The backend's token reply. Every key is optional and JSON null counts as missing; unknown
// keys are ignored; a known key of the wrong type makes the whole reply unreadable. Numbers may
// be integers or fractions.
struct SessionResponse {
    struct UserPayload {
        std::optional<std::string> id;
        std::optional<std::string> email;
        bool operator==(const UserPayload&) const = default;
    };

    std::optional<std::string> accessToken; // "access_token"
    std::optional<std::string> refreshToken; // "refresh_token"
    std::optional<double> expiresIn; // "expires_in"
    std::optional<double> expiresAt; // "expires_at", seconds since 1970
    std::optional<UserPayload> user; // "user"
    std::optional<std::string> id; // "id"
    std::optional<std::string> email; // "email"

    bool operator==(const SessionResponse&) const = default;
};

// None when the body is not a JSON object or a known key has the wrong type. Never throws.
std::optional<SessionResponse> decodeSessionResponse(std::string_view body);

// The session a reply carries: none without both tokens. The expiry is "expires_at" when given,
// else `now` plus "expires_in", else `now` plus an hour; the user id is "user"."id", else "id",
// else empty; the e-mail "user"."email", else "email", else `fallbackEmail`.
std::optional<AuthSession> sessionFromResponse(
    const SessionResponse& response, std::string_view fallbackEmail, Support::Date now);

// The "email" of the reply to "user"; none when the body does not decode or has none.
std::optional<std::string> decodeUserEmail(std::string_view body);

} // namespace AccountKit

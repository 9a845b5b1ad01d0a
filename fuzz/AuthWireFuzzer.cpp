// The backend's auth replies and the stored session blob: the token reply, the error envelope
// and the blob never crash a decoder; a session read from either comes back unchanged through
// the blob, and every error has a sentence to show.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "AccountKit/AuthSession.h"
#include "AccountKit/SupabaseAuthError.h"
#include "AccountKit/TokenResponse.h"
#include "DateTolerance.h"
#include "FuzzCheck.h"

namespace {

// Equal but for the expiry's rounding through a double of seconds far from the epochs.
bool sameSession(const AccountKit::AuthSession& written, const std::optional<AccountKit::AuthSession>& read)
{
    return read && read->accessToken == written.accessToken && read->refreshToken == written.refreshToken
        && read->userID == written.userID && read->email == written.email
        && Fuzz::sameAfterSeconds(written.expiresAt, read->expiresAt);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string body(Fuzz::bytes(data, size));

    if (const auto response = AccountKit::decodeSessionResponse(body)) {
        const auto now = Support::Date::fromSecondsSince1970(1'800'000'000);
        if (const auto session = AccountKit::sessionFromResponse(*response, "fallback@example.com", now)) {
            Fuzz::check(response->accessToken && response->refreshToken, "a session without both tokens");
            const auto blob = AccountKit::encodeSession(*session);
            Fuzz::check(
                sameSession(*session, AccountKit::decodeSession(blob)), "a session that does not survive its blob");
        }
    }

    const int status = size >= 2 ? 100 + (data[0] << 8 | data[1]) % 500 : 400;
    const auto error = AccountKit::SupabaseAuthError::fromResponse(status, body);
    Fuzz::check(!error.errorDescription().empty(), "an error without a sentence");
    if (error.kind() != AccountKit::SupabaseAuthError::Kind::server)
        Fuzz::check(error.message().empty(), "a message outside the server case");

    if (const auto session = AccountKit::decodeSession(body))
        Fuzz::check(sameSession(*session, AccountKit::decodeSession(AccountKit::encodeSession(*session))),
            "a stored session that changes when written again");
    return 0;
}

#include "AccountKit/AccessTokenProviders.h"

#include <utility>

#include "AccountKit/SupabaseAuthClient.h"

namespace AccountKit {

AccessTokenProvider accessTokenProvider(std::shared_ptr<SupabaseAuthClient> client)
{
    return [client = std::move(client)]() -> std::optional<std::string> {
        try {
            return client->validSession().accessToken;
        } catch (...) {
            // No valid session: the request goes without a token and asks again next time.
            return std::nullopt;
        }
    };
}

AccessTokenProvider refreshingAccessTokenProvider(
    std::shared_ptr<SupabaseAuthClient> client, std::function<void()> onSignedOut)
{
    return [client = std::move(client), onSignedOut = std::move(onSignedOut)]() -> std::optional<std::string> {
        try {
            return client->validSession().accessToken;
        } catch (...) {
            // A session that cannot be made valid gets one forced refresh below.
        }
        try {
            return client->forceRefresh().accessToken;
        } catch (const SupabaseAuthError& error) {
            const auto kind = error.kind();
            if ((kind == SupabaseAuthError::Kind::sessionExpired || kind == SupabaseAuthError::Kind::notSignedIn)
                && onSignedOut)
                onSignedOut();
        } catch (...) {
            // Any other failure of the refresh leaves this request without a token; the stored
            // session is untouched and the next request asks again.
        }
        return std::nullopt;
    };
}

} // namespace AccountKit

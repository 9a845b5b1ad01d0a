#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace AccountKit {

class SupabaseAuthClient;

// A blocking closure that yields the signed-in user's access token, or none; it never throws.
// The same shape as the voice proxy's provider, so either converts to the other. Called off the
// UI thread.
using AccessTokenProvider = std::function<std::optional<std::string>()>;

// `validSession`'s token, or none when it fails (the error is dropped). For the background
// workers, which try again on their next cycle.
AccessTokenProvider accessTokenProvider(std::shared_ptr<SupabaseAuthClient> client);

// Tries harder, for the voice proxy: `validSession`'s token, else `forceRefresh`'s, else none.
// When the last failure says the user is signed out (`sessionExpired`, `notSignedIn`) it calls
// `onSignedOut` on the calling thread; the application hands that to the main queue to show its
// session-expired notice.
AccessTokenProvider refreshingAccessTokenProvider(
    std::shared_ptr<SupabaseAuthClient> client, std::function<void()> onSignedOut);

} // namespace AccountKit

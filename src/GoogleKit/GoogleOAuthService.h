#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "GoogleKit/GoogleAuthError.h"
#include "GoogleKit/GoogleConnection.h"
#include "GoogleKit/GoogleOAuthConfig.h"
#include "GoogleKit/GoogleTokenStore.h"
#include "Support/Clock.h"
#include "Support/Http.h"

namespace GoogleKit {

// Connects the user's Google account (authorization code with PKCE through the browser and a
// one-shot loopback listener), keeps the grant in its token store, hands out fresh access tokens
// and disconnects by revoking the grant. Every operation blocks the calling thread (never the UI
// thread) and ends early when its stop token fires. Failures are GoogleAuthError; a stopped
// connect is GoogleOperationCancelled.
class GoogleOAuthService {
public:
    // Opens the consent page in the user's browser; called on the connecting thread.
    using OpenURL = std::function<void(const Support::Url&)>;

    // Throws std::invalid_argument when an endpoint of `config` is not https (or loopback).
    GoogleOAuthService(GoogleOAuthConfig config, GoogleTokenStore tokens, OpenURL openURL,
        Support::HttpTransport transport, std::shared_ptr<Support::Clock> clock, double connectTimeout);

    const GoogleOAuthConfig& config() const { return config_; }

    // The stored connection (none when absent or undecodable).
    std::optional<GoogleConnection> currentConnection() const;

    GoogleConnection connect(std::stop_token stop = {});
    // An access token whose expiry lies more than 60 s ahead, refreshing first when it does not.
    std::string validAccessToken(std::stop_token stop = {});
    // A freshly refreshed access token, whatever the stored one's expiry.
    std::string forceRefreshedToken(std::stop_token stop = {});
    // Refreshes the given connection and saves the result, but only while the stored connection
    // still carries the refresh token used: a disconnect or another account's connect made
    // meanwhile is never written over. Then it answers with what is stored (or `disconnected`).
    GoogleConnection refreshAccessToken(const GoogleConnection& connection, std::stop_token stop = {});
    // Revokes the grant (the outcome is not examined) and forgets it. Never fails.
    void disconnect(std::stop_token stop = {});

    // A form post: the pairs as name=value joined by "&", values encoded but for A-Z a-z 0-9 - . _ ~.
    static Support::HttpRequest formEncode(
        const Support::Url& url, const std::vector<std::pair<std::string, std::string>>& pairs);
    // The "email" claim of an ID token's payload, not verified: read only from a token received
    // straight from the configured (https) token endpoint.
    static std::optional<std::string> emailFromIDToken(std::string_view idToken);

private:
    std::string send(const Support::HttpRequest& request, std::stop_token stop);
    GoogleConnection exchangeCode(
        const std::string& code, const std::string& verifier, const std::string& redirectURI, std::stop_token stop);
    std::string fetchEmail(
        const std::optional<std::string>& idToken, const std::string& accessToken, std::stop_token stop);

    const GoogleOAuthConfig config_;
    const GoogleTokenStore tokens_;
    const OpenURL openURL_;
    const Support::HttpTransport transport_;
    const std::shared_ptr<Support::Clock> clock_;
    const double connectTimeout_;
    // Orders the writes of connect, refresh and disconnect.
    std::mutex writeLock_;
};

// A 2xx reply of the token endpoint. Every key optional; a key of the wrong type makes the body
// undecodable (none).
struct GoogleTokenResponse {
    std::optional<std::string> accessToken;
    std::optional<std::string> refreshToken;
    std::optional<double> expiresIn;
    std::optional<std::string> scope;
    std::optional<std::string> idToken;
};
std::optional<GoogleTokenResponse> decodeGoogleTokenResponse(const std::string& body);

// Runs one exchange, turning a transport failure into GoogleAuthError: "urlerror_" and the
// code for an HttpError, "transport" for anything else; a stop request is GoogleOperationCancelled.
Support::HttpResponse performGoogleExchange(
    const Support::HttpTransport& transport, const Support::HttpRequest& request, std::stop_token stop);

} // namespace GoogleKit

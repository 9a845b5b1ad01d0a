#include "GoogleKit/GoogleOAuthService.h"

#include <stdexcept>
#include <utility>

#include "AppCore/PKCE.h"
#include "GoogleKit/GoogleRetryingTransport.h"
#include "GoogleKit/LoopbackRedirectServer.h"
#include "Support/Base64.h"
#include "Support/Json.h"

namespace GoogleKit {

namespace {

constexpr auto requestTimeout = std::chrono::seconds(30);
// Tokens and the user's profile: a few kilobytes.
constexpr std::size_t maxReplyBytes = 1024 * 1024;
constexpr double defaultLifetime = 3600;
constexpr double refreshLeeway = 60;

std::vector<std::string> splitScopes(const std::string& text)
{
    std::vector<std::string> scopes;
    std::size_t start = 0;
    while (start <= text.size()) {
        const auto end = std::min(text.find(' ', start), text.size());
        if (end > start)
            scopes.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return scopes;
}

} // namespace

std::optional<GoogleTokenResponse> decodeGoogleTokenResponse(const std::string& body)
{
    const auto object = Support::Json::parse(body);
    if (!object || !object->is_object())
        return std::nullopt;
    try {
        using Support::Json::optional;
        return GoogleTokenResponse { optional<std::string>(*object, "access_token"),
            optional<std::string>(*object, "refresh_token"), optional<double>(*object, "expires_in"),
            optional<std::string>(*object, "scope"), optional<std::string>(*object, "id_token") };
    } catch (const Support::Json::DecodeError&) {
        return std::nullopt;
    }
}

Support::HttpResponse performGoogleExchange(
    const Support::HttpTransport& transport, const Support::HttpRequest& request, std::stop_token stop)
{
    try {
        return transport(request, stop);
    } catch (const GoogleAuthError&) {
        throw;
    } catch (const Support::HttpError& error) {
        if (error.code() == Support::HttpErrorCode::cancelled && stop.stop_requested())
            throw GoogleOperationCancelled();
        throw GoogleAuthError::network("urlerror_" + std::to_string(error.code()));
    } catch (const GoogleOperationCancelled&) {
        throw;
    } catch (const std::exception&) {
        throw GoogleAuthError::network("transport");
    }
}

GoogleOAuthService::GoogleOAuthService(GoogleOAuthConfig config, GoogleTokenStore tokens, OpenURL openURL,
    Support::HttpTransport transport, std::shared_ptr<Support::Clock> clock, double connectTimeout)
    : config_(std::move(config))
    , tokens_(std::move(tokens))
    , openURL_(std::move(openURL))
    , transport_(std::move(transport))
    , clock_(std::move(clock))
    , connectTimeout_(connectTimeout)
{
    if (!config_.endpointsAreSecure())
        throw std::invalid_argument("Google's endpoints must be https addresses");
}

std::optional<GoogleConnection> GoogleOAuthService::currentConnection() const
{
    return tokens_.load();
}

Support::HttpRequest GoogleOAuthService::formEncode(
    const Support::Url& url, const std::vector<std::pair<std::string, std::string>>& pairs)
{
    Support::HttpRequest request;
    request.method = "POST";
    request.url = url;
    request.timeout = requestTimeout;
    request.maxResponseBodyBytes = maxReplyBytes;
    request.headers.set("Content-Type", "application/x-www-form-urlencoded");
    request.body = Support::formUrlEncoded(pairs);
    return request;
}

std::optional<std::string> GoogleOAuthService::emailFromIDToken(std::string_view idToken)
{
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    while (start <= idToken.size()) {
        const auto end = std::min(idToken.find('.', start), idToken.size());
        if (end > start)
            pieces.push_back(idToken.substr(start, end - start));
        start = end + 1;
    }
    if (pieces.size() < 2)
        return std::nullopt;
    const auto payload = Support::Base64URL::decode(pieces[1]);
    if (!payload)
        return std::nullopt;
    return jsonStringField(*payload, "email");
}

std::string GoogleOAuthService::send(const Support::HttpRequest& request, std::stop_token stop)
{
    const auto response = performGoogleExchange(transport_, request, stop);
    if (response.status >= 200 && response.status <= 299)
        return response.body;
    if (jsonStringField(response.body, "error") == "invalid_grant")
        throw GoogleAuthError::disconnected();
    throw GoogleAuthError::server(response.status);
}

GoogleConnection GoogleOAuthService::connect(std::stop_token stop)
{
    const auto verifier = AppCore::PKCE::makeVerifier(64);
    const auto state = AppCore::PKCE::makeVerifier(43);
    std::string code;
    std::string redirectURI;
    {
        // Stopped on every way out of this block, by its destructor at the latest.
        LoopbackRedirectServer server(state, clock_);
        const auto port = server.start();
        redirectURI = "http://127.0.0.1:" + std::to_string(port) + "/callback";
        openURL_(config_.authorizationURL(redirectURI, AppCore::PKCE::challenge(verifier), state));
        const auto outcome = server.waitForCallback(connectTimeout_, stop);
        server.stop();
        code = LoopbackCallbackParse::requireCode(outcome, state);
    }
    return exchangeCode(code, verifier, redirectURI, stop);
}

GoogleConnection GoogleOAuthService::exchangeCode(
    const std::string& code, const std::string& verifier, const std::string& redirectURI, std::stop_token stop)
{
    std::vector<std::pair<std::string, std::string>> pairs { { "client_id", config_.clientID }, { "code", code },
        { "code_verifier", verifier }, { "grant_type", "authorization_code" }, { "redirect_uri", redirectURI } };
    if (!config_.clientSecret.empty())
        pairs.emplace_back("client_secret", config_.clientSecret);
    const auto body = send(formEncode(config_.tokenEndpoint, pairs), stop);
    const auto reply = decodeGoogleTokenResponse(body);
    if (!reply || !reply->accessToken || !reply->refreshToken)
        throw GoogleAuthError::server(200);
    const auto expiry = clock_->now().addingSeconds(reply->expiresIn.value_or(defaultLifetime));
    GoogleConnection connection { *reply->refreshToken, *reply->accessToken, expiry,
        fetchEmail(reply->idToken, *reply->accessToken, stop), splitScopes(reply->scope.value_or("")) };
    std::lock_guard guard(writeLock_);
    tokens_.save(connection);
    return connection;
}

std::string GoogleOAuthService::fetchEmail(
    const std::optional<std::string>& idToken, const std::string& accessToken, std::stop_token stop)
{
    if (idToken) {
        if (auto email = emailFromIDToken(*idToken))
            return *email;
    }
    Support::HttpRequest request;
    request.url = config_.userinfoEndpoint;
    request.timeout = requestTimeout;
    request.maxResponseBodyBytes = maxReplyBytes;
    request.headers.set("Authorization", "Bearer " + accessToken);
    try {
        return jsonStringField(send(request, stop), "email").value_or("");
    } catch (const GoogleAuthError&) {
        return {};
    }
}

std::string GoogleOAuthService::validAccessToken(std::stop_token stop)
{
    const auto connection = tokens_.load();
    if (!connection)
        throw GoogleAuthError::disconnected();
    if (connection->needsRefresh(clock_->now(), refreshLeeway))
        return refreshAccessToken(*connection, stop).accessToken;
    return connection->accessToken;
}

std::string GoogleOAuthService::forceRefreshedToken(std::stop_token stop)
{
    const auto connection = tokens_.load();
    if (!connection)
        throw GoogleAuthError::disconnected();
    return refreshAccessToken(*connection, stop).accessToken;
}

GoogleConnection GoogleOAuthService::refreshAccessToken(const GoogleConnection& connection, std::stop_token stop)
{
    std::vector<std::pair<std::string, std::string>> pairs { { "client_id", config_.clientID },
        { "grant_type", "refresh_token" }, { "refresh_token", connection.refreshToken } };
    if (!config_.clientSecret.empty())
        pairs.emplace_back("client_secret", config_.clientSecret);

    // What is stored now, when the grant used is no longer the stored one.
    auto stored = [&] {
        auto current = tokens_.load();
        if (!current)
            throw GoogleAuthError::disconnected();
        return *current;
    };

    std::string body;
    try {
        body = send(formEncode(config_.tokenEndpoint, pairs), stop);
    } catch (const GoogleAuthError& error) {
        if (error.kind() != GoogleAuthError::Kind::disconnected)
            throw;
        std::lock_guard guard(writeLock_);
        if (tokens_.replaceIfRefreshTokenIs(connection.refreshToken, std::nullopt))
            throw;
        return stored();
    }
    const auto reply = decodeGoogleTokenResponse(body);
    if (!reply || !reply->accessToken)
        throw GoogleAuthError::server(200);
    auto refreshed = connection;
    refreshed.accessToken = *reply->accessToken;
    refreshed.accessExpiry = clock_->now().addingSeconds(reply->expiresIn.value_or(defaultLifetime));
    if (reply->refreshToken)
        refreshed.refreshToken = *reply->refreshToken;
    std::lock_guard guard(writeLock_);
    if (tokens_.replaceIfRefreshTokenIs(connection.refreshToken, refreshed))
        return refreshed;
    return stored();
}

void GoogleOAuthService::disconnect(std::stop_token stop)
{
    const auto connection = tokens_.load();
    if (connection) {
        try {
            performGoogleExchange(
                transport_, formEncode(config_.revokeEndpoint, { { "token", connection->refreshToken } }), stop);
        } catch (const std::exception&) {
            // The grant is forgotten whether or not Google heard of it.
        }
    }
    std::lock_guard guard(writeLock_);
    tokens_.clear();
}

} // namespace GoogleKit

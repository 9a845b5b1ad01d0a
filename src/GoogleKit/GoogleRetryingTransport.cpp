#include "GoogleKit/GoogleRetryingTransport.h"

#include <cmath>
#include <utility>

#include "GoogleKit/GoogleAuthError.h"
#include "GoogleKit/GoogleOAuthService.h"
#include "Support/CurlHttpTransport.h"
#include "Support/Json.h"
#include "Support/Random.h"

namespace GoogleKit {

const std::set<std::int64_t>& GoogleRetryingTransport::defaultTransientStatuses()
{
    static const std::set<std::int64_t> statuses { 429, 500, 502, 503, 504 };
    return statuses;
}

GoogleRetryingTransport::GoogleRetryingTransport(TokenSource validAccessToken, TokenSource forceRefreshedToken,
    Support::HttpTransport transport, std::shared_ptr<Support::Sleeper> sleeper,
    std::set<std::int64_t> transientStatuses)
    : validAccessToken_(std::move(validAccessToken))
    , forceRefreshedToken_(forceRefreshedToken ? std::move(forceRefreshedToken) : validAccessToken_)
    , transport_(transport ? std::move(transport) : Support::CurlHttpTransport::create()->transport())
    , sleeper_(sleeper ? std::move(sleeper) : std::make_shared<Support::SystemSleeper>())
    , transientStatuses_(std::move(transientStatuses))
{
}

GoogleRetryingTransport::GoogleRetryingTransport(std::shared_ptr<GoogleOAuthService> service,
    Support::HttpTransport transport, std::set<std::int64_t> transientStatuses,
    std::shared_ptr<Support::Sleeper> sleeper)
    : GoogleRetryingTransport([service](std::stop_token stop) { return service->validAccessToken(stop); },
        [service](std::stop_token stop) { return service->forceRefreshedToken(stop); }, std::move(transport),
        std::move(sleeper), std::move(transientStatuses))
{
}

double GoogleRetryingTransport::drawPause()
{
    std::uint64_t bits = 0;
    Support::fillSecureRandom(reinterpret_cast<std::uint8_t*>(&bits), sizeof bits);
    const double u = static_cast<double>(bits >> 11) / static_cast<double>((std::uint64_t(1) << 53) - 1);
    return 0.5 + 0.5 * u;
}

GoogleRetryingTransport::Reply GoogleRetryingTransport::send(const RequestBuilder& build, std::stop_token stop) const
{
    auto token = validAccessToken_(stop);
    bool refreshed = false;
    bool replayed = false;
    while (true) {
        const auto request = build(token);
        // Bearer tokens go to https addresses only (loopback for tests).
        if (!request.url.isSecureOrLoopback())
            throw GoogleAuthError::network("insecure_endpoint");
        const auto response = performGoogleExchange(transport_, request, stop);
        const std::int64_t status = response.status;
        if (status == 401) {
            if (refreshed)
                throw GoogleAuthError::disconnected();
            token = forceRefreshedToken_(stop);
            refreshed = true;
            continue;
        }
        if (transientStatuses_.contains(status)) {
            if (replayed)
                throw GoogleAuthError::server(status);
            const auto pause
                = std::chrono::duration_cast<Support::Clock::Duration>(std::chrono::duration<double>(drawPause()));
            sleeper_->sleep(pause, stop);
            replayed = true;
            continue;
        }
        return { response.body, status };
    }
}

GoogleRetryingTransport::Reply GoogleRetryingTransport::postJSON(
    const Support::Url& url, const std::string& body, std::stop_token stop) const
{
    return send([&](const std::string& token) { return googleJSONRequest("POST", url, token, body); }, stop);
}

Support::HttpRequest googleRequest(std::string method, Support::Url url, const std::string& token)
{
    Support::HttpRequest request;
    request.method = std::move(method);
    request.url = std::move(url);
    request.timeout = std::chrono::seconds(30);
    // A page of contacts or events, or a message with its text parts: well under this.
    request.maxResponseBodyBytes = 16 * 1024 * 1024;
    request.headers.set("Authorization", "Bearer " + token);
    return request;
}

} // namespace GoogleKit

namespace GoogleKit {

Support::HttpRequest googleJSONRequest(std::string method, Support::Url url, const std::string& token, std::string body)
{
    auto request = googleRequest(std::move(method), std::move(url), token);
    request.headers.set("Content-Type", "application/json");
    request.body = std::move(body);
    return request;
}

std::optional<std::string> jsonStringField(std::string_view body, const char* key)
{
    const auto object = Support::Json::parse(body);
    if (!object || !object->is_object())
        return std::nullopt;
    try {
        return Support::Json::optional<std::string>(*object, key);
    } catch (const Support::Json::DecodeError&) {
        return std::nullopt;
    }
}

std::string requireReplyID(const GoogleRetryingTransport::Reply& reply)
{
    if (reply.status < 200 || reply.status > 299)
        throw GoogleAuthError::server(reply.status);
    auto id = jsonStringField(reply.body, "id");
    if (!id || id->empty())
        throw GoogleAuthError::server(reply.status);
    return *id;
}

} // namespace GoogleKit

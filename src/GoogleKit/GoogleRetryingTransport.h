#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <string_view>

#include "Support/Http.h"
#include "Support/Sleeper.h"

namespace GoogleKit {

class GoogleOAuthService;

// How the Google API clients talk to Google: it gets an access token, lets the caller build the
// request around it and sends it, and deals with two troubles on the caller's behalf: a 401 (one
// forced refresh and one replay) and a passing overload (a status of `transientStatuses`: one
// replay after a pause drawn from [0.5, 1.0] s). Transport failures become GoogleAuthError
// `network`; any other status goes back to the client. Immutable; any thread may use it.
class GoogleRetryingTransport {
public:
    using TokenSource = std::function<std::string(std::stop_token)>;
    using RequestBuilder = std::function<Support::HttpRequest(const std::string& token)>;

    struct Reply {
        std::string body;
        std::int64_t status = 0;
    };

    // 429, 500, 502, 503 and 504: the calendar's and the contacts' set.
    static const std::set<std::int64_t>& defaultTransientStatuses();

    // An absent `forceRefreshedToken` asks `validAccessToken` again; an absent transport is a
    // transport of its own, an absent sleeper sleeps in real time.
    GoogleRetryingTransport(TokenSource validAccessToken, TokenSource forceRefreshedToken,
        Support::HttpTransport transport, std::shared_ptr<Support::Sleeper> sleeper,
        std::set<std::int64_t> transientStatuses);
    // Over the service's `validAccessToken` and `forceRefreshedToken` (the service is retained).
    GoogleRetryingTransport(std::shared_ptr<GoogleOAuthService> service, Support::HttpTransport transport,
        std::set<std::int64_t> transientStatuses, std::shared_ptr<Support::Sleeper> sleeper = {});

    // The builder is called once per attempt with that attempt's token.
    Reply send(const RequestBuilder& build, std::stop_token stop = {}) const;
    // A JSON post of `body` to `url`, rebuilt for every attempt with the current token.
    Reply postJSON(const Support::Url& url, const std::string& body, std::stop_token stop = {}) const;

    // 0.5 + 0.5 × u, u uniform on [0, 1] with 53-bit resolution from the system's random source.
    static double drawPause();

    const std::set<std::int64_t>& transientStatuses() const { return transientStatuses_; }

private:
    TokenSource validAccessToken_;
    TokenSource forceRefreshedToken_;
    Support::HttpTransport transport_;
    std::shared_ptr<Support::Sleeper> sleeper_;
    std::set<std::int64_t> transientStatuses_;
};

// The request convention of every Google API call: "Authorization" "Bearer " and the token, a
// 30-second time-out.
Support::HttpRequest googleRequest(std::string method, Support::Url url, const std::string& token);
// The same carrying a JSON body ("Content-Type" "application/json").
Support::HttpRequest googleJSONRequest(
    std::string method, Support::Url url, const std::string& token, std::string body);

// The text under `key` of a JSON object; none when the body is no object, or the key is missing
// or holds another type.
std::optional<std::string> jsonStringField(std::string_view body, const char* key);
// The non-empty "id" of a 2xx reply; GoogleAuthError `server`(status) for another status or a
// reply without one.
std::string requireReplyID(const GoogleRetryingTransport::Reply& reply);

} // namespace GoogleKit

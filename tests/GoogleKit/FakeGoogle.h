#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <Support/LocalHttpServer.h>
#include <Support/Url.h>

namespace TestPeers {

// Google's OAuth endpoints and the Calendar, People and Gmail calls the program makes, on a real
// HTTP server on 127.0.0.1 and an ephemeral port (cpp-httplib). Paths are Google's, under
// `baseURL()`: "/o/oauth2/v2/auth", "/token", "/revoke", "/oauth2/v3/userinfo",
// "/calendar/v3/calendars/primary/events", "/v1/people/me/connections" and
// "/gmail/v1/users/me/messages/send".
//
// The authorization endpoint checks its ten parameters in order and redirects (302) to the
// loopback redirect URI with a code and the state, or with an error. The token endpoint checks
// the code grant's PKCE verifier against the recorded challenge and its redirect URI, serves the
// refresh grant and answers "invalid_grant" for an unknown or revoked refresh token. Every API
// request must carry a live access token as "Bearer", else 401. People pages are cut by page
// tokens of the fake's own that hold "+", "/", "=" and "&". Gmail decodes `raw` and checks the
// MIME text.
class FakeGoogle {
public:
    static constexpr const char* defaultClientID = "fake-client-id.apps.example";

    struct Consent {
        std::string email = "ada@example.com";
        // An error the redirect carries instead of a code ("access_denied", "server_error").
        std::optional<std::string> error;
        // Whether the redirect carries the state (Google returns it with errors too).
        bool returnsState = true;
    };

    struct Person {
        std::optional<std::string> name;
        std::vector<std::string> emails;
    };

    FakeGoogle();
    ~FakeGoogle();
    FakeGoogle(const FakeGoogle&) = delete;
    FakeGoogle& operator=(const FakeGoogle&) = delete;

    void start();
    void stop();
    Support::Url baseURL() const;
    Support::Url url(const std::string& path) const;

    // Set before the first request.
    void setClientID(std::string clientID);
    void setTokenPrefix(std::string prefix); // begins every token and code it issues
    void setRequiredClientSecret(std::optional<std::string> secret);

    // The consent the next authorization request gives.
    void setConsent(Consent consent);
    // Token replies: whether the code grant's reply carries `refresh_token`, an `id_token` (with
    // or without the e-mail), `expires_in`; whether refresh replies rotate the refresh token.
    void setCodeReplyCarriesRefreshToken(bool carries);
    void setIDToken(bool included, bool withEmail = true);
    void setExpiresIn(std::optional<double> seconds);
    void setRotatesRefreshTokens(bool rotates);
    void setUserinfoStatus(int status);

    // The grant of a user without a browser, as a connect would leave it: (refresh, access) token.
    std::pair<std::string, std::string> issueGrant(const std::string& email);
    // Every access token issued so far stops working (401).
    void expireAccessTokens();
    // Every refresh and access token issued so far stops working, as when the user removes the
    // program's access in their Google account.
    void revokeEveryGrant();
    bool isRefreshTokenRevoked(const std::string& refreshToken) const;

    // Faults, each for requests that arrive after the call: a status (with an optional body) for
    // the next `count` requests, a delay before every reply, the connection cut in the middle of
    // the next reply's body.
    void failNext(std::size_t count, int status, std::string body = {});
    // The next requests get these statuses in turn (0: served as usual).
    void failSequence(std::vector<int> statuses);
    void delayReplies(std::chrono::milliseconds delay);
    void cutNextReply();
    // Refresh grants wait, once their reply is made, until released.
    void holdRefreshes(bool hold);
    bool waitForHeldRefreshes(std::size_t count, std::chrono::milliseconds limit = std::chrono::seconds(10));
    void releaseHeldRefreshes();

    // Contacts served by People, in order.
    void setPeople(std::vector<Person> people);

    // What was seen.
    std::vector<LocalHttpServer::Request> requests() const;
    std::size_t count(const std::string& path) const;
    std::size_t countRefreshGrants() const;
    bool waitForRequestsOf(const std::string& path, std::chrono::milliseconds limit = std::chrono::seconds(10)) const;
    // The bodies of the calendar events, by id, as last written (none after a delete).
    std::optional<std::string> eventBody(const std::string& id) const;
    // The decoded MIME text of every message sent.
    std::vector<std::string> sentMessages() const;
    // Every page token People was asked for, as Google read it (a "+" sent bare reads as space).
    std::vector<std::string> pageTokensAsked() const;

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace TestPeers

#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <Support/LocalHttpServer.h>

#include <AccountKit/FakeChannelRealtime.h>
#include <AccountKit/FakeChannelTables.h>
#include <AccountKit/FakeRestTables.h>

namespace TestPeers {

// The hosted backend's auth service, and a small table of per-user data, on a real HTTP server
// on 127.0.0.1 (LocalHttpServer): what the account suites, the library-sync suites and the
// benchmarks drive the real transport against. Every route lives under "/auth/v1" or "/rest/v1"
// of `baseURL()`; extra routes (the speech fake's functions under "/functions/v1") can be added
// with `server().on` before `start()`.
//
// It speaks the auth wire: "signup" (with or without confirmation), "token" with the grants
// "password", "pkce" and "refresh_token", "verify" (magic-link hand-off tokens), "recover",
// "logout", "user" and the browser address "authorize". Access tokens are signed three-part
// tokens whose payload holds "sub" and "exp"; refresh tokens rotate, and presenting a used one
// gives "refresh_token_already_used". Error bodies carry "code", "error_code" and "msg". A token
// reaches only its own user's row of "rest/v1/profiles". Every request must carry the
// publishable key as "apikey".
//
// Faults: a status for the next N requests, a delay before every reply, a connection cut in the
// middle of the next body, the access tokens issued so far expired early, a rate limit, fixed
// replies for the next requests of a path, and refresh replies held until released.
class FakeBackend {
public:
    static constexpr const char* defaultPublishableKey = "sb_publishable_TestKeyOfTheLocalFakeBackend0000";

    FakeBackend();
    ~FakeBackend();
    FakeBackend(const FakeBackend&) = delete;
    FakeBackend& operator=(const FakeBackend&) = delete;

    LocalHttpServer& server();
    void start();
    void stop();

    Support::Url baseURL() const;
    Support::Url authURL() const; // baseURL + "/auth/v1"
    std::string publishableKey() const { return defaultPublishableKey; }

    // Accounts. `addUser` gives the new user's id (a UUID).
    std::string addUser(const std::string& email, const std::string& password, bool confirmed = true);
    std::optional<std::string> userID(const std::string& email) const;
    // Whether "signup" leaves the address unconfirmed and answers with the user alone.
    void setConfirmationRequired(bool required);
    // The account the "authorize" step signs in (made on first use).
    void setGoogleUser(const std::string& email);
    // A one-use hand-off token for that user's sign-in: `token` when given, else a random one.
    std::string issueHandoffToken(const std::string& email, std::string token = {});
    // Seconds the access tokens issued from now on live (default 3600).
    void setTokenLifetime(double seconds);
    // This backend's clock runs this many seconds ahead of the client's when it checks a token, so
    // a token the client still holds valid is refused with 401.
    void setClockAhead(double seconds);
    // Every access token issued so far counts as expired.
    void expireAccessTokensEarly();
    // A session made for a user without a request, as a sign-in would give it: the token reply.
    std::string issueSessionReply(const std::string& email);
    // The first-run tour's columns of a user's profile row ("onboarding_done" and the
    // qualification's "use_case"; none is null), which "rpc/set_my_onboarding_done" sets done.
    // A user starts with the tour done and no qualification.
    void setOnboardingProfile(
        const std::string& userID, std::optional<bool> onboardingDone, std::optional<std::string> useCase = {});
    std::optional<bool> onboardingDone(const std::string& userID) const;
    // How many times the user's "rpc/set_my_onboarding_done" was accepted.
    std::size_t onboardingDoneCalls(const std::string& userID) const;

    // Faults, each for requests that arrive after the call.
    void failNext(std::size_t count, int status, std::string body = {});
    void delayReplies(std::chrono::milliseconds delay);
    void cutNextReply();
    // At most `perMinute` requests are answered in a minute; the rest get 429.
    void setRateLimit(std::optional<std::size_t> perMinute);
    // The next request(s) of this path (e.g. "/auth/v1/token") get this reply instead.
    void replyNext(const std::string& path, LocalHttpServer::Reply reply, std::size_t count = 1);
    // Refresh grants wait, after their tokens were rotated, until `releaseHeldRefreshes` (or
    // `stop`).
    void holdRefreshes(bool hold);
    bool waitForHeldRefreshes(std::size_t count, std::chrono::milliseconds limit = std::chrono::seconds(10));
    void releaseHeldRefreshes();

    // What was seen.
    std::vector<LocalHttpServer::Request> requests() const;
    std::size_t count(const std::string& path) const;
    std::size_t countRefreshGrants() const;
    // The bearer tokens presented to "logout", in order.
    std::vector<std::string> logouts() const;
    // The addresses "recover" was asked to mail.
    std::vector<std::string> recoveries() const;
    // Whether an access token's session was ended at the backend.
    bool isRevoked(const std::string& accessToken) const;
    // The user id ("sub") of a valid access token.
    std::optional<std::string> subjectOf(const std::string& accessToken) const;

    // The REST tables of the library sync, the devices and the dictation metrics.
    FakeRestTables& tables();
    // The team channels' tables and procedures under "/rest/v1", on the same server.
    FakeChannelTables& channels();
    // The channels' realtime service, on a port of its own (started and stopped with the backend).
    FakeChannelRealtime& realtime();
    // The base address the realtime socket's address is made from ("ws://127.0.0.1:<port>/").
    Support::Url realtimeURL() const;

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
    std::unique_ptr<FakeRestTables> tables_;
    std::unique_ptr<FakeChannelTables> channels_;
    std::unique_ptr<FakeChannelRealtime> realtime_;
};

} // namespace TestPeers

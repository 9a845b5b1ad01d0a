#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <variant>

#include "AccountKit/AuthSession.h"
#include "AccountKit/SessionSecretStore.h"
#include "AccountKit/SupabaseAuthError.h"
#include "AccountKit/SupabaseConfig.h"
#include "Support/Clock.h"
#include "Support/Executor.h"
#include "Support/Http.h"
#include "Support/Url.h"

namespace AccountKit {

// What a sign-up gave: a stored session, or an account whose address must be confirmed first.
struct SignUpOutcome {
    struct SignedIn {
        AuthSession session;
        bool operator==(const SignedIn&) const = default;
    };
    struct ConfirmationRequired {
        std::string email;
        bool operator==(const ConfirmationRequired&) const = default;
    };
    std::variant<SignedIn, ConfirmationRequired> value;
    bool operator==(const SignUpOutcome&) const = default;
};

// The program's one way into the backend's authentication service: accounts, sign-in by
// password, by Google through the backend (PKCE) and by a hand-off token from the web site,
// recovery mail, sign-out, and a valid access token for every other backend client. The session
// lives only in the store; the client keeps only the decoded form of the blob it last read, which
// it uses while the store holds that same blob.
//
// Every network operation blocks its caller: call it off the UI thread. A stop request ends the
// caller's wait with `network`. Errors are `SupabaseAuthError`s. `currentSession` and
// `clearSession` only touch the store (whose reads answer from its copy once the launch has read
// it). Any thread may call any operation; nothing here logs a token, a password or an e-mail.
//
// A store that cannot be read (a locked keyring) is not a signed-out user: the operations that
// need the session fail with `network` then, and nothing is written over the unread session.
class SupabaseAuthClient {
public:
    // The stored session, or none; `unreadable` when the store could not be read, so that it is
    // not known yet whether a session is stored.
    struct StoredSession {
        std::optional<AuthSession> session;
        bool unreadable = false;
    };

    static constexpr const char* oauthRedirect = "voxlet://auth-callback";
    // A session is renewed when it expires within this many seconds.
    static constexpr double refreshMargin = 60;

    // `baseURL` is the auth service address; the refresh runs on `executor`, every request goes
    // through `transport` with `timeout`.
    SupabaseAuthClient(Support::Url baseURL, std::string apikey, std::shared_ptr<SessionSecretStore> store,
        std::shared_ptr<Support::Clock> clock, Support::HttpTransport transport,
        std::shared_ptr<Support::Executor> executor,
        std::chrono::milliseconds timeout = BackendRequestConventions::defaultTimeout);
    ~SupabaseAuthClient();
    SupabaseAuthClient(const SupabaseAuthClient&) = delete;
    SupabaseAuthClient& operator=(const SupabaseAuthClient&) = delete;

    const Support::Url& baseURL() const;

    SignUpOutcome signUp(const std::string& email, const std::string& password, std::stop_token stop = {});
    AuthSession signIn(const std::string& email, const std::string& password, std::stop_token stop = {});

    // The browser address of the Google sign-in; sends nothing.
    Support::Url googleAuthorizeURL(const std::string& codeChallenge) const;
    // Exchanges the code of the "voxlet://auth-callback" address for a session and stores it.
    AuthSession completeOAuth(std::string_view callbackURL, const std::string& codeVerifier, std::stop_token stop = {});

    // Redeems a hand-off token into a session without storing it (the caller decides whether
    // the session is taken); `storeSession` takes it. `redeemHandoff` is the two in a row.
    AuthSession redeemHandoffSession(std::string_view tokenHash, std::stop_token stop = {});
    void storeSession(const AuthSession& session);
    AuthSession redeemHandoff(std::string_view tokenHash, std::stop_token stop = {});

    void recoverPassword(const std::string& email, std::stop_token stop = {});

    // Revokes a session at the backend, best effort; never fails, never touches the store.
    void logout(const AuthSession& session, std::stop_token stop = {});
    // Revokes the stored session (best effort) and deletes it; never fails.
    void signOut(std::stop_token stop = {});

    std::optional<AuthSession> currentSession() const;
    StoredSession storedSession() const;
    void clearSession();

    // The address the backend holds for the signed-in user (the session's own when the reply
    // has none).
    std::string fetchUserEmail(std::stop_token stop = {});

    // The stored session, renewed first when it expires within a minute. Renewals are single-
    // flight: however many callers ask, one refresh request runs and every caller gets its
    // result. A stop request ends only this caller's wait; the refresh itself runs on and stores
    // its session. The request goes out on the executor, or on the first caller's own thread
    // when that caller runs on an executor's thread without a stop token of its own; there it
    // stops only when that executor shuts down. Fails with `notSignedIn` when nothing is
    // stored, `sessionExpired` when the backend refused the refresh (the session is then
    // deleted), `network` when the store cannot be read, else the refresh's own error.
    AuthSession validSession(std::stop_token stop = {});
    // Renews the stored session now, or joins the renewal already running.
    AuthSession forceRefresh(std::stop_token stop = {});

    // How many callers wait on the refresh now running (none when idle); for tests and
    // diagnostics.
    std::size_t refreshWaiters() const;

private:
    struct Shared;
    struct RefreshTask;
    // Starts the refresh of `session`, or joins the one running. With `seenBlob` (the stored blob
    // `session` was read from), none when the store holds another blob by now and no refresh
    // runs: the caller reads the store again.
    std::optional<AuthSession> refresh(
        const AuthSession& session, const SessionSecretStore::Blob* seenBlob, std::stop_token stop);

    std::shared_ptr<Shared> shared_;
};

} // namespace AccountKit

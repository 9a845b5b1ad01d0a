#include "AccountKit/SupabaseAuthClient.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <utility>

#include <nlohmann/json.hpp>

#include "AccountKit/TokenResponse.h"
#include "Support/ExecutorShutdown.h"
#include "Support/Text.h"

namespace AccountKit {

using Kind = SupabaseAuthError::Kind;

namespace {

constexpr const char* missingTokens = "token response missing access_token";

// A request body as JSON text. Values the user typed go in as JSON strings, so no address or
// password can change the body's shape; text that is not UTF-8 is refused rather than altered,
// and the refusal names no byte of it.
std::string jsonBody(const nlohmann::ordered_json& body)
{
    try {
        return body.dump();
    } catch (const nlohmann::json::exception&) {
        throw SupabaseAuthError::server("request text is not valid UTF-8");
    }
}

} // namespace

// One refresh and its result, shared by every caller waiting on it. The result is written once,
// before the done bit is published, and only read after it: the waiters, woken together, read it
// side by side without taking any lock, so none of them waits for another to wake first.
struct SupabaseAuthClient::RefreshTask {
    // Bit 0: the result is there. A waiter's stop request adds 2, so that every waiter wakes and
    // looks at its own stop token.
    std::atomic<std::uint32_t> signal { 0 };
    std::atomic<std::size_t> waiters { 0 };
    std::optional<AuthSession> session;
    std::optional<SupabaseAuthError> error;

    // A waiter that sleeps is woken by the scheduler, which can take longer than a refresh
    // against a near backend. Waiters therefore watch the done bit for a short, bounded while
    // before they sleep, giving the processor to others between looks.
    static constexpr auto spinBound = std::chrono::microseconds(300);

    void spinBeforeParking(const std::stop_token& stop) const
    {
        const auto until = std::chrono::steady_clock::now() + spinBound;
        for (int look = 1; (signal.load(std::memory_order_acquire) & 1) == 0 && !stop.stop_requested(); ++look) {
            if (look % 16 == 0 && std::chrono::steady_clock::now() >= until)
                return;
            std::this_thread::yield();
        }
    }

    void finish(std::optional<AuthSession> result, std::optional<SupabaseAuthError> failure)
    {
        session = std::move(result);
        error = std::move(failure);
        signal.fetch_or(1, std::memory_order_release);
        signal.notify_all();
    }

    AuthSession wait(std::stop_token stop)
    {
        waiters.fetch_add(1, std::memory_order_relaxed);
        struct Leave {
            std::atomic<std::size_t>& waiters;
            ~Leave() { waiters.fetch_sub(1, std::memory_order_relaxed); }
        } leave { waiters };
        std::stop_callback onStop(stop, [this] {
            signal.fetch_add(2, std::memory_order_release);
            signal.notify_all();
        });
        spinBeforeParking(stop);
        for (auto seen = signal.load(std::memory_order_acquire); (seen & 1) == 0;
             seen = signal.load(std::memory_order_acquire)) {
            if (stop.stop_requested())
                throw SupabaseAuthError(Kind::network);
            signal.wait(seen, std::memory_order_acquire);
        }
        if (error)
            throw *error;
        return *session;
    }
};

struct SupabaseAuthClient::Shared {
    Support::Url baseURL;
    std::string apikey;
    std::shared_ptr<SessionSecretStore> store;
    std::shared_ptr<Support::Clock> clock;
    Support::HttpTransport transport;
    std::shared_ptr<Support::Executor> executor;
    std::chrono::milliseconds timeout;

    // The stored blob last decoded here and its session. The store stays the truth: a call
    // decodes again whenever the blob it reads differs from this one, so the copy is dropped
    // exactly when the stored session changes.
    struct Decoded {
        SessionSecretStore::Blob blob;
        AuthSession session;
    };
    mutable std::atomic<std::shared_ptr<const Decoded>> lastDecoded;

    // Guards the two fields below; taken before the store's lock, never after it.
    std::mutex refreshLock;
    std::shared_ptr<RefreshTask> inFlightRefresh;
    std::int64_t refreshGeneration = 0;

    Support::HttpRequest request(std::string_view path, std::vector<Support::QueryItem> query, std::string method,
        std::string_view credential, std::optional<std::string> body) const
    {
        return makeBackendRequest(
            baseURL, path, query, std::move(method), apikey, credential, std::move(body), timeout);
    }

    // The shared send step: transport failures are `network`, a status outside 200...299 is
    // read as the backend's error.
    Support::HttpResponse send(const Support::HttpRequest& request, std::stop_token stop) const
    {
        Support::HttpResponse response;
        try {
            response = transport(request, stop);
        } catch (const SupabaseAuthError&) {
            throw;
        } catch (...) {
            throw SupabaseAuthError(Kind::network);
        }
        if (response.status < 200 || response.status > 299)
            throw SupabaseAuthError::fromResponse(response.status, response.body);
        return response;
    }

    AuthSession sessionFromBody(const std::string& body, std::string_view fallbackEmail) const
    {
        const auto decoded = decodeSessionResponse(body);
        if (!decoded)
            throw SupabaseAuthError::server(missingTokens);
        auto session = sessionFromResponse(*decoded, fallbackEmail, clock->now());
        if (!session)
            throw SupabaseAuthError::server(missingTokens);
        return *session;
    }

    std::optional<AuthSession> decodeStored(const SessionSecretStore::Blob& blob) const
    {
        if (const auto seen = lastDecoded.load(std::memory_order_acquire); seen && seen->blob == blob)
            return seen->session;
        auto session = decodeSession(blob);
        if (session)
            lastDecoded.store(std::make_shared<const Decoded>(Decoded { blob, *session }), std::memory_order_release);
        return session;
    }

    // Whether the stored blob is the session that holds this refresh token.
    SessionSecretStore::Condition holdsRefreshToken(std::string refreshToken) const
    {
        return [this, refreshToken = std::move(refreshToken)](const std::optional<std::string>& stored) {
            if (!stored)
                return false;
            const auto session = decodeStored(*stored);
            return session && session->refreshToken == refreshToken;
        };
    }

    std::optional<AuthSession> currentSession() const
    {
        const auto blob = store->read();
        if (!blob)
            return std::nullopt;
        return decodeStored(*blob);
    }

    // The stored session; `notSignedIn` when none is stored, `network` when the store could not
    // be read (whether one is stored is not known).
    AuthSession currentOrNotSignedIn() const
    {
        const auto reading = store->readReporting();
        if (reading.failed)
            throw SupabaseAuthError(Kind::network);
        if (auto session = reading.blob ? decodeStored(*reading.blob) : std::nullopt)
            return *session;
        throw SupabaseAuthError(Kind::notSignedIn);
    }

    void postLogout(const std::string& accessToken, std::stop_token stop) const
    {
        try {
            transport(request("logout", {}, "POST", accessToken, std::nullopt), stop);
        } catch (...) {
            // Best effort: the server forgets the session on its own when it expires.
        }
    }

    // The refresh request, run on the executor; the result goes to every waiter.
    void runRefresh(const AuthSession& presented, RefreshTask& task, std::int64_t generation, std::stop_token stop)
    {
        std::optional<AuthSession> result;
        std::optional<SupabaseAuthError> failure;
        try {
            const auto response = send(request("token", { { "grant_type", "refresh_token" } }, "POST", apikey,
                                           jsonBody({ { "refresh_token", presented.refreshToken } })),
                stop);
            auto fresh = sessionFromBody(response.body, presented.email);
            // Only over the session that was renewed: a sign-out, or another user's sign-in,
            // made while the request was out is never overwritten by the old user's session.
            auto blob = encodeSession(fresh);
            if (store->replaceIf(holdsRefreshToken(presented.refreshToken), blob)) {
                // The callers that read the store after this find the renewed session decoded.
                lastDecoded.store(
                    std::make_shared<const Decoded>(Decoded { std::move(blob), fresh }), std::memory_order_release);
                result = std::move(fresh);
            } else
                result = currentOrNotSignedIn();
        } catch (const SupabaseAuthError& error) {
            failure = error;
            if (error.kind() == Kind::wrongCredentials || error.kind() == Kind::sessionExpired) {
                failure = SupabaseAuthError(Kind::sessionExpired);
                if (!store->replaceIf(holdsRefreshToken(presented.refreshToken), std::nullopt)) {
                    failure.reset();
                    try {
                        result = currentOrNotSignedIn();
                    } catch (const SupabaseAuthError& now) {
                        failure = now;
                    }
                }
            }
        } catch (...) {
            // Work on the executor must not throw; nothing else is expected here.
            failure = SupabaseAuthError::server("refresh failed");
        }
        {
            std::lock_guard guard(refreshLock);
            if (refreshGeneration == generation)
                inFlightRefresh.reset();
        }
        task.finish(std::move(result), std::move(failure));
    }
};

SupabaseAuthClient::SupabaseAuthClient(Support::Url baseURL, std::string apikey,
    std::shared_ptr<SessionSecretStore> store, std::shared_ptr<Support::Clock> clock, Support::HttpTransport transport,
    std::shared_ptr<Support::Executor> executor, std::chrono::milliseconds timeout)
    : shared_(std::make_shared<Shared>())
{
    shared_->baseURL = std::move(baseURL);
    shared_->apikey = std::move(apikey);
    shared_->store = std::move(store);
    shared_->clock = std::move(clock);
    shared_->transport = std::move(transport);
    shared_->executor = std::move(executor);
    shared_->timeout = timeout;
}

SupabaseAuthClient::~SupabaseAuthClient() = default;

const Support::Url& SupabaseAuthClient::baseURL() const
{
    return shared_->baseURL;
}

SignUpOutcome SupabaseAuthClient::signUp(const std::string& email, const std::string& password, std::stop_token stop)
{
    const auto response = shared_->send(shared_->request("signup", {}, "POST", shared_->apikey,
                                            jsonBody({ { "email", email }, { "password", password } })),
        stop);
    const auto decoded = decodeSessionResponse(response.body);
    if (decoded) {
        if (auto session = sessionFromResponse(*decoded, email, shared_->clock->now())) {
            storeSession(*session);
            return { SignUpOutcome::SignedIn { std::move(*session) } };
        }
        if (decoded->email)
            return { SignUpOutcome::ConfirmationRequired { *decoded->email } };
        if (decoded->user && decoded->user->email)
            return { SignUpOutcome::ConfirmationRequired { *decoded->user->email } };
    }
    return { SignUpOutcome::ConfirmationRequired { email } };
}

AuthSession SupabaseAuthClient::signIn(const std::string& email, const std::string& password, std::stop_token stop)
{
    const auto response
        = shared_->send(shared_->request("token", { { "grant_type", "password" } }, "POST", shared_->apikey,
                            jsonBody({ { "email", email }, { "password", password } })),
            stop);
    auto session = shared_->sessionFromBody(response.body, email);
    storeSession(session);
    return session;
}

Support::Url SupabaseAuthClient::googleAuthorizeURL(const std::string& codeChallenge) const
{
    return shared_->baseURL.appendingPathComponent("authorize")
        .withQueryItems({
            { "provider", "google" },
            { "redirect_to", oauthRedirect },
            { "code_challenge", codeChallenge },
            { "code_challenge_method", "s256" },
        });
}

AuthSession SupabaseAuthClient::completeOAuth(
    std::string_view callbackURL, const std::string& codeVerifier, std::stop_token stop)
{
    std::vector<Support::QueryItem> items;
    if (const auto url = Support::Url::parse(callbackURL))
        items = url->queryItems();
    auto first = [&](std::string_view name) -> const Support::QueryItem* {
        for (const auto& item : items) {
            if (item.name == name)
                return &item;
        }
        return nullptr;
    };
    if (const auto* error = first("error"); error && error->value)
        throw SupabaseAuthError::server(*error->value);
    const auto* code = first("code");
    if (!code || !code->value || code->value->empty())
        throw SupabaseAuthError::server("oauth callback missing code");

    const auto response
        = shared_->send(shared_->request("token", { { "grant_type", "pkce" } }, "POST", shared_->apikey,
                            jsonBody({ { "auth_code", *code->value }, { "code_verifier", codeVerifier } })),
            stop);
    auto session = shared_->sessionFromBody(response.body, "");
    storeSession(session);
    return session;
}

AuthSession SupabaseAuthClient::redeemHandoffSession(std::string_view tokenHash, std::stop_token stop)
{
    const auto trimmed = Support::Text::trimmed(std::string(tokenHash));
    if (trimmed.empty())
        throw SupabaseAuthError::server("handoff token missing");
    const auto response = shared_->send(shared_->request("verify", {}, "POST", shared_->apikey,
                                            jsonBody({ { "type", "magiclink" }, { "token_hash", trimmed } })),
        stop);
    return shared_->sessionFromBody(response.body, "");
}

void SupabaseAuthClient::storeSession(const AuthSession& session)
{
    std::string blob;
    try {
        blob = encodeSession(session);
    } catch (const nlohmann::json::exception&) {
        // A text that is not UTF-8 cannot be encoded: the session is returned but not kept.
        return;
    }
    shared_->store->write(blob);
}

AuthSession SupabaseAuthClient::redeemHandoff(std::string_view tokenHash, std::stop_token stop)
{
    auto session = redeemHandoffSession(tokenHash, stop);
    storeSession(session);
    return session;
}

void SupabaseAuthClient::recoverPassword(const std::string& email, std::stop_token stop)
{
    shared_->send(shared_->request("recover", {}, "POST", shared_->apikey, jsonBody({ { "email", email } })), stop);
}

void SupabaseAuthClient::logout(const AuthSession& session, std::stop_token stop)
{
    shared_->postLogout(session.accessToken, stop);
}

void SupabaseAuthClient::signOut(std::stop_token stop)
{
    if (const auto session = shared_->currentSession())
        shared_->postLogout(session->accessToken, stop);
    shared_->store->remove();
}

std::optional<AuthSession> SupabaseAuthClient::currentSession() const
{
    return shared_->currentSession();
}

SupabaseAuthClient::StoredSession SupabaseAuthClient::storedSession() const
{
    const auto reading = shared_->store->readReporting();
    if (reading.failed)
        return { std::nullopt, true };
    return { reading.blob ? shared_->decodeStored(*reading.blob) : std::nullopt, false };
}

void SupabaseAuthClient::clearSession()
{
    shared_->store->remove();
}

std::string SupabaseAuthClient::fetchUserEmail(std::stop_token stop)
{
    const auto session = validSession(stop);
    const auto response = shared_->send(shared_->request("user", {}, "GET", session.accessToken, std::nullopt), stop);
    return decodeUserEmail(response.body).value_or(session.email);
}

AuthSession SupabaseAuthClient::validSession(std::stop_token stop)
{
    for (;;) {
        const auto reading = shared_->store->readReporting();
        if (reading.failed)
            throw SupabaseAuthError(Kind::network);
        const auto& blob = reading.blob;
        const auto session = blob ? shared_->decodeStored(*blob) : std::nullopt;
        if (!session)
            throw SupabaseAuthError(Kind::notSignedIn);
        if (!session->isExpiring(shared_->clock->now(), refreshMargin))
            return *session;
        if (auto renewed = refresh(*session, &*blob, stop))
            return *renewed;
        // Another caller's refresh stored a session after this one was read: look at that one.
    }
}

AuthSession SupabaseAuthClient::forceRefresh(std::stop_token stop)
{
    return *refresh(shared_->currentOrNotSignedIn(), nullptr, stop);
}

std::size_t SupabaseAuthClient::refreshWaiters() const
{
    std::shared_ptr<RefreshTask> task;
    {
        std::lock_guard guard(shared_->refreshLock);
        task = shared_->inFlightRefresh;
    }
    return task ? task->waiters.load(std::memory_order_relaxed) : 0;
}

std::optional<AuthSession> SupabaseAuthClient::refresh(
    const AuthSession& session, const SessionSecretStore::Blob* seenBlob, std::stop_token stop)
{
    std::shared_ptr<RefreshTask> task;
    std::int64_t generation = 0;
    {
        // Held briefly: callers arriving together queue on it, so nothing is decoded under it.
        std::lock_guard guard(shared_->refreshLock);
        if (shared_->inFlightRefresh) {
            task = shared_->inFlightRefresh;
        } else {
            // A refresh that ended since the caller read the store has renewed the session.
            if (seenBlob && shared_->store->read() != *seenBlob)
                return std::nullopt;
            generation = ++shared_->refreshGeneration;
            task = std::make_shared<RefreshTask>();
            shared_->inFlightRefresh = task;
        }
    }
    if (generation != 0) {
        // A caller on an executor's thread with no stop token of its own would wait for the
        // whole refresh anyway: it sends the request itself, saving the hop to another thread,
        // and the request stops only when that executor shuts down (at quit, as a request on
        // the executor does), so a quit never waits out its timeout. A caller that may stop
        // waiting early, or that no executor would stop at quit, leaves the request to the
        // executor, where it runs on to its end and stores its session whoever stops waiting.
        if (const auto quit = Support::executorShutdownToken(); quit && !stop.stop_possible()) {
            // Counted among the waiters while its request is out, as a caller that hopped is.
            task->waiters.fetch_add(1, std::memory_order_relaxed);
            shared_->runRefresh(session, *task, generation, *quit);
            task->waiters.fetch_sub(1, std::memory_order_relaxed);
            return task->wait(stop);
        }
        shared_->executor->spawn([shared = shared_, task, session, generation](std::stop_token workStop) {
            shared->runRefresh(session, *task, generation, workStop);
        });
    }
    return task->wait(stop);
}

} // namespace AccountKit

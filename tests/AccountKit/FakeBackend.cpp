#include <AccountKit/FakeBackend.h>

#include <cmath>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include <nlohmann/json.hpp>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/sha.h>

#include <Support/Date.h>
#include <Support/Random.h>
#include <Support/Url.h>
#include <Support/Uuid.h>

namespace TestPeers {

namespace {

using Reply = LocalHttpServer::Reply;
using Request = LocalHttpServer::Request;
using nlohmann::json;

std::string base64url(const unsigned char* bytes, std::size_t size)
{
    std::string out(4 * ((size + 2) / 3) + 1, '\0');
    const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes, static_cast<int>(size));
    out.resize(static_cast<std::size_t>(written));
    for (auto& c : out) {
        if (c == '+')
            c = '-';
        else if (c == '/')
            c = '_';
    }
    while (!out.empty() && out.back() == '=')
        out.pop_back();
    return out;
}

std::string base64url(const std::string& text)
{
    return base64url(reinterpret_cast<const unsigned char*>(text.data()), text.size());
}

std::string base64urlDecode(std::string text)
{
    for (auto& c : text) {
        if (c == '-')
            c = '+';
        else if (c == '_')
            c = '/';
    }
    while (text.size() % 4 != 0)
        text.push_back('=');
    std::string out(text.size(), '\0');
    const int written = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
        reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    if (written < 0)
        return {};
    std::size_t padding = 0;
    for (auto it = text.rbegin(); it != text.rend() && *it == '='; ++it)
        ++padding;
    out.resize(static_cast<std::size_t>(written) - padding);
    return out;
}

std::string randomToken(std::size_t bytes)
{
    std::vector<std::uint8_t> random(bytes);
    Support::fillSecureRandom(random.data(), random.size());
    return base64url(random.data(), random.size());
}

Reply jsonReply(int status, const json& body)
{
    Reply reply;
    reply.status = status;
    reply.headers.set("Content-Type", "application/json");
    reply.body = body.dump();
    return reply;
}

Reply errorReply(int status, const std::string& code, const std::string& message)
{
    return jsonReply(status, { { "code", status }, { "error_code", code }, { "msg", message } });
}

std::optional<std::string> bearer(const Request& request)
{
    const auto header = request.headers.value("Authorization");
    if (!header || header->rfind("Bearer ", 0) != 0)
        return std::nullopt;
    return header->substr(7);
}

std::vector<Support::QueryItem> queryOf(const Request& request)
{
    const auto url = Support::Url::parse("http://127.0.0.1" + request.target);
    return url ? url->queryItems() : std::vector<Support::QueryItem> {};
}

std::optional<std::string> queryValue(const Request& request, const std::string& name)
{
    for (const auto& item : queryOf(request)) {
        if (item.name == name)
            return item.value;
    }
    return std::nullopt;
}

std::string s256(const std::string& verifier)
{
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(verifier.data()), verifier.size(), digest);
    return base64url(digest, sizeof digest);
}

} // namespace

class FakeBackend::Impl {
public:
    struct User {
        std::string id;
        std::string email;
        std::string password;
        bool confirmed = true;
        // The profile's onboarding columns: none stands for SQL null. A new user has finished the
        // first-run tour unless a case says otherwise, so that other cases meet no tour.
        std::optional<bool> onboardingDone = true;
        std::optional<std::string> useCase;
        std::size_t markDoneCalls = 0;
    };
    struct Session {
        std::string userID;
        std::string refreshToken;
        bool revoked = false;
    };
    struct RefreshToken {
        std::string sessionID;
        bool used = false;
    };
    struct PendingCode {
        std::string challenge;
        std::string email;
    };

    LocalHttpServer server;
    const std::string signingKey = randomToken(32);

    mutable std::mutex mutex;
    std::condition_variable changed;
    std::map<std::string, User> usersByEmail;
    std::map<std::string, Session> sessions;
    std::map<std::string, RefreshToken> refreshTokens;
    std::map<std::string, PendingCode> codes;
    std::map<std::string, std::string> handoffTokens; // token → email
    std::string googleUser = "google.user@example.com";
    bool confirmationRequired = false;
    double tokenLifetime = 3600;
    double clockAhead = 0; // seconds this backend's clock runs ahead when it checks a token
    std::int64_t expiredBefore = 0; // tokens issued at or before this counter are expired
    std::int64_t tokenCounter = 0;

    std::size_t failCount = 0;
    int failStatus = 500;
    std::string failBody;
    std::chrono::milliseconds delay { 0 };
    bool cutNext = false;
    std::optional<std::size_t> rateLimit;
    std::deque<std::chrono::steady_clock::time_point> answered;
    std::map<std::string, std::deque<Reply>> fixedReplies;
    bool holdRefreshes = false;
    std::size_t heldRefreshes = 0;
    std::uint64_t releaseGeneration = 0;
    bool stopping = false;

    std::vector<std::string> logouts;
    std::vector<std::string> recoveries;
    std::size_t refreshGrants = 0;

    // Locked.
    User& ensureUser(const std::string& email, const std::string& password = "google-account")
    {
        auto found = usersByEmail.find(email);
        if (found == usersByEmail.end())
            found = usersByEmail.emplace(email, User { Support::newUuidString(), email, password, true }).first;
        return found->second;
    }

    const User* userByID(const std::string& id) const
    {
        for (const auto& [email, user] : usersByEmail) {
            if (user.id == id)
                return &user;
        }
        return nullptr;
    }

    std::string accessToken(const std::string& userID, const std::string& sessionID, double expiresAt)
    {
        const json header = { { "alg", "HS256" }, { "typ", "JWT" } };
        const json payload = { { "sub", userID }, { "exp", static_cast<std::int64_t>(expiresAt) },
            { "session_id", sessionID }, { "n", ++tokenCounter } };
        const auto signingInput = base64url(header.dump()) + "." + base64url(payload.dump());
        return signingInput + "." + sign(signingInput);
    }

    std::string sign(const std::string& input) const
    {
        unsigned char mac[EVP_MAX_MD_SIZE];
        unsigned int size = 0;
        HMAC(EVP_sha256(), signingKey.data(), static_cast<int>(signingKey.size()),
            reinterpret_cast<const unsigned char*>(input.data()), input.size(), mac, &size);
        return base64url(mac, size);
    }

    // The payload of a token signed here; none for a forged or malformed one.
    std::optional<json> verifiedPayload(const std::string& token) const
    {
        const auto firstDot = token.find('.');
        const auto lastDot = token.rfind('.');
        if (firstDot == std::string::npos || firstDot == lastDot)
            return std::nullopt;
        if (sign(token.substr(0, lastDot)) != token.substr(lastDot + 1))
            return std::nullopt;
        auto payload = json::parse(base64urlDecode(token.substr(firstDot + 1, lastDot - firstDot - 1)), nullptr, false);
        if (!payload.is_object())
            return std::nullopt;
        return payload;
    }

    // Locked. The user of a token that is signed, unexpired and of a live session.
    const User* userOfValidToken(const std::string& token) const
    {
        const auto payload = verifiedPayload(token);
        if (!payload)
            return nullptr;
        const auto exp = payload->value("exp", std::int64_t { 0 });
        if (exp <= static_cast<std::int64_t>(Support::Date::now().secondsSince1970() + clockAhead)
            || payload->value("n", std::int64_t { 0 }) <= expiredBefore)
            return nullptr;
        const auto session = sessions.find(payload->value("session_id", std::string()));
        if (session == sessions.end() || session->second.revoked)
            return nullptr;
        return userByID(payload->value("sub", std::string()));
    }

    // Locked. A new session for the user: the token reply.
    json newSession(const User& user)
    {
        const auto sessionID = Support::newUuidString();
        const auto refreshToken = randomToken(18);
        sessions[sessionID] = Session { user.id, refreshToken, false };
        refreshTokens[refreshToken] = RefreshToken { sessionID, false };
        return tokenReply(user, sessionID, refreshToken);
    }

    json tokenReply(const User& user, const std::string& sessionID, const std::string& refreshToken)
    {
        const double expiresAt = std::floor(Support::Date::now().secondsSince1970() + tokenLifetime);
        return {
            { "access_token", accessToken(user.id, sessionID, expiresAt) },
            { "token_type", "bearer" },
            { "expires_in", tokenLifetime },
            { "expires_at", static_cast<std::int64_t>(expiresAt) },
            { "refresh_token", refreshToken },
            { "user", { { "id", user.id }, { "email", user.email }, { "aud", "authenticated" } } },
        };
    }

    // The faults that stand in for the route's own answer, in the order they are checked.
    std::optional<Reply> fault(const Request& request)
    {
        std::chrono::milliseconds wait { 0 };
        std::optional<Reply> reply;
        {
            std::lock_guard lock(mutex);
            wait = delay;
            if (auto fixed = fixedReplies.find(request.path); fixed != fixedReplies.end() && !fixed->second.empty()) {
                reply = fixed->second.front();
                fixed->second.pop_front();
            } else if (failCount > 0) {
                --failCount;
                reply = Reply { .status = failStatus, .body = failBody };
                if (!failBody.empty())
                    reply->headers.set("Content-Type", "application/json");
            } else if (rateLimit) {
                const auto now = std::chrono::steady_clock::now();
                while (!answered.empty() && now - answered.front() > std::chrono::minutes(1))
                    answered.pop_front();
                if (answered.size() >= *rateLimit)
                    reply = errorReply(429, "over_request_rate_limit", "Request rate limit reached");
                else
                    answered.push_back(now);
            }
        }
        if (wait.count() > 0)
            std::this_thread::sleep_for(wait);
        return reply;
    }

    Reply finish(Reply reply)
    {
        std::lock_guard lock(mutex);
        if (cutNext) {
            cutNext = false;
            reply.ending = LocalHttpServer::Ending::dropConnection;
            if (reply.body.size() < 2)
                reply.body = R"({"cut":"short body padded so that half of it is sent"})";
        }
        return reply;
    }

    using Route = Reply (Impl::*)(const Request&);
    void route(const std::string& method, const std::string& path, Route handler)
    {
        server.on(method, path, [this, handler](const Request& request) {
            if (request.headers.value("apikey") != std::string(defaultPublishableKey))
                return finish(jsonReply(401, { { "message", "Invalid API key" } }));
            if (auto replaced = fault(request))
                return finish(*replaced);
            return finish((this->*handler)(request));
        });
    }

    Reply signup(const Request& request)
    {
        const auto body = json::parse(request.body, nullptr, false);
        if (!body.is_object() || !body.contains("email") || !body.contains("password"))
            return errorReply(400, "validation_failed", "Signup requires a valid password");
        const auto email = body.value("email", std::string());
        const auto password = body.value("password", std::string());
        if (password.size() < 8)
            return errorReply(422, "weak_password", "Password should be at least 8 characters.");
        std::lock_guard lock(mutex);
        if (usersByEmail.contains(email))
            return errorReply(422, "user_already_exists", "User already registered");
        auto& user
            = usersByEmail.emplace(email, User { Support::newUuidString(), email, password, !confirmationRequired })
                  .first->second;
        if (confirmationRequired)
            return jsonReply(200, { { "id", user.id }, { "email", user.email }, { "aud", "authenticated" } });
        return jsonReply(200, newSession(user));
    }

    Reply token(const Request& request)
    {
        const auto grant = queryValue(request, "grant_type").value_or("");
        const auto body = json::parse(request.body, nullptr, false);
        if (!body.is_object())
            return errorReply(400, "bad_json", "Could not parse request body as JSON");
        if (grant == "password")
            return passwordGrant(body);
        if (grant == "pkce")
            return pkceGrant(body);
        if (grant == "refresh_token")
            return refreshGrant(body);
        return errorReply(400, "unsupported_grant_type", "unsupported_grant_type");
    }

    Reply passwordGrant(const json& body)
    {
        std::lock_guard lock(mutex);
        const auto found = usersByEmail.find(body.value("email", std::string()));
        if (found == usersByEmail.end() || found->second.password != body.value("password", std::string()))
            return errorReply(400, "invalid_credentials", "Invalid login credentials");
        if (!found->second.confirmed)
            return errorReply(400, "email_not_confirmed", "Email not confirmed");
        return jsonReply(200, newSession(found->second));
    }

    Reply pkceGrant(const json& body)
    {
        std::lock_guard lock(mutex);
        const auto code = codes.find(body.value("auth_code", std::string()));
        if (code == codes.end())
            return errorReply(404, "flow_state_not_found", "invalid flow state, no valid flow state found");
        const auto pending = code->second;
        codes.erase(code);
        if (s256(body.value("code_verifier", std::string())) != pending.challenge)
            return errorReply(400, "bad_code_verifier", "code challenge does not match previously saved code verifier");
        return jsonReply(200, newSession(ensureUser(pending.email)));
    }

    Reply refreshGrant(const json& body)
    {
        json reply;
        {
            std::lock_guard lock(mutex);
            ++refreshGrants;
            const auto presented = body.value("refresh_token", std::string());
            const auto found = refreshTokens.find(presented);
            if (found == refreshTokens.end())
                return errorReply(400, "refresh_token_not_found", "Invalid Refresh Token: Refresh Token Not Found");
            if (found->second.used)
                return errorReply(400, "refresh_token_already_used", "Invalid Refresh Token: Already Used");
            auto session = sessions.find(found->second.sessionID);
            if (session == sessions.end() || session->second.revoked)
                return errorReply(400, "session_not_found", "Session from session_id claim in JWT does not exist");
            const auto* user = userByID(session->second.userID);
            if (user == nullptr)
                return errorReply(400, "user_not_found", "User not found");
            found->second.used = true;
            const auto rotated = randomToken(18);
            session->second.refreshToken = rotated;
            refreshTokens[rotated] = RefreshToken { session->first, false };
            reply = tokenReply(*user, session->first, rotated);
        }
        waitWhileHeld();
        return jsonReply(200, reply);
    }

    void waitWhileHeld()
    {
        std::unique_lock lock(mutex);
        if (!holdRefreshes || stopping)
            return;
        ++heldRefreshes;
        const auto generation = releaseGeneration;
        changed.notify_all();
        changed.wait(lock, [&] { return releaseGeneration != generation || stopping; });
    }

    Reply verify(const Request& request)
    {
        const auto body = json::parse(request.body, nullptr, false);
        if (!body.is_object() || body.value("type", std::string()) != "magiclink")
            return errorReply(400, "validation_failed", "Verify requires a verification type");
        std::lock_guard lock(mutex);
        const auto found = handoffTokens.find(body.value("token_hash", std::string()));
        if (found == handoffTokens.end())
            return errorReply(403, "otp_expired", "Email link is invalid or has expired");
        const auto email = found->second;
        handoffTokens.erase(found);
        return jsonReply(200, newSession(ensureUser(email)));
    }

    Reply recover(const Request& request)
    {
        const auto body = json::parse(request.body, nullptr, false);
        if (!body.is_object() || !body.contains("email"))
            return errorReply(422, "validation_failed", "Password recovery requires an email");
        std::lock_guard lock(mutex);
        recoveries.push_back(body.value("email", std::string()));
        return jsonReply(200, json::object());
    }

    Reply logout(const Request& request)
    {
        const auto token = bearer(request).value_or("");
        std::lock_guard lock(mutex);
        logouts.push_back(token);
        if (userOfValidToken(token) == nullptr)
            return errorReply(401, "bad_jwt", "invalid JWT: unable to parse or verify signature, token has expired");
        const auto payload = verifiedPayload(token);
        sessions[payload->value("session_id", std::string())].revoked = true;
        return Reply { .status = 204 };
    }

    Reply user(const Request& request)
    {
        std::lock_guard lock(mutex);
        const auto* user = userOfValidToken(bearer(request).value_or(""));
        if (user == nullptr)
            return errorReply(401, "bad_jwt", "invalid JWT: unable to parse or verify signature, token has expired");
        return jsonReply(200, { { "id", user->id }, { "email", user->email }, { "aud", "authenticated" } });
    }

    Reply authorize(const Request& request)
    {
        const auto redirect = queryValue(request, "redirect_to");
        const auto challenge = queryValue(request, "code_challenge");
        if (queryValue(request, "provider") != std::optional<std::string>("google") || !redirect || !challenge
            || queryValue(request, "code_challenge_method") != std::optional<std::string>("s256"))
            return errorReply(400, "validation_failed", "Unsupported provider or PKCE parameters");
        const auto code = Support::newUuidString();
        {
            std::lock_guard lock(mutex);
            codes[code] = PendingCode { *challenge, googleUser };
        }
        Reply reply { .status = 302 };
        reply.headers.set("Location", *redirect + "?code=" + code);
        return reply;
    }

    // One row per user; a token reads only its own.
    Reply profiles(const Request& request)
    {
        std::lock_guard lock(mutex);
        const auto* user = userOfValidToken(bearer(request).value_or(""));
        if (user == nullptr)
            return jsonReply(401, { { "code", "PGRST301" }, { "message", "JWT expired" } });
        json row { { "id", user->id }, { "email", user->email } };
        row["onboarding_done"] = user->onboardingDone ? json(*user->onboardingDone) : json(nullptr);
        row["qualification"] = user->useCase ? json { { "use_case", *user->useCase } } : json(nullptr);
        return jsonReply(200, json::array({ row }));
    }

    // The signed-in user's profile marks the tour finished; answers 204 with no body.
    Reply setMyOnboardingDone(const Request& request)
    {
        std::lock_guard lock(mutex);
        auto* user = const_cast<User*>(userOfValidToken(bearer(request).value_or("")));
        if (user == nullptr)
            return jsonReply(401, { { "code", "PGRST301" }, { "message", "JWT expired" } });
        user->onboardingDone = true;
        ++user->markDoneCalls;
        return Reply { .status = 204 };
    }

    User* userByID(const std::string& id)
    {
        for (auto& [email, user] : usersByEmail)
            if (user.id == id)
                return &user;
        return nullptr;
    }
};

FakeBackend::FakeBackend()
    : impl_(std::make_unique<Impl>())
{
    impl_->route("POST", "/auth/v1/signup", &Impl::signup);
    impl_->route("POST", "/auth/v1/token", &Impl::token);
    impl_->route("POST", "/auth/v1/verify", &Impl::verify);
    impl_->route("POST", "/auth/v1/recover", &Impl::recover);
    impl_->route("POST", "/auth/v1/logout", &Impl::logout);
    impl_->route("GET", "/auth/v1/user", &Impl::user);
    impl_->route("GET", "/rest/v1/profiles", &Impl::profiles);
    impl_->route("POST", "/rest/v1/rpc/set_my_onboarding_done", &Impl::setMyOnboardingDone);
    tables_ = std::make_unique<FakeRestTables>(
        impl_->server, publishableKey(), [this](const std::string& token) { return subjectOf(token); });
    channels_ = std::make_unique<FakeChannelTables>(
        impl_->server, publishableKey(), [this](const std::string& token) { return subjectOf(token); },
        [this](const std::string& email) { return userID(email); });
    realtime_ = std::make_unique<FakeChannelRealtime>(
        *channels_, [this](const std::string& token) { return subjectOf(token); });
    // The browser reaches "authorize" without the key header, as a user's browser would.
    impl_->server.on("GET", "/auth/v1/authorize",
        [impl = impl_.get()](const Request& request) { return impl->finish(impl->authorize(request)); });
}

FakeBackend::~FakeBackend()
{
    stop();
}

FakeRestTables& FakeBackend::tables()
{
    return *tables_;
}

FakeChannelTables& FakeBackend::channels()
{
    return *channels_;
}

FakeChannelRealtime& FakeBackend::realtime()
{
    return *realtime_;
}

Support::Url FakeBackend::realtimeURL() const
{
    return realtime_->baseURL();
}

LocalHttpServer& FakeBackend::server()
{
    return impl_->server;
}

void FakeBackend::start()
{
    impl_->server.start();
    realtime_->start();
}

void FakeBackend::stop()
{
    {
        std::lock_guard lock(impl_->mutex);
        impl_->stopping = true;
    }
    impl_->changed.notify_all();
    if (tables_)
        tables_->releaseHeld();
    if (channels_)
        channels_->releaseHeld();
    if (realtime_)
        realtime_->stop();
    impl_->server.stop();
}

Support::Url FakeBackend::baseURL() const
{
    return impl_->server.url("/");
}

Support::Url FakeBackend::authURL() const
{
    return impl_->server.url("/auth/v1");
}

std::string FakeBackend::addUser(const std::string& email, const std::string& password, bool confirmed)
{
    std::lock_guard lock(impl_->mutex);
    auto& user = impl_->ensureUser(email, password);
    user.password = password;
    user.confirmed = confirmed;
    return user.id;
}

std::optional<std::string> FakeBackend::userID(const std::string& email) const
{
    std::lock_guard lock(impl_->mutex);
    const auto found = impl_->usersByEmail.find(email);
    if (found == impl_->usersByEmail.end())
        return std::nullopt;
    return found->second.id;
}

void FakeBackend::setConfirmationRequired(bool required)
{
    std::lock_guard lock(impl_->mutex);
    impl_->confirmationRequired = required;
}

void FakeBackend::setGoogleUser(const std::string& email)
{
    std::lock_guard lock(impl_->mutex);
    impl_->googleUser = email;
}

std::string FakeBackend::issueHandoffToken(const std::string& email, std::string token)
{
    if (token.empty())
        token = randomToken(24);
    std::lock_guard lock(impl_->mutex);
    impl_->ensureUser(email);
    impl_->handoffTokens[token] = email;
    return token;
}

void FakeBackend::setTokenLifetime(double seconds)
{
    std::lock_guard lock(impl_->mutex);
    impl_->tokenLifetime = seconds;
}

void FakeBackend::setClockAhead(double seconds)
{
    std::lock_guard lock(impl_->mutex);
    impl_->clockAhead = seconds;
}

void FakeBackend::expireAccessTokensEarly()
{
    std::lock_guard lock(impl_->mutex);
    impl_->expiredBefore = impl_->tokenCounter;
}

std::string FakeBackend::issueSessionReply(const std::string& email)
{
    std::lock_guard lock(impl_->mutex);
    return impl_->newSession(impl_->ensureUser(email)).dump();
}

void FakeBackend::failNext(std::size_t count, int status, std::string body)
{
    std::lock_guard lock(impl_->mutex);
    impl_->failCount = count;
    impl_->failStatus = status;
    impl_->failBody = std::move(body);
}

void FakeBackend::delayReplies(std::chrono::milliseconds delay)
{
    std::lock_guard lock(impl_->mutex);
    impl_->delay = delay;
}

void FakeBackend::cutNextReply()
{
    std::lock_guard lock(impl_->mutex);
    impl_->cutNext = true;
}

void FakeBackend::setRateLimit(std::optional<std::size_t> perMinute)
{
    std::lock_guard lock(impl_->mutex);
    impl_->rateLimit = perMinute;
    impl_->answered.clear();
}

void FakeBackend::replyNext(const std::string& path, LocalHttpServer::Reply reply, std::size_t count)
{
    std::lock_guard lock(impl_->mutex);
    for (std::size_t i = 0; i < count; ++i)
        impl_->fixedReplies[path].push_back(reply);
}

void FakeBackend::holdRefreshes(bool hold)
{
    std::lock_guard lock(impl_->mutex);
    impl_->holdRefreshes = hold;
}

bool FakeBackend::waitForHeldRefreshes(std::size_t count, std::chrono::milliseconds limit)
{
    std::unique_lock lock(impl_->mutex);
    return impl_->changed.wait_for(lock, limit, [&] { return impl_->heldRefreshes >= count; });
}

void FakeBackend::releaseHeldRefreshes()
{
    {
        std::lock_guard lock(impl_->mutex);
        ++impl_->releaseGeneration;
        impl_->holdRefreshes = false;
    }
    impl_->changed.notify_all();
}

std::vector<LocalHttpServer::Request> FakeBackend::requests() const
{
    return impl_->server.requests();
}

std::size_t FakeBackend::count(const std::string& path) const
{
    std::size_t n = 0;
    for (const auto& request : impl_->server.requests())
        n += request.path == path ? 1 : 0;
    return n;
}

std::size_t FakeBackend::countRefreshGrants() const
{
    std::lock_guard lock(impl_->mutex);
    return impl_->refreshGrants;
}

std::vector<std::string> FakeBackend::logouts() const
{
    std::lock_guard lock(impl_->mutex);
    return impl_->logouts;
}

std::vector<std::string> FakeBackend::recoveries() const
{
    std::lock_guard lock(impl_->mutex);
    return impl_->recoveries;
}

bool FakeBackend::isRevoked(const std::string& accessToken) const
{
    std::lock_guard lock(impl_->mutex);
    const auto payload = impl_->verifiedPayload(accessToken);
    if (!payload)
        return false;
    const auto session = impl_->sessions.find(payload->value("session_id", std::string()));
    return session != impl_->sessions.end() && session->second.revoked;
}

std::optional<std::string> FakeBackend::subjectOf(const std::string& accessToken) const
{
    std::lock_guard lock(impl_->mutex);
    const auto* user = impl_->userOfValidToken(accessToken);
    if (user == nullptr)
        return std::nullopt;
    return user->id;
}

void FakeBackend::setOnboardingProfile(
    const std::string& userID, std::optional<bool> onboardingDone, std::optional<std::string> useCase)
{
    std::lock_guard lock(impl_->mutex);
    if (auto* user = impl_->userByID(userID)) {
        user->onboardingDone = onboardingDone;
        user->useCase = std::move(useCase);
    }
}

std::optional<bool> FakeBackend::onboardingDone(const std::string& userID) const
{
    std::lock_guard lock(impl_->mutex);
    const auto* user = impl_->userByID(userID);
    return user ? user->onboardingDone : std::nullopt;
}

std::size_t FakeBackend::onboardingDoneCalls(const std::string& userID) const
{
    std::lock_guard lock(impl_->mutex);
    const auto* user = impl_->userByID(userID);
    return user ? user->markDoneCalls : 0;
}

} // namespace TestPeers

#include <GoogleKit/FakeGoogle.h>

#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/sha.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

#include <nlohmann/json.hpp>

namespace TestPeers {

namespace {

using json = nlohmann::json;

std::string base64(std::string_view bytes)
{
    std::string out(4 * ((bytes.size() + 2) / 3), '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
        reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    out.resize(static_cast<std::size_t>(n));
    return out;
}

std::string encodeBase64url(std::string_view bytes)
{
    auto text = base64(bytes);
    for (auto& c : text)
        c = c == '+' ? '-' : c == '/' ? '_' : c;
    while (!text.empty() && text.back() == '=')
        text.pop_back();
    return text;
}

std::optional<std::string> decodeBase64url(std::string text)
{
    for (auto& c : text) {
        if (c == '+' || c == '/' || c == '=')
            return std::nullopt;
        c = c == '-' ? '+' : c == '_' ? '/' : c;
    }
    const std::size_t padding = (4 - text.size() % 4) % 4;
    if (padding == 3)
        return std::nullopt;
    text.append(padding, '=');
    std::string out(text.size() / 4 * 3, '\0');
    const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
        reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    if (n < 0)
        return std::nullopt;
    out.resize(static_cast<std::size_t>(n) - padding);
    return out;
}

std::string s256Challenge(const std::string& verifier)
{
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(verifier.data()), verifier.size(), digest);
    return encodeBase64url(std::string_view(reinterpret_cast<const char*>(digest), sizeof digest));
}

const char* const expectedScopes = "https://www.googleapis.com/auth/calendar.events "
                                   "https://www.googleapis.com/auth/contacts.readonly "
                                   "https://www.googleapis.com/auth/gmail.send openid email";

// The query's names in order and its values decoded, as Google reads them ("+" is a space).
std::vector<std::pair<std::string, std::string>> queryPairs(const std::string& target)
{
    std::vector<std::pair<std::string, std::string>> pairs;
    const auto mark = target.find('?');
    if (mark == std::string::npos)
        return pairs;
    std::size_t start = mark + 1;
    while (start <= target.size()) {
        const auto end = std::min(target.find('&', start), target.size());
        const auto piece = target.substr(start, end - start);
        const auto equals = piece.find('=');
        const auto name = piece.substr(0, equals);
        const auto value = equals == std::string::npos ? std::string() : piece.substr(equals + 1);
        pairs.emplace_back(httplib::detail::decode_url(name, true), httplib::detail::decode_url(value, true));
        start = end + 1;
    }
    return pairs;
}

} // namespace

class FakeGoogle::Impl {
public:
    httplib::Server server;
    std::thread thread;
    std::uint16_t port = 0;

    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    std::string clientID = defaultClientID;
    std::string prefix = "fake";
    std::optional<std::string> clientSecret;
    Consent consent;
    bool codeReplyCarriesRefresh = true;
    bool idTokenIncluded = true;
    bool idTokenWithEmail = true;
    std::optional<double> expiresIn = 3599;
    bool rotates = false;
    int userinfoStatus = 200;
    std::size_t serial = 0;

    struct PendingCode {
        std::string challenge;
        std::string redirectURI;
        std::string email;
    };
    std::map<std::string, PendingCode> codes;
    std::map<std::string, std::string> refreshTokens; // live refresh token -> e-mail
    std::set<std::string> revoked;
    std::map<std::string, std::string> accessTokens; // live access token -> e-mail

    std::deque<std::pair<int, std::string>> faults;
    std::chrono::milliseconds delay { 0 };
    bool cutNext = false;
    bool holding = false;
    std::size_t held = 0;
    std::size_t releaseGeneration = 0;

    std::vector<Person> people;
    std::map<std::string, std::string> events;
    std::set<std::string> deletedEvents;
    std::vector<std::string> messages;
    std::vector<std::string> pageTokens;
    std::vector<LocalHttpServer::Request> seen;
    std::size_t refreshGrants = 0;

    std::string next(const char* kind) { return prefix + "-" + kind + "-" + std::to_string(++serial); }

    static void reply(httplib::Response& response, int status, const json& body)
    {
        response.status = status;
        response.set_content(body.dump(), "application/json");
    }

    std::optional<std::string> bearerOwner(const httplib::Request& request)
    {
        const auto header = request.get_header_value("Authorization");
        if (!header.starts_with("Bearer "))
            return std::nullopt;
        const auto it = accessTokens.find(header.substr(7));
        if (it == accessTokens.end())
            return std::nullopt;
        return it->second;
    }

    json tokenReply(const std::string& email, std::optional<std::string> refresh)
    {
        const auto access = next("access");
        accessTokens[access] = email;
        json body = { { "access_token", access }, { "token_type", "Bearer" }, { "scope", expectedScopes } };
        if (expiresIn)
            body["expires_in"] = *expiresIn;
        if (refresh)
            body["refresh_token"] = *refresh;
        return body;
    }

    void serve(const httplib::Request& request, httplib::Response& response)
    {
        std::unique_lock lock(mutex);
        LocalHttpServer::Request record { request.method, request.path, request.target, {}, request.body,
            request.remote_port };
        for (const auto& [name, value] : request.headers)
            if (name != "REMOTE_ADDR" && name != "REMOTE_PORT" && name != "LOCAL_ADDR" && name != "LOCAL_PORT")
                record.headers.add(name, value);
        seen.push_back(std::move(record));
        changed.notify_all();
        if (delay.count() > 0) {
            const auto pause = delay;
            lock.unlock();
            std::this_thread::sleep_for(pause);
            lock.lock();
        }
        std::optional<std::pair<int, std::string>> fault;
        if (!faults.empty()) {
            fault = faults.front();
            faults.pop_front();
        }
        if (fault && fault->first != 0) {
            response.status = fault->first;
            if (!fault->second.empty())
                response.set_content(fault->second, "application/json");
        } else {
            route(request, response, lock);
        }
        if (cutNext) {
            cutNext = false;
            auto body = std::make_shared<std::string>(response.body.empty() ? std::string(64, ' ') : response.body);
            response.body.clear();
            response.set_content_provider(
                body->size(), "application/json", [body](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                    if (offset == 0)
                        sink.write(body->data(), body->size() / 2);
                    return false;
                });
        }
    }

    void route(const httplib::Request& request, httplib::Response& response, std::unique_lock<std::mutex>& lock)
    {
        const auto& path = request.path;
        if (request.method == "GET" && path == "/o/oauth2/v2/auth")
            return authorize(request, response);
        if (request.method == "POST" && path == "/token")
            return token(request, response, lock);
        if (request.method == "POST" && path == "/revoke") {
            const auto token = request.get_param_value("token");
            refreshTokens.erase(token);
            revoked.insert(token);
            response.status = 200;
            return;
        }
        const auto owner = bearerOwner(request);
        if (!owner)
            return reply(response, 401, { { "error", { { "code", 401 }, { "status", "UNAUTHENTICATED" } } } });
        if (request.method == "GET" && path == "/oauth2/v3/userinfo") {
            if (userinfoStatus != 200)
                return reply(response, userinfoStatus, { { "error", "unavailable" } });
            return reply(response, 200, { { "email", *owner }, { "sub", "1" } });
        }
        const std::string events = "/calendar/v3/calendars/primary/events";
        if (path == events || path.starts_with(events + "/"))
            return calendar(request, response, path.size() > events.size() ? path.substr(events.size() + 1) : "");
        if (request.method == "GET" && path == "/v1/people/me/connections")
            return connections(request, response);
        if (request.method == "POST" && path == "/gmail/v1/users/me/messages/send")
            return gmail(request, response);
        response.status = 404;
    }

    void authorize(const httplib::Request& request, httplib::Response& response)
    {
        const auto pairs = queryPairs(request.target);
        static const char* const names[] = { "client_id", "response_type", "redirect_uri", "scope", "code_challenge",
            "code_challenge_method", "access_type", "include_granted_scopes", "prompt", "state" };
        std::string problem;
        if (pairs.size() != std::size(names))
            problem = "expected ten parameters";
        for (std::size_t i = 0; problem.empty() && i < pairs.size(); ++i)
            if (pairs[i].first != names[i])
                problem = "parameter " + std::to_string(i + 1) + " is not " + names[i];
        auto value = [&](std::size_t i) { return pairs[i].second; };
        if (problem.empty()) {
            if (value(0) != clientID)
                problem = "unknown client";
            else if (value(1) != "code" || value(5) != "S256" || value(6) != "offline" || value(7) != "true"
                || value(8) != "consent")
                problem = "bad fixed parameter";
            else if (!value(2).starts_with("http://127.0.0.1:") || !value(2).ends_with("/callback"))
                problem = "bad redirect_uri";
            else if (value(3) != expectedScopes)
                problem = "bad scope";
            else if (value(4).size() != 43 || value(9).empty())
                problem = "bad challenge or state";
        }
        if (!problem.empty()) {
            response.status = 400;
            response.set_content(problem, "text/plain");
            return;
        }
        std::string location = value(2) + "?";
        if (consent.error) {
            location += "error=" + *consent.error;
        } else {
            const auto code = next("code");
            codes[code] = { value(4), value(2), consent.email };
            location += "code=" + code;
        }
        if (consent.returnsState)
            location += "&state=" + Support::percentEncode(value(9), Support::PercentEncoding::queryItem);
        response.status = 302;
        response.set_header("Location", location);
    }

    void token(const httplib::Request& request, httplib::Response& response, std::unique_lock<std::mutex>& lock)
    {
        if (request.get_header_value("Content-Type") != "application/x-www-form-urlencoded"
            || request.get_param_value("client_id") != clientID)
            return reply(response, 401, { { "error", "invalid_client" } });
        if (clientSecret && request.get_param_value("client_secret") != *clientSecret)
            return reply(response, 401, { { "error", "invalid_client" } });
        const auto grant = request.get_param_value("grant_type");
        if (grant == "authorization_code") {
            const auto it = codes.find(request.get_param_value("code"));
            if (it == codes.end() || s256Challenge(request.get_param_value("code_verifier")) != it->second.challenge
                || request.get_param_value("redirect_uri") != it->second.redirectURI)
                return reply(response, 400, { { "error", "invalid_grant" } });
            const auto email = it->second.email;
            codes.erase(it);
            std::optional<std::string> refresh;
            if (codeReplyCarriesRefresh) {
                refresh = next("refresh");
                refreshTokens[*refresh] = email;
            }
            auto body = tokenReply(email, refresh);
            if (idTokenIncluded) {
                json claims = { { "sub", "1" }, { "aud", clientID } };
                if (idTokenWithEmail)
                    claims["email"] = email;
                body["id_token"]
                    = encodeBase64url(R"({"alg":"RS256"})") + "." + encodeBase64url(claims.dump()) + ".c2ln";
            }
            return reply(response, 200, body);
        }
        if (grant == "refresh_token") {
            ++refreshGrants;
            const auto presented = request.get_param_value("refresh_token");
            const auto it = refreshTokens.find(presented);
            if (it == refreshTokens.end())
                return reply(response, 400, { { "error", "invalid_grant" } });
            const auto email = it->second;
            std::optional<std::string> rotated;
            if (rotates) {
                rotated = next("refresh");
                refreshTokens.erase(it);
                refreshTokens[*rotated] = email;
            }
            const auto body = tokenReply(email, rotated);
            if (holding) {
                ++held;
                changed.notify_all();
                const auto generation = releaseGeneration;
                changed.wait(lock, [&] { return releaseGeneration != generation; });
            }
            return reply(response, 200, body);
        }
        reply(response, 400, { { "error", "unsupported_grant_type" } });
    }

    void calendar(const httplib::Request& request, httplib::Response& response, const std::string& id)
    {
        const auto query = queryPairs(request.target);
        const bool withConference = query
            == std::vector<std::pair<std::string, std::string>> { { "conferenceDataVersion", "1" },
                   { "sendUpdates", "all" } };
        const bool deleteQuery = query == std::vector<std::pair<std::string, std::string>> { { "sendUpdates", "all" } };
        if (request.method == "POST" && id.empty() && withConference) {
            const auto body = json::parse(request.body, nullptr, false);
            if (!body.is_object() || !body.contains("summary") || !body.contains("start"))
                return reply(response, 400, { { "error", "bad event" } });
            const auto newID = next("event");
            events[newID] = request.body;
            json answer = { { "id", newID } };
            if (body.contains("conferenceData"))
                answer["hangoutLink"] = "https://meet.google.com/" + newID;
            return reply(response, 200, answer);
        }
        if (request.method == "PATCH" && !id.empty() && withConference) {
            if (!events.contains(id))
                return reply(response, deletedEvents.contains(id) ? 410 : 404, { { "error", "gone" } });
            events[id] = request.body;
            return reply(response, 200, { { "id", id } });
        }
        if (request.method == "DELETE" && !id.empty() && deleteQuery) {
            if (!events.contains(id))
                return reply(response, deletedEvents.contains(id) ? 410 : 404, { { "error", "gone" } });
            events.erase(id);
            deletedEvents.insert(id);
            response.status = 204;
            return;
        }
        reply(response, 400, { { "error", "bad calendar request" } });
    }

    std::string pageToken(std::size_t offset) const { return "pg+" + std::to_string(offset) + "/x=&y"; }

    void connections(const httplib::Request& request, httplib::Response& response)
    {
        std::size_t size = 0;
        std::optional<std::string> token;
        bool fields = false;
        for (const auto& [name, value] : queryPairs(request.target)) {
            if (name == "pageSize")
                size = static_cast<std::size_t>(std::stoul(value));
            else if (name == "pageToken")
                token = value;
            else if (name == "personFields")
                fields = value == "names,emailAddresses";
        }
        if (!fields || size == 0)
            return reply(response, 400, { { "error", "bad query" } });
        std::size_t offset = 0;
        if (token) {
            pageTokens.push_back(*token);
            // The token names its offset: read it, and take the token only as the fake wrote it.
            const auto digits = token->starts_with("pg+") ? token->substr(3, token->find('/') - 3) : std::string();
            const bool found = !digits.empty() && digits.size() < 10
                && digits.find_first_not_of("0123456789") == std::string::npos
                && (offset = std::stoul(digits)) <= people.size() && pageToken(offset) == *token;
            if (!found)
                return reply(response, 400, { { "error", "bad page token" } });
        }
        json list = json::array();
        for (std::size_t i = offset; i < std::min(people.size(), offset + size); ++i) {
            json person = json::object();
            if (people[i].name)
                person["names"] = json::array({ { { "displayName", *people[i].name } } });
            json addresses = json::array();
            for (const auto& email : people[i].emails)
                addresses.push_back({ { "value", email }, { "type", "home" } });
            person["emailAddresses"] = addresses;
            list.push_back(person);
        }
        json body = { { "connections", list }, { "totalPeople", people.size() } };
        if (offset + size < people.size())
            body["nextPageToken"] = pageToken(offset + size);
        reply(response, 200, body);
    }

    void gmail(const httplib::Request& request, httplib::Response& response)
    {
        const auto body = json::parse(request.body, nullptr, false);
        if (!body.is_object() || !body.contains("raw") || !body["raw"].is_string()
            || request.get_header_value("Content-Type") != "application/json")
            return reply(response, 400, { { "error", "bad body" } });
        const auto message = decodeBase64url(body["raw"].get<std::string>());
        if (!message || !message->starts_with("To: ")
            || message->find("\r\nMIME-Version: 1.0\r\nContent-Type: text/plain; charset=utf-8\r\n"
                             "Content-Transfer-Encoding: base64\r\n\r\n")
                == std::string::npos)
            return reply(response, 400, { { "error", "bad message" } });
        messages.push_back(*message);
        reply(response, 200, { { "id", next("message") }, { "threadId", "t" } });
    }
};

FakeGoogle::FakeGoogle()
    : impl_(std::make_unique<Impl>())
{
    impl_->server.set_tcp_nodelay(true);
    impl_->server.set_keep_alive_timeout(2);
    auto serve = [impl = impl_.get()](
                     const httplib::Request& request, httplib::Response& response) { impl->serve(request, response); };
    impl_->server.Get(".*", serve);
    impl_->server.Post(".*", serve);
    impl_->server.Patch(".*", serve);
    impl_->server.Delete(".*", serve);
}

FakeGoogle::~FakeGoogle()
{
    stop();
}

void FakeGoogle::start()
{
    const int port = impl_->server.bind_to_any_port("127.0.0.1");
    if (port <= 0)
        throw std::runtime_error("FakeGoogle could not bind 127.0.0.1");
    impl_->port = static_cast<std::uint16_t>(port);
    impl_->thread = std::thread([impl = impl_.get()] { impl->server.listen_after_bind(); });
    while (!impl_->server.is_running())
        std::this_thread::yield();
}

void FakeGoogle::stop()
{
    if (!impl_->thread.joinable())
        return;
    holdRefreshes(false);
    releaseHeldRefreshes();
    impl_->server.stop();
    impl_->thread.join();
}

Support::Url FakeGoogle::baseURL() const
{
    return url("");
}

Support::Url FakeGoogle::url(const std::string& path) const
{
    return *Support::Url::parse("http://127.0.0.1:" + std::to_string(impl_->port) + path);
}

#define FAKE_SET(body)                                                                                                 \
    std::lock_guard guard(impl_->mutex);                                                                               \
    body;

void FakeGoogle::setClientID(std::string clientID)
{
    FAKE_SET(impl_->clientID = std::move(clientID))
}
void FakeGoogle::setTokenPrefix(std::string prefix)
{
    FAKE_SET(impl_->prefix = std::move(prefix))
}
void FakeGoogle::setRequiredClientSecret(std::optional<std::string> secret)
{
    FAKE_SET(impl_->clientSecret = std::move(secret))
}
void FakeGoogle::setConsent(Consent consent)
{
    FAKE_SET(impl_->consent = std::move(consent))
}
void FakeGoogle::setCodeReplyCarriesRefreshToken(bool carries)
{
    FAKE_SET(impl_->codeReplyCarriesRefresh = carries)
}
void FakeGoogle::setIDToken(bool included, bool withEmail)
{
    FAKE_SET(impl_->idTokenIncluded = included; impl_->idTokenWithEmail = withEmail)
}
void FakeGoogle::setExpiresIn(std::optional<double> seconds)
{
    FAKE_SET(impl_->expiresIn = seconds)
}
void FakeGoogle::setRotatesRefreshTokens(bool rotates)
{
    FAKE_SET(impl_->rotates = rotates)
}
void FakeGoogle::setUserinfoStatus(int status)
{
    FAKE_SET(impl_->userinfoStatus = status)
}
void FakeGoogle::setPeople(std::vector<Person> people)
{
    FAKE_SET(impl_->people = std::move(people))
}
void FakeGoogle::delayReplies(std::chrono::milliseconds delay)
{
    FAKE_SET(impl_->delay = delay)
}
void FakeGoogle::cutNextReply()
{
    FAKE_SET(impl_->cutNext = true)
}
void FakeGoogle::holdRefreshes(bool hold)
{
    FAKE_SET(impl_->holding = hold)
}

void FakeGoogle::failNext(std::size_t count, int status, std::string body)
{
    FAKE_SET(impl_->faults.assign(count, { status, body }))
}

void FakeGoogle::failSequence(std::vector<int> statuses)
{
    std::lock_guard guard(impl_->mutex);
    impl_->faults.clear();
    for (const int status : statuses)
        impl_->faults.emplace_back(status, std::string());
}

#undef FAKE_SET

std::pair<std::string, std::string> FakeGoogle::issueGrant(const std::string& email)
{
    std::lock_guard guard(impl_->mutex);
    const auto refresh = impl_->next("refresh");
    impl_->refreshTokens[refresh] = email;
    const auto access = impl_->next("access");
    impl_->accessTokens[access] = email;
    return { refresh, access };
}

void FakeGoogle::expireAccessTokens()
{
    std::lock_guard guard(impl_->mutex);
    impl_->accessTokens.clear();
}

void FakeGoogle::revokeEveryGrant()
{
    std::lock_guard guard(impl_->mutex);
    for (const auto& [token, email] : impl_->refreshTokens)
        impl_->revoked.insert(token);
    impl_->refreshTokens.clear();
    impl_->accessTokens.clear();
}

bool FakeGoogle::isRefreshTokenRevoked(const std::string& refreshToken) const
{
    std::lock_guard guard(impl_->mutex);
    return impl_->revoked.contains(refreshToken);
}

bool FakeGoogle::waitForHeldRefreshes(std::size_t count, std::chrono::milliseconds limit)
{
    std::unique_lock lock(impl_->mutex);
    return impl_->changed.wait_for(lock, limit, [&] { return impl_->held >= count; });
}

void FakeGoogle::releaseHeldRefreshes()
{
    {
        std::lock_guard guard(impl_->mutex);
        ++impl_->releaseGeneration;
        impl_->held = 0;
    }
    impl_->changed.notify_all();
}

std::vector<LocalHttpServer::Request> FakeGoogle::requests() const
{
    std::lock_guard guard(impl_->mutex);
    return impl_->seen;
}

std::size_t FakeGoogle::count(const std::string& path) const
{
    std::lock_guard guard(impl_->mutex);
    std::size_t n = 0;
    for (const auto& request : impl_->seen)
        n += request.path == path ? 1 : 0;
    return n;
}

bool FakeGoogle::waitForRequestsOf(const std::string& path, std::chrono::milliseconds limit) const
{
    std::unique_lock lock(impl_->mutex);
    return impl_->changed.wait_for(lock, limit, [&] {
        return std::any_of(
            impl_->seen.begin(), impl_->seen.end(), [&](const auto& request) { return request.path == path; });
    });
}

std::size_t FakeGoogle::countRefreshGrants() const
{
    std::lock_guard guard(impl_->mutex);
    return impl_->refreshGrants;
}

std::optional<std::string> FakeGoogle::eventBody(const std::string& id) const
{
    std::lock_guard guard(impl_->mutex);
    const auto it = impl_->events.find(id);
    if (it == impl_->events.end())
        return std::nullopt;
    return it->second;
}

std::vector<std::string> FakeGoogle::sentMessages() const
{
    std::lock_guard guard(impl_->mutex);
    return impl_->messages;
}

std::vector<std::string> FakeGoogle::pageTokensAsked() const
{
    std::lock_guard guard(impl_->mutex);
    return impl_->pageTokens;
}

} // namespace TestPeers

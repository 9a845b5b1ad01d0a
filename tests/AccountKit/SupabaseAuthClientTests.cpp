#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "AccountKit/AuthTestFixture.h"
#include "AppCore/PKCE.h"
#include "Support/Log.h"

using AccountKit::AuthSession;
using AccountKit::SignUpOutcome;
using AccountKit::SupabaseAuthError;
using AccountKitTests::AuthFixture;
using Kind = SupabaseAuthError::Kind;
using Reply = TestPeers::LocalHttpServer::Reply;

namespace {

template <class F> SupabaseAuthError failureOf(F&& operation)
{
    try {
        operation();
    } catch (const SupabaseAuthError& error) {
        return error;
    }
    ADD_FAILURE() << "the operation succeeded";
    return SupabaseAuthError::server("succeeded");
}

Reply json(int status, const nlohmann::json& body)
{
    Reply reply { .status = status, .body = body.dump() };
    reply.headers.set("Content-Type", "application/json");
    return reply;
}

} // namespace

TEST(SupabaseAuthClient, SignsUpWithASessionOrAsksForTheAddressToBeConfirmed)
{
    AuthFixture f;
    const auto outcome = f.client->signUp("new@example.com", "long enough password");
    const auto* signedIn = std::get_if<SignUpOutcome::SignedIn>(&outcome.value);
    ASSERT_TRUE(signedIn);
    EXPECT_EQ(signedIn->session.email, "new@example.com");
    EXPECT_EQ(signedIn->session.userID, f.backend.userID("new@example.com"));
    EXPECT_EQ(f.client->currentSession(), signedIn->session);

    f.store->remove();
    f.backend.setConfirmationRequired(true);
    EXPECT_EQ(f.client->signUp("later@example.com", "long enough password"),
        (SignUpOutcome { SignUpOutcome::ConfirmationRequired { "later@example.com" } }));
    EXPECT_EQ(f.client->currentSession(), std::nullopt);

    // A reply with only a user object: that user's address.
    f.backend.replyNext(
        "/auth/v1/signup", json(200, { { "user", { { "id", "u-1" }, { "email", "Typed@Example.com" } } } }));
    EXPECT_EQ(f.client->signUp("typed@example.com", "long enough password"),
        (SignUpOutcome { SignUpOutcome::ConfirmationRequired { "Typed@Example.com" } }));
    // A body that does not decode: the typed address.
    f.backend.replyNext("/auth/v1/signup", Reply { .status = 200, .body = "not json" });
    EXPECT_EQ(f.client->signUp("typed@example.com", "long enough password"),
        (SignUpOutcome { SignUpOutcome::ConfirmationRequired { "typed@example.com" } }));
    EXPECT_EQ(f.client->currentSession(), std::nullopt);

    EXPECT_EQ(failureOf([&] { f.client->signUp("new@example.com", "long enough password"); }),
        SupabaseAuthError(Kind::alreadyRegistered));
    EXPECT_EQ(
        failureOf([&] { f.client->signUp("short@example.com", "short"); }), SupabaseAuthError(Kind::weakPassword));
}

TEST(SupabaseAuthClient, SignsInWithAPasswordAndMapsTheRefusals)
{
    AuthFixture f;
    const auto id = f.backend.addUser("ada@example.com", "correct horse");
    f.backend.addUser("unconfirmed@example.com", "correct horse", false);

    const auto session = f.client->signIn("ada@example.com", "correct horse");
    EXPECT_EQ(session.userID, id);
    EXPECT_EQ(session.email, "ada@example.com");
    EXPECT_EQ(f.backend.subjectOf(session.accessToken), id);
    EXPECT_GT(session.expiresAt, f.clock->now().addingSeconds(3500));
    EXPECT_EQ(f.client->currentSession(), session);

    EXPECT_EQ(
        failureOf([&] { f.client->signIn("ada@example.com", "wrong"); }), SupabaseAuthError(Kind::wrongCredentials));
    EXPECT_EQ(failureOf([&] { f.client->signIn("unconfirmed@example.com", "correct horse"); }),
        SupabaseAuthError(Kind::emailNotConfirmed));
    f.backend.setRateLimit(0);
    EXPECT_EQ(
        failureOf([&] { f.client->signIn("ada@example.com", "correct horse"); }), SupabaseAuthError(Kind::rateLimited));
    EXPECT_EQ(f.client->currentSession(), session) << "a failed sign-in keeps the stored session";
}

TEST(SupabaseAuthClient, SendsEachOperationWithItsCredentialAndBody)
{
    AuthFixture f;
    f.backend.addUser("a\"b@example.com", "pass\"word}\\");
    const auto session = f.client->signIn("a\"b@example.com", "pass\"word}\\");
    f.client->recoverPassword("a\"b@example.com");
    EXPECT_EQ(f.client->fetchUserEmail(), "a\"b@example.com");
    f.client->signOut();

    const auto requests = f.backend.requests();
    ASSERT_EQ(requests.size(), 4u);
    const auto key = f.backend.publishableKey();
    const struct {
        const char* target;
        const char* method;
        std::string credential;
        std::optional<nlohmann::json> body;
    } expected[] = {
        { "/auth/v1/token?grant_type=password", "POST", key,
            nlohmann::json { { "email", "a\"b@example.com" }, { "password", "pass\"word}\\" } } },
        { "/auth/v1/recover", "POST", key, nlohmann::json { { "email", "a\"b@example.com" } } },
        { "/auth/v1/user", "GET", session.accessToken, std::nullopt },
        { "/auth/v1/logout", "POST", session.accessToken, std::nullopt },
    };
    for (std::size_t i = 0; i < requests.size(); ++i) {
        const auto& request = requests[i];
        EXPECT_EQ(request.target, expected[i].target);
        EXPECT_EQ(request.method, expected[i].method);
        EXPECT_EQ(request.headers.value("apikey"), key) << request.target;
        EXPECT_EQ(request.headers.value("Authorization"), "Bearer " + expected[i].credential) << request.target;
        EXPECT_FALSE(request.headers.contains("Accept")) << request.target;
        if (expected[i].body) {
            EXPECT_EQ(request.headers.value("Content-Type"), "application/json") << request.target;
            EXPECT_EQ(nlohmann::json::parse(request.body), *expected[i].body) << request.target;
        } else {
            EXPECT_FALSE(request.headers.contains("Content-Type")) << request.target;
            EXPECT_TRUE(request.body.empty()) << request.target;
        }
    }
    EXPECT_EQ(f.backend.recoveries(), std::vector<std::string> { "a\"b@example.com" });
    EXPECT_EQ(f.client->currentSession(), std::nullopt);
    EXPECT_TRUE(f.backend.isRevoked(session.accessToken));
}

TEST(SupabaseAuthClient, ReadsTheExpiryAndTheUserFromTheTokenReply)
{
    AuthFixture f;
    const auto now = f.clock->now();
    const struct {
        nlohmann::json reply;
        Support::Date expiresAt;
        std::string userID;
        std::string email;
    } cases[] = {
        { { { "access_token", "a" }, { "refresh_token", "r" }, { "expires_at", 1'900'000'000 }, { "expires_in", 5 },
              { "user", { { "id", "u" }, { "email", "user@example.com" } } } },
            Support::Date::fromSecondsSince1970(1'900'000'000), "u", "user@example.com" },
        { { { "access_token", "a" }, { "refresh_token", "r" }, { "expires_in", 120.5 } }, now.addingSeconds(120.5), "",
            "typed@example.com" },
        { { { "access_token", "a" }, { "refresh_token", "r" }, { "expires_in", nullptr } }, now.addingSeconds(3600), "",
            "typed@example.com" },
        { { { "access_token", "a" }, { "refresh_token", "r" }, { "id", "top" }, { "email", "top@example.com" } },
            now.addingSeconds(3600), "top", "top@example.com" },
        { { { "access_token", "a" }, { "refresh_token", "r" }, { "id", "top" }, { "user", { { "email", "in@x" } } } },
            now.addingSeconds(3600), "top", "in@x" },
    };
    for (const auto& c : cases) {
        f.backend.replyNext("/auth/v1/token", json(200, c.reply));
        const auto session = f.client->signIn("typed@example.com", "pw");
        EXPECT_EQ(session, (AuthSession { "a", "r", c.expiresAt, c.userID, c.email })) << c.reply.dump();
        EXPECT_EQ(f.client->currentSession(), session);
    }
}

TEST(SupabaseAuthClient, RefusesBadTokenRepliesAndKeepsThePreviousSession)
{
    AuthFixture f;
    f.backend.addUser("ada@example.com", "pw-of-ada");
    const auto kept = f.client->signIn("ada@example.com", "pw-of-ada");
    // Just inside the bound of a backend reply, and far past it.
    const std::string huge = R"({"access_token":")" + std::string(1000 << 10, 'x') + R"("})";
    const std::string tooHuge = R"({"access_token":")" + std::string(8 << 20, 'x') + R"("})";
    const struct {
        const char* label;
        Reply reply;
    } cases[] = {
        { "not JSON", Reply { .status = 200, .body = "<html>ok</html>" } },
        { "empty", Reply { .status = 204 } },
        { "an array", json(200, nlohmann::json::array({ 1, 2 })) },
        { "a number token", json(200, { { "access_token", 5 }, { "refresh_token", "r" } }) },
        { "a text expiry", json(200, { { "access_token", "a" }, { "refresh_token", "r" }, { "expires_in", "60" } }) },
        { "a user that is text", json(200, { { "access_token", "a" }, { "refresh_token", "r" }, { "user", "u" } }) },
        { "no refresh token", json(200, { { "access_token", "a" } }) },
        { "no tokens", json(200, { { "user", { { "id", "u" } } } }) },
        { "a huge token without its partner", Reply { .status = 200, .body = huge } },
    };
    for (const auto& c : cases) {
        f.backend.replyNext("/auth/v1/token", c.reply);
        EXPECT_EQ(failureOf([&] { f.client->signIn("ada@example.com", "pw-of-ada"); }),
            SupabaseAuthError::server("token response missing access_token"))
            << c.label;
        EXPECT_EQ(f.client->currentSession(), kept) << c.label;
    }
    // A reply past the bound is not read at all: the transport refuses it.
    f.backend.replyNext("/auth/v1/token", Reply { .status = 200, .body = tooHuge });
    EXPECT_EQ(failureOf([&] { f.client->signIn("ada@example.com", "pw-of-ada"); }), SupabaseAuthError(Kind::network));
    EXPECT_EQ(f.client->currentSession(), kept);
}

TEST(SupabaseAuthClient, CompletesTheGoogleSignInThroughTheBackend)
{
    AuthFixture f;
    f.backend.setGoogleUser("g@example.com");
    const auto verifier = AppCore::PKCE::makeVerifier(64);
    const auto authorize = f.client->googleAuthorizeURL(AppCore::PKCE::challenge(verifier));
    const auto items = authorize.queryItems();
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0], (Support::QueryItem { "provider", "google" }));
    EXPECT_EQ(items[1], (Support::QueryItem { "redirect_to", "voxlet://auth-callback" }));
    EXPECT_EQ(items[2], (Support::QueryItem { "code_challenge", AppCore::PKCE::challenge(verifier) }));
    EXPECT_EQ(items[3], (Support::QueryItem { "code_challenge_method", "s256" }));
    EXPECT_EQ(authorize.path(), "/auth/v1/authorize");
    EXPECT_EQ(f.backend.requests().size(), 0u) << "the address is made without a request";

    // The browser's part: the authorize address redirects to the program's scheme.
    Support::HttpRequest browser { .url = authorize };
    const auto redirect = f.curl->perform(browser, {});
    ASSERT_EQ(redirect.status, 302);
    const auto callback = redirect.headers.value("Location").value_or("");
    ASSERT_EQ(callback.rfind("voxlet://auth-callback?code=", 0), 0u) << callback;

    // A verifier that does not match the challenge is refused, and uses the code up.
    const auto wrong = failureOf([&] { f.client->completeOAuth(callback, AppCore::PKCE::makeVerifier(64)); });
    EXPECT_EQ(wrong.kind(), Kind::server);
    EXPECT_EQ(f.client->currentSession(), std::nullopt);

    const auto again = f.curl->perform(browser, {}).headers.value("Location").value_or("");
    const auto session = f.client->completeOAuth(again, verifier);
    EXPECT_EQ(session.email, "g@example.com");
    EXPECT_EQ(session.userID, f.backend.userID("g@example.com"));
    EXPECT_EQ(f.client->currentSession(), session);
    const auto grant = f.backend.requests().back();
    EXPECT_EQ(grant.target, "/auth/v1/token?grant_type=pkce");
    EXPECT_EQ(nlohmann::json::parse(grant.body),
        (nlohmann::json { { "auth_code", again.substr(again.find('=') + 1) }, { "code_verifier", verifier } }));
}

TEST(SupabaseAuthClient, RefusesACallbackWithoutAUsableCodeBeforeAnyRequest)
{
    AuthFixture f;
    const struct {
        const char* callback;
        SupabaseAuthError expected;
    } cases[] = {
        { "voxlet://auth-callback?error=access_denied&code=abc", SupabaseAuthError::server("access_denied") },
        { "voxlet://auth-callback?code=abc&error=server_error&error=second",
            SupabaseAuthError::server("server_error") },
        { "voxlet://auth-callback?code=", SupabaseAuthError::server("oauth callback missing code") },
        { "voxlet://auth-callback?code", SupabaseAuthError::server("oauth callback missing code") },
        { "voxlet://auth-callback", SupabaseAuthError::server("oauth callback missing code") },
        { "voxlet://auth-callback?error&state=1", SupabaseAuthError::server("oauth callback missing code") },
        { "not a url at all", SupabaseAuthError::server("oauth callback missing code") },
    };
    for (const auto& c : cases)
        EXPECT_EQ(failureOf([&] { f.client->completeOAuth(c.callback, "verifier"); }), c.expected) << c.callback;
    EXPECT_EQ(f.backend.requests().size(), 0u);
}

TEST(SupabaseAuthClient, RedeemsAHandOffTokenWithOrWithoutStoringIt)
{
    AuthFixture f;
    EXPECT_EQ(
        failureOf([&] { f.client->redeemHandoff(" \n\t "); }), SupabaseAuthError::server("handoff token missing"));
    EXPECT_EQ(f.backend.requests().size(), 0u);

    const auto pending = f.client->redeemHandoffSession(f.backend.issueHandoffToken("web@example.com"));
    EXPECT_EQ(pending.email, "web@example.com");
    EXPECT_EQ(f.client->currentSession(), std::nullopt) << "redeeming alone stores nothing";
    const auto verify = f.backend.requests().back();
    EXPECT_EQ(verify.target, "/auth/v1/verify");
    EXPECT_EQ(nlohmann::json::parse(verify.body).value("type", ""), "magiclink");

    const auto token = f.backend.issueHandoffToken("web@example.com");
    const auto stored = f.client->redeemHandoff("  " + token + "\n");
    EXPECT_EQ(nlohmann::json::parse(f.backend.requests().back().body).value("token_hash", ""), token);
    EXPECT_EQ(f.client->currentSession(), stored);
    EXPECT_EQ(failureOf([&] { f.client->redeemHandoff(token); }).kind(), Kind::sessionExpired)
        << "a used hand-off token is refused (403)";
    EXPECT_EQ(f.client->currentSession(), stored);
}

TEST(SupabaseAuthClient, SignsOutAndLogsOutWhateverTheBackendSays)
{
    AuthFixture f;
    f.backend.addUser("ada@example.com", "pw-of-ada");
    auto session = f.client->signIn("ada@example.com", "pw-of-ada");

    // An expired token: the backend refuses, the client reports nothing and keeps the session.
    f.backend.expireAccessTokensEarly();
    EXPECT_NO_THROW(f.client->logout(session));
    EXPECT_EQ(f.backend.logouts(), std::vector<std::string> { session.accessToken });
    EXPECT_EQ(f.client->currentSession(), session);

    // With the backend gone, sign-out still clears the session.
    f.backend.stop();
    EXPECT_NO_THROW(f.client->signOut());
    EXPECT_EQ(f.client->currentSession(), std::nullopt);
    EXPECT_NO_THROW(f.client->signOut());
}

TEST(SupabaseAuthClient, FetchesTheAddressTheBackendHolds)
{
    AuthFixture f;
    f.backend.addUser("ada@example.com", "pw-of-ada");
    EXPECT_EQ(failureOf([&] { f.client->fetchUserEmail(); }), SupabaseAuthError(Kind::notSignedIn));
    f.client->signIn("ada@example.com", "pw-of-ada");
    EXPECT_EQ(f.client->fetchUserEmail(), "ada@example.com");
    f.backend.replyNext("/auth/v1/user", json(200, { { "id", "x" } }));
    EXPECT_EQ(f.client->fetchUserEmail(), "ada@example.com");
    f.backend.replyNext("/auth/v1/user", json(200, { { "email", "changed@example.com" } }));
    EXPECT_EQ(f.client->fetchUserEmail(), "changed@example.com");
    f.backend.replyNext("/auth/v1/user", Reply { .status = 200, .body = "{\"email\":7}" });
    EXPECT_EQ(f.client->fetchUserEmail(), "ada@example.com");
    f.backend.expireAccessTokensEarly();
    EXPECT_EQ(failureOf([&] { f.client->fetchUserEmail(); }), SupabaseAuthError(Kind::sessionExpired));
}

TEST(SupabaseAuthClient, TurnsEveryTransportFailureIntoNetwork)
{
    AuthFixture f(std::chrono::milliseconds(1000));
    f.backend.addUser("ada@example.com", "pw-of-ada");

    f.backend.failNext(1, 503, R"({"msg":"upstream down"})");
    EXPECT_EQ(failureOf([&] { f.client->signIn("ada@example.com", "pw-of-ada"); }),
        SupabaseAuthError::server("upstream down"));
    f.backend.failNext(1, 502);
    EXPECT_EQ(failureOf([&] { f.client->signIn("ada@example.com", "pw-of-ada"); }), SupabaseAuthError::server(""));

    f.backend.cutNextReply();
    EXPECT_EQ(failureOf([&] { f.client->signIn("ada@example.com", "pw-of-ada"); }), SupabaseAuthError(Kind::network));

    f.backend.delayReplies(std::chrono::milliseconds(2500));
    EXPECT_EQ(failureOf([&] { f.client->signIn("ada@example.com", "pw-of-ada"); }), SupabaseAuthError(Kind::network));
    f.backend.delayReplies(std::chrono::milliseconds(0));

    std::stop_source stopped;
    stopped.request_stop();
    EXPECT_EQ(failureOf([&] { f.client->signIn("ada@example.com", "pw-of-ada", stopped.get_token()); }),
        SupabaseAuthError(Kind::network));

    f.backend.stop();
    EXPECT_EQ(failureOf([&] { f.client->recoverPassword("ada@example.com"); }), SupabaseAuthError(Kind::network));
    EXPECT_EQ(f.client->currentSession(), std::nullopt);
}

TEST(SupabaseAuthClient, NeverLogsOrThrowsAToken)
{
    AuthFixture f;
    Support::Log::Capture log;
    f.backend.addUser("ada@example.com", "Password-SECRET");
    const auto session = f.client->signIn("ada@example.com", "Password-SECRET");
    const auto handoff = f.backend.issueHandoffToken("bob@example.com");
    f.client->redeemHandoff(handoff);
    f.client->forceRefresh();
    const auto bob = f.client->currentSession().value();
    std::vector<std::string> texts;
    f.backend.failNext(1, 400, R"({"error_code":"nope","msg":"tell me"})");
    texts.push_back(failureOf([&] { f.client->signIn("ada@example.com", "Password-SECRET"); }).what());
    texts.push_back(failureOf([&] { f.client->signIn("ada@example.com", "wrong-SECRET"); }).what());
    f.client->signOut();
    for (const auto& line : log.lines())
        texts.push_back(line);
    for (const auto& text : texts) {
        for (const auto& secret : { session.accessToken, session.refreshToken, bob.accessToken, bob.refreshToken,
                 handoff, std::string("SECRET") })
            EXPECT_EQ(text.find(secret), std::string::npos) << text;
    }
}

TEST(FakeBackend, HandsEachTokenOnlyItsOwnUsersRow)
{
    AuthFixture f;
    f.backend.addUser("ada@example.com", "pw-of-ada");
    f.backend.addUser("bob@example.com", "pw-of-bob");
    const auto ada = f.client->signIn("ada@example.com", "pw-of-ada");
    const auto bob = f.client->signIn("bob@example.com", "pw-of-bob");
    auto profiles = [&](const std::string& token) {
        Support::HttpRequest request { .url = f.backend.baseURL().appendingPathComponent("rest/v1/profiles") };
        request.headers = { { "apikey", f.backend.publishableKey() }, { "Authorization", "Bearer " + token } };
        return f.curl->perform(request, {});
    };
    for (const auto& session : { ada, bob }) {
        const auto reply = profiles(session.accessToken);
        ASSERT_EQ(reply.status, 200);
        const auto rows = nlohmann::json::parse(reply.body);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].value("id", ""), session.userID);
        EXPECT_EQ(rows[0].value("email", ""), session.email);
    }
    // A token altered in its signature, and one that is no token, reach nothing.
    auto forged = ada.accessToken;
    forged.back() = forged.back() == 'A' ? 'B' : 'A';
    EXPECT_EQ(profiles(forged).status, 401);
    EXPECT_EQ(profiles("not-a-token").status, 401);
}

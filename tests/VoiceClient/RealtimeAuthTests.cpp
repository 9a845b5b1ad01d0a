#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "Support/CurlHttpTransport.h"
#include "Support/Json.h"
#include "Support/LocalHttpServer.h"
#include "Support/Log.h"
#include "VoiceClient/RealtimeAuth.h"

using Support::Json::json;
using TestPeers::LocalHttpServer;
using VoiceClient::DirectKeyRealtimeAuth;
using VoiceClient::ProxyRealtimeAuth;
using VoiceClient::RealtimeMint;
using VoiceClient::RealtimeMintPurpose;
using VoiceClient::RealtimeMintScope;

namespace {

// A key provider whose key a test changes while the auth holds it.
class MutableKeyProvider final : public VoiceClient::APIKeyProviding {
public:
    std::optional<std::string> key;
    std::optional<std::string> apiKey() override { return key; }
};

TEST(RealtimeMintPurpose, ReadsAndWritesItsRawTexts)
{
    EXPECT_EQ(VoiceClient::toString(RealtimeMintPurpose::dictation), "dictation");
    EXPECT_EQ(VoiceClient::toString(RealtimeMintPurpose::call), "call");
    EXPECT_EQ(VoiceClient::realtimeMintPurposeFromString("call"), RealtimeMintPurpose::call);
    EXPECT_EQ(VoiceClient::realtimeMintPurposeFromString("dictation"), RealtimeMintPurpose::dictation);
    EXPECT_EQ(VoiceClient::realtimeMintPurposeFromString("Call"), std::nullopt);
    EXPECT_EQ(VoiceClient::realtimeMintPurposeFromString(""), std::nullopt);
}

TEST(DirectKeyRealtimeAuth, HandsOutTheCurrentKeyWithoutExpiryAndCannotMint)
{
    auto keys = std::make_shared<MutableKeyProvider>();
    DirectKeyRealtimeAuth auth(keys);
    EXPECT_FALSE(auth.canMint());

    EXPECT_EQ(auth.directKey(), std::nullopt);
    EXPECT_EQ(auth.transcriptionToken(), std::nullopt);
    EXPECT_EQ(auth.mint(RealtimeMintPurpose::dictation), std::nullopt);

    keys->key = "sk-user"; // added at run time: the next call sees it
    EXPECT_EQ(auth.directKey(), "sk-user");
    EXPECT_EQ(auth.transcriptionToken(), "sk-user");
    const RealtimeMint expected { "sk-user", std::nullopt };
    EXPECT_EQ(auth.mint(RealtimeMintPurpose::call), expected);
    EXPECT_EQ(auth.mint(RealtimeMintPurpose::dictation, RealtimeMintScope::realtime("gpt-realtime-mini")), expected);
    auth.willReconnect();

    keys->key.reset();
    EXPECT_EQ(auth.directKey(), std::nullopt);
    EXPECT_EQ(auth.mint(RealtimeMintPurpose::dictation, RealtimeMintScope::transcription()), std::nullopt);
}

// --- Proxy minting against a real local server ---------------------------------------------

class ProxyRealtimeAuthTest : public ::testing::Test {
protected:
    void serve(LocalHttpServer::Reply reply)
    {
        server.on("POST", "/functions/v1/realtime-token", [reply](const LocalHttpServer::Request&) { return reply; });
        server.start();
    }

    static LocalHttpServer::Reply json200(std::string body)
    {
        LocalHttpServer::Reply reply;
        reply.status = 200;
        reply.headers.set("Content-Type", "application/json");
        reply.body = std::move(body);
        return reply;
    }

    ProxyRealtimeAuth auth(std::optional<std::string> token = "access-1")
    {
        return ProxyRealtimeAuth(
            server.url("/functions/v1"),
            [this, token] {
                ++tokenCalls;
                return token;
            },
            curl->transport());
    }

    void TearDown() override
    {
        curl.reset();
        server.stop();
    }

    LocalHttpServer server;
    std::shared_ptr<Support::CurlHttpTransport> curl = Support::CurlHttpTransport::create();
    std::atomic<int> tokenCalls = 0;
};

TEST_F(ProxyRealtimeAuthTest, PostsTheDictationRequestWithTheAccessTokenAndReadsTheCredential)
{
    serve(json200(R"({"value":"ek_123","expiresAt":1700000000})"));
    Support::Log::Capture log;
    auto proxy = auth();
    EXPECT_TRUE(proxy.canMint());
    EXPECT_EQ(proxy.directKey(), std::nullopt);

    auto minted = proxy.mint(RealtimeMintPurpose::dictation);
    const RealtimeMint expected { "ek_123", Support::Date::fromSecondsSince1970(1'700'000'000) };
    EXPECT_EQ(minted, expected);

    ASSERT_EQ(server.requestCount(), 1u);
    auto request = server.requests().at(0);
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.target, "/functions/v1/realtime-token");
    EXPECT_EQ(request.headers.value("Authorization"), "Bearer access-1");
    EXPECT_EQ(request.headers.value("Content-Type"), "application/json");
    EXPECT_EQ(request.body, R"({"session":{"type":"transcription"},"purpose":"dictation"})");
    for (const auto& line : log.lines()) {
        EXPECT_EQ(line.find("access-1"), std::string::npos) << line;
        EXPECT_EQ(line.find("ek_123"), std::string::npos) << line;
    }
}

TEST_F(ProxyRealtimeAuthTest, SendsTheRealtimeModelAndOmitsThePurposeOfACall)
{
    serve(json200(R"({"value":"ek_call"})"));
    auto proxy = auth();

    EXPECT_EQ(proxy.transcriptionToken(), "ek_call");
    EXPECT_EQ(proxy.mint(RealtimeMintPurpose::dictation, RealtimeMintScope::realtime("gpt-\"realtime\"-mini")),
        (RealtimeMint { "ek_call", std::nullopt }));
    EXPECT_EQ(proxy.mint(RealtimeMintPurpose::call, RealtimeMintScope::realtime("m")),
        (RealtimeMint { "ek_call", std::nullopt }));

    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].body, R"({"session":{"type":"transcription"}})");
    EXPECT_EQ(requests[1].body, R"({"session":{"type":"realtime","model":"gpt-realtime-mini"},"purpose":"dictation"})");
    EXPECT_EQ(requests[2].body, R"({"session":{"type":"realtime","model":"m"}})");
    EXPECT_EQ(tokenCalls, 3) << "the access token is asked for on every mint";
}

TEST_F(ProxyRealtimeAuthTest, MakesNoRequestWithoutASignedInUser)
{
    serve(json200(R"({"value":"ek"})"));
    auto signedOut = auth(std::nullopt);
    EXPECT_EQ(signedOut.mint(RealtimeMintPurpose::dictation), std::nullopt);
    EXPECT_EQ(signedOut.transcriptionToken(), std::nullopt);
    auto emptyToken = auth("");
    EXPECT_EQ(emptyToken.mint(RealtimeMintPurpose::call), std::nullopt);
    EXPECT_EQ(server.requestCount(), 0u);
}

struct FailingReply {
    const char* name;
    int status;
    std::string body;
};

TEST_F(ProxyRealtimeAuthTest, ReturnsNothingForARefusedOrUnusableReply)
{
    const std::vector<FailingReply> replies = {
        { "created", 201, R"({"value":"ek"})" },
        { "no content", 204, "" },
        { "unauthorised", 401, R"({"value":"ek"})" },
        { "server error", 500, R"({"value":"ek"})" },
        { "not json", 200, "ek" },
        { "not an object", 200, R"(["ek"])" },
        { "no value", 200, R"({"token":"ek"})" },
        { "value not a string", 200, R"({"value":42})" },
        { "empty value", 200, R"({"value":""})" },
    };
    std::atomic<std::size_t> index = 0;
    server.on("POST", "/functions/v1/realtime-token", [&](const LocalHttpServer::Request&) {
        const auto& reply = replies.at(index.load());
        LocalHttpServer::Reply answer;
        answer.status = reply.status;
        answer.body = reply.body;
        return answer;
    });
    server.start();
    auto proxy = auth();
    for (std::size_t i = 0; i < replies.size(); ++i) {
        SCOPED_TRACE(replies[i].name);
        index = i;
        EXPECT_EQ(proxy.mint(RealtimeMintPurpose::dictation), std::nullopt);
    }
    EXPECT_EQ(server.requestCount(), replies.size());
}

TEST_F(ProxyRealtimeAuthTest, ReturnsNothingWhenTheServerCannotBeReached)
{
    server.start();
    auto address = server.url("/functions/v1");
    server.stop();
    ProxyRealtimeAuth proxy(
        address, [] { return std::optional<std::string>("t"); }, curl->transport());
    EXPECT_EQ(proxy.mint(RealtimeMintPurpose::dictation), std::nullopt);
}

TEST_F(ProxyRealtimeAuthTest, ReturnsNothingWhenTheRequestIsStopped)
{
    server.on("POST", "/functions/v1/realtime-token", [this](const LocalHttpServer::Request&) {
        server.waitUntilReleased();
        return json200(R"({"value":"ek"})");
    });
    server.start();
    auto proxy = auth();
    std::stop_source stop;
    stop.request_stop();
    EXPECT_EQ(proxy.mint(RealtimeMintPurpose::dictation, stop.get_token()), std::nullopt);
    server.release();
}

TEST(ProxyRealtimeAuth, NeverSendsTheAccessTokenToAPlainRemoteAddress)
{
    std::atomic<int> tokenCalls = 0;
    std::atomic<int> requests = 0;
    ProxyRealtimeAuth proxy(
        *Support::Url::parse("http://edge.example.test/functions/v1"),
        [&] {
            ++tokenCalls;
            return std::optional<std::string>("t");
        },
        [&](const Support::HttpRequest&, std::stop_token) {
            ++requests;
            return Support::HttpResponse { 200, {}, R"({"value":"ek"})" };
        });
    EXPECT_EQ(proxy.mint(RealtimeMintPurpose::dictation), std::nullopt);
    EXPECT_EQ(tokenCalls, 0);
    EXPECT_EQ(requests, 0);
}

TEST(ProxyRealtimeAuth, AsksTheHttpsFunctionsAddressWithATenSecondTimeOut)
{
    std::optional<Support::HttpRequest> seen;
    ProxyRealtimeAuth proxy(
        *Support::Url::parse("https://edge.example.test/functions/v1/"), [] { return std::optional<std::string>("t"); },
        [&](const Support::HttpRequest& request, std::stop_token) {
            seen = request;
            return Support::HttpResponse { 200, {}, R"({"value":"ek","expiresAt":"2030-01-01T00:00:00Z"})" };
        });
    auto minted = proxy.mint(RealtimeMintPurpose::call);
    ASSERT_TRUE(minted);
    EXPECT_EQ(minted->expiresAt, Support::Date::parseIso8601("2030-01-01T00:00:00Z"));
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->url.string(), "https://edge.example.test/functions/v1/realtime-token");
    EXPECT_EQ(seen->timeout, std::chrono::seconds(10));
}

struct ExpiryCase {
    const char* expiresAt;
    std::optional<double> secondsSince1970;
};

TEST(ProxyRealtimeAuth, ReadsTheExpiryAsSecondsMillisecondsOrAnInternetDateTime)
{
    const std::vector<ExpiryCase> cases = {
        { "1700000000", 1'700'000'000 },
        { "1700000000000", 1'700'000'000 },
        { "1700000000.5", 1'700'000'000.5 },
        { "10000000000", 10'000'000'000 },
        { "10000000001", 10'000'000.001 },
        { "1000000000", std::nullopt },
        { "999999999", std::nullopt },
        { "0", std::nullopt },
        { "-1700000000", std::nullopt },
        { R"("1700000000")", 1'700'000'000 },
        { R"("1700000000000")", 1'700'000'000 },
        { R"("1.7e9")", 1'700'000'000 },
        { R"("2030-01-01T00:00:00Z")", 1'893'456'000 },
        { R"("2030-01-01T01:00:00+01:00")", 1'893'456'000 },
        { R"("2030-01-01T00:00:00.500Z")", std::nullopt },
        { R"("2030-01-01")", std::nullopt },
        { R"("tomorrow")", std::nullopt },
        { R"("")", std::nullopt },
        { R"("inf")", std::nullopt },
        { R"("nan")", std::nullopt },
        { "1e300", std::nullopt },
        { "null", std::nullopt },
        { "true", std::nullopt },
        { "[1700000000]", std::nullopt },
        { R"({"at":1700000000})", std::nullopt },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.expiresAt);
        auto expiry = ProxyRealtimeAuth::readExpiry(json::parse(testCase.expiresAt));
        if (testCase.secondsSince1970)
            EXPECT_EQ(expiry, Support::Date::fromSecondsSince1970(*testCase.secondsSince1970));
        else
            EXPECT_EQ(expiry, std::nullopt);
    }
}

TEST(ProxyRealtimeAuth, KeepsTheCredentialWhenTheExpiryIsUnreadable)
{
    ProxyRealtimeAuth proxy(
        *Support::Url::parse("https://edge.example.test/functions/v1"), [] { return std::optional<std::string>("t"); },
        [](const Support::HttpRequest&, std::stop_token) {
            return Support::HttpResponse { 200, {}, R"({"value":"ek","expiresAt":"soon"})" };
        });
    EXPECT_EQ(proxy.mint(RealtimeMintPurpose::dictation), (RealtimeMint { "ek", std::nullopt }));
}

TEST(ProxyRealtimeAuth, WritesTheRequestBodyInItsFixedKeyOrder)
{
    EXPECT_EQ(ProxyRealtimeAuth::requestBody(RealtimeMintPurpose::dictation, RealtimeMintScope::transcription()),
        R"({"session":{"type":"transcription"},"purpose":"dictation"})");
    EXPECT_EQ(ProxyRealtimeAuth::requestBody(RealtimeMintPurpose::call, RealtimeMintScope::transcription()),
        R"({"session":{"type":"transcription"}})");
    EXPECT_EQ(ProxyRealtimeAuth::requestBody(RealtimeMintPurpose::dictation, RealtimeMintScope::realtime("\"a\"b\"")),
        R"({"session":{"type":"realtime","model":"ab"},"purpose":"dictation"})");
    // Anything else in a model name is escaped as JSON, so the body stays one valid object.
    auto body = ProxyRealtimeAuth::requestBody(RealtimeMintPurpose::call, RealtimeMintScope::realtime("x\\"));
    ASSERT_TRUE(Support::Json::parse(body));
    EXPECT_EQ(Support::Json::parse(body)->at("session").at("model"), "x\\");
}

} // namespace

#include <gtest/gtest.h>

#include "AccountKit/SupabaseConfig.h"
#include "Support/Log.h"
#include "Support/UserDefaults.h"
#include "TestSupport/ScratchFolder.h"

using AccountKit::makeBackendRequest;
using AccountKit::SupabaseConfig;

namespace {
constexpr const char* refusal
    = "Corvelle backend: backend.baseURL is not an https address \xE2\x80\x94 accounts are off";
}

TEST(SupabaseConfig, DerivesTheServiceAddressesBehindExactlyOneSlash)
{
    for (const auto* base : { "https://project.example.co", "https://project.example.co/" }) {
        const auto config = SupabaseConfig::make(base, "sb_publishable_key");
        ASSERT_TRUE(config) << base;
        EXPECT_EQ(config->authBaseURL.string(), "https://project.example.co/auth/v1");
        EXPECT_EQ(config->restBaseURL.string(), "https://project.example.co/rest/v1");
        EXPECT_EQ(config->functionsBaseURL.string(), "https://project.example.co/functions/v1");
        EXPECT_EQ(
            config->authBaseURL.appendingPathComponent("signup").string(), "https://project.example.co/auth/v1/signup");
        EXPECT_EQ(config->publishableKey, "sb_publishable_key");
    }
}

TEST(SupabaseConfig, RefusesAnAddressThatIsNotHttpsUnlessItIsThisMachine)
{
    Support::Log::Capture log;
    EXPECT_FALSE(SupabaseConfig::make("", "k"));
    EXPECT_FALSE(log.contains(refusal)) << "no address is no backend, not a refusal";
    for (const auto* base :
        { "http://project.example.co", "ftp://project.example.co", "not an address", "voxlet://x" }) {
        EXPECT_FALSE(SupabaseConfig::make(base, "k")) << base;
    }
    EXPECT_EQ(log.count(refusal), 4u);
    EXPECT_TRUE(SupabaseConfig::make("http://127.0.0.1:5431", "k"));
    EXPECT_TRUE(SupabaseConfig::make("http://localhost:5431", "k"));
}

TEST(SupabaseConfig, TakesTheSettingsOverTheBuildDefaults)
{
    TestSupport::ScratchFolder folder;
    Support::UserDefaults defaults(folder.path() / "settings.json");
    EXPECT_FALSE(SupabaseConfig::fromDefaults(defaults, "", ""));
    const auto built = SupabaseConfig::fromDefaults(defaults, "https://built.example.co", "sb_publishable_built");
    ASSERT_TRUE(built);
    EXPECT_EQ(built->baseURL.string(), "https://built.example.co");
    EXPECT_EQ(built->publishableKey, "sb_publishable_built");

    defaults.set("backend.baseURL", "http://127.0.0.1:9");
    defaults.set("backend.publishableKey", "sb_publishable_setting");
    const auto set = SupabaseConfig::fromDefaults(defaults, "https://built.example.co", "sb_publishable_built");
    ASSERT_TRUE(set);
    EXPECT_EQ(set->authBaseURL.string(), "http://127.0.0.1:9/auth/v1");
    EXPECT_EQ(set->publishableKey, "sb_publishable_setting");

    defaults.set("backend.baseURL", "http://backend.example.co");
    EXPECT_FALSE(SupabaseConfig::fromDefaults(defaults, "https://built.example.co", "k"));
}

TEST(BackendRequest, FormsTheAddressHeadersAndBodyInOrder)
{
    const auto service = *Support::Url::parse("https://project.example.co/auth/v1");
    const auto withBody = makeBackendRequest(
        service, "token", { { "grant_type", "password" } }, "POST", "pk", "pk", std::string(R"({"a":1})"));
    EXPECT_EQ(withBody.url.string(), "https://project.example.co/auth/v1/token?grant_type=password");
    EXPECT_EQ(withBody.method, "POST");
    EXPECT_EQ(withBody.timeout, std::chrono::seconds(30));
    EXPECT_EQ(withBody.redirects, Support::RedirectPolicy::doNotFollow);
    EXPECT_EQ(withBody.headers,
        (Support::HttpHeaders {
            { "apikey", "pk" }, { "Authorization", "Bearer pk" }, { "Content-Type", "application/json" } }));
    EXPECT_EQ(withBody.body, R"({"a":1})");

    const auto bare = makeBackendRequest(service, "logout", {}, "POST", "pk", "access", std::nullopt,
        std::chrono::milliseconds(250), Support::HttpHeaders { { "Accept", "application/json" } });
    EXPECT_EQ(bare.url.string(), "https://project.example.co/auth/v1/logout");
    EXPECT_EQ(bare.url.string().find('?'), std::string::npos);
    EXPECT_EQ(bare.timeout, std::chrono::milliseconds(250));
    EXPECT_EQ(bare.headers,
        (Support::HttpHeaders {
            { "apikey", "pk" }, { "Authorization", "Bearer access" }, { "Accept", "application/json" } }));
    EXPECT_TRUE(bare.body.empty());
}

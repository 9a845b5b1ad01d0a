#include <gtest/gtest.h>

#include "GoogleKit/GoogleOAuthConfig.h"
#include "Support/Log.h"
#include "Support/UserDefaults.h"
#include "TestSupport/ScratchFolder.h"

using GoogleKit::GoogleAPIBases;
using GoogleKit::GoogleBuildSettings;
using GoogleKit::GoogleOAuthConfig;

namespace {

// A build that gives every value, its addresses Google's own hosts.
GoogleBuildSettings builtIn()
{
    return { "built-client.apps", "built-secret-Zq81Vw", "https://accounts.example.com/o/oauth2/v2/auth",
        "https://oauth2.example.com/token", "https://oauth2.example.com/revoke",
        "https://www.example.com/oauth2/v3/userinfo", "https://www.example.com", "https://people.example.com",
        "https://gmail.example.com" };
}

std::string refusal(const char* key)
{
    return std::string("Corvelle google: ") + key + " is not an https address \xE2\x80\x94 Google is off";
}

struct GoogleSettings : ::testing::Test {
    TestSupport::ScratchFolder folder;
    Support::UserDefaults defaults { folder.path() / "settings.json" };
};

} // namespace

TEST_F(GoogleSettings, TakeTheBuildsValuesUntilASettingGivesItsOwn)
{
    const auto built = GoogleOAuthConfig::fromDefaults(defaults, builtIn());
    ASSERT_TRUE(built);
    EXPECT_EQ(built->clientID, "built-client.apps");
    EXPECT_EQ(built->clientSecret, "built-secret-Zq81Vw");
    EXPECT_EQ(built->authorizationEndpoint.string(), "https://accounts.example.com/o/oauth2/v2/auth");
    EXPECT_EQ(built->tokenEndpoint.string(), "https://oauth2.example.com/token");
    EXPECT_EQ(built->revokeEndpoint.string(), "https://oauth2.example.com/revoke");
    EXPECT_EQ(built->userinfoEndpoint.string(), "https://www.example.com/oauth2/v3/userinfo");
    const auto builtBases = GoogleAPIBases::fromDefaults(defaults, builtIn());
    ASSERT_TRUE(builtBases);
    EXPECT_EQ(builtBases->calendar.string(), "https://www.example.com");
    EXPECT_EQ(builtBases->people.string(), "https://people.example.com");
    EXPECT_EQ(builtBases->gmail.string(), "https://gmail.example.com");

    // A local peer: every value a setting, the addresses on this machine.
    const std::string local = "http://127.0.0.1:5123";
    defaults.set("google.clientID", "setting-client.apps");
    defaults.set("google.clientSecret", "setting-secret");
    defaults.set("google.authorizationEndpoint", local + "/o/oauth2/v2/auth");
    defaults.set("google.tokenEndpoint", local + "/token");
    defaults.set("google.revokeEndpoint", local + "/revoke");
    defaults.set("google.userinfoEndpoint", "http://localhost:5123/oauth2/v3/userinfo");
    defaults.set("google.calendarBaseURL", local);
    defaults.set("google.peopleBaseURL", local + "/people");
    defaults.set("google.gmailBaseURL", "http://[::1]:5123");
    const auto set = GoogleOAuthConfig::fromDefaults(defaults, builtIn());
    ASSERT_TRUE(set);
    EXPECT_EQ(set->clientID, "setting-client.apps");
    EXPECT_EQ(set->clientSecret, "setting-secret");
    EXPECT_EQ(set->authorizationEndpoint.string(), local + "/o/oauth2/v2/auth");
    EXPECT_EQ(set->tokenEndpoint.string(), local + "/token");
    EXPECT_EQ(set->revokeEndpoint.string(), local + "/revoke");
    EXPECT_EQ(set->userinfoEndpoint.string(), "http://localhost:5123/oauth2/v3/userinfo");
    EXPECT_TRUE(set->endpointsAreSecure());
    const auto setBases = GoogleAPIBases::fromDefaults(defaults, builtIn());
    ASSERT_TRUE(setBases);
    EXPECT_EQ(setBases->calendar.string(), local);
    EXPECT_EQ(setBases->people.string(), local + "/people");
    EXPECT_EQ(setBases->gmail.string(), "http://[::1]:5123");

    // An empty secret setting sends none, whatever the build says.
    defaults.set("google.clientSecret", "");
    EXPECT_EQ(GoogleOAuthConfig::fromDefaults(defaults, builtIn())->clientSecret, "");
}

TEST_F(GoogleSettings, WithoutAClientIDThereIsNoGoogle)
{
    auto build = builtIn();
    build.clientID.clear();
    Support::Log::Capture log;
    EXPECT_FALSE(GoogleOAuthConfig::fromDefaults(defaults, build));
    EXPECT_FALSE(GoogleOAuthConfig::hasClientID(defaults, build));
    EXPECT_TRUE(GoogleOAuthConfig::hasClientID(defaults, builtIn()));
    defaults.set("google.clientID", "setting-client.apps");
    EXPECT_TRUE(GoogleOAuthConfig::fromDefaults(defaults, build));
    EXPECT_TRUE(GoogleOAuthConfig::hasClientID(defaults, build));
    // A setting can also take away the build's client.
    defaults.set("google.clientID", "");
    EXPECT_FALSE(GoogleOAuthConfig::fromDefaults(defaults, builtIn()));
    EXPECT_FALSE(GoogleOAuthConfig::hasClientID(defaults, builtIn()));
    EXPECT_TRUE(log.lines().empty()) << "no client is no Google, not a refusal";
}

TEST_F(GoogleSettings, RefuseAnAddressThatIsNotHttpsUnlessItIsThisMachineAndNeverLogTheSecret)
{
    const char* const keys[] = { "google.authorizationEndpoint", "google.tokenEndpoint", "google.revokeEndpoint",
        "google.userinfoEndpoint", "google.calendarBaseURL", "google.peopleBaseURL", "google.gmailBaseURL" };
    const char* const refused[]
        = { "http://oauth2.example.com/token", "ftp://127.0.0.1/token", "ws://127.0.0.1:5/token", "not an address",
              "voxlet://x", "", "http://127.0.0.1.example.com/token", "http://192.0.2.2:5123/token" };
    defaults.set("google.clientSecret", "setting-secret-Kq7Zx");
    for (const auto* key : keys) {
        for (const auto* address : refused) {
            defaults.set(key, address);
            Support::Log::Capture log;
            const bool endpoint = std::string_view(key).ends_with("Endpoint");
            if (endpoint)
                EXPECT_FALSE(GoogleOAuthConfig::fromDefaults(defaults, builtIn())) << key << " = " << address;
            else
                EXPECT_FALSE(GoogleAPIBases::fromDefaults(defaults, builtIn())) << key << " = " << address;
            EXPECT_EQ(log.count(refusal(key)), 1u) << key << " = " << address;
            for (const auto& line : log.lines()) {
                EXPECT_EQ(line.find("setting-secret"), std::string::npos) << line;
                EXPECT_EQ(line.find("built-secret"), std::string::npos) << line;
            }
            // The other half is unaffected by this key.
            if (endpoint)
                EXPECT_TRUE(GoogleAPIBases::fromDefaults(defaults, builtIn()));
            else
                EXPECT_TRUE(GoogleOAuthConfig::fromDefaults(defaults, builtIn()));
        }
        defaults.remove(key);
    }
    EXPECT_TRUE(GoogleOAuthConfig::fromDefaults(defaults, builtIn()));
    EXPECT_TRUE(GoogleAPIBases::fromDefaults(defaults, builtIn()));
}

TEST_F(GoogleSettings, ABuildAddressThatIsNotHttpsIsRefusedToo)
{
    auto build = builtIn();
    build.tokenEndpoint = "http://oauth2.example.com/token";
    Support::Log::Capture log;
    EXPECT_FALSE(GoogleOAuthConfig::fromDefaults(defaults, build));
    EXPECT_EQ(log.count(refusal("google.tokenEndpoint")), 1u);
    // The setting mends it.
    defaults.set("google.tokenEndpoint", "https://oauth2.example.com/token");
    EXPECT_TRUE(GoogleOAuthConfig::fromDefaults(defaults, build));
}

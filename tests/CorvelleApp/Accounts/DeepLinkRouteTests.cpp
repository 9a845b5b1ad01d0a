#include <ostream>

#include <gtest/gtest.h>

#include "AccountKit/SupabaseAuthError.h"
#include "CorvelleApp/Accounts/DeepLinkRoute.h"

namespace {

using CorvelleApp::DeepLinkRoute;

struct RouteCase {
    const char* url;
    DeepLinkRoute::Value expected;
};

// Case names show the URL rather than the struct's bytes.
void PrintTo(const RouteCase& routeCase, std::ostream* out)
{
    *out << routeCase.url;
}

class DeepLinkRouteCases : public ::testing::TestWithParam<RouteCase> { };

TEST_P(DeepLinkRouteCases, ParsesOnlyTheTwoHostsItKnows)
{
    EXPECT_EQ(DeepLinkRoute::parse(GetParam().url), GetParam().expected) << GetParam().url;
}

INSTANTIATE_TEST_SUITE_P(DeepLinkRoute, DeepLinkRouteCases,
    ::testing::Values(RouteCase { "voxlet://auth-callback?code=abc",
                          DeepLinkRoute::AuthCallback { "voxlet://auth-callback?code=abc" } },
        RouteCase { "voxlet://auth-callback?error=access_denied",
            DeepLinkRoute::AuthCallback { "voxlet://auth-callback?error=access_denied" } },
        RouteCase { "voxlet://auth-callback", DeepLinkRoute::Ignore {} },
        RouteCase { "voxlet://auth-callback?code=&error=", DeepLinkRoute::Ignore {} },
        RouteCase { "VOXLET://auth-callback?code=abc", DeepLinkRoute::Ignore {} },
        RouteCase { "voxlet://other?code=abc", DeepLinkRoute::Ignore {} },
        RouteCase { "https://auth-callback?code=abc", DeepLinkRoute::Ignore {} },
        RouteCase { "voxlet://signin?th=token%201", DeepLinkRoute::Handoff { "token 1" } },
        RouteCase { "voxlet://signin?th=", DeepLinkRoute::Ignore {} },
        RouteCase { "voxlet://signin", DeepLinkRoute::Ignore {} },
        RouteCase { "voxlet://signin?th=&th=later", DeepLinkRoute::Ignore {} },
        RouteCase { "voxlet://signin?x=1&th=first&th=second", DeepLinkRoute::Handoff { "first" } },
        RouteCase { "voxlet://SignIn?th=x", DeepLinkRoute::Ignore {} },
        RouteCase { "voxlet://SIGNIN?th=x", DeepLinkRoute::Ignore {} },
        RouteCase { "voxlet://Auth-Callback?code=abc", DeepLinkRoute::Ignore {} },
        RouteCase { "Voxlet://signin?th=x", DeepLinkRoute::Ignore {} },
        RouteCase { "voxlet://signin:80?th=x", DeepLinkRoute::Ignore {} },
        RouteCase { "voxlet:signin?th=x", DeepLinkRoute::Ignore {} },
        RouteCase { "voxlet:/signin?th=x", DeepLinkRoute::Ignore {} },
        RouteCase { "voxlet://signin/?th=x", DeepLinkRoute::Handoff { "x" } },
        RouteCase { "voxlet://signin?th=x&state=s%2B1", DeepLinkRoute::Handoff { "x", "s+1" } },
        RouteCase { "voxlet://signin?state=&th=x", DeepLinkRoute::Handoff { "x" } },
        RouteCase { "", DeepLinkRoute::Ignore {} }, RouteCase { "not a url at all", DeepLinkRoute::Ignore {} }));

TEST(DeepLinkRoute, NamesTheOutcomeOfAFailedHandOff)
{
    using AccountKit::SupabaseAuthError;
    using Kind = SupabaseAuthError::Kind;
    const struct {
        std::exception_ptr error;
        const char* word;
    } cases[] = {
        { std::make_exception_ptr(SupabaseAuthError(Kind::wrongCredentials)), "rejected" },
        { std::make_exception_ptr(SupabaseAuthError(Kind::sessionExpired)), "rejected" },
        { std::make_exception_ptr(SupabaseAuthError(Kind::alreadyRegistered)), "fail" },
        { std::make_exception_ptr(SupabaseAuthError(Kind::weakPassword)), "fail" },
        { std::make_exception_ptr(SupabaseAuthError(Kind::emailNotConfirmed)), "not-confirmed" },
        { std::make_exception_ptr(SupabaseAuthError(Kind::network)), "network" },
        { std::make_exception_ptr(SupabaseAuthError(Kind::rateLimited)), "rate-limited" },
        { std::make_exception_ptr(SupabaseAuthError(Kind::notSignedIn)), "not-signed-in" },
        { std::make_exception_ptr(SupabaseAuthError::server("")), "server" },
        { std::make_exception_ptr(SupabaseAuthError::server("handoff token missing")), "server" },
        { std::make_exception_ptr(std::runtime_error("other")), "fail" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(DeepLinkRoute::handoffStatusWord(c.error), c.word);
}

TEST(DeepLinkRoute, IsAuthCallbackNeedsAString)
{
    EXPECT_EQ(DeepLinkRoute::isAuthCallback(std::nullopt), std::nullopt);
    EXPECT_EQ(
        DeepLinkRoute::isAuthCallback(std::string("voxlet://auth-callback?code=1")), "voxlet://auth-callback?code=1");
}

} // namespace

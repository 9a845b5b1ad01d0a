#include <ostream>

#include <gtest/gtest.h>

#include "CorvelleApp/DeepLinkRoute.h"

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
        RouteCase { "not a url at all", DeepLinkRoute::Ignore {} }));

TEST(DeepLinkRoute, IsAuthCallbackNeedsAString)
{
    EXPECT_EQ(DeepLinkRoute::isAuthCallback(std::nullopt), std::nullopt);
    EXPECT_EQ(
        DeepLinkRoute::isAuthCallback(std::string("voxlet://auth-callback?code=1")), "voxlet://auth-callback?code=1");
}

} // namespace

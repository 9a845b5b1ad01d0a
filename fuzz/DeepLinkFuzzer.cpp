// The "voxlet:" deep-link route: any text gives one of the three routes; a sign-in callback is
// handed on exactly as received, a hand-off always carries a token, and only the two hosts of
// the scheme lead anywhere.

#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>

#include "CorvelleApp/Accounts/DeepLinkRoute.h"
#include "FuzzCheck.h"

using CorvelleApp::DeepLinkRoute;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string url(Fuzz::bytes(data, size));
    const auto route = DeepLinkRoute::parse(url);
    const auto callback = DeepLinkRoute::isAuthCallback(url);

    if (const auto* auth = std::get_if<DeepLinkRoute::AuthCallback>(&route)) {
        Fuzz::check(auth->url == url, "a sign-in callback was not handed on as received");
        Fuzz::check(callback == url, "a callback route that is no sign-in callback");
        Fuzz::check(url.starts_with("voxlet:"), "a callback outside the voxlet scheme");
    } else {
        Fuzz::check(!callback.has_value(), "a sign-in callback that does not route as one");
    }
    if (const auto* handoff = std::get_if<DeepLinkRoute::Handoff>(&route)) {
        Fuzz::check(!handoff->token.empty(), "a hand-off without a token");
        Fuzz::check(url.starts_with("voxlet:"), "a hand-off outside the voxlet scheme");
    }
    if (!url.starts_with("voxlet:"))
        Fuzz::check(std::holds_alternative<DeepLinkRoute::Ignore>(route), "another scheme led somewhere");
    Fuzz::check(!DeepLinkRoute::isAuthCallback(std::nullopt).has_value(), "no text is a callback");
    return 0;
}

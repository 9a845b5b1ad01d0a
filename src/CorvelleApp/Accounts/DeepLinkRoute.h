#pragma once

#include <exception>
#include <optional>
#include <string>
#include <variant>

namespace CorvelleApp {

// What a "voxlet:" URL asks of the application. Only two hosts mean anything: "auth-callback"
// (the redirect of a sign-in this application started) and "signin" (a hand-off token from the
// web site); everything else is ignored.
struct DeepLinkRoute {
    struct AuthCallback {
        std::string url;
        bool operator==(const AuthCallback&) const = default;
    };
    struct Handoff {
        std::string token;
        // The "state" the link brings back: the web page's, when this program opened that page.
        std::optional<std::string> state = std::nullopt;
        bool operator==(const Handoff&) const = default;
    };
    struct Ignore {
        bool operator==(const Ignore&) const = default;
    };
    using Value = std::variant<AuthCallback, Handoff, Ignore>;

    static Value parse(const std::string& url);
    // The URL when it is a sign-in callback: scheme "voxlet", host "auth-callback", and a
    // non-empty "code" or "error" query item.
    static std::optional<std::string> isAuthCallback(const std::optional<std::string>& url);
    // The word of the log line "voxlet deep-link path=handoff status=<word>" for the error that
    // ended a hand-off sign-in ("fail" for any error that is not the auth client's).
    static std::string handoffStatusWord(const std::exception_ptr& error);
};

} // namespace CorvelleApp

#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace GoogleKit {

// What one request to the loopback listener was.
struct LoopbackOutcome {
    enum class Kind {
        code, // a callback carrying a non-empty code and a non-empty state
        error, // a callback carrying an error, or "missing_code" when code or state is missing
        denied, // a callback with error "access_denied"
        notCallback, // any other request
    };

    Kind kind = Kind::notCallback;
    std::string code; // of `code`
    std::string error; // of `error`
    // The callback's state: of `code`, and of `error` and `denied` when the redirect carried one
    // (Google returns the state with its errors). Empty when absent.
    std::string state;

    static LoopbackOutcome makeCode(std::string code, std::string state);
    static LoopbackOutcome makeError(std::string error, std::string state = {});
    static LoopbackOutcome makeDenied(std::string state = {});
    static LoopbackOutcome makeNotCallback();

    bool operator==(const LoopbackOutcome&) const = default;
};

namespace LoopbackCallbackParse {

// A request line ("GET /callback?code=…&state=… HTTP/1.1") as an outcome. Only "GET" of the path
// "/callback" is a callback; of each query item name the first item counts.
LoopbackOutcome parse(std::string_view requestLine);

// The authorization code of a delivered outcome. Throws GoogleAuthError: `stateMismatch` for a
// code with another state, `network` with the error's text, `denied`, or `network` "no_callback".
std::string requireCode(const LoopbackOutcome& outcome, std::string_view expectedState);

} // namespace LoopbackCallbackParse

// What the listener answers to a request, and the outcome it hands to the waiting connect.
struct LoopbackReply {
    std::string bytes;
    std::optional<LoopbackOutcome> delivered;
};

namespace LoopbackReplies {

inline constexpr const char* successMessage = "You're connected \u2014 back to voxlet.";
inline constexpr const char* failureMessage = "Sign-in didn't complete \u2014 back to voxlet.";
inline constexpr const char* notFound = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";

std::string page(std::string_view message);
const std::string& successPage();
const std::string& failurePage();
// The 200 reply carrying an HTML body, its Content-Length counted in UTF-8 bytes.
std::string okResponse(std::string_view body);

// The reply to a parsed request. A code whose state is not the expected one gets 404, and so does
// an error or a refusal whose state is not the expected one: any page the browser has open could
// otherwise send an error callback and break off the user's connect.
LoopbackReply respond(const LoopbackOutcome& outcome, std::string_view expectedState);

} // namespace LoopbackReplies

} // namespace GoogleKit

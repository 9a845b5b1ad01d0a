#include <gtest/gtest.h>

#include <optional>

#include "GoogleKit/GoogleAuthError.h"
#include "GoogleKit/LoopbackCallbackParse.h"

using namespace GoogleKit;
using Kind = LoopbackOutcome::Kind;

namespace {

enum class Reply { success, failure, notFound };

struct ParseCase {
    const char* line;
    LoopbackOutcome outcome;
    Reply reply; // with the expected state "S"
};

Reply replyKind(const std::string& bytes)
{
    if (bytes == LoopbackReplies::notFound)
        return Reply::notFound;
    if (bytes == LoopbackReplies::okResponse(LoopbackReplies::successPage()))
        return Reply::success;
    if (bytes == LoopbackReplies::okResponse(LoopbackReplies::failurePage()))
        return Reply::failure;
    ADD_FAILURE() << "unexpected reply " << bytes;
    return Reply::notFound;
}

} // namespace

TEST(LoopbackCallbackParse, ReadsEachRequestLineAndTheListenerAnswersIt)
{
    const ParseCase cases[] = {
        { "GET /callback?code=abc&state=S HTTP/1.1", LoopbackOutcome::makeCode("abc", "S"), Reply::success },
        { "GET /callback?code=abc&state=T HTTP/1.1", LoopbackOutcome::makeCode("abc", "T"), Reply::notFound },
        { "GET /callback?error=access_denied&state=S HTTP/1.1", LoopbackOutcome::makeDenied("S"), Reply::failure },
        { "GET /callback?error=server_error&state=S HTTP/1.1", LoopbackOutcome::makeError("server_error", "S"),
            Reply::failure },
        // Errors without the expected state could come from any page the browser has open.
        { "GET /callback?error=server_error HTTP/1.1", LoopbackOutcome::makeError("server_error"), Reply::notFound },
        { "GET /callback?error=access_denied&state=T HTTP/1.1", LoopbackOutcome::makeDenied("T"), Reply::notFound },
        { "GET /callback?error=access_denied HTTP/1.1", LoopbackOutcome::makeDenied(), Reply::notFound },
        { "GET /callback?error=&code=abc&state=S HTTP/1.1", LoopbackOutcome::makeCode("abc", "S"), Reply::success },
        { "GET /callback?error&code=abc&state=S HTTP/1.1", LoopbackOutcome::makeCode("abc", "S"), Reply::success },
        { "GET /callback?code=abc HTTP/1.1", LoopbackOutcome::makeError("missing_code"), Reply::notFound },
        { "GET /callback?code=&state=S HTTP/1.1", LoopbackOutcome::makeError("missing_code"), Reply::notFound },
        { "GET /callback HTTP/1.1", LoopbackOutcome::makeError("missing_code"), Reply::notFound },
        // The first item of a name counts.
        { "GET /callback?code=one&code=two&state=S&state=T HTTP/1.1", LoopbackOutcome::makeCode("one", "S"),
            Reply::success },
        { "GET /callback?code=a%2Fb%20c&state=S HTTP/1.1", LoopbackOutcome::makeCode("a/b c", "S"), Reply::success },
        { "GET   /callback?code=abc&state=S   HTTP/1.1", LoopbackOutcome::makeCode("abc", "S"), Reply::success },
        { "POST /callback?code=abc&state=S HTTP/1.1", LoopbackOutcome::makeNotCallback(), Reply::notFound },
        { "get /callback?code=abc&state=S HTTP/1.1", LoopbackOutcome::makeNotCallback(), Reply::notFound },
        { "GET /favicon.ico HTTP/1.1", LoopbackOutcome::makeNotCallback(), Reply::notFound },
        { "GET /callback/?code=abc&state=S HTTP/1.1", LoopbackOutcome::makeNotCallback(), Reply::notFound },
        { "GET /call%zzback HTTP/1.1", LoopbackOutcome::makeNotCallback(), Reply::notFound },
        { "GET", LoopbackOutcome::makeNotCallback(), Reply::notFound },
        { "", LoopbackOutcome::makeNotCallback(), Reply::notFound },
    };
    for (const auto& c : cases) {
        const auto outcome = LoopbackCallbackParse::parse(c.line);
        EXPECT_EQ(outcome, c.outcome) << c.line;
        const auto reply = LoopbackReplies::respond(outcome, "S");
        EXPECT_EQ(replyKind(reply.bytes), c.reply) << c.line;
        EXPECT_EQ(reply.delivered.has_value(), c.reply != Reply::notFound) << c.line;
        if (reply.delivered) {
            EXPECT_EQ(*reply.delivered, outcome) << c.line;
        }
    }
}

TEST(LoopbackCallbackParse, RequiresACodeWithTheExpectedState)
{
    struct Case {
        LoopbackOutcome outcome;
        std::optional<std::string> code;
        std::optional<GoogleAuthError> error;
    };
    const Case cases[] = {
        { LoopbackOutcome::makeCode("abc", "S"), "abc", std::nullopt },
        { LoopbackOutcome::makeCode("abc", "T"), std::nullopt, GoogleAuthError::stateMismatch() },
        { LoopbackOutcome::makeError("server_error", "S"), std::nullopt, GoogleAuthError::network("server_error") },
        { LoopbackOutcome::makeDenied("S"), std::nullopt, GoogleAuthError::denied() },
        { LoopbackOutcome::makeNotCallback(), std::nullopt, GoogleAuthError::network("no_callback") },
    };
    for (const auto& c : cases) {
        try {
            const auto code = LoopbackCallbackParse::requireCode(c.outcome, "S");
            EXPECT_EQ(std::optional<std::string>(code), c.code);
        } catch (const GoogleAuthError& error) {
            ASSERT_TRUE(c.error) << error.what();
            EXPECT_EQ(error, *c.error) << error.what();
        }
    }
}

TEST(LoopbackReplies, AreTheListenersBytesWithTheContentLengthInUtf8Bytes)
{
    EXPECT_EQ(std::string(LoopbackReplies::notFound),
        "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    const std::string message = "You're connected \xE2\x80\x94 back to voxlet.";
    EXPECT_EQ(LoopbackReplies::successMessage, message);
    const auto& page = LoopbackReplies::successPage();
    EXPECT_EQ(page,
        "<!doctype html><html><head><meta charset=\"utf-8\"><title>voxlet</title></head><body "
        "style=\"font-family:-apple-system,sans-serif;display:flex;align-items:center;justify-content:center;"
        "height:100vh;margin:0;color:#444\"><p>"
            + message + "</p></body></html>");
    // 34 characters of message, of which the dash is three bytes.
    EXPECT_EQ(message.size(), 36u);
    const auto reply = LoopbackReplies::okResponse(page);
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: "
        + std::to_string(page.size()) + "\r\nConnection: close\r\n\r\n";
    EXPECT_EQ(reply, head + page);
    EXPECT_NE(
        LoopbackReplies::failurePage().find("Sign-in didn't complete \xE2\x80\x94 back to voxlet."), std::string::npos);
}

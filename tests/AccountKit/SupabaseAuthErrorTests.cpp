#include <gtest/gtest.h>

#include "AccountKit/SupabaseAuthError.h"

using AccountKit::SupabaseAuthError;
using Kind = SupabaseAuthError::Kind;

TEST(SupabaseAuthError, ReadsTheCodeFirstThenTheMessageThenTheStatus)
{
    const struct {
        int status;
        const char* body;
        SupabaseAuthError expected;
    } cases[] = {
        { 400, R"({"error_code":"invalid_credentials","msg":"User already registered"})",
            SupabaseAuthError(Kind::wrongCredentials) },
        { 400, R"({"error":"invalid_grant","error_description":"Email not confirmed"})",
            SupabaseAuthError(Kind::wrongCredentials) },
        { 422, R"({"code":422,"error_code":"weak_password","msg":"Password should be at least 8 characters."})",
            SupabaseAuthError(Kind::weakPassword) },
        { 400, R"({"msg":"A user with this email address has ALREADY Been Registered"})",
            SupabaseAuthError(Kind::alreadyRegistered) },
        { 400, R"({"msg":"User Already Registered"})", SupabaseAuthError(Kind::alreadyRegistered) },
        { 400, R"({"error_description":"Invalid login credentials"})", SupabaseAuthError(Kind::wrongCredentials) },
        { 400, R"({"error":"Email not confirmed"})", SupabaseAuthError(Kind::emailNotConfirmed) },
        { 401, R"({"error_code":"email_not_confirmed"})", SupabaseAuthError(Kind::emailNotConfirmed) },
        { 401, "", SupabaseAuthError(Kind::sessionExpired) },
        { 403, "{}", SupabaseAuthError(Kind::sessionExpired) },
        { 429, "", SupabaseAuthError(Kind::rateLimited) },
        { 500, "<html>Bad gateway</html>", SupabaseAuthError::server("") },
        { 400, R"({"code":"400","msg":"Invalid login credentials"})", SupabaseAuthError::server("") },
        { 401, R"({"code":"400","error_code":"weak_password"})", SupabaseAuthError(Kind::sessionExpired) },
        { 400, R"({"error_code":"something_new","msg":"Something New Happened"})",
            SupabaseAuthError::server("Something New Happened") },
        { 400, R"({"error_code":"Invalid_Credentials"})", SupabaseAuthError::server("") },
        { 400, R"({"error_code":"user_already_exists"})", SupabaseAuthError(Kind::alreadyRegistered) },
        { 422, R"({"error_code":"email_exists"})", SupabaseAuthError(Kind::alreadyRegistered) },
        { 400, R"({"error_code":"user_already_registered"})", SupabaseAuthError(Kind::alreadyRegistered) },
        { 429, R"({"error_code":"over_email_send_rate_limit"})", SupabaseAuthError(Kind::rateLimited) },
        { 400, R"({"error_code":"over_request_rate_limit"})", SupabaseAuthError(Kind::rateLimited) },
        { 400, R"({"error_code":"over_sms_send_rate_limit"})", SupabaseAuthError(Kind::rateLimited) },
        { 400, R"({"error_code":"invalid_token"})", SupabaseAuthError(Kind::sessionExpired) },
        { 400, R"({"error_code":"bad_jwt"})", SupabaseAuthError(Kind::sessionExpired) },
        { 400, R"({"error_code":"session_not_found"})", SupabaseAuthError(Kind::sessionExpired) },
        { 400, R"({"error_code":"refresh_token_not_found"})", SupabaseAuthError(Kind::sessionExpired) },
        { 400, R"({"error_code":"refresh_token_already_used"})", SupabaseAuthError(Kind::sessionExpired) },
        // "error_code" before "error"; "msg" before "error_description" before "error".
        { 400, R"({"error_code":"nope","error":"invalid_grant"})", SupabaseAuthError::server("invalid_grant") },
        { 400, R"({"msg":"first","error_description":"second","error":"third"})", SupabaseAuthError::server("first") },
        { 400, R"({"error_description":"second","error":"third"})", SupabaseAuthError::server("second") },
        { 418, R"({"msg":null,"error":"teapot"})", SupabaseAuthError::server("teapot") },
        { 400, R"({"msg":42})", SupabaseAuthError::server("") },
        { 400, "[1,2]", SupabaseAuthError::server("") },
    };
    for (const auto& c : cases) {
        const auto error = SupabaseAuthError::fromResponse(c.status, c.body);
        EXPECT_EQ(error, c.expected) << c.status << " " << c.body << " gave " << error.what();
        EXPECT_EQ(error.message(), c.expected.message()) << c.body;
    }
}

TEST(SupabaseAuthError, GivesEachCaseItsUserText)
{
    const struct {
        SupabaseAuthError error;
        const char* text;
    } cases[] = {
        { SupabaseAuthError(Kind::wrongCredentials), "Wrong email or password." },
        { SupabaseAuthError(Kind::alreadyRegistered), "This email is already registered." },
        { SupabaseAuthError(Kind::emailNotConfirmed), "Confirm your email first \xE2\x80\x94 we sent you a link." },
        { SupabaseAuthError(Kind::network), "Can't reach the server \xE2\x80\x94 check your internet." },
        { SupabaseAuthError(Kind::rateLimited), "Too many attempts \xE2\x80\x94 please wait a minute and try again." },
        { SupabaseAuthError(Kind::weakPassword), "Choose a stronger password (at least 8 characters)." },
        { SupabaseAuthError(Kind::notSignedIn), "You're signed out." },
        { SupabaseAuthError(Kind::sessionExpired), "Your session expired \xE2\x80\x94 please sign in again." },
        { SupabaseAuthError::server("token response missing access_token"),
            "Something went wrong \xE2\x80\x94 please try again." },
        { SupabaseAuthError::server(""), "Something went wrong \xE2\x80\x94 please try again." },
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.error.errorDescription(), c.text);
    EXPECT_EQ(AccountKit::authErrorMessage(std::make_exception_ptr(std::runtime_error("disk full"))),
        "Something went wrong \xE2\x80\x94 please try again.");
    EXPECT_EQ(AccountKit::authErrorMessage(std::make_exception_ptr(SupabaseAuthError(Kind::rateLimited))),
        "Too many attempts \xE2\x80\x94 please wait a minute and try again.");
}

TEST(SupabaseAuthError, ComparesServerValuesByTheirMessage)
{
    EXPECT_EQ(SupabaseAuthError::server("a"), SupabaseAuthError::server("a"));
    EXPECT_NE(SupabaseAuthError::server("a"), SupabaseAuthError::server("b"));
    EXPECT_NE(SupabaseAuthError::server(""), SupabaseAuthError(Kind::network));
    EXPECT_EQ(SupabaseAuthError(Kind::network), SupabaseAuthError(Kind::network));
    EXPECT_NE(SupabaseAuthError(Kind::notSignedIn), SupabaseAuthError(Kind::sessionExpired));
}

#include "AccountKit/SupabaseAuthError.h"

#include <array>
#include <optional>
#include <utility>

#include <nlohmann/json.hpp>

#include "Support/Json.h"

namespace AccountKit {

namespace {

struct Envelope {
    std::optional<std::string> errorCode;
    std::optional<std::string> msg;
    std::optional<std::string> error;
    std::optional<std::string> errorDescription;
};

// Every key optional, unknown keys ignored; a known key of the wrong type makes the whole body
// unreadable. JSON null counts as absent, as a default decoder reads optionals.
std::optional<Envelope> readEnvelope(std::string_view body)
{
    const auto json = Support::Json::parse<nlohmann::json>(body).value_or(nlohmann::json());
    if (!json.is_object())
        return std::nullopt;
    Envelope envelope;
    if (const auto code = json.find("code"); code != json.end() && !code->is_null() && !code->is_number_integer())
        return std::nullopt;
    auto text = [&](const char* key, std::optional<std::string>& into) {
        const auto found = json.find(key);
        if (found == json.end() || found->is_null())
            return true;
        if (!found->is_string())
            return false;
        into = found->get<std::string>();
        return true;
    };
    if (!text("error_code", envelope.errorCode) || !text("msg", envelope.msg) || !text("error", envelope.error)
        || !text("error_description", envelope.errorDescription))
        return std::nullopt;
    return envelope;
}

std::optional<SupabaseAuthError::Kind> kindForCode(const std::string& code)
{
    using Kind = SupabaseAuthError::Kind;
    static const std::array<std::pair<const char*, Kind>, 15> rows { {
        { "invalid_credentials", Kind::wrongCredentials },
        { "invalid_grant", Kind::wrongCredentials },
        { "email_not_confirmed", Kind::emailNotConfirmed },
        { "user_already_exists", Kind::alreadyRegistered },
        { "email_exists", Kind::alreadyRegistered },
        { "user_already_registered", Kind::alreadyRegistered },
        { "weak_password", Kind::weakPassword },
        { "over_email_send_rate_limit", Kind::rateLimited },
        { "over_request_rate_limit", Kind::rateLimited },
        { "over_sms_send_rate_limit", Kind::rateLimited },
        { "invalid_token", Kind::sessionExpired },
        { "bad_jwt", Kind::sessionExpired },
        { "session_not_found", Kind::sessionExpired },
        { "refresh_token_not_found", Kind::sessionExpired },
        { "refresh_token_already_used", Kind::sessionExpired },
    } };
    for (const auto& [name, kind] : rows) {
        if (code == name)
            return kind;
    }
    return std::nullopt;
}

// Lower-cases ASCII letters only: the phrases looked for are ASCII, and other bytes of the
// message must stay as they are.
std::string asciiLowercased(std::string text)
{
    for (auto& c : text) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

} // namespace

SupabaseAuthError::SupabaseAuthError(Kind kind, std::string message)
    : kind_(kind)
    , message_(kind == Kind::server ? std::move(message) : std::string())
    , what_(kind == Kind::server ? "server: " + message_ : toString(kind))
{
}

SupabaseAuthError SupabaseAuthError::fromResponse(int status, std::string_view body)
{
    std::optional<std::string> code;
    std::string message;
    if (const auto envelope = readEnvelope(body)) {
        code = envelope->errorCode ? envelope->errorCode : envelope->error;
        message = envelope->msg.value_or(envelope->errorDescription.value_or(envelope->error.value_or("")));
    }
    if (code) {
        if (const auto kind = kindForCode(*code))
            return SupabaseAuthError(*kind);
    }
    const auto lowered = asciiLowercased(message);
    if (lowered.find("already registered") != std::string::npos
        || lowered.find("already been registered") != std::string::npos)
        return SupabaseAuthError(Kind::alreadyRegistered);
    if (lowered.find("invalid login credentials") != std::string::npos)
        return SupabaseAuthError(Kind::wrongCredentials);
    if (lowered.find("email not confirmed") != std::string::npos)
        return SupabaseAuthError(Kind::emailNotConfirmed);
    if (status == 401 || status == 403)
        return SupabaseAuthError(Kind::sessionExpired);
    if (status == 429)
        return SupabaseAuthError(Kind::rateLimited);
    return server(std::move(message));
}

std::string SupabaseAuthError::errorDescription() const
{
    switch (kind_) {
    case Kind::wrongCredentials:
        return "Wrong email or password.";
    case Kind::alreadyRegistered:
        return "This email is already registered.";
    case Kind::emailNotConfirmed:
        return "Confirm your email first \u2014 we sent you a link.";
    case Kind::network:
        return "Can't reach the server \u2014 check your internet.";
    case Kind::rateLimited:
        return "Too many attempts \u2014 please wait a minute and try again.";
    case Kind::weakPassword:
        return "Choose a stronger password (at least 8 characters).";
    case Kind::notSignedIn:
        return "You're signed out.";
    case Kind::sessionExpired:
        return "Your session expired \u2014 please sign in again.";
    case Kind::server:
        break;
    }
    return "Something went wrong \u2014 please try again.";
}

const char* toString(SupabaseAuthError::Kind kind)
{
    using Kind = SupabaseAuthError::Kind;
    switch (kind) {
    case Kind::server:
        return "server";
    case Kind::wrongCredentials:
        return "wrongCredentials";
    case Kind::alreadyRegistered:
        return "alreadyRegistered";
    case Kind::emailNotConfirmed:
        return "emailNotConfirmed";
    case Kind::network:
        return "network";
    case Kind::rateLimited:
        return "rateLimited";
    case Kind::weakPassword:
        return "weakPassword";
    case Kind::notSignedIn:
        return "notSignedIn";
    case Kind::sessionExpired:
        return "sessionExpired";
    }
    return "server";
}

std::string authErrorMessage(const std::exception_ptr& error)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const SupabaseAuthError& authError) {
        return authError.errorDescription();
    } catch (...) {
        // Any other error reads as the server's generic failure below.
    }
    return SupabaseAuthError(SupabaseAuthError::Kind::server).errorDescription();
}

} // namespace AccountKit

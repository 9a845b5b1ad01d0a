#pragma once

#include <exception>
#include <string>
#include <string_view>

namespace AccountKit {

// The one error of the backend auth client: what went wrong, reduced to what the user can be
// told in one sentence. `server` carries a message for logs and tests; it is never shown and
// never holds a token.
class SupabaseAuthError : public std::exception {
public:
    enum class Kind {
        server,
        wrongCredentials,
        alreadyRegistered,
        emailNotConfirmed,
        network,
        rateLimited,
        weakPassword,
        notSignedIn,
        sessionExpired,
    };

    explicit SupabaseAuthError(Kind kind, std::string message = {});
    static SupabaseAuthError server(std::string message) { return SupabaseAuthError(Kind::server, std::move(message)); }

    Kind kind() const { return kind_; }
    // The payload of `server`; empty for every other case.
    const std::string& message() const { return message_; }

    // The backend's reply to a request that did not succeed, read as one case: a recognised
    // error code first, then a recognised phrase of the message, then the status. Never fails.
    static SupabaseAuthError fromResponse(int status, std::string_view body);

    // The user text of the case.
    std::string errorDescription() const;
    // The case's name and, for `server`, its message (for logs).
    const char* what() const noexcept override { return what_.c_str(); }

    // Same case; `server` values also need equal messages.
    bool operator==(const SupabaseAuthError& other) const
    {
        return kind_ == other.kind_ && (kind_ != Kind::server || message_ == other.message_);
    }

private:
    Kind kind_;
    std::string message_;
    std::string what_;
};

const char* toString(SupabaseAuthError::Kind kind);

// The text the account screens show for any error: a `SupabaseAuthError`'s own, the `server`
// text for anything else.
std::string authErrorMessage(const std::exception_ptr& error);

} // namespace AccountKit

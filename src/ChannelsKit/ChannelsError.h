#pragma once

#include <exception>
#include <string>
#include <string_view>

namespace ChannelsKit {

// The one error of every channel operation. `server` carries the failure's text for logs and
// tests (the backend's message, "empty representation", "decode: …"); it is never shown.
class ChannelsError : public std::exception {
public:
    enum class Kind {
        server,
        network,
        notSignedIn,
        sessionExpired,
        forbidden,
        onlyAdmins,
        alreadyInvited,
        sessionVisibilityLocked,
        sessionPrivate,
        sessionMergeForbidden,
        dashboardOff,
    };

    explicit ChannelsError(Kind kind, std::string message = {});
    static ChannelsError server(std::string message) { return ChannelsError(Kind::server, std::move(message)); }

    Kind kind() const { return kind_; }
    // The payload of `server`; empty for every other case.
    const std::string& message() const { return message_; }
    // The sentence shown to the user.
    std::string_view userMessage() const;
    // The case's name and, for `server`, its text (for logs).
    const char* what() const noexcept override { return what_.c_str(); }

    bool operator==(const ChannelsError& other) const
    {
        return kind_ == other.kind_ && (kind_ != Kind::server || message_ == other.message_);
    }

private:
    Kind kind_;
    std::string message_;
    std::string what_;
};

const char* toString(ChannelsError::Kind kind);

// What a failed reply means, from its status and body. Each reads the body as the backend's
// error object {code, message, details, hint}; a body that is not an object, or that holds
// something other than text in one of the four, has none. Pure; never throws.
using ErrorMapper = ChannelsError (*)(int status, std::string_view body);

// The generic rule: 403 `forbidden`, 401 `sessionExpired`, else `server` with the message (even
// an empty one), else the details, else the code, else "".
ChannelsError mapEnvelopeError(int status, std::string_view body);
// Writes only channel admins may make: 403, or the code "42501", give `onlyAdmins`.
ChannelsError mapAdminError(int status, std::string_view body);
// 409 or "23505" `alreadyInvited`, then 403 or "42501" `onlyAdmins`.
ChannelsError mapInviteError(int status, std::string_view body);
// The phrase rules look only at the lower-cased message.
ChannelsError mapJoinError(int status, std::string_view body);
ChannelsError mapSessionVisibilityError(int status, std::string_view body);
ChannelsError mapMergeError(int status, std::string_view body);
ChannelsError mapDashboardError(int status, std::string_view body);
ChannelsError mapAnalysisClaimError(int status, std::string_view body);

// The text shown for any error of a channel operation: a ChannelsError's own, else the
// `server` sentence.
std::string_view channelsErrorMessage(const std::exception_ptr& error);

} // namespace ChannelsKit

#include "ChannelsKit/ChannelsError.h"

#include <optional>

#include "Support/Json.h"
#include "Support/Text.h"

namespace ChannelsKit {

namespace {

struct Envelope {
    std::optional<std::string> code;
    std::optional<std::string> message;
    std::optional<std::string> details;
    std::optional<std::string> hint;
};

std::optional<Envelope> readEnvelope(std::string_view body)
{
    const auto parsed = Support::Json::parse(body);
    if (!parsed || !parsed->is_object())
        return std::nullopt;
    Envelope envelope;
    for (auto [key, field] : { std::pair { "code", &envelope.code }, std::pair { "message", &envelope.message },
             std::pair { "details", &envelope.details }, std::pair { "hint", &envelope.hint } }) {
        const auto found = parsed->find(key);
        if (found == parsed->end() || found->is_null())
            continue;
        if (!found->is_string())
            return std::nullopt;
        *field = found->get<std::string>();
    }
    return envelope;
}

ChannelsError generic(int status, const std::optional<Envelope>& envelope)
{
    if (status == 403)
        return ChannelsError(ChannelsError::Kind::forbidden);
    if (status == 401)
        return ChannelsError(ChannelsError::Kind::sessionExpired);
    std::string text;
    if (envelope)
        text = envelope->message.value_or(envelope->details.value_or(envelope->code.value_or("")));
    return ChannelsError::server(std::move(text));
}

bool hasCode(const std::optional<Envelope>& envelope, std::string_view code)
{
    return envelope && envelope->code == code;
}

bool hasPhrase(const std::optional<Envelope>& envelope, std::string_view phrase)
{
    if (!envelope || !envelope->message)
        return false;
    return Support::Text::lowercased(*envelope->message).find(phrase) != std::string::npos;
}

ChannelsError phraseRule(int status, std::string_view body, std::string_view phrase, ChannelsError::Kind kind)
{
    const auto envelope = readEnvelope(body);
    if (hasPhrase(envelope, phrase))
        return ChannelsError(kind);
    return generic(status, envelope);
}

} // namespace

ChannelsError::ChannelsError(Kind kind, std::string message)
    : kind_(kind)
    , message_(kind == Kind::server ? std::move(message) : std::string())
    , what_(std::string(toString(kind)) + (kind == Kind::server ? ": " + message_ : std::string()))
{
}

const char* toString(ChannelsError::Kind kind)
{
    switch (kind) {
    case ChannelsError::Kind::server:
        return "server";
    case ChannelsError::Kind::network:
        return "network";
    case ChannelsError::Kind::notSignedIn:
        return "notSignedIn";
    case ChannelsError::Kind::sessionExpired:
        return "sessionExpired";
    case ChannelsError::Kind::forbidden:
        return "forbidden";
    case ChannelsError::Kind::onlyAdmins:
        return "onlyAdmins";
    case ChannelsError::Kind::alreadyInvited:
        return "alreadyInvited";
    case ChannelsError::Kind::sessionVisibilityLocked:
        return "sessionVisibilityLocked";
    case ChannelsError::Kind::sessionPrivate:
        return "sessionPrivate";
    case ChannelsError::Kind::sessionMergeForbidden:
        return "sessionMergeForbidden";
    case ChannelsError::Kind::dashboardOff:
        return "dashboardOff";
    }
    return "server";
}

std::string_view ChannelsError::userMessage() const
{
    switch (kind_) {
    case Kind::server:
        return "Something went wrong \u2014 please try again.";
    case Kind::network:
        return "Can't reach the server \u2014 check your internet.";
    case Kind::notSignedIn:
        return "You're signed out.";
    case Kind::sessionExpired:
        return "Your session expired \u2014 sign in again in Settings.";
    case Kind::forbidden:
        return "You don't have access to that.";
    case Kind::onlyAdmins:
        return "Only admins can do that.";
    case Kind::alreadyInvited:
        return "That person is already invited.";
    case Kind::sessionVisibilityLocked:
        return "A private 1:1 can't change visibility.";
    case Kind::sessionPrivate:
        return "That session is private \u2014 ask a participant to add you.";
    case Kind::sessionMergeForbidden:
        return "Only the creator of both sessions or an admin can merge.";
    case Kind::dashboardOff:
        return "The Dashboard is off for members here.";
    }
    return "Something went wrong \u2014 please try again.";
}

ChannelsError mapEnvelopeError(int status, std::string_view body)
{
    return generic(status, readEnvelope(body));
}

ChannelsError mapAdminError(int status, std::string_view body)
{
    const auto envelope = readEnvelope(body);
    if (status == 403 || hasCode(envelope, "42501"))
        return ChannelsError(ChannelsError::Kind::onlyAdmins);
    return generic(status, envelope);
}

ChannelsError mapInviteError(int status, std::string_view body)
{
    const auto envelope = readEnvelope(body);
    if (status == 409 || hasCode(envelope, "23505"))
        return ChannelsError(ChannelsError::Kind::alreadyInvited);
    if (status == 403 || hasCode(envelope, "42501"))
        return ChannelsError(ChannelsError::Kind::onlyAdmins);
    return generic(status, envelope);
}

ChannelsError mapJoinError(int status, std::string_view body)
{
    return phraseRule(status, body, "private session", ChannelsError::Kind::sessionPrivate);
}

ChannelsError mapSessionVisibilityError(int status, std::string_view body)
{
    return phraseRule(status, body, "cannot change visibility", ChannelsError::Kind::sessionVisibilityLocked);
}

ChannelsError mapMergeError(int status, std::string_view body)
{
    return phraseRule(status, body, "creator of both sessions or an admin", ChannelsError::Kind::sessionMergeForbidden);
}

ChannelsError mapDashboardError(int status, std::string_view body)
{
    return phraseRule(status, body, "dashboard is off for members", ChannelsError::Kind::dashboardOff);
}

ChannelsError mapAnalysisClaimError(int status, std::string_view body)
{
    const auto envelope = readEnvelope(body);
    if (hasPhrase(envelope, "only an admin"))
        return ChannelsError(ChannelsError::Kind::onlyAdmins);
    if (hasPhrase(envelope, "not a participant") || hasPhrase(envelope, "not allowed to re-enrich"))
        return ChannelsError(ChannelsError::Kind::forbidden);
    if (status == 403 || hasCode(envelope, "42501"))
        return ChannelsError(ChannelsError::Kind::onlyAdmins);
    return generic(status, envelope);
}

std::string_view channelsErrorMessage(const std::exception_ptr& error)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const ChannelsError& channelsError) {
        return channelsError.userMessage();
    } catch (...) {
        // Any other failure reads as the general sentence below.
    }
    return ChannelsError::server({}).userMessage();
}

} // namespace ChannelsKit

#include "AccountKit/TokenResponse.h"

#include <nlohmann/json.hpp>

#include "Support/Json.h"

namespace AccountKit {

namespace {

using nlohmann::json;

// Reads an optional field; false when it is present with the wrong type.
bool optionalText(const json& object, const char* key, std::optional<std::string>& into)
{
    const auto found = object.find(key);
    if (found == object.end() || found->is_null())
        return true;
    if (!found->is_string())
        return false;
    into = found->get<std::string>();
    return true;
}

bool optionalNumber(const json& object, const char* key, std::optional<double>& into)
{
    const auto found = object.find(key);
    if (found == object.end() || found->is_null())
        return true;
    if (!found->is_number())
        return false;
    into = found->get<double>();
    return true;
}

json parseObject(std::string_view body)
{
    auto parsed = Support::Json::parse<json>(body);
    return parsed && parsed->is_object() ? *parsed : json();
}

} // namespace

std::optional<SessionResponse> decodeSessionResponse(std::string_view body)
{
    const auto object = parseObject(body);
    if (!object.is_object())
        return std::nullopt;
    SessionResponse response;
    if (!optionalText(object, "access_token", response.accessToken)
        || !optionalText(object, "refresh_token", response.refreshToken)
        || !optionalNumber(object, "expires_in", response.expiresIn)
        || !optionalNumber(object, "expires_at", response.expiresAt) || !optionalText(object, "id", response.id)
        || !optionalText(object, "email", response.email))
        return std::nullopt;
    if (const auto user = object.find("user"); user != object.end() && !user->is_null()) {
        if (!user->is_object())
            return std::nullopt;
        SessionResponse::UserPayload payload;
        if (!optionalText(*user, "id", payload.id) || !optionalText(*user, "email", payload.email))
            return std::nullopt;
        response.user = payload;
    }
    return response;
}

std::optional<AuthSession> sessionFromResponse(
    const SessionResponse& response, std::string_view fallbackEmail, Support::Date now)
{
    if (!response.accessToken || !response.refreshToken)
        return std::nullopt;
    AuthSession session;
    session.accessToken = *response.accessToken;
    session.refreshToken = *response.refreshToken;
    if (response.expiresAt)
        session.expiresAt = Support::Date::fromSecondsSince1970(*response.expiresAt);
    else
        session.expiresAt = now.addingSeconds(response.expiresIn.value_or(3600));
    if (response.user && response.user->id)
        session.userID = *response.user->id;
    else
        session.userID = response.id.value_or("");
    if (response.user && response.user->email)
        session.email = *response.user->email;
    else
        session.email = response.email.value_or(std::string(fallbackEmail));
    return session;
}

std::optional<std::string> decodeUserEmail(std::string_view body)
{
    const auto object = parseObject(body);
    if (!object.is_object())
        return std::nullopt;
    std::optional<std::string> email;
    if (!optionalText(object, "email", email))
        return std::nullopt;
    return email;
}

} // namespace AccountKit

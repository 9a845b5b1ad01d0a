#include "AccountKit/AuthSession.h"

#include <nlohmann/json.hpp>

#include "Support/Json.h"

namespace AccountKit {

bool AuthSession::isExpiring(Support::Date now, double withinSeconds) const
{
    return now.addingSeconds(withinSeconds) >= expiresAt;
}

std::string encodeSession(const AuthSession& session)
{
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["accessToken"] = session.accessToken;
    json["refreshToken"] = session.refreshToken;
    json["expiresAt"] = session.expiresAt.secondsSince2001();
    json["userID"] = session.userID;
    json["email"] = session.email;
    return json.dump();
}

std::optional<AuthSession> decodeSession(std::string_view blob)
{
    const auto json = Support::Json::parse<nlohmann::json>(blob).value_or(nlohmann::json());
    if (!json.is_object())
        return std::nullopt;
    auto text = [&](const char* key) -> const std::string* {
        const auto found = json.find(key);
        if (found == json.end() || !found->is_string())
            return nullptr;
        return found->get_ptr<const std::string*>();
    };
    const auto* accessToken = text("accessToken");
    const auto* refreshToken = text("refreshToken");
    const auto* userID = text("userID");
    const auto* email = text("email");
    const auto expiresAt = json.find("expiresAt");
    if (!accessToken || !refreshToken || !userID || !email || expiresAt == json.end() || !expiresAt->is_number())
        return std::nullopt;
    const auto date = Support::Date::checkedFromSecondsSince2001(expiresAt->get<double>());
    if (!date)
        return std::nullopt;
    return AuthSession { *accessToken, *refreshToken, *date, *userID, *email };
}

} // namespace AccountKit

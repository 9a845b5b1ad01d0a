#include "GoogleKit/GoogleConnection.h"

#include "Support/Json.h"

namespace GoogleKit {

using Support::Json::json;

bool GoogleConnection::needsRefresh(Support::Date now, double leewaySeconds) const
{
    return now.addingSeconds(leewaySeconds) >= accessExpiry;
}

std::string encodeConnection(const GoogleConnection& connection)
{
    json object = json::object();
    object["refreshToken"] = connection.refreshToken;
    object["accessToken"] = connection.accessToken;
    object["accessExpiry"] = connection.accessExpiry.secondsSince2001();
    object["email"] = connection.email;
    object["grantedScopes"] = connection.grantedScopes;
    return Support::Json::compact(object);
}

std::optional<GoogleConnection> decodeConnection(std::string_view blob)
{
    const auto object = Support::Json::parse(blob);
    if (!object)
        return std::nullopt;
    try {
        using Support::Json::require;
        auto expiry = Support::Date::checkedFromSecondsSince2001(require<double>(*object, "accessExpiry"));
        if (!expiry)
            return std::nullopt;
        return GoogleConnection { require<std::string>(*object, "refreshToken"),
            require<std::string>(*object, "accessToken"), *expiry, require<std::string>(*object, "email"),
            require<std::vector<std::string>>(*object, "grantedScopes") };
    } catch (const Support::Json::DecodeError&) {
        return std::nullopt;
    }
}

} // namespace GoogleKit

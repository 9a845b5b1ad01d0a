#include "CorvelleApp/Accounts/DeepLinkRoute.h"

#include <map>

#include "AccountKit/SupabaseAuthError.h"

#include <QUrl>
#include <QUrlQuery>

namespace CorvelleApp {

namespace {

struct ParsedLink {
    std::string scheme;
    std::string host;
    std::multimap<std::string, std::string> query;
};

std::optional<ParsedLink> parseLink(const std::string& text)
{
    const QUrl url(QString::fromStdString(text), QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty()) {
        return std::nullopt;
    }
    // The scheme and the host compare exactly as written: QUrl lower-cases both, so they are
    // taken from the text itself ("VOXLET:" and "//SignIn" lead nowhere).
    const auto colon = text.find(':');
    if (colon == std::string::npos) {
        return std::nullopt;
    }
    std::string host;
    if (text.compare(colon, 3, "://") == 0) {
        const auto start = colon + 3;
        host = text.substr(start, text.find_first_of("/?#", start) - start);
    }
    if (host != url.host().toStdString()) {
        // Capitals, a port or user information: no host of ours.
        host.clear();
    }
    ParsedLink link { text.substr(0, colon), host, {} };
    for (const auto& [name, value] : QUrlQuery(url).queryItems(QUrl::FullyDecoded)) {
        link.query.emplace(name.toStdString(), value.toStdString());
    }
    return link;
}

bool hasNonEmpty(const ParsedLink& link, const std::string& name)
{
    const auto [begin, end] = link.query.equal_range(name);
    for (auto item = begin; item != end; ++item) {
        if (!item->second.empty()) {
            return true;
        }
    }
    return false;
}

} // namespace

std::optional<std::string> DeepLinkRoute::isAuthCallback(const std::optional<std::string>& url)
{
    if (!url) {
        return std::nullopt;
    }
    const auto link = parseLink(*url);
    if (!link || link->scheme != "voxlet" || link->host != "auth-callback") {
        return std::nullopt;
    }
    if (!hasNonEmpty(*link, "code") && !hasNonEmpty(*link, "error")) {
        return std::nullopt;
    }
    return url;
}

DeepLinkRoute::Value DeepLinkRoute::parse(const std::string& url)
{
    if (const auto callback = isAuthCallback(url)) {
        return AuthCallback { *callback };
    }
    const auto link = parseLink(url);
    if (link && link->scheme == "voxlet" && link->host == "signin") {
        // Only the first "th" item counts: an empty one is no token, whatever follows it.
        const auto first = link->query.find("th");
        if (first != link->query.end() && !first->second.empty()) {
            const auto state = link->query.find("state");
            return Handoff { first->second,
                state != link->query.end() && !state->second.empty() ? std::optional(state->second) : std::nullopt };
        }
    }
    return Ignore {};
}

std::string DeepLinkRoute::handoffStatusWord(const std::exception_ptr& error)
{
    using Kind = AccountKit::SupabaseAuthError::Kind;
    try {
        if (error) {
            std::rethrow_exception(error);
        }
    } catch (const AccountKit::SupabaseAuthError& authError) {
        switch (authError.kind()) {
        case Kind::wrongCredentials:
        case Kind::sessionExpired:
            return "rejected";
        case Kind::alreadyRegistered:
        case Kind::weakPassword:
            return "fail";
        case Kind::emailNotConfirmed:
            return "not-confirmed";
        case Kind::network:
            return "network";
        case Kind::rateLimited:
            return "rate-limited";
        case Kind::notSignedIn:
            return "not-signed-in";
        case Kind::server:
            return "server";
        }
    } catch (...) {
        // Any other failure is told as "fail".
    }
    return "fail";
}

} // namespace CorvelleApp

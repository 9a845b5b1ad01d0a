#include "CorvelleApp/DeepLinkRoute.h"

#include <map>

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
    // The scheme compares exactly as written (QUrl lower-cases it).
    ParsedLink link { text.substr(0, text.find(':')), url.host().toStdString(), {} };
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
        const auto [begin, end] = link->query.equal_range("th");
        for (auto item = begin; item != end; ++item) {
            if (!item->second.empty()) {
                return Handoff { item->second };
            }
        }
    }
    return Ignore {};
}

} // namespace CorvelleApp

#include <Support/Url.h>

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstring>

namespace Support {

namespace {

bool isAsciiLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool isAsciiDigit(char c)
{
    return c >= '0' && c <= '9';
}
bool isHexDigit(char c)
{
    return isAsciiDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}
char asciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string asciiLowercased(std::string_view text)
{
    std::string result(text);
    for (char& c : result) {
        c = asciiLower(c);
    }
    return result;
}

bool isUnreserved(char c)
{
    return isAsciiLetter(c) || isAsciiDigit(c) || c == '-' || c == '.' || c == '_' || c == '~';
}

bool isAllowed(char c, PercentEncoding allowed)
{
    if (isUnreserved(c)) {
        return true;
    }
    auto among = [c](const char* set) { return std::strchr(set, c) != nullptr && c != '\0'; };
    switch (allowed) {
    case PercentEncoding::unreserved:
        return false;
    case PercentEncoding::queryItem:
        return among("!$'()*,;:@/?");
    case PercentEncoding::queryAllowed:
        return among("!$&'()*+,;=:@/?");
    case PercentEncoding::path:
        return among("!$&'()*+,;=:@/");
    }
    return false;
}

int hexValue(char c)
{
    if (isAsciiDigit(c)) {
        return c - '0';
    }
    return asciiLower(c) - 'a' + 10;
}

// Characters that may stand in an address as written: printable ASCII without the ones RFC
// 3986 never allows, and only well-formed %-escapes.
bool isWellFormedUriText(std::string_view text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c <= 0x20 || c >= 0x7F || std::strchr("\"<>\\^`{|}", static_cast<char>(c)) != nullptr) {
            return false;
        }
        if (c == '%' && (i + 2 >= text.size() || !isHexDigit(text[i + 1]) || !isHexDigit(text[i + 2]))) {
            return false;
        }
    }
    return true;
}

bool isValidScheme(std::string_view scheme)
{
    if (scheme.empty() || !isAsciiLetter(scheme.front())) {
        return false;
    }
    for (char c : scheme) {
        if (!isAsciiLetter(c) && !isAsciiDigit(c) && c != '+' && c != '-' && c != '.') {
            return false;
        }
    }
    return true;
}

bool isValidRegisteredName(std::string_view host)
{
    for (char c : host) {
        if (!isAsciiLetter(c) && !isAsciiDigit(c) && c != '-' && c != '.' && c != '_' && c != '~') {
            return false;
        }
    }
    return true;
}

bool isValidIpv6(std::string_view text)
{
    in6_addr address {};
    return inet_pton(AF_INET6, std::string(text).c_str(), &address) == 1;
}

bool needsHost(std::string_view scheme)
{
    return scheme == "http" || scheme == "https" || scheme == "ws" || scheme == "wss";
}

} // namespace

std::string percentEncode(std::string_view text, PercentEncoding allowed)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string result;
    result.reserve(text.size());
    for (char c : text) {
        if (isAllowed(c, allowed)) {
            result += c;
        } else {
            const auto byte = static_cast<unsigned char>(c);
            result += '%';
            result += digits[byte >> 4];
            result += digits[byte & 0x0F];
        }
    }
    return result;
}

std::string percentDecode(std::string_view text)
{
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && isHexDigit(text[i + 1]) && isHexDigit(text[i + 2])) {
            result += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else {
            result += text[i];
        }
    }
    return result;
}

std::string formUrlEncoded(const std::vector<std::pair<std::string, std::string>>& fields)
{
    std::string body;
    for (const auto& [name, value] : fields) {
        if (!body.empty()) {
            body += '&';
        }
        body += percentEncode(name, PercentEncoding::unreserved);
        body += '=';
        body += percentEncode(value, PercentEncoding::unreserved);
    }
    return body;
}

std::optional<Url> Url::parse(std::string_view text)
{
    if (!isWellFormedUriText(text)) {
        return std::nullopt;
    }
    const auto colon = text.find(':');
    if (colon == std::string_view::npos || !isValidScheme(text.substr(0, colon))) {
        return std::nullopt;
    }
    Url url;
    url.scheme_ = asciiLowercased(text.substr(0, colon));
    std::string_view rest = text.substr(colon + 1);

    if (const auto hash = rest.find('#'); hash != std::string_view::npos) {
        url.fragment_ = std::string(rest.substr(hash + 1));
        rest = rest.substr(0, hash);
    }
    if (const auto question = rest.find('?'); question != std::string_view::npos) {
        url.query_ = std::string(rest.substr(question + 1));
        rest = rest.substr(0, question);
    }

    if (rest.starts_with("//")) {
        url.hasAuthority_ = true;
        rest.remove_prefix(2);
        const auto slash = rest.find('/');
        std::string_view authority = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
        if (authority.find('@') != std::string_view::npos) {
            return std::nullopt;
        }
        std::string_view portText;
        if (authority.starts_with('[')) {
            const auto close = authority.find(']');
            if (close == std::string_view::npos || !isValidIpv6(authority.substr(1, close - 1))) {
                return std::nullopt;
            }
            url.host_ = asciiLowercased(authority.substr(1, close - 1));
            std::string_view after = authority.substr(close + 1);
            if (!after.empty()) {
                if (after.front() != ':') {
                    return std::nullopt;
                }
                portText = after.substr(1);
            }
        } else {
            const auto portColon = authority.find(':');
            std::string_view host = authority.substr(0, portColon);
            if (!isValidRegisteredName(host)) {
                return std::nullopt;
            }
            url.host_ = asciiLowercased(host);
            if (portColon != std::string_view::npos) {
                portText = authority.substr(portColon + 1);
            }
        }
        if (!portText.empty()) {
            unsigned long port = 0;
            for (char c : portText) {
                if (!isAsciiDigit(c) || portText.size() > 5) {
                    return std::nullopt;
                }
                port = port * 10 + static_cast<unsigned long>(c - '0');
            }
            if (port > 65535) {
                return std::nullopt;
            }
            url.port_ = static_cast<std::uint16_t>(port);
        }
    }
    if (needsHost(url.scheme_) && url.host_.empty()) {
        return std::nullopt;
    }
    url.path_ = std::string(rest);
    return url;
}

std::optional<std::uint16_t> Url::effectivePort() const
{
    if (port_) {
        return port_;
    }
    if (scheme_ == "http" || scheme_ == "ws") {
        return 80;
    }
    if (scheme_ == "https" || scheme_ == "wss") {
        return 443;
    }
    return std::nullopt;
}

std::vector<QueryItem> Url::queryItems() const
{
    std::vector<QueryItem> items;
    if (!query_) {
        return items;
    }
    std::string_view query = *query_;
    while (!query.empty()) {
        const auto amp = query.find('&');
        const std::string_view piece = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
        if (piece.empty()) {
            continue;
        }
        const auto equals = piece.find('=');
        if (equals == std::string_view::npos) {
            items.push_back({ percentDecode(piece), std::nullopt });
        } else {
            items.push_back({ percentDecode(piece.substr(0, equals)), percentDecode(piece.substr(equals + 1)) });
        }
    }
    return items;
}

std::optional<std::string> Url::queryValue(std::string_view name) const
{
    for (auto& item : queryItems()) {
        if (item.name == name) {
            return std::move(item.value);
        }
    }
    return std::nullopt;
}

Url Url::appendingPathComponent(std::string_view component) const
{
    while (component.starts_with('/')) {
        component.remove_prefix(1);
    }
    Url url = *this;
    if (component.empty()) {
        return url;
    }
    if (!url.path_.ends_with('/')) {
        url.path_ += '/';
    }
    url.path_ += percentEncode(component, PercentEncoding::path);
    return url;
}

Url Url::withQueryItems(const std::vector<QueryItem>& items) const
{
    if (items.empty()) {
        return withPercentEncodedQuery(std::nullopt);
    }
    std::string query;
    for (const auto& item : items) {
        if (!query.empty()) {
            query += '&';
        }
        query += percentEncode(item.name, PercentEncoding::queryItem);
        if (item.value) {
            query += '=';
            query += percentEncode(*item.value, PercentEncoding::queryItem);
        }
    }
    return withPercentEncodedQuery(std::move(query));
}

Url Url::withPercentEncodedQuery(std::optional<std::string> query) const
{
    Url url = *this;
    url.query_ = std::move(query);
    return url;
}

std::string Url::string() const
{
    if (empty()) {
        return {};
    }
    std::string text = scheme_ + ":";
    if (hasAuthority_) {
        text += "//";
        const bool bracketed = host_.find(':') != std::string::npos;
        if (bracketed) {
            text += '[';
        }
        text += host_;
        if (bracketed) {
            text += ']';
        }
        if (port_) {
            text += ':';
            text += std::to_string(*port_);
        }
    }
    text += path_;
    if (query_) {
        text += '?';
        text += *query_;
    }
    if (fragment_) {
        text += '#';
        text += *fragment_;
    }
    return text;
}

std::string Url::requestTarget() const
{
    std::string target = path_.empty() ? "/" : path_;
    if (query_) {
        target += '?';
        target += *query_;
    }
    return target;
}

bool Url::isSecureOrLoopback() const
{
    if (scheme_ == "https" || scheme_ == "wss") {
        return true;
    }
    return (scheme_ == "http" || scheme_ == "ws") && isLoopbackHost(host_);
}

bool isLoopbackHost(std::string_view host)
{
    const std::string lowered = asciiLowercased(host);
    if (lowered == "localhost") {
        return true;
    }
    in_addr v4 {};
    if (inet_pton(AF_INET, lowered.c_str(), &v4) == 1) {
        return (ntohl(v4.s_addr) >> 24) == 127;
    }
    in6_addr v6 {};
    if (inet_pton(AF_INET6, lowered.c_str(), &v6) == 1) {
        if (IN6_IS_ADDR_LOOPBACK(&v6)) {
            return true;
        }
        return IN6_IS_ADDR_V4MAPPED(&v6) && v6.s6_addr[12] == 127;
    }
    return false;
}

} // namespace Support

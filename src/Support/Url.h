#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Support {

// One name=value pair of a query, in decoded form. A value of none is a bare name ("?flag").
struct QueryItem {
    std::string name;
    std::optional<std::string> value;

    bool operator==(const QueryItem&) const = default;
};

// Which characters percent-encoding leaves as they are; every other byte of the UTF-8 text
// becomes %XX with upper-case hexadecimal digits.
enum class PercentEncoding {
    // Only the RFC 3986 unreserved characters: A-Z a-z 0-9 - . _ ~ (form values, path
    // segments that must stay one segment).
    unreserved,
    // A name or value inside a query item: the unreserved characters and ! $ ' ( ) * , ; : @ / ?
    // so that "&", "=", "+", "#", "%" and spaces are always encoded ("+" as %2B, a space as
    // %20) while an address in a value stays readable.
    queryItem,
    // Any character allowed in a query (the unreserved ones, ! $ & ' ( ) * + , ; = : @ / ?),
    // for a text that is appended to a query as it stands.
    queryAllowed,
    // A path: the unreserved characters and ! $ & ' ( ) * + , ; = : @ /.
    path,
};

std::string percentEncode(std::string_view text, PercentEncoding allowed);
// Decodes %XX escapes; a "%" that does not start a valid escape is kept as it is. "+" stays "+".
std::string percentDecode(std::string_view text);

// An application/x-www-form-urlencoded body: name=value pairs joined by "&", names and values
// encoded with PercentEncoding::unreserved (a space is %20, "+" is %2B, "/" is %2F).
std::string formUrlEncoded(const std::vector<std::pair<std::string, std::string>>& fields);

// An absolute address: scheme, an optional authority (host and port) and a path, query and
// fragment kept in their percent-encoded form. Scheme and host are held in lower case; an IPv6
// host is held without its brackets. Addresses with user information ("user@host") are not
// accepted. A default-constructed Url is empty and is not a valid address.
class Url {
public:
    Url() = default;

    // Reads an absolute address. Gives no value for a relative reference, a missing host on
    // http, https, ws or wss, user information, a bad port, spaces, control or non-ASCII
    // characters, or a malformed %-escape.
    static std::optional<Url> parse(std::string_view text);

    bool empty() const { return scheme_.empty(); }
    const std::string& scheme() const { return scheme_; }
    bool hasAuthority() const { return hasAuthority_; }
    const std::string& host() const { return host_; }
    std::optional<std::uint16_t> port() const { return port_; }
    // The given port, else 80 for http and ws, 443 for https and wss; none for other schemes.
    std::optional<std::uint16_t> effectivePort() const;
    const std::string& percentEncodedPath() const { return path_; }
    std::string path() const { return percentDecode(path_); }
    const std::optional<std::string>& percentEncodedQuery() const { return query_; }
    const std::optional<std::string>& percentEncodedFragment() const { return fragment_; }

    // The query split at "&" and at the first "=" of each piece, decoded; empty pieces are
    // skipped. No query gives no items.
    std::vector<QueryItem> queryItems() const;
    // The value of the first item of that name; none when there is no such item or it is bare.
    std::optional<std::string> queryValue(std::string_view name) const;

    // This address with `component` appended to the path behind exactly one "/" (inserted when
    // the path does not end in one; leading "/" of the component are dropped). The component is
    // encoded with PercentEncoding::path, so a "/" inside it separates segments.
    Url appendingPathComponent(std::string_view component) const;
    // This address with its query replaced by the items, encoded with
    // PercentEncoding::queryItem, in order; no items removes the query and its "?".
    Url withQueryItems(const std::vector<QueryItem>& items) const;
    // This address with its query replaced by text that is already encoded; none removes it.
    Url withPercentEncodedQuery(std::optional<std::string> query) const;

    std::string string() const;
    // The path (at least "/") and the query, as an HTTP request line names them.
    std::string requestTarget() const;

    // True for https and wss, and for http and ws to a loopback host (127.0.0.0/8, ::1 or
    // "localhost"). Keys and tokens are only ever sent to such addresses.
    bool isSecureOrLoopback() const;

    bool operator==(const Url&) const = default;

private:
    std::string scheme_;
    bool hasAuthority_ = false;
    std::string host_;
    std::optional<std::uint16_t> port_;
    std::string path_;
    std::optional<std::string> query_;
    std::optional<std::string> fragment_;
};

// True when the host text names this machine: "localhost", an IPv4 address in 127.0.0.0/8,
// or the IPv6 loopback address (also in its IPv4-mapped form).
bool isLoopbackHost(std::string_view host);

} // namespace Support

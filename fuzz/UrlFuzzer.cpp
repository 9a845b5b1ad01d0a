// Support::Url: an address that parses writes back as text that parses to the same address;
// query items survive being written and read; percent-encoding gives only the characters its
// mode allows and decodes back to the very bytes encoded.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzCheck.h"
#include "Support/Url.h"

using Support::PercentEncoding;
using Support::QueryItem;
using Support::Url;

namespace {

bool isUnreserved(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.'
        || c == '_' || c == '~';
}

bool allowedAsIs(char c, PercentEncoding mode)
{
    if (isUnreserved(c))
        return true;
    switch (mode) {
    case PercentEncoding::unreserved:
        return false;
    case PercentEncoding::queryItem:
        return std::string_view("!$'()*,;:@/?").find(c) != std::string_view::npos;
    case PercentEncoding::queryAllowed:
        return std::string_view("!$&'()*+,;=:@/?").find(c) != std::string_view::npos;
    case PercentEncoding::path:
        return std::string_view("!$&'()*+,;=:@/").find(c) != std::string_view::npos;
    }
    return false;
}

bool isUpperHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

void checkEncoding(std::string_view text)
{
    for (auto mode : { PercentEncoding::unreserved, PercentEncoding::queryItem, PercentEncoding::queryAllowed,
             PercentEncoding::path }) {
        const auto encoded = Support::percentEncode(text, mode);
        for (std::size_t i = 0; i < encoded.size(); ++i) {
            if (encoded[i] == '%') {
                Fuzz::check(i + 2 < encoded.size() && isUpperHex(encoded[i + 1]) && isUpperHex(encoded[i + 2]),
                    "an escape that is not two upper-case hexadecimal digits");
                i += 2;
            } else {
                Fuzz::check(allowedAsIs(encoded[i], mode), "a character the mode encodes was left as it is");
            }
        }
        Fuzz::check(Support::percentDecode(encoded) == text, "decoding an encoded text does not give it back");
    }
}

void checkAddress(const Url& url)
{
    const auto text = url.string();
    for (char c : text)
        Fuzz::check(static_cast<unsigned char>(c) > 0x20 && static_cast<unsigned char>(c) < 0x7F,
            "an address written with a space, control or non-ASCII character");
    const auto again = Url::parse(text);
    Fuzz::check(again.has_value(), "an address does not read back from its own text");
    Fuzz::check(*again == url, "an address reads back from its text as another");
    if (url.hasAuthority())
        Fuzz::check(url.requestTarget().starts_with("/"), "a request target that does not start with /");
    Fuzz::check(!url.empty(), "a parsed address is empty");

    // Items written into the query read back as written, less the bare items without a name
    // (an empty piece is skipped when read).
    const auto items = url.queryItems();
    const auto rewritten = url.withQueryItems(items);
    std::vector<QueryItem> kept;
    for (const auto& item : items) {
        if (!item.name.empty() || item.value)
            kept.push_back(item);
    }
    Fuzz::check(rewritten.queryItems() == kept, "query items written and read back differ");
    const auto reparsed = Url::parse(rewritten.string());
    Fuzz::check(reparsed && *reparsed == rewritten, "an address with rewritten items does not read back");
    // The value of a name is that of its first item; a name met again asks the same question.
    std::set<std::string_view> asked;
    for (const auto& item : kept) {
        if (!asked.insert(item.name).second)
            continue;
        const auto first
            = std::find_if(kept.begin(), kept.end(), [&](const QueryItem& k) { return k.name == item.name; });
        Fuzz::check(rewritten.queryValue(item.name) == first->value, "a name's value is not that of its first item");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Fuzz::Reader input(Fuzz::bytes(data, size));
    const auto component = input.piece(64);
    const auto text = input.rest();

    checkEncoding(text);
    (void)Support::percentDecode(text);
    (void)Support::isLoopbackHost(text);

    if (const auto url = Url::parse(text)) {
        checkAddress(*url);
        (void)url->effectivePort();
        (void)url->isSecureOrLoopback();
        const auto appended = url->appendingPathComponent(component);
        checkAddress(appended);
        auto bare = component;
        while (bare.starts_with('/'))
            bare.remove_prefix(1);
        Fuzz::check(appended.path().ends_with(bare), "the appended component is not at the end of the path");
    }
    return 0;
}

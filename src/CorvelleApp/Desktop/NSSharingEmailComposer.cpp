#include "CorvelleApp/Desktop/NSSharingEmailComposer.h"

#include <algorithm>

#include "Platform/DesktopHandlerLauncher.h"
#include "Support/Text.h"
#include "Support/Url.h"

namespace CorvelleApp {

namespace {

// Every line break (CRLF, a bare LF, a lone CR) as CRLF, the one form RFC 6068 allows.
std::string withCRLF(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            out += "\r\n";
            if (i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
        } else if (text[i] == '\n') {
            out += "\r\n";
        } else {
            out += text[i];
        }
    }
    return out;
}

} // namespace

NSSharingEmailComposer::NSSharingEmailComposer(std::shared_ptr<Platform::DesktopHandlerLauncher> launcher)
    : launcher_(std::move(launcher))
{
}

ComposeResult NSSharingEmailComposer::compose(const EmailDraft& draft, const std::optional<std::string>& selfEmail)
{
    const std::string uri = mailtoURI(recipients(draft.to, selfEmail), draft.subject, draft.body);
    if (launcher_->run("xdg-email", { uri }).succeeded()) {
        return std::nullopt;
    }
    if (launcher_->run("xdg-open", { uri }).succeeded()) {
        return std::nullopt;
    }
    return ActionError { ActionError::Kind::noMailClient, {} };
}

std::vector<std::string> NSSharingEmailComposer::recipients(
    const std::vector<std::string>& to, const std::optional<std::string>& selfEmail)
{
    std::vector<std::string> out;
    for (const auto& entry : to) {
        const std::string address = entry == "me" ? selfEmail.value_or("") : entry;
        if (!address.empty() && isPlainAddress(address)) {
            out.push_back(address);
        }
    }
    return out;
}

bool NSSharingEmailComposer::isPlainAddress(std::string_view address)
{
    if (address.empty() || address.front() == '-' || std::count(address.begin(), address.end(), '@') != 1) {
        return false;
    }
    if (address.find_first_of("?&#%,") != std::string_view::npos) {
        return false;
    }
    for (const char32_t codePoint : Support::Text::codePoints(address)) {
        if (codePoint < 0x20 || (codePoint >= 0x7F && codePoint <= 0x9F) || codePoint == 0xFFFD
            || Support::Text::isWhitespace(codePoint, Support::Text::WhitespaceSet::whitespaceAndNewlines)) {
            return false;
        }
    }
    return true;
}

std::string NSSharingEmailComposer::mailtoURI(
    const std::vector<std::string>& recipients, const std::string& subject, const std::string& body)
{
    std::string uri = "mailto:";
    for (std::size_t i = 0; i < recipients.size(); ++i) {
        if (i > 0) {
            uri += ',';
        }
        uri += Support::percentEncode(recipients[i], Support::PercentEncoding::path);
    }
    uri += "?subject=" + Support::percentEncode(withCRLF(subject), Support::PercentEncoding::queryItem);
    uri += "&body=" + Support::percentEncode(withCRLF(body), Support::PercentEncoding::queryItem);
    return uri;
}

} // namespace CorvelleApp

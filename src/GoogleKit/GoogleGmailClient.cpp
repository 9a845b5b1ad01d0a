#include "GoogleKit/GoogleGmailClient.h"

#include <nlohmann/json.hpp>

#include "GoogleKit/GoogleAuthError.h"
#include "Support/Base64.h"
#include "Support/Json.h"
#include "Support/Text.h"

namespace GoogleKit {

namespace {

bool isSpace(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && isSpace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

bool isControl(unsigned char c)
{
    return c < 32 || c == 127;
}

Support::Url sendAddress(const Support::Url& base)
{
    auto text = base.string();
    while (text.ends_with('/'))
        text.pop_back();
    return *Support::Url::parse(text + "/gmail/v1/users/me/messages/send");
}

} // namespace

const std::set<std::int64_t>& GoogleGmailClient::transientStatuses()
{
    static const std::set<std::int64_t> statuses { 429, 503 };
    return statuses;
}

GoogleGmailClient::GoogleGmailClient(GoogleRetryingTransport::TokenSource validAccessToken,
    GoogleRetryingTransport::TokenSource forceRefreshedToken, Support::HttpTransport transport,
    std::shared_ptr<Support::Sleeper> sleeper, Support::Url base)
    : retrying_(std::move(validAccessToken), std::move(forceRefreshedToken), std::move(transport), std::move(sleeper),
        transientStatuses())
    , sendURL_(sendAddress(base))
{
}

GoogleGmailClient::GoogleGmailClient(std::shared_ptr<GoogleOAuthService> service, Support::HttpTransport transport,
    Support::Url base, std::shared_ptr<Support::Sleeper> sleeper)
    : retrying_(std::move(service), std::move(transport), transientStatuses(), std::move(sleeper))
    , sendURL_(sendAddress(base))
{
}

std::string GoogleGmailClient::send(const std::vector<std::string>& recipients, const std::string& subject,
    const std::string& body, std::stop_token stop) const
{
    const auto message = MIMEMessage::build(recipients, subject, body);
    const nlohmann::json request = { { "raw", Support::Base64URL::encode(message) } };
    return requireReplyID(retrying_.postJSON(sendURL_, request.dump(), stop));
}

namespace MIMEMessage {

bool containsControlCharacters(std::string_view text)
{
    for (const unsigned char c : text)
        if (isControl(c))
            return true;
    return false;
}

std::string sanitizedHeaderText(std::string_view text)
{
    std::string result(text);
    for (auto& c : result)
        if (isControl(static_cast<unsigned char>(c)))
            c = ' ';
    return result;
}

std::string encodedHeaderValue(std::string_view text, bool force)
{
    const auto characters = Support::Text::graphemes(text);
    bool ascii = true;
    for (const auto& character : characters)
        if (!(character == "\r\n" || (character.size() == 1 && static_cast<unsigned char>(character[0]) < 128)))
            ascii = false;
    if (!force && ascii)
        return std::string(text);

    std::vector<std::string> chunks;
    std::string current;
    for (const auto& character : characters) {
        if (!current.empty() && current.size() + character.size() >= 43)
            chunks.push_back(std::exchange(current, {}));
        current += character;
    }
    if (!current.empty())
        chunks.push_back(current);
    std::string value;
    for (const auto& chunk : chunks) {
        if (!value.empty())
            value += "\r\n ";
        value += "=?UTF-8?B?" + Support::base64Encode(chunk) + "?=";
    }
    return value;
}

std::string wrapLines(std::string_view text)
{
    std::string result;
    for (std::size_t start = 0; start < text.size(); start += 76) {
        if (start > 0)
            result += "\r\n";
        result += text.substr(start, 76);
    }
    return result;
}

std::string build(const std::vector<std::string>& recipients, const std::string& subject, const std::string& body)
{
    std::string to;
    for (const auto& recipient : recipients) {
        const auto address = trimmed(recipient);
        if (address.empty() || containsControlCharacters(address))
            continue;
        if (!to.empty())
            to += ", ";
        to += address;
    }
    const auto subjectValue = encodedHeaderValue(sanitizedHeaderText(subject), containsControlCharacters(subject));
    const std::string lines[]
        = { "To: " + to, "Subject: " + subjectValue, "MIME-Version: 1.0", "Content-Type: text/plain; charset=utf-8",
              "Content-Transfer-Encoding: base64", "", wrapLines(Support::base64Encode(body)) };
    std::string message;
    for (const auto& line : lines) {
        if (&line != &lines[0])
            message += "\r\n";
        message += line;
    }
    return message;
}

} // namespace MIMEMessage

} // namespace GoogleKit

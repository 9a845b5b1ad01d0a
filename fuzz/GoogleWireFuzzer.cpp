// What Google and the browser send the program: the loopback listener's request line, the token
// endpoint's reply, an ID token, the stored connection, a calendar create reply, a People page
// and a message's text. No decoder crashes; a decoded connection survives its blob; a callback
// outcome that the listener hands over carries the expected state; a built message never has a
// header line broken by the subject or a recipient. The People page, read field by field as the
// parser meets it, gives what a decode of the whole parsed document gives, or fails where it
// fails.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "FuzzCheck.h"
#include "GoogleKit/GoogleAuthError.h"
#include "GoogleKit/GoogleCalendarClient.h"
#include "GoogleKit/GoogleConnection.h"
#include "GoogleKit/GoogleContactsClient.h"
#include "GoogleKit/GoogleGmailClient.h"
#include "GoogleKit/GoogleOAuthService.h"
#include "GoogleKit/LoopbackCallbackParse.h"
#include "Support/Json.h"

namespace {

using Support::Json::json;

const json* optionalArray(const json& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return nullptr;
    if (!it->is_array())
        throw Support::Json::DecodeError(std::string(key) + " is not an array");
    return &*it;
}

const json& requireObject(const json& value)
{
    if (!value.is_object())
        throw Support::Json::DecodeError("not an object");
    return value;
}

// A People page from the parsed document: none where the page reader must fail.
std::optional<GoogleKit::GoogleContactsClient::Page> pageFromDocument(const std::string& body)
{
    const auto object = Support::Json::parse(body);
    if (!object || !object->is_object())
        return std::nullopt;
    try {
        using Support::Json::optional;
        GoogleKit::GoogleContactsClient::Page page;
        page.nextPageToken = optional<std::string>(*object, "nextPageToken");
        if (const auto* connections = optionalArray(*object, "connections")) {
            for (const auto& element : *connections) {
                const auto& person = requireObject(element);
                GoogleKit::GoogleContact contact;
                if (const auto* addresses = optionalArray(person, "emailAddresses"))
                    for (const auto& address : *addresses)
                        if (auto value = optional<std::string>(requireObject(address), "value");
                            value && !value->empty())
                            contact.emails.push_back(*value);
                if (const auto* names = optionalArray(person, "names")) {
                    for (const auto& entry : *names)
                        optional<std::string>(requireObject(entry), "displayName");
                    if (!names->empty())
                        contact.name = optional<std::string>(names->front(), "displayName");
                }
                if (!contact.emails.empty())
                    page.contacts.push_back(std::move(contact));
            }
        }
        return page;
    } catch (const Support::Json::DecodeError&) {
        return std::nullopt;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string input(Fuzz::bytes(data, size));

    const auto outcome = GoogleKit::LoopbackCallbackParse::parse(input);
    const auto reply = GoogleKit::LoopbackReplies::respond(outcome, "expected-state");
    if (reply.delivered)
        Fuzz::check(reply.delivered->state == "expected-state", "an outcome delivered with another state");
    try {
        GoogleKit::LoopbackCallbackParse::requireCode(outcome, "expected-state");
    } catch (const GoogleKit::GoogleAuthError&) {
    }

    GoogleKit::decodeGoogleTokenResponse(input);
    GoogleKit::GoogleOAuthService::emailFromIDToken(input);

    if (const auto connection = GoogleKit::decodeConnection(input))
        Fuzz::check(GoogleKit::decodeConnection(GoogleKit::encodeConnection(*connection)) == connection,
            "a connection that does not survive its blob");

    try {
        GoogleKit::GoogleCalendarClient::meetLink(input, 200);
    } catch (const GoogleKit::GoogleAuthError&) {
    }
    {
        const auto expected = pageFromDocument(input);
        try {
            const auto page = GoogleKit::GoogleContactsClient::decodePage(input, 200);
            for (const auto& contact : page.contacts)
                Fuzz::check(!contact.emails.empty(), "a contact without an address");
            Fuzz::check(expected.has_value(), "a People page read where the document is none");
            Fuzz::check(page.contacts == expected->contacts && page.nextPageToken == expected->nextPageToken,
                "a People page read otherwise than the document gives it");
        } catch (const GoogleKit::GoogleAuthError&) {
            Fuzz::check(!expected.has_value(), "a People page refused that the document gives");
        }
    }

    const auto split = input.find('|');
    const auto subject = input.substr(0, split);
    const auto recipient = split == std::string::npos ? std::string() : input.substr(split + 1);
    const auto message = GoogleKit::MIMEMessage::build({ recipient }, subject, input);
    const auto head = message.substr(0, message.find("\r\n\r\n"));
    std::size_t lines = 1;
    for (std::size_t i = 0; i < head.size(); ++i) {
        Fuzz::check(head[i] != '\n' || (i > 0 && head[i - 1] == '\r'), "a bare line feed in the head");
        if (head[i] == '\n' && i + 1 < head.size() && head[i + 1] != ' ')
            ++lines;
    }
    Fuzz::check(lines == 5, "a head of other than five header lines");
    return 0;
}

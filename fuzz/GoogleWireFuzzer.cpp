// What Google and the browser send the program: the loopback listener's request line, the token
// endpoint's reply, an ID token, the stored connection, a calendar create reply, a People page
// and a message's text. No decoder crashes; a decoded connection survives its blob; a callback
// outcome that the listener hands over carries the expected state; a built message never has a
// header line broken by the subject or a recipient.

#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzCheck.h"
#include "GoogleKit/GoogleAuthError.h"
#include "GoogleKit/GoogleCalendarClient.h"
#include "GoogleKit/GoogleConnection.h"
#include "GoogleKit/GoogleContactsClient.h"
#include "GoogleKit/GoogleGmailClient.h"
#include "GoogleKit/GoogleOAuthService.h"
#include "GoogleKit/LoopbackCallbackParse.h"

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
    try {
        for (const auto& contact : GoogleKit::GoogleContactsClient::decodePage(input, 200).contacts)
            Fuzz::check(!contact.emails.empty(), "a contact without an address");
    } catch (const GoogleKit::GoogleAuthError&) {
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

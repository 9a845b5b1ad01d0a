#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "GoogleKit/GoogleRetryingTransport.h"
#include "Support/Url.h"

namespace GoogleKit {

// A plain-text e-mail from the connected user's own Gmail account (a call's recap). Only sending.
class GoogleGmailClient {
public:
    // Only 429 and 503 are waited out when sending mail.
    static const std::set<std::int64_t>& transientStatuses();

    // `base` is the Gmail API's address (the path /gmail/v1/users/me/messages/send follows it).
    GoogleGmailClient(GoogleRetryingTransport::TokenSource validAccessToken,
        GoogleRetryingTransport::TokenSource forceRefreshedToken, Support::HttpTransport transport,
        std::shared_ptr<Support::Sleeper> sleeper, Support::Url base);
    GoogleGmailClient(std::shared_ptr<GoogleOAuthService> service, Support::HttpTransport transport, Support::Url base,
        std::shared_ptr<Support::Sleeper> sleeper = {});

    // The sent message's id (never empty).
    std::string send(const std::vector<std::string>& recipients, const std::string& subject, const std::string& body,
        std::stop_token stop = {}) const;

    const Support::Url& sendURL() const { return sendURL_; }

private:
    GoogleRetryingTransport retrying_;
    Support::Url sendURL_;
};

namespace MIMEMessage {
// The message: To, Subject (RFC 2047 words when needed), MIME-Version, Content-Type,
// Content-Transfer-Encoding, an empty line and the body in base64 lines of 76, joined by CRLF.
std::string build(const std::vector<std::string>& recipients, const std::string& subject, const std::string& body);
// Whether the text holds a scalar below 32 or 127.
bool containsControlCharacters(std::string_view text);
// Every control scalar replaced by one space.
std::string sanitizedHeaderText(std::string_view text);
// The text as it is when it is ASCII and nothing forces encoding; else encoded words of at most
// 42 bytes of UTF-8, never splitting a character, folded with CRLF and a space.
std::string encodedHeaderValue(std::string_view text, bool force);
// Pieces of 76 characters joined by CRLF.
std::string wrapLines(std::string_view text);
} // namespace MIMEMessage

} // namespace GoogleKit

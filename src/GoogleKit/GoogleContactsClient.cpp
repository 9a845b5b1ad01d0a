#include "GoogleKit/GoogleContactsClient.h"

#include "GoogleKit/GoogleAuthError.h"
#include "Support/Json.h"
#include "Support/Text.h"

namespace GoogleKit {

namespace {

using Support::Json::json;

// An optional array under `key`; throws DecodeError for another type.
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

void appendUnseen(
    std::vector<GoogleContact>& result, std::unordered_set<std::string>& seen, const std::vector<GoogleContact>& page)
{
    for (const auto& contact : page) {
        GoogleContact kept { contact.name, {} };
        for (const auto& email : contact.emails)
            if (seen.insert(Support::Text::lowercased(email)).second)
                kept.emails.push_back(email);
        if (!kept.emails.empty())
            result.push_back(std::move(kept));
    }
}

} // namespace

GoogleContactsClient::GoogleContactsClient(GoogleRetryingTransport::TokenSource validAccessToken,
    GoogleRetryingTransport::TokenSource forceRefreshedToken, Support::HttpTransport transport,
    std::shared_ptr<Support::Sleeper> sleeper, Support::Url base)
    : retrying_(std::move(validAccessToken), std::move(forceRefreshedToken), std::move(transport), std::move(sleeper),
        GoogleRetryingTransport::defaultTransientStatuses())
    , base_(std::move(base))
{
}

GoogleContactsClient::GoogleContactsClient(std::shared_ptr<GoogleOAuthService> service,
    Support::HttpTransport transport, Support::Url base, std::shared_ptr<Support::Sleeper> sleeper)
    : retrying_(std::move(service), std::move(transport), GoogleRetryingTransport::defaultTransientStatuses(),
        std::move(sleeper))
    , base_(std::move(base))
{
}

Support::Url GoogleContactsClient::connectionsURL(
    std::int64_t pageSize, const std::optional<std::string>& pageToken) const
{
    auto text = base_.string();
    while (text.ends_with('/'))
        text.pop_back();
    text += "/v1/people/me/connections?personFields=names,emailAddresses&pageSize=" + std::to_string(pageSize);
    if (pageToken)
        text += "&pageToken=" + Support::percentEncode(*pageToken, Support::PercentEncoding::queryItem);
    return *Support::Url::parse(text);
}

GoogleContactsClient::Page GoogleContactsClient::decodePage(const std::string& body, std::int64_t status)
{
    const auto object = Support::Json::parse(body);
    if (!object || !object->is_object())
        throw GoogleAuthError::server(status);
    try {
        using Support::Json::optional;
        Page page;
        page.nextPageToken = optional<std::string>(*object, "nextPageToken");
        if (const auto* connections = optionalArray(*object, "connections")) {
            for (const auto& element : *connections) {
                const auto& person = requireObject(element);
                GoogleContact contact;
                if (const auto* addresses = optionalArray(person, "emailAddresses"))
                    for (const auto& address : *addresses)
                        if (auto value = optional<std::string>(requireObject(address), "value");
                            value && !value->empty())
                            contact.emails.push_back(*value);
                std::optional<std::string> name;
                if (const auto* names = optionalArray(person, "names")) {
                    for (const auto& entry : *names)
                        optional<std::string>(requireObject(entry), "displayName");
                    if (!names->empty())
                        name = optional<std::string>(names->front(), "displayName");
                }
                if (contact.emails.empty())
                    continue;
                contact.name = std::move(name);
                page.contacts.push_back(std::move(contact));
            }
        }
        return page;
    } catch (const Support::Json::DecodeError&) {
        throw GoogleAuthError::server(status);
    }
}

GoogleContactsClient::Page GoogleContactsClient::fetchPage(
    std::int64_t pageSize, const std::optional<std::string>& pageToken, std::stop_token stop) const
{
    const auto url = connectionsURL(pageSize, pageToken);
    const auto reply = retrying_.send([&](const std::string& token) { return googleRequest("GET", url, token); }, stop);
    if (reply.status < 200 || reply.status > 299)
        throw GoogleAuthError::server(reply.status);
    return decodePage(reply.body, reply.status);
}

namespace ContactDedup {

std::vector<GoogleContact> merge(const std::vector<GoogleContact>& accumulated, const std::vector<GoogleContact>& page)
{
    if (page.empty())
        return accumulated;
    std::unordered_set<std::string> seen;
    for (const auto& contact : accumulated)
        for (const auto& email : contact.emails)
            seen.insert(Support::Text::lowercased(email));
    auto result = accumulated;
    appendUnseen(result, seen, page);
    return result;
}

} // namespace ContactDedup

std::vector<GoogleContact> GoogleContactsPageCache::add(const std::vector<GoogleContact>& page, bool firstPage)
{
    std::vector<GoogleContact> copy;
    add(page, firstPage, [&](const std::vector<GoogleContact>& accumulated) { copy = accumulated; });
    return copy;
}

void GoogleContactsPageCache::add(const std::vector<GoogleContact>& page, bool firstPage,
    const std::function<void(const std::vector<GoogleContact>&)>& read)
{
    std::lock_guard guard(lock_);
    if (firstPage) {
        contacts_.clear();
        seen_.clear();
    }
    appendUnseen(contacts_, seen_, page);
    read(contacts_);
}

void GoogleContactsPageCache::clear()
{
    std::lock_guard guard(lock_);
    contacts_.clear();
    seen_.clear();
}

std::vector<GoogleContact> GoogleContactsPageCache::contacts() const
{
    std::lock_guard guard(lock_);
    return contacts_;
}

} // namespace GoogleKit

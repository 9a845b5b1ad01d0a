#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "GoogleKit/GoogleRetryingTransport.h"
#include "Support/Url.h"

namespace GoogleKit {

struct GoogleContact {
    std::optional<std::string> name;
    std::vector<std::string> emails; // never empty when read from Google
    bool operator==(const GoogleContact&) const = default;
};

// The connected user's Google contacts, a page at a time, each person reduced to a display name
// and e-mail addresses. The caller drives the paging.
class GoogleContactsClient {
public:
    struct Page {
        std::vector<GoogleContact> contacts;
        std::optional<std::string> nextPageToken;
    };

    // `base` is the People API's address (the path /v1/people/me/connections follows it).
    GoogleContactsClient(GoogleRetryingTransport::TokenSource validAccessToken,
        GoogleRetryingTransport::TokenSource forceRefreshedToken, Support::HttpTransport transport,
        std::shared_ptr<Support::Sleeper> sleeper, Support::Url base);
    GoogleContactsClient(std::shared_ptr<GoogleOAuthService> service, Support::HttpTransport transport,
        Support::Url base, std::shared_ptr<Support::Sleeper> sleeper = {});

    Page fetchPage(std::int64_t pageSize, const std::optional<std::string>& pageToken, std::stop_token stop = {}) const;

    // The page's address. The token is encoded as a query item value ("+" as %2B, "&" as %26):
    // left as a query allows, an "&" would add items and Google reads a "+" as a space.
    Support::Url connectionsURL(std::int64_t pageSize, const std::optional<std::string>& pageToken) const;
    // A 2xx reply's body as a page; throws GoogleAuthError `server`(status) when undecodable.
    static Page decodePage(const std::string& body, std::int64_t status);

private:
    GoogleRetryingTransport retrying_;
    Support::Url base_;
};

namespace ContactDedup {
// The accumulated list followed by the page's contacts reduced to their addresses not seen yet
// (compared fully lower-cased), a contact left with none dropped. Addresses keep their spelling.
std::vector<GoogleContact> merge(const std::vector<GoogleContact>& accumulated, const std::vector<GoogleContact>& page);
} // namespace ContactDedup

// The contacts the channel agenda has paged through so far, shared between its calls. Keeps the
// set of lower-cased addresses beside the list, so a page costs its own size, not the list's;
// the list is exactly what `ContactDedup::merge` of the pages gives.
class GoogleContactsPageCache {
public:
    // A page without a token restarts the accumulation; with one it adds to it. Gives the whole
    // accumulated list.
    std::vector<GoogleContact> add(std::vector<GoogleContact> page, bool firstPage);
    // The same, handing the accumulated list to `read` under the lock instead of copying it.
    void add(std::vector<GoogleContact> page, bool firstPage,
        const std::function<void(const std::vector<GoogleContact>&)>& read);
    void clear();
    std::vector<GoogleContact> contacts() const;

private:
    mutable std::mutex lock_;
    std::vector<GoogleContact> contacts_;
    std::unordered_set<std::string> seen_;
};

} // namespace GoogleKit

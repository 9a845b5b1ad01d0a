#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

#include "CorvelleUI/Calls/EmailRecapSendOutcome.h"
#include "CorvelleUI/Channels/Agenda/AgendaServices.h"
#include "CorvelleUI/Settings/GoogleConnectModel.h"
#include "GoogleKit/GoogleCalendarClient.h"
#include "GoogleKit/GoogleContactsClient.h"
#include "GoogleKit/GoogleGmailClient.h"
#include "GoogleKit/GoogleOAuthService.h"
#include "Support/Date.h"
#include "Support/Http.h"

namespace Support {
class Clock;
class Executor;
class MainQueue;
class SecretStore;
} // namespace Support

namespace CorvelleApp {

// The agenda's calendar and contacts, as the channel agenda shares them with the hooks below.
using CorvelleUI::AgendaCalendarEvent;
using CorvelleUI::AgendaContact;

using CorvelleUI::EmailRecapSendOutcome;

// The user's own Google account: the token store and the OAuth service (connect time-out 300 s),
// the Calendar, Contacts and Gmail clients over it with the application's one transport, the
// contacts page cache and the settings page's connection model, and the hooks the settings page,
// the calls page and the channel agenda bind. Without a Google client id in the build there is
// no service and no client: the hooks answer "not connected" (`false`, `failed`, or
// GoogleAuthError `disconnected` from the throwing ones).
//
// The blocking hooks (connect, disconnect, calendar, contacts, mail) run off the UI thread; the
// connected check and the model are UI-thread members.
class GoogleArea : public std::enable_shared_from_this<GoogleArea> {
public:
    static constexpr double connectTimeoutSeconds = 300;
    static constexpr std::int64_t contactsPageSize = 100;

    struct Dependencies {
        // None: the build has no client id (or an address setting is not https).
        std::optional<GoogleKit::GoogleOAuthConfig> config;
        std::optional<GoogleKit::GoogleAPIBases> apiBases;
        // The desktop's keyring and the login name the item is filed under.
        std::shared_ptr<Support::SecretStore> secrets;
        std::string account;
        Support::HttpTransport http;
        // Opens the consent page in the browser; called off the UI thread.
        std::function<void(const Support::Url&)> openInBrowser;
        std::shared_ptr<Support::Executor> executor;
        std::shared_ptr<Support::MainQueue> mainQueue;
        std::shared_ptr<Support::Clock> clock;
    };

    static std::shared_ptr<GoogleArea> create(Dependencies dependencies);
    // The desktop's keyring, and the login name the grant's item is filed under.
    static std::shared_ptr<Support::SecretStore> openKeyring();
    static std::string loginName();

    // The launch's steps: the stored connection is read on the executor with the other keyring
    // reads (after it, the store answers from its copy), then the model is built on the UI thread
    // with its e-mail. `ready` runs on the UI thread once the model exists.
    void launch(std::function<void()> ready = {});

    bool isAvailable() const { return service_ != nullptr; }
    const std::shared_ptr<GoogleKit::GoogleOAuthService>& googleOAuth() const { return service_; }
    // None until `launch` has built it.
    const std::shared_ptr<CorvelleUI::GoogleConnectModel>& connectModel() const { return model_; }
    GoogleKit::GoogleContactsPageCache& contactsCache() { return contacts_; }

    // The hooks.
    CorvelleUI::GoogleConnectOutcome connectGoogle(std::stop_token stop = {});
    // Revokes and forgets the grant, then empties the contacts cache.
    void disconnectGoogle(std::stop_token stop = {});
    // Whether a connection is stored (read through the store's copy; no refresh).
    bool googleConnected() const;
    std::pair<std::string, std::optional<std::string>> createCalendarEvent(
        const AgendaCalendarEvent& event, std::stop_token stop = {});
    void updateCalendarEvent(const std::string& eventID, const AgendaCalendarEvent& event, std::stop_token stop = {});
    void cancelCalendarEvent(const std::string& eventID, std::stop_token stop = {});
    // A page of contacts: without a token the accumulation starts afresh. Gives every contact
    // accumulated since the last first page, one per address, as a list that is never changed
    // once handed out, and the page's next token. The list grows in place while nobody holds the
    // previous one, so a page costs its own size.
    using AgendaContacts = std::shared_ptr<const std::vector<AgendaContact>>;
    std::pair<AgendaContacts, std::optional<std::string>> loadGoogleContacts(
        const std::optional<std::string>& pageToken, std::stop_token stop = {});
    EmailRecapSendOutcome sendGmail(const std::vector<std::string>& recipients, const std::string& subject,
        const std::string& body, std::stop_token stop = {});

private:
    explicit GoogleArea(Dependencies dependencies);

    Dependencies dependencies_;
    std::shared_ptr<GoogleKit::GoogleOAuthService> service_;
    std::optional<GoogleKit::GoogleCalendarClient> calendar_;
    std::optional<GoogleKit::GoogleContactsClient> contactsClient_;
    std::optional<GoogleKit::GoogleGmailClient> gmail_;
    GoogleKit::GoogleContactsPageCache contacts_;
    // The accumulated contacts flattened so far, and how many of the cache's contacts they hold.
    std::mutex flatLock_;
    std::shared_ptr<std::vector<AgendaContact>> flat_ = std::make_shared<std::vector<AgendaContact>>();
    std::size_t flattenedContacts_ = 0;
    std::shared_ptr<CorvelleUI::GoogleConnectModel> model_;
};

} // namespace CorvelleApp

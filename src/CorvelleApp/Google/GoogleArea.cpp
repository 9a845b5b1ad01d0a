#include "CorvelleApp/Google/GoogleArea.h"

#include <pwd.h>
#include <unistd.h>

#include "GoogleKit/GoogleTokenStore.h"
#include "Platform/LibsecretSecretStore.h"
#include "Support/AsyncFlow.h"
#include "Support/Clock.h"
#include "Support/Executor.h"
#include "Support/Log.h"
#include "Support/MainQueue.h"

namespace CorvelleApp {

namespace {

GoogleKit::CalendarEventRequest calendarRequest(const AgendaCalendarEvent& event, bool createMeet)
{
    return { event.title, std::nullopt, event.startsAt, event.durationMinutes, event.timeZone, event.attendeeEmails,
        createMeet, event.requestID };
}

} // namespace

std::shared_ptr<Support::SecretStore> GoogleArea::openKeyring()
{
    return std::make_shared<Platform::LibsecretSecretStore>();
}

std::string GoogleArea::loginName()
{
    if (const auto* entry = ::getpwuid(::geteuid()); entry != nullptr && entry->pw_name != nullptr)
        return entry->pw_name;
    return std::to_string(::geteuid());
}

std::shared_ptr<GoogleArea> GoogleArea::create(Dependencies dependencies)
{
    return std::shared_ptr<GoogleArea>(new GoogleArea(std::move(dependencies)));
}

GoogleArea::GoogleArea(Dependencies dependencies)
    : dependencies_(std::move(dependencies))
{
    if (!dependencies_.config || !dependencies_.apiBases)
        return;
    auto store = std::make_shared<GoogleKit::KeychainGoogleTokenStore>(dependencies_.secrets, dependencies_.account);
    try {
        service_ = std::make_shared<GoogleKit::GoogleOAuthService>(*dependencies_.config,
            GoogleKit::GoogleTokenStore(std::move(store)), dependencies_.openInBrowser, dependencies_.http,
            dependencies_.clock, connectTimeoutSeconds);
    } catch (const std::invalid_argument& error) {
        Support::Log::error("Corvelle google: no Google connection: {}", error.what());
        return;
    }
    calendar_.emplace(service_, dependencies_.http, dependencies_.apiBases->calendar);
    contactsClient_.emplace(service_, dependencies_.http, dependencies_.apiBases->people);
    gmail_.emplace(service_, dependencies_.http, dependencies_.apiBases->gmail);
}

void GoogleArea::launch(std::function<void()> ready)
{
    const auto build = [ready = std::move(ready)](GoogleArea& self, std::optional<std::string> email) {
        const std::weak_ptr<GoogleArea> weak = self.weak_from_this();
        self.model_ = CorvelleUI::GoogleConnectModel::create(
            std::move(email),
            [weak](std::stop_token stop) {
                const auto area = weak.lock();
                return area ? area->connectGoogle(stop) : CorvelleUI::GoogleConnectOutcome::failed();
            },
            Support::weakly(weak, &GoogleArea::disconnectGoogle), self.dependencies_.executor,
            self.dependencies_.mainQueue);
        if (ready)
            ready();
    };
    if (!service_) {
        build(*this, std::nullopt);
        return;
    }
    Support::AsyncFlow(dependencies_.executor, dependencies_.mainQueue)
        .runWeakly(
            weak_from_this(),
            [service = service_](std::stop_token) {
                std::optional<std::string> email;
                if (const auto connection = service->currentConnection())
                    email = connection->email;
                return email;
            },
            build);
}

CorvelleUI::GoogleConnectOutcome GoogleArea::connectGoogle(std::stop_token stop)
{
    if (!service_)
        return CorvelleUI::GoogleConnectOutcome::failed();
    try {
        return CorvelleUI::GoogleConnectOutcome::connected(service_->connect(stop).email);
    } catch (const std::exception&) {
        Support::Log::info("Corvelle google: connect did not complete");
        return CorvelleUI::GoogleConnectOutcome::failed();
    }
}

void GoogleArea::disconnectGoogle(std::stop_token stop)
{
    if (service_)
        service_->disconnect(stop);
    contacts_.clear();
    std::lock_guard guard(flatLock_);
    flat_ = std::make_shared<std::vector<AgendaContact>>();
    flattenedContacts_ = 0;
}

bool GoogleArea::googleConnected() const
{
    return service_ && service_->currentConnection().has_value();
}

std::pair<std::string, std::optional<std::string>> GoogleArea::createCalendarEvent(
    const AgendaCalendarEvent& event, std::stop_token stop)
{
    if (!calendar_)
        throw GoogleKit::GoogleAuthError::disconnected();
    auto created = calendar_->createEvent(calendarRequest(event, true), stop);
    return { std::move(created.eventID), std::move(created.meetLink) };
}

void GoogleArea::updateCalendarEvent(const std::string& eventID, const AgendaCalendarEvent& event, std::stop_token stop)
{
    if (!calendar_)
        throw GoogleKit::GoogleAuthError::disconnected();
    calendar_->updateEvent(eventID, calendarRequest(event, false), stop);
}

void GoogleArea::cancelCalendarEvent(const std::string& eventID, std::stop_token stop)
{
    if (!calendar_)
        throw GoogleKit::GoogleAuthError::disconnected();
    calendar_->deleteEvent(eventID, stop);
}

std::pair<GoogleArea::AgendaContacts, std::optional<std::string>> GoogleArea::loadGoogleContacts(
    const std::optional<std::string>& pageToken, std::stop_token stop)
{
    if (!contactsClient_)
        throw GoogleKit::GoogleAuthError::disconnected();
    auto page = contactsClient_->fetchPage(contactsPageSize, pageToken, stop);
    AgendaContacts answer;
    contacts_.add(std::move(page.contacts), !pageToken.has_value(),
        [&](const std::vector<GoogleKit::GoogleContact>& accumulated) {
            std::lock_guard guard(flatLock_);
            // A list someone still holds is never changed: the next one starts as its copy.
            if (flat_.use_count() > 1)
                flat_ = std::make_shared<std::vector<AgendaContact>>(*flat_);
            // A restart (or a disconnect's emptying) flattens from the beginning.
            if (!pageToken || accumulated.size() < flattenedContacts_) {
                flat_->clear();
                flattenedContacts_ = 0;
            }
            for (auto contact = accumulated.begin() + static_cast<std::ptrdiff_t>(flattenedContacts_);
                 contact != accumulated.end(); ++contact)
                for (const auto& email : contact->emails)
                    flat_->push_back({ contact->name, email });
            flattenedContacts_ = accumulated.size();
            answer = flat_;
        });
    return { std::move(answer), std::move(page.nextPageToken) };
}

EmailRecapSendOutcome GoogleArea::sendGmail(const std::vector<std::string>& recipients, const std::string& subject,
    const std::string& body, std::stop_token stop)
{
    if (!gmail_)
        return EmailRecapSendOutcome::failed;
    try {
        gmail_->send(recipients, subject, body, stop);
        return EmailRecapSendOutcome::sent;
    } catch (const GoogleKit::GoogleAuthError& error) {
        return error.kind() == GoogleKit::GoogleAuthError::Kind::disconnected ? EmailRecapSendOutcome::disconnected
                                                                              : EmailRecapSendOutcome::failed;
    } catch (const std::exception& error) {
        Support::Log::error("Corvelle google: the recap e-mail was not sent: {}", error.what());
        return EmailRecapSendOutcome::failed;
    }
}

} // namespace CorvelleApp

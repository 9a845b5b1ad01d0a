#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Support/Date.h"

namespace CorvelleUI {

// A meeting of the channel agenda, as it asks the calendar to schedule it.
struct AgendaCalendarEvent {
    std::string title;
    Support::Date startsAt;
    std::int64_t durationMinutes = 0;
    // The IANA name of the zone the calendar shows the event in.
    std::string timeZone;
    std::vector<std::string> attendeeEmails;
    // The meeting's id: the video meeting's creation request carries it.
    std::string requestID;

    bool operator==(const AgendaCalendarEvent&) const = default;
};

// One invitee the agenda can offer, known by its lower-cased address.
struct AgendaContact {
    std::optional<std::string> name;
    std::string email;

    std::string id() const;
    bool operator==(const AgendaContact&) const = default;
};

// The user's calendar as the agenda sees it. Each closure blocks (off the UI thread), may be
// stopped through its token, and throws what the calendar's client throws.
struct AgendaCalendarScheduling {
    // The new event's id and its video meeting's join link, when one was attached.
    std::function<std::pair<std::string, std::optional<std::string>>(const AgendaCalendarEvent&, std::stop_token)>
        createEvent;
    std::function<void(const std::string& eventID, const AgendaCalendarEvent&, std::stop_token)> updateEvent;
    std::function<void(const std::string& eventID, std::stop_token)> cancelEvent;
};

// The address book as the agenda pages through it. Blocks and throws as above.
struct AgendaContactsProviding {
    // Every contact accumulated since the last call without a token, as a list never changed
    // once handed out, and the next page's token (none after the last page). No token starts over.
    using Contacts = std::shared_ptr<const std::vector<AgendaContact>>;
    std::function<std::pair<Contacts, std::optional<std::string>>(const std::optional<std::string>& pageToken,
        std::stop_token)>
        loadContacts;
};

namespace ContactSearchFilter {

// The contacts whose e-mail, else whose name, contains the trimmed query regardless of case, in
// their order; nothing for a query under two characters. Pure; any thread.
std::vector<AgendaContact> filter(const std::vector<AgendaContact>& contacts, std::string_view query);

} // namespace ContactSearchFilter

} // namespace CorvelleUI

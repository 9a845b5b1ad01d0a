#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "GoogleKit/GoogleRetryingTransport.h"
#include "Support/Date.h"
#include "Support/Url.h"

namespace GoogleKit {

struct CalendarEventRequest {
    std::string title;
    std::optional<std::string> description;
    Support::Date startsAt;
    std::int64_t durationMinutes = 0;
    std::string timeZone;
    std::vector<std::string> attendeeEmails;
    bool createMeet = false;
    std::string requestID;

    bool operator==(const CalendarEventRequest&) const = default;
};

// Team meetings in the connected user's primary Google Calendar: create (optionally with a Meet
// conference), change and delete, each sending updates to every attendee.
class GoogleCalendarClient {
public:
    struct Created {
        std::string eventID;
        std::optional<std::string> meetLink;
        bool operator==(const Created&) const = default;
    };

    // `base` is the Google APIs' address (the path /calendar/v3/… follows it).
    GoogleCalendarClient(GoogleRetryingTransport::TokenSource validAccessToken,
        GoogleRetryingTransport::TokenSource forceRefreshedToken, Support::HttpTransport transport,
        std::shared_ptr<Support::Sleeper> sleeper, Support::Url base);
    GoogleCalendarClient(std::shared_ptr<GoogleOAuthService> service, Support::HttpTransport transport,
        Support::Url base, std::shared_ptr<Support::Sleeper> sleeper = {});

    Created createEvent(const CalendarEventRequest& request, std::stop_token stop = {}) const;
    void updateEvent(const std::string& eventID, const CalendarEventRequest& request, std::stop_token stop = {}) const;
    // An event that is already gone (404, 410) counts as deleted.
    void deleteEvent(const std::string& eventID, std::stop_token stop = {}) const;

    // The event's JSON: compact, keys sorted at every level, "/" unescaped.
    static std::string eventBody(const CalendarEventRequest& request, bool withConference);
    // The identifier when the zone database knows it, else "America/Sao_Paulo".
    static std::string resolvedTimeZoneID(const std::string& timeZone);
    // "yyyy-MM-dd'T'HH:mm:ss" and the zone's offset as ±hh:mm, or "Z" at offset zero.
    static std::string formatEventDate(Support::Date date, const std::string& zoneID);
    // The Meet link of a create reply's body: `hangoutLink` when present, else the first "video"
    // entry point's `uri`. Throws GoogleAuthError `server`(status) when the body is undecodable.
    static std::optional<std::string> meetLink(const std::string& body, std::int64_t status);

    const GoogleRetryingTransport& retrying() const { return retrying_; }

private:
    Support::Url eventsURL(const std::string& eventID, bool deleting) const;

    GoogleRetryingTransport retrying_;
    Support::Url base_;
};

} // namespace GoogleKit

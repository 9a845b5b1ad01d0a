#include "GoogleKit/GoogleCalendarClient.h"

#include <cmath>
#include <stdexcept>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "GoogleKit/GoogleAuthError.h"
#include "Support/Json.h"

namespace GoogleKit {

namespace {

// nlohmann's plain json keeps object keys sorted, at every level.
using sorted_json = nlohmann::json;

constexpr const char* fallbackZone = "America/Sao_Paulo";
constexpr int fallbackOffsetSeconds = -10800;

bool isKnownZone(const std::string& id)
{
    if (id.empty())
        return false;
    try {
        Support::Calendar::named(id);
        return true;
    } catch (const std::exception&) {
        // Only a zone the time-zone database knows counts; the caller then uses the fallback.
        return false;
    }
}

std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d)
{
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

struct WallClock {
    Support::CalendarFields fields;
    int offsetSeconds;
};

WallClock wallClock(Support::Date date, const std::string& zoneID)
{
    const auto wholeSeconds = static_cast<std::int64_t>(std::floor(date.microsecondsSince1970() / 1e6));
    std::optional<Support::Calendar> calendar;
    for (const auto* id : { zoneID.c_str(), fallbackZone }) {
        try {
            calendar = Support::Calendar::named(id);
            break;
        } catch (const std::exception&) {
            // An unknown zone falls through to the next; the fixed offset below covers both.
        }
    }
    if (!calendar) {
        const auto local = Support::Date::fromMicrosecondsSince1970((wholeSeconds + fallbackOffsetSeconds) * 1'000'000);
        return { Support::Calendar::named("UTC").fields(local), fallbackOffsetSeconds };
    }
    const auto fields = calendar->fields(date);
    const auto localSeconds = daysFromCivil(fields.year, fields.month, fields.day) * 86400 + fields.hour * 3600
        + fields.minute * 60 + fields.second;
    return { fields, static_cast<int>(localSeconds - wholeSeconds) };
}

} // namespace

GoogleCalendarClient::GoogleCalendarClient(GoogleRetryingTransport::TokenSource validAccessToken,
    GoogleRetryingTransport::TokenSource forceRefreshedToken, Support::HttpTransport transport,
    std::shared_ptr<Support::Sleeper> sleeper, Support::Url base)
    : retrying_(std::move(validAccessToken), std::move(forceRefreshedToken), std::move(transport), std::move(sleeper),
        GoogleRetryingTransport::defaultTransientStatuses())
    , base_(std::move(base))
{
}

GoogleCalendarClient::GoogleCalendarClient(std::shared_ptr<GoogleOAuthService> service,
    Support::HttpTransport transport, Support::Url base, std::shared_ptr<Support::Sleeper> sleeper)
    : retrying_(std::move(service), std::move(transport), GoogleRetryingTransport::defaultTransientStatuses(),
        std::move(sleeper))
    , base_(std::move(base))
{
}

std::string GoogleCalendarClient::resolvedTimeZoneID(const std::string& timeZone)
{
    return isKnownZone(timeZone) ? timeZone : fallbackZone;
}

std::string GoogleCalendarClient::formatEventDate(Support::Date date, const std::string& zoneID)
{
    const auto [f, offset] = wallClock(date, zoneID);
    std::string offsetText = "Z";
    if (offset != 0) {
        const int magnitude = std::abs(offset) / 60;
        offsetText = fmt::format("{}{:02}:{:02}", offset < 0 ? '-' : '+', magnitude / 60, magnitude % 60);
    }
    return fmt::format(
        "{:04}-{:02}-{:02}T{:02}:{:02}:{:02}{}", f.year, f.month, f.day, f.hour, f.minute, f.second, offsetText);
}

std::string GoogleCalendarClient::eventBody(const CalendarEventRequest& request, bool withConference)
{
    const auto zoneID = resolvedTimeZoneID(request.timeZone);
    const auto end = request.startsAt.addingSeconds(static_cast<double>(request.durationMinutes) * 60.0);
    sorted_json body = sorted_json::object();
    body["summary"] = request.title;
    body["start"] = { { "dateTime", formatEventDate(request.startsAt, zoneID) }, { "timeZone", zoneID } };
    body["end"] = { { "dateTime", formatEventDate(end, zoneID) }, { "timeZone", zoneID } };
    body["attendees"] = sorted_json::array();
    for (const auto& email : request.attendeeEmails)
        body["attendees"].push_back({ { "email", email } });
    if (request.description)
        body["description"] = *request.description;
    if (withConference && request.createMeet)
        body["conferenceData"] = { { "createRequest",
            { { "requestId", request.requestID }, { "conferenceSolutionKey", { { "type", "hangoutsMeet" } } } } } };
    return body.dump(-1, ' ', false, sorted_json::error_handler_t::replace);
}

std::optional<std::string> GoogleCalendarClient::meetLink(const std::string& body, std::int64_t status)
{
    const auto object = Support::Json::parse(body);
    if (!object || !object->is_object())
        throw GoogleAuthError::server(status);
    try {
        using Support::Json::optional;
        if (auto link = optional<std::string>(*object, "hangoutLink"))
            return link;
        const auto conference = object->find("conferenceData");
        if (conference == object->end() || conference->is_null())
            return std::nullopt;
        if (!conference->is_object())
            throw GoogleAuthError::server(status);
        const auto entries = conference->find("entryPoints");
        if (entries == conference->end() || entries->is_null())
            return std::nullopt;
        if (!entries->is_array())
            throw GoogleAuthError::server(status);
        for (const auto& entry : *entries) {
            if (!entry.is_object())
                throw GoogleAuthError::server(status);
            // A mistyped field of any entry makes the whole reply undecodable.
            optional<std::string>(entry, "uri");
            if (optional<std::string>(entry, "entryPointType") == "video")
                return optional<std::string>(entry, "uri");
        }
        return std::nullopt;
    } catch (const Support::Json::DecodeError&) {
        throw GoogleAuthError::server(status);
    }
}

Support::Url GoogleCalendarClient::eventsURL(const std::string& eventID, bool deleting) const
{
    auto text = base_.string();
    while (text.ends_with('/'))
        text.pop_back();
    text += "/calendar/v3/calendars/primary/events";
    if (!eventID.empty())
        text += "/" + Support::percentEncode(eventID, Support::PercentEncoding::unreserved);
    text += deleting ? "?sendUpdates=all" : "?conferenceDataVersion=1&sendUpdates=all";
    return *Support::Url::parse(text);
}

GoogleCalendarClient::Created GoogleCalendarClient::createEvent(
    const CalendarEventRequest& request, std::stop_token stop) const
{
    const auto body = eventBody(request, true);
    const auto reply = retrying_.send(
        [&](const std::string& token) { return googleJSONRequest("POST", eventsURL({}, false), token, body); }, stop);
    auto id = requireReplyID(reply);
    return { std::move(id), meetLink(reply.body, reply.status) };
}

void GoogleCalendarClient::updateEvent(
    const std::string& eventID, const CalendarEventRequest& request, std::stop_token stop) const
{
    const auto body = eventBody(request, false);
    const auto reply = retrying_.send(
        [&](const std::string& token) { return googleJSONRequest("PATCH", eventsURL(eventID, false), token, body); },
        stop);
    if (reply.status < 200 || reply.status > 299)
        throw GoogleAuthError::server(reply.status);
}

void GoogleCalendarClient::deleteEvent(const std::string& eventID, std::stop_token stop) const
{
    const auto reply = retrying_.send(
        [&](const std::string& token) { return googleRequest("DELETE", eventsURL(eventID, true), token); }, stop);
    if ((reply.status >= 200 && reply.status <= 299) || reply.status == 404 || reply.status == 410)
        return;
    throw GoogleAuthError::server(reply.status);
}

} // namespace GoogleKit

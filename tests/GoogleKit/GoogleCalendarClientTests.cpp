#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "GoogleKit/GoogleCalendarClient.h"
#include "GoogleKit/GoogleTestFixture.h"
#include "GoogleKit/RecordingSleeper.h"

using namespace GoogleKit;
using namespace GoogleKitTests;

namespace {

CalendarEventRequest standup()
{
    return { "Stand-up", std::nullopt, *Support::Date::parseIso8601("2026-12-17T14:00:00Z"), 90, "UTC",
        { "bob@example.com", "cy@example.com" }, true, "req-1" };
}

} // namespace

TEST(GoogleCalendarClient, WritesTheEventBodyWithSortedKeysInTheEventsZone)
{
    struct Case {
        std::string name;
        CalendarEventRequest request;
        bool withConference;
        std::string body;
    };
    auto shifted = [](auto change) {
        auto request = standup();
        change(request);
        return request;
    };
    const Case cases[] = {
        { "a Meet on create", standup(), true,
            R"({"attendees":[{"email":"bob@example.com"},{"email":"cy@example.com"}],"conferenceData":{"createRequest":)"
            R"({"conferenceSolutionKey":{"type":"hangoutsMeet"},"requestId":"req-1"}},"end":{"dateTime":"2026-12-17T15:30:00Z",)"
            R"("timeZone":"UTC"},"start":{"dateTime":"2026-12-17T14:00:00Z","timeZone":"UTC"},"summary":"Stand-up"})" },
        { "no conferenceData on update", standup(), false,
            R"({"attendees":[{"email":"bob@example.com"},{"email":"cy@example.com"}],"end":{"dateTime":"2026-12-17T15:30:00Z",)"
            R"("timeZone":"UTC"},"start":{"dateTime":"2026-12-17T14:00:00Z","timeZone":"UTC"},"summary":"Stand-up"})" },
        { "an unknown zone, no attendees, an empty description, no Meet", shifted([](auto& r) {
             r.timeZone = "Mars/Olympus";
             r.attendeeEmails.clear();
             r.description = "";
             r.createMeet = false;
             r.durationMinutes = 0;
         }),
            true,
            R"({"attendees":[],"description":"","end":{"dateTime":"2026-12-17T11:00:00-03:00","timeZone":"America/Sao_Paulo"},)"
            R"("start":{"dateTime":"2026-12-17T11:00:00-03:00","timeZone":"America/Sao_Paulo"},"summary":"Stand-up"})" },
        { "an empty zone and a negative duration, a title with a slash", shifted([](auto& r) {
             r.timeZone = "";
             r.attendeeEmails.clear();
             r.createMeet = false;
             r.durationMinutes = -30;
             r.title = "a/b";
         }),
            true,
            R"({"attendees":[],"end":{"dateTime":"2026-12-17T10:30:00-03:00","timeZone":"America/Sao_Paulo"},)"
            R"("start":{"dateTime":"2026-12-17T11:00:00-03:00","timeZone":"America/Sao_Paulo"},"summary":"a/b"})" },
        { "a zone east of Greenwich", shifted([](auto& r) {
             r.timeZone = "Asia/Kolkata";
             r.attendeeEmails.clear();
             r.createMeet = false;
         }),
            true,
            R"({"attendees":[],"end":{"dateTime":"2026-12-17T21:00:00+05:30","timeZone":"Asia/Kolkata"},)"
            R"("start":{"dateTime":"2026-12-17T19:30:00+05:30","timeZone":"Asia/Kolkata"},"summary":"Stand-up"})" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(GoogleCalendarClient::eventBody(c.request, c.withConference), c.body) << c.name;
}

TEST(GoogleCalendarClient, FindsTheMeetLinkOfACreateReply)
{
    struct Case {
        const char* body;
        std::optional<std::string> link;
    };
    const Case cases[] = {
        { R"({"id":"e","hangoutLink":"https://meet/h","conferenceData":{"entryPoints":[{"entryPointType":"video","uri":"https://meet/v"}]}})",
            "https://meet/h" },
        { R"({"id":"e","hangoutLink":""})", "" },
        { R"({"id":"e","conferenceData":{"entryPoints":[{"entryPointType":"phone","uri":"tel:1"},{"entryPointType":"video","uri":"https://meet/v"}]}})",
            "https://meet/v" },
        { R"({"id":"e","conferenceData":{"entryPoints":[{"entryPointType":"video"},{"entryPointType":"video","uri":"https://meet/v"}]}})",
            std::nullopt },
        { R"({"id":"e","conferenceData":{}})", std::nullopt },
        { R"({"id":"e"})", std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(GoogleCalendarClient::meetLink(c.body, 200), c.link) << c.body;
    for (const auto* bad : { "[]", "not json", R"({"hangoutLink":5})", R"({"conferenceData":{"entryPoints":{}}})" })
        EXPECT_THROW(GoogleCalendarClient::meetLink(bad, 201), GoogleAuthError) << bad;
}

TEST(GoogleCalendarClient, KnowsTheZonesOfTheZoneDatabase)
{
    EXPECT_EQ(GoogleCalendarClient::resolvedTimeZoneID("Europe/Berlin"), "Europe/Berlin");
    EXPECT_EQ(GoogleCalendarClient::resolvedTimeZoneID("Nowhere/Town"), "America/Sao_Paulo");
    EXPECT_EQ(GoogleCalendarClient::resolvedTimeZoneID(""), "America/Sao_Paulo");
    EXPECT_EQ(
        GoogleCalendarClient::formatEventDate(*Support::Date::parseIso8601("2026-07-01T10:00:59.9Z"), "Europe/Berlin"),
        "2026-07-01T12:00:59+02:00");
}

namespace {

struct AGoogleCalendar : ::testing::Test, GoogleFixture {
    std::shared_ptr<RecordingSleeper> sleeper = std::make_shared<RecordingSleeper>();
    GoogleCalendarClient calendar { service, curl->transport(), google.baseURL(), sleeper };
};

} // namespace

TEST_F(AGoogleCalendar, CreatesChangesAndCancelsAMeetingWithInvitationsForAll)
{
    storeGrant("ada@example.com");
    const auto created = calendar.createEvent(standup());
    EXPECT_EQ(created.meetLink, "https://meet.google.com/" + created.eventID);
    EXPECT_EQ(google.eventBody(created.eventID), GoogleCalendarClient::eventBody(standup(), true));

    auto changed = standup();
    changed.title = "Stand-up, later";
    calendar.updateEvent(created.eventID, changed);
    const auto body = nlohmann::json::parse(google.eventBody(created.eventID).value());
    EXPECT_EQ(body["summary"], "Stand-up, later");
    EXPECT_FALSE(body.contains("conferenceData")) << "createMeet true, yet no conference on update";

    calendar.deleteEvent(created.eventID);
    EXPECT_EQ(google.eventBody(created.eventID), std::nullopt);
    EXPECT_NO_THROW(calendar.deleteEvent(created.eventID)) << "410: already gone";
    EXPECT_NO_THROW(calendar.deleteEvent("never-there")) << "404";
    google.failNext(1, 403);
    EXPECT_EQ(failureOf([&] { calendar.deleteEvent(created.eventID); }), GoogleAuthError::server(403));

    const auto last = google.requests().back();
    EXPECT_EQ(last.method, "DELETE");
    EXPECT_EQ(last.target, "/calendar/v3/calendars/primary/events/" + created.eventID + "?sendUpdates=all");
    EXPECT_FALSE(last.headers.contains("Content-Type"));
}

TEST_F(AGoogleCalendar, SendsAnEventIDAsOnePathSegment)
{
    storeGrant("ada@example.com");
    EXPECT_EQ(failureOf([&] { calendar.updateEvent("a b/c", standup()); }), GoogleAuthError::server(404));
    EXPECT_EQ(google.requests().back().target,
        "/calendar/v3/calendars/primary/events/a%20b%2Fc?conferenceDataVersion=1&sendUpdates=all");
}

TEST_F(AGoogleCalendar, RefusesACreateReplyWithoutAnID)
{
    storeGrant("ada@example.com");
    google.failNext(1, 200, "{}");
    EXPECT_EQ(failureOf([&] { calendar.createEvent(standup()); }), GoogleAuthError::server(200));
    google.failNext(1, 201, "[1]");
    EXPECT_EQ(failureOf([&] { calendar.createEvent(standup()); }), GoogleAuthError::server(201));
    google.failNext(1, 500);
    EXPECT_NO_THROW(calendar.createEvent(standup())) << "one pause and one replay";
    EXPECT_EQ(sleeper->pauses().size(), 1u);
}

TEST_F(AGoogleCalendar, FailsDisconnectedWithoutAGrant)
{
    EXPECT_EQ(failureOf([&] { calendar.createEvent(standup()); }), GoogleAuthError::disconnected());
    EXPECT_TRUE(google.requests().empty());
}

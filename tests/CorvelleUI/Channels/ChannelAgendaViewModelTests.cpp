// The agenda's week, its visibility rule, drafts, saving with the calendar sync, deleting, the
// sync retry, the Join link and the contacts.

#include <gtest/gtest.h>

#include <algorithm>

#include "AgendaFixture.h"

namespace {

using namespace AgendaTesting;
using CorvelleUI::AgendaContact;
using CorvelleUI::ChannelAgendaViewModel;
using CorvelleUI::ChannelsLoadPhase;

ChannelMeeting meetingAt(std::string id, std::string startsAt, std::optional<std::string> type = std::nullopt)
{
    return ChannelMeeting { .id = std::move(id),
        .channelID = "c-design",
        .title = "Weekly sync",
        .startsAt = std::move(startsAt),
        .meetingTypeID = std::move(type) };
}

std::vector<std::string> ids(const std::vector<ChannelMeeting>& meetings)
{
    std::vector<std::string> result;
    for (const auto& meeting : meetings) {
        result.push_back(meeting.id);
    }
    return result;
}

TEST(ChannelAgendaWeek, StartsOnMondayAndSendsEachBoundWithItsOwnOffset)
{
    struct Case {
        const char* zone;
        const char* now;
        const char* from;
        const char* to;
    };
    const Case cases[] = {
        // A Sunday reference: the Monday six days earlier; the week spans the change to summer time.
        { "Europe/Berlin", "2026-03-29T15:00:00+02:00", "2026-03-23T00:00:00+01:00", "2026-03-30T00:00:00+02:00" },
        // Monday 00:30 gives that Monday.
        { "Europe/Berlin", "2026-07-13T00:30:00+02:00", "2026-07-13T00:00:00+02:00", "2026-07-20T00:00:00+02:00" },
        { "UTC", "2026-12-16T14:20:00Z", "2026-12-14T00:00:00Z", "2026-12-21T00:00:00Z" },
        // A zone whose week starts on Sunday in local custom still gets a Monday.
        { "America/New_York", "2026-11-01T12:00:00-05:00", "2026-10-26T00:00:00-04:00", "2026-11-02T00:00:00-05:00" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.now);
        AgendaFixture f({ .zone = c.zone, .now = c.now });
        f.agenda->load();
        f.settle();
        ASSERT_EQ(f.service->weekBounds.size(), 1U);
        EXPECT_EQ(f.service->weekBounds[0].first, c.from);
        EXPECT_EQ(f.service->weekBounds[0].second, c.to);
        EXPECT_EQ(f.agenda->phase(), ChannelsLoadPhase::loaded);
        EXPECT_TRUE(f.agenda->hasLoaded());
    }
}

TEST(ChannelAgendaWeek, PlacesMeetingsOnTheirLocalDayEarliestFirst)
{
    AgendaFixture f({ .zone = "Europe/Berlin", .now = "2026-03-10T09:00:00+01:00" });
    f.service->rows = {
        meetingAt("late", "2026-03-10T16:00:00+01:00"),
        meetingAt("same-a", "2026-03-10T09:30:00.250+01:00"),
        meetingAt("same-b", "2026-03-10T08:30:00.250Z"),
        meetingAt("start", "2026-03-09T00:00:00+01:00"),
        // 23:30 UTC on Wednesday is Thursday in Berlin.
        meetingAt("offset", "2026-03-11T23:30:00Z"),
    };
    f.loaded();
    const auto days = f.agenda->days();
    ASSERT_EQ(days.size(), 7U);
    EXPECT_EQ(CorvelleUI::AgendaLayout::weekRangeLabel(days), "Mon 9 \u2013 Sun 15");
    EXPECT_EQ(ids(days[0].meetings), std::vector<std::string> { "start" });
    EXPECT_EQ(ids(days[1].meetings), (std::vector<std::string> { "same-a", "same-b", "late" }));
    EXPECT_EQ(ids(days[3].meetings), std::vector<std::string> { "offset" });
    EXPECT_TRUE(days[1].isToday);
    EXPECT_EQ(std::count_if(days.begin(), days.end(), [](const auto& d) { return d.isToday; }), 1);
    EXPECT_EQ(CorvelleUI::AgendaLayout::dayAccessibilityLabel(days[0]), "Mon 9, 1 meetings");
    EXPECT_EQ(CorvelleUI::AgendaLayout::dayAccessibilityLabel(days[2]), "Wed 11, 0 meetings");
    EXPECT_EQ(f.agenda->timeLabel(f.service->rows[1]), "09:30");
}

TEST(ChannelAgendaWeek, ARangeAcrossTheMonthNamesNoMonth)
{
    AgendaFixture f({ .now = "2025-12-31T10:00:00Z" });
    EXPECT_EQ(CorvelleUI::AgendaLayout::weekRangeLabel(f.agenda->days()), "Mon 29 \u2013 Sun 4");
    f.agenda->nextWeek();
    EXPECT_EQ(CorvelleUI::AgendaLayout::weekRangeLabel(f.agenda->days()), "Mon 5 \u2013 Sun 11");
    EXPECT_TRUE(
        std::none_of(f.agenda->days().begin(), f.agenda->days().end(), [](const auto& day) { return day.isToday; }));
}

TEST(ChannelAgendaWeek, OnlyTheNewestWeekRequestStoresItsMeetings)
{
    AgendaFixture f({ .now = "2026-12-16T14:20:00Z" });
    f.service->rows = { meetingAt("next", "2026-12-22T09:00:00Z"), meetingAt("after", "2026-12-29T09:00:00Z") };
    f.loaded();
    f.agenda->nextWeek();
    f.agenda->nextWeek();
    // The second move's answer comes first, the first's after it.
    ASSERT_TRUE(f.executor->runNewest());
    f.mainQueue->drain();
    ASSERT_TRUE(f.executor->runNext());
    f.mainQueue->drain();
    EXPECT_EQ(ids(f.agenda->meetings()), std::vector<std::string> { "after" });
    EXPECT_EQ(ids(f.agenda->days()[1].meetings), std::vector<std::string> { "after" });
}

TEST(ChannelAgendaWeek, FailuresKeepWhatIsHeld)
{
    AgendaFixture f;
    f.service->failures["listMeetingTypes"] = 1;
    f.agenda->load();
    f.settle();
    EXPECT_EQ(f.agenda->phase(), ChannelsLoadPhase::failed);
    EXPECT_FALSE(f.agenda->hasLoaded());
    f.service->rows = { meetingAt("m1", "2026-12-16T09:30:00Z") };
    f.agenda->reload();
    f.settle();
    EXPECT_EQ(f.agenda->phase(), ChannelsLoadPhase::loaded);
    f.service->failures["listMeetings"] = 1;
    f.agenda->nextWeek();
    f.settle();
    EXPECT_EQ(f.agenda->phase(), ChannelsLoadPhase::loaded);
    const auto days = f.agenda->days();
    EXPECT_TRUE(std::all_of(days.begin(), days.end(), [](const auto& day) { return day.meetings.empty(); }));

    AgendaFixture idle;
    idle.agenda = std::make_shared<ChannelAgendaViewModel>(idle.contexts.make(Channel { .id = "c" }, nullptr),
        at("2026-12-16T14:20:00Z"), Support::Calendar::named("UTC"), ChannelAgendaViewModel::Seeds {});
    idle.agenda->load();
    EXPECT_EQ(idle.agenda->phase(), ChannelsLoadPhase::idle);
}

TEST(ChannelAgendaVisibility, FollowsTheTypeTheUserAndTheAdminFlag)
{
    struct Case {
        const char* visibility;
        bool admin;
        std::vector<std::string> attendees;
        std::optional<std::string> creator;
        bool visible;
    };
    const Case cases[] = {
        { "participants", true, { "u-ben" }, "u-ben", false },
        { "participants", false, { "u-ben" }, "u-ana", true },
        { "participants", false, { "u-ana" }, "u-ben", true },
        { "participants_admins", true, { "u-ben" }, "u-ben", true },
        { "participants_admins", false, { "u-ben" }, "u-ben", false },
        { "channel", false, {}, "u-ben", true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.visibility) + (c.admin ? " admin" : ""));
        AgendaFixture f({ .isAdmin = c.admin });
        f.service->types = { MeetingType { .id = "t1", .name = "1:1", .defaultVisibility = c.visibility } };
        auto meeting = meetingAt("m1", "2026-12-16T09:30:00Z", "t1");
        meeting.attendees = c.attendees;
        meeting.createdBy = c.creator;
        f.service->rows = { meeting };
        f.loaded();
        EXPECT_EQ(f.agenda->isVisible(meeting), c.visible);
        EXPECT_EQ(f.agenda->isWeekEmpty(), !c.visible);
    }
    AgendaFixture deleted;
    auto orphan = meetingAt("m2", "2026-12-16T09:30:00Z", "gone");
    orphan.createdBy = "u-ben";
    EXPECT_TRUE(deleted.agenda->isVisible(orphan));
}

TEST(ChannelAgendaDraft, ANewMeetingStartsAtTheNextHourOfTheShownWeek)
{
    struct Case {
        const char* now;
        int weeksAhead;
        const char* expected;
    };
    const Case cases[] = {
        { "2026-12-16T14:20:00Z", 0, "2026-12-16T15:00:00Z" },
        { "2026-12-16T14:20:00Z", 1, "2026-12-23T15:00:00Z" },
        { "2026-12-16T15:00:00Z", 0, "2026-12-16T16:00:00Z" },
        { "2026-12-20T23:30:00Z", 0, "2026-12-21T00:00:00Z" },
        { "2026-12-20T23:30:00Z", -1, "2026-12-14T00:00:00Z" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.now) + " " + std::to_string(c.weeksAhead));
        AgendaFixture f({ .now = c.now });
        for (int i = 0; i < c.weeksAhead; ++i) {
            f.agenda->nextWeek();
        }
        for (int i = 0; i > c.weeksAhead; --i) {
            f.agenda->previousWeek();
        }
        f.agenda->editor()->startNewMeeting();
        ASSERT_TRUE(f.agenda->editor()->draft());
        EXPECT_EQ(f.agenda->editor()->draft()->startsAt, at(c.expected));
        EXPECT_EQ(f.agenda->editor()->draft()->durationMinutes, 30);
        EXPECT_EQ(f.agenda->editor()->draft()->attendees, (std::set<std::string> { "u-ana", "u-ben" }));
    }
}

TEST(ChannelAgendaDraft, TypesPresetAttendeesAndDecideWhatCanBeSaved)
{
    AgendaFixture f;
    f.service->types = {
        MeetingType { .id = "solo", .name = "1:1", .defaultVisibility = "participants" },
        MeetingType { .id = "leads", .name = "Leads", .defaultVisibility = "participants_admins" },
        MeetingType { .id = "all", .name = "All hands", .defaultVisibility = "channel" },
    };
    f.loaded();
    f.agenda->editor()->startNewMeeting();
    f.agenda->editor()->setDraftTitle("   ");
    f.agenda->editor()->selectMeetingType("all");
    EXPECT_FALSE(f.agenda->editor()->canSaveDraft());
    f.agenda->editor()->setDraftTitle("Design review");
    EXPECT_TRUE(f.agenda->editor()->canSaveDraft());
    f.agenda->editor()->selectMeetingType("solo");
    EXPECT_TRUE(f.agenda->editor()->draft()->attendees.empty());
    EXPECT_TRUE(f.agenda->attendees()->showPickCaption());
    f.agenda->attendees()->toggle("u-ana");
    EXPECT_FALSE(f.agenda->editor()->canSaveDraft());
    f.agenda->attendees()->addEmail("Carol@Example.com");
    EXPECT_TRUE(f.agenda->editor()->canSaveDraft());
    EXPECT_EQ(f.agenda->attendees()->externalEmails(), std::vector<std::string> { "Carol@Example.com" });
    f.agenda->attendees()->addEmail("carol@example.com");
    EXPECT_EQ(f.agenda->editor()->draft()->attendees.size(), 2U);
    f.agenda->attendees()->toggle("u-ben");
    f.agenda->attendees()->toggle("u-ben");
    EXPECT_FALSE(f.agenda->attendees()->isAttendee("u-ben"));
    f.agenda->editor()->selectMeetingType("leads");
    EXPECT_EQ(f.agenda->editor()->draft()->attendees, (std::set<std::string> { "u-ana", "u-ben" }));
    EXPECT_FALSE(f.agenda->attendees()->showPickCaption());

    AgendaFixture alone({ .members = { { "u-ana", "ana@example.com", "owner" } } });
    alone.service->types = f.service->types;
    alone.loaded();
    alone.agenda->editor()->startNewMeeting();
    alone.agenda->editor()->selectMeetingType("solo");
    EXPECT_TRUE(alone.agenda->attendees()->needsTeammate());
    EXPECT_FALSE(alone.agenda->attendees()->showPickCaption());
    EXPECT_FALSE(alone.agenda->attendees()->showInvite()) << "only an admin may invite";

    // An admin alone is offered Invite: it closes the draft and hands over to the application.
    AgendaFixture admin({ .isAdmin = true, .members = { { "u-ana", "ana@example.com", "owner" } } });
    admin.service->types = f.service->types;
    admin.loaded();
    int invites = 0;
    admin.agenda->onInvite = [&] { ++invites; };
    admin.agenda->editor()->startNewMeeting();
    admin.agenda->editor()->selectMeetingType("solo");
    EXPECT_TRUE(admin.agenda->attendees()->showInvite());
    admin.agenda->attendees()->inviteTeammate();
    EXPECT_EQ(invites, 1);
    EXPECT_FALSE(admin.agenda->editor()->draft());
}

TEST(ChannelAgendaDraft, OnlyTheCreatorOrAnAdminEditsAStoredMeeting)
{
    struct Case {
        bool admin;
        std::optional<std::string> creator;
        bool withIdentity;
        bool canEdit;
    };
    const Case cases[] = {
        { false, "u-ana", true, true },
        { true, "u-ben", true, true },
        { false, "u-ben", true, false },
        { false, std::nullopt, false, true },
    };
    for (const auto& c : cases) {
        AgendaFixture f({ .withIdentity = c.withIdentity, .isAdmin = c.admin });
        auto meeting = meetingAt("m1", "2026-12-16T09:30:00Z");
        meeting.createdBy = c.creator;
        meeting.attendees = { "u-ana", "u-ben" };
        meeting.externalEmails = { "Dan@Example.com" };
        f.agenda->editor()->editMeeting(meeting);
        EXPECT_EQ(f.agenda->editor()->canEditDraft(), c.canEdit);
        EXPECT_EQ(f.agenda->editor()->draft()->attendees.size(), 3U);
        EXPECT_EQ(f.agenda->attendees()->externalEmails(), std::vector<std::string> { "Dan@Example.com" });
    }
}

struct Created {
    AgendaFixture f;
    Created(bool meet, bool google = true, bool scheduler = true)
        : f(AgendaFixture::Options { .googleConnected = google, .withScheduler = scheduler })
    {
        f.service->types = { MeetingType { .id = "t1", .name = "Review" } };
        f.loaded();
        f.agenda->editor()->startNewMeeting();
        f.agenda->editor()->setDraftTitle("  Design review ");
        f.agenda->editor()->selectMeetingType("t1");
        f.agenda->attendees()->addEmail("carol@example.com");
        f.agenda->editor()->setDraftCreateMeetLink(meet);
    }
};

TEST(ChannelAgendaSave, ANewMeetingGetsACalendarEventOnlyWithTheMeetSwitchAndGoogle)
{
    struct Case {
        bool meet;
        bool google;
        bool scheduler;
        std::vector<std::string> calendarCalls;
        bool pending;
    };
    const Case cases[] = {
        { false, true, true, {}, false },
        { true, false, true, {}, false },
        { true, true, false, {}, true },
        { true, true, true, { "createEvent" }, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.meet) + std::to_string(c.google) + std::to_string(c.scheduler));
        Created made(c.meet, c.google, c.scheduler);
        auto& f = made.f;
        f.agenda->editor()->saving()->save();
        EXPECT_TRUE(f.agenda->editor()->saving()->isSaving());
        f.settle();
        EXPECT_FALSE(f.agenda->editor()->saving()->isSaving());
        EXPECT_FALSE(f.agenda->editor()->draft());
        EXPECT_EQ(f.google->calls, c.calendarCalls);
        EXPECT_EQ(f.agenda->sync()->pendingSyncIDs().contains("mt-1"), c.pending);
        ASSERT_EQ(f.service->rows.size(), 1U);
        const auto& row = f.service->rows[0];
        EXPECT_EQ(row.title, "Design review");
        EXPECT_EQ(row.startsAt, "2026-12-16T15:00:00Z");
        EXPECT_EQ(row.attendees, (std::vector<std::string> { "u-ana", "u-ben" }));
        EXPECT_EQ(row.externalEmails, std::vector<std::string> { "carol@example.com" });
        EXPECT_EQ(ids(f.agenda->meetings()), std::vector<std::string> { "mt-1" });
        if (!c.calendarCalls.empty()) {
            EXPECT_EQ(f.google->created[0].attendeeEmails,
                (std::vector<std::string> { "ana@example.com", "ben@example.com", "carol@example.com" }));
            EXPECT_EQ(f.google->created[0].requestID, "mt-1");
            EXPECT_EQ(f.google->created[0].timeZone, "UTC");
            EXPECT_EQ(row.googleEventID, "ev-mt-1");
            EXPECT_EQ(row.syncStatus, "synced");
        }
    }
}

TEST(ChannelAgendaSave, AFailedWriteBackIsRetriedWithoutASecondEvent)
{
    Created made(true);
    auto& f = made.f;
    f.service->failures["updateMeeting"] = 1;
    f.agenda->editor()->saving()->save();
    f.settle();
    EXPECT_TRUE(f.agenda->sync()->pendingSyncIDs().contains("mt-1"));
    ASSERT_TRUE(f.agenda->sync()->heldSyncResults().contains("mt-1"));
    EXPECT_EQ(f.agenda->sync()->heldSyncResults().at("mt-1").eventID, "ev-mt-1");
    ASSERT_EQ(f.agenda->meetings().size(), 1U);
    EXPECT_TRUE(f.agenda->sync()->needsSyncRetry(f.agenda->meetings()[0]));
    f.service->takeCalls();

    f.agenda->sync()->retrySync("mt-1");
    EXPECT_EQ(f.agenda->sync()->retryingSyncMeetingID(), "mt-1");
    f.agenda->sync()->retrySync("mt-1");
    f.settle();
    EXPECT_EQ(f.google->calls, std::vector<std::string> { "createEvent" });
    EXPECT_EQ(f.service->takeCalls(), (std::vector<std::string> { "updateMeeting", "listMeetings" }));
    const auto& written = f.service->patches.back().second;
    MeetingPatch expected;
    expected.googleEventID = "ev-mt-1";
    expected.googleMeetURL = "https://meet.google.com/mt-1";
    expected.syncStatus = "synced";
    EXPECT_EQ(written, expected);
    EXPECT_FALSE(f.agenda->sync()->pendingSyncIDs().contains("mt-1"));
    EXPECT_TRUE(f.agenda->sync()->heldSyncResults().empty());
    EXPECT_FALSE(f.agenda->sync()->retryingSyncMeetingID());
    EXPECT_EQ(f.agenda->meetings()[0].googleEventID, "ev-mt-1");
    EXPECT_FALSE(f.agenda->sync()->needsSyncRetry(f.agenda->meetings()[0]));
}

TEST(ChannelAgendaSave, AFailedCreateKeepsTheEditorWithTheError)
{
    Created made(true);
    auto& f = made.f;
    f.service->failures["createMeeting"] = 1;
    f.agenda->editor()->saving()->save();
    f.settle();
    EXPECT_EQ(f.agenda->editor()->saving()->saveError(), "Can't reach the server \u2014 check your internet.");
    EXPECT_FALSE(f.agenda->editor()->saving()->isSaving());
    EXPECT_TRUE(f.agenda->editor()->draft());
    EXPECT_TRUE(f.google->calls.empty());
    f.agenda->editor()->saving()->save();
    EXPECT_FALSE(f.agenda->editor()->saving()->saveError());
}

TEST(ChannelAgendaSave, EditsSyncTheCreatorsEventOnlyForCalendarChanges)
{
    struct Case {
        const char* name;
        bool mine;
        bool move;
        bool noteOnly;
        std::vector<std::string> calendarCalls;
        std::optional<std::string> syncStatus;
        bool written;
    };
    const Case cases[] = {
        { "creator moves", true, true, false, { "updateEvent:ev-1" }, std::nullopt, true },
        { "admin moves", false, true, false, {}, "local", true },
        { "creator edits the note", true, false, true, {}, std::nullopt, true },
        { "unchanged", true, false, false, {}, std::nullopt, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AgendaFixture f({ .isAdmin = true });
        f.service->types = { MeetingType { .id = "t1", .name = "Review" } };
        auto stored = meetingAt("m1", "2026-12-16T09:30:00.000Z", "t1");
        stored.createdBy = c.mine ? "u-ana" : "u-ben";
        stored.attendees = { "u-ben", "u-ana" };
        stored.googleEventID = "ev-1";
        f.service->rows = { stored };
        f.loaded();
        f.agenda->editor()->editMeeting(stored);
        if (c.move) {
            f.agenda->editor()->setDraftStart(at("2026-12-17T10:00:00Z"));
        }
        if (c.noteOnly) {
            f.agenda->editor()->setDraftNote("Bring numbers");
        }
        f.agenda->editor()->saving()->save();
        f.settle();
        EXPECT_EQ(f.google->calls, c.calendarCalls);
        ASSERT_EQ(f.service->patches.size(), c.written ? 1U : 0U);
        EXPECT_FALSE(f.agenda->editor()->draft());
        if (c.written) {
            const auto& patch = f.service->patches[0].second;
            EXPECT_EQ(patch.syncStatus, c.syncStatus);
            EXPECT_FALSE(patch.attendees);
        }
        if (!c.calendarCalls.empty()) {
            EXPECT_EQ(f.google->updated[0].second.requestID, "m1");
            EXPECT_EQ(f.google->updated[0].second.startsAt, at("2026-12-17T10:00:00Z"));
        }
    }
}

TEST(ChannelAgendaSave, APatchHoldsOnlyWhatChanged)
{
    AgendaFixture f;
    auto stored = meetingAt("m1", "2026-12-16T09:30:00Z");
    stored.attendees = { "u-ben", "u-ana" };
    stored.externalEmails = { "carol@example.com" };
    stored.note = "Agenda";
    f.agenda->editor()->editMeeting(stored);
    auto draft = *f.agenda->editor()->draft();
    EXPECT_EQ(f.agenda->editor()->saving()->meetingPatch(stored, draft), MeetingPatch {});
    draft.note = "   ";
    draft.attendees.erase("carol@example.com");
    draft.attendees.insert("Carol@example.com");
    const auto patch = f.agenda->editor()->saving()->meetingPatch(stored, draft);
    EXPECT_EQ(patch.note, ColumnEdit<std::string>::clear());
    EXPECT_EQ(patch.externalEmails, std::vector<std::string> { "Carol@example.com" });
    EXPECT_FALSE(patch.attendees);
    stored.note.reset();
    EXPECT_EQ(f.agenda->editor()->saving()->meetingPatch(stored, draft).note, ColumnEdit<std::string>::unchanged());
}

// Entries are walked in the set's order, so of two spellings the one sorting first is kept.
TEST(ChannelAgendaSave, CalendarAddressesAreUniqueSortedAndKnown)
{
    AgendaFixture f({ .members = { { "u-ana", "ana@example.com", "owner" }, { "u-ben", std::nullopt, "member" },
                          { "u-cy", "Cy@Example.com", "member" } } });
    EXPECT_EQ(f.agenda->sync()->calendarAttendeeEmails(
                  { "u-ana", "u-ben", "u-cy", "cy@example.com", "zed@example.com", "ZED@example.com", "u-gone" }),
        (std::vector<std::string> { "ZED@example.com", "ana@example.com", "cy@example.com" }));
}

struct Opened {
    AgendaFixture f;
    explicit Opened(AgendaFixture::Options options, bool mine = true)
        : f(std::move(options))
    {
        auto stored = meetingAt("m1", "2026-12-16T09:30:00Z");
        stored.createdBy = mine ? "u-ana" : "u-ben";
        stored.googleEventID = "ev-1";
        f.service->rows = { stored };
        f.loaded();
        f.agenda->editor()->editMeeting(stored);
    }
};

TEST(ChannelAgendaDelete, TheRowGoesFirstAndTheEventOnlyAfterIt)
{
    {
        Opened o({});
        o.f.agenda->editor()->saving()->deleteMeeting();
        EXPECT_TRUE(o.f.service->takeCalls().empty());
        o.f.agenda->editor()->saving()->requestDelete();
        o.f.service->failures["deleteMeeting"] = 1;
        o.f.agenda->editor()->saving()->deleteMeeting();
        EXPECT_TRUE(o.f.agenda->editor()->saving()->isDeleting());
        o.f.settle();
        EXPECT_TRUE(o.f.google->calls.empty());
        EXPECT_TRUE(o.f.agenda->editor()->draft());
        EXPECT_TRUE(o.f.agenda->editor()->saving()->confirmingDelete());
        EXPECT_FALSE(o.f.agenda->editor()->saving()->isDeleting());
        EXPECT_EQ(o.f.agenda->editor()->saving()->saveError(), "Can't reach the server \u2014 check your internet.");
        o.f.service->takeCalls();
        o.f.google->failCancel = true;
        o.f.agenda->editor()->saving()->deleteMeeting();
        o.f.settle();
        EXPECT_EQ(o.f.service->takeCalls(), (std::vector<std::string> { "deleteMeeting", "listMeetings" }));
        EXPECT_EQ(o.f.google->calls, std::vector<std::string> { "cancelEvent:ev-1" });
        EXPECT_FALSE(o.f.agenda->editor()->draft());
        EXPECT_TRUE(o.f.agenda->meetings().empty());
    }
    struct Case {
        const char* name;
        AgendaFixture::Options options;
        bool mine;
    };
    const Case untouched[] = {
        { "someone else's", { .isAdmin = true }, false },
        { "Google disconnected", { .googleConnected = false }, true },
        { "no scheduler", { .withScheduler = false }, true },
    };
    for (const auto& c : untouched) {
        SCOPED_TRACE(c.name);
        Opened o(c.options, c.mine);
        o.f.agenda->editor()->saving()->requestDelete();
        o.f.agenda->editor()->saving()->deleteMeeting();
        o.f.settle();
        EXPECT_TRUE(o.f.google->calls.empty());
        EXPECT_TRUE(o.f.service->rows.empty());
    }
}

TEST(ChannelAgendaJoin, OnlyHttpsLinksOfTheMeetingServiceItselfJoin)
{
    const std::pair<std::optional<std::string>, bool> cases[] = {
        { "https://meet.google.com/abc-defg-hij", true },
        { "https://MEET.google.com/abc-defg-hij", true },
        // A host that only starts with the service's name, or ends with it, is another site.
        { "https://meet.google.com.other.example/x", false },
        { "https://meet.google.comx/abc", false },
        { "https://evilmeet.google.com/abc", false },
        { "https://other.example/meet.google.com/abc", false },
        { "https://meet.google.com@other.example/abc", false },
        { "https://user@meet.google.com/abc", false },
        { "https://meet.google.com:8443/abc", false },
        { "http://meet.google.com/abc", false },
        { "javascript:alert(1)", false },
        { "file:///etc/passwd", false },
        { "not a link", false },
        { std::nullopt, false },
    };
    for (const auto& [link, joins] : cases) {
        auto meeting = meetingAt("m1", "2026-12-16T09:30:00Z");
        meeting.googleMeetURL = link;
        EXPECT_EQ(AgendaMeetings::meetURL(meeting).has_value(), joins) << link.value_or("none");
    }
}

TEST(ChannelAgendaMeetings, AnUnreadableStartSortsFirstAndAnAtSignMakesAnAddress)
{
    const struct {
        const char* left;
        const char* right;
        bool earlier;
    } starts[] = {
        { "2026-12-16T09:00:00Z", "2026-12-16T09:30:00Z", true },
        { "2026-12-16T09:30:00Z", "2026-12-16T09:00:00Z", false },
        // The same instant in two zones is neither earlier.
        { "2026-12-16T10:00:00+01:00", "2026-12-16T09:00:00Z", false },
        { "2026-12-16T09:00:00Z", "2026-12-16T10:00:00+01:00", false },
        { "not a date", "2026-12-16T09:00:00Z", true },
        { "2026-12-16T09:00:00Z", "not a date", false },
    };
    for (const auto& c : starts) {
        EXPECT_EQ(AgendaMeetings::startsEarlier(meetingAt("a", c.left), meetingAt("b", c.right)), c.earlier)
            << c.left << " / " << c.right;
    }
    const std::pair<const char*, bool> entries[] = {
        { "u-ana", true },
        { "ana@example.com", false },
        { "@", false },
    };
    for (const auto& [entry, member] : entries) {
        EXPECT_EQ(AgendaMeetings::isMemberID(entry), member) << entry;
        EXPECT_EQ(AgendaMeetings::isExternalEmail(entry), !member) << entry;
    }
}

std::vector<AgendaContact> book(int count)
{
    std::vector<AgendaContact> contacts;
    for (int i = 0; i < count; ++i) {
        contacts.push_back({ "Cara " + std::to_string(i), "cara" + std::to_string(i) + "@example.com" });
    }
    return contacts;
}

TEST(ChannelAgendaContacts, SuggestAtMostEightNewAddresses)
{
    AgendaFixture f;
    f.google->book = book(10);
    f.google->book.push_back({ "Ben", "BEN@example.com" });
    f.agenda->editor()->startNewMeeting();
    f.agenda->attendees()->addEmail("CARA0@example.com");
    f.agenda->contactSearch()->loadIfNeeded();
    EXPECT_TRUE(f.agenda->contactSearch()->isLoading());
    f.settle();
    f.agenda->contactSearch()->setQuery("c");
    EXPECT_TRUE(f.agenda->contactSearch()->suggestions().empty());
    EXPECT_FALSE(f.agenda->contactSearch()->showsNoMatches());
    f.agenda->contactSearch()->setQuery(" ca ");
    const auto suggested = f.agenda->contactSearch()->suggestions();
    ASSERT_EQ(suggested.size(), 8U);
    EXPECT_EQ(suggested.front().email, "cara1@example.com");
    EXPECT_EQ(suggested.back().email, "cara8@example.com");
    f.agenda->contactSearch()->setQuery("ben");
    EXPECT_TRUE(f.agenda->contactSearch()->suggestions().empty());
    EXPECT_TRUE(f.agenda->contactSearch()->showsNoMatches());
}

TEST(ChannelAgendaContacts, TheFirstPageLoadsOnceAndMorePagesReplaceTheList)
{
    AgendaFixture f;
    f.google->book = book(5);
    f.google->pageSize = 3;
    f.google->failContacts = 1;
    f.agenda->contactSearch()->loadIfNeeded();
    f.settle();
    EXPECT_FALSE(f.agenda->contactSearch()->hasLoaded());
    f.agenda->contactSearch()->loadIfNeeded();
    f.settle();
    f.agenda->contactSearch()->loadIfNeeded();
    f.settle();
    EXPECT_EQ(f.google->calls, (std::vector<std::string> { "loadContacts:first", "loadContacts:first" }));
    EXPECT_EQ(f.agenda->contactSearch()->contacts().size(), 3U);
    EXPECT_EQ(f.agenda->contactSearch()->nextPageToken(), "6");
    f.agenda->contactSearch()->loadMore();
    f.settle();
    EXPECT_EQ(f.agenda->contactSearch()->contacts().size(), 5U);
    EXPECT_FALSE(f.agenda->contactSearch()->nextPageToken());
    f.agenda->contactSearch()->loadMore();
    f.settle();
    EXPECT_EQ(f.google->calls.size(), 3U);

    AgendaFixture offline({ .googleConnected = false });
    offline.agenda->contactSearch()->loadIfNeeded();
    offline.settle();
    EXPECT_TRUE(offline.google->calls.empty());
}

TEST(ChannelAgendaLayout, ColumnsRowsAndTheSheetHeight)
{
    using namespace CorvelleUI::AgendaLayout;
    EXPECT_DOUBLE_EQ(columnWidth(700), 120);
    EXPECT_DOUBLE_EQ(columnWidth(888), 120);
    EXPECT_DOUBLE_EQ(columnWidth(1098), 150);
    EXPECT_EQ(rows(0, 3).size(), 0U);
    EXPECT_EQ(rows(7, 3), (std::vector<std::vector<std::size_t>> { { 0, 1, 2 }, { 3, 4, 5 }, { 6 } }));
    EXPECT_EQ(rows(3, 2), (std::vector<std::vector<std::size_t>> { { 0, 1 }, { 2 } }));
    EXPECT_DOUBLE_EQ(sheetHeight(true, 1000), 830);
    EXPECT_DOUBLE_EQ(sheetHeight(false, 1000), 760);
    EXPECT_DOUBLE_EQ(sheetHeight(true, 740), 700);
    EXPECT_DOUBLE_EQ(sheetHeight(false, 760), 720);
}

} // namespace

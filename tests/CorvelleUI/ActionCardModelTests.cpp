#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CorvelleUI/Assistant/EmailActionCardModel.h"
#include "CorvelleUI/Assistant/EventActionCardModel.h"
#include "CorvelleUI/Assistant/ZibboDrafts.h"

using CorvelleUI::EmailActionCardModel;
using CorvelleUI::EventActionCardModel;
using CorvelleUI::ZibboDrafts;
using ZibboCore::EmailDraft;
using ZibboCore::EventDraft;

namespace {

const Support::Date constructionMoment = *Support::Date::parseIso8601("2026-07-01T08:15:00Z");

Support::Date at(const char* iso)
{
    return *Support::Date::parseIso8601(iso);
}

// Drafts whose closures answer as told, with what they were handed.
struct CardFixture {
    bool succeeds = true;
    std::vector<EmailDraft> sentEmails;
    std::vector<EventDraft> scheduledEvents;
    std::map<std::string, std::string> recordingTexts { { "rec1", "Ana (ana@firm.com) will send the deck." } };
    ZibboDrafts model { ZibboDrafts::Actions {
        .saveNote = {},
        .sendEmail =
            [this](const EmailDraft& draft, const std::optional<std::string>&) {
                sentEmails.push_back(draft);
                return succeeds;
            },
        .scheduleEvent =
            [this](const EventDraft& draft) {
                scheduledEvents.push_back(draft);
                return succeeds;
            },
        .recordingText = [this](const std::string& id) -> std::optional<std::string> {
            auto found = recordingTexts.find(id);
            return found == recordingTexts.end() ? std::nullopt : std::optional(found->second);
        },
        .now = [] { return constructionMoment; },
    } };
};

EmailDraft emailTo(std::vector<std::string> to, std::optional<std::string> toProvenance = std::nullopt)
{
    EmailDraft draft { .id = "m1#0", .to = std::move(to), .subject = "Deck", .body = "Here it is." };
    if (toProvenance)
        draft.provenance["to"] = *toProvenance;
    return draft;
}

} // namespace

TEST(EmailActionCardModel, ShowsEachLineAndEnablesSendingExactlyWhenTheTableSays)
{
    struct Case {
        const char* name;
        EmailDraft draft;
        std::optional<std::string> selfEmail;
        std::optional<QString> typedTo; // what the user left in the To field, when edited
        QString shownTo;
        bool marked;
        QString toNote;
        bool confirm;
        bool enabled;
    };
    const QString setEmail = EmailActionCardModel::setYourEmailNote;
    const QString checkFormat = EmailActionCardModel::checkAddressNote;
    const std::vector<Case> cases {
        { "me with an own address", emailTo({ "me" }), "me@home.org", {}, "me@home.org", false, "", false, true },
        { "me without an own address", emailTo({ "me" }), {}, {}, "", true, setEmail, false, false },
        { "me without an address, then one typed", emailTo({ "me" }), {}, "ana@firm.com", "ana@firm.com", true, "",
            false, true },
        { "me and a grounded recipient, no own address", emailTo({ "me", "ana@firm.com" }, "grounded:rec1"), {}, {},
            "ana@firm.com", true, "", false, true },
        { "an inferred recipient", emailTo({ "ana@firm.com" }, "inferred"), {}, {}, "ana@firm.com", true, "", true,
            false },
        { "an inferred recipient, confirmed by an added space", emailTo({ "ana@firm.com" }, "inferred"), {},
            "ana@firm.com ", "ana@firm.com ", true, "", false, true },
        { "an inferred recipient edited back", emailTo({ "ana@firm.com" }, "inferred"), {}, "ana@firm.com",
            "ana@firm.com", true, "", true, false },
        { "a recipient without provenance", emailTo({ "ana@firm.com" }), {}, {}, "ana@firm.com", false, "", true,
            false },
        { "a grounded recipient", emailTo({ "ana@firm.com" }, "grounded:rec1"), {}, {}, "ana@firm.com", false, "",
            false, true },
        { "a grounding the recording does not bear out", emailTo({ "bob@firm.com" }, "grounded:rec1"), {}, {},
            "bob@firm.com", true, "", true, false },
        { "an entry without an at sign", emailTo({ "ana@firm.com" }, "grounded:rec1"), {}, "ana@firm.com, bob",
            "ana@firm.com, bob", true, checkFormat, false, true },
        { "me without an address and a bad entry typed", emailTo({ "me" }), {}, "bob", "bob", true, checkFormat, false,
            true },
        { "the To field cleared on a draft to others", emailTo({ "ana@firm.com" }, "inferred"), {}, "", "", true, "",
            false, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CardFixture fixture;
        fixture.model.setSelfEmail(c.selfEmail);
        EmailActionCardModel& card = fixture.model.emailCard(c.draft);
        card.setCitedSources(QVariant(QStringList { "rec1" }));
        if (c.typedTo)
            card.setTo(*c.typedTo);
        EXPECT_EQ(card.to(), c.shownTo);
        EXPECT_EQ(card.toMarked(), c.marked);
        EXPECT_EQ(card.toNote(), c.toNote);
        EXPECT_EQ(card.confirmRecipientVisible(), c.confirm);
        EXPECT_EQ(card.commitEnabled(), c.enabled);
        EXPECT_EQ(card.commitText(), QString::fromUtf8(EmailActionCardModel::sendLabel));
        EXPECT_EQ(card.commitSymbol(), "paperplane.fill");
        EXPECT_TRUE(card.cancelVisible());
        EXPECT_TRUE(card.errorText().isEmpty());
    }
}

TEST(EmailActionCardModel, MarksOnlyAnInferredSubjectNeverTheBody)
{
    for (const auto& [provenance, marked] :
        std::vector<std::pair<std::string, bool>> { { "inferred", true }, { "grounded:rec1", false }, { "", false } }) {
        CardFixture fixture;
        EmailDraft draft = emailTo({ "me" });
        if (!provenance.empty())
            draft.provenance["subject"] = provenance;
        draft.provenance["body"] = "inferred";
        EXPECT_EQ(fixture.model.emailCard(draft).subjectMarked(), marked) << provenance;
    }
}

TEST(EmailActionCardModel, AFailedSendShowsItsLineUntilARetrySucceedsAndThenReadsSent)
{
    CardFixture fixture;
    fixture.model.setSelfEmail("me@home.org");
    EmailActionCardModel& card = fixture.model.emailCard(emailTo({ "me" }));
    fixture.succeeds = false;
    EXPECT_FALSE(card.send());
    EXPECT_EQ(card.errorText(), QString::fromUtf8(EmailActionCardModel::sendFailedText));
    EXPECT_TRUE(card.cancelVisible());
    EXPECT_FALSE(card.committed());

    fixture.succeeds = true;
    EXPECT_TRUE(card.send());
    EXPECT_TRUE(card.errorText().isEmpty());
    EXPECT_TRUE(card.committed());
    EXPECT_EQ(card.commitText(), QString::fromUtf8(EmailActionCardModel::sentLabel));
    EXPECT_EQ(card.commitSymbol(), "checkmark");
    EXPECT_FALSE(card.commitEnabled());
    EXPECT_FALSE(card.cancelVisible());
    EXPECT_EQ(fixture.sentEmails.size(), 2U);
}

TEST(EmailActionCardModel, KeepsConfirmTheRecipientOnceCommittedWhileTheTextIsStillTheDrafts)
{
    CardFixture fixture;
    EmailActionCardModel& card = fixture.model.emailCard(emailTo({ "ana@firm.com" }, "inferred"));
    // Committed elsewhere, for instance by the same reply drawn in another pane.
    fixture.model.setCommittedActionIDs({ "m1#0" });
    EXPECT_TRUE(card.committed());
    EXPECT_TRUE(card.confirmRecipientVisible());
}

TEST(EmailActionCardModel, SendsTheRecipientsAsTypedAndNoneWhenTheToFieldIsEmptied)
{
    struct Case {
        QString typed;
        std::vector<std::string> sent;
    };
    for (const Case& c : std::vector<Case> {
             { "ana@firm.com, bob ,, me", { "ana@firm.com", "bob", "me" } },
             { "", {} },
             { " , ", {} },
         }) {
        CardFixture fixture;
        EmailActionCardModel& card = fixture.model.emailCard(emailTo({ "ana@firm.com", "cy@firm.com" }, "inferred"));
        card.setTo(c.typed);
        card.setSubject(" Deck v2 ");
        ASSERT_TRUE(card.send()) << c.typed.toStdString();
        ASSERT_EQ(fixture.sentEmails.size(), 1U);
        const EmailDraft& sent = fixture.sentEmails.front();
        EXPECT_EQ(sent.to, c.sent);
        EXPECT_EQ(sent.subject, " Deck v2 ");
        EXPECT_EQ(sent.body, "Here it is.");
        EXPECT_EQ(sent.id, "m1#0");
        EXPECT_EQ(sent.provenance.at("to"), "inferred");
    }
}

TEST(EmailActionCardModel, BlockedSendingReachesNoMailClient)
{
    CardFixture fixture;
    EmailActionCardModel& unconfirmed = fixture.model.emailCard(emailTo({ "ana@firm.com" }, "inferred"));
    EmailActionCardModel& noAddress = fixture.model.emailCard(EmailDraft { .id = "m1#1", .to = { "me" } });
    EXPECT_FALSE(unconfirmed.send());
    EXPECT_FALSE(noAddress.send());
    EXPECT_TRUE(fixture.sentEmails.empty());
    EXPECT_TRUE(unconfirmed.errorText().isEmpty());
}

TEST(ZibboDrafts, KeepsEachCardsEditsByDraftIdAndFillsItFromTheDraftOnlyTheFirstTime)
{
    CardFixture fixture;
    EmailActionCardModel& email = fixture.model.emailCard(emailTo({ "ana@firm.com" }));
    email.setTo("bob@firm.com");
    EventActionCardModel& event = fixture.model.eventCard(EventDraft { .id = "m1#1", .title = "Sync" });
    event.setTitle("Weekly sync");

    // The card drawn again, for the same draft or a re-parse of the reply.
    EXPECT_EQ(&fixture.model.emailCard(emailTo({ "ana@firm.com" })), &email);
    EXPECT_EQ(email.to(), "bob@firm.com");
    QObject* again = fixture.model.eventCard(QVariant::fromValue(EventDraft { .id = "m1#1", .title = "Sync" }));
    EXPECT_EQ(again, &event);
    EXPECT_EQ(event.title(), "Weekly sync");
    // Another draft id is another card.
    EXPECT_NE(&fixture.model.emailCard(EmailDraft { .id = "m2#0" }), &email);
    EXPECT_EQ(fixture.model.emailCard(QVariant(QStringLiteral("m1#0"))), nullptr);
}

TEST(EventActionCardModel, ShowsEachLineAndEnablesAddingExactlyWhenTheTableSays)
{
    struct Case {
        const char* name;
        EventDraft draft;
        std::optional<QString> typedInvitees;
        bool committed;
        bool setTime;
        bool addressWarning;
        bool marked;
        bool invitesNote;
        QString label;
        QString symbol;
        bool enabled;
    };
    const QString add = EventActionCardModel::addLabel;
    const QString opened = EventActionCardModel::openedLabel;
    const QString onCalendar = EventActionCardModel::onCalendarLabel;
    const EventDraft withStart { .id = "m#1", .title = "Sync", .start = at("2026-07-09T14:00:00Z") };
    EventDraft invited = withStart;
    invited.attendees = { "ana@firm.com" };
    const std::vector<Case> cases {
        { "no start", EventDraft { .id = "m#1", .title = "Sync" }, {}, false, true, false, false, false, add,
            "calendar.badge.plus", false },
        { "a start", withStart, {}, false, false, false, false, false, add, "calendar.badge.plus", true },
        { "an invitee", invited, {}, false, false, false, false, true, add, "calendar.badge.plus", true },
        { "an entry without an at sign", withStart, "ana@firm.com, bob", false, false, true, true, true, add,
            "calendar.badge.plus", true },
        { "me", withStart, "me", false, false, false, false, false, add, "calendar.badge.plus", true },
        { "only commas and spaces", withStart, " , ,", false, false, false, false, false, add, "calendar.badge.plus",
            true },
        { "committed with an invitee", invited, {}, true, false, false, false, false, opened, "checkmark", false },
        { "committed without invitees", withStart, ", ", true, false, false, false, false, onCalendar, "checkmark",
            false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CardFixture fixture;
        EventActionCardModel& card = fixture.model.eventCard(c.draft);
        if (c.typedInvitees)
            card.setInvitees(*c.typedInvitees);
        if (c.committed) {
            ASSERT_TRUE(card.addToCalendar());
        }
        EXPECT_EQ(card.setTimeVisible(), c.setTime);
        EXPECT_EQ(card.addressWarningVisible(), c.addressWarning);
        EXPECT_EQ(card.inviteesMarked(), c.marked);
        EXPECT_EQ(card.invitesNoteVisible(), c.invitesNote);
        EXPECT_EQ(card.commitText(), c.label);
        EXPECT_EQ(card.commitSymbol(), c.symbol);
        EXPECT_EQ(card.commitEnabled(), c.enabled);
        EXPECT_EQ(card.cancelVisible(), !c.committed);
        EXPECT_TRUE(card.errorText().isEmpty());
    }
}

TEST(EventActionCardModel, StartsAtTheConstructionMomentUntilTheUserPicksAStart)
{
    CardFixture fixture;
    EventActionCardModel& card = fixture.model.eventCard(EventDraft { .id = "m#1", .title = "Sync" });
    EXPECT_EQ(card.start(), constructionMoment);
    EXPECT_FALSE(card.hasStart());
    EXPECT_FALSE(card.addToCalendar());
    EXPECT_TRUE(fixture.scheduledEvents.empty());

    // Picking the moment already shown is no change.
    card.chooseStart(card.startDateTime());
    EXPECT_FALSE(card.hasStart());
    card.chooseStart(card.startDateTime().addSecs(3600));
    EXPECT_TRUE(card.hasStart());
    EXPECT_FALSE(card.setTimeVisible());
    EXPECT_TRUE(card.commitEnabled());
    ASSERT_TRUE(card.addToCalendar());
    EXPECT_EQ(fixture.scheduledEvents.front().start, constructionMoment.addingSeconds(3600));
}

TEST(EventActionCardModel, MarksAnInferredTitleOrInviteesAndAGroundingTheRecordingDoesNotBearOut)
{
    struct Case {
        const char* name;
        std::map<std::string, std::string> provenance;
        std::vector<std::string> attendees;
        bool titleMarked;
        bool inviteesMarked;
    };
    const std::vector<Case> cases {
        { "inferred title", { { "title", "inferred" } }, {}, true, false },
        { "grounded title", { { "title", "grounded:rec1" } }, {}, false, false },
        { "no provenance", {}, { "ana@firm.com" }, false, false },
        { "inferred invitees", { { "attendees", "inferred" } }, { "ana@firm.com" }, false, true },
        { "grounded invitees", { { "attendees", "grounded:rec1" } }, { "ana@firm.com" }, false, false },
        { "a grounding without the address", { { "attendees", "grounded:rec1" } }, { "bob@firm.com" }, false, true },
        { "a grounding in an uncited recording", { { "attendees", "grounded:rec9" } }, { "ana@firm.com" }, false,
            true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CardFixture fixture;
        fixture.recordingTexts["rec9"] = "ana@firm.com";
        EventActionCardModel& card = fixture.model.eventCard(
            EventDraft { .id = "m#1", .title = "Sync", .attendees = c.attendees, .provenance = c.provenance });
        card.setCitedSources(QVariant(QStringList { "rec1" }));
        EXPECT_EQ(card.titleMarked(), c.titleMarked);
        EXPECT_EQ(card.inviteesMarked(), c.inviteesMarked);
    }
}

TEST(EventActionCardModel, AFailedCommitShowsItsLineUntilARetrySucceeds)
{
    CardFixture fixture;
    EventActionCardModel& card
        = fixture.model.eventCard(EventDraft { .id = "m#1", .title = "Sync", .start = at("2026-07-09T14:00:00Z") });
    fixture.succeeds = false;
    EXPECT_FALSE(card.addToCalendar());
    EXPECT_EQ(card.errorText(), QString::fromUtf8(EventActionCardModel::commitFailedText));
    EXPECT_TRUE(card.cancelVisible());
    fixture.succeeds = true;
    EXPECT_TRUE(card.addToCalendar());
    EXPECT_TRUE(card.errorText().isEmpty());
    EXPECT_TRUE(card.committed());
}

TEST(EventActionCardModel, MovesTheEndWithTheStartKeepingTheProposedLength)
{
    struct Case {
        const char* name;
        std::optional<Support::Date> start;
        std::optional<Support::Date> end;
        std::optional<std::int64_t> durationMinutes;
        Support::Date movedStart;
        Support::Date sentEnd;
    };
    const std::vector<Case> cases {
        { "a meeting moved to the day before", at("2026-07-09T14:00:00Z"), at("2026-07-09T15:00:00Z"), {},
            at("2026-07-08T14:00:00Z"), at("2026-07-08T15:00:00Z") },
        { "a meeting moved later than its end", at("2026-07-09T14:00:00Z"), at("2026-07-09T14:45:00Z"), 90,
            at("2026-07-10T09:00:00Z"), at("2026-07-10T09:45:00Z") },
        { "an end not after the start takes the duration", at("2026-07-09T14:00:00Z"), at("2026-07-09T13:00:00Z"), 20,
            at("2026-07-09T16:00:00Z"), at("2026-07-09T16:20:00Z") },
        { "no end and no duration is half an hour", at("2026-07-09T14:00:00Z"), {}, {}, at("2026-07-09T16:00:00Z"),
            at("2026-07-09T16:30:00Z") },
        { "no start: the end when still later", {}, at("2026-07-09T15:00:00Z"), {}, at("2026-07-09T14:00:00Z"),
            at("2026-07-09T15:00:00Z") },
        { "no start: past the end, the duration", {}, at("2026-07-09T15:00:00Z"), 0, at("2026-07-09T18:00:00Z"),
            at("2026-07-09T18:01:00Z") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CardFixture fixture;
        EventActionCardModel& card = fixture.model.eventCard(EventDraft {
            .id = "m#1", .title = "Sync", .start = c.start, .end = c.end, .durationMinutes = c.durationMinutes });
        card.chooseStart(c.movedStart);
        ASSERT_TRUE(card.addToCalendar());
        const EventDraft& sent = fixture.scheduledEvents.front();
        EXPECT_EQ(sent.start, c.movedStart);
        EXPECT_EQ(sent.end, c.sentEnd);
        EXPECT_EQ(sent.durationMinutes, c.durationMinutes);
    }
}

TEST(EventActionCardModel, SendsMeAsTheOwnAddressOrLeavesItOutAndPassesInvalidEntriesOn)
{
    struct Case {
        std::optional<std::string> selfEmail;
        std::vector<std::string> attendees;
        QString label;
    };
    for (const Case& c : std::vector<Case> {
             { "me@home.org", { "me@home.org", "ana@firm.com", "bob" }, EventActionCardModel::openedLabel },
             { std::nullopt, { "ana@firm.com", "bob" }, EventActionCardModel::openedLabel },
         }) {
        CardFixture fixture;
        fixture.model.setSelfEmail(c.selfEmail);
        EventActionCardModel& card = fixture.model.eventCard(EventDraft { .id = "m#1",
            .title = " Sync ",
            .start = at("2026-07-09T14:00:00Z"),
            .notes = "Bring the deck",
            .attendees = { "me", "ana@firm.com", "bob" } });
        EXPECT_EQ(card.invitees(), "me, ana@firm.com, bob");
        ASSERT_TRUE(card.addToCalendar());
        const EventDraft& sent = fixture.scheduledEvents.front();
        EXPECT_EQ(sent.attendees, c.attendees);
        EXPECT_EQ(sent.title, " Sync ");
        EXPECT_EQ(sent.notes, "Bring the deck");
        EXPECT_EQ(card.commitText(), c.label);
    }
    // Only "me" and no own address: the calendar gets nobody to invite.
    CardFixture fixture;
    EventActionCardModel& card = fixture.model.eventCard(
        EventDraft { .id = "m#2", .title = "Focus", .start = at("2026-07-09T14:00:00Z"), .attendees = { "me" } });
    EXPECT_FALSE(card.invitesNoteVisible());
    ASSERT_TRUE(card.addToCalendar());
    EXPECT_TRUE(fixture.scheduledEvents.front().attendees.empty());
    EXPECT_EQ(card.commitText(), QString::fromUtf8(EventActionCardModel::onCalendarLabel));
}

TEST(EventActionCardModel, DismissingPutsTheDraftIdInTheDismissedSetAlsoOnceCommitted)
{
    CardFixture fixture;
    EventActionCardModel& card
        = fixture.model.eventCard(EventDraft { .id = "m#1", .title = "Sync", .start = at("2026-07-09T14:00:00Z") });
    ASSERT_TRUE(card.addToCalendar());
    card.dismiss();
    EXPECT_EQ(fixture.model.dismissedActionIDs(), QStringList { "m#1" });
    fixture.model.emailCard(emailTo({ "me" })).dismiss();
    EXPECT_EQ(fixture.model.dismissedActionIDs(), (QStringList { "m#1", "m1#0" }));
}

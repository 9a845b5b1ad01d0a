#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <thread>

#include <gtest/gtest.h>

#include "CorvelleApp/Desktop/AssistantActions.h"
#include "CorvelleApp/Desktop/CalendarConsent.h"
#include "CorvelleApp/Desktop/EventKitCalendarWriter.h"
#include "CorvelleApp/Desktop/NSSharingEmailComposer.h"
#include "Platform/DesktopHandlerLauncher.h"
#include "Support/Clock.h"
#include "Support/Executor.h"
#include "Support/MainQueue.h"
#include "Support/Url.h"
#include "TestSupport/ScratchFolder.h"

// The suite compiles a few files to an object; this file's helpers keep their own names.
namespace DesktopActionsTests {

using namespace CorvelleApp;
using Platform::DesktopHandlerLauncher;

namespace {

std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A calendar file with its folded lines joined again.
std::string unfolded(std::string text)
{
    for (auto at = text.find("\r\n "); at != std::string::npos; at = text.find("\r\n ", at)) {
        text.erase(at, 3);
    }
    return text;
}

// Stand-in handler programs in a folder that is the whole $PATH of the test: each records its
// argument vector (arguments split by \x1f, calls ended by \x1e) and runs `body` (shell code,
// typically an exit status) after.
class StandIns : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directory(bin());
        savedPath_ = std::getenv("PATH") ? std::getenv("PATH") : "";
        ::setenv("PATH", bin().c_str(), 1);
    }
    void TearDown() override { ::setenv("PATH", savedPath_.c_str(), 1); }

    std::filesystem::path bin() const { return scratch_ / "bin"; }
    std::filesystem::path folder() const { return scratch_ / "cache" / "Corvelle" / "voxlet-invites"; }

    void standIn(const std::string& name, const std::string& body)
    {
        const auto path = bin() / name;
        std::ofstream(path) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\037' \"$a\"; done >> '"
                            << (scratch_ / (name + ".calls")).string() << "'\nprintf '\\036' >> '"
                            << (scratch_ / (name + ".calls")).string() << "'\n"
                            << body << "\n";
        ::chmod(path.c_str(), 0755);
    }

    // Every call of the stand-in, each its argument vector.
    std::vector<std::vector<std::string>> calls(const std::string& name) const
    {
        std::vector<std::vector<std::string>> out;
        const auto text = readFile(scratch_ / (name + ".calls"));
        std::size_t begin = 0;
        while (begin < text.size()) {
            const auto end = text.find('\x1e', begin);
            std::vector<std::string> arguments;
            std::size_t a = begin;
            while (a < end) {
                const auto b = text.find('\x1f', a);
                arguments.push_back(text.substr(a, b - a));
                a = b + 1;
            }
            out.push_back(arguments);
            begin = end + 1;
        }
        return out;
    }

    std::shared_ptr<DesktopHandlerLauncher> launcher() const
    {
        return std::make_shared<DesktopHandlerLauncher>(std::chrono::seconds(5));
    }

    EventKitCalendarWriter writer(std::shared_ptr<Support::Clock> clock = nullptr) const
    {
        return EventKitCalendarWriter({ .launcher = launcher(),
            .folder = folder(),
            .now = [] { return Support::Date::fromSecondsSince1970(1741000000); },
            .clock = std::move(clock) });
    }

    // The calendar files left in the folder, by name.
    std::vector<std::string> calendarFiles() const
    {
        std::vector<std::string> names;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(folder(), error)) {
            if (entry.path().extension() == ".ics") {
                names.push_back(entry.path().filename().string());
            }
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    static EventDraft draft()
    {
        EventDraft event;
        event.id = "#2";
        event.title = "Planning";
        event.start = Support::Date::fromSecondsSince1970(1741102200);
        event.notes = "Bring the numbers";
        event.attendees = { "ana@example.com", "", "bo@example.com" };
        return event;
    }

    TestSupport::ScratchFolder scratch_ { "actions" };
    std::string savedPath_;
};

const std::string recordOpenedFile = "case \"$1\" in /*) /bin/cat \"$1\" > \"$1.seen\";; esac";

} // namespace

using DesktopHandlerLauncherTest = StandIns;

TEST_F(DesktopHandlerLauncherTest, HandsTheArgumentsOverUnchangedWithoutAShell)
{
    standIn("xdg-open", "exit 3");
    const std::vector<std::string> arguments { "a b", "'quoted'", "$(touch /tmp/x)", "--", "-x", "", "é\n" };
    const auto result = launcher()->run("xdg-open", arguments);
    EXPECT_EQ(result.status, DesktopHandlerLauncher::Status::exited);
    EXPECT_EQ(result.exitCode, 3);
    EXPECT_FALSE(result.succeeded());
    EXPECT_EQ(calls("xdg-open"), std::vector<std::vector<std::string>> { arguments });
}

TEST_F(DesktopHandlerLauncherTest, ReportsAMissingProgramAndCapturesOutput)
{
    EXPECT_EQ(launcher()->run("xdg-email", {}).status, DesktopHandlerLauncher::Status::notFound);
    EXPECT_EQ(launcher()->run("/bin/true", {}).status, DesktopHandlerLauncher::Status::notFound);
    standIn("xdg-mime", "echo calendar.desktop");
    const auto result = launcher()->run("xdg-mime", { "query" }, DesktopHandlerLauncher::Output::capture);
    EXPECT_TRUE(result.succeeded());
    EXPECT_EQ(result.output, "calendar.desktop\n");
}

TEST_F(DesktopHandlerLauncherTest, LeavesAHandlerRunningPastTheLimitAndCallsItTaken)
{
    standIn("xdg-open", "exec /bin/sleep 5");
    const DesktopHandlerLauncher shortLimit(std::chrono::milliseconds(200));
    const auto begun = std::chrono::steady_clock::now();
    const auto result = shortLimit.run("xdg-open", { "x" });
    EXPECT_EQ(result.status, DesktopHandlerLauncher::Status::stillRunning);
    EXPECT_TRUE(result.succeeded());
    EXPECT_LT(std::chrono::steady_clock::now() - begun, std::chrono::seconds(3));
}

using EventKitCalendarWriterTest = StandIns;

TEST_F(EventKitCalendarWriterTest, OpensAnInviteForADraftWithAttendees)
{
    standIn("xdg-open", recordOpenedFile + "\nexit 0");
    standIn("xdg-mime", "echo calendar.desktop");
    const auto result = writer().schedule(draft(), std::string("me@example.com"));
    ASSERT_EQ(result, ScheduleResult(std::string("ics:invite--2.ics")));
    const auto opened = calls("xdg-open");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], std::vector<std::string> { (folder() / "invite--2.ics").string() });
    const auto text = unfolded(readFile(folder() / "invite--2.ics.seen"));
    EXPECT_NE(text.find("ORGANIZER:mailto:me@example.com\r\n"), std::string::npos);
    EXPECT_NE(text.find("RSVP=TRUE:mailto:ana@exam"), std::string::npos);
    EXPECT_TRUE(calls("xdg-mime").empty());
}

TEST_F(EventKitCalendarWriterTest, FallsBackToTheEventFileWhenTheInviteCannotBeOpened)
{
    standIn("xdg-open", recordOpenedFile + "\ncase \"$1\" in */invite-*) exit 1;; esac\nexit 0");
    standIn("xdg-mime", "echo calendar.desktop");
    const auto result = writer().schedule(draft(), std::string("me@example.com"));
    ASSERT_EQ(result, ScheduleResult(std::string("#2")));
    EXPECT_EQ(calls("xdg-mime"), (std::vector<std::vector<std::string>> { { "query", "default", "text/calendar" } }));
    const auto opened = calls("xdg-open");
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[1], std::vector<std::string> { (folder() / "event--2.ics").string() });
    const auto text = unfolded(readFile(folder() / "event--2.ics.seen"));
    EXPECT_NE(text.find("DESCRIPTION:Bring the numbers\\n\\nInvitees: ana@example.com\\, \\, bo@example.com\r\n"),
        std::string::npos)
        << text;
    EXPECT_EQ(text.find("ATTENDEE"), std::string::npos);
    EXPECT_EQ(text.find("ORGANIZER"), std::string::npos);
}

TEST_F(EventKitCalendarWriterTest, SavesADraftWithoutAttendeesWithItsNotesUnchanged)
{
    standIn("xdg-open", recordOpenedFile + "\nexit 0");
    standIn("xdg-mime", "echo calendar.desktop");
    auto event = draft();
    event.attendees.clear();
    ASSERT_EQ(writer().schedule(event, std::nullopt), ScheduleResult(std::string("#2")));
    const auto text = unfolded(readFile(folder() / "event--2.ics.seen"));
    EXPECT_NE(text.find("DESCRIPTION:Bring the numbers\r\n"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(folder() / "invite--2.ics"));
}

TEST_F(EventKitCalendarWriterTest, IsDeniedWithoutARegisteredCalendarApplication)
{
    standIn("xdg-open", "exit 0");
    for (const std::string answer : { "exit 0", "exit 4", "echo '  '" }) {
        standIn("xdg-mime", answer);
        auto event = draft();
        event.attendees.clear();
        EXPECT_EQ(writer().schedule(event, std::nullopt),
            ScheduleResult(ActionError { ActionError::Kind::permissionDenied, {} }))
            << answer;
        EXPECT_FALSE(writer().requestWriteAccess());
    }
    EXPECT_TRUE(calls("xdg-open").empty());
}

TEST_F(EventKitCalendarWriterTest, FailsInTheSystemsVoiceWhenTheEventCannotBeOpened)
{
    standIn("xdg-open", "exit 1");
    standIn("xdg-mime", "echo calendar.desktop");
    const auto result = writer().schedule(draft(), std::nullopt);
    ASSERT_TRUE(std::holds_alternative<ActionError>(result));
    EXPECT_EQ(std::get<ActionError>(result).kind, ActionError::Kind::failed);
    EXPECT_EQ(std::get<ActionError>(result).message, "Couldn't open the event in your calendar app.");
}

TEST_F(EventKitCalendarWriterTest, LaunchesNothingForADraftWithoutAStart)
{
    standIn("xdg-open", "exit 0");
    standIn("xdg-mime", "echo calendar.desktop");
    auto event = draft();
    event.start.reset();
    EXPECT_EQ(
        writer().schedule(event, std::nullopt), ScheduleResult(ActionError { ActionError::Kind::invalidTime, {} }));
    EXPECT_TRUE(calls("xdg-open").empty());
    EXPECT_TRUE(calls("xdg-mime").empty());
    EXPECT_FALSE(std::filesystem::exists(folder()));
}

// The calendar application reads the file xdg-open handed it as it starts: an opened file stays
// for a while, then goes; a file nothing opened goes at once, and so do the files an earlier run
// left behind once they are old enough.
TEST_F(EventKitCalendarWriterTest, RemovesEachFileOnceTheCalendarApplicationHasHadTimeToReadIt)
{
    standIn("xdg-mime", "echo calendar.desktop");
    const struct {
        std::string xdgOpen;
        bool attendees;
        std::vector<std::string> leftAtOnce;
    } cases[] = {
        { "exit 0", true, { "invite--2.ics" } },
        { "exit 0", false, { "event--2.ics" } },
        // The invite could not be opened: it goes, and the plain event is opened instead.
        { "case \"$1\" in */invite-*) exit 1;; esac\nexit 0", true, { "event--2.ics" } },
        // Nothing could be opened: nothing stays.
        { "exit 1", true, {} },
    };
    for (const auto& c : cases) {
        std::filesystem::remove_all(folder());
        standIn("xdg-open", c.xdgOpen);
        const auto clock = std::make_shared<Support::ManualClock>();
        auto calendar = writer(clock);
        auto event = draft();
        if (!c.attendees) {
            event.attendees.clear();
        }
        calendar.schedule(event, std::string("me@example.com"));
        EXPECT_EQ(calendarFiles(), c.leftAtOnce) << c.xdgOpen;
        clock->advance(std::chrono::minutes(5));
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!calendarFiles().empty() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_EQ(calendarFiles(), std::vector<std::string> {}) << c.xdgOpen;
    }
}

TEST_F(EventKitCalendarWriterTest, RemovesTheFilesAnEarlierRunLeftOnceTheyAreOldEnough)
{
    standIn("xdg-open", "exit 0");
    standIn("xdg-mime", "echo calendar.desktop");
    std::filesystem::create_directories(folder());
    const auto now = std::filesystem::file_time_type::clock::now();
    for (const auto& [name, age] : std::vector<std::pair<std::string, std::chrono::minutes>> {
             { "invite-old.ics", std::chrono::minutes(6) },
             { "event-old.ics", std::chrono::minutes(60 * 24) },
             { "invite-recent.ics", std::chrono::minutes(1) },
         }) {
        std::ofstream(folder() / name) << "x";
        std::filesystem::last_write_time(folder() / name, now - age);
    }
    // At launch.
    writer().removeUsedFiles();
    EXPECT_EQ(calendarFiles(), std::vector<std::string> { "invite-recent.ics" });
    // And before each schedule.
    std::filesystem::last_write_time(folder() / "invite-recent.ics", now - std::chrono::minutes(6));
    auto event = draft();
    event.attendees.clear();
    writer().schedule(event, std::nullopt);
    EXPECT_EQ(calendarFiles(), std::vector<std::string> { "event--2.ics" });
}

using NSSharingEmailComposerTest = StandIns;

namespace {

struct DecodedMailto {
    std::vector<std::string> to;
    std::string subject;
    std::string body;
};

DecodedMailto decode(const std::string& uri)
{
    EXPECT_EQ(uri.rfind("mailto:", 0), 0u);
    DecodedMailto out;
    const auto question = uri.find('?');
    const std::string path = uri.substr(7, question - 7);
    std::size_t begin = 0;
    while (!path.empty() && begin <= path.size()) {
        const auto comma = std::min(path.find(',', begin), path.size());
        out.to.push_back(Support::percentDecode(path.substr(begin, comma - begin)));
        begin = comma + 1;
    }
    const std::string query = uri.substr(question + 1);
    EXPECT_EQ(query.rfind("subject=", 0), 0u);
    const auto amp = query.find("&body=");
    EXPECT_NE(amp, std::string::npos);
    // Exactly two query items: nothing in the texts split them.
    EXPECT_EQ(std::count(query.begin(), query.end(), '&'), 1);
    EXPECT_EQ(query.find('#'), std::string::npos);
    out.subject = Support::percentDecode(query.substr(8, amp - 8));
    out.body = Support::percentDecode(query.substr(amp + 6));
    return out;
}

std::string crlf(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            continue;
        }
        if (text[i] == '\n' || text[i] == '\r') {
            out += "\r\n";
        } else {
            out += text[i];
        }
    }
    return out;
}

} // namespace

TEST_F(NSSharingEmailComposerTest, HandsOneMailtoAddressThatDecodesBackToTheDraft)
{
    standIn("xdg-email", "exit 0");
    const struct {
        std::vector<std::string> to;
        std::optional<std::string> selfEmail;
        std::vector<std::string> recipients;
        std::string subject;
        std::string body;
    } cases[] = {
        { { "a@x.org", "b@y.org" }, std::nullopt, { "a@x.org", "b@y.org" }, "Hi", "Body" },
        { { "me" }, std::string("self@x.org"), { "self@x.org" }, "Résumé & more", "Line 1\nLine 2\r\nLine 3\rEnd" },
        { { "me" }, std::nullopt, {}, "a=b+c #1 50%", "ünïcödé 👍🏽 ?&=#%+" },
        { { "Me", " me", "me " }, std::string("self@x.org"), {}, "", "" },
        { { "a@x.org?cc=evil@x.org", "b@x.org&bcc=c@x.org", "c@x.org,d@x.org", "-oProxy@x.org", "e@x.org#f",
              "g@x.org%0A", "h @x.org", "noat", "two@@x.org", "ok+tag@x.org" },
            std::nullopt, { "ok+tag@x.org" }, "s", "b" },
        { { "", "me", "a@x.org" }, std::string("-me@x.org"), { "a@x.org" }, "s", "b" },
    };
    std::size_t call = 0;
    for (const auto& c : cases) {
        NSSharingEmailComposer composer(launcher());
        EmailDraft email { "#1", c.to, c.subject, c.body, {} };
        EXPECT_EQ(composer.compose(email, c.selfEmail), std::nullopt);
        const auto all = calls("xdg-email");
        ASSERT_EQ(all.size(), ++call);
        ASSERT_EQ(all.back().size(), 1u);
        const auto decoded = decode(all.back()[0]);
        EXPECT_EQ(decoded.to, c.recipients) << all.back()[0];
        EXPECT_EQ(decoded.subject, crlf(c.subject));
        EXPECT_EQ(decoded.body, crlf(c.body));
    }
    EXPECT_EQ(
        NSSharingEmailComposer::mailtoURI({ "a@x.org" }, "a b", "x\ny"), "mailto:a@x.org?subject=a%20b&body=x%0D%0Ay");
}

TEST_F(NSSharingEmailComposerTest, UsesXdgOpenWhenXdgEmailIsMissingOrFails)
{
    standIn("xdg-open", "exit 0");
    NSSharingEmailComposer composer(launcher());
    const EmailDraft email { "#1", { "a@x.org" }, "Hi", "There", {} };
    EXPECT_EQ(composer.compose(email, std::nullopt), std::nullopt);
    standIn("xdg-email", "exit 1");
    EXPECT_EQ(composer.compose(email, std::nullopt), std::nullopt);
    const auto opened = calls("xdg-open");
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0], std::vector<std::string> { "mailto:a@x.org?subject=Hi&body=There" });
    EXPECT_EQ(opened[1], opened[0]);
    EXPECT_EQ(calls("xdg-email"), std::vector<std::vector<std::string>> { opened[0] });
}

TEST_F(NSSharingEmailComposerTest, ReportsNoMailClientWhenBothFail)
{
    NSSharingEmailComposer composer(launcher());
    const EmailDraft email { "#1", { "a@x.org" }, "Hi", "There", {} };
    EXPECT_EQ(composer.compose(email, std::nullopt), ActionError { ActionError::Kind::noMailClient });
    standIn("xdg-email", "exit 2");
    standIn("xdg-open", "exit 4");
    EXPECT_EQ(composer.compose(email, std::nullopt), ActionError { ActionError::Kind::noMailClient });
}

TEST(AssistantActions, AsksForTheCalendarOnceAndUsesTheStoredAddress)
{
    auto calendar = std::make_shared<MockCalendarWriter>();
    auto mail = std::make_shared<MockEmailComposer>();
    int asks = 0;
    auto consent = std::make_shared<CalendarConsent>(
        [&asks] {
            ++asks;
            return true;
        },
        std::make_shared<Support::InlineExecutor>());
    auto mainQueue = std::make_shared<Support::ManualMainQueue>();
    std::string stored;
    AssistantActions actions({ calendar, mail, consent, [&stored] { return stored; },
        std::make_shared<Support::InlineExecutor>(), mainQueue });

    std::vector<bool> results;
    const auto record = [&results](bool ok) { results.push_back(ok); };
    EventDraft event;
    event.id = "#0";
    actions.scheduleAssistantEvent(event, record);
    stored = "me@x.org";
    actions.scheduleAssistantEvent(event, record);
    calendar->setResult(ActionError { ActionError::Kind::permissionDenied });
    actions.scheduleAssistantEvent(event, record);
    const EmailDraft email { "#1", { "me" }, "s", "b", {} };
    actions.composeAssistantEmail(email, std::string("viewmodel@x.org"), record);
    mail->setResult(ActionError { ActionError::Kind::noMailClient });
    actions.composeAssistantEmail(email, std::nullopt, record);
    EXPECT_TRUE(results.empty());
    mainQueue->drain();

    EXPECT_EQ(results, (std::vector<bool> { true, true, false, true, false }));
    EXPECT_EQ(asks, 1);
    EXPECT_EQ(consent->lastGrant(), true);
    EXPECT_EQ(calendar->scheduled(),
        (std::vector<MockCalendarWriter::Call> {
            { event, std::nullopt }, { event, "me@x.org" }, { event, "me@x.org" } }));
    EXPECT_EQ(
        mail->composed(), (std::vector<MockEmailComposer::Call> { { email, "me@x.org" }, { email, "me@x.org" } }));
}

} // namespace DesktopActionsTests

// A channel's Tasks tab in the real program on the private desktop, against the local fake
// backend and its realtime peer: Ana's "Launch" board shows its example, asks for an assignee,
// adds Ben's dated task that Ben's own feed receives, shows Ben's task without a reload, moves
// and re-dates a card that Ben's feed sees, follows Ben's move to Done, and keeps Ana's typed
// description while Ben renames the open task and saves only the description; a follow-up goes to
// Ben's address through the desktop's mail handler (a stand-in first on the program's PATH), and
// a handler that fails shows the composer's error; the reports of this week and of last week each
// quote their own week's calls, and a failed generation keeps the card as it was. Then, in the same
// program on a "Faults" channel of its own: a failed move and a failed rename, a task added while
// Ana's socket is down, an unknown status, and a task list the program cannot read, with Retry.
//
// The suite runs on the desktop that EndToEndDictationTests.cpp starts for every "EndToEnd"
// suite of this test program.
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "AccountKit/FakeChannelRealtime.h"
#include "AccountKit/FakeChannelTables.h"
#include "ChannelsKit/ChannelRealtimeClient.h"
#include "CorvelleApp/Channels/ChannelWalk.h"
#include "Platform/DesktopTestTools.h"
#include "Support/Date.h"
#include "Support/Executor.h"

namespace EndToEndChannelTasksTests {

namespace {

using namespace ChannelWalks;
using CorvelleAppTests::readFile;

// "MMM d" of a day key ("2026-12-20" is "Dec 20").
std::string monthDay(const std::string& dayKey)
{
    static const char* const months[]
        = { "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" };
    return std::string(months[std::stoi(dayKey.substr(5, 2)) - 1]) + " "
        + std::to_string(std::stoi(dayKey.substr(8, 2)));
}

// The calendar's name of a day key's button ("2026-12-20" is "20 December 2026").
std::string dayButtonName(const std::string& dayKey)
{
    static const char* const months[] = { "January", "February", "March", "April", "May", "June", "July", "August",
        "September", "October", "November", "December" };
    return std::to_string(std::stoi(dayKey.substr(8, 2))) + " " + months[std::stoi(dayKey.substr(5, 2)) - 1] + " "
        + dayKey.substr(0, 4);
}

// The local calendar day `days` from now, "yyyy-MM-dd".
std::string localDayKey(int days)
{
    const std::time_t now = std::time(nullptr) + days * 86400;
    std::tm local {};
    localtime_r(&now, &local);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return text;
}

// `text` with its %XX escapes decoded (a mailto address's parts).
std::string percentDecoded(const std::string& text)
{
    std::string decoded;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            decoded += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            decoded += text[i];
        }
    }
    return decoded;
}

// A mailto address's recipients and its query's fields, decoded.
struct Mailto {
    std::string to;
    std::map<std::string, std::string> fields;
};

Mailto parsedMailto(const std::string& address)
{
    Mailto mail;
    if (!address.starts_with("mailto:")) {
        return mail;
    }
    const auto query = address.find('?');
    mail.to = percentDecoded(address.substr(7, query == std::string::npos ? std::string::npos : query - 7));
    if (query == std::string::npos) {
        return mail;
    }
    std::istringstream pairs(address.substr(query + 1));
    for (std::string pair; std::getline(pairs, pair, '&');) {
        const auto equals = pair.find('=');
        mail.fields[pair.substr(0, equals)]
            = equals == std::string::npos ? "" : percentDecoded(pair.substr(equals + 1));
    }
    return mail;
}

// The ISO week of a moment on the UTC calendar: its Monday 00:00 (seconds since 1970), its
// number and the year it belongs to.
struct IsoWeek {
    std::time_t monday = 0;
    int number = 0;
    int year = 0;
    std::string label() const { return "Week " + std::to_string(number) + ", " + std::to_string(year); }
};

IsoWeek isoWeekOf(std::time_t moment)
{
    std::tm day {};
    gmtime_r(&moment, &day);
    const int sinceMonday = (day.tm_wday + 6) % 7;
    IsoWeek week;
    week.monday = moment - sinceMonday * 86400 - day.tm_hour * 3600 - day.tm_min * 60 - day.tm_sec;
    // The week belongs to the year of its Thursday, and is numbered by that Thursday's day of it.
    const std::time_t thursday = week.monday + 3 * 86400;
    std::tm thursdayDay {};
    gmtime_r(&thursday, &thursdayDay);
    week.year = thursdayDay.tm_year + 1900;
    week.number = thursdayDay.tm_yday / 7 + 1;
    return week;
}

std::string iso8601(std::time_t moment)
{
    return Support::Date::fromSecondsSince1970(static_cast<double>(moment)).iso8601();
}

// The stand-ins of the desktop's mail handlers, first on the program's PATH: each records its
// arguments (ended by \x1f, calls by \x1e); xdg-email opens the mail program unless the file
// `mailFails` exists, and xdg-open takes no mailto address.
class MailStandIns {
public:
    explicit MailStandIns(std::filesystem::path folder)
        : folder_(std::move(folder))
    {
        std::filesystem::create_directories(bin());
        standIn("xdg-email", "[ -e '" + mailFails().string() + "' ] && exit 1\nexit 0");
        standIn("xdg-open", "case \"$1\" in\n  mailto:*) exit 1;;\nesac\nexit 0");
    }
    std::string pathEntry() const
    {
        const char* path = std::getenv("PATH");
        return "PATH=" + bin().string() + ":" + (path != nullptr ? path : "/usr/bin:/bin");
    }
    std::filesystem::path mailFails() const { return folder_ / "mail-fails"; }
    std::vector<std::vector<std::string>> calls(const std::string& name) const
    {
        std::vector<std::vector<std::string>> found;
        std::istringstream text(readFile(folder_ / (name + ".calls")));
        for (std::string call; std::getline(text, call, '\x1e');) {
            std::vector<std::string> arguments;
            std::istringstream pieces(call);
            for (std::string argument; std::getline(pieces, argument, '\x1f');) {
                arguments.push_back(argument);
            }
            found.push_back(arguments);
        }
        return found;
    }

private:
    std::filesystem::path bin() const { return folder_ / "bin"; }
    void standIn(const std::string& name, const std::string& body) const
    {
        const auto record = (folder_ / (name + ".calls")).string();
        const auto path = bin() / name;
        std::ofstream(path) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\037' \"$a\"; done >> '" << record
                            << "'\nprintf '\\036' >> '" << record << "'\n"
                            << body << "\n";
        ::chmod(path.c_str(), 0755);
    }

    std::filesystem::path folder_;
};

// Ben's own live feed of the channel's tasks, as the program's page asks for it.
class TaskFeed {
public:
    TaskFeed(TestPeers::FakeBackend& backend, const AccountKit::AuthSession& session, const std::string& channelID)
    {
        ChannelsKit::ChannelRealtimeClient::Configuration configuration;
        configuration.identity = [session](std::stop_token) {
            return ChannelsKit::ChannelsIdentity { session.accessToken, session.userID, session.email };
        };
        configuration.socketURL
            = ChannelsKit::ChannelRealtimeClient::makeSocketURL(backend.realtimeURL(), backend.publishableKey());
        configuration.executor = std::make_shared<Support::ThreadPoolExecutor>(2);
        client_ = ChannelsKit::ChannelRealtimeClient::create(std::move(configuration));
        client_->setOnTaskChange([this](const ChannelsKit::ChannelTask& task, bool deleted) {
            std::lock_guard lock(mutex_);
            if (!deleted) {
                changes_.push_back(task);
            }
        });
        ChannelsKit::RealtimeTopic topic { .name = "channel:" + channelID };
        for (const char* event : { "INSERT", "UPDATE" }) {
            topic.postgresChanges.push_back({ .event = event,
                .schema = "public",
                .table = "channel_tasks",
                .filter = "channel_id=eq." + channelID });
        }
        client_->start({ topic });
    }
    ~TaskFeed() { client_->stop(); }

    // Whether a received row satisfies `test`, within `limit`.
    template <typename Test> bool receives(Test test, std::chrono::milliseconds limit = std::chrono::seconds(10))
    {
        return PlatformTests::waitUntil(
            [&] {
                std::lock_guard lock(mutex_);
                for (const auto& task : changes_) {
                    if (test(task)) {
                        return true;
                    }
                }
                return false;
            },
            limit);
    }

private:
    std::shared_ptr<ChannelsKit::ChannelRealtimeClient> client_;
    std::mutex mutex_;
    std::vector<ChannelsKit::ChannelTask> changes_;
};

// The walks share one backend and one program: each opens a channel of its own from the sidebar.
class EndToEndChannelTasks : public ChannelWalk {
protected:
    EndToEndChannelTasks()
        : ChannelWalk(ground)
    {
    }
    static void SetUpTestSuite() { ground = std::make_shared<WalkGround>("e2e-channel-tasks"); }
    static void TearDownTestSuite()
    {
        ground->finish();
        ground.reset();
    }
    void SetUp() override
    {
        ChannelWalk::SetUp();
        if (std::find(environment.begin(), environment.end(), mail.pathEntry()) == environment.end()) {
            environment.push_back(mail.pathEntry());
        }
    }

    std::optional<ChannelsKit::ChannelTask> storedTask(
        const AccountKit::AuthSession& session, const std::string& channelID, const std::string& title)
    {
        for (const auto& task : clientOf(session)->listTasks(channelID)) {
            if (task.title == title) {
                return task;
            }
        }
        return std::nullopt;
    }

    // The bodies of the task updates sent, in order.
    std::vector<nlohmann::json> taskPatches()
    {
        std::vector<nlohmann::json> bodies;
        for (const auto& request : backend.channels().requests()) {
            if (request.method == "PATCH" && request.path.find("channel_tasks") != std::string::npos) {
                bodies.push_back(nlohmann::json::parse(request.body, nullptr, false));
            }
        }
        return bodies;
    }

    // Opens a card's actions menu and picks an item of it.
    void pickFromCardMenu(const std::string& title, const std::string& item)
    {
        ASSERT_TRUE(clickAt(settled("Task actions for " + title))) << log();
        ASSERT_TRUE(clickAt(settled(item, std::chrono::seconds(10)))) << log();
    }

    MailStandIns mail { scratch_.path() };
    static inline std::shared_ptr<WalkGround> ground;
};

TEST_F(EndToEndChannelTasks, TheBoardIsSharedLiveAndKeepsWhatEachMemberChanged)
{
    const auto anaID = accountOf("ana@example.com");
    const auto benID = accountOf("ben@example.com");
    writeSettings();
    const auto ana = signInForKeptProgram("ana@example.com");
    const auto ben = signIn("ben@example.com", As::anotherComputer);
    const auto launch = clientOf(ana)->createChannel("Launch");
    clientOf(ana)->addMember(launch.id, benID);
    // For the reports: the enabled "Weekly sync" over every meeting type, and three shared calls
    // analysed for everyone, two of this ISO week and one of the week before.
    clientOf(ana)->createReportKit(
        launch.id, "Weekly sync", {}, std::nullopt, "channel", {}, std::nullopt, "weekly", true);
    const auto thisWeek = isoWeekOf(std::time(nullptr));
    const auto lastWeek = isoWeekOf(thisWeek.monday - 86400);
    const struct {
        std::string title;
        std::time_t startedAt;
        std::string summary;
    } calls[] = {
        { "Monday planning", thisWeek.monday + 3600, "The team split the launch into three tracks." },
        { "Venue walkthrough", thisWeek.monday + 7200, "Ben found two rooms that fit everyone." },
        { "Old retro", lastWeek.monday + 3600, "Last sprint ran long on reviews." },
    };
    for (const auto& call : calls) {
        const auto session = backend.channels().put("channel_call_sessions",
            { { "channel_id", launch.id }, { "title", call.title }, { "visibility", "channel" },
                { "participants", { anaID, benID } }, { "started_at", iso8601(call.startedAt) },
                { "created_by", anaID } });
        backend.channels().put("channel_session_analyses",
            { { "session_id", session.at("id") }, { "channel_id", launch.id }, { "summary", call.summary },
                { "visibility", "inherit" } });
    }

    auto* const app = keptProgram("corvelle.log");
    ASSERT_TRUE(app) << log();

    ASSERT_TRUE(clickAt(settled("Channel Launch"))) << log() << app->stacks();
    ASSERT_TRUE(
        PlatformTests::waitUntil([&] { return joined(anaID, "channel:" + launch.id); }, std::chrono::seconds(15)))
        << log();
    // Ben's address, typed once, names him from here on (he is already a member).
    savePicture("channel-tasks-opened.png");
    ASSERT_TRUE(clickAt(settled("Add member by email"))) << log() << [] {
        std::string all;
        for (const auto& name : namesStartingWith("")) {
            all += name + " | ";
        }
        return all;
    }();
    typeText("ben@example.com");
    pressKey("Return");
    ASSERT_TRUE(
        PlatformTests::waitUntil([&] { return fieldText("Add member by email").empty(); }, std::chrono::seconds(10)))
        << log();

    TaskFeed bensFeed(backend, ben, launch.id);
    ASSERT_TRUE(
        PlatformTests::waitUntil([&] { return joined(benID, "channel:" + launch.id); }, std::chrono::seconds(15)));

    // 1. The example card and "Nothing here yet.".
    ASSERT_TRUE(clickAt(settled("Tasks"))) << log();
    EXPECT_TRUE(settled("Prepare the launch brief \u00b7 Jul 30 \u00b7 AN, example")) << log();
    EXPECT_EQ(placesNamed("Nothing here yet.").size(), 2u) << "Doing and Done are empty";
    EXPECT_TRUE(named("To do column, 0 tasks"));
    savePicture("channel-tasks-empty.png");

    // 2. A title and Return without an assignee.
    const auto composers = placesNamed("Add a task");
    ASSERT_EQ(composers.size(), 3u);
    ASSERT_TRUE(clickAt(composers[0]));
    typeText("Write the brief");
    pressKey("Return");
    EXPECT_TRUE(showsWithin("Composer error: Pick an assignee.", std::chrono::seconds(10))) << log();
    savePicture("channel-tasks-pick-assignee.png");

    // 3. Ben, today in the composer's chip, and Return: the dated card, and Ben's feed has it.
    ASSERT_TRUE(clickAt(settled("Assignee for new task in To do: none"))) << log();
    ASSERT_TRUE(clickAt(settled("ben@example.com", std::chrono::seconds(10)))) << log();
    EXPECT_TRUE(goneWithin("Composer error: Pick an assignee.", std::chrono::seconds(10)));
    ASSERT_TRUE(clickAt(settled("Due date for new task in To do: none"))) << log();
    ASSERT_TRUE(settled("Due date calendar", std::chrono::seconds(10))) << log();
    const auto today = localDayKey(0);
    savePicture("channel-tasks-calendar.png");
    ASSERT_TRUE(clickAt(settled(dayButtonName(today), std::chrono::seconds(10))))
        << testing::PrintToString(namesStartingWith(""));
    EXPECT_TRUE(settled("Due date for new task in To do: " + monthDay(today), std::chrono::seconds(10))) << log();
    pressKey("Escape");
    ASSERT_TRUE(clickAt(placesNamed("Add a task").at(0)));
    pressKey("Return");
    EXPECT_TRUE(settled("Task Write the brief, To do")) << log();
    EXPECT_TRUE(named("Due date for Write the brief: " + monthDay(today)));
    EXPECT_TRUE(bensFeed.receives([&](const ChannelsKit::ChannelTask& task) {
        return task.title == "Write the brief" && task.assigneeID == benID && task.dueDate == today;
    })) << "Ben's feed gets the insert";
    savePicture("channel-tasks-added.png");

    // 4. Ben adds a task for Ana: it shows on her board without a reload.
    clientOf(ben)->createTask(
        launch.id, "Book the venue", ChannelsKit::ChannelTaskStatus::todo, std::nullopt, anaID, 1);
    EXPECT_TRUE(showsWithin("Task Book the venue, To do", std::chrono::seconds(10))) << log();
    savePicture("channel-tasks-live-insert.png");

    // 5. A move to Doing and another day through the card's chip; Ben's feed sees both.
    pickFromCardMenu("Write the brief", "Move to Doing");
    EXPECT_TRUE(settled("Task Write the brief, Doing", std::chrono::seconds(10))) << log();
    EXPECT_TRUE(bensFeed.receives([&](const ChannelsKit::ChannelTask& task) {
        return task.title == "Write the brief" && task.status == ChannelsKit::ChannelTaskStatus::doing;
    }));
    const auto tomorrow = localDayKey(1);
    ASSERT_TRUE(clickAt(settled("Due date for Write the brief: " + monthDay(today)))) << log();
    ASSERT_TRUE(settled("Due date calendar", std::chrono::seconds(10))) << log();
    ASSERT_TRUE(clickAt(settled(dayButtonName(tomorrow), std::chrono::seconds(10)))) << log();
    EXPECT_TRUE(settled("Due date for Write the brief: " + monthDay(tomorrow), std::chrono::seconds(10))) << log();
    pressKey("Escape");
    EXPECT_TRUE(bensFeed.receives([&](const ChannelsKit::ChannelTask& task) {
        return task.title == "Write the brief" && task.dueDate == tomorrow
            && task.status == ChannelsKit::ChannelTaskStatus::doing;
    }));
    savePicture("channel-tasks-moved.png");

    // 6. Ben marks it done: Ana's card moves to Done.
    const auto brief = storedTask(ben, launch.id, "Write the brief");
    ASSERT_TRUE(brief.has_value());
    clientOf(ben)->updateTask(brief->id, ChannelsKit::TaskPatch { .status = ChannelsKit::ChannelTaskStatus::done });
    EXPECT_TRUE(showsWithin("Task Write the brief, Done", std::chrono::seconds(10))) << log();
    EXPECT_TRUE(named("Done column, 1 tasks"));

    // 7. Ana types a description while Ben renames the task: her field takes his title, her
    //    description stays, and Save sends only the description.
    ASSERT_TRUE(clickAt(settled("Task Book the venue, To do"))) << log();
    ASSERT_TRUE(settled("Task description", std::chrono::seconds(10))) << log();
    ASSERT_TRUE(clickAt(named("Task description")));
    typeText("Call three places");
    const auto venue = storedTask(ben, launch.id, "Book the venue");
    ASSERT_TRUE(venue.has_value());
    clientOf(ben)->updateTask(venue->id, ChannelsKit::TaskPatch { .title = "Book the big venue" });
    EXPECT_TRUE(PlatformTests::waitUntil(
        [&] { return fieldText("Task title") == "Book the big venue"; }, std::chrono::seconds(10)))
        << log();
    EXPECT_EQ(fieldText("Task description"), "Call three places");
    savePicture("channel-tasks-sheet-rebased.png");
    const auto patchesBefore = taskPatches().size();
    ASSERT_TRUE(clickAt(settled("Save"))) << log();
    EXPECT_TRUE(goneWithin("Task description", std::chrono::seconds(10))) << log();
    const auto patches = taskPatches();
    ASSERT_EQ(patches.size(), patchesBefore + 1) << log();
    EXPECT_EQ(patches.back(), (nlohmann::json { { "description", "Call three places" } }));
    const auto saved = storedTask(ben, launch.id, "Book the big venue");
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(saved->description, "Call three places");

    // 8. A follow-up on "Write the brief" goes to Ben's address through the desktop's mail
    //    handler; when no handler opens it, the board says so.
    pickFromCardMenu("Write the brief", "Send follow-up email");
    ASSERT_TRUE(PlatformTests::waitUntil([&] { return !mail.calls("xdg-email").empty(); }, std::chrono::seconds(10)))
        << log();
    const auto handed = mail.calls("xdg-email").front();
    ASSERT_EQ(handed.size(), 1u) << testing::PrintToString(handed);
    const auto followUp = parsedMailto(handed.front());
    EXPECT_EQ(followUp.to, "ben@example.com") << handed.front();
    EXPECT_EQ(followUp.fields.at("subject"), "Follow-up: Write the brief") << handed.front();
    EXPECT_TRUE(followUp.fields.at("body").ends_with("Due: " + tomorrow)) << handed.front();
    EXPECT_TRUE(mail.calls("xdg-open").empty()) << "the mail handler took it";
    EXPECT_FALSE(shows("Follow-up error: Couldn't open the email composer."));
    savePicture("channel-tasks-follow-up.png");
    std::ofstream(mail.mailFails()) << "";
    pickFromCardMenu("Write the brief", "Send follow-up email");
    EXPECT_TRUE(showsWithin("Follow-up error: Couldn't open the email composer.", std::chrono::seconds(15))) << log();
    EXPECT_EQ(mail.calls("xdg-email").size(), 2u);
    savePicture("channel-tasks-follow-up-failed.png");

    // 9. Reports of this week and of last week, each from its own week's calls.
    ASSERT_TRUE(clickNamed("Reports", Pick::rightmost)) << log();
    const auto generateReport = [&](const std::string& period) {
        if (!shows("Generate a report")) {
            ASSERT_TRUE(clickNamed("Generate report")) << log();
        }
        ASSERT_TRUE(clickNamed("Weekly sync, Everyone in channel")) << log();
        ASSERT_TRUE(clickNamed(period)) << log();
        ASSERT_TRUE(clickNamed("Generate")) << log();
    };
    const auto openReport = [&](const IsoWeek& week) {
        const auto row = firstNameWithin("Weekly sync — " + week.label() + ", ", std::chrono::seconds(20));
        ASSERT_FALSE(row.empty()) << testing::PrintToString(namesStartingWith("Weekly sync")) << log();
        ASSERT_TRUE(clickNamed(row)) << log();
        // The sheet's eyebrow and its title read as they show.
        ASSERT_TRUE(showsWithin("REPORT", std::chrono::seconds(30))) << log();
        EXPECT_TRUE(showsWithin("Weekly sync — " + week.label(), std::chrono::seconds(10)))
            << testing::PrintToString(namesStartingWith("Weekly sync"));
    };
    // The body's lines read once the sheet shows them.
    const auto reportLines = [&] {
        std::vector<std::string> lines;
        PlatformTests::waitUntil(
            [&] {
                lines = namesHolding(" call");
                return !lines.empty();
            },
            std::chrono::seconds(10));
        return lines;
    };
    const auto holds = [](const std::vector<std::string>& lines, const std::string& part) {
        return std::any_of(
            lines.begin(), lines.end(), [&](const std::string& line) { return line.find(part) != std::string::npos; });
    };
    generateReport("This week");
    openReport(thisWeek);
    const auto thisWeeksLines = reportLines();
    EXPECT_TRUE(holds(thisWeeksLines, "2 calls this period")) << testing::PrintToString(thisWeeksLines);
    EXPECT_TRUE(shows("Monday planning: The team split the launch into three tracks.")) << log();
    EXPECT_TRUE(shows("Venue walkthrough: Ben found two rooms that fit everyone."));
    EXPECT_FALSE(shows("Old retro: Last sprint ran long on reviews."));
    savePicture("channel-reports-this-week.png");
    pressKey("Escape");
    EXPECT_TRUE(goneWithin("REPORT", std::chrono::seconds(30)));

    generateReport("Last week");
    openReport(lastWeek);
    const auto lastWeeksLines = reportLines();
    EXPECT_TRUE(holds(lastWeeksLines, "1 call this period")) << testing::PrintToString(lastWeeksLines);
    EXPECT_TRUE(shows("Old retro: Last sprint ran long on reviews.")) << log();
    EXPECT_FALSE(shows("Monday planning: The team split the launch into three tracks."));
    savePicture("channel-reports-last-week.png");
    pressKey("Escape");
    EXPECT_TRUE(goneWithin("REPORT", std::chrono::seconds(30)));

    // A failed generation keeps the card open with its kit and period, and stores nothing.
    const auto reportsBefore = backend.channels().rows("channel_reports").size();
    if (!shows("Generate a report")) {
        ASSERT_TRUE(clickNamed("Generate report")) << log();
    }
    ASSERT_TRUE(clickNamed("Last week")) << log();
    backend.channels().failNext(1, 503);
    ASSERT_TRUE(clickNamed("Generate")) << log();
    EXPECT_TRUE(showsWithin("Generate error: Couldn't generate the report.", std::chrono::seconds(15))) << log();
    EXPECT_TRUE(shows("Generate a report")) << "the card closed";
    const auto kitRow = named("Weekly sync, Everyone in channel");
    EXPECT_TRUE(kitRow && kitRow->selected) << "the kit is no longer picked";
    const auto period = named("Last week");
    EXPECT_TRUE(period && period->selected) << "the period is no longer picked";
    EXPECT_EQ(backend.channels().rows("channel_reports").size(), reportsBefore);
    savePicture("channel-reports-generate-failed.png");
}

TEST_F(EndToEndChannelTasks, FaultsLeaveTheBoardRightAndKeepWhatWasTyped)
{
    const auto anaID = accountOf("ana@example.com");
    const auto benID = accountOf("ben@example.com");
    writeSettings();
    const auto ana = signInForKeptProgram("ana@example.com");
    const auto ben = signIn("ben@example.com", As::anotherComputer);
    const auto faults = clientOf(ana)->createChannel("Faults");
    clientOf(ana)->addMember(faults.id, benID);
    clientOf(ana)->createTask(
        faults.id, "Draft the plan", ChannelsKit::ChannelTaskStatus::todo, std::nullopt, anaID, 0);
    const auto broken = clientOf(ana)->createChannel("Broken");

    auto* const app = keptProgram("corvelle.log");
    ASSERT_TRUE(app) << log();
    ASSERT_TRUE(clickAt(settled("Channel Faults"))) << log();
    ASSERT_TRUE(
        PlatformTests::waitUntil([&] { return joined(anaID, "channel:" + faults.id); }, std::chrono::seconds(15)))
        << log();
    ASSERT_TRUE(clickAt(settled("Tasks"))) << log();
    ASSERT_TRUE(settled("Task Draft the plan, To do")) << log();

    // A 503 on a move: the error line, and the card where it was.
    backend.channels().failNext(1, 503);
    pickFromCardMenu("Draft the plan", "Move to Doing");
    EXPECT_TRUE(showsWithin("Task error: Something went wrong \u2014 please try again.", std::chrono::seconds(10)))
        << log() << [&] {
               std::string all;
               for (const auto& name : namesStartingWith("Task error")) {
                   all += name + "\n";
               }
               return all;
           }();
    EXPECT_TRUE(named("Task Draft the plan, To do")) << "the card stays in To do";
    savePicture("channel-tasks-move-failed.png");

    // A failed rename keeps the typed title; Return tries again and ends the edit.
    pickFromCardMenu("Draft the plan", "Rename");
    ASSERT_TRUE(settled("Task title")) << log();
    pressKey("ctrl+a");
    typeText("Draft the real plan");
    backend.channels().failNext(1, 503);
    pressKey("Return");
    std::this_thread::sleep_for(std::chrono::seconds(2));
    EXPECT_EQ(fieldText("Task title"), "Draft the real plan") << log();
    pressKey("Return");
    EXPECT_TRUE(showsWithin("Task Draft the real plan, To do", std::chrono::seconds(10))) << log();
    EXPECT_TRUE(goneWithin("Task title", std::chrono::seconds(5)));

    // Ana's socket drops while Ben adds a task: it is on her board after the reconnect. Her
    // joins are refused from the drop until the program has tried to come back after the task
    // was added, so the task can only reach her board with the reconnect.
    backend.realtime().shutOut(anaID);
    EXPECT_TRUE(PlatformTests::waitUntil(
        [&] { return backend.realtime().refusedJoinsOf(anaID) > 0; }, std::chrono::seconds(30)))
        << log();
    clientOf(ben)->createTask(
        faults.id, "Added while away", ChannelsKit::ChannelTaskStatus::doing, std::nullopt, benID, 0);
    const auto refusedBeforeTheTask = backend.realtime().refusedJoinsOf(anaID);
    EXPECT_TRUE(PlatformTests::waitUntil(
        [&] { return backend.realtime().refusedJoinsOf(anaID) > refusedBeforeTheTask; }, std::chrono::seconds(30)))
        << log();
    backend.realtime().letIn(anaID);
    EXPECT_TRUE(showsWithin("Task Added while away, Doing", std::chrono::seconds(60))) << log();

    // A feed row with a status the program does not know shows under To do.
    auto odd = backend.channels().put("channel_tasks",
        { { "channel_id", faults.id }, { "title", "Odd status" }, { "status", "todo" }, { "position", 5 },
            { "created_by", benID } });
    odd["status"] = "blocked";
    const nlohmann::json change { { "schema", "public" }, { "table", "channel_tasks" }, { "type", "insert" },
        { "commit_timestamp", odd.value("created_at", "") }, { "record", odd }, { "columns", nlohmann::json::array() },
        { "errors", nullptr } };
    for (const auto connection : backend.realtime().connectionsOf(anaID)) {
        backend.realtime().sendText(connection,
            nlohmann::json { { "topic", "realtime:channel:" + faults.id }, { "event", "postgres_changes" },
                { "payload", { { "data", change }, { "ids", nlohmann::json::array() } } }, { "ref", nullptr } }
                .dump());
    }
    EXPECT_TRUE(showsWithin("Task Odd status, To do", std::chrono::seconds(10))) << log();
    savePicture("channel-tasks-after-faults.png");

    // A stored task without a title fails the load of "Broken"; Retry loads once it has one.
    const auto untitled = backend.channels().put("channel_tasks",
        { { "channel_id", broken.id }, { "status", "todo" }, { "position", 0 }, { "created_by", anaID } });
    ASSERT_TRUE(clickAt(settled("Channel Broken"))) << log();
    ASSERT_TRUE(clickAt(settled("Tasks"))) << log();
    EXPECT_TRUE(settled("Couldn't load this channel.", std::chrono::seconds(15))) << log();
    savePicture("channel-tasks-load-failed.png");
    clientOf(ana)->updateTask(untitled.at("id").get<std::string>(), ChannelsKit::TaskPatch { .title = "Mended" });
    ASSERT_TRUE(clickAt(settled("Retry loading channel"))) << log();
    EXPECT_TRUE(goneWithin("Couldn't load this channel.", std::chrono::seconds(15))) << log();
    EXPECT_TRUE(settled("Task Mended, To do")) << log();
}

} // namespace

} // namespace EndToEndChannelTasksTests

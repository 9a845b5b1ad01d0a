// A channel's Chat tab in the real program on the private desktop, against the local fake backend
// and its realtime peer and the fake speech service behind the backend's proxy functions: Ana's
// #design opens on its newest messages, "@be" offers Ben and Return inserts him, the message
// reaches Ben's own client with his id among its mentions, and Ben's reply comes in live;
// "@zibbo" thinks and answers with its attribution; a malformed reply fails the load until
// Retry, a send during a server error keeps its text, a dropped socket whose joins are refused shows
// the paused line and brings the message missed meanwhile after the rejoin with the draft kept; #big, with
// 10,000 messages, opens on its newest and pages 49 older pages in up to "message 1", climbed
// from the keyboard.
//
// The suite runs on the desktop that EndToEndDictationTests.cpp starts for every "EndToEnd"
// suite of this test program.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "AccountKit/FakeChannelRealtime.h"
#include "AccountKit/FakeChannelTables.h"
#include "CorvelleApp/Channels/ChannelWalk.h"
#include "CorvelleApp/FakeSpeechService.h"
#include "CorvelleApp/Google/GoogleArea.h"
#include "GoogleKit/FakeGoogle.h"
#include "GoogleKit/GoogleTokenStore.h"
#include "Platform/DesktopTestTools.h"
#include "Platform/SingleInstance.h"
#include "CorvelleUI/Hub/HubAppearanceStore.h"
#include "Store/SQLiteStore.h"
#include "Support/Date.h"

namespace EndToEndChannelChatTests {

namespace {

using namespace ChannelWalks;
using CorvelleAppTests::FakeSpeechService;
using CorvelleAppTests::ProgramRun;
using CorvelleAppTests::readFile;

// The tab's texts, as the program shows them.
const std::string chatTab = "Chat";
const std::string composer = "Message the channel\u2026";
const std::string degradedLine = "Live updates paused \u2014 reconnecting.";

class EndToEndChannelChat : public ChannelWalk {
protected:
    EndToEndChannelChat()
        : ChannelWalk("e2e-channel-chat")
    {
    }
    void beforeBackendStarts() override { api.mountProxyFunctions(backend); }

    void writeSettings(const nlohmann::json& more = nlohmann::json::object())
    {
        nlohmann::json settings { { "speech.api.baseURL", "http://127.0.0.1:" + std::to_string(api.port()) + "/v1" } };
        settings.update(more);
        ChannelWalk::writeSettings(settings);
    }

    std::size_t olderPageRequests(const std::string& channelID)
    {
        std::size_t count = 0;
        for (const auto& request : backend.channels().requests()) {
            if (request.path.find("channel_messages") != std::string::npos
                && request.target.find("channel_id=eq." + channelID) != std::string::npos
                && request.target.find("created_at.lt.") != std::string::npos) {
                ++count;
            }
        }
        return count;
    }

    FakeSpeechService api { FakeSpeechService::Realtime::speaks };
};

TEST_F(EndToEndChannelChat, TheChatFeedsComposesAsksAndPagesThroughABigChannel)
{
    const auto anaID = backend.addUser("ana@example.com", "a long password");
    const auto benID = backend.addUser("ben@example.com", "a long password");
    writeSettings();
    const auto ana = signIn("ana@example.com", As::theProgram);
    const auto ben = signIn("ben@example.com", As::anotherComputer);
    const auto design = clientOf(ana)->createChannel("design");
    clientOf(ana)->addMember(design.id, benID);
    for (int i = 1; i <= 6; ++i) {
        clientOf(ben)->postMessage(design.id, "seed " + std::to_string(i));
    }
    clientOf(ana)->createSession(design.id, std::nullopt, std::nullopt, "Kickoff with design", "channel", {});
    const auto launch = clientOf(ana)->createChannel("launch");
    const auto big = clientOf(ana)->createChannel("big");
    const auto start = Support::Date::now().secondsSince1970() - 20000;
    for (int i = 1; i <= 10000; ++i) {
        char id[40];
        std::snprintf(id, sizeof id, "00000000-0000-4000-8000-%012d", i);
        backend.channels().put("channel_messages",
            { { "id", id }, { "channel_id", big.id }, { "user_id", anaID },
                { "content", "message " + std::to_string(i) }, { "mentions", nlohmann::json::array() },
                { "created_at", Support::Date::fromSecondsSince1970(start + i).iso8601() },
                { "author_kind", "member" } });
    }

    auto app = startProgram("corvelle.log");
    ASSERT_TRUE(app) << log();

    // #design: the newest messages at the bottom, just above the composer.
    ASSERT_TRUE(clickAt(settled("Channel design"))) << log() << app->stacks();
    ASSERT_TRUE(
        PlatformTests::waitUntil([&] { return joined(anaID, "channel:" + design.id); }, std::chrono::seconds(15)))
        << log();
    // Ben's address becomes known through the add field, which clears: he is a member already.
    ASSERT_TRUE(clickAt(settled("Add member by email")));
    typeText("ben@example.com");
    pressKey("Return");
    ASSERT_TRUE(
        PlatformTests::waitUntil([&] { return fieldText("Add member by email").empty(); }, std::chrono::seconds(10)))
        << log();
    ASSERT_TRUE(clickAt(settled(chatTab))) << log();
    const auto newest = settled("ben@example.com: seed 6");
    ASSERT_TRUE(newest) << log();
    const auto field = settled(composer);
    ASSERT_TRUE(field);
    const auto older = named("ben@example.com: seed 5");
    ASSERT_TRUE(older);
    EXPECT_LT(older->y, newest->y);
    EXPECT_LT(newest->y, field->y);
    EXPECT_LT(field->y - newest->y, 150) << "the newest message sits right above the composer";
    savePicture("channel-chat-opened.png");

    // The composer has the keyboard as the tab opens: "@be", typed at once, offers Ben; Return
    // inserts him; Send posts with his id, and his client reads it.
    typeText("@be");
    ASSERT_TRUE(settled("Mention @ben", std::chrono::seconds(10))) << log();
    savePicture("channel-chat-mention.png");
    pressKey("Return");
    EXPECT_EQ(fieldText(composer), "@ben ");
    typeText("can you check the deck?");
    ASSERT_TRUE(clickAt(settled("Send")));
    ASSERT_TRUE(settled("You: @ben can you check the deck?", std::chrono::seconds(10))) << log();
    ASSERT_TRUE(PlatformTests::waitUntil(
        [&] {
            const auto seen = clientOf(ben)->listMessages(design.id);
            return !seen.empty() && seen.back().content == "@ben can you check the deck?";
        },
        std::chrono::seconds(10)));
    const auto posted = clientOf(ben)->listMessages(design.id).back();
    EXPECT_EQ(posted.userID, anaID);
    EXPECT_EQ(posted.mentions, (std::vector<std::string> { benID }));

    // Ben's reply comes in live.
    clientOf(ben)->postMessageWithMentions(design.id, "@ana on it", { anaID });
    EXPECT_TRUE(showsWithin("ben@example.com: @ana on it, mentions you", std::chrono::seconds(10))) << log();

    // "@zibbo what is open?": thinking, then the scripted answer with its attribution.
    api.scriptChats({ "Two tasks are open." });
    api.holdNextChat();
    ASSERT_TRUE(clickAt(settled(composer)));
    typeText("@zibbo what is open?");
    pressKey("Escape");
    pressKey("Return");
    ASSERT_TRUE(api.waitUntilHolding(std::chrono::seconds(20))) << log();
    EXPECT_TRUE(settled("Zibbo is thinking\u2026", std::chrono::seconds(10))) << log();
    savePicture("channel-chat-thinking.png");
    api.releaseHeld();
    const std::string answer = "Zibbo, for you: Two tasks are open.\n\n\u00b7 asked by ana \u2014 searched 1 calls";
    EXPECT_TRUE(showsWithin(answer, std::chrono::seconds(30))) << log();
    EXPECT_TRUE(PlatformTests::waitUntil([&] { return !shows("Zibbo is thinking\u2026"); }, std::chrono::seconds(5)));
    savePicture("channel-chat-answered.png");

    // A send during a server error shows the error and gives the text back.
    backend.channels().failNext(1, 500);
    ASSERT_TRUE(clickAt(settled(composer)));
    typeText("this one fails");
    pressKey("Return");
    const auto errors = [&] { return namesStartingWith("Send error: "); };
    EXPECT_TRUE(PlatformTests::waitUntil([&] { return !errors().empty(); }, std::chrono::seconds(10))) << log();
    EXPECT_EQ(fieldText(composer), "this one fails");
    savePicture("channel-chat-send-error.png");
    pressKey("ctrl+a BackSpace");

    // The socket drops and Ana's joins are refused until the program has tried again after Ben's
    // message went: the paused line, then Ben's message from meanwhile after the rejoin, with the
    // half-typed draft still there.
    backend.realtime().shutOut(anaID);
    typeText("half typed");
    // Joins stay refused meanwhile, so the line stays while the slow readings look for it.
    EXPECT_TRUE(showsWithin(degradedLine, std::chrono::seconds(20))) << log();
    savePicture("channel-chat-degraded.png");
    const auto refusedBeforeTheMessage = backend.realtime().refusedJoinsOf(anaID);
    clientOf(ben)->postMessage(design.id, "sent while you were away");
    // A join refused after the message: it can only come with the catch-up of the rejoin.
    EXPECT_TRUE(PlatformTests::waitUntil(
        [&] { return backend.realtime().refusedJoinsOf(anaID) > refusedBeforeTheMessage; }, std::chrono::seconds(30)))
        << log();
    backend.realtime().letIn(anaID);
    EXPECT_TRUE(showsWithin("ben@example.com: sent while you were away", std::chrono::seconds(40))) << log();
    EXPECT_TRUE(PlatformTests::waitUntil([&] { return !shows(degradedLine); }, std::chrono::seconds(10)));
    EXPECT_EQ(fieldText(composer), "half typed");

    // A malformed messages reply fails the load of #launch; Retry loads it.
    backend.channels().replaceNextBody("{\"not\": \"a list\"", "channel_messages?channel_id=eq." + launch.id);
    ASSERT_TRUE(clickAt(settled("Channel launch")));
    ASSERT_TRUE(clickAt(settled(chatTab)));
    EXPECT_TRUE(settled("Couldn't load this channel.", std::chrono::seconds(15))) << log();
    savePicture("channel-chat-failed.png");
    ASSERT_TRUE(clickAt(settled("Retry loading channel")));
    EXPECT_TRUE(settled("Just you so far \u2014 invite the team, or ask @zibbo anything.", std::chrono::seconds(15)))
        << log();

    // #big opens on its newest; scrolling up pages in 49 older pages to "message 1", each once.
    ASSERT_TRUE(clickAt(settled("Channel big")));
    ASSERT_TRUE(clickAt(settled(chatTab)));
    const auto bigNewest = settled("You: message 10000", std::chrono::seconds(20));
    ASSERT_TRUE(bigNewest) << log();
    EXPECT_EQ(olderPageRequests(big.id), 0u);
    // From the composer, Shift+Tab reaches the feed, and each Home climbs to the oldest row held,
    // which asks for the page before it. The accessibility tree is read after each page came
    // in: the rows it holds are one run of numbers, each once, the seam included.
    ASSERT_TRUE(clickAt(settled(composer)));
    pressKey("shift+Tab");
    std::string fault;
    std::size_t pagesRead = 0;
    const auto reachedFirst = PlatformTests::waitUntil(
        [&] {
            pressKey("Home");
            PlatformTests::waitUntil([&] { return olderPageRequests(big.id) > pagesRead; }, std::chrono::seconds(3));
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            pagesRead = olderPageRequests(big.id);
            std::vector<long> numbers;
            for (const auto& name : namesStartingWith("You: message ")) {
                numbers.push_back(std::stol(name.substr(std::string("You: message ").size())));
            }
            std::sort(numbers.begin(), numbers.end());
            for (std::size_t i = 1; i < numbers.size() && fault.empty(); ++i) {
                if (numbers[i] != numbers[i - 1] + 1) {
                    fault = "rows " + std::to_string(numbers[i - 1]) + " and " + std::to_string(numbers[i])
                        + " side by side after " + std::to_string(pagesRead) + " older pages";
                }
            }
            return !numbers.empty() && numbers.front() == 1;
        },
        std::chrono::seconds(300));
    EXPECT_TRUE(reachedFirst) << olderPageRequests(big.id) << " older pages\n" << log();
    EXPECT_EQ(fault, "") << "each row shows once, in one run";
    // The 49th older page holds message 1 and is full, so the list may ask once more and hear
    // that nothing is older.
    EXPECT_GE(olderPageRequests(big.id), 49u);
    EXPECT_LE(olderPageRequests(big.id), 50u);
    savePicture("channel-chat-big-top.png");

    quit(std::move(app));
}

// The page around the chat: #design's header and tabs, its shared page seeded by Ben and edited
// by Ana while Ben saves meanwhile, and its dashboard's figures from the backend.
TEST_F(EndToEndChannelChat, TheSharedPageSavesWithItsConflictCheckAndTheDashboardShowsTheFigures)
{
    const auto anaID = backend.addUser("ana@example.com", "a long password");
    const auto benID = backend.addUser("ben@example.com", "a long password");
    writeSettings();
    const auto ana = signIn("ana@example.com", As::theProgram);
    const auto ben = signIn("ben@example.com", As::anotherComputer);
    const auto design = clientOf(ana)->createChannel("design");
    clientOf(ana)->addMember(design.id, benID);
    const auto now = Support::Date::now().secondsSince1970();
    for (int i = 1; i <= 12; ++i) {
        backend.channels().put("channel_meetings",
            { { "channel_id", design.id }, { "title", "Sync " + std::to_string(i) }, { "created_by", anaID },
                { "starts_at", Support::Date::fromSecondsSince1970(now - i * 86400.0).iso8601() },
                { "duration_minutes", 30 } });
    }

    auto app = startProgram("corvelle.log");
    ASSERT_TRUE(app) << log();

    // Ben wrote the shared page four and a half minutes before Ana reads it.
    const auto benWrote = Support::Date::now().secondsSince1970() - 4 * 60 - 30;
    backend.channels().put("channel_pages",
        { { "channel_id", design.id }, { "content", "# Plans\n\nShip the deck by Friday." }, { "updated_by", benID },
            { "updated_at", Support::Date::fromSecondsSince1970(benWrote).iso8601() } });

    // #design: its name, its two members and all eight tabs for its owner.
    ASSERT_TRUE(clickAt(settled("Channel design"))) << log() << app->stacks();
    EXPECT_TRUE(settled("2 members", std::chrono::seconds(15))) << log();
    const std::set<std::string> tabs { "Overview", "Agenda", "Calls", "Tasks", "Chat", "Dashboard", "Reports",
        "Settings" };
    const auto shown = shownControls(tabs);
    for (const auto& tab : tabs) {
        EXPECT_TRUE(shown.first(tab)) << tab;
    }
    // Ben's address becomes known through the add field, which clears: he is a member already.
    const auto addField = settled("Add member by email");
    ASSERT_TRUE(clickAt(addField));
    typeText("ben@example.com");
    pressKey("Return");
    EXPECT_TRUE(
        PlatformTests::waitUntil([&] { return fieldText("Add member by email").empty(); }, std::chrono::seconds(10)))
        << log();

    // The shared page shows Ben's text in preview with his line, in whole minutes since he wrote
    // (the program takes its time to open the channel on a busy machine).
    ASSERT_TRUE(clickAt(settled("Dashboard")));
    ASSERT_TRUE(clickAt(settled("Overview")));
    std::vector<std::string> editedLines;
    const bool edited = PlatformTests::waitUntil(
        [&] {
            editedLines = namesStartingWith("Edited by ben \u00B7 ");
            return !editedLines.empty();
        },
        std::chrono::seconds(15));
    ASSERT_TRUE(edited) << log();
    const auto minutesSince = [&] { return (Support::Date::now().secondsSince1970() - benWrote) / 60.0; };
    const auto shownMinutes
        = std::atoi(editedLines.front().substr(std::string("Edited by ben \u00B7 ").size()).c_str());
    EXPECT_GE(shownMinutes, 4) << editedLines.front();
    EXPECT_LE(shownMinutes, static_cast<int>(minutesSince()) + 1) << editedLines.front();
    EXPECT_TRUE(editedLines.front().ends_with("m ago")) << editedLines.front();
    savePicture("channel-overview-preview.png");

    // Ana writes and saves with Ctrl+S: the fake holds her text.
    ASSERT_TRUE(clickAt(settled("Write")));
    ASSERT_TRUE(clickAt(settled("Overview editor")));
    pressKey("ctrl+End");
    typeText(" Ana was here.");
    pressKey("ctrl+s");
    const auto stored = [&] {
        const auto rows = backend.channels().rows("channel_pages");
        return rows.empty() ? std::string() : rows.front().value("content", "");
    };
    ASSERT_TRUE(PlatformTests::waitUntil(
        [&] { return stored() == "# Plans\n\nShip the deck by Friday. Ana was here."; }, std::chrono::seconds(10)))
        << stored() << "\n"
        << log();
    EXPECT_EQ(backend.channels().rows("channel_pages").front().value("updated_by", ""), anaID);

    // Ben saves meanwhile; Ana's next save brings the banner, and Reload shows Ben's page. (The
    // pages are stamped to the second: Ben's save comes in a later second than Ana's.)
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    clientOf(ben)->upsertPage(design.id, "Ben's version.");
    typeText(" More.");
    pressKey("ctrl+s");
    EXPECT_TRUE(settled("Someone edited meanwhile \u2014 reload before saving.", std::chrono::seconds(10))) << log();
    EXPECT_EQ(stored(), "Ben's version.");
    savePicture("channel-overview-conflict.png");
    ASSERT_TRUE(clickAt(settled("Reload")));
    EXPECT_TRUE(PlatformTests::waitUntil(
        [&] { return fieldText("Overview editor") == "Ben's version."; }, std::chrono::seconds(10)))
        << fieldText("Overview editor");
    EXPECT_FALSE(shows("Someone edited meanwhile \u2014 reload before saving."));

    // The dashboard shows the backend's figures.
    ASSERT_TRUE(clickAt(settled("Dashboard")));
    EXPECT_TRUE(settled("Meetings: 12", std::chrono::seconds(15))) << log();
    EXPECT_TRUE(named("Sides shared: 0"));
    EXPECT_FALSE(shows("Numbers appear as the channel starts meeting.")) << "12 meetings are not empty";
    savePicture("channel-dashboard.png");

    quit(std::move(app));
}

// The desktop's browser, played by a stand-in "xdg-open" first on the program's PATH: it asks for
// the consent page and follows its redirect to the program's loopback listener.
const char* const browserStandIn = R"(#!/usr/bin/python3
import http.client, sys, urllib.parse
def get(address):
    parts = urllib.parse.urlsplit(address)
    connection = http.client.HTTPConnection(parts.hostname, parts.port, timeout=20)
    connection.request("GET", parts.path + ("?" + parts.query if parts.query else ""))
    response = connection.getresponse()
    response.read()
    return response
location = get(sys.argv[1]).getheader("Location")
if location:
    get(location)
)";

const char* const googleGrantClear = "secret-tool clear xdg:schema com.corvelle.Secret service "
                                     "com.corvelle.google account \"$(id -un)\" 2>/dev/null";

// The agenda with Ana's Google account connected through the program's own connect, against the
// local fake Google for the calendar and the contacts.
class EndToEndChannelAgenda : public EndToEndChannelChat {
protected:
    void SetUp() override
    {
        EndToEndChannelChat::SetUp();
        std::system(googleGrantClear);
        google.setConsent({ .email = "ana@example.com" });
        google.setPeople({ { "Carol Diaz", { "carol@example.com" } }, { "Dan Ortiz", { "dan@example.com" } } });
        google.start();
        const auto bin = folder / "bin";
        std::filesystem::create_directories(bin);
        std::ofstream(bin / "xdg-open") << browserStandIn;
        std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
        // The program finds the stand-in browser first on its PATH.
        const char* path = std::getenv("PATH");
        environment.push_back("PATH=" + bin.string() + ":" + (path != nullptr ? path : "/usr/bin:/bin"));
        environment.push_back("CORVELLE_DEBUG_HOOKS=1");
    }
    void TearDown() override
    {
        google.stop();
        std::system(googleGrantClear);
        EndToEndChannelChat::TearDown();
    }

    nlohmann::json googleSettings() const
    {
        return { { "google.clientID", TestPeers::FakeGoogle::defaultClientID },
            { "google.authorizationEndpoint", google.url("/o/oauth2/v2/auth").string() },
            { "google.tokenEndpoint", google.url("/token").string() },
            { "google.revokeEndpoint", google.url("/revoke").string() },
            { "google.userinfoEndpoint", google.url("/oauth2/v3/userinfo").string() },
            { "google.calendarBaseURL", google.baseURL().string() },
            { "google.peopleBaseURL", google.baseURL().string() },
            { "google.gmailBaseURL", google.baseURL().string() } };
    }

    static bool googleConnected()
    {
        return GoogleKit::GoogleTokenStore(
            std::make_shared<GoogleKit::KeychainGoogleTokenStore>(
                CorvelleApp::GoogleArea::openKeyring(), CorvelleApp::GoogleArea::loginName()))
            .load()
            .has_value();
    }

    // Today at that local time, as the backend stores it.
    static std::string todayAt(int hour, int minute)
    {
        const auto now = std::time(nullptr);
        std::tm local {};
        ::localtime_r(&now, &local);
        local.tm_hour = hour;
        local.tm_min = minute;
        local.tm_sec = 0;
        local.tm_isdst = -1;
        return Support::Date::fromSecondsSince1970(static_cast<double>(std::mktime(&local))).iso8601();
    }

    TestPeers::FakeGoogle google;
};

// #design's agenda shows this week's meeting; a new one picks its type and attendees, Ben's chip
// off and on, Carol from Google Contacts added, removed and added again, and Create saves the row,
// puts the event with its invitees and a Meet link in Ana's calendar, writes the row back as synced
// and shows "Join" on the card.
TEST_F(EndToEndChannelAgenda, ANewMeetingGoesToTheChannelAndToGoogleCalendarWithItsMeetLink)
{
    const auto anaID = backend.addUser("ana@example.com", "a long password");
    const auto benID = backend.addUser("ben@example.com", "a long password");
    writeSettings(googleSettings());
    const auto ana = signIn("ana@example.com", As::theProgram);
    const auto design = clientOf(ana)->createChannel("design");
    clientOf(ana)->addMember(design.id, benID);
    backend.channels().put("channel_meeting_types",
        { { "channel_id", design.id }, { "name", "Review" }, { "color", "royal" },
            { "default_visibility", "channel" } });
    backend.channels().put("channel_meetings",
        { { "channel_id", design.id }, { "title", "Weekly sync" }, { "created_by", anaID },
            { "starts_at", todayAt(9, 30) }, { "duration_minutes", 30 }, { "attendees", { anaID, benID } } });

    logs.push_back("corvelle.log");
    firstLog_ = folder / "corvelle.log";
    auto app = std::make_unique<ProgramRun>(std::vector<std::string> {}, environment, folder / "corvelle.log");
    ASSERT_TRUE(app->started());
    ASSERT_TRUE(app->waitForLog("Corvelle signed-in surfaces arm: complete=Y")) << log();
    ASSERT_EQ(Platform::SingleInstance::handOff(
                  folder / "runtime" / "corvelle" / "instance.socket", { "debug google-connect" }),
        Platform::SingleInstance::HandOff::delivered);
    ASSERT_TRUE(PlatformTests::waitUntil([] { return googleConnected(); }, std::chrono::seconds(20))) << log();
    bringForward();

    ASSERT_TRUE(clickAt(settled("Channel design"))) << log() << app->stacks();
    ASSERT_TRUE(clickAt(settled("Add member by email")));
    typeText("ben@example.com");
    pressKey("Return");
    ASSERT_TRUE(
        PlatformTests::waitUntil([&] { return fieldText("Add member by email").empty(); }, std::chrono::seconds(10)))
        << log();

    // This week's meeting on its day.
    ASSERT_TRUE(clickAt(settled("Agenda")));
    EXPECT_TRUE(settled("09:30 Weekly sync", std::chrono::seconds(15))) << log();
    savePicture("channel-agenda-week.png");

    // The editor: title, type, Ben's chip off and on again.
    ASSERT_TRUE(clickAt(settled("+ New meeting")));
    ASSERT_TRUE(clickAt(settled("Meeting title"))) << log();
    typeText("Design review");
    ASSERT_TRUE(clickAt(settled("Meeting type")));
    ASSERT_TRUE(clickAt(settled("Review")));
    const auto benChip = settled("ben@example.com");
    ASSERT_TRUE(benChip && benChip->selected) << "every member is invited at first";
    ASSERT_TRUE(clickAt(benChip));
    EXPECT_TRUE(PlatformTests::waitUntil(
        [&] {
            const auto chip = named("ben@example.com");
            return chip && !chip->selected;
        },
        std::chrono::seconds(5)))
        << "Ben's chip is still on";
    ASSERT_TRUE(clickAt(named("ben@example.com")));
    EXPECT_TRUE(PlatformTests::waitUntil(
        [&] {
            const auto chip = named("ben@example.com");
            return chip && chip->selected;
        },
        std::chrono::seconds(5)))
        << "Ben's chip is still off";

    // Carol from Google Contacts: found by "ca", added, removed and added again.
    std::optional<Place> search;
    ASSERT_TRUE(PlatformTests::waitUntil(
        [&] {
            search = editableNamed("From Google Contacts");
            return search.has_value();
        },
        std::chrono::seconds(10)))
        << log();
    ASSERT_TRUE(clickAt(search));
    typeText("ca");
    const std::string carol = "Carol Diaz, carol@example.com";
    ASSERT_TRUE(clickAt(settled(carol, std::chrono::seconds(10)))) << log();
    EXPECT_FALSE(shows("Dan Ortiz, dan@example.com")) << "\"ca\" does not find Dan";
    ASSERT_TRUE(clickAt(settled("Remove carol@example.com", std::chrono::seconds(5))));
    EXPECT_TRUE(PlatformTests::waitUntil([&] { return !shows("Remove carol@example.com"); }, std::chrono::seconds(5)));
    ASSERT_TRUE(clickAt(settled(carol, std::chrono::seconds(5))));
    EXPECT_TRUE(settled("Remove carol@example.com", std::chrono::seconds(5)));
    savePicture("channel-agenda-sheet.png");
    ASSERT_TRUE(clickAt(settled("Create")));

    // The row, the calendar event, the write-back and the card's "Join".
    const auto designReview = [&]() -> std::optional<nlohmann::json> {
        for (const auto& row : backend.channels().rows("channel_meetings")) {
            if (row.value("title", "") == "Design review") {
                return row;
            }
        }
        return std::nullopt;
    };
    ASSERT_TRUE(PlatformTests::waitUntil(
        [&] {
            const auto row = designReview();
            return row && row->value("sync_status", "") == "synced";
        },
        std::chrono::seconds(15)))
        << (designReview() ? designReview()->dump() : "no row") << "\n"
        << log();
    const auto row = *designReview();
    EXPECT_EQ(row.value("created_by", ""), anaID);
    EXPECT_EQ(
        row.value("meeting_type_id", ""), backend.channels().rows("channel_meeting_types").front().value("id", ""));
    auto attendees = row.value("attendees", std::vector<std::string> {});
    std::sort(attendees.begin(), attendees.end());
    auto members = std::vector<std::string> { anaID, benID };
    std::sort(members.begin(), members.end());
    EXPECT_EQ(attendees, members);
    EXPECT_EQ(
        row.value("external_emails", std::vector<std::string> {}), std::vector<std::string> { "carol@example.com" });
    const auto eventID = row.value("google_event_id", "");
    ASSERT_FALSE(eventID.empty()) << row.dump();
    EXPECT_EQ(row.value("google_meet_url", ""), "https://meet.google.com/" + eventID);
    const auto event = nlohmann::json::parse(google.eventBody(eventID).value_or("{}"), nullptr, false);
    ASSERT_TRUE(event.is_object()) << google.eventBody(eventID).value_or("none");
    EXPECT_EQ(event.value("summary", ""), "Design review");
    std::vector<std::string> invitees;
    for (const auto& invitee : event.value("attendees", nlohmann::json::array())) {
        invitees.push_back(invitee.value("email", ""));
    }
    std::sort(invitees.begin(), invitees.end());
    EXPECT_EQ(invitees, (std::vector<std::string> { "ana@example.com", "ben@example.com", "carol@example.com" }))
        << event.dump();
    EXPECT_TRUE(event.contains("conferenceData")) << event.dump();
    // A new meeting starts at the next full hour: made in Sunday's last hour, that is Monday's
    // midnight, the first day of the week after the one shown.
    const auto startsAt = Support::Date::parseIso8601(row.value("starts_at", ""));
    ASSERT_TRUE(startsAt) << row.dump();
    const auto startSeconds = static_cast<std::time_t>(startsAt->secondsSince1970());
    std::tm local {};
    ::localtime_r(&startSeconds, &local);
    if (local.tm_wday == 1 && local.tm_hour == 0) {
        ASSERT_TRUE(clickAt(settled("Next week")));
    }
    EXPECT_TRUE(settled("Join the Google Meet call", std::chrono::seconds(10))) << log();
    EXPECT_FALSE(shows("Not synced yet"));
    savePicture("channel-agenda-synced.png");

    quit(std::move(app));
}

} // namespace

} // namespace EndToEndChannelChatTests

namespace EndToEndChannelChatTests {

namespace {

// Ben's address learnt once, in Settings' invite field (he is a member already): the members
// list, the chat's authors and the dashboard's people all name him by it, and the dashboard counts
// the task the board shows him with, day and night. (The tests' backend names no one in its
// dashboard figures, as a backend may not.)
TEST_F(EndToEndChannelChat, AMemberIsNamedAlikeInSettingsChatAndTheDashboardWhichCountsTheBoardsTasks)
{
    backend.addUser("ana@example.com", "a long password");
    const auto benID = backend.addUser("ben@example.com", "a long password");
    writeSettings();
    const auto ana = signIn("ana@example.com", As::theProgram);
    const auto ben = signIn("ben@example.com", As::anotherComputer);
    const auto design = clientOf(ana)->createChannel("design");
    clientOf(ana)->addMember(design.id, benID);
    clientOf(ben)->postMessage(design.id, "deck is up");
    clientOf(ana)->createTask(design.id, "Review the deck", ChannelsKit::ChannelTaskStatus::todo, std::nullopt,
        std::optional<std::string>(benID), 0);
    const auto database = folder / "data" / "Corvelle" / "quorrel.sqlite";

    for (const bool night : { false, true }) {
        const std::string look = night ? "night" : "day";
        if (night) {
            Store::SQLiteStore store(database.string());
            store.setFlag(std::string(CorvelleUI::HubAppearanceStore::nightKey));
        }
        auto app = startProgram("corvelle-" + look + ".log");
        ASSERT_TRUE(app) << log();
        ASSERT_TRUE(clickAt(settled("Channel design"))) << log() << app->stacks();
        EXPECT_TRUE(settled("2 members", std::chrono::seconds(15))) << log();
        // The welcome card goes for good, so the dashboard's people fit on the screen.
        if (!night) {
            ASSERT_TRUE(clickAt(settled("Got it"))) << log();
        }
        ASSERT_TRUE(clickNamed("Settings", Pick::rightmost)) << log();
        ASSERT_TRUE(showsWithin("Sections", std::chrono::seconds(15))) << log();
        ASSERT_TRUE(clickNamed("Invites"));
        ASSERT_TRUE(clickAt(fieldNamed("Invite by email"))) << log();
        typeText("ben@example.com");
        pressKey("Return");
        EXPECT_TRUE(showsWithin("Invite note: Already a member.", std::chrono::seconds(10))) << log();
        ASSERT_TRUE(clickNamed("Members"));
        EXPECT_TRUE(showsWithin("ben@example.com, Member", std::chrono::seconds(10))) << log();
        savePicture("channel-member-names-settings-" + look + ".png");

        ASSERT_TRUE(clickAt(settled(chatTab))) << log();
        EXPECT_TRUE(settled("ben@example.com: deck is up", std::chrono::seconds(10)))
            << testing::PrintToString(namesHolding("deck is up")) << log();
        savePicture("channel-member-names-chat-" + look + ".png");

        ASSERT_TRUE(clickAt(settled("Dashboard"))) << log();
        EXPECT_TRUE(settled("ben@example.com: 1 open, 0 done, 0 overdue", std::chrono::seconds(15)))
            << testing::PrintToString(namesHolding(" open, ")) << log();
        EXPECT_FALSE(shows("No one has tasks yet."));
        savePicture("channel-member-names-dashboard-" + look + ".png");
        quit(std::move(app));
    }
}

} // namespace

} // namespace EndToEndChannelChatTests

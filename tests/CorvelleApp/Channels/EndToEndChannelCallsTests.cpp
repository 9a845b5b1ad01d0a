// A channel's Calls tab in the real program on the private desktop, against the local fake
// backend and the fake speech service behind the backend's proxy functions. Ana (a), an admin of
// #Design with the members b, c and the second admin d, finds the call she and b both recorded
// as one card, reads it woven from both sides, sees it analysed once by the language model
// (asked once however often it is opened), sees b's new side come in live and analysed again,
// and again after her feed was cut off while b shared. Faults on the way: a malformed session
// list until Retry, and the speech service failing a call's analysis. A second walk chooses who
// may read the analysis (d's choice racing hers), merges d's session into the call after a
// refusal, and opens the call in c's own program; a third lists a thousand calls.
//
// The two programs take turns on the one desktop, keyring and accessibility bus: each run signs
// its user in through the program's own session store before it starts; the other members act
// through clients of their own, as their other computers would.
//
// The suite runs on the desktop that EndToEndDictationTests.cpp starts for every "EndToEnd"
// suite of this test program.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "AccountKit/FakeChannelRealtime.h"
#include "AccountKit/FakeChannelTables.h"
#include "ChannelsKit/ChannelPlaybookTemplates.h"
#include "CorvelleApp/Channels/ChannelWalk.h"
#include "CorvelleApp/FakeSpeechService.h"
#include "Platform/DesktopTestTools.h"
#include "Support/Date.h"

namespace EndToEndChannelCallsTests {

namespace {

using namespace ChannelWalks;
using CorvelleAppTests::FakeSpeechService;

bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// One utterance of the ten-minute call, on the common clock.
struct Utterance {
    char speaker = 'a';
    double t0 = 0;
    double t1 = 0;
    std::string text;
};

// The call a and b both recorded: 120 utterances taking turns, five seconds apart, each in words
// no other utterance uses whole.
std::vector<Utterance> salesCall()
{
    const char* const topics[] = { "pricing", "rollout", "contract", "budget", "timeline", "support", "training",
        "security", "invoices", "renewal", "pilot", "discount" };
    const char* const numbers[] = { "zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine" };
    std::vector<Utterance> said;
    for (int i = 0; i < 120; ++i) {
        const auto who = i % 2 == 0 ? 'a' : 'b';
        std::string text = std::string(who == 'a' ? "we" : "you") + " cover point " + numbers[i / 10 % 10] + " "
            + numbers[i % 10] + " of the " + topics[i % 12] + (i / 12 % 2 == 0 ? " plan" : " review");
        said.push_back({ who, i * 5000.0, i * 5000.0 + 3800, text });
    }
    return said;
}

// One member's side of that call: their own words on the microphone, the other's on the system
// audio, all on their own clock `shiftMs` ahead of the common one; `echoes` of the other's words
// came in through the microphone too.
std::vector<ChannelsKit::RecordingSegment> sideOf(
    char member, const std::vector<Utterance>& said, double shiftMs, const std::vector<std::size_t>& echoes = {})
{
    using Track = ChannelsKit::RecordingSegment::Track;
    std::vector<ChannelsKit::RecordingSegment> segments;
    for (std::size_t i = 0; i < said.size(); ++i) {
        const auto& line = said[i];
        const bool mine = line.speaker == member;
        segments.push_back({ line.t0 + shiftMs, line.t1 + shiftMs, mine ? Track::self_ : Track::far, line.text });
        if (!mine && std::find(echoes.begin(), echoes.end(), i) != echoes.end()) {
            // Fainter and shorter: the microphone caught the sentence's last words only.
            segments.push_back({ line.t0 + shiftMs + 900, line.t1 + shiftMs - 300, Track::self_,
                line.text.substr(line.text.find(' ', line.text.find(' ') + 1) + 1) });
        }
    }
    return segments;
}

std::string analysisReply(const std::string& round)
{
    return "summary: The " + round + " pass over the Acme pricing call.\n" + "note: Send Acme the " + round
        + " price sheet.\n" + "performance: Clear " + round + " discovery, 7/10.";
}

class EndToEndChannelCalls : public ChannelWalk {
protected:
    EndToEndChannelCalls()
        : ChannelWalk("e2e-channel-calls")
    {
    }
    void beforeBackendStarts() override { api.mountProxyFunctions(backend); }

    void writeSettings()
    {
        ChannelWalk::writeSettings(
            { { "speech.api.baseURL", "http://127.0.0.1:" + std::to_string(api.port()) + "/v1" } });
    }

    ChannelsKit::Contribution contribution(const ChannelsKit::CallSession& session, const std::string& title,
        std::vector<ChannelsKit::RecordingSegment> segments)
    {
        ChannelsKit::Contribution side;
        side.sessionID = session.id;
        side.channelID = session.channelID;
        side.title = title;
        side.recordedAt = Support::Date::now().iso8601();
        side.durationSeconds = segments.empty() ? 0 : segments.back().t1 / 1000;
        side.visibility = "channel";
        side.participants = session.participants;
        side.meetingTypeID = session.meetingTypeID;
        side.segments = std::move(segments);
        return side;
    }

    // How many claims of an analysis reached the backend.
    std::size_t claims()
    {
        const auto requests = backend.channels().requests();
        return static_cast<std::size_t>(std::count_if(requests.begin(), requests.end(),
            [](const auto& request) { return request.path.ends_with("rpc/claim_analysis_enrich"); }));
    }

    // The channel requests seen, a line each, for a failure's report.
    std::string requestLines()
    {
        std::string lines;
        for (const auto& request : backend.channels().requests()) {
            lines += request.method + " " + request.target.substr(0, 160) + "\n";
        }
        return lines;
    }

    // Whether the user's feed has joined for the sides shared into that session.
    bool followsSidesOf(const std::string& userID, const std::string& sessionID)
    {
        for (const auto connection : backend.realtime().connectionsOf(userID)) {
            for (const auto& join : backend.realtime().received(connection, "phx_join")) {
                if (contains(join, "session_id=eq." + sessionID)) {
                    return true;
                }
            }
        }
        return false;
    }

    std::optional<nlohmann::json> storedAnalysis(const std::string& sessionID)
    {
        for (const auto& row : backend.channels().rows("channel_session_analyses")) {
            if (row.value("session_id", "") == sessionID) {
                return row;
            }
        }
        return std::nullopt;
    }

    // a, an admin of #Design with the members b, c and the second admin d, and the channel's
    // Sales type (no playbook of its own): the users' ids, a, b, c and d in that order. The next
    // program starts signed in as a.
    std::array<std::string, 4> makeTeam()
    {
        const std::array<std::string, 4> ids { backend.addUser("a@example.com", password),
            backend.addUser("b@example.com", password), backend.addUser("c@example.com", password),
            backend.addUser("d@example.com", password) };
        writeSettings();
        sessions = { AccountKit::AuthSession {}, signIn("b@example.com", As::anotherComputer),
            signIn("c@example.com", As::anotherComputer), signIn("d@example.com", As::anotherComputer) };
        sessions[0] = signIn("a@example.com", As::theProgram);
        const auto owner = clientOf(sessions[0]);
        channel = owner->createChannel("Design");
        for (const auto& member : { ids[1], ids[2], ids[3] }) {
            owner->addMember(channel.id, member);
        }
        owner->updateMemberRole(channel.id, ids[3], ChannelsKit::ChannelRole::admin);
        salesType = owner->createMeetingType(
            channel.id, "Sales", std::string("\U0001F91D"), "teal", std::nullopt, "channel", "", false, 0);
        return ids;
    }

    // b's address becomes known through the channel page's add field (b is a member already):
    // b is "b" from here.
    void nameB()
    {
        ASSERT_TRUE(clickAt(fieldNamed("Add member by email"))) << log();
        typeText("b@example.com");
        pressKey("Return");
    }

    std::array<AccountKit::AuthSession, 4> sessions;
    ChannelsKit::Channel channel;
    ChannelsKit::MeetingType salesType;
    FakeSpeechService api { FakeSpeechService::Realtime::speaks };
};

// The transcript lines of the open call on screen (all of this call hold " cover point "), top
// to bottom.
std::vector<std::string> shownLines()
{
    return namesHolding(" cover point ");
}

// Scrolls the open call's sheet, under the pointer, down to its end (SIDES).
bool scrollSheetToEnd()
{
    return PlatformTests::waitUntil(
        [&] {
            std::system("xdotool click --repeat 40 --delay 5 5");
            return shows("SIDES");
        },
        std::chrono::seconds(60));
}

// Reads the open call's sheet, under the pointer, screen by screen down to SIDES. Each screen
// must be one run of `expected`, in its order; every line of it must be read on the way. The
// wheel's notches are a few at a time, and one back while a step went past lines not yet read.
// Gives what was wrong, or nothing.
std::string readTranscriptDown(const std::vector<std::string>& expected)
{
    std::vector<bool> read(expected.size(), false);
    std::size_t readTo = 0;
    int notches = 4;
    const auto started = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - started < std::chrono::seconds(240)) {
        const auto screen = shownLines();
        std::size_t at = readTo;
        if (!screen.empty()) {
            const auto first = std::find(expected.begin(), expected.end(), screen.front());
            if (first == expected.end()) {
                return "not a line of the call: " + screen.front();
            }
            at = static_cast<std::size_t>(first - expected.begin());
            if (at + screen.size() > expected.size() || !std::equal(screen.begin(), screen.end(), first)) {
                return "a screen out of the spoken order: " + testing::PrintToString(screen);
            }
            std::fill(read.begin() + static_cast<long>(at), read.begin() + static_cast<long>(at + screen.size()), true);
        }
        if (at > readTo) {
            // Past lines not read yet: one notch back, and smaller steps from here.
            notches = std::max(1, notches - 1);
            std::system("xdotool click 4");
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            continue;
        }
        readTo = std::max(readTo, at + screen.size());
        if (shows("SIDES")) {
            std::string unread;
            for (std::size_t i = 0; i < read.size(); ++i) {
                if (!read[i]) {
                    unread += "\n  " + std::to_string(i) + " " + expected[i];
                }
            }
            return unread.empty() ? unread : "never shown:" + unread;
        }
        // Notches apart, so that each is one step of the list's and not a faster flick.
        std::system(("xdotool click --repeat " + std::to_string(notches) + " --delay 250 5").c_str());
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    return "SIDES never came into view, lines read up to " + std::to_string(readTo);
}

// "a: …" or "b: …" for each utterance of the call, in spoken order; the ones two microphones
// caught read as uncertain.
std::vector<std::string> expectedLines(const std::vector<Utterance>& said, const std::vector<std::size_t>& echoes)
{
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < said.size(); ++i) {
        const bool echoed = std::find(echoes.begin(), echoes.end(), i) != echoes.end();
        lines.push_back(
            std::string(1, said[i].speaker) + ": " + said[i].text + (echoed ? ", attribution uncertain" : ""));
    }
    return lines;
}

// Every text of a chat request's body, joined: what the model was given to read.
std::string promptOf(const std::string& body)
{
    std::string joined;
    const auto gather = [&](const auto& self, const nlohmann::json& value) -> void {
        if (value.is_string()) {
            joined += value.get<std::string>() + "\n";
        } else if (value.is_structured()) {
            for (const auto& item : value) {
                self(self, item);
            }
        }
    };
    gather(gather, nlohmann::json::parse(body, nullptr, false));
    return joined;
}

TEST_F(EndToEndChannelCalls, TwoSidesWeaveIntoOneCallAnalysedOnceAndNewSidesComeInLiveAndAfterAReconnect)
{
    const auto walkStarted = std::chrono::steady_clock::now();
    const auto ids = makeTeam();
    const auto &aID = ids[0], &bID = ids[1], &dID = ids[3];
    const auto &a = sessions[0], &b = sessions[1], &d = sessions[3];
    const auto& design = channel;
    const auto& sales = salesType;

    // S1: a's and b's sides of one ten-minute call, b's clock 1.8 s ahead, three of b's
    // sentences also caught by a's microphone.
    const auto said = salesCall();
    const auto s1
        = clientOf(a)->createSession(design.id, std::nullopt, sales.id, "Acme pricing call", "channel", { aID, bID });
    const std::vector<std::size_t> echoes { 7, 33, 81 };
    clientOf(a)->contribute(contribution(s1, "Acme pricing call", sideOf('a', said, 0, echoes)));
    clientOf(b)->contribute(contribution(s1, "Acme pricing call", sideOf('b', said, 1800)));
    // S2: d's side of the same meeting, shared into a session of its own.
    const auto s2 = clientOf(d)->createSession(
        design.id, std::nullopt, sales.id, "Acme pricing call (d's side)", "channel", { dID });
    std::vector<Utterance> dHeard(said.begin(), said.begin() + 10);
    clientOf(d)->contribute(contribution(s2, "Acme pricing call (d's side)", sideOf('d', dHeard, 400)));
    api.scriptChats({ analysisReply("first"), analysisReply("second"), analysisReply("third") });

    auto app = startProgram("a.log");
    ASSERT_TRUE(app) << log();
    ASSERT_TRUE(clickNamed("Channel Design")) << log() << app->stacks();
    nameB();

    // A malformed session list fails the tab; Retry lists the calls.
    backend.channels().replaceNextBodyOf({ "GET", "channel_call_sessions", aID }, R"({"not": "a list")");
    ASSERT_TRUE(clickNamed("Calls", Pick::rightmost)) << log();
    ASSERT_TRUE(showsWithin("Couldn't load calls.", std::chrono::seconds(15))) << log();
    savePicture("channel-calls-failed.png");
    ASSERT_TRUE(clickNamed("Retry loading calls"));

    // 1. Two cards; S1 reads two sides.
    const auto s1Card = firstNameWithin("Call Acme pricing call, ", std::chrono::seconds(15));
    EXPECT_EQ(s1Card, "Call Acme pricing call, 2 sides, Not analyzed") << log();
    const auto s2Card = firstNameWithin("Call Acme pricing call (d's side), ", std::chrono::seconds(5));
    EXPECT_EQ(s2Card, "Call Acme pricing call (d's side), 1 side, Not analyzed");
    EXPECT_FALSE(shows("Couldn't load calls."));
    savePicture("channel-calls-list.png");

    // The speech service failing: S2's automatic analysis gives nothing, claims nothing, and
    // its card still offers Analyze now.
    api.fail(FakeSpeechService::Failure::serverError);
    const auto chatsBefore = api.chats.load();
    ASSERT_TRUE(clickNamed(s2Card));
    ASSERT_TRUE(PlatformTests::waitUntil([&] { return api.chats.load() > chatsBefore; }, std::chrono::seconds(20)))
        << log();
    EXPECT_TRUE(PlatformTests::waitUntil([&] { return !shows("Analyzing\u2026"); }, std::chrono::seconds(10)));
    savePicture("channel-call-analysis-failed.png");
    pressKey("Escape");
    // Both cards offer it: S1 is not analysed yet either.
    EXPECT_TRUE(
        PlatformTests::waitUntil([&] { return placesNamed("Analyze now").size() == 2; }, std::chrono::seconds(10)))
        << log();
    EXPECT_EQ(firstNameWithin("Call Acme pricing call (d's side), ", std::chrono::seconds(5)), s2Card);
    EXPECT_EQ(claims(), 0U);
    EXPECT_FALSE(storedAnalysis(s2.id).has_value());
    api.fail(FakeSpeechService::Failure::none);
    const auto chatsAfterFault = api.chats.load();

    // 2. S1 opens as one transcript: each utterance once, in spoken order, under a or b.
    ASSERT_TRUE(clickNamed(firstNameWithin("Call Acme pricing call, ", std::chrono::seconds(5))));
    ASSERT_TRUE(showsWithin("TRANSCRIPT", std::chrono::seconds(20))) << log();
    savePicture("channel-call-detail.png");
    // The first screenful, as the weave put it: one line a saying, from its speaker, in order.
    const auto heading = settled("TRANSCRIPT");
    ASSERT_TRUE(heading);
    std::system(("xdotool mousemove " + std::to_string(heading->x) + " " + std::to_string(heading->y + 200)).c_str());
    const auto firstLines = shownLines();
    const auto expected = expectedLines(said, echoes);
    ASSERT_GE(firstLines.size(), 8U) << testing::PrintToString(firstLines);
    EXPECT_EQ(
        firstLines, std::vector<std::string>(expected.begin(), expected.begin() + static_cast<long>(firstLines.size())))
        << log();
    // Then screen by screen down to SIDES: each screen a run of the spoken order, and every
    // utterance read.
    EXPECT_EQ(readTranscriptDown(expected), "") << log();

    // 3. The automatic analysis asks the model once, with both members' lines and the Sales
    // playbook; its three sections show and the card reads analysed.
    ASSERT_TRUE(PlatformTests::waitUntil(
        [&] { return storedAnalysis(s1.id).has_value() && shows("SUMMARY"); }, std::chrono::seconds(30)))
        << log();
    EXPECT_EQ(api.chats.load(), chatsAfterFault + 1);
    const auto asked = promptOf(api.chatBodies().back());
    EXPECT_TRUE(contains(asked, "a: " + said[0].text)) << asked.substr(0, 3000);
    EXPECT_TRUE(contains(asked, "b: " + said[1].text));
    const auto& templates = ChannelsKit::ChannelPlaybookTemplates::all();
    const auto salesPlaybook = std::find_if(
        templates.begin(), templates.end(), [](const auto& builtin) { return builtin.name == "Sales call"; });
    ASSERT_NE(salesPlaybook, templates.end());
    EXPECT_TRUE(contains(asked, salesPlaybook->playbook)) << asked.substr(0, 3000);
    EXPECT_TRUE(shows("NOTE"));
    EXPECT_TRUE(shows("PERFORMANCE"));
    EXPECT_TRUE(shows("The first pass over the Acme pricing call."))
        << testing::PrintToString(namesStartingWith("The "));
    EXPECT_TRUE(shows("Send Acme the first price sheet."));
    EXPECT_TRUE(shows("Clear first discovery, 7/10."));
    const auto firstKey = storedAnalysis(s1.id)->value("enrich_hash", "");
    savePicture("channel-call-analysed.png");
    pressKey("Escape");
    EXPECT_TRUE(contains(firstNameWithin("Call Acme pricing call, 2 sides, Analyzed \u00b7 ", std::chrono::seconds(10)),
        "Analyzed \u00b7 "))
        << log();
    // Opened again, nothing is asked of the model or claimed.
    const auto claimsBefore = claims();
    ASSERT_TRUE(clickNamed(firstNameWithin("Call Acme pricing call, ", std::chrono::seconds(5))));
    ASSERT_TRUE(showsWithin("TRANSCRIPT", std::chrono::seconds(20)));
    EXPECT_FALSE(PlatformTests::waitUntil(
        [&] { return api.chats.load() > chatsAfterFault + 1 || claims() > claimsBefore; }, std::chrono::seconds(3)));

    // 4. b shares a new side while the sheet is open: the banner, and the analysis again under
    // a new key.
    ASSERT_TRUE(PlatformTests::waitUntil([&] { return followsSidesOf(aID, s1.id); }, std::chrono::seconds(15)))
        << log();
    auto longer = said;
    longer.push_back({ 'b', 600000, 603800, "you add one more thing about the rollout" });
    clientOf(b)->deleteContribution(s1.id);
    clientOf(b)->contribute(contribution(s1, "Acme pricing call", sideOf('b', longer, 1800)));
    EXPECT_TRUE(showsWithin("New side from b", std::chrono::seconds(15))) << log();
    ASSERT_TRUE(PlatformTests::waitUntil(
        [&] { return storedAnalysis(s1.id)->value("enrich_hash", "") != firstKey; }, std::chrono::seconds(30)))
        << log();
    EXPECT_EQ(api.chats.load(), chatsAfterFault + 2);
    EXPECT_TRUE(contains(api.chatBodies().back(), "you add one more thing about the rollout"));
    savePicture("channel-call-new-side.png");

    // a's feed is cut off while b shares again: the side shows once the feed is back.
    const auto secondKey = storedAnalysis(s1.id)->value("enrich_hash", "");
    backend.realtime().shutOut(aID);
    longer.push_back({ 'b', 605000, 608800, "you close with the next steps" });
    clientOf(b)->deleteContribution(s1.id);
    clientOf(b)->contribute(contribution(s1, "Acme pricing call", sideOf('b', longer, 1800)));
    ASSERT_TRUE(
        PlatformTests::waitUntil([&] { return backend.realtime().refusedJoinsOf(aID) > 0; }, std::chrono::seconds(20)))
        << log();
    backend.realtime().letIn(aID);
    ASSERT_TRUE(PlatformTests::waitUntil(
        [&] { return storedAnalysis(s1.id)->value("enrich_hash", "") != secondKey; }, std::chrono::seconds(40)))
        << log();
    ASSERT_TRUE(scrollSheetToEnd()) << log();
    // b's last sayings follow each other: one line of b's ends the call.
    const auto last = shownLines();
    ASSERT_FALSE(last.empty()) << log();
    EXPECT_TRUE(last.back().starts_with("b: ") && last.back().ends_with("you close with the next steps"))
        << last.back();
    savePicture("channel-call-after-reconnect.png");

    quit(std::move(app));

    std::cout
        << "walk took "
        << std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - walkStarted).count()
        << " s\n";
}

// Who may read a call's analysis and merging two sessions of one meeting, then c's own program:
// a walk of its own, on a call analysed in its first opening, so that it fits its suite's time.
class EndToEndChannelCallAudience : public EndToEndChannelCalls { };

// The place of a showing accessible named `name` that `before` did not hold: the one a popup
// over the sheet brought.
std::optional<Place> newlyShown(const std::string& name, const std::vector<Place>& before)
{
    for (const auto& place : placesNamed(name)) {
        if (std::none_of(
                before.begin(), before.end(), [&](const Place& old) { return old.x == place.x && old.y == place.y; })) {
            return place;
        }
    }
    return std::nullopt;
}

TEST_F(EndToEndChannelCallAudience, AnAdminChoosesWhoReadsTheAnalysisMergesTwoSessionsAndAnotherMemberSeesNone)
{
    const auto walkStarted = std::chrono::steady_clock::now();
    const auto ids = makeTeam();
    const auto &aID = ids[0], &bID = ids[1], &dID = ids[3];
    const auto &a = sessions[0], &b = sessions[1], &c = sessions[2], &d = sessions[3];

    // S1, a's and b's sides of one call d took part in too (so that d may still read its analysis
    // when only its participants may); S2, d's side of it; and a later call on another day.
    const auto said = salesCall();
    const std::vector<Utterance> opening(said.begin(), said.begin() + 20);
    const auto s1 = clientOf(a)->createSession(
        channel.id, std::nullopt, salesType.id, "Acme pricing call", "channel", { aID, bID, dID });
    clientOf(a)->contribute(contribution(s1, "Acme pricing call", sideOf('a', opening, 0)));
    clientOf(b)->contribute(contribution(s1, "Acme pricing call", sideOf('b', opening, 1800)));
    const auto s2 = clientOf(d)->createSession(
        channel.id, std::nullopt, salesType.id, "Acme pricing call (d's side)", "channel", { dID });
    clientOf(d)->contribute(contribution(s2, "Acme pricing call (d's side)", sideOf('d', opening, 400)));
    backend.channels().put("channel_call_sessions",
        { { "channel_id", channel.id }, { "title", "Pricing follow-up" }, { "visibility", "channel" },
            { "participants", { aID } }, { "created_by", aID },
            { "started_at", Support::Date::now().addingSeconds(26 * 3600).iso8601() } });
    api.scriptChats({ analysisReply("first") });

    auto app = startProgram("a.log");
    ASSERT_TRUE(app) << log();
    ASSERT_TRUE(clickNamed("Channel Design")) << log() << app->stacks();
    nameB();
    // The welcome card gives its room to the calls: S1 is the third.
    ASSERT_TRUE(clickNamed("Got it")) << log();
    ASSERT_TRUE(goneWithin("Got it", std::chrono::seconds(10)));
    ASSERT_TRUE(clickNamed("Calls", Pick::rightmost)) << log();
    ASSERT_TRUE(clickAt(settled(firstNameWithin("Call Acme pricing call, ", std::chrono::seconds(20))))) << log();
    savePicture("channel-call-audience-opening.png");
    ASSERT_TRUE(showsWithin("TRANSCRIPT", std::chrono::seconds(20))) << log();
    const auto heading = settled("TRANSCRIPT");
    ASSERT_TRUE(heading);
    std::system(("xdotool mousemove " + std::to_string(heading->x) + " " + std::to_string(heading->y + 200)).c_str());
    // The analysis sections and who may read them follow the transcript.
    ASSERT_TRUE(scrollSheetToEnd()) << log();
    ASSERT_TRUE(PlatformTests::waitUntil(
        [&] { return storedAnalysis(s1.id).has_value() && shows("SUMMARY"); }, std::chrono::seconds(30)))
        << log() << requestLines();
    const std::string who = "Who can see this analysis, ";

    // 5. Custom people: b ticked and Done; b's client reads the analysis, c's none. The picker
    // names b by the address a typed, as the sides under it do.
    const std::string bName = "b@example.com";
    const auto beforePicker = placesNamed(bName);
    ASSERT_TRUE(clickNamed(who + "Everyone who can see the call")) << testing::PrintToString(namesStartingWith(who));
    ASSERT_TRUE(clickAt(settled("Custom people\u2026", std::chrono::seconds(10)))) << log();
    ASSERT_TRUE(showsWithin("Custom people", std::chrono::seconds(10))) << log();
    std::optional<Place> bRow;
    const auto bShows = PlatformTests::waitUntil(
        [&] { return (bRow = newlyShown(bName, beforePicker)).has_value(); }, std::chrono::seconds(10));
    ASSERT_TRUE(bShows) << testing::PrintToString(namesHolding("example.com"));
    EXPECT_FALSE(bRow->checked);
    ASSERT_TRUE(clickAt(bRow));
    EXPECT_TRUE(PlatformTests::waitUntil(
        [&] {
            const auto row = newlyShown(bName, beforePicker);
            return row && row->checked;
        },
        std::chrono::seconds(10)))
        << "b reads as ticked";
    savePicture("channel-call-custom-people.png");
    ASSERT_TRUE(clickNamed("Done"));
    EXPECT_TRUE(goneWithin("Custom people", std::chrono::seconds(15))) << log();
    ASSERT_TRUE(PlatformTests::waitUntil(
        [&] { return storedAnalysis(s1.id)->value("visibility", "") == "custom"; }, std::chrono::seconds(15)))
        << log();
    EXPECT_EQ(storedAnalysis(s1.id)->value("viewers", nlohmann::json::array()), nlohmann::json::array({ bID }));
    EXPECT_TRUE(showsWithin(who + "Custom people\u2026", std::chrono::seconds(10)))
        << testing::PrintToString(namesStartingWith(who));
    const auto bReads = clientOf(b)->fetchAnalyses({ s1.id });
    ASSERT_EQ(bReads.size(), 1U);
    EXPECT_EQ(bReads.at(0).summary, std::optional<std::string>("The first pass over the Acme pricing call."));
    EXPECT_TRUE(clientOf(c)->fetchAnalyses({ s1.id }).empty());
    savePicture("channel-call-custom-chosen.png");

    // d sets "Person + admins" while a's "Participants only" waits for its reply: a's sheet ends
    // on the row the backend holds last.
    backend.channels().holdNextReplyOf({ "PATCH", "channel_session_analyses", aID });
    ASSERT_TRUE(clickNamed(who + "Custom people\u2026"));
    ASSERT_TRUE(clickAt(settled("Participants only", std::chrono::seconds(10)))) << log();
    ASSERT_TRUE(backend.channels().waitForHeld(std::chrono::seconds(15))) << log();
    EXPECT_TRUE(showsWithin(who + "Participants only", std::chrono::seconds(10)))
        << testing::PrintToString(namesStartingWith(who));
    clientOf(d)->updateAnalysisVisibility(s1.id, "owner_admins", {});
    backend.channels().releaseHeld();
    EXPECT_TRUE(showsWithin(who + "Person + admins", std::chrono::seconds(15)))
        << testing::PrintToString(namesStartingWith(who)) << log();
    EXPECT_EQ(storedAnalysis(s1.id)->value("visibility", ""), "owner_admins");
    savePicture("channel-call-visibility-race.png");
    pressKey("Escape");
    ASSERT_TRUE(goneWithin("TRANSCRIPT", std::chrono::seconds(10)));

    // 6. S2 into S1: refused once with the backend's phrase, cleared by Back, then merged.
    backend.channels().failNextOf({ "POST", "rpc/merge_sessions", aID }, 400, "P0001",
        "Only the creator of both sessions or an admin can merge them");
    ASSERT_TRUE(clickNamed("Call actions for Acme pricing call (d's side)")) << log();
    ASSERT_TRUE(clickAt(settled("Merge into another session\u2026", std::chrono::seconds(10)))) << log();
    ASSERT_TRUE(showsWithin("Merge call", std::chrono::seconds(10))) << log();
    EXPECT_EQ(namesStartingWith("Merge into "),
        (std::vector<std::string> { "Merge into Acme pricing call", "Merge into Pricing follow-up" }))
        << "the same UTC day first";
    savePicture("channel-call-merge-targets.png");
    const std::string refusal = "Merge error: Only the creator of both sessions or an admin can merge.";
    const auto confirmTo = [&] {
        ASSERT_TRUE(clickNamed("Merge into Acme pricing call"));
        ASSERT_TRUE(
            showsWithin("Merge 'Acme pricing call (d's side)' into 'Acme pricing call'? Their sides become one call.",
                std::chrono::seconds(10)));
        ASSERT_TRUE(clickNamed("Merge"));
    };
    confirmTo();
    ASSERT_TRUE(showsWithin(refusal, std::chrono::seconds(15))) << log();
    savePicture("channel-call-merge-refused.png");
    ASSERT_TRUE(clickNamed("Back"));
    EXPECT_TRUE(goneWithin(refusal, std::chrono::seconds(10)));
    EXPECT_TRUE(showsWithin("Merge into Acme pricing call", std::chrono::seconds(10)));
    confirmTo();
    EXPECT_TRUE(goneWithin("Merge call", std::chrono::seconds(15))) << log();
    EXPECT_TRUE(goneWithin("Call actions for Acme pricing call (d's side)", std::chrono::seconds(15))) << log();
    EXPECT_TRUE(namesStartingWith("Call Acme pricing call (d's side), ").empty());
    EXPECT_FALSE(namesStartingWith("Call Acme pricing call, ").empty());
    savePicture("channel-call-merged.png");
    for (const auto& row : backend.channels().rows("channel_call_sessions")) {
        if (row.value("id", "") == s2.id) {
            EXPECT_TRUE(row.contains("deleted_at") && row["deleted_at"].is_string()) << row.dump();
        }
    }
    std::vector<std::string> sharers;
    for (const auto& row : backend.channels().rows("channel_recordings")) {
        if (row.value("session_id", "") == s1.id) {
            sharers.push_back(row.value("shared_by", ""));
        }
    }
    std::sort(sharers.begin(), sharers.end());
    auto all = std::vector<std::string> { aID, bID, dID };
    std::sort(all.begin(), all.end());
    EXPECT_EQ(sharers, all);
    quit(std::move(app));

    // 7. c's own program: the call reads not analysed, offers nothing to run, and its sheet has
    // no analysis; nothing is asked of the model or claimed for c.
    const auto chatsBefore = api.chats.load();
    const auto claimsBefore = claims();
    signIn("c@example.com", As::theProgram);
    app = startProgram("c.log");
    ASSERT_TRUE(app) << log();
    ASSERT_TRUE(clickNamed("Channel Design")) << log();
    ASSERT_TRUE(clickNamed("Calls", Pick::rightmost)) << log();
    EXPECT_EQ(firstNameWithin("Call Acme pricing call, ", std::chrono::seconds(20)),
        "Call Acme pricing call, 3 sides, Not analyzed")
        << log();
    EXPECT_TRUE(placesNamed("Analyze now").empty());
    EXPECT_TRUE(placesNamed("Reanalyze").empty());
    savePicture("channel-calls-as-c.png");
    ASSERT_TRUE(clickAt(settled(firstNameWithin("Call Acme pricing call, ", std::chrono::seconds(5)))));
    ASSERT_TRUE(showsWithin("TRANSCRIPT", std::chrono::seconds(20))) << log();
    const auto cHeading = settled("TRANSCRIPT");
    ASSERT_TRUE(cHeading);
    std::system(("xdotool mousemove " + std::to_string(cHeading->x) + " " + std::to_string(cHeading->y + 200)).c_str());
    ASSERT_TRUE(scrollSheetToEnd()) << log();
    EXPECT_FALSE(shows("SUMMARY"));
    EXPECT_TRUE(namesStartingWith(who).empty()) << "c is no admin";
    savePicture("channel-call-as-c.png");
    EXPECT_EQ(api.chats.load(), chatsBefore);
    EXPECT_EQ(claims(), claimsBefore);
    quit(std::move(app));

    std::cout
        << "walk took "
        << std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - walkStarted).count()
        << " s\n";
}

// A thousand calls with three sides each, every other one analysed: a walk of its own.
class EndToEndChannelCallsAtScale : public EndToEndChannelCalls { };

// The number of "Call Weekly call 0042, …", or none for another name.
std::optional<int> weeklyNumber(const std::string& name)
{
    const std::string prefix = "Call Weekly call ";
    if (!name.starts_with(prefix) || name.size() < prefix.size() + 4) {
        return std::nullopt;
    }
    return std::stoi(name.substr(prefix.size(), 4));
}

TEST_F(EndToEndChannelCallsAtScale, AThousandCallsListTheirAnalysesAndTheKeyboardReachesTheLast)
{
    const auto walkStarted = std::chrono::steady_clock::now();
    const auto ids = makeTeam();
    auto& tables = backend.channels();
    const auto now = Support::Date::now();
    // Call 0001 is the newest; the even ones are analysed.
    for (int i = 1; i <= 1000; ++i) {
        char title[32];
        std::snprintf(title, sizeof title, "Weekly call %04d", i);
        const auto startedAt = now.addingSeconds(-3600.0 * i).iso8601();
        const auto session = tables.put("channel_call_sessions",
            { { "channel_id", channel.id }, { "title", title }, { "visibility", "channel" },
                { "participants", { ids[0], ids[1], ids[3] } }, { "created_by", ids[0] }, { "started_at", startedAt },
                { "meeting_type_id", salesType.id } });
        for (const auto& sharer : { ids[0], ids[1], ids[3] }) {
            tables.put("channel_recordings",
                { { "channel_id", channel.id }, { "shared_by", sharer }, { "title", title },
                    { "visibility", "channel" }, { "duration_seconds", 1800 }, { "session_id", session.at("id") },
                    { "participants", { ids[0], ids[1], ids[3] } }, { "recorded_at", startedAt } });
        }
        if (i % 2 == 0) {
            tables.put("channel_session_analyses",
                { { "session_id", session.at("id") }, { "channel_id", channel.id },
                    { "summary", std::string("What ") + title + " settled." }, { "visibility", "inherit" },
                    { "enrich_hash", "seeded" }, { "enrich_by", ids[0] }, { "enriched_at", startedAt } });
        }
    }
    const auto analysedReadsRight = [](const std::vector<std::string>& cards) {
        for (const auto& card : cards) {
            const auto number = weeklyNumber(card);
            if (!number) {
                continue;
            }
            const bool analysed = card.find(", 3 sides, Analyzed \u00b7 ") != std::string::npos;
            const bool not_ = card.ends_with(", 3 sides, Not analyzed");
            if (*number % 2 == 0 ? !analysed : !not_) {
                ADD_FAILURE() << card;
                return false;
            }
        }
        return !cards.empty();
    };

    auto app = startProgram("a.log");
    ASSERT_TRUE(app) << log();
    ASSERT_TRUE(clickNamed("Channel Design")) << log() << app->stacks();
    ASSERT_TRUE(clickNamed("Calls", Pick::rightmost)) << log();
    const auto first = firstNameWithin("Call Weekly call 0001, ", std::chrono::seconds(60));
    ASSERT_FALSE(first.empty()) << log();
    EXPECT_TRUE(analysedReadsRight(namesStartingWith("Call Weekly call "))) << log();
    savePicture("channel-calls-thousand.png");

    // The keyboard: Tab into the list, then End to its last card.
    bool reached = false;
    for (int tab = 0; tab < 40 && !reached; ++tab) {
        pressKey("Tab");
        pressKey("End");
        reached = !firstNameWithin("Call Weekly call 1000, ", std::chrono::milliseconds(600)).empty();
    }
    savePicture("channel-calls-thousand-keys.png");
    ASSERT_TRUE(reached) << testing::PrintToString(namesStartingWith("Call Weekly call ")) << log();
    const auto atTheEnd = namesStartingWith("Call Weekly call ");
    EXPECT_TRUE(analysedReadsRight(atTheEnd));
    EXPECT_TRUE(atTheEnd.back().starts_with("Call Weekly call 1000, 3 sides, Analyzed \u00b7 ")) << atTheEnd.back();
    savePicture("channel-calls-thousand-end.png");

    std::size_t longest = 0;
    for (const auto& request : tables.requests()) {
        longest = std::max(longest, request.target.size());
    }
    EXPECT_LE(longest, 8U * 1024) << "no URL the servers would refuse";
    quit(std::move(app));

    std::cout
        << "walk took "
        << std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - walkStarted).count()
        << " s\n";
}

} // namespace

} // namespace EndToEndChannelCallsTests

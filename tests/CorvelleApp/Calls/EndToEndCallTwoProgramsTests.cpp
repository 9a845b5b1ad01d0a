// A channel meeting's call recorded by both members' own programs on the private desktop, as two
// people's computers would: one call application on the one sound server, heard by both. Each
// program anchors the call to the meeting's one session and shows the other member recording it;
// a member whose sockets drop leaves the other's ribbon and comes back once he is let in again; at
// the stop each ghost asks before its side goes, and both sides land in the session, each with its
// segments.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "AccountKit/FakeChannelRealtime.h"
#include "AccountKit/FakeChannelTables.h"
#include "CorvelleApp/Calls/CallApplication.h"
#include "CorvelleApp/Channels/ChannelWalk.h"
#include "CorvelleApp/FakeSpeechService.h"
#include "Platform/AccessibleControls.h"
#include "Platform/DesktopTestTools.h"
#include "Platform/SingleInstance.h"
#include "Store/SQLiteStore.h"
#include "Support/Date.h"

namespace {

using namespace ChannelWalks;
using CorvelleAppTests::FakeSpeechService;

const std::string spokenWords = "I think we should ship the new release on Friday";
const std::string otherWords = "That works for us and we will tell the customers on Monday";
const std::string meetingRibbon = "# design \u00B7 Weekly sync, Weekly sync";
const std::string shareOffer = "Share to #design as Weekly sync? Share or Not now";
const std::string undoCard = "Shared to #design as Weekly sync \u00B7 Undo";

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// When a connection of the user (none of `earlier`) first tracked a presence on a topic starting
// with `topic`, as the fake saw it: a watch of its own, every 5 ms, so that it stamps the moment while the walk reads
// a tree.
class TrackStamp {
public:
    TrackStamp(TestPeers::FakeChannelRealtime& realtime, std::string user, std::string topic,
        std::vector<std::size_t> earlier = {})
        : watch_([this, &realtime, user = std::move(user), topic = "realtime:" + std::move(topic),
                     earlier = std::move(earlier)](std::stop_token stop) {
            while (!stop.stop_requested()) {
                for (const auto connection : realtime.connectionsOf(user)) {
                    if (std::find(earlier.begin(), earlier.end(), connection) != earlier.end()) {
                        continue;
                    }
                    for (const auto& frame : realtime.received(connection, "presence")) {
                        if (nlohmann::json::parse(frame).value("topic", "").starts_with(topic)) {
                            at_.store(Clock::now().time_since_epoch().count());
                            return;
                        }
                    }
                }
                std::this_thread::sleep_for(milliseconds(5));
            }
        })
    {
    }

    // Not yet: none.
    std::optional<Clock::time_point> at() const
    {
        const auto ticks = at_.load();
        return ticks == 0 ? std::nullopt : std::optional(Clock::time_point(Clock::duration(ticks)));
    }

private:
    std::atomic<Clock::rep> at_ { 0 };
    std::jthread watch_;
};

// How long from a track until a ribbon read showed it, told apart from the reads themselves: the
// program showed it no sooner than the start of the last read that did not find it, and no later
// than the end of the first that did.
struct RibbonTiming {
    bool shown = false;
    milliseconds programAtLeast { 0 };
    milliseconds programAtMost { 0 };
    milliseconds longestRead { 0 };
    int reads = 0;
};

std::ostream& operator<<(std::ostream& out, const RibbonTiming& timing)
{
    return out << "the program took " << timing.programAtLeast.count() << "-" << timing.programAtMost.count() << " ms; "
               << timing.reads << " reads of the ribbon, the longest " << timing.longestRead.count() << " ms";
}

// The first program's ribbon, found once in its tree and then read alone: one question to the
// program a reading, where a walk of its whole tree takes seconds on a loaded machine. Found
// again when the program let go of it.
class RibbonWatch {
public:
    explicit RibbonWatch(pid_t pid)
        : pid_(pid)
    {
    }

    // Its accessible name now; empty while no ribbon shows.
    std::string name()
    {
        auto name = watched_ ? watched_->name() : std::string();
        if (name.empty() || !name.starts_with(meetingRibbon)) {
            watched_ = std::make_unique<PlatformTests::WatchedAccessible>(
                pid_, meetingRibbon, PlatformTests::WatchedAccessible::Match::prefix);
            name = watched_->found() ? watched_->name() : std::string();
        }
        return name.starts_with(meetingRibbon) ? name : std::string();
    }
    // Whether it shows, with `chip` among the teammates it reads out as recording; any ribbon when
    // `chip` is empty.
    bool shows(const std::string& chip)
    {
        const auto now = name();
        return !now.empty() && (chip.empty() || now.find(", " + chip) != std::string::npos);
    }

private:
    pid_t pid_;
    std::unique_ptr<PlatformTests::WatchedAccessible> watched_;
};

class EndToEndCallTwoPrograms : public ChannelWalk {
protected:
    EndToEndCallTwoPrograms()
        : ChannelWalk("e2e-call-two-programs")
    {
    }

    // The speech service both programs reach through the backend's functions, transcribing live.
    void beforeBackendStarts() override
    {
        api = std::make_unique<FakeSpeechService>(FakeSpeechService::Realtime::speaks);
        api->mountProxyFunctions(backend);
    }

    // The program's speech key in that seat's keyring.
    void storeSpeechKey(Seat seat) const
    {
        const std::string bus = seat == Seat::second ? "DBUS_SESSION_BUS_ADDRESS=" + shellQuoted(secondBus) + " " : "";
        ASSERT_EQ(std::system(("printf '%s' test-key | " + bus
                      + "secret-tool store --label='Corvelle speech API key' xdg:schema "
                        "com.corvelle.Secret service com.corvelle.openai account \"$(id -un)\"")
                                  .c_str()),
            0);
    }

    // A later start's probe handed to that seat's running program.
    void debug(Seat seat, const std::string& probe) const
    {
        const auto runtime = (seat == Seat::first ? folder : secondFolder) / "runtime";
        EXPECT_EQ(Platform::SingleInstance::handOff(runtime / "corvelle" / "instance.socket", { "debug " + probe }),
            Platform::SingleInstance::HandOff::delivered);
    }

    // The saved calls with their recap in that seat's library.
    std::size_t callsWithRecap(Seat seat) const
    {
        std::size_t found = 0;
        try {
            Store::SQLiteStore store(
                ((seat == Seat::first ? folder : secondFolder) / "data" / "Corvelle" / "quorrel.sqlite").string());
            for (const auto& recording : store.allRecordings()) {
                found += recording.kind == AppCore::Recording::Kind::call && recording.summary ? 1 : 0;
            }
        } catch (const std::exception&) {
        }
        return found;
    }

    // Whatever the seat's program reads out holding `part`, for a failure's message.
    std::string namesOf(Seat seat, const std::string& part)
    {
        readFrom(seat);
        return testing::PrintToString(namesHolding(part));
    }

    // The seat's program stops its call through the ghost's confirmation, read in its own tree,
    // and its share offer shows; its call is then processed into a saved call with its recap.
    void stopAndAwaitOffer(Seat seat, const std::string& picture)
    {
        api->scriptTranscriptions({ spokenWords, otherWords });
        api->scriptChats({ "You: We should ship the new release on Friday.",
            "You agreed to ship the release on Friday.", "Friday release" });
        debug(seat, "call-stop");
        readFrom(seat);
        ASSERT_TRUE(clickAt(settled("Stop recording", std::chrono::seconds(20))))
            << testing::PrintToString(namesHolding("")) << log();
        ASSERT_TRUE(showsWithin(shareOffer, std::chrono::seconds(30)))
            << testing::PrintToString(namesHolding("")) << log();
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        savePicture(picture);
        ASSERT_TRUE(PlatformTests::waitUntil([&] { return callsWithRecap(seat) == 1; }, std::chrono::seconds(60)))
            << log();
    }

    // Whether the ribbon of the program read now shows, with `chip` among the teammates it reads
    // out as recording (its accessible name: the channel and meeting, the type's chip, then each
    // teammate's chip); any ribbon when `chip` is empty.
    static bool ribbonShows(const std::string& chip)
    {
        const auto ribbons = namesStartingWith(meetingRibbon);
        return std::any_of(ribbons.begin(), ribbons.end(),
            [&](const std::string& name) { return chip.empty() || name.find(", " + chip) != std::string::npos; });
    }
    static bool ribbonShowsWithin(const std::string& chip, std::chrono::milliseconds limit)
    {
        return PlatformTests::waitUntil([&] { return ribbonShows(chip); }, limit);
    }

    // Reads the ribbon until it shows `chip`, timed from `since` (the later track), within `limit`.
    static RibbonTiming timedRibbon(RibbonWatch& ribbon, const std::string& chip,
        const std::function<std::optional<Clock::time_point>()>& since, std::chrono::milliseconds limit)
    {
        RibbonTiming timing;
        const auto deadline = Clock::now() + limit;
        std::optional<Clock::time_point> lastMissed;
        while (Clock::now() < deadline) {
            const auto start = Clock::now();
            const bool shows = ribbon.shows(chip);
            const auto end = Clock::now();
            ++timing.reads;
            timing.longestRead = std::max(timing.longestRead, std::chrono::duration_cast<milliseconds>(end - start));
            if (!shows) {
                lastMissed = start;
                std::this_thread::sleep_for(milliseconds(20));
                continue;
            }
            const auto from = since().value_or(end);
            const auto after = [&](Clock::time_point moment) {
                return std::chrono::duration_cast<milliseconds>(std::max(moment - from, Clock::duration::zero()));
            };
            timing.shown = true;
            timing.programAtLeast = lastMissed ? after(*lastMissed) : milliseconds(0);
            timing.programAtMost = after(end);
            return timing;
        }
        return timing;
    }

    std::unique_ptr<FakeSpeechService> api;
};

// Ana ("a") and Ben ("b") are both attendees of "Weekly sync", a meeting of their channel
// "design" that started two minutes ago; its type shares nothing by itself.
TEST_F(EndToEndCallTwoPrograms, BothMembersRecordTheMeetingIntoOneSessionAndEachSharesTheirSide)
{
    const auto aID = backend.addUser("a@example.com", password);
    const auto bID = backend.addUser("b@example.com", password);
    startSecondSeat();
    ASSERT_FALSE(HasFatalFailure());
    writeSettings({ { "speech.api.baseURL", "http://127.0.0.1:" + std::to_string(api->port()) + "/v1" } });
    environment.push_back("CORVELLE_DEBUG_HOOKS=1");
    secondEnvironment.push_back("CORVELLE_DEBUG_HOOKS=1");
    storeSpeechKey(Seat::first);
    storeSpeechKey(Seat::second);
    ASSERT_FALSE(HasFatalFailure());
    const auto a = signIn("a@example.com", As::theProgram);
    signIn("b@example.com", As::theSecondProgram);
    const auto design = clientOf(a)->createChannel("design");
    clientOf(a)->addMember(design.id, bID);
    const auto weekly = clientOf(a)->createMeetingType(
        design.id, "Weekly sync", std::string("\U0001F4C5"), "teal", std::nullopt, "channel", "weekly", false, 0);
    const auto started = Support::Date::fromSecondsSince1970(Support::Date::now().secondsSince1970() - 120);
    clientOf(a)->createMeeting(
        design.id, "Weekly sync", started.iso8601(), weekly.id, { aID, bID }, {}, std::nullopt, 45);
    const auto spoken = folder / "spoken.wav";
    ASSERT_TRUE(CallWalks::speakInto(spoken, spokenWords));
    const auto pcm = CallWalks::pcmOf(spoken);
    ASSERT_FALSE(pcm.empty());
    api->speakLive({ { spokenWords, pcm } });

    // Ana's program, then Ben's beside it on his own bus and keyring.
    auto aApp = startProgram("a.log");
    ASSERT_TRUE(aApp) << log();
    auto bApp = startProgram("b.log", "Corvelle signed-in surfaces arm: complete=Y", Seat::second);
    ASSERT_TRUE(bApp) << log();

    // Both programs see the call application and prompt. Ana takes her prompt's Record (by
    // the probe: both prompts stand at the same place on the one desktop) and records the
    // meeting: her ribbon names the channel and the meeting, with the type's chip.
    CallWalks::Background listening(
        { "/usr/bin/parecord", "--client-name=Zoom", "--device=vmic", "--raw", "/dev/null" },
        CallWalks::callApplicationProperties);
    CallWalks::CallApplicationSpeaker speaker(CallWalks::callApplicationProperties);
    ASSERT_GT(speaker.pid(), 0);
    // Ana's prompt shows first; Ben's Record is read where it stands, then Ana's prompt is taken
    // and, the moment it has gone from over his, Ben's Record is clicked: his prompt lasts only
    // so long, and whole-tree reads of two programs between the two would eat it up.
    readFrom(Seat::first);
    std::unique_ptr<PlatformTests::WatchedAccessible> aPrompt;
    ASSERT_TRUE(PlatformTests::waitUntil(
        [&] {
            aPrompt = std::make_unique<PlatformTests::WatchedAccessible>(aApp->processId(), "Record this call");
            return aPrompt->found();
        },
        std::chrono::seconds(30)))
        << testing::PrintToString(namesHolding("")) << log();
    readFrom(Seat::second);
    const auto bRecord = settled("Record this call", std::chrono::seconds(30));
    ASSERT_TRUE(bRecord) << testing::PrintToString(namesHolding("")) << log();
    debug(Seat::first, "call-prompt-record");
    ASSERT_TRUE(PlatformTests::waitUntil([&] { return !aPrompt->showing(); }, std::chrono::seconds(10))) << log();
    ASSERT_TRUE(clickAt(bRecord));
    const TrackStamp aTracks(backend.realtime(), aID, "call:");
    const TrackStamp bTracks(backend.realtime(), bID, "call:");
    std::optional<std::string> sessionID;
    ASSERT_TRUE(PlatformTests::waitUntil(
        [&] {
            const auto rows = backend.channels().rows("channel_call_sessions");
            if (rows.size() == 1) {
                sessionID = rows[0]["id"].get<std::string>();
            }
            return sessionID.has_value();
        },
        std::chrono::seconds(30)))
        << log();
    const auto topic = "call:" + *sessionID;

    // Once both programs track their member on the call's topic, Ana's ribbon names the channel
    // and the meeting with the type's chip, and Ben recording; his names Ana.
    readFrom(Seat::first);
    RibbonWatch aRibbon(aApp->processId());
    const auto shown = timedRibbon(
        aRibbon, "b recording", [&] { return std::max(aTracks.at(), bTracks.at()); }, std::chrono::seconds(30));
    ASSERT_TRUE(shown.shown) << namesOf(Seat::first, "recording") << log();
    std::cout << "[ presence ] Ben's join to Ana's ribbon naming him: " << shown << std::endl;
    EXPECT_LT(shown.programAtLeast, std::chrono::seconds(3)) << shown;
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    savePicture("two-programs-a-records.png");
    readFrom(Seat::second);
    ASSERT_TRUE(ribbonShowsWithin("a recording", std::chrono::seconds(15))) << namesOf(Seat::second, "") << log();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    savePicture("two-programs-both-record.png");
    const auto sessions = backend.channels().rows("channel_call_sessions");
    ASSERT_EQ(sessions.size(), 1U) << "each program made its own session";
    EXPECT_EQ(sessions[0]["id"], *sessionID);
    EXPECT_EQ(sessions[0]["created_by"], aID);
    const auto participants = sessions[0].value("participants", nlohmann::json::array());
    for (const auto& member : { aID, bID }) {
        EXPECT_NE(std::find(participants.begin(), participants.end(), member), participants.end())
            << member << " is not a participant: " << sessions[0].dump();
    }

    // Ben's sockets drop and he is kept out: his chip leaves Ana's ribbon, which stays. Let in
    // again, his program joins the call's topic anew and tracks him: his chip comes back.
    const auto bEarlier = backend.realtime().connectionsOf(bID);
    backend.realtime().shutOut(bID);
    readFrom(Seat::first);
    ASSERT_TRUE(PlatformTests::waitUntil(
        [&] { return aRibbon.shows("") && !aRibbon.shows("b recording"); }, std::chrono::seconds(15)))
        << namesOf(Seat::first, "recording") << log();
    savePicture("two-programs-b-away.png");
    backend.realtime().letIn(bID);
    const TrackStamp bReturns(backend.realtime(), bID, topic, bEarlier);
    const auto back = timedRibbon(
        aRibbon, "b recording", [&] { return bReturns.at(); }, std::chrono::seconds(60));
    ASSERT_TRUE(back.shown) << "refused joins: " << backend.realtime().refusedJoinsOf(bID) << "\n"
                            << namesOf(Seat::first, "recording") << log();
    std::cout << "[ presence ] Ben's rejoin to Ana's ribbon naming him again: " << back << std::endl;
    EXPECT_LT(back.programAtLeast, std::chrono::seconds(3)) << back;
    savePicture("two-programs-b-back.png");

    // Both hear Ana speak; the call application hangs up.
    ASSERT_EQ(std::system(("paplay -d micfeed " + shellQuoted(spoken.string())).c_str()), 0);
    speaker.hangUp();
    listening.end();

    // Ben stops, then Ana: each ghost asks before the side goes, and nothing goes before.
    stopAndAwaitOffer(Seat::second, "two-programs-b-offer.png");
    ASSERT_FALSE(HasFatalFailure());
    stopAndAwaitOffer(Seat::first, "two-programs-both-offer.png");
    ASSERT_FALSE(HasFatalFailure());
    readFrom(Seat::second);
    EXPECT_TRUE(shows(shareOffer)) << "Ben's offer left while Ana's call ended";
    EXPECT_TRUE(backend.channels().rows("channel_recordings").empty()) << "a side went before its sharer said so";

    // Ana shares first, then Ben.
    readFrom(Seat::first);
    ASSERT_TRUE(clickAt(settled("Share", std::chrono::seconds(10)))) << log();
    ASSERT_TRUE(PlatformTests::waitUntil(
        [&] { return backend.channels().rows("channel_recordings").size() == 1; }, std::chrono::seconds(20)))
        << log();
    EXPECT_EQ(backend.channels().rows("channel_recordings")[0]["shared_by"], aID);
    EXPECT_TRUE(goneWithin(shareOffer, std::chrono::seconds(10)));
    readFrom(Seat::second);
    ASSERT_TRUE(clickAt(settled("Share", std::chrono::seconds(10)))) << log();
    ASSERT_TRUE(PlatformTests::waitUntil(
        [&] { return backend.channels().rows("channel_recordings").size() == 2; }, std::chrono::seconds(20)))
        << log();
    EXPECT_TRUE(goneWithin(shareOffer, std::chrono::seconds(10)));

    // The session holds both sides, each with its segments and its clock offset, and the
    // meeting names the session as its recording.
    const auto sides = backend.channels().rows("channel_recordings");
    EXPECT_EQ(sides[1]["shared_by"], bID);
    for (const auto& side : sides) {
        EXPECT_EQ(side["session_id"], *sessionID) << side.dump();
        EXPECT_EQ(side["meeting_type_id"], weekly.id) << side.dump();
        EXPECT_FALSE(side.value("segments", nlohmann::json::array()).empty()) << side.dump();
        EXPECT_TRUE(side.contains("clock_offset_ms") && side["clock_offset_ms"].is_number()) << side.dump();
    }
    EXPECT_TRUE(PlatformTests::waitUntil([&] {
        const auto meetings = backend.channels().rows("channel_meetings");
        return meetings.size() == 1 && meetings[0].value("recording_id", nlohmann::json()) == *sessionID;
    })) << "the meeting does not name its recording";

    // An offered share brings no undo card after it, at either ghost.
    readFrom(Seat::first);
    EXPECT_FALSE(showsWithin(undoCard, std::chrono::seconds(3))) << "an undo card followed Ana's share";
    readFrom(Seat::second);
    EXPECT_FALSE(showsWithin(undoCard, std::chrono::seconds(1))) << "an undo card followed Ben's share";
    savePicture("two-programs-both-shared.png");

    readFrom(Seat::first);
    quit(std::move(bApp));
    quit(std::move(aApp));
}

} // namespace

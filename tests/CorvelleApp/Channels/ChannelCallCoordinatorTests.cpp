// The channel-call coordinator on a scripted channel service, a hand-run executor and a
// hand-drained main queue: what a call start anchors to, what the ribbon and presence then show,
// and how late answers are dropped.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <set>

#include "ChannelsKit/ChannelPatches.h"
#include "ChannelsKit/ChannelsError.h"
#include "ChannelsKit/ChannelsService.h"
#include "CorvelleApp/Channels/ChannelCallCoordinator.h"
#include "Support/MainQueue.h"

namespace {

using ChannelsKit::ChannelsError;
using CorvelleApp::ChannelCallCoordinator;
using CorvelleUI::CallRibbonState;

// 2026-02-14T12:00:00Z
constexpr double coordinatorNow = 1771070400000.0;

std::string coordinatorAt(double minutesFromNow)
{
    return Support::Date::fromMicrosecondsSince1970(
        static_cast<std::int64_t>((coordinatorNow + minutesFromNow * 60000) * 1000))
        .iso8601();
}

// Holds every piece of spawned work until the test runs it.
class CoordinatorExecutor final : public Support::Executor {
public:
    Support::TaskHandle spawn(Work work) override
    {
        const std::lock_guard lock(mutex_);
        queue_.push_back(std::move(work));
        return {};
    }
    std::size_t pending()
    {
        const std::lock_guard lock(mutex_);
        return queue_.size();
    }
    // Runs the piece of work spawned `index`-th among those still waiting.
    void run(std::size_t index = 0)
    {
        Work work;
        {
            const std::lock_guard lock(mutex_);
            work = std::move(queue_.at(index));
            queue_.erase(queue_.begin() + static_cast<std::ptrdiff_t>(index));
        }
        work(std::stop_source().get_token());
    }

private:
    std::mutex mutex_;
    std::deque<Work> queue_;
};

// Channels with their meetings and types, recording every call; any read can be made to fail.
class CoordinatorService final : public ChannelsKit::ChannelsService {
public:
    std::mutex mutex;
    std::vector<std::string> calls;
    std::vector<ChannelsKit::Channel> channels;
    std::map<std::string, std::vector<ChannelsKit::ChannelMeeting>> meetings;
    std::map<std::string, std::vector<ChannelsKit::MeetingType>> types;
    std::set<std::string>
        failing; // "channels", "identity", "meetings <id>", "types <id>", "upsert <meeting>", "delete"
    std::string userID = "u-me";
    // Meetings asked at once, at most, and the gate that holds each until enough are in flight.
    std::size_t holdUntilInFlight = 0;
    std::size_t inFlight = 0;
    std::size_t maxInFlight = 0;
    std::size_t meetingReads = 0;
    std::condition_variable changed;

    void fail(const std::string& call)
    {
        if (failing.contains(call))
            throw ChannelsError::server("scripted failure");
    }
    void note(const std::string& call)
    {
        const std::lock_guard lock(mutex);
        calls.push_back(call);
    }

    ChannelsKit::ChannelsIdentity currentIdentity(std::stop_token) override
    {
        note("identity");
        fail("identity");
        return { "t", userID, "me@example.com" };
    }
    std::vector<ChannelsKit::Channel> listChannels(std::stop_token) override
    {
        note("channels");
        fail("channels");
        return channels;
    }
    std::vector<ChannelsKit::ChannelMeeting> listMeetings(
        const std::string& channelID, const std::string& from, const std::string& to, std::stop_token) override
    {
        note("meetings " + channelID + " " + from + " " + to);
        {
            std::unique_lock lock(mutex);
            ++inFlight;
            ++meetingReads;
            maxInFlight = std::max(maxInFlight, inFlight);
            changed.notify_all();
            if (holdUntilInFlight > 0) {
                changed.wait_for(lock, std::chrono::seconds(2),
                    [&] { return inFlight >= holdUntilInFlight || meetingReads == channels.size(); });
            }
            --inFlight;
        }
        fail("meetings " + channelID);
        return meetings[channelID];
    }
    std::vector<ChannelsKit::MeetingType> listMeetingTypes(const std::string& channelID, std::stop_token) override
    {
        note("types " + channelID);
        fail("types " + channelID);
        return types[channelID];
    }
    ChannelsKit::CallSession upsertSessionForMeeting(const std::string& channelID, const std::string& meetingID,
        const ChannelsKit::OptionalText& meetingTypeID, const std::string& title, const std::string& visibility,
        const ChannelsKit::TextList& participants, std::stop_token) override
    {
        std::string joined;
        for (const auto& participant : participants)
            joined += participant + ",";
        note("upsert " + channelID + " " + meetingID + " " + meetingTypeID.value_or("-") + " " + title + " "
            + visibility + " " + joined);
        fail("upsert " + meetingID);
        ChannelsKit::CallSession session;
        session.id = "s-" + meetingID;
        session.channelID = channelID;
        session.meetingID = meetingID;
        session.meetingTypeID = meetingTypeID;
        session.title = title;
        session.visibility = visibility;
        session.participants = participants;
        return session;
    }
    std::vector<ChannelsKit::Contribution> contributions;
    double serverClockMs = coordinatorNow + 1500;
    ChannelsKit::ChannelRecording contribute(const ChannelsKit::Contribution& contribution, std::stop_token) override
    {
        note("contribute " + contribution.sessionID);
        fail("contribute");
        const std::lock_guard lock(mutex);
        contributions.push_back(contribution);
        return {};
    }
    double serverNow(std::stop_token) override
    {
        note("clock");
        fail("clock");
        return serverClockMs;
    }
    ChannelsKit::ChannelMeeting updateMeeting(
        const std::string& meetingID, const ChannelsKit::MeetingPatch& patch, std::stop_token) override
    {
        note("link " + meetingID + " " + patch.recordingID.value_or("-"));
        fail("link");
        return {};
    }
    void deleteContribution(const std::string& sessionID, std::stop_token) override
    {
        note("delete " + sessionID);
        fail("delete");
    }

    std::vector<ChannelsKit::ChannelMember> listMembers(const std::string&, std::stop_token) override { return {}; }
    ChannelsKit::Channel createChannel(const std::string&, std::stop_token) override
    {
        throw ChannelsError::server("no");
    }
    std::optional<ChannelsKit::ProfileLookup> lookupProfileByEmail(const std::string&, std::stop_token) override
    {
        return std::nullopt;
    }
    ChannelsKit::ChannelMember addMember(const std::string&, const std::string&, std::stop_token) override
    {
        throw ChannelsError::server("no");
    }
    ChannelsKit::ChannelMember addSelfAsOwner(const std::string&, std::stop_token) override
    {
        throw ChannelsError::server("no");
    }
    std::vector<ChannelsKit::ChannelMessage> listMessages(const std::string&, std::stop_token) override { return {}; }
    ChannelsKit::ChannelMessage postMessage(const std::string&, const std::string&, std::stop_token) override
    {
        throw ChannelsError::server("no");
    }
    std::vector<ChannelsKit::ChannelTask> listTasks(const std::string&, std::stop_token) override { return {}; }
    ChannelsKit::ChannelTask createTask(const std::string&, const std::string&, ChannelsKit::ChannelTaskStatus,
        std::optional<std::int64_t>, const ChannelsKit::OptionalText&, std::int64_t, std::stop_token) override
    {
        throw ChannelsError::server("no");
    }
    ChannelsKit::ChannelTask updateTask(const std::string&, const ChannelsKit::TaskPatch&, std::stop_token) override
    {
        throw ChannelsError::server("no");
    }
};

ChannelsKit::ChannelMeeting coordinatorMeeting(std::string id, std::string channelID, std::string title,
    double minutesFromNow, std::vector<std::string> attendees = { "u-me", "u-bob" })
{
    ChannelsKit::ChannelMeeting meeting;
    meeting.id = std::move(id);
    meeting.channelID = std::move(channelID);
    meeting.title = std::move(title);
    meeting.startsAt = coordinatorAt(minutesFromNow);
    meeting.attendees = std::move(attendees);
    return meeting;
}

struct CoordinatorRig {
    std::shared_ptr<CoordinatorService> service = std::make_shared<CoordinatorService>();
    std::shared_ptr<CoordinatorExecutor> executor = std::make_shared<CoordinatorExecutor>();
    std::shared_ptr<Support::ManualMainQueue> mainQueue = std::make_shared<Support::ManualMainQueue>();
    double now = coordinatorNow;
    std::shared_ptr<ChannelCallCoordinator> coordinator = ChannelCallCoordinator::create(
        service, [this] { return now; }, Support::AsyncFlow(executor, mainQueue));
    std::vector<std::optional<CallRibbonState>> ribbons;
    std::vector<std::string> presence;
    int undoFailures = 0;

    CoordinatorRig()
    {
        ChannelsKit::MeetingType weekly;
        weekly.id = "t-weekly";
        weekly.channelID = "c-design";
        weekly.name = "Weekly sync";
        weekly.emoji = "\U0001F4C5";
        weekly.color = "teal";
        weekly.defaultVisibility = "participants";
        service->channels = { { .id = "c-design", .ownerID = "u-ann", .name = "design" },
            { .id = "c-ops", .ownerID = "u-ann", .name = "ops" } };
        service->types["c-design"] = { weekly };
        coordinator->onRibbon = [this](const std::optional<CallRibbonState>& ribbon) { ribbons.push_back(ribbon); };
        coordinator->onSubscribePresence = [this](const std::string& channel, const std::string& session,
                                               const std::string& key) {
            presence.push_back("join " + channel + " " + ChannelCallCoordinator::presenceTopic(session) + " " + key);
        };
        coordinator->onUnsubscribePresence = [this] { presence.push_back("leave"); };
        coordinator->onUndoFailed = [this] { ++undoFailures; };
    }
    void weeklyNow(double minutesFromNow = -2)
    {
        auto meeting
            = coordinatorMeeting("m-weekly", "c-design", "Weekly sync", minutesFromNow, { "u-me", "u-bob", "u-me" });
        meeting.meetingTypeID = "t-weekly";
        meeting.note = "- Budget review\n- Hiring plan";
        service->meetings["c-design"] = { meeting };
    }
    // Runs every waiting piece of work, oldest first, then what it handed to the main queue.
    void settle()
    {
        while (executor->pending() > 0)
            executor->run();
        mainQueue->drain();
    }
    std::optional<std::string> lastHeadline() const
    {
        if (ribbons.empty() || !ribbons.back())
            return std::nullopt;
        return ribbons.back()->headline();
    }
};

TEST(ChannelCallCoordinator, AnchorsTheOneFittingMeetingAndJoinsItsSessionsPresence)
{
    CoordinatorRig rig;
    rig.weeklyNow();
    rig.coordinator->callStarted();
    ASSERT_EQ(rig.ribbons.size(), 1U);
    EXPECT_EQ(rig.ribbons[0], std::nullopt);
    rig.settle();
    ASSERT_TRUE(rig.coordinator->anchor().has_value());
    EXPECT_EQ(rig.coordinator->anchor()->session.id, "s-m-weekly");
    EXPECT_FALSE(rig.coordinator->anchor()->explicitConsent);
    // One stable body: the attendees once each, in order, the type's visibility.
    EXPECT_NE(std::find(rig.service->calls.begin(), rig.service->calls.end(),
                  "upsert c-design m-weekly t-weekly Weekly sync participants u-bob,u-me,"),
        rig.service->calls.end());
    // The window: 90 minutes back, 10 minutes ahead, whole seconds in UTC.
    const std::string window = "meetings c-design " + coordinatorAt(-90) + " " + coordinatorAt(10);
    EXPECT_NE(std::find(rig.service->calls.begin(), rig.service->calls.end(), window), rig.service->calls.end());
    ASSERT_EQ(rig.ribbons.size(), 2U);
    ASSERT_TRUE(rig.ribbons[1].has_value());
    const auto& ribbon = *rig.ribbons[1];
    EXPECT_EQ(ribbon.headline(), "# design \u00B7 Weekly sync");
    EXPECT_EQ(ribbon.typeName, std::optional<std::string>("Weekly sync"));
    EXPECT_EQ(ribbon.typeColorToken, "teal");
    EXPECT_TRUE(ribbon.alternatives.empty());
    EXPECT_EQ(ribbon.agendaItems, (std::vector<std::string> { "Budget review", "Hiring plan" }));
    // Presence is the session's, not the channel's: two calls of one channel stay apart.
    EXPECT_EQ(rig.presence, (std::vector<std::string> { "join c-design call:s-m-weekly u-me" }));
    EXPECT_FALSE(rig.coordinator->offersAdHocTargets());
}

struct UnanchoredCase {
    std::string name;
    std::function<void(CoordinatorRig&)> script;
};

class ChannelCallCoordinatorUnanchored : public ::testing::TestWithParam<UnanchoredCase> { };

TEST_P(ChannelCallCoordinatorUnanchored, LeavesTheCallUnanchoredAndTheRibbonHidden)
{
    CoordinatorRig rig;
    GetParam().script(rig);
    rig.coordinator->callStarted();
    rig.settle();
    EXPECT_FALSE(rig.coordinator->anchor().has_value());
    EXPECT_EQ(rig.ribbons, (std::vector<std::optional<CallRibbonState>> { std::nullopt }));
    EXPECT_TRUE(rig.presence.empty());
    EXPECT_TRUE(rig.coordinator->offersAdHocTargets());
}

INSTANTIATE_TEST_SUITE_P(Rows, ChannelCallCoordinatorUnanchored,
    ::testing::Values(UnanchoredCase { "NoChannels", [](CoordinatorRig& rig) { rig.service->channels.clear(); } },
        UnanchoredCase { "ChannelsUnreadable",
            [](CoordinatorRig& rig) {
                rig.weeklyNow();
                rig.service->failing.insert("channels");
            } },
        UnanchoredCase { "MeetingTooFarAhead", [](CoordinatorRig& rig) { rig.weeklyNow(11); } },
        UnanchoredCase { "MeetingTooLongAgo", [](CoordinatorRig& rig) { rig.weeklyNow(-91); } },
        UnanchoredCase { "NotInvited",
            [](CoordinatorRig& rig) {
                rig.weeklyNow();
                rig.service->meetings["c-design"][0].attendees = { "u-bob" };
            } },
        UnanchoredCase { "IdentityUnreadable",
            [](CoordinatorRig& rig) {
                rig.weeklyNow();
                rig.service->failing.insert("identity");
            } },
        UnanchoredCase { "UpsertFails",
            [](CoordinatorRig& rig) {
                rig.weeklyNow();
                rig.service->failing.insert("upsert m-weekly");
            } }),
    [](const auto& info) { return info.param.name; });

TEST(ChannelCallCoordinator, AnUnreadableTypeListStillAnchorsWithoutAType)
{
    CoordinatorRig rig;
    rig.weeklyNow();
    rig.service->failing.insert("types c-design");
    rig.coordinator->callStarted();
    rig.settle();
    ASSERT_TRUE(rig.coordinator->anchor().has_value());
    EXPECT_EQ(rig.coordinator->anchor()->session.visibility, "channel");
    EXPECT_EQ(rig.ribbons.back()->typeColorToken, "royal");
    EXPECT_EQ(rig.ribbons.back()->typeName, std::nullopt);
}

TEST(ChannelCallCoordinator, OffersTheOtherFittingMeetingsAndAPickOffersEveryOtherGatheredOne)
{
    CoordinatorRig rig;
    rig.service->meetings["c-design"] = { coordinatorMeeting("m-far", "c-design", "Design review", -30),
        coordinatorMeeting("m-near", "c-design", "Standup", -5),
        coordinatorMeeting("m-uninvited", "c-design", "Leads", -1, { "u-ann" }) };
    rig.service->meetings["c-ops"] = { coordinatorMeeting("m-ops", "c-ops", "Ops sync", -20) };
    rig.coordinator->callStarted();
    rig.settle();
    ASSERT_TRUE(rig.coordinator->anchor().has_value());
    EXPECT_EQ(rig.coordinator->anchor()->session.id, "s-m-near");
    const auto idsOf = [](const CallRibbonState& ribbon) {
        std::vector<std::string> ids;
        for (const auto& choice : ribbon.alternatives)
            ids.push_back(choice.meetingID);
        return ids;
    };
    EXPECT_EQ(idsOf(*rig.ribbons.back()), (std::vector<std::string> { "m-ops", "m-far" }));

    rig.coordinator->selectMeeting(std::string("m-far"));
    rig.settle();
    EXPECT_EQ(rig.coordinator->anchor()->session.id, "s-m-far");
    EXPECT_EQ(idsOf(*rig.ribbons.back()), (std::vector<std::string> { "m-near", "m-uninvited", "m-ops" }));
    EXPECT_EQ(rig.presence,
        (std::vector<std::string> { "join c-design call:s-m-near u-me", "leave", "join c-design call:s-m-far u-me" }));

    // An id that was not gathered changes nothing; a failed move keeps the call where it is.
    const auto ribbonsBefore = rig.ribbons.size();
    rig.coordinator->selectMeeting(std::string("m-unknown"));
    rig.service->failing.insert("upsert m-ops");
    rig.coordinator->selectMeeting(std::string("m-ops"));
    rig.settle();
    EXPECT_EQ(rig.coordinator->anchor()->session.id, "s-m-far");
    EXPECT_EQ(rig.ribbons.size(), ribbonsBefore);
}

TEST(ChannelCallCoordinator, NotThisMeetingHidesTheRibbonLeavesPresenceAndIgnoresLaterPresence)
{
    CoordinatorRig rig;
    rig.weeklyNow();
    rig.coordinator->callStarted();
    rig.settle();
    rig.coordinator->selectMeeting(std::nullopt);
    EXPECT_TRUE(rig.coordinator->anchor()->detached);
    EXPECT_EQ(rig.ribbons.back(), std::nullopt);
    EXPECT_EQ(rig.presence.back(), "leave");
    const auto count = rig.ribbons.size();
    rig.coordinator->updatePresence({ { "u-bob", "bob" } });
    EXPECT_EQ(rig.ribbons.size(), count);
}

TEST(ChannelCallCoordinator, ShowsEveryoneButTheUserOrderedByName)
{
    CoordinatorRig rig;
    rig.weeklyNow();
    // Before any anchor, presence shows nothing.
    rig.coordinator->updatePresence({ { "u-bob", "bob" } });
    EXPECT_TRUE(rig.ribbons.empty());
    rig.coordinator->callStarted();
    rig.settle();
    rig.coordinator->updatePresence({ { "u-zed", "zed" }, { "u-me", "me" }, { "u-bob", "bob" } });
    EXPECT_EQ(rig.ribbons.back()->presence,
        (std::vector<CallRibbonState::PresenceDot> { { "u-bob", "bob" }, { "u-zed", "zed" } }));
    EXPECT_EQ(rig.ribbons.back()->presence[0].recordingLabel(), "bob recording");
}

TEST(ChannelCallCoordinator, WhileAnExplicitSessionIsMadeACallStartOnlyClears)
{
    CoordinatorRig rig;
    rig.weeklyNow();
    rig.coordinator->callStarted();
    rig.settle();
    rig.coordinator->setExplicitAnchorPending(true);
    rig.coordinator->callStarted();
    EXPECT_EQ(rig.executor->pending(), 0U);
    EXPECT_FALSE(rig.coordinator->anchor().has_value());
    EXPECT_EQ(rig.ribbons.back(), std::nullopt);
    // No channels to share to either: the explicit session is the call's.
    EXPECT_FALSE(rig.coordinator->offersAdHocTargets());
}

TEST(ChannelCallCoordinator, DropsAnAnchorThatAnswersAfterTheCallStopped)
{
    CoordinatorRig rig;
    rig.weeklyNow();
    rig.coordinator->callStarted();
    rig.coordinator->callStopped();
    rig.settle();
    EXPECT_FALSE(rig.coordinator->anchor().has_value());
    EXPECT_EQ(rig.ribbons, (std::vector<std::optional<CallRibbonState>> { std::nullopt }));
    EXPECT_TRUE(rig.presence.empty());
}

TEST(ChannelCallCoordinator, DropsTheLastCallsAnchorThatAnswersAfterTheNextCallBegan)
{
    CoordinatorRig rig;
    rig.weeklyNow();
    rig.coordinator->callStarted();
    // The next call starts two hours later, when no meeting fits.
    rig.now += 120 * 60000;
    rig.coordinator->callStarted();
    ASSERT_EQ(rig.executor->pending(), 2U);
    rig.executor->run(1);
    rig.mainQueue->drain();
    rig.executor->run(0);
    rig.mainQueue->drain();
    EXPECT_FALSE(rig.coordinator->anchor().has_value());
    EXPECT_FALSE(rig.lastHeadline().has_value());
    EXPECT_TRUE(rig.presence.empty());
}

TEST(ChannelCallCoordinator, OfTwoQuickPicksTheLaterOneWinsWhateverAnswersLast)
{
    CoordinatorRig rig;
    rig.service->meetings["c-design"] = { coordinatorMeeting("m-a", "c-design", "A", -5),
        coordinatorMeeting("m-b", "c-design", "B", -20), coordinatorMeeting("m-c", "c-design", "C", -40) };
    rig.coordinator->callStarted();
    rig.settle();
    rig.coordinator->selectMeeting(std::string("m-b"));
    rig.coordinator->selectMeeting(std::string("m-c"));
    rig.executor->run(1);
    rig.mainQueue->drain();
    rig.executor->run(0);
    rig.mainQueue->drain();
    EXPECT_EQ(rig.coordinator->anchor()->session.id, "s-m-c");
    EXPECT_EQ(rig.lastHeadline(), std::optional<std::string>("# design \u00B7 C"));
}

TEST(ChannelCallCoordinator, AsksAtMostSixChannelsAtOnceAndKeepsTheirOrder)
{
    CoordinatorRig rig;
    rig.service->channels.clear();
    for (int i = 0; i < 13; ++i) {
        const std::string id = "c" + std::to_string(i);
        rig.service->channels.push_back({ .id = id, .ownerID = "u-ann", .name = "channel " + std::to_string(i) });
        rig.service->meetings[id] = { coordinatorMeeting("m" + std::to_string(i), id, "Meeting", -60, { "u-bob" }) };
    }
    rig.service->holdUntilInFlight = ChannelCallCoordinator::gatheringWidth;
    const auto candidates = ChannelCallCoordinator::loadCandidates(*rig.service, coordinatorNow, {});
    EXPECT_EQ(rig.service->maxInFlight, 6U);
    ASSERT_EQ(candidates.size(), 13U);
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        EXPECT_EQ(candidates[i].meeting.id, "m" + std::to_string(i));
        EXPECT_EQ(candidates[i].channelName, "channel " + std::to_string(i));
    }
}

TEST(ChannelCallCoordinator, AFailedUndoSaysSoAndASuccessfulOneSaysNothing)
{
    CoordinatorRig rig;
    rig.coordinator->undoShare("s-1");
    rig.settle();
    EXPECT_EQ(rig.undoFailures, 0);
    rig.service->failing.insert("delete");
    rig.coordinator->undoShare("s-1");
    rig.settle();
    EXPECT_EQ(rig.undoFailures, 1);
    EXPECT_EQ(std::count(rig.service->calls.begin(), rig.service->calls.end(), "delete s-1"), 2);
}

TEST(ChannelCallCoordinator, WritesTheSessionTitleAndTheCardTexts)
{
    // Noon in UTC is February 14 in every zone from -11:00 to +11:00.
    const auto date = Support::Date::fromSecondsSince1970(coordinatorNow / 1000);
    EXPECT_EQ(ChannelCallCoordinator::sessionTitle(std::nullopt, date), "Call \u00B7 Feb 14");
    EXPECT_EQ(ChannelCallCoordinator::sessionTitle(std::string("Weekly sync"), date), "Weekly sync \u00B7 Feb 14");
    EXPECT_EQ(ChannelCallCoordinator::shareOfferText("design", std::string("Weekly sync")),
        "Share to #design as Weekly sync?");
    EXPECT_EQ(ChannelCallCoordinator::shareOfferText("design", std::nullopt), "Share to #design as call?");
    EXPECT_EQ(ChannelCallCoordinator::sharedText("design", std::string("Weekly sync")),
        "Shared to #design as Weekly sync \u00B7 Undo");
    EXPECT_EQ(ChannelCallCoordinator::sharedText("ops", std::nullopt), "Shared to #ops as call \u00B7 Undo");
}

using Snapshot = ChannelCallCoordinator::FinalizeSnapshot;
using CallSide = ChannelCallCoordinator::CallSide;

// A call of two minutes that started two minutes after the rig's now, in UTC whole seconds.
CallSide coordinatorSide()
{
    using Track = ChannelsKit::RecordingSegment::Track;
    return CallSide { { { 0, 1200, Track::self_, "Hello" }, { 900, 2400, Track::far, "Hi there" } }, coordinatorAt(2),
        120 };
}

struct FinalizeRig : CoordinatorRig {
    std::vector<std::pair<std::string, std::function<void()>>> offers;
    std::vector<std::pair<std::string, std::function<void()>>> undoCards;
    std::vector<std::string> analyses;
    std::vector<std::string> overrides;

    FinalizeRig()
    {
        coordinator->onShareOfferCard = [this](const std::string& text, std::function<void()> share) {
            offers.emplace_back(text, std::move(share));
        };
        coordinator->onUndoCard = [this](const std::string& text, std::function<void()> undo) {
            undoCards.emplace_back(text, std::move(undo));
        };
        coordinator->onRequestAnalysis = [this](const std::string& channel, const std::string& session) {
            analyses.push_back(channel + " " + session);
        };
        coordinator->sharesWithoutAsking = [this](const std::string& channelID, const std::string& typeID) {
            return consents.contains({ channelID, typeID });
        };
        coordinator->onAnalysisOverride
            = [this](const std::string&, const std::string& session, const std::optional<std::string>& visibility,
                  const std::optional<std::vector<std::string>>& viewers, const std::optional<std::string>& subject) {
                  overrides.push_back(session + " " + visibility.value_or("-") + " "
                      + std::to_string(viewers ? viewers->size() : 0) + " " + subject.value_or("-"));
              };
    }
    // The (channel, meeting type) pairs the user agreed, on this computer, to share unasked.
    std::set<std::pair<std::string, std::string>> consents;

    // Anchors the call to the weekly meeting, its type sharing on its own or not; a type that
    // shares by itself has a meeting the user made and the user's consent, so that it shares.
    Snapshot anchoredSnapshot(bool autoShare, bool autoAnalyze = true)
    {
        weeklyNow();
        if (autoShare) {
            service->meetings["c-design"][0].createdBy = "u-me";
            consents.insert({ "c-design", "t-weekly" });
        }
        service->types["c-design"][0].autoShare = autoShare;
        service->types["c-design"][0].autoAnalyze = autoAnalyze;
        coordinator->callStarted();
        settle();
        auto snapshot = coordinator->takeSnapshot();
        EXPECT_TRUE(snapshot.has_value());
        return snapshot.value_or(Snapshot {});
    }
    std::size_t count(const std::string& call)
    {
        return static_cast<std::size_t>(std::count(service->calls.begin(), service->calls.end(), call));
    }
};

TEST(ChannelCallFinalize, SnapshotsTheAnchorOnceAndLeavesPresence)
{
    FinalizeRig rig;
    const auto snapshot = rig.anchoredSnapshot(false);
    EXPECT_EQ(snapshot,
        (Snapshot { .sessionID = "s-m-weekly",
            .channelID = "c-design",
            .meetingID = std::string("m-weekly"),
            .title = "Weekly sync",
            .visibility = "participants",
            .participants = { "u-bob", "u-me" },
            .meetingTypeID = std::string("t-weekly"),
            .channelName = "design",
            .typeName = std::string("Weekly sync"),
            .autoUpload = false,
            .autoAnalyze = true,
            .analysisVisibility = std::string("inherit"),
            .analysisViewers = {},
            .analysisSubject = std::nullopt }));
    EXPECT_EQ(rig.presence.back(), "leave");
    EXPECT_TRUE(rig.overrides.empty());
    EXPECT_EQ(rig.coordinator->takeSnapshot(), std::nullopt);
    // A detached call is no one's.
    FinalizeRig detached;
    detached.weeklyNow();
    detached.coordinator->callStarted();
    detached.settle();
    detached.coordinator->selectMeeting(std::nullopt);
    EXPECT_EQ(detached.coordinator->takeSnapshot(), std::nullopt);
}

TEST(ChannelCallFinalize, AnExplicitChoiceUploadsAtOnceWithItsOverridesAndOffersUndo)
{
    FinalizeRig rig;
    ChannelCallCoordinator::Anchor anchor;
    anchor.session.id = "s-explicit";
    anchor.session.channelID = "c-design";
    anchor.session.title = "Call \u00B7 Feb 14";
    anchor.session.visibility = "channel";
    anchor.session.participants = { "u-me" };
    anchor.channelName = "design";
    anchor.explicitConsent = true;
    anchor.analysisVisibilityOverride = "custom";
    anchor.analysisViewersOverride = std::vector<std::string> { "u-bob" };
    rig.coordinator->setMyUserID(std::string("u-me"));
    rig.coordinator->adoptAnchor(anchor, std::string("u-me"));
    const auto snapshot = rig.coordinator->takeSnapshot();
    ASSERT_TRUE(snapshot.has_value());
    EXPECT_TRUE(snapshot->autoUpload);
    EXPECT_EQ(rig.overrides, (std::vector<std::string> { "s-explicit custom 1 -" }));
    rig.coordinator->finalize(*snapshot, coordinatorSide());
    // Nothing is waited for: the upload is still on the executor.
    EXPECT_TRUE(rig.undoCards.empty());
    rig.settle();
    ASSERT_EQ(rig.service->contributions.size(), 1U);
    const auto& sent = rig.service->contributions[0];
    EXPECT_EQ(sent.sessionID, "s-explicit");
    EXPECT_EQ(sent.recordedAt, coordinatorAt(2));
    EXPECT_EQ(sent.durationSeconds, 120);
    EXPECT_EQ(sent.participants, (std::vector<std::string> { "u-me" }));
    EXPECT_EQ(sent.segments, coordinatorSide().segments);
    ASSERT_TRUE(sent.clockOffsetMs.has_value());
    EXPECT_NEAR(*sent.clockOffsetMs, 1500, 1);
    EXPECT_FALSE(sent.timingApprox);
    EXPECT_EQ(rig.analyses, (std::vector<std::string> { "c-design s-explicit" }));
    ASSERT_EQ(rig.undoCards.size(), 1U);
    EXPECT_EQ(rig.undoCards[0].first, "Shared to #design as call \u00B7 Undo");
    EXPECT_TRUE(rig.offers.empty());
    rig.undoCards[0].second();
    rig.settle();
    EXPECT_EQ(rig.count("delete s-explicit"), 1U);
}

TEST(ChannelCallFinalize, ATypeThatDoesNotShareOffersFirstAndTheOfferedShareHasNoUndo)
{
    FinalizeRig rig;
    const auto snapshot = rig.anchoredSnapshot(false, false);
    rig.coordinator->finalize(snapshot, coordinatorSide());
    rig.settle();
    EXPECT_TRUE(rig.service->contributions.empty());
    ASSERT_EQ(rig.offers.size(), 1U);
    EXPECT_EQ(rig.offers[0].first, "Share to #design as Weekly sync?");
    rig.offers[0].second();
    rig.settle();
    EXPECT_EQ(rig.service->contributions.size(), 1U);
    EXPECT_TRUE(rig.undoCards.empty());
    // A type that does not analyse by itself asks for no analysis.
    EXPECT_TRUE(rig.analyses.empty());
}

// Who may make the user's call go without asking: the user alone, on this computer, for a meeting
// of their own whose type shares by itself. Any member can list the user as an attendee of a
// meeting of such a type; that call is offered, never sent.
struct UnaskedShareCase {
    const char* name;
    bool typeShares;
    std::optional<std::string> createdBy;
    bool consent;
    // The user picks the meeting on the ribbon (from another fitting one).
    bool picked;
    bool uploads;
};

class ChannelCallUnaskedShare : public testing::TestWithParam<UnaskedShareCase> { };

TEST_P(ChannelCallUnaskedShare, UploadsUnaskedOnlyWithTheUsersOwnConsentForTheirOwnMeeting)
{
    const auto& param = GetParam();
    FinalizeRig rig;
    rig.weeklyNow();
    auto& planted = rig.service->meetings["c-design"][0];
    planted.createdBy = param.createdBy;
    rig.service->types["c-design"][0].autoShare = param.typeShares;
    if (param.consent)
        rig.consents.insert({ "c-design", "t-weekly" });
    if (param.picked) {
        // A nearer meeting anchors first; the user moves the call to the weekly one.
        rig.service->meetings["c-design"].insert(
            rig.service->meetings["c-design"].begin(), coordinatorMeeting("m-standup", "c-design", "Standup", -1));
    }
    rig.coordinator->callStarted();
    rig.settle();
    if (param.picked) {
        ASSERT_EQ(rig.coordinator->anchor()->session.id, "s-m-standup");
        rig.coordinator->selectMeeting(std::string("m-weekly"));
        rig.settle();
    }
    ASSERT_EQ(rig.coordinator->anchor()->session.id, "s-m-weekly");
    const auto snapshot = rig.coordinator->takeSnapshot();
    ASSERT_TRUE(snapshot.has_value());
    EXPECT_EQ(snapshot->autoUpload, param.uploads);
    rig.coordinator->finalize(*snapshot, coordinatorSide());
    rig.settle();
    if (param.uploads) {
        EXPECT_EQ(rig.service->contributions.size(), 1U);
        ASSERT_EQ(rig.undoCards.size(), 1U);
        EXPECT_EQ(rig.undoCards[0].first, "Shared to #design as Weekly sync \u00B7 Undo");
        EXPECT_TRUE(rig.offers.empty());
    } else {
        EXPECT_TRUE(rig.service->contributions.empty());
        ASSERT_EQ(rig.offers.size(), 1U);
        EXPECT_EQ(rig.offers[0].first, "Share to #design as Weekly sync?");
        EXPECT_TRUE(rig.undoCards.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ChannelCallUnaskedShare,
    testing::Values(UnaskedShareCase { "anotherMembersMeeting", true, std::string("u-bob"), false, false, false },
        UnaskedShareCase { "anotherMembersMeetingWithConsent", true, std::string("u-bob"), true, false, false },
        UnaskedShareCase { "aMeetingOfNoKnownMaker", true, std::nullopt, true, false, false },
        UnaskedShareCase { "ownMeetingWithoutConsent", true, std::string("u-me"), false, false, false },
        UnaskedShareCase { "ownMeetingWithConsent", true, std::string("u-me"), true, false, true },
        UnaskedShareCase { "ownMeetingOfATypeThatAsks", false, std::string("u-me"), true, false, false },
        UnaskedShareCase { "pickedMeetingWithConsent", true, std::string("u-bob"), true, true, true },
        UnaskedShareCase { "pickedMeetingWithoutConsent", true, std::string("u-bob"), false, true, false }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ChannelCallFinalize, TheConsentTakenBackDuringTheCallOffersTheCall)
{
    FinalizeRig rig;
    rig.weeklyNow();
    rig.service->meetings["c-design"][0].createdBy = "u-me";
    rig.service->types["c-design"][0].autoShare = true;
    rig.consents.insert({ "c-design", "t-weekly" });
    rig.coordinator->callStarted();
    rig.settle();
    rig.consents.clear();
    const auto snapshot = rig.coordinator->takeSnapshot();
    ASSERT_TRUE(snapshot.has_value());
    EXPECT_FALSE(snapshot->autoUpload);
}

TEST(ChannelCallFinalize, AFailedUploadIsOfferedAgainWithTheSameSide)
{
    FinalizeRig rig;
    const auto snapshot = rig.anchoredSnapshot(true);
    rig.service->failing.insert("contribute");
    rig.coordinator->finalize(snapshot, coordinatorSide());
    rig.settle();
    EXPECT_TRUE(rig.undoCards.empty());
    EXPECT_TRUE(rig.analyses.empty());
    EXPECT_EQ(rig.count("link m-weekly s-m-weekly"), 0U);
    ASSERT_EQ(rig.offers.size(), 1U);
    EXPECT_EQ(rig.offers[0].first, "Couldn't share to #design. Try again?");
    rig.service->failing.erase("contribute");
    rig.offers[0].second();
    rig.settle();
    ASSERT_EQ(rig.service->contributions.size(), 1U);
    EXPECT_EQ(rig.service->contributions[0].segments, coordinatorSide().segments);
    EXPECT_EQ(rig.analyses.size(), 1U);
}

TEST(ChannelCallFinalize, WithoutAServerClockTheTimingIsApproximate)
{
    FinalizeRig rig;
    const auto snapshot = rig.anchoredSnapshot(true);
    rig.service->failing.insert("clock");
    rig.coordinator->finalize(snapshot, coordinatorSide());
    rig.settle();
    ASSERT_EQ(rig.service->contributions.size(), 1U);
    EXPECT_EQ(rig.service->contributions[0].clockOffsetMs, std::nullopt);
    EXPECT_TRUE(rig.service->contributions[0].timingApprox);
    EXPECT_EQ(rig.undoCards.size(), 1U);
}

struct LinkCase {
    std::string name;
    std::optional<std::string> snapshotMeeting;
    std::vector<std::pair<std::string, double>> meetings; // id, minutes from the recording
    std::optional<std::string> existingRecording;
    std::vector<std::string> links;
};

class ChannelCallLinkMeeting : public ::testing::TestWithParam<LinkCase> { };

TEST_P(ChannelCallLinkMeeting, LinksTheCallsMeetingUnlessItHasARecording)
{
    CoordinatorService service;
    for (const auto& [id, minutes] : GetParam().meetings) {
        auto meeting = coordinatorMeeting(id, "c-design", "Weekly sync", 2 + minutes);
        if (id == "m-taken")
            meeting.recordingID = GetParam().existingRecording;
        service.meetings["c-design"].push_back(meeting);
    }
    Snapshot snapshot;
    snapshot.sessionID = "s-1";
    snapshot.channelID = "c-design";
    snapshot.meetingID = GetParam().snapshotMeeting;
    ChannelCallCoordinator::linkMeeting(service, snapshot, coordinatorAt(2), {});
    std::vector<std::string> links;
    for (const auto& call : service.calls) {
        if (call.rfind("link ", 0) == 0)
            links.push_back(call);
    }
    EXPECT_EQ(links, GetParam().links);
}

INSTANTIATE_TEST_SUITE_P(Rows, ChannelCallLinkMeeting,
    ::testing::Values(
        LinkCase { "OwnMeeting", std::string("m-taken"), { { "m-taken", -2 } }, std::nullopt, { "link m-taken s-1" } },
        LinkCase {
            "OwnMeetingKeepsItsRecording", std::string("m-taken"), { { "m-taken", -2 } }, std::string("s-old"), {} },
        LinkCase { "OwnMeetingNotListed", std::string("m-gone"), {}, std::nullopt, { "link m-gone s-1" } },
        LinkCase { "NearestWithin20Minutes", std::nullopt, { { "m-19", -19 } }, std::nullopt, { "link m-19 s-1" } },
        LinkCase { "NoneAt25Minutes", std::nullopt, { { "m-25", -25 } }, std::nullopt, {} },
        LinkCase { "SkipsAMeetingWithARecording", std::nullopt, { { "m-taken", -1 }, { "m-5", -5 } },
            std::string("s-old"), { "link m-5 s-1" } }),
    [](const auto& info) { return info.param.name; });

} // namespace

// Two members recording one channel's meeting as the application wires it: each with the real
// channel client, the real realtime client for the call's presence and the channel-calls area,
// against the local fake backend and its realtime peer; the backend's faults as a user meets them.

#include <map>
#include <mutex>

#include <gtest/gtest.h>

#include "CallPipeline/LiveTranscript.h"
#include "ChannelsKit/ChannelRealtimeClient.h"
#include "ChannelsKit/ChannelsClient.h"
#include "CorvelleApp/AccountsFixture.h"
#include "CorvelleApp/Channels/ChannelCallsArea.h"
#include "CorvelleApp/Channels/ChannelLocalSettings.h"
#include "CorvelleUI/Channels/ChannelPageCopy.h"
#include "CorvelleUI/Channels/ChannelsViewModel.h"
#include "VoiceClient/CallToken.h"

#include <nlohmann/json.hpp>

namespace {

using namespace AccountsAreaTesting;
using CorvelleUI::CallRibbonState;
using Json = nlohmann::json;

// The real client, with a fault armed on the backend just before one kind of request goes, so
// that the fault meets that request and no other.
class ArmedClient final : public ChannelsKit::ChannelsService {
public:
    enum class Request { upsert, create, contribute };

    explicit ArmedClient(std::shared_ptr<ChannelsKit::ChannelsClient> client)
        : client_(std::move(client))
    {
    }
    // `arm` runs once, right before the next request of that kind.
    void armBefore(Request request, std::function<void()> arm)
    {
        const std::lock_guard lock(mutex_);
        armed_[request] = std::move(arm);
    }

    ChannelsKit::ChannelsIdentity currentIdentity(std::stop_token stop) override
    {
        return client_->currentIdentity(stop);
    }
    std::vector<ChannelsKit::Channel> listChannels(std::stop_token stop) override
    {
        return client_->listChannels(stop);
    }
    ChannelsKit::Channel createChannel(const std::string& name, std::stop_token stop) override
    {
        return client_->createChannel(name, stop);
    }
    std::vector<ChannelsKit::ChannelMember> listMembers(const std::string& channelID, std::stop_token stop) override
    {
        return client_->listMembers(channelID, stop);
    }
    std::optional<ChannelsKit::ProfileLookup> lookupProfileByEmail(
        const std::string& email, std::stop_token stop) override
    {
        return client_->lookupProfileByEmail(email, stop);
    }
    ChannelsKit::ChannelMember addMember(
        const std::string& channelID, const std::string& userID, std::stop_token stop) override
    {
        return client_->addMember(channelID, userID, stop);
    }
    ChannelsKit::ChannelMember addSelfAsOwner(const std::string& channelID, std::stop_token stop) override
    {
        return client_->addSelfAsOwner(channelID, stop);
    }
    std::vector<ChannelsKit::ChannelMessage> listMessages(const std::string& channelID, std::stop_token stop) override
    {
        return client_->listMessages(channelID, stop);
    }
    ChannelsKit::ChannelMessage postMessage(
        const std::string& channelID, const std::string& content, std::stop_token stop) override
    {
        return client_->postMessage(channelID, content, stop);
    }
    std::vector<ChannelsKit::ChannelTask> listTasks(const std::string& channelID, std::stop_token stop) override
    {
        return client_->listTasks(channelID, stop);
    }
    ChannelsKit::ChannelTask createTask(const std::string& channelID, const std::string& title,
        ChannelsKit::ChannelTaskStatus status, std::optional<std::int64_t> weekday,
        const ChannelsKit::OptionalText& assigneeID, std::int64_t position, std::stop_token stop) override
    {
        return client_->createTask(channelID, title, status, weekday, assigneeID, position, stop);
    }
    ChannelsKit::ChannelTask updateTask(
        const std::string& taskID, const ChannelsKit::TaskPatch& patch, std::stop_token stop) override
    {
        return client_->updateTask(taskID, patch, stop);
    }
    std::vector<ChannelsKit::MeetingType> listMeetingTypes(const std::string& channelID, std::stop_token stop) override
    {
        return client_->listMeetingTypes(channelID, stop);
    }
    std::vector<ChannelsKit::ChannelMeeting> listMeetings(
        const std::string& channelID, const std::string& from, const std::string& to, std::stop_token stop) override
    {
        return client_->listMeetings(channelID, from, to, stop);
    }
    ChannelsKit::ChannelMeeting updateMeeting(
        const std::string& meetingID, const ChannelsKit::MeetingPatch& patch, std::stop_token stop) override
    {
        return client_->updateMeeting(meetingID, patch, stop);
    }
    ChannelsKit::CallSession createSession(const std::string& channelID, const ChannelsKit::OptionalText& meetingID,
        const ChannelsKit::OptionalText& meetingTypeID, const std::string& title, const std::string& visibility,
        const ChannelsKit::TextList& participants, std::stop_token stop) override
    {
        fire(Request::create);
        return client_->createSession(channelID, meetingID, meetingTypeID, title, visibility, participants, stop);
    }
    ChannelsKit::CallSession upsertSessionForMeeting(const std::string& channelID, const std::string& meetingID,
        const ChannelsKit::OptionalText& meetingTypeID, const std::string& title, const std::string& visibility,
        const ChannelsKit::TextList& participants, std::stop_token stop) override
    {
        fire(Request::upsert);
        return client_->upsertSessionForMeeting(
            channelID, meetingID, meetingTypeID, title, visibility, participants, stop);
    }
    std::optional<ChannelsKit::CallSession> getSession(const std::string& sessionID, std::stop_token stop) override
    {
        return client_->getSession(sessionID, stop);
    }
    ChannelsKit::ChannelRecording contribute(
        const ChannelsKit::Contribution& contribution, std::stop_token stop) override
    {
        fire(Request::contribute);
        return client_->contribute(contribution, stop);
    }
    void deleteContribution(const std::string& sessionID, std::stop_token stop) override
    {
        client_->deleteContribution(sessionID, stop);
    }
    double serverNow(std::stop_token stop) override { return client_->serverNow(stop); }

private:
    void fire(Request request)
    {
        std::function<void()> arm;
        {
            const std::lock_guard lock(mutex_);
            if (const auto found = armed_.find(request); found != armed_.end())
                arm = std::exchange(found->second, nullptr);
        }
        if (arm)
            arm();
    }

    std::shared_ptr<ChannelsKit::ChannelsClient> client_;
    std::mutex mutex_;
    std::map<Request, std::function<void()>> armed_;
};

// One member's side: a client, the channel list the area reads, and what the area showed.
struct CallMember {
    std::string email;
    AccountKit::AuthSession session;
    std::shared_ptr<ChannelsKit::ChannelsClient> client;
    std::shared_ptr<ArmedClient> armed;
    std::shared_ptr<CorvelleUI::ChannelsViewModel> list;
    std::shared_ptr<CorvelleApp::ChannelCallsArea> area;
    // The channel settings kept on the member's computer (in memory here).
    std::shared_ptr<CorvelleApp::ChannelLocalSettings> settings
        = std::make_shared<CorvelleApp::ChannelLocalSettings>(nullptr);
    std::vector<std::optional<CallRibbonState>> ribbons;
    std::vector<std::vector<CorvelleUI::ChannelShareTarget>> targets;
    struct Card {
        std::string label;
        std::function<void()> action;
    };
    std::vector<Card> offers;
    std::vector<Card> shared;
    std::vector<std::string> notices;
    int undoFailures = 0;
    std::vector<std::string> analysed;
    // The wall-clock start of the member's last recording, in epoch milliseconds.
    double startedMs = 0;

    std::optional<CallRibbonState> ribbon() const { return ribbons.empty() ? std::nullopt : ribbons.back(); }
    bool shows(const std::string& userID, const std::string& name) const
    {
        const auto now = ribbon();
        if (!now)
            return false;
        return std::find(now->presence.begin(), now->presence.end(), CallRibbonState::PresenceDot { userID, name })
            != now->presence.end();
    }
};

struct ChannelCallRig {
    AccountsFixture fixture;
    CallMember ana { "ana@example.com", fixture.sessionFor("ana@example.com") };
    CallMember bo { "bo@example.com", fixture.sessionFor("bo@example.com") };
    ChannelsKit::Channel design;
    ChannelsKit::MeetingType weekly;

    // "design", Ana's with Bo in it, whose "Weekly sync" shares only when asked; with `meeting`,
    // one of it started two minutes ago with both attending.
    explicit ChannelCallRig(bool meeting = true, bool boKnownAtLaunch = true)
    {
        for (auto* member : { &ana, &bo })
            member->client = clientOf(*member);
        design = ana.client->createChannel("design");
        ana.client->addMember(design.id, bo.session.userID);
        weekly = ana.client->createMeetingType(
            design.id, "Weekly sync", std::string("\U0001F4C5"), "teal", std::nullopt, "channel", "weekly", false, 0);
        if (meeting) {
            const auto started = Support::Date::fromSecondsSince1970(Support::Date::now().secondsSince1970() - 120);
            ana.client->createMeeting(design.id, "Weekly sync", started.iso8601(), weekly.id,
                { ana.session.userID, bo.session.userID }, {}, std::nullopt, 45);
        }
        wire(ana, true);
        wire(bo, boKnownAtLaunch);
    }
    ~ChannelCallRig()
    {
        for (auto* member : { &ana, &bo })
            member->area.reset();
        fixture.settle();
    }

    std::shared_ptr<ChannelsKit::ChannelsClient> clientOf(const CallMember& member)
    {
        return std::make_shared<ChannelsKit::ChannelsClient>(ChannelsKit::ChannelsClient::Configuration {
            .baseURL = fixture.area->config().restBaseURL,
            .apikey = fixture.area->config().publishableKey,
            .identityProvider =
                [session = member.session, email = member.email](std::stop_token) {
                    return ChannelsKit::ChannelsIdentity { session.accessToken, session.userID, email };
                },
            .transport = fixture.curl->transport(),
        });
    }

    // `known`: the channel list starts with the member's identity, as after a launch signed in.
    void wire(CallMember& member, bool known)
    {
        const ChannelsKit::ChannelsIdentity identity { member.session.accessToken, member.session.userID,
            member.email };
        member.armed = std::make_shared<ArmedClient>(member.client);
        member.list = CorvelleUI::ChannelsViewModel::create(member.armed, {},
            CorvelleUI::ChannelRuntime { fixture.executor, fixture.mainQueue, nullptr }, { design },
            known ? std::optional(identity) : std::nullopt);
        auto* shown = &member;
        member.area = CorvelleApp::ChannelCallsArea::create({
            .service = member.armed,
            .channels = member.list,
            .isRecording = [] { return true; },
            .setRibbon = [shown](const std::optional<CallRibbonState>& ribbon) { shown->ribbons.push_back(ribbon); },
            .offerShare =
                [shown](const std::string& label, std::function<void()> share) {
                    shown->offers.push_back({ label, std::move(share) });
                },
            .shared =
                [shown](const std::string& label, std::function<void()> undo) {
                    shown->shared.push_back({ label, std::move(undo) });
                },
            .undoFailed = [shown] { ++shown->undoFailures; },
            .sharesWithoutAsking = CorvelleApp::autoShareConsent(member.settings),
            .showNotice = [shown](const std::string& text, const std::string&,
                              std::function<void()>) { shown->notices.push_back(text); },
            .setAdHocShareTargets
            = [shown](std::vector<CorvelleUI::ChannelShareTarget> targets) { shown->targets.push_back(targets); },
            .requestAnalysis
            = [shown](const std::string&, const std::string& sessionID) { shown->analysed.push_back(sessionID); },
            .makePresenceClient =
                [this, identity] {
                    ChannelsKit::ChannelRealtimeClient::Configuration configuration;
                    configuration.identity = [identity](std::stop_token) { return identity; };
                    configuration.socketURL = ChannelsKit::ChannelRealtimeClient::makeSocketURL(
                        fixture.backend.realtimeURL(), fixture.backend.publishableKey());
                    configuration.clock = std::make_shared<Support::SystemClock>();
                    configuration.executor = fixture.executor;
                    return ChannelsKit::ChannelRealtimeClient::create(std::move(configuration));
                },
            .executor = fixture.executor,
            .mainQueue = fixture.mainQueue,
            .timers = fixture.timers,
        });
    }

    // The member's side of a call that stopped: a line of each speaker.
    void finishCall(CallMember& member, const std::string& words)
    {
        member.area->callStopped();
        CallPipeline::LiveTranscript transcript;
        transcript.appendFinal({ VoiceClient::CallToken(words, true, 1200, 2400) }, CallPipeline::CallSpeaker::you);
        transcript.appendFinal(
            { VoiceClient::CallToken("Sounds good", true, 3000, 3900) }, CallPipeline::CallSpeaker::them);
        const double startedMs = static_cast<double>(Support::Date::now().microsecondsSince1970()) / 1000.0 - 60'000;
        member.startedMs = startedMs;
        member.area->liveCallFinished(transcript, startedMs, 60, "CALL-" + member.email, true);
    }

    std::vector<Json> rows(const std::string& table) { return fixture.backend.channels().rows(table); }
    bool joined(const CallMember& member, const std::string& topic)
    {
        auto& realtime = fixture.backend.realtime();
        for (const auto connection : realtime.connectionsOf(member.session.userID))
            if (realtime.hasJoined(connection, topic))
                return true;
        return false;
    }
};

TEST(ChannelCallBackend, TwoMembersRecordingOneMeetingShareOneSessionAndSeeEachOtherRecording)
{
    ChannelCallRig rig;
    rig.ana.area->callStarted();
    ASSERT_TRUE(rig.fixture.until([&] { return rig.ana.ribbon().has_value(); }));
    EXPECT_EQ(rig.ana.ribbon()->headline(), "# design \u00B7 Weekly sync");
    EXPECT_EQ(rig.ana.ribbon()->typeName, std::optional<std::string>("Weekly sync"));
    rig.bo.area->callStarted();
    ASSERT_TRUE(rig.fixture.until([&] { return rig.bo.ribbon().has_value(); }));

    // One session for both, which stays Ana's.
    const auto& session = rig.ana.area->coordinator()->anchor()->session;
    EXPECT_EQ(rig.bo.area->coordinator()->anchor()->session.id, session.id);
    ASSERT_EQ(rig.rows("channel_call_sessions").size(), 1U);
    EXPECT_EQ(rig.rows("channel_call_sessions")[0]["created_by"], rig.ana.session.userID);

    // Presence both ways on the session's own topic, never the channel's.
    ASSERT_TRUE(rig.fixture.until(
        [&] { return rig.ana.shows(rig.bo.session.userID, "bo") && rig.bo.shows(rig.ana.session.userID, "ana"); }));
    EXPECT_TRUE(rig.joined(rig.ana, "call:" + session.id));
    EXPECT_FALSE(rig.joined(rig.ana, "call:" + rig.design.id));
    EXPECT_FALSE(rig.ana.shows(rig.ana.session.userID, "ana"));

    // Bo's socket drops: his chip goes from Ana's ribbon and comes back after his reconnect.
    auto& realtime = rig.fixture.backend.realtime();
    std::optional<std::size_t> bosSocket;
    for (const auto connection : realtime.connectionsOf(rig.bo.session.userID))
        if (realtime.hasJoined(connection, "call:" + session.id))
            bosSocket = connection;
    ASSERT_TRUE(bosSocket);
    realtime.drop(*bosSocket);
    ASSERT_TRUE(rig.fixture.until([&] { return !rig.ana.shows(rig.bo.session.userID, "bo"); }));
    ASSERT_TRUE(rig.fixture.until([&] { return rig.ana.shows(rig.bo.session.userID, "bo"); }));

    // Both stop; each is asked first, then shares its side with its segments and clock offset.
    rig.finishCall(rig.ana, "Hello team");
    // Ana's recording ended: her chip leaves Bo's ribbon.
    ASSERT_TRUE(rig.fixture.until([&] { return !rig.bo.shows(rig.ana.session.userID, "ana"); }));
    rig.finishCall(rig.bo, "Hi Ana");
    for (auto* member : { &rig.ana, &rig.bo }) {
        ASSERT_EQ(member->offers.size(), 1U) << member->email;
        EXPECT_EQ(member->offers[0].label, "Share to #design as Weekly sync?");
    }
    rig.ana.offers[0].action();
    ASSERT_TRUE(rig.fixture.until([&] { return rig.rows("channel_recordings").size() == 1; }));
    rig.bo.offers[0].action();
    ASSERT_TRUE(rig.fixture.until([&] { return rig.rows("channel_recordings").size() == 2; }));
    ASSERT_TRUE(rig.fixture.until([&] { return rig.bo.analysed.size() == 1; }));
    const auto sides = rig.rows("channel_recordings");
    for (const auto& side : sides) {
        for (const auto* key : { "session_id", "channel_id", "shared_by", "title", "visibility", "participants",
                 "meeting_type_id", "duration_seconds", "recorded_at", "segments", "clock_offset_ms", "timing_approx" })
            EXPECT_TRUE(side.contains(key)) << key;
        EXPECT_EQ(side["session_id"], session.id);
        EXPECT_EQ(side["meeting_type_id"], rig.weekly.id);
        EXPECT_EQ(side["duration_seconds"], 60);
        EXPECT_FALSE(side["timing_approx"].get<bool>());
        EXPECT_TRUE(side["clock_offset_ms"].is_number());
        const std::string recordedAt = side["recorded_at"];
        EXPECT_TRUE(recordedAt.ends_with("Z") && recordedAt.size() == 20) << recordedAt;
        ASSERT_EQ(side["segments"].size(), 2U);
        // Segment times are wall-clock milliseconds: the recording's start plus the line's offset,
        // corrected by at most the small offset to the server's clock.
        const auto& member = side["shared_by"] == rig.ana.session.userID ? rig.ana : rig.bo;
        EXPECT_NEAR(side["segments"][0]["t0"].get<double>() - member.startedMs, 1200, 250);
        EXPECT_NEAR(side["segments"][0]["t1"].get<double>() - side["segments"][0]["t0"].get<double>(), 1200, 1);
        EXPECT_NEAR(side["segments"][1]["t0"].get<double>() - member.startedMs, 3000, 250);
    }
    EXPECT_NE(sides[0]["shared_by"], sides[1]["shared_by"]);
    // The meeting now names its recording; an offered share has no undo card.
    ASSERT_TRUE(rig.fixture.until([&] {
        const auto meetings = rig.rows("channel_meetings");
        return !meetings.empty() && meetings[0]["recording_id"] == session.id;
    }));
    EXPECT_TRUE(rig.ana.shared.empty());
    EXPECT_TRUE(rig.bo.shared.empty());
}

TEST(ChannelCallBackend, APresenceThatGaveUpJoinsAgainWhileTheCallLasts)
{
    ChannelCallRig rig;
    rig.ana.area->callStarted();
    rig.bo.area->callStarted();
    const auto& bo = rig.bo.session.userID;
    const auto& ana = rig.ana.session.userID;
    ASSERT_TRUE(rig.fixture.until([&] { return rig.ana.shows(bo, "bo") && rig.bo.shows(ana, "ana"); }));

    // Bo is kept out past his client's reconnects (after 1, 2 and 4 s), which then gives up: his
    // chip leaves Ana's ribbon, and his own ribbon shows no one rather than what it last knew.
    auto& realtime = rig.fixture.backend.realtime();
    realtime.shutOut(bo);
    ASSERT_TRUE(rig.fixture.until([&] { return !rig.ana.shows(bo, "bo"); }));
    const auto gaveUp = [&] { return rig.bo.ribbon() && rig.bo.ribbon()->presence.empty(); };
    ASSERT_TRUE(rig.fixture.until(gaveUp) || rig.fixture.until(gaveUp));
    EXPECT_EQ(realtime.refusedJoinsOf(bo), 3U);

    // Let in again, nothing has joined by itself; after the pause his program joins the call's
    // topic again and tracks him, and each ribbon shows the other once more.
    realtime.letIn(bo);
    rig.fixture.settle();
    EXPECT_FALSE(rig.ana.shows(bo, "bo"));
    rig.fixture.timers->advance(CorvelleApp::ChannelCallsArea::presenceRetrySeconds - 1);
    rig.fixture.settle();
    EXPECT_FALSE(rig.ana.shows(bo, "bo"));
    rig.fixture.timers->advance(1);
    ASSERT_TRUE(rig.fixture.until([&] { return rig.ana.shows(bo, "bo") && rig.bo.shows(ana, "ana"); }));

    // His call stops: his chip goes, and no later pause joins him again.
    rig.bo.area->callStopped();
    ASSERT_TRUE(rig.fixture.until([&] { return !rig.ana.shows(bo, "bo"); }));
    rig.fixture.timers->advance(CorvelleApp::ChannelCallsArea::presenceRetrySeconds);
    rig.fixture.settle();
    EXPECT_FALSE(rig.ana.shows(bo, "bo"));
}

TEST(ChannelCallBackend, APresenceNameIsTheSignedInOneAtTheCallNotTheOneAtLaunch)
{
    // Bo's program started signed out; he signs in later, and only then records.
    ChannelCallRig rig(/*meeting=*/true, /*boKnownAtLaunch=*/false);
    rig.bo.list->load();
    ASSERT_TRUE(rig.fixture.until([&] { return rig.bo.list->identity().has_value(); }));
    rig.ana.area->callStarted();
    rig.bo.area->callStarted();
    ASSERT_TRUE(rig.fixture.until([&] { return rig.ana.shows(rig.bo.session.userID, "bo"); }));
    EXPECT_FALSE(rig.ana.shows(rig.bo.session.userID, "Someone"));
}

TEST(ChannelCallBackend, AnExplicitShareUploadsAtOnceAndItsUndoRemovesTheSideOrSaysItCouldNot)
{
    for (const bool deleteFails : { false, true }) {
        ChannelCallRig rig(/*meeting=*/false);
        rig.ana.area->callStarted();
        // No meeting: the band offers the channel, with its type once read.
        ASSERT_TRUE(rig.fixture.until([&] { return !rig.ana.area->cachedMeetingTypes().empty(); }));
        ASSERT_FALSE(rig.ana.targets.empty());
        EXPECT_EQ(rig.ana.targets.back().size(), 1U);
        rig.ana.area->adHocShare(rig.design.id, rig.weekly.id);
        ASSERT_TRUE(rig.fixture.until([&] { return rig.ana.ribbon().has_value(); }));
        EXPECT_EQ(rig.ana.ribbon()->typeName, std::optional<std::string>("Weekly sync"));
        rig.finishCall(rig.ana, "Quick one");
        ASSERT_TRUE(rig.fixture.until([&] { return rig.ana.shared.size() == 1; }));
        EXPECT_EQ(rig.ana.shared[0].label, "Shared to #design as Weekly sync \u00B7 Undo");
        EXPECT_TRUE(rig.ana.offers.empty());
        ASSERT_EQ(rig.rows("channel_recordings").size(), 1U);
        if (deleteFails)
            rig.fixture.backend.channels().failNext(1, 500);
        rig.ana.shared[0].action();
        if (deleteFails) {
            ASSERT_TRUE(rig.fixture.until([&] { return rig.ana.undoFailures == 1; }));
            EXPECT_EQ(rig.rows("channel_recordings").size(), 1U);
        } else {
            ASSERT_TRUE(rig.fixture.until([&] { return rig.rows("channel_recordings").empty(); }));
            rig.fixture.settle();
            EXPECT_EQ(rig.ana.undoFailures, 0);
        }
    }
}

// Bo, a member of Ana's channel, plants a meeting with her as an attendee of "Stand-up", a type
// Ana made to share by itself. However often the planted meeting catches her calls, each is
// offered and none goes by itself, before or after Ana agrees on her computer; once she agrees,
// a stand-up of her own goes at once, with its undo card.
TEST(ChannelCallBackend, AMeetingAnotherMemberPlantedNeverUploadsTheUsersCallUnasked)
{
    ChannelCallRig rig(/*meeting=*/false);
    const auto standUp = rig.ana.client->createMeetingType(
        rig.design.id, "Stand-up", std::nullopt, "gold", std::nullopt, "channel", "daily", true, 1);
    ASSERT_TRUE(standUp.autoShare);
    const auto minutesAgo = [](int minutes) {
        return Support::Date::fromSecondsSince1970(Support::Date::now().secondsSince1970() - minutes * 60.0).iso8601();
    };
    const auto planted = rig.bo.client->createMeeting(rig.design.id, "Stand-up", minutesAgo(3), standUp.id,
        { rig.ana.session.userID, rig.bo.session.userID }, {}, std::nullopt, 15);
    const auto consentKey = CorvelleUI::ChannelPageCopy::autoShareKey(rig.design.id, standUp.id);
    const auto recordPlanted = [&](const std::string& words) {
        rig.ana.ribbons.clear();
        rig.ana.area->callStarted();
        ASSERT_TRUE(rig.fixture.until([&] { return rig.ana.ribbon().has_value(); }));
        ASSERT_EQ(rig.ana.area->coordinator()->anchor()->session.meetingID, std::optional(planted.id));
        rig.finishCall(rig.ana, words);
        rig.fixture.settle();
    };

    // Without her consent, and with it: the share is offered, nothing is uploaded.
    for (const auto* consent : { "", "1" }) {
        if (*consent != '\0')
            rig.ana.settings->write(consentKey, consent);
        const auto offersBefore = rig.ana.offers.size();
        recordPlanted("Planted call");
        ASSERT_EQ(rig.ana.offers.size(), offersBefore + 1) << consent;
        EXPECT_EQ(rig.ana.offers.back().label, "Share to #design as Stand-up?");
        EXPECT_TRUE(rig.ana.shared.empty());
        EXPECT_TRUE(rig.rows("channel_recordings").empty());
    }

    // Her own stand-up, later: with her consent it goes at once, as the type says.
    rig.fixture.backend.channels().put("channel_meetings",
        { { "id", "m-ana" }, { "channel_id", rig.design.id }, { "title", "Stand-up" }, { "starts_at", minutesAgo(1) },
            { "meeting_type_id", standUp.id }, { "attendees", { rig.ana.session.userID, rig.bo.session.userID } },
            { "duration_minutes", 15 }, { "created_by", rig.ana.session.userID } });
    rig.ana.ribbons.clear();
    rig.ana.area->callStarted();
    ASSERT_TRUE(rig.fixture.until([&] { return rig.ana.ribbon().has_value(); }));
    ASSERT_EQ(rig.ana.area->coordinator()->anchor()->session.meetingID, std::optional<std::string>("m-ana"));
    const auto offersBefore = rig.ana.offers.size();
    rig.finishCall(rig.ana, "My own stand-up");
    ASSERT_TRUE(rig.fixture.until([&] { return rig.ana.shared.size() == 1; }));
    EXPECT_EQ(rig.ana.shared[0].label, "Shared to #design as Stand-up \u00B7 Undo");
    EXPECT_EQ(rig.ana.offers.size(), offersBefore);
    ASSERT_EQ(rig.rows("channel_recordings").size(), 1U);
    EXPECT_EQ(rig.rows("channel_recordings")[0]["shared_by"], rig.ana.session.userID);

    // Taken back, her own stand-up is offered again.
    rig.ana.settings->write(consentKey, "0");
    rig.ana.area->callStarted();
    ASSERT_TRUE(rig.fixture.until([&] { return rig.ana.area->coordinator()->anchor().has_value(); }));
    rig.finishCall(rig.ana, "Another one");
    rig.fixture.settle();
    EXPECT_EQ(rig.ana.offers.size(), offersBefore + 1);
    EXPECT_EQ(rig.ana.shared.size(), 1U);
}

TEST(ChannelCallBackend, AnUnreadableAnchorLeavesNoRibbonAndTheBandsShareStillAnchorsTheCall)
{
    static constexpr const char* anchorRequest = "channel_call_sessions?on_conflict=meeting_id";
    const struct {
        const char* name;
        std::function<void(TestPeers::FakeChannelTables&)> arm;
    } faults[] = {
        // The anchor's own request, whatever else the call sends beside it.
        { "malformed JSON", [](auto& tables) { tables.replaceNextBody("[{\"id\": ", anchorRequest); } },
        { "a missing field",
            [](auto& tables) { tables.replaceNextBody("[{\"title\": \"Weekly sync\"}]", anchorRequest); } },
        { "an empty list", [](auto& tables) { tables.replaceNextBody("[]", anchorRequest); } },
        { "a server error",
            [](auto& tables) { tables.failNextOf({ "POST", "channel_call_sessions", std::nullopt }, 503, "", "down"); } },
        { "a cut body",
            [](auto& tables) { tables.cutNextReplyOf({ "POST", "channel_call_sessions", std::nullopt }); } },
    };
    for (const auto& fault : faults) {
        ChannelCallRig rig;
        rig.ana.armed->armBefore(
            ArmedClient::Request::upsert, [&rig, &fault] { fault.arm(rig.fixture.backend.channels()); });
        rig.ana.area->callStarted();
        // The gathering found the meeting; its anchor's answer was unusable.
        ASSERT_TRUE(rig.fixture.until([&] { return rig.ana.area->coordinator()->lastCandidates().size() == 1; }))
            << fault.name;
        rig.fixture.settle();
        EXPECT_FALSE(rig.ana.ribbon().has_value()) << fault.name;
        EXPECT_FALSE(rig.ana.area->coordinator()->anchor().has_value()) << fault.name;
        ASSERT_FALSE(rig.ana.targets.empty()) << fault.name;
        EXPECT_EQ(rig.ana.targets.back().size(), 1U) << fault.name;
        rig.ana.area->adHocShare(rig.design.id, rig.weekly.id);
        ASSERT_TRUE(rig.fixture.until([&] { return rig.ana.ribbon().has_value(); })) << fault.name;
        EXPECT_EQ(rig.ana.ribbon()->headline().rfind("# design \u00B7 Weekly sync \u00B7 ", 0), 0U) << fault.name;
    }
}

TEST(ChannelCallBackend, AFailedUploadIsOfferedAgainAndASessionThatCannotBeMadeSaysSo)
{
    {
        ChannelCallRig rig(/*meeting=*/false);
        rig.ana.area->callStarted();
        rig.ana.area->adHocShare(rig.design.id, std::nullopt);
        ASSERT_TRUE(rig.fixture.until([&] { return rig.ana.ribbon().has_value(); }));
        rig.ana.armed->armBefore(
            ArmedClient::Request::contribute, [&rig] { rig.fixture.backend.channels().failNext(1, 500); });
        rig.finishCall(rig.ana, "Take one");
        ASSERT_TRUE(rig.fixture.until([&] { return rig.ana.offers.size() == 1; })) << [&] {
            std::string seen;
            for (const auto& request : rig.fixture.backend.channels().requests())
                seen += request.method + " " + request.path + "\n";
            return seen;
        }();
        EXPECT_EQ(rig.ana.offers[0].label, "Couldn't share to #design. Try again?");
        EXPECT_TRUE(rig.ana.shared.empty());
        EXPECT_TRUE(rig.rows("channel_recordings").empty());
        rig.ana.offers[0].action();
        ASSERT_TRUE(rig.fixture.until([&] { return rig.rows("channel_recordings").size() == 1; }));
        EXPECT_EQ(rig.rows("channel_recordings")[0]["segments"].size(), 2U);
    }
    {
        ChannelCallRig rig(/*meeting=*/false);
        rig.ana.area->callStarted();
        rig.fixture.settle();
        rig.ana.armed->armBefore(
            ArmedClient::Request::create, [&rig] { rig.fixture.backend.channels().failNext(1, 500); });
        rig.ana.area->adHocShare(rig.design.id, std::nullopt);
        ASSERT_TRUE(rig.fixture.until([&] { return !rig.ana.notices.empty(); }));
        EXPECT_EQ(rig.ana.notices,
            std::vector<std::string> { "Couldn't reach #design \u2014 this call stays on this computer." });
        EXPECT_FALSE(rig.ana.ribbon().has_value());
    }
}

TEST(ChannelCallBackend, AnAnchorHeldUntilTheCallStoppedIsNotAdoptedAndACutReplyLeavesNone)
{
    {
        ChannelCallRig rig;
        // The gathering's first read is Ana's channel list.
        rig.fixture.backend.channels().holdNextReplyOf({ "GET", "channels", rig.ana.session.userID });
        rig.ana.area->callStarted();
        // The gathering's first read is held; the call stops meanwhile.
        ASSERT_TRUE(rig.fixture.backend.channels().waitForHeld());
        rig.ana.area->callStopped();
        rig.fixture.backend.channels().releaseHeld();
        ASSERT_TRUE(
            rig.fixture.until([&] { return rig.fixture.backend.count("/rest/v1/channel_call_sessions") >= 1; }));
        rig.fixture.settle();
        EXPECT_FALSE(rig.ana.area->coordinator()->anchor().has_value());
        EXPECT_FALSE(rig.ana.ribbon().has_value());
        EXPECT_FALSE(rig.joined(rig.ana, "call:" + rig.rows("channel_call_sessions")[0]["id"].get<std::string>()));
    }
    {
        // The gathering's first answer is cut off mid-body: the call stays without a ribbon.
        ChannelCallRig rig;
        rig.fixture.backend.channels().cutNextReplyOf({ "GET", "channels", rig.ana.session.userID });
        rig.ana.area->callStarted();
        ASSERT_TRUE(rig.fixture.until([&] { return rig.fixture.backend.count("/rest/v1/channels") >= 1; }));
        rig.fixture.settle();
        EXPECT_FALSE(rig.ana.ribbon().has_value());
        EXPECT_FALSE(rig.ana.area->coordinator()->anchor().has_value());
    }
}

} // namespace

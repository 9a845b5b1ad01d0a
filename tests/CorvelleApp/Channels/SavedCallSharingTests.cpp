// Sharing a saved call from the calls page: the session it fits, a new session made for it, or
// an existing one joined, over a scripted channel service and the library in memory.

#include <gtest/gtest.h>

#include "AppCore/Recording.h"
#include "ChannelsKit/ChannelsError.h"
#include "ChannelsKit/ChannelsService.h"
#include "CorvelleApp/Channels/SavedCallSharing.h"
#include "Store/MemoryStore.h"

namespace {

using ChannelsKit::ChannelsError;
using CorvelleApp::SavedCallSharing::addToSession;
using CorvelleApp::SavedCallSharing::findCompatibleSession;
using CorvelleApp::SavedCallSharing::shareToChannel;

// Answers what saved-call sharing asks, records each call, and fails what the test says.
class SharingService final : public ChannelsKit::ChannelsService {
public:
    std::vector<std::string> asked;
    std::vector<ChannelsKit::CallSession> sessions;
    std::vector<ChannelsKit::MeetingType> types;
    std::vector<ChannelsKit::Contribution> contributions;
    std::optional<ChannelsKit::CallSession> created;
    bool failIdentity = false;
    bool failTypes = false;
    bool failCreate = false;
    bool failJoin = false;
    bool failContribute = false;
    // The channel's shared sides, and whether listing them fails.
    std::vector<ChannelsKit::ChannelRecording> sides;
    bool failSides = false;

    ChannelsKit::ChannelsIdentity currentIdentity(std::stop_token) override
    {
        asked.push_back("identity");
        if (failIdentity)
            throw ChannelsError(ChannelsError::Kind::network);
        return { "t", "u-me", "me@example.com" };
    }
    std::vector<ChannelsKit::CallSession> listSessions(const std::string& channelID, std::stop_token) override
    {
        asked.push_back("sessions " + channelID);
        return sessions;
    }
    std::vector<ChannelsKit::MeetingType> listMeetingTypes(const std::string& channelID, std::stop_token) override
    {
        asked.push_back("types " + channelID);
        if (failTypes)
            throw ChannelsError::server("502");
        return types;
    }
    ChannelsKit::CallSession createSession(const std::string& channelID, const ChannelsKit::OptionalText& meetingID,
        const ChannelsKit::OptionalText& meetingTypeID, const std::string& title, const std::string& visibility,
        const ChannelsKit::TextList& participants, std::stop_token) override
    {
        asked.push_back("create " + channelID + " " + meetingTypeID.value_or("-") + " " + title + " " + visibility + " "
            + std::to_string(participants.size()) + (meetingID ? " meeting" : ""));
        if (failCreate)
            throw ChannelsError::server("500");
        ChannelsKit::CallSession session;
        session.id = "s-new";
        session.channelID = channelID;
        session.meetingTypeID = meetingTypeID;
        session.title = title;
        session.visibility = visibility;
        session.participants = participants;
        created = session;
        return session;
    }
    void joinSession(const std::string& sessionID, std::stop_token) override
    {
        asked.push_back("join " + sessionID);
        if (failJoin)
            throw ChannelsError::server("409");
    }
    std::optional<ChannelsKit::CallSession> getSession(const std::string& sessionID, std::stop_token) override
    {
        asked.push_back("get " + sessionID);
        for (const auto& session : sessions)
            if (session.id == sessionID)
                return session;
        return std::nullopt;
    }
    std::vector<ChannelsKit::ChannelRecording> listContributions(
        const std::string& channelID, const ChannelsKit::OptionalText& sessionID, std::stop_token) override
    {
        asked.push_back("sides " + channelID + (sessionID ? " " + *sessionID : ""));
        if (failSides)
            throw ChannelsError(ChannelsError::Kind::network);
        return sides;
    }
    ChannelsKit::ChannelRecording contribute(const ChannelsKit::Contribution& contribution, std::stop_token) override
    {
        asked.push_back("contribute " + contribution.sessionID);
        if (failContribute)
            throw ChannelsError::server("500");
        contributions.push_back(contribution);
        return {};
    }

    std::vector<ChannelsKit::Channel> listChannels(std::stop_token) override { return {}; }
    ChannelsKit::Channel createChannel(const std::string&, std::stop_token) override { throw refused(); }
    std::vector<ChannelsKit::ChannelMember> listMembers(const std::string&, std::stop_token) override { return {}; }
    std::optional<ChannelsKit::ProfileLookup> lookupProfileByEmail(const std::string&, std::stop_token) override
    {
        return std::nullopt;
    }
    ChannelsKit::ChannelMember addMember(const std::string&, const std::string&, std::stop_token) override
    {
        throw refused();
    }
    ChannelsKit::ChannelMember addSelfAsOwner(const std::string&, std::stop_token) override { throw refused(); }
    std::vector<ChannelsKit::ChannelMessage> listMessages(const std::string&, std::stop_token) override { return {}; }
    ChannelsKit::ChannelMessage postMessage(const std::string&, const std::string&, std::stop_token) override
    {
        throw refused();
    }
    std::vector<ChannelsKit::ChannelTask> listTasks(const std::string&, std::stop_token) override { return {}; }
    ChannelsKit::ChannelTask createTask(const std::string&, const std::string&, ChannelsKit::ChannelTaskStatus,
        std::optional<std::int64_t>, const ChannelsKit::OptionalText&, std::int64_t, std::stop_token) override
    {
        throw refused();
    }
    ChannelsKit::ChannelTask updateTask(const std::string&, const ChannelsKit::TaskPatch&, std::stop_token) override
    {
        throw refused();
    }

private:
    static ChannelsError refused() { return ChannelsError::server("not scripted"); }
};

// 2025-03-04 12:00:07.640 UTC: a start a fraction past a whole second, at midday so that the
// date is the same in every zone within eleven hours of UTC.
const Support::Date savedCallStart = Support::Date::fromMicrosecondsSince1970(1'741'089'607'640'000);

AppCore::Recording savedCall(std::optional<std::string> title)
{
    AppCore::Recording call;
    call.id = "CALL-1";
    call.kind = AppCore::Recording::Kind::call;
    call.transcript = "You: hello\nThem: hi";
    call.summary = "We met.";
    call.durationSeconds = 1800;
    call.createdAt = savedCallStart;
    call.updatedAt = savedCallStart;
    call.title = std::move(title);
    return call;
}

ChannelsKit::CallSession sessionAt(std::string id, std::string startedAt, std::string visibility = "channel",
    std::vector<std::string> participants = {})
{
    ChannelsKit::CallSession session;
    session.id = std::move(id);
    session.channelID = "c-design";
    session.meetingTypeID = "weekly";
    session.title = "Weekly sync \u00B7 Mar 4";
    session.visibility = std::move(visibility);
    session.participants = std::move(participants);
    session.startedAt = std::move(startedAt);
    return session;
}

ChannelsKit::MeetingType weeklyType()
{
    ChannelsKit::MeetingType type;
    type.id = "weekly";
    type.channelID = "c-design";
    type.name = "Weekly sync";
    type.defaultVisibility = "restricted";
    return type;
}

struct SharingRig {
    SharingService service;
    Store::MemoryStore store;

    explicit SharingRig(std::optional<std::string> title = std::nullopt) { store.saveRecording(savedCall(title)); }
};

TEST(SavedCallSharing, OffersTheVisibleSessionNearestTheCallsMiddleAndNoneWhenNothingQualifies)
{
    // The call runs 12:00:07 to 12:30:07; its middle is 12:15:07.
    const struct {
        const char* name;
        std::vector<ChannelsKit::CallSession> sessions;
        std::optional<std::string> offered;
    } cases[] = {
        { "nearest of two", { sessionAt("s-a", "2025-03-04T11:00:00Z"), sessionAt("s-b", "2025-03-04T12:10:00.250Z") },
            "s-b" },
        { "an unreadable start is skipped", { sessionAt("s-a", "yesterday"), sessionAt("s-b", "2025-03-04T12:40:00Z") },
            "s-b" },
        { "a restricted session without the user is not offered",
            { sessionAt("s-a", "2025-03-04T12:15:00Z", "restricted", { "u-other" }),
                sessionAt("s-b", "2025-03-04T10:40:00Z") },
            "s-b" },
        { "a restricted session with the user is",
            { sessionAt("s-a", "2025-03-04T12:15:00Z", "restricted", { "u-me" }) }, "s-a" },
        { "every start unreadable", { sessionAt("s-a", ""), sessionAt("s-b", "12:00") }, std::nullopt },
        { "beyond the margins", { sessionAt("s-a", "2025-03-04T10:29:00Z"), sessionAt("s-b", "2025-03-04T14:01:00Z") },
            std::nullopt },
    };
    for (const auto& test : cases) {
        SharingRig rig;
        rig.service.sessions = test.sessions;
        const auto found = findCompatibleSession(rig.service, rig.store, "CALL-1", "c-design", {});
        EXPECT_EQ(found ? std::optional(found->sessionID) : std::nullopt, test.offered) << test.name;
        if (found)
            EXPECT_EQ(found->title, "Weekly sync \u00B7 Mar 4") << test.name;
    }
}

// Adding to a session that holds the user's side already would put the saved call in place of
// that side: such a session is not offered, another member's side does not matter, and when the
// sides cannot be read nothing is offered (the call goes to a session of its own).
TEST(SavedCallSharing, ASessionHoldingTheUsersOwnSideIsNotOffered)
{
    const auto sideOf = [](const std::string& sessionID, const std::string& sharedBy) {
        ChannelsKit::ChannelRecording side;
        side.id = "r-" + sessionID + "-" + sharedBy;
        side.channelID = "c-design";
        side.sessionID = sessionID;
        side.sharedBy = sharedBy;
        return side;
    };
    const struct {
        const char* name;
        std::vector<ChannelsKit::ChannelRecording> sides;
        bool failSides;
        std::optional<std::string> offered;
    } cases[] = {
        { "no sides yet", {}, false, "s-b" },
        { "the nearest holds the user's side", { sideOf("s-b", "u-me") }, false, "s-a" },
        { "the nearest holds another member's side", { sideOf("s-b", "u-other") }, false, "s-b" },
        { "both hold the user's side", { sideOf("s-a", "u-me"), sideOf("s-b", "u-me") }, false, std::nullopt },
        { "the sides cannot be read", {}, true, std::nullopt },
    };
    for (const auto& test : cases) {
        SharingRig rig;
        rig.service.sessions = { sessionAt("s-a", "2025-03-04T11:40:00Z"), sessionAt("s-b", "2025-03-04T12:10:00Z") };
        rig.service.sides = test.sides;
        rig.service.failSides = test.failSides;
        const auto found = findCompatibleSession(rig.service, rig.store, "CALL-1", "c-design", {});
        EXPECT_EQ(found ? std::optional(found->sessionID) : std::nullopt, test.offered) << test.name;
    }
}

TEST(SavedCallSharing, FindsNothingForAnUnknownCallOrAnUnreadableIdentity)
{
    SharingRig rig;
    rig.service.sessions = { sessionAt("s-a", "2025-03-04T12:10:00Z") };
    EXPECT_FALSE(findCompatibleSession(rig.service, rig.store, "CALL-X", "c-design", {}));
    EXPECT_TRUE(rig.service.asked.empty());
    rig.service.failIdentity = true;
    EXPECT_FALSE(findCompatibleSession(rig.service, rig.store, "CALL-1", "c-design", {}));
}

TEST(SavedCallSharing, ANewSessionIsTitledFromTheTypeAndTheCallsDateAndGetsTheCallWithApproximateTiming)
{
    const struct {
        const char* name;
        std::optional<std::string> savedTitle;
        std::optional<std::string> typeID;
        bool typesFail;
        std::string title;
        std::string visibility;
        std::optional<std::string> contributedType;
    } cases[] = {
        { "untitled, typed", std::nullopt, "weekly", false, "Weekly sync \u00B7 Mar 4", "restricted", "weekly" },
        { "an empty title is none", std::string(), "weekly", false, "Weekly sync \u00B7 Mar 4", "restricted",
            "weekly" },
        { "blanks are the user's title", std::string("  "), "weekly", false, "  ", "restricted", "weekly" },
        { "a type the channel lacks", std::nullopt, "gone", false, "Call \u00B7 Mar 4", "channel", std::nullopt },
        { "unreadable types", std::string("Design review"), "weekly", true, "Design review", "channel", std::nullopt },
        { "no type asked", std::nullopt, std::nullopt, false, "Call \u00B7 Mar 4", "channel", std::nullopt },
    };
    for (const auto& test : cases) {
        SharingRig rig(test.savedTitle);
        rig.service.types = { weeklyType() };
        rig.service.failTypes = test.typesFail;
        EXPECT_TRUE(shareToChannel(rig.service, rig.store, "CALL-1", "c-design", test.typeID, {})) << test.name;
        ASSERT_EQ(rig.service.contributions.size(), 1U) << test.name;
        EXPECT_EQ(rig.service.asked,
            (std::vector<std::string> { "types c-design",
                "create c-design " + test.contributedType.value_or("-") + " " + test.title + " " + test.visibility
                    + " 0",
                "contribute s-new" }))
            << test.name;
        const auto& side = rig.service.contributions[0];
        EXPECT_EQ(side.sessionID, "s-new");
        EXPECT_EQ(side.channelID, "c-design");
        EXPECT_EQ(side.title, test.title) << test.name;
        EXPECT_EQ(side.recordedAt, "2025-03-04T12:00:07Z");
        EXPECT_EQ(side.visibility, test.visibility) << test.name;
        EXPECT_TRUE(side.participants.empty());
        EXPECT_EQ(side.meetingTypeID, test.contributedType) << test.name;
        EXPECT_EQ(side.summary, std::optional<std::string>("We met."));
        EXPECT_EQ(side.transcript, std::optional<std::string>("You: hello\nThem: hi"));
        EXPECT_EQ(side.liveNotes, std::nullopt);
        EXPECT_EQ(side.durationSeconds, 1800);
        EXPECT_TRUE(side.segments.empty());
        EXPECT_EQ(side.clockOffsetMs, std::nullopt);
        EXPECT_TRUE(side.timingApprox);
    }
}

TEST(SavedCallSharing, AddingJoinsReadsBackAndContributesUnderTheSessionsTitleAndType)
{
    const struct {
        const char* name;
        std::optional<std::string> savedTitle;
        std::optional<std::string> typeID;
        bool joinFails;
        std::string title;
        std::optional<std::string> contributedType;
    } cases[] = {
        { "the session's title and type", std::nullopt, std::nullopt, false, "Weekly sync \u00B7 Mar 4", "weekly" },
        { "the call's title, the page's type", std::string("Retro"), std::string("retro"), false, "Retro", "retro" },
        { "a refused join goes on", std::string(), std::nullopt, true, "Weekly sync \u00B7 Mar 4", "weekly" },
    };
    for (const auto& test : cases) {
        SharingRig rig(test.savedTitle);
        rig.service.sessions = { sessionAt("s-a", "2025-03-04T12:10:00Z", "restricted", { "u-ann", "u-me" }) };
        rig.service.failJoin = test.joinFails;
        EXPECT_TRUE(addToSession(rig.service, rig.store, "CALL-1", "s-a", test.typeID, {})) << test.name;
        EXPECT_EQ(rig.service.asked, (std::vector<std::string> { "join s-a", "get s-a", "contribute s-a" }))
            << test.name;
        ASSERT_EQ(rig.service.contributions.size(), 1U) << test.name;
        const auto& side = rig.service.contributions[0];
        EXPECT_EQ(side.title, test.title) << test.name;
        EXPECT_EQ(side.meetingTypeID, test.contributedType) << test.name;
        EXPECT_EQ(side.visibility, "restricted");
        EXPECT_EQ(side.participants, (std::vector<std::string> { "u-ann", "u-me" }));
        EXPECT_EQ(side.recordedAt, "2025-03-04T12:00:07Z");
        EXPECT_TRUE(side.segments.empty());
        EXPECT_TRUE(side.timingApprox);
    }
}

TEST(SavedCallSharing, AFailingStepEndsTheShareWithoutAContribution)
{
    {
        SharingRig rig;
        rig.service.failCreate = true;
        EXPECT_FALSE(shareToChannel(rig.service, rig.store, "CALL-1", "c-design", std::nullopt, {}));
        EXPECT_TRUE(rig.service.contributions.empty());
    }
    {
        // The session is gone: nothing to add to.
        SharingRig rig;
        EXPECT_FALSE(addToSession(rig.service, rig.store, "CALL-1", "s-gone", std::nullopt, {}));
        EXPECT_EQ(rig.service.asked, (std::vector<std::string> { "join s-gone", "get s-gone" }));
    }
    {
        SharingRig rig;
        rig.service.failContribute = true;
        rig.service.sessions = { sessionAt("s-a", "2025-03-04T12:10:00Z") };
        EXPECT_FALSE(addToSession(rig.service, rig.store, "CALL-1", "s-a", std::nullopt, {}));
    }
    {
        // A call no longer in the library asks nothing.
        SharingRig rig;
        EXPECT_FALSE(shareToChannel(rig.service, rig.store, "CALL-X", "c-design", std::nullopt, {}));
        EXPECT_FALSE(addToSession(rig.service, rig.store, "CALL-X", "s-a", std::nullopt, {}));
        EXPECT_TRUE(rig.service.asked.empty());
    }
}

} // namespace

// The fake backend's call analyses and merges as real clients meet them: who wins a claim, who
// reads an analysis by its audience, what a merge joins, and URLs past what servers take.

#include <algorithm>
#include <atomic>
#include <optional>
#include <thread>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "AccountKit/FakeChannelTables.h"
#include "ChannelsKit/ChannelsFixture.h"

using namespace ChannelsKit;
using namespace ChannelsKitTests;

namespace {

struct CallTables : ::testing::Test {
    ChannelsFixture fixture;
    ChannelsFixture::User& owner = fixture.user("owner@example.com");
    ChannelsFixture::User& bee = fixture.user("bee@example.com");
    ChannelsFixture::User& cee = fixture.user("cee@example.com");
    ChannelsFixture::User& dee = fixture.user("dee@example.com");
    std::string channel = fixture.channelOf(owner, { &bee, &cee, &dee });
    // Owner and Bee took part; Cee and Dee are members who did not.
    CallSession call = bee.client->createSession(
        channel, std::nullopt, std::nullopt, "Sales call", "channel", { owner.identity.userID, bee.identity.userID });

    void makeAdmin(ChannelsFixture::User& user)
    {
        fixture.backend.channels().put(
            "channel_members", { { "channel_id", channel }, { "user_id", user.identity.userID }, { "role", "admin" } });
    }
    bool claim(ChannelsFixture::User& user, const std::string& hash, OptionalText summary = std::string("S"),
        OptionalText visibility = std::nullopt, std::optional<TextList> viewers = std::nullopt,
        OptionalText subject = std::nullopt)
    {
        return user.client->claimAnalysisEnrich(
            call.id, hash, summary, std::string("N"), std::string("P"), visibility, subject, viewers);
    }
    bool reads(ChannelsFixture::User& user) { return !user.client->fetchAnalyses({ call.id }).empty(); }
};

TEST_F(CallTables, AClaimWritesTheAnalysisOnceForEachSetOfInputs)
{
    EXPECT_TRUE(claim(bee, "h1"));
    const auto row = bee.client->fetchAnalyses({ call.id }).at(0);
    EXPECT_EQ(row.visibility, "inherit");
    EXPECT_EQ(row.enrichHash, std::optional<std::string>("h1"));
    EXPECT_EQ(row.enrichBy, bee.identity.userID);
    EXPECT_TRUE(row.enrichedAt.has_value());
    EXPECT_FALSE(claim(owner, "h1"));
    EXPECT_TRUE(claim(owner, "h2"));
    EXPECT_EQ(owner.client->fetchAnalyses({ call.id }).at(0).enrichBy, owner.identity.userID);
}

TEST_F(CallTables, ARowWithTheSameKeyButNoSummaryIsClaimedAgain)
{
    EXPECT_TRUE(claim(bee, "h1", std::nullopt));
    EXPECT_TRUE(claim(owner, "h1"));
    EXPECT_EQ(owner.client->fetchAnalyses({ call.id }).at(0).summary, std::optional<std::string>("S"));
}

TEST_F(CallTables, AbsentAudienceFieldsKeepWhatIsStored)
{
    EXPECT_TRUE(claim(
        bee, "h1", std::string("S"), std::string("custom"), TextList { cee.identity.userID }, bee.identity.userID));
    EXPECT_TRUE(claim(bee, "h2"));
    const auto row = bee.client->fetchAnalyses({ call.id });
    ASSERT_TRUE(row.empty()) << "Bee is neither a custom viewer nor an admin";
    const auto stored = owner.client->fetchAnalyses({ call.id }).at(0);
    EXPECT_EQ(stored.visibility, "custom");
    EXPECT_EQ(stored.viewers, TextList { cee.identity.userID });
    EXPECT_EQ(stored.subjectID, std::optional<std::string>(bee.identity.userID));
}

TEST_F(CallTables, OnlyThoseInTheCallOrItsAdminsMayClaim)
{
    EXPECT_ANY_THROW(claim(cee, "h1"));
    makeAdmin(dee);
    EXPECT_TRUE(claim(dee, "h1"));
}

TEST_F(CallTables, AnAnalysisIsReadByItsAudience)
{
    makeAdmin(dee);
    ASSERT_TRUE(claim(bee, "h1", std::string("S"), std::nullopt, std::nullopt, bee.identity.userID));
    struct Case {
        const char* visibility;
        TextList viewers;
        bool owner, bee, cee, dee;
    };
    const std::vector<Case> cases {
        { "inherit", {}, true, true, true, true },
        { "participants", {}, true, true, false, false },
        { "owner_admins", {}, true, true, false, true },
        { "custom", { cee.identity.userID }, true, false, true, true },
        // An audience the backend does not know reads as custom people, here none.
        { "someday", {}, true, false, false, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.visibility);
        // The one row's audience, set as an admin sets it.
        owner.client->updateAnalysisVisibility(call.id, c.visibility, c.viewers);
        EXPECT_EQ(reads(owner), c.owner);
        EXPECT_EQ(reads(bee), c.bee);
        EXPECT_EQ(reads(cee), c.cee);
        EXPECT_EQ(reads(dee), c.dee);
    }
}

TEST_F(CallTables, AMemberCannotChangeWhoReadsAnAnalysis)
{
    ASSERT_TRUE(claim(bee, "h1"));
    EXPECT_ANY_THROW(bee.client->updateAnalysisVisibility(call.id, "participants", {}));
    EXPECT_EQ(owner.client->fetchAnalyses({ call.id }).at(0).visibility, "inherit");
}

TEST_F(CallTables, AMergeMovesTheSidesJoinsThePeopleAndDropsTheSourcesAnalysis)
{
    const auto other = dee.client->createSession(
        channel, std::nullopt, std::nullopt, "Sales call (Dee)", "channel", { dee.identity.userID });
    const auto side = [&](ChannelsFixture::User& user, const CallSession& session, const char* title) {
        return user.client->contribute({ .sessionID = session.id,
            .channelID = channel,
            .title = title,
            .recordedAt = "2025-03-04T10:00:00Z",
            .durationSeconds = 60,
            .visibility = "channel",
            .segments = { { 0, 1000, RecordingSegment::Track::self_, title } } });
    };
    side(owner, call, "owner in S1");
    side(dee, other, "dee in S2");
    ASSERT_TRUE(dee.client->claimAnalysisEnrich(
        other.id, "h", std::string("S"), std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt));

    EXPECT_EQ(failureOf([&] { bee.client->mergeSessions(other.id, call.id); }).kind(),
        ChannelsError::Kind::sessionMergeForbidden);
    owner.client->mergeSessions(other.id, call.id);

    const auto sides = owner.client->listContributions(channel, call.id);
    std::vector<std::string> sharers;
    for (const auto& row : sides)
        sharers.push_back(row.sharedBy);
    std::sort(sharers.begin(), sharers.end());
    auto expected = std::vector { owner.identity.userID, dee.identity.userID };
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(sharers, expected);
    const auto merged = owner.client->getSession(call.id);
    ASSERT_TRUE(merged);
    EXPECT_EQ(merged->participants, (TextList { owner.identity.userID, bee.identity.userID, dee.identity.userID }));
    const auto listed = owner.client->listSessions(channel);
    EXPECT_TRUE(
        std::none_of(listed.begin(), listed.end(), [&](const auto& session) { return session.id == other.id; }));
    EXPECT_TRUE(owner.client->fetchAnalyses({ other.id }).empty());
}

TEST_F(CallTables, AURLPastEightKilobytesIsRefusedAndAThousandAnalysesStayUnderIt)
{
    auto& tables = fixture.backend.channels();
    TextList ids;
    for (int i = 0; i < 1000; ++i)
        ids.push_back("00000000-0000-4000-8000-" + std::to_string(100000000000 + i));
    ids.push_back(call.id);
    ASSERT_TRUE(claim(bee, "h1"));
    const auto rows = bee.client->fetchAnalyses(ids);
    ASSERT_EQ(rows.size(), 1u);
    for (const auto& request : tables.requests())
        EXPECT_LE(request.target.size(), 8u * 1024) << request.path;

    Support::HttpRequest huge;
    huge.url = fixture.backend.baseURL()
                   .appendingPathComponent("rest/v1/channel_session_analyses")
                   .withPercentEncodedQuery("session_id=in.(" + std::string(9000, 'a') + ")");
    huge.headers.set("apikey", fixture.backend.publishableKey());
    EXPECT_EQ(fixture.curl->perform(huge, {}).status, 414);
}

TEST_F(CallTables, ARoutedReplacementMeetsOnlyItsRouteAndUser)
{
    auto& tables = fixture.backend.channels();
    tables.replaceNextBodyOf({ "GET", "channel_call_sessions", bee.identity.userID }, R"({"not": "a list")");
    // Another user's read and the same user's write pass untouched.
    EXPECT_EQ(owner.client->listSessions(channel).size(), 1U);
    EXPECT_TRUE(claim(bee, "h1"));
    EXPECT_ANY_THROW(bee.client->listSessions(channel));
    EXPECT_EQ(bee.client->listSessions(channel).size(), 1U) << "the fault is for one reply";

    // Queued replacements go one a reply, in order: an unknown audience reads as the narrowest,
    // a row without its channel fails the read, and the next read is the stored row again.
    const auto stored = owner.client->fetchAnalyses({ call.id }).at(0);
    ASSERT_EQ(stored.visibility, "inherit");
    const nlohmann::json sideways = nlohmann::json::array(
        { { { "session_id", call.id }, { "channel_id", channel }, { "visibility", "sideways" } } });
    const nlohmann::json channelless
        = nlohmann::json::array({ { { "session_id", call.id }, { "visibility", "inherit" } } });
    const TestPeers::FakeChannelTables::Route analyses { "GET", "channel_session_analyses", std::nullopt };
    tables.replaceNextBodyOf(analyses, sideways.dump());
    tables.replaceNextBodyOf(analyses, channelless.dump());
    EXPECT_EQ(owner.client->fetchAnalyses({ call.id }).at(0).visibility, SessionAnalysis::fallbackVisibility);
    EXPECT_ANY_THROW(owner.client->fetchAnalyses({ call.id }));
    EXPECT_EQ(owner.client->fetchAnalyses({ call.id }).at(0).visibility, stored.visibility);
}

TEST_F(CallTables, ARoutedFailureRefusesOnlyItsRoutesNextRequestAndChangesNothing)
{
    auto& tables = fixture.backend.channels();
    const auto other = dee.client->createSession(
        channel, std::nullopt, std::nullopt, "Sales call (Dee)", "channel", { dee.identity.userID });
    tables.failNextOf({ "POST", "rpc/merge_sessions", owner.identity.userID }, 400, "P0001",
        "Only the creator of both sessions or an admin can merge them");
    // Another user's request of the route and the owner's other requests pass untouched.
    EXPECT_EQ(failureOf([&] { bee.client->mergeSessions(other.id, call.id); }).kind(),
        ChannelsError::Kind::sessionMergeForbidden);
    EXPECT_EQ(owner.client->listSessions(channel).size(), 2U);

    EXPECT_EQ(failureOf([&] { owner.client->mergeSessions(other.id, call.id); }).kind(),
        ChannelsError::Kind::sessionMergeForbidden);
    EXPECT_EQ(owner.client->listSessions(channel).size(), 2U) << "the refused merge was not carried out";
    owner.client->mergeSessions(other.id, call.id);
    const auto listed = owner.client->listSessions(channel);
    ASSERT_EQ(listed.size(), 1U) << "the fault is for one request";
    EXPECT_EQ(listed.at(0).id, call.id);
}

TEST_F(CallTables, AHeldClaimIsStoredBeforeItsReplyWaitsAndOthersPassMeanwhile)
{
    auto& tables = fixture.backend.channels();
    tables.holdNextReplyOf({ "POST", "rpc/claim_analysis_enrich", bee.identity.userID });
    std::atomic<int> won { -1 };
    std::thread claimant([&] { won = claim(bee, "h1") ? 1 : 0; });
    ASSERT_TRUE(tables.waitForHeld());
    // The row is there already; the owner's own claim of the same key loses, unheld.
    EXPECT_EQ(owner.client->fetchAnalyses({ call.id }).at(0).enrichHash, std::optional<std::string>("h1"));
    EXPECT_FALSE(claim(owner, "h1"));
    EXPECT_EQ(won.load(), -1);
    tables.releaseHeld();
    claimant.join();
    EXPECT_EQ(won.load(), 1);
}

} // namespace

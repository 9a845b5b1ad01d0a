// What the backend itself must refuse, since a modified client or a direct request skips the
// client's own checks: each rule met by the real client (or a bare request where no client
// sends one) against the fake, which answers as the backend must, and what the client makes of
// the refusal.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "ChannelsKit/ChannelPatches.h"
#include "ChannelsKit/ChannelsFixture.h"

namespace ChannelsBackendRulesTests {

using namespace ChannelsKit;
using ChannelsKitTests::ChannelsFixture;
using ChannelsKitTests::failureOf;
using Kind = ChannelsError::Kind;
using Json = nlohmann::json;

namespace {

bool hasMember(ChannelsFixture& fixture, const std::string& channelID, const std::string& userID)
{
    for (const auto& row : fixture.backend.channels().rows("channel_members"))
        if (row.value("channel_id", "") == channelID && row.value("user_id", "") == userID)
            return true;
    return false;
}

TEST(ChannelsBackendRules, ARemovedCreatorDoesNotComeBackAsOwnerButANewChannelGetsItsOwner)
{
    ChannelsFixture fixture;
    auto& ana = fixture.user("ana@example.com");
    auto& bo = fixture.user("bo@example.com");
    // A channel with no members yet: its owner may add themself, once.
    const auto fresh
        = fixture.backend.channels().put("channels", { { "owner_id", ana.identity.userID }, { "name", "New" } });
    const auto freshID = fresh.at("id").get<std::string>();
    EXPECT_EQ(ana.client->addSelfAsOwner(freshID).role, ChannelRole::owner);

    // Ana made #design and Bo its admin; Bo removed her. Opening the page again, her program
    // tries to add her back as its owner: refused, and she stays out.
    const auto design = fixture.channelOf(ana, { &bo });
    ana.client->updateMemberRole(design, bo.identity.userID, ChannelRole::admin);
    bo.client->removeMember(design, ana.identity.userID);
    ASSERT_FALSE(hasMember(fixture, design, ana.identity.userID));
    EXPECT_EQ(failureOf([&] { ana.client->addSelfAsOwner(design); }), ChannelsError(Kind::forbidden));
    EXPECT_FALSE(hasMember(fixture, design, ana.identity.userID));
    EXPECT_TRUE(ana.client->listMessages(design).empty());
}

TEST(ChannelsBackendRules, OnlyAdminsSetAMeetingTypesAutoShareAndVisibility)
{
    ChannelsFixture fixture;
    auto& ana = fixture.user("ana@example.com");
    auto& bo = fixture.user("bo@example.com");
    const auto design = fixture.channelOf(ana, { &bo });
    const auto type = ana.client->createMeetingType(
        design, "Weekly sync", std::nullopt, "royal", std::nullopt, "channel", "weekly", false, 0);
    const struct {
        const char* name;
        MeetingTypePatch patch;
    } cases[] = {
        { "auto-share", MeetingTypePatch { .autoShare = true } },
        { "default visibility", MeetingTypePatch { .defaultVisibility = std::string("participants") } },
        { "analysis visibility", MeetingTypePatch { .analysisVisibility = std::string("custom") } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(failureOf([&] { bo.client->updateMeetingType(type.id, c.patch); }), ChannelsError(Kind::onlyAdmins));
        const auto stored = fixture.backend.channels().rows("channel_meeting_types").at(0);
        EXPECT_FALSE(stored.value("auto_share", false));
        EXPECT_EQ(stored.value("default_visibility", ""), "channel");
        EXPECT_EQ(stored.value("analysis_visibility", "inherit"), "inherit");
    }
    EXPECT_TRUE(ana.client->updateMeetingType(type.id, MeetingTypePatch { .autoShare = true }).autoShare);
}

TEST(ChannelsBackendRules, ACallKeptToItsParticipantsIsNotReadByTheRestOfTheChannel)
{
    ChannelsFixture fixture;
    auto& ana = fixture.user("ana@example.com");
    auto& bo = fixture.user("bo@example.com");
    auto& cy = fixture.user("cy@example.com");
    const auto design = fixture.channelOf(ana, { &bo, &cy });
    const struct {
        const char* visibility;
        bool cySees;
    } cases[] = { { "channel", true }, { "participants", false }, { "private", false } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.visibility);
        const auto session = ana.client->createSession(design, std::nullopt, std::nullopt,
            std::string("Call ") + c.visibility, c.visibility, { ana.identity.userID, bo.identity.userID });
        Contribution side;
        side.sessionID = session.id;
        side.channelID = design;
        side.title = session.title;
        side.recordedAt = "2025-03-04T09:00:00Z";
        side.durationSeconds = 60;
        side.visibility = c.visibility;
        side.participants = session.participants;
        side.timingApprox = true;
        bo.client->contribute(side);
        EXPECT_TRUE(bo.client->getSession(session.id).has_value());
        EXPECT_EQ(cy.client->getSession(session.id).has_value(), c.cySees);
        const auto listed = cy.client->listSessions(design);
        EXPECT_EQ(
            std::any_of(listed.begin(), listed.end(), [&](const auto& row) { return row.id == session.id; }), c.cySees);
        // Nor its sides, nor its analysis: Cy cannot claim one.
        EXPECT_EQ(cy.client->listContributions(design, session.id).size(), c.cySees ? 1U : 0U);
        if (!c.cySees) {
            EXPECT_EQ(failureOf([&] {
                cy.client->claimAnalysisEnrich(session.id, "h1", std::string("Planted summary"), std::nullopt,
                    std::nullopt, std::nullopt, std::nullopt, std::nullopt);
            }),
                ChannelsError(Kind::forbidden));
        }
    }
    EXPECT_TRUE(fixture.backend.channels().rows("channel_session_analyses").empty());
}

// Analyses and reports are written only through the procedures that check who writes them; a
// bare insert into their tables, which no client of ours sends, is refused.
TEST(ChannelsBackendRules, AnalysesAndReportsAreWrittenOnlyThroughTheirProcedures)
{
    ChannelsFixture fixture;
    auto& ana = fixture.user("ana@example.com");
    auto& bo = fixture.user("bo@example.com");
    const auto design = fixture.channelOf(ana, { &bo });
    const auto session = ana.client->createSession(
        design, std::nullopt, std::nullopt, "Call", "channel", { ana.identity.userID, bo.identity.userID });
    const struct {
        const char* table;
        Json row;
    } cases[] = {
        { "channel_session_analyses",
            { { "session_id", session.id }, { "channel_id", design }, { "summary", "Bo was late again" },
                { "visibility", "inherit" } } },
        { "channel_reports",
            { { "channel_id", design }, { "title", "Weekly digest" }, { "body", "Planted" },
                { "visibility", "channel" }, { "generated_by", bo.identity.userID } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        Support::HttpRequest request;
        request.method = "POST";
        request.url = fixture.backend.baseURL()
                          .appendingPathComponent("rest")
                          .appendingPathComponent("v1")
                          .appendingPathComponent(c.table);
        request.headers.set("apikey", fixture.backend.publishableKey());
        request.headers.set("Authorization", "Bearer " + bo.identity.accessToken);
        request.headers.set("Content-Type", "application/json");
        request.body = c.row.dump();
        const auto reply = fixture.curl->transport()(request, {});
        EXPECT_EQ(reply.status, 403);
        EXPECT_TRUE(fixture.backend.channels().rows(c.table).empty());
    }
}

} // namespace

} // namespace ChannelsBackendRulesTests

// Two users of one channel against the one fake: what membership and roles let each do.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "ChannelsKit/ChannelsFixture.h"

using namespace ChannelsKit;
using ChannelsKitTests::ChannelsFixture;
using ChannelsKitTests::failureOf;
using Kind = ChannelsError::Kind;

namespace {

TEST(ChannelsMembership, KeepsStrangersOutAndMembersToTheirRole)
{
    ChannelsFixture fixture;
    auto& alice = fixture.user("alice@example.com");
    auto& bob = fixture.user("bob@example.com");
    auto& carol = fixture.user("carol@example.com");
    const auto channel = alice.client->createChannel("Team");
    alice.client->postMessage(channel.id, "first");

    // Bob is a stranger: he sees nothing and may post nothing.
    EXPECT_TRUE(bob.client->listChannels().empty());
    EXPECT_TRUE(bob.client->listMessages(channel.id).empty());
    EXPECT_EQ(failureOf([&] { bob.client->postMessage(channel.id, "hi"); }), ChannelsError(Kind::forbidden));
    EXPECT_EQ(failureOf([&] { bob.client->updateChannel(channel.id, ChannelPatch { .name = "Mine" }); }),
        ChannelsError::server("empty representation"));

    // Found by e-mail and added, he reads and writes, but may not administer.
    const auto profile = alice.client->lookupProfileByEmail("bob@example.com");
    ASSERT_TRUE(profile.has_value());
    EXPECT_EQ(profile->userID, bob.identity.userID);
    EXPECT_EQ(alice.client->lookupProfileByEmail("nobody@example.com"), std::nullopt);
    const auto member = alice.client->addMember(channel.id, profile->userID);
    EXPECT_EQ(member.role, ChannelRole::member);
    EXPECT_EQ(bob.client->listChannels().size(), 1u);
    EXPECT_EQ(bob.client->listMessages(channel.id).front().content, "first");
    EXPECT_EQ(failureOf([&] { bob.client->updateChannel(channel.id, ChannelPatch { .name = "Mine" }); }),
        ChannelsError(Kind::onlyAdmins));
    EXPECT_EQ(
        failureOf([&] { bob.client->addMember(channel.id, carol.identity.userID); }), ChannelsError(Kind::forbidden));
    EXPECT_EQ(failureOf([&] {
        bob.client->createMeetingType(
            channel.id, "Sync", std::nullopt, "royal", std::nullopt, "channel", "none", false, 0);
    }),
        ChannelsError(Kind::onlyAdmins));
    EXPECT_EQ(
        failureOf([&] { bob.client->createInvite(channel.id, "carol@example.com"); }), ChannelsError(Kind::onlyAdmins));

    // Invites: one per address.
    const auto invite = alice.client->createInvite(channel.id, "carol@example.com");
    EXPECT_EQ(invite.invitedBy, alice.identity.userID);
    EXPECT_EQ(failureOf([&] { alice.client->createInvite(channel.id, "carol@example.com"); }),
        ChannelsError(Kind::alreadyInvited));
    alice.client->revokeInvite(invite.id);
    EXPECT_TRUE(alice.client->listInvites(channel.id).empty());

    // Made an admin, he may rename it.
    const auto promoted = alice.client->updateMemberRole(channel.id, bob.identity.userID, ChannelRole::admin);
    EXPECT_EQ(promoted.role, ChannelRole::admin);
    EXPECT_EQ(bob.client->updateChannel(channel.id, ChannelPatch { .name = "Ours" }).name, "Ours");
    alice.client->removeMember(channel.id, bob.identity.userID);
    EXPECT_TRUE(bob.client->listChannels().empty());
    EXPECT_NO_THROW(alice.client->removeMember(channel.id, "not-a-member"));
}

TEST(ChannelsMembership, SharesTasksSessionsAndContributionsBetweenMembers)
{
    ChannelsFixture fixture;
    auto& alice = fixture.user("alice@example.com");
    auto& bob = fixture.user("bob@example.com");
    const auto channel = fixture.channelOf(alice, { &bob });

    const auto task = alice.client->createTask(channel, "Write notes", ChannelTaskStatus::doing, 2, std::nullopt, 1);
    EXPECT_EQ(bob.client->listTasks(channel), std::vector { task });
    const auto moved = bob.client->updateTask(task.id, TaskPatch { .status = ChannelTaskStatus::done });
    EXPECT_EQ(moved.status, ChannelTaskStatus::done);
    alice.client->deleteTask(task.id);
    EXPECT_TRUE(bob.client->listTasks(channel).empty());

    const auto page = alice.client->upsertPage(channel, "# Notes");
    EXPECT_EQ(page.updatedAt, "2025-03-04T09:05:07Z");
    EXPECT_EQ(bob.client->upsertPage(channel, "# Ours").content, "# Ours");
    EXPECT_EQ(alice.client->getPage(channel)->updatedBy, bob.identity.userID);

    const auto meeting = alice.client->createMeeting(channel, "Weekly", "2025-03-04T10:00:00Z", std::nullopt,
        { bob.identity.userID }, {}, std::string("agenda"), 45);
    const auto session
        = alice.client->upsertSessionForMeeting(channel, meeting.id, std::nullopt, "Weekly", "channel", {});
    EXPECT_EQ(session.participants, std::vector { alice.identity.userID });
    // Bob's upsert for the same meeting meets Alice's session, and leaves her its creator.
    const auto same = bob.client->upsertSessionForMeeting(channel, meeting.id, std::nullopt, "Weekly", "channel", {});
    EXPECT_EQ(same.id, session.id);
    EXPECT_EQ(same.createdBy, alice.identity.userID);

    const Contribution side { .sessionID = session.id,
        .channelID = channel,
        .title = "Bob's side",
        .recordedAt = "2025-03-04T10:00:01Z",
        .durationSeconds = 1800,
        .visibility = "channel",
        .segments = { { 0, 1500, RecordingSegment::Track::self_, "Hello" } },
        .clockOffsetMs = 12.5 };
    const auto shared = bob.client->contribute(side);
    EXPECT_EQ(shared.sharedBy, bob.identity.userID);
    auto again = side;
    again.title = "Bob's side, again";
    EXPECT_EQ(bob.client->contribute(again).id, shared.id);
    const auto listed = alice.client->listContributions(channel, std::nullopt);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].title, "Bob's side, again");
    EXPECT_EQ(listed[0].segments, std::nullopt);
    EXPECT_EQ(alice.client->listContributions(channel, session.id).at(0).segments->at(0).text, "Hello");
    EXPECT_EQ(failureOf([&] { alice.client->deleteContribution(session.id); }),
        ChannelsError::server("delete removed 0 rows"));
    bob.client->deleteContribution(session.id);
    EXPECT_TRUE(alice.client->listContributions(channel, session.id).empty());

    const auto won = alice.client->claimEnrich(session.id, "h1", std::string("S"), std::nullopt);
    ASSERT_EQ(won.kind, EnrichClaim::Kind::won);
    EXPECT_EQ(won.session->enrichHash, "h1");
    EXPECT_EQ(won.session->enrichBy, alice.identity.userID);
    EXPECT_EQ(bob.client->claimEnrich(session.id, "h1", std::nullopt, std::nullopt), EnrichClaim::lost());
    EXPECT_EQ(bob.client->claimEnrich(session.id, "h2", std::nullopt, std::nullopt).kind, EnrichClaim::Kind::won);

    const auto seen = bob.client->markSeen(channel);
    EXPECT_EQ(seen.userID, bob.identity.userID);
    EXPECT_EQ(bob.client->getSeen(channel), seen);
    EXPECT_EQ(alice.client->getSeen(channel), std::nullopt);
    fixture.backend.channels().setServerNow(1'741'079'107'250.0);
    EXPECT_EQ(bob.client->serverNow(), 1'741'079'107'250.0);
}

TEST(ChannelsMembership, AppliesTheSessionPhrasesOfTheBackend)
{
    ChannelsFixture fixture;
    auto& alice = fixture.user("alice@example.com");
    auto& bob = fixture.user("bob@example.com");
    const auto channel = fixture.channelOf(alice, { &bob });
    const auto privateCall
        = alice.client->createSession(channel, std::nullopt, std::nullopt, "1:1", "private", { "someone" });
    EXPECT_EQ(failureOf([&] { bob.client->joinSession(privateCall.id); }), ChannelsError(Kind::sessionPrivate));
    EXPECT_EQ(failureOf([&] { alice.client->updateSessionVisibility(privateCall.id, "channel"); }),
        ChannelsError(Kind::sessionVisibilityLocked));
    const auto open = alice.client->createSession(channel, std::nullopt, std::nullopt, "Open", "channel", {});
    bob.client->joinSession(open.id);
    EXPECT_EQ(
        alice.client->getSession(open.id)->participants, (std::vector { alice.identity.userID, bob.identity.userID }));
    const auto bobs = bob.client->createSession(channel, std::nullopt, std::nullopt, "Bob's", "channel", {});
    EXPECT_EQ(
        failureOf([&] { bob.client->mergeSessions(bobs.id, open.id); }), ChannelsError(Kind::sessionMergeForbidden));
    alice.client->mergeSessions(bobs.id, open.id);
    EXPECT_EQ(alice.client->listSessions(channel).size(), 2u);
}

TEST(ChannelsMembership, DividesPeriodicWorkByClaims)
{
    ChannelsFixture fixture;
    auto& alice = fixture.user("alice@example.com");
    auto& bob = fixture.user("bob@example.com");
    const auto channel = fixture.channelOf(alice, { &bob });

    EXPECT_EQ(failureOf([&] { bob.client->upsertRoutine(channel, "weekly", true); }), ChannelsError(Kind::onlyAdmins));
    alice.client->upsertRoutine(channel, "weekly", true);
    alice.client->upsertRoutine(channel, "weekly", false);
    const auto routines = bob.client->listRoutines(channel);
    ASSERT_EQ(routines.size(), 1u);
    EXPECT_FALSE(routines[0].enabled);
    EXPECT_TRUE(bob.client->claimRoutine(channel, "weekly", "2025-W10"));
    EXPECT_FALSE(alice.client->claimRoutine(channel, "weekly", "2025-W10"));
    EXPECT_TRUE(bob.client->claimRoutine(channel, "weekly", "2025-W10"));
    bob.client->confirmRoutine(channel, "weekly", "2025-W10");
    EXPECT_EQ(alice.client->listRoutines(channel)[0].lastPostedPeriod, "2025-W10");
    EXPECT_FALSE(bob.client->claimRoutine(channel, "weekly", "2025-W10"));

    const auto kit = alice.client->createReportKit(
        channel, "Weekly", {}, std::nullopt, "channel", {}, std::nullopt, "weekly", true);
    EXPECT_TRUE(bob.client->claimReportKit(kit.id, "2025-W10"));
    EXPECT_FALSE(alice.client->claimReportKit(kit.id, "2025-W10"));
    const auto reportID = bob.client->generateReport(kit.id, "2025-W10", "Week 10", "Report", "Body");
    EXPECT_EQ(bob.client->generateReport(kit.id, "2025-W10", "Week 10", "Report", "Body, again"), reportID);
    bob.client->confirmReportKit(kit.id, "2025-W10");
    EXPECT_EQ(alice.client->listReportKits(channel)[0].lastPostedPeriod, "2025-W10");
    const auto reports = alice.client->fetchReports(channel);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].body, "Body, again");
    EXPECT_EQ(failureOf([&] { bob.client->updateReportKit(kit.id, ReportKitPatch { .enabled = false }); }),
        ChannelsError(Kind::onlyAdmins));
    EXPECT_FALSE(alice.client->updateReportKit(kit.id, ReportKitPatch { .enabled = false }).enabled);

    // The dashboard follows the channel's policy.
    EXPECT_EQ(failureOf([&] { bob.client->dashboard(channel); }), ChannelsError(Kind::dashboardOff));
    alice.client->createTask(channel, "T", ChannelTaskStatus::todo, std::nullopt, std::nullopt, 0);
    EXPECT_EQ(alice.client->dashboard(channel).tasksOpen, 1);
    alice.client->updateChannel(channel, ChannelPatch { .dashboardPolicy = "all" });
    EXPECT_EQ(bob.client->dashboard(channel).scope, "all");

    const auto lens = alice.client->createLens(channel, "Sales", std::string("Focus on price"), std::nullopt);
    EXPECT_EQ(bob.client->listLenses(channel), std::vector { lens });
    EXPECT_EQ(failureOf([&] { bob.client->deleteLens(lens.id); }), ChannelsError(Kind::onlyAdmins));
    EXPECT_EQ(alice.client->updateLens(lens.id, LensPatch { .playbook = "P" }).instructions, "Focus on price");
    alice.client->deleteLens(lens.id);
    EXPECT_TRUE(alice.client->listLenses(channel).empty());
}

} // namespace

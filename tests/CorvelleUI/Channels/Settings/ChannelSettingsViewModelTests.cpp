#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include "CorvelleUI/Channels/Settings/SettingsModelFixture.h"

namespace {

using namespace SettingsModelTesting;
using CorvelleUI::ChannelSettingsViewModel;
using CorvelleUI::ChannelsLoadPhase;

const std::vector<std::string> settingsLoadCalls { "listMembers", "listInvites", "listMeetingTypes", "listReportKits",
    "listLenses" };

TEST(ChannelSettingsLoad, StartsIdleWithMembersOnlyAndLoadedWhenSeededWithInvitesOrTypes)
{
    struct Case {
        const char* name;
        ChannelSettingsViewModel::Seeds seeds;
        ChannelsLoadPhase phase;
    };
    const std::vector<Case> cases {
        { "members only", { .members = { settingsMember("u-ana", ChannelRole::owner) } }, ChannelsLoadPhase::idle },
        { "an invite", { .invites = { ChannelInvite { .id = "i1", .email = "x@example.com" } } },
            ChannelsLoadPhase::loaded },
        { "a meeting type", { .meetingTypes = { MeetingType { .id = "t1", .name = "Weekly sync" } } },
            ChannelsLoadPhase::loaded },
        { "a lens alone", { .lenses = { ChannelLens { .id = "l1", .name = "Own" } } }, ChannelsLoadPhase::idle },
    };
    for (const auto& c : cases) {
        SettingsFixture f;
        f.build(std::nullopt, c.seeds);
        EXPECT_EQ(f.model->phase(), c.phase) << c.name;
        EXPECT_EQ(f.model->hasLoaded(), c.phase == ChannelsLoadPhase::loaded) << c.name;
    }
}

TEST(ChannelSettingsLoad, WithoutAServiceNothingHappensAtAll)
{
    SettingsFixture f;
    f.build(std::nullopt, {}, false);
    f.model->load();
    f.settle();
    EXPECT_EQ(f.model->phase(), ChannelsLoadPhase::idle);
    EXPECT_TRUE(f.service->takeCalls().empty());
}

TEST(ChannelSettingsLoad, AsksForTheIdentityThenTheFiveListsInTurnAndReportsTheMembersOnce)
{
    SettingsFixture f;
    f.service->invites = { ChannelInvite { .id = "i1", .channelID = "c1", .email = "cy@example.com" } };
    f.service->lenses = { ChannelLens { .id = "l1", .channelID = "c1", .name = "Own lens" } };
    f.build(std::nullopt, { .members = { settingsMember("u-ana", ChannelRole::owner) } });
    EXPECT_EQ(f.model->myRole(), ChannelRole::member) << "no identity yet";
    f.model->load();
    EXPECT_EQ(f.model->phase(), ChannelsLoadPhase::loading);
    // One request at a time: nothing further is asked before the last answer arrived.
    EXPECT_EQ(f.executor->pending(), 1u);
    f.settle();
    auto expected = settingsLoadCalls;
    expected.insert(expected.begin(), "currentIdentity");
    EXPECT_EQ(f.service->takeCalls(), expected);
    EXPECT_EQ(f.model->phase(), ChannelsLoadPhase::loaded);
    EXPECT_TRUE(f.model->hasLoaded());
    EXPECT_EQ(f.memberIDs(), (std::vector<std::string> { "u-ana", "u-bo" }));
    EXPECT_EQ(f.model->membersEditor()->invitesEditor()->invites().size(), 1u);
    EXPECT_EQ(f.model->lensesEditor()->lenses().size(), 1u);
    EXPECT_EQ(f.model->myRole(), ChannelRole::owner);
    ASSERT_EQ(f.membersCallbacks.size(), 1u);
    EXPECT_EQ(f.membersCallbacks[0], f.model->membersEditor()->members());
    EXPECT_EQ(f.model->emailByUserID().at("u-ana"), "ana@example.com");
}

TEST(ChannelSettingsLoad, AFailedListKeepsTheListsNotYetReachedAndCallsNothing)
{
    for (std::size_t failing = 0; failing < settingsLoadCalls.size(); ++failing) {
        SettingsFixture f;
        f.service->invites = { ChannelInvite { .id = "i1", .email = "cy@example.com" } };
        f.service->meetingTypes = { MeetingType { .id = "t1", .name = "Weekly sync" } };
        f.service->kits = { ReportKit { .id = "k1", .name = "Weekly digest" } };
        f.service->lenses = { ChannelLens { .id = "l1", .name = "Own lens" } };
        f.service->failures[settingsLoadCalls[failing]] = std::make_exception_ptr(ChannelsError::server("500"));
        f.build();
        f.service->members.push_back(settingsMember("u-cy"));
        f.model->load();
        f.settle();
        const auto name = settingsLoadCalls[failing];
        EXPECT_EQ(f.model->phase(), ChannelsLoadPhase::failed) << name;
        EXPECT_FALSE(f.model->hasLoaded()) << name;
        EXPECT_TRUE(f.membersCallbacks.empty()) << name;
        EXPECT_EQ(f.service->calls.size(), failing + 1) << name << ": no request after the failure";
        const std::vector<std::size_t> sizes { f.model->membersEditor()->members().size(),
            f.model->membersEditor()->invitesEditor()->invites().size(),
            f.model->meetingTypesEditor()->meetingTypes().size(), f.model->reportKitsEditor()->reportKits().size(),
            f.model->lensesEditor()->lenses().size() };
        const std::vector<std::size_t> before { 2, 0, 0, 0, 0 };
        const std::vector<std::size_t> after { 3, 1, 1, 1, 1 };
        for (std::size_t list = 0; list < sizes.size(); ++list) {
            EXPECT_EQ(sizes[list], list < failing ? after[list] : before[list]) << name << " list " << list;
        }
    }
}

TEST(ChannelSettingsLoad, AMissingIdentityStillLoadsEveryListAndEveryLoadRewritesTheOwnAddress)
{
    SettingsFixture f;
    f.service->failures["currentIdentity"] = std::make_exception_ptr(ChannelsError(ChannelsError::Kind::network));
    f.build(std::nullopt);
    f.model->load();
    f.settle();
    EXPECT_EQ(f.model->phase(), ChannelsLoadPhase::loaded);
    EXPECT_EQ(f.model->membersEditor()->members().size(), 2u);
    EXPECT_EQ(f.model->myRole(), ChannelRole::member) << "the owner row is not the viewer's";
    EXPECT_FALSE(f.model->canManage());

    SettingsFixture g;
    g.build(ChannelsIdentity { "t", "u-ana", "ana@example.com" },
        { .members = g.service->members, .emailByUserID = { { "u-ana", "old@example.com" } } });
    EXPECT_EQ(g.model->emailByUserID().at("u-ana"), "ana@example.com");
    g.model->load();
    g.settle();
    EXPECT_EQ(g.model->emailByUserID().at("u-ana"), "ana@example.com");
}

TEST(ChannelSettingsLoad, AReloadOfEqualRowsSendsNothingToTheLists)
{
    SettingsFixture f;
    f.service->invites = { ChannelInvite { .id = "i1", .email = "cy@example.com" } };
    f.build();
    QAbstractItemModelTester memberTester(
        f.model->membersEditor()->memberRows(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    QAbstractItemModelTester inviteTester(
        f.model->membersEditor()->invitesEditor()->inviteRows(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    f.model->load();
    f.settle();
    ASSERT_EQ(f.model->membersEditor()->invitesEditor()->inviteRows()->count(), 1);
    QSignalSpy memberChanges(f.model->membersEditor()->memberRows(), &QAbstractItemModel::dataChanged);
    QSignalSpy memberInserts(f.model->membersEditor()->memberRows(), &QAbstractItemModel::rowsInserted);
    QSignalSpy inviteInserts(
        f.model->membersEditor()->invitesEditor()->inviteRows(), &QAbstractItemModel::rowsInserted);
    QSignalSpy inviteResets(f.model->membersEditor()->invitesEditor()->inviteRows(), &QAbstractItemModel::modelReset);
    QSignalSpy membersSignal(f.model->membersEditor(), &CorvelleUI::ChannelSettingsMembers::membersChanged);
    f.model->load();
    f.settle();
    EXPECT_EQ(memberChanges.count() + memberInserts.count() + inviteInserts.count() + inviteResets.count(), 0);
    EXPECT_EQ(membersSignal.count(), 0);
}

TEST(ChannelSettingsPermissions, FollowTheViewersRoleInTheMemberList)
{
    struct Case {
        const char* name;
        std::optional<ChannelRole> viewer; // none: no identity
        ChannelRole target;
        bool targetIsViewer;
        bool promote;
        bool demote;
        bool remove;
    };
    const std::vector<Case> cases {
        { "owner on member", ChannelRole::owner, ChannelRole::member, false, true, false, true },
        { "owner on admin", ChannelRole::owner, ChannelRole::admin, false, false, true, true },
        { "owner on own row", ChannelRole::owner, ChannelRole::owner, true, false, false, false },
        { "owner on another owner", ChannelRole::owner, ChannelRole::owner, false, false, false, false },
        { "admin on member", ChannelRole::admin, ChannelRole::member, false, false, false, true },
        { "admin on admin", ChannelRole::admin, ChannelRole::admin, false, false, false, true },
        { "admin on own row", ChannelRole::admin, ChannelRole::admin, true, false, false, false },
        { "member on member", ChannelRole::member, ChannelRole::member, false, false, false, false },
        { "no identity", std::nullopt, ChannelRole::member, false, false, false, false },
    };
    for (const auto& c : cases) {
        SettingsFixture f;
        std::vector<ChannelMember> members { settingsMember("u-target", c.target) };
        std::optional<ChannelsIdentity> identity;
        if (c.viewer) {
            const auto viewerID = c.targetIsViewer ? std::string("u-target") : std::string("u-viewer");
            identity = ChannelsIdentity { "t", viewerID, "v@example.com" };
            if (!c.targetIsViewer) {
                members.push_back(settingsMember("u-viewer", *c.viewer));
            }
        }
        f.build(identity, { .members = members });
        const auto& target = f.model->membersEditor()->members().front();
        EXPECT_EQ(f.model->membersEditor()->canPromote(target), c.promote) << c.name;
        EXPECT_EQ(f.model->membersEditor()->canDemote(target), c.demote) << c.name;
        EXPECT_EQ(f.model->membersEditor()->canRemove(target), c.remove) << c.name;
        EXPECT_EQ(f.model->membersEditor()->isSelf(target), c.targetIsViewer) << c.name;
        const auto row = f.model->membersEditor()->memberRows()->index(0);
        EXPECT_EQ(row.data(ChannelSettingsViewModel::memberCanRemoveRole).toBool(), c.remove) << c.name;
        EXPECT_EQ(row.data(ChannelSettingsViewModel::memberCanPromoteRole).toBool(), c.promote) << c.name;
    }
    // The owner test reads the viewer's role, not the channel's owner id.
    SettingsFixture f;
    f.build(ChannelsIdentity { "t", "u-ana", "a@example.com" },
        { .members = { settingsMember("u-ana", ChannelRole::admin) } });
    EXPECT_EQ(f.service->channel.ownerID, "u-ana");
    EXPECT_FALSE(f.model->isOwner());
    EXPECT_TRUE(f.model->canManage());
}

TEST(ChannelSettingsStaleLoads, ALoadAnsweredAfterALocalChangeLeavesThatListAlone)
{
    SettingsFixture f;
    f.build();
    f.model->load(); // queues listMembers
    f.model->membersEditor()->remove("u-bo"); // queues removeMember behind it
    ASSERT_EQ(f.executor->pending(), 2u);
    f.executor->run(1); // the removal is answered first
    f.mainQueue->drain();
    EXPECT_EQ(f.memberIDs(), (std::vector<std::string> { "u-ana" }));
    f.settle(); // then the load, whose member list still names Bo
    EXPECT_EQ(f.memberIDs(), (std::vector<std::string> { "u-ana" }));
    EXPECT_EQ(f.model->phase(), ChannelsLoadPhase::loaded);
    ASSERT_FALSE(f.membersCallbacks.empty());
    EXPECT_EQ(f.membersCallbacks.back().size(), 1u);
}

TEST(ChannelSettingsStaleLoads, OfTwoLoadsTheNewerWins)
{
    SettingsFixture f;
    f.build();
    f.model->load();
    f.executor->run(); // the first load's members, with Bo
    f.service->members = { settingsMember("u-ana", ChannelRole::owner), settingsMember("u-cy") };
    f.model->load();
    f.executor->run(); // the second load's members, with Cy
    f.mainQueue->drain(); // the first answer arrives after the second request
    f.settle();
    EXPECT_EQ(f.memberIDs(), (std::vector<std::string> { "u-ana", "u-cy" }));
    EXPECT_EQ(f.membersCallbacks.size(), 1u) << "the older load stops when the newer one starts";
}

TEST(ChannelSettingsLifetime, AStartedOperationFinishesAfterTheOwnerLetGo)
{
    SettingsFixture f;
    f.build();
    f.model->membersEditor()->remove("u-bo");
    std::weak_ptr<ChannelSettingsViewModel> weak = f.model;
    f.model.reset();
    EXPECT_FALSE(weak.expired()) << "the running removal keeps the model";
    f.settle();
    EXPECT_TRUE(weak.expired());
    ASSERT_EQ(f.membersCallbacks.size(), 1u);
    EXPECT_EQ(f.membersCallbacks[0].size(), 1u);
}

} // namespace

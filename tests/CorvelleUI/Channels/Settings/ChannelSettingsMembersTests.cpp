#include <gtest/gtest.h>

#include "CorvelleUI/Channels/Settings/SettingsModelFixture.h"

namespace {

using namespace SettingsModelTesting;
using CorvelleUI::ChannelSettingsViewModel;

TEST(ChannelSettingsMembers, ARoleChangeSendsOnlyAChangeAndReportsTheListEvenWhenTheRowIsGone)
{
    SettingsFixture g;
    g.build();
    g.model->membersEditor()->setRole(g.model->membersEditor()->members()[1], ChannelRole::member);
    EXPECT_EQ(g.executor->pending(), 0u);
    EXPECT_FALSE(g.model->membersEditor()->busyMemberUserID().has_value());

    g.model->membersEditor()->promote("u-bo");
    EXPECT_EQ(g.model->membersEditor()->busyMemberUserID(), "u-bo");
    g.settle();
    EXPECT_EQ(g.service->takeCalls(), (std::vector<std::string> { "updateMemberRole:u-bo=admin" }));
    EXPECT_EQ(g.model->membersEditor()->members()[1].role, ChannelRole::admin);
    EXPECT_EQ(
        g.model->membersEditor()->memberRows()->index(1).data(ChannelSettingsViewModel::memberRoleLabelRole).toString(),
        "Admin");
    EXPECT_FALSE(g.model->membersEditor()->busyMemberUserID().has_value());
    ASSERT_EQ(g.membersCallbacks.size(), 1u);

    g.service->roleReply = settingsMember("u-gone", ChannelRole::member);
    g.model->membersEditor()->demote("u-bo");
    g.settle();
    EXPECT_EQ(g.model->membersEditor()->members()[1].role, ChannelRole::admin)
        << "a reply for another user changes nothing";
    EXPECT_EQ(g.membersCallbacks.size(), 2u);

    g.service->failures["updateMemberRole"] = std::make_exception_ptr(ChannelsError(ChannelsError::Kind::onlyAdmins));
    g.model->membersEditor()->demote("u-bo");
    g.settle();
    EXPECT_EQ(g.model->membersEditor()->membersError(), "Only admins can do that.");
    EXPECT_FALSE(g.model->membersEditor()->busyMemberUserID().has_value());
}

TEST(ChannelSettingsMembers, AFailedRemovalKeepsItsConfirmationOpenAndASuccessfulOneClosesIt)
{
    SettingsFixture f;
    f.build();
    f.model->membersEditor()->askToRemove("u-bo");
    EXPECT_EQ(f.model->membersEditor()->confirmingRemoveUserID(), "u-bo");
    f.service->failures["removeMember"] = std::make_exception_ptr(ChannelsError(ChannelsError::Kind::network));
    f.model->membersEditor()->remove("u-bo");
    f.settle();
    EXPECT_EQ(f.model->membersEditor()->membersError(), "Can't reach the server — check your internet.");
    EXPECT_EQ(f.model->membersEditor()->confirmingRemoveUserID(), "u-bo");
    EXPECT_EQ(f.memberIDs().size(), 2u);
    EXPECT_TRUE(f.membersCallbacks.empty());

    f.service->failures.clear();
    SignalLog log;
    log.follow(*f.model);
    f.model->membersEditor()->remove("u-bo");
    f.settle();
    EXPECT_EQ(f.memberIDs(), (std::vector<std::string> { "u-ana" }));
    EXPECT_FALSE(f.model->membersEditor()->confirmingRemoveUserID().has_value());
    ASSERT_EQ(f.membersCallbacks.size(), 1u);
    EXPECT_EQ(f.membersCallbacks[0].size(), 1u);
    EXPECT_EQ(log.names,
        (std::vector<std::string> {
            "busyMemberUserID", "membersError", "members", "confirmingRemoveUserID", "busyMemberUserID" }));
}

TEST(ChannelSettingsInvites, AnAddressIsTrimmedThenJoinsInvitesOrIsAlreadyThere)
{
    struct Case {
        const char* name;
        std::string typed;
        std::vector<std::string> calls;
        std::optional<std::string> notice;
        std::optional<std::string> error;
        std::string fieldAfter;
        std::size_t members;
        std::size_t invites;
    };
    const std::vector<Case> cases {
        { "no account", "  New@Example.com \n",
            { "lookupProfileByEmail:New@Example.com", "createInvite:New@Example.com" },
            "They'll join when they create their account.", std::nullopt, "", 2, 1 },
        { "an account", "cy@example.com", { "lookupProfileByEmail:cy@example.com", "addMember:u-cy" }, std::nullopt,
            std::nullopt, "", 3, 0 },
        { "a member", "bo@example.com", { "lookupProfileByEmail:bo@example.com" }, "Already a member.", std::nullopt,
            "", 2, 0 },
        { "already invited", "dup@example.com",
            { "lookupProfileByEmail:dup@example.com", "createInvite:dup@example.com" }, std::nullopt,
            "That person is already invited.", "dup@example.com", 2, 0 },
        { "only spaces", " \t\n ", {}, std::nullopt, std::nullopt, " \t\n ", 2, 0 },
    };
    for (const auto& c : cases) {
        SettingsFixture f;
        f.service->profiles["cy@example.com"] = ProfileLookup { "u-cy", "Cy@Example.com" };
        f.service->profiles["bo@example.com"] = ProfileLookup { "u-bo", "bo@example.com" };
        f.build();
        if (std::string(c.name) == "already invited") {
            f.service->failures["createInvite"]
                = std::make_exception_ptr(ChannelsError(ChannelsError::Kind::alreadyInvited));
        }
        f.model->membersEditor()->invitesEditor()->setInviteEmail(c.typed);
        f.model->membersEditor()->invitesEditor()->sendInvite();
        f.settle();
        EXPECT_EQ(f.service->takeCalls(), c.calls) << c.name;
        EXPECT_EQ(f.model->membersEditor()->invitesEditor()->inviteNotice(), c.notice) << c.name;
        EXPECT_EQ(f.model->membersEditor()->invitesEditor()->inviteError(), c.error) << c.name;
        EXPECT_EQ(f.model->membersEditor()->invitesEditor()->inviteEmail(), c.fieldAfter) << c.name;
        EXPECT_EQ(f.model->membersEditor()->members().size(), c.members) << c.name;
        EXPECT_EQ(f.model->membersEditor()->invitesEditor()->invites().size(), c.invites) << c.name;
        EXPECT_FALSE(f.model->membersEditor()->invitesEditor()->isInviting()) << c.name;
    }
    SettingsFixture f;
    f.service->profiles["cy@example.com"] = ProfileLookup { "u-cy", "Cy@Example.com" };
    f.build();
    f.model->membersEditor()->invitesEditor()->setInviteEmail("cy@example.com");
    f.model->membersEditor()->invitesEditor()->sendInvite();
    f.settle();
    EXPECT_EQ(f.model->displayName(f.model->membersEditor()->members().back()), "Cy@Example.com")
        << "named by the lookup's address";
    ASSERT_EQ(f.membersCallbacks.size(), 1u);
    EXPECT_EQ(f.membersCallbacks[0].size(), 3u);
}

TEST(ChannelSettingsInvites, ReturnWhileAnInviteRunsSendsNoSecondRequest)
{
    SettingsFixture f;
    f.build();
    f.model->membersEditor()->invitesEditor()->setInviteEmail("new@example.com");
    f.model->membersEditor()->invitesEditor()->sendInvite();
    f.model->membersEditor()->invitesEditor()->sendInvite();
    f.settle();
    EXPECT_EQ(f.service->takeCalls(),
        (std::vector<std::string> { "lookupProfileByEmail:new@example.com", "createInvite:new@example.com" }));
    EXPECT_FALSE(f.model->membersEditor()->invitesEditor()->inviteError().has_value())
        << "no second attempt failing after the first succeeded";
    EXPECT_EQ(f.model->membersEditor()->invitesEditor()->invites().size(), 1u);
}

TEST(ChannelSettingsInvites, ARevokeDropsItsInviteAndAFailedOneSaysWhy)
{
    SettingsFixture f;
    f.service->invites = { ChannelInvite { .id = "i1", .email = "a@example.com" },
        ChannelInvite { .id = "i2", .email = "b@example.com" } };
    f.build();
    f.model->load();
    f.settle();
    f.service->takeCalls();
    f.model->membersEditor()->invitesEditor()->revoke("i1");
    EXPECT_EQ(f.model->membersEditor()->invitesEditor()->revokingInviteID(), "i1");
    f.settle();
    EXPECT_EQ(f.service->takeCalls(), (std::vector<std::string> { "revokeInvite:i1" }));
    ASSERT_EQ(f.model->membersEditor()->invitesEditor()->invites().size(), 1u);
    EXPECT_EQ(f.model->membersEditor()->invitesEditor()->invites()[0].id, "i2");
    EXPECT_FALSE(f.model->membersEditor()->invitesEditor()->revokingInviteID().has_value());
    f.service->failures["revokeInvite"] = std::make_exception_ptr(ChannelsError(ChannelsError::Kind::onlyAdmins));
    f.model->membersEditor()->invitesEditor()->revoke("i2");
    f.settle();
    EXPECT_EQ(f.model->membersEditor()->invitesEditor()->inviteError(), "Only admins can do that.");
    EXPECT_EQ(f.model->membersEditor()->invitesEditor()->invites().size(), 1u);
}

// A load sent before a removal and answered after it used to bring the removed member back and
// hand that list to the page.

} // namespace

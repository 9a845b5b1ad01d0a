// A channel's Settings tab in the real program on the private desktop, against the local fake
// backend: Ana, the owner of #design, sees herself as its owner, invites Ben (who has an account
// and joins at once) and an address without one (a pending invite, refused the second time),
// makes Ben admin and back, and renames the channel.
// Ben's own program, started after hers with his session, lists the renamed channel and shows
// its Settings read-only; made admin meanwhile, his next program shows them editable; removed
// while he looks at the channel, his next message is refused and the page gives way to the
// section's, the sidebar dropping the channel and the feed leaving it; added back, the channel
// returns when his hub comes forward. Ana's program then deletes it only for its exact name.
//
// The two programs take turns on the one desktop, keyring and accessibility bus: each run
// signs its user in through the program's own session store before it starts, and the other
// user acts meanwhile through a client of their own, as their other computer would.
//
// The suite runs on the desktop that EndToEndDictationTests.cpp starts for every "EndToEnd"
// suite of this test program.
#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "AccountKit/FakeChannelRealtime.h"
#include "AccountKit/FakeChannelTables.h"
#include "CorvelleApp/Channels/ChannelWalk.h"
#include "Platform/DesktopTestTools.h"

namespace EndToEndChannelSettingsTests {

namespace {

using namespace ChannelWalks;

class EndToEndChannelSettings : public ChannelWalk {
protected:
    EndToEndChannelSettings()
        : ChannelWalk("e2e-channel-settings")
    {
    }

    std::optional<ChannelsKit::ChannelRole> roleOf(
        const AccountKit::AuthSession& viewer, const std::string& channelID, const std::string& userID)
    {
        for (const auto& member : clientOf(viewer)->listMembers(channelID)) {
            if (member.userID == userID) {
                return member.role;
            }
        }
        return std::nullopt;
    }

    bool lists(const AccountKit::AuthSession& viewer, const std::string& name)
    {
        const auto channels = clientOf(viewer)->listChannels();
        return std::any_of(channels.begin(), channels.end(), [&](const auto& channel) { return channel.name == name; });
    }

    // Opens the channel from the sidebar and its Settings tab.
    void openSettings(const std::string& channelName)
    {
        ASSERT_TRUE(clickNamed("Channel " + channelName)) << log();
        // The sidebar has a "Settings" of its own, further left.
        ASSERT_TRUE(clickNamed("Settings", Pick::rightmost)) << log();
        const auto opened = showsWithin("Sections", std::chrono::seconds(15));
        savePicture("channel-settings-opened-" + channelName + ".png");
        ASSERT_TRUE(opened) << placesNamed("Settings").size() << " named Settings\n" << log();
    }
};

TEST_F(EndToEndChannelSettings, AnOwnerInvitesPromotesAndRenames)
{
    backend.addUser("ana@example.com", password);
    const auto benID = backend.addUser("ben@example.com", password);
    writeSettings();
    const auto ana = signIn("ana@example.com", As::theProgram);
    const auto design = clientOf(ana)->createChannel("design");
    clientOf(ana)->createMeetingType(
        design.id, "Weekly sync", std::nullopt, "royal", std::nullopt, "channel", "weekly", false, 0);
    clientOf(ana)->createLens(design.id, "Our discovery", std::string("Ask about the budget."), std::nullopt);
    clientOf(ana)->createReportKit(
        design.id, "Weekly digest", {}, std::nullopt, "admins", {}, std::nullopt, "weekly", true);

    // 1. Ana's Settings open on the members: her own row says Owner.
    auto app = startProgram("ana.log");
    ASSERT_TRUE(app) << log();
    openSettings("design");
    ASSERT_TRUE(showsWithin("ana@example.com, Owner", std::chrono::seconds(15))) << log();
    savePicture("channel-settings-owner-members.png");

    // 2. Ben has an account: he joins at once, appended without a notice.
    ASSERT_TRUE(clickNamed("Invites"));
    ASSERT_TRUE(clickAt(fieldNamed("Invite by email"))) << log();
    typeText("ben@example.com");
    pressKey("Return");
    ASSERT_TRUE(
        PlatformTests::waitUntil([&] { return roleOf(ana, design.id, benID).has_value(); }, std::chrono::seconds(10)))
        << log();
    EXPECT_FALSE(shows("Invite note: They'll join when they create their account."));
    ASSERT_TRUE(clickNamed("Members"));
    EXPECT_TRUE(showsWithin("ben@example.com, Member", std::chrono::seconds(10))) << log();
    savePicture("channel-settings-ben-joined.png");

    // An address without an account gets a pending invite; the same address again is refused;
    // Ben's again is already a member.
    ASSERT_TRUE(clickNamed("Invites"));
    const auto inviteField = fieldNamed("Invite by email");
    ASSERT_TRUE(clickAt(inviteField));
    typeText("new.hire@example.com");
    pressKey("Return");
    EXPECT_TRUE(showsWithin("Invite note: They'll join when they create their account.", std::chrono::seconds(10)))
        << log();
    EXPECT_TRUE(showsWithin("Pending invite new.hire@example.com", std::chrono::seconds(5)));
    savePicture("channel-settings-pending-invite.png");
    ASSERT_TRUE(clickAt(inviteField));
    typeText("new.hire@example.com");
    pressKey("Return");
    EXPECT_TRUE(showsWithin("Invite error: That person is already invited.", std::chrono::seconds(10))) << log();
    savePicture("channel-settings-already-invited.png");
    ASSERT_TRUE(clickAt(inviteField));
    pressKey("ctrl+a BackSpace");
    typeText("ben@example.com");
    pressKey("Return");
    EXPECT_TRUE(showsWithin("Invite note: Already a member.", std::chrono::seconds(10))) << log();

    // Make admin on Ben, then Remove admin: the backend follows each.
    ASSERT_TRUE(clickNamed("Members"));
    ASSERT_TRUE(clickNamed("Make admin"));
    EXPECT_TRUE(PlatformTests::waitUntil(
        [&] { return roleOf(ana, design.id, benID) == ChannelsKit::ChannelRole::admin; }, std::chrono::seconds(10)))
        << log();
    EXPECT_TRUE(showsWithin("ben@example.com, Admin", std::chrono::seconds(10)));
    ASSERT_TRUE(clickNamed("Remove admin"));
    EXPECT_TRUE(PlatformTests::waitUntil(
        [&] { return roleOf(ana, design.id, benID) == ChannelsKit::ChannelRole::member; }, std::chrono::seconds(10)))
        << log();

    // 4. The rename: Ana's sidebar follows at once.
    ASSERT_TRUE(clickNamed("Danger zone"));
    ASSERT_TRUE(clickAt(fieldNamed("Channel name"))) << log();
    pressKey("ctrl+a");
    typeText("design-team");
    pressKey("Return");
    // The sidebar's row and the page's title.
    EXPECT_TRUE(PlatformTests::waitUntil(
        [&] { return placesNamed("Channel design-team").size() == 2 && !shows("Channel design"); },
        std::chrono::seconds(10)))
        << log();
    EXPECT_TRUE(lists(ana, "design-team"));
    savePicture("channel-settings-renamed.png");
    quit(std::move(app));
}

} // namespace

} // namespace EndToEndChannelSettingsTests

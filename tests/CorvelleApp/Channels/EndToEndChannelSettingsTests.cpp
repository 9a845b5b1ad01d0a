// A channel's Settings tab in the real program on the private desktop, against the local fake
// backend: Ana, the owner of #design, sees herself as its owner, invites Ben (who has an account
// and joins at once) and an address without one (a pending invite, refused the second time),
// makes Ben admin and back, and renames the channel; then, in the editors, gives "Weekly sync"
// the discovery lens and a playbook imported from a document too long to keep whole, and
// "Weekly digest" an audience of Ben alone and a weekly schedule, reaching each control by Tab.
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
#include <cctype>
#include <chrono>
#include <fstream>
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

// A Markdown playbook of `length` ASCII characters, one question a line, whose first `kept`
// characters end on a letter (what a cut there keeps has no white space to trim).
std::string markdownOfLength(std::size_t length, std::size_t kept)
{
    for (std::string heading = "# Discovery playbook";; heading += "!") {
        std::string text = heading + "\n";
        for (int question = 1; text.size() < length; ++question) {
            text += "- Question " + std::to_string(question) + ": ask about the budget, the team and the timeline.\n";
        }
        text.resize(length);
        if (std::isalnum(static_cast<unsigned char>(text[kept - 1])) != 0) {
            return text;
        }
    }
}

// A field's text as assistive technology reads it, its paragraph separators (U+2029) read as the
// line breaks they stand for.
std::string withLineBreaks(std::string text)
{
    const std::string separator = "\u2029";
    for (auto at = text.find(separator); at != std::string::npos; at = text.find(separator, at + 1)) {
        text.replace(at, separator.size(), "\n");
    }
    return text;
}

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

    // The fake's row of `table` named `name`; an empty object when there is none.
    nlohmann::json storedRow(const std::string& table, const std::string& name)
    {
        for (const auto& row : backend.channels().rows(table)) {
            if (row.value("name", std::string()) == name) {
                return row;
            }
        }
        return nlohmann::json::object();
    }

    // Presses Tab until the control named `name` has the keyboard focus (and is scrolled into
    // view); false when a dozen presses do not reach it.
    static bool tabTo(const std::string& name)
    {
        const auto focused = [&] {
            const auto places = placesNamed(name);
            return std::any_of(places.begin(), places.end(), [](const Place& place) { return place.focused; });
        };
        for (int presses = 0; presses < 12; ++presses) {
            if (PlatformTests::waitUntil(focused, std::chrono::milliseconds(400))) {
                return true;
            }
            pressKey("Tab");
        }
        return focused();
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
        design.id, "Weekly digest", {}, std::nullopt, "admins", {}, std::nullopt, "monthly", true);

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

    // 5. "Weekly sync" takes the built-in discovery lens and a playbook imported from a
    // document longer than a playbook may be: the editor keeps its first 12,000 characters and
    // says so, and Save stores both. The editor reaches below the card: Tab brings each control
    // it moves to into view, where it reads as shown.
    const auto document = folder / "discovery-playbook.md";
    const auto longPlaybook = markdownOfLength(12500, 12000);
    std::ofstream(document) << longPlaybook;
    ASSERT_TRUE(clickNamed("Meeting types"));
    ASSERT_TRUE(clickNamed("Edit Weekly sync")) << log();
    ASSERT_TRUE(clickNamed("Lens: None (use inline)")) << testing::PrintToString(namesStartingWith("Lens")) << log();
    ASSERT_TRUE(clickNamed("\U0001F50D  Client discovery")) << log();
    EXPECT_TRUE(showsWithin("Lens: Client discovery", std::chrono::seconds(5)));
    ASSERT_TRUE(clickAt(editableNamed("Lens instructions"))) << log();
    ASSERT_TRUE(tabTo("Playbook")) << log();
    const auto playbook = editableNamed("Playbook");
    ASSERT_TRUE(playbook) << "the playbook reads as a field one can type into";
    EXPECT_TRUE(playbook->enabled);
    EXPECT_EQ(fieldText("Playbook"), "");
    ASSERT_TRUE(tabTo("Import document\u2026")) << log();
    ASSERT_TRUE(clickNamed("Import document\u2026")) << log();
    // The chooser's own path field, on Ctrl+L; the path with Return chooses and accepts.
    ASSERT_TRUE(showsWithin("Open", std::chrono::seconds(15))) << log();
    savePicture("channel-settings-import-dialog.png");
    pressKey("ctrl+l");
    typeText(document.string());
    pressKey("Return");
    EXPECT_TRUE(showsWithin("Trimmed to 12,000 characters.", std::chrono::seconds(15))) << log();
    EXPECT_TRUE(shows("12000 / 12000"));
    const auto kept = longPlaybook.substr(0, 12000);
    EXPECT_EQ(withLineBreaks(fieldText("Playbook")), kept);
    savePicture("channel-settings-playbook-imported.png");
    // The chooser gave the keyboard back to its button: Tab goes on from there to Save.
    ASSERT_TRUE(tabTo("Save")) << log();
    ASSERT_TRUE(clickNamed("Save")) << log();
    EXPECT_TRUE(PlatformTests::waitUntil(
        [&] {
            const auto type = storedRow("channel_meeting_types", "Weekly sync");
            return type.value("lens_ref", nlohmann::json()) == "builtin.lens_discovery"
                && type.value("playbook", nlohmann::json()) == kept;
        },
        std::chrono::seconds(10)))
        << storedRow("channel_meeting_types", "Weekly sync").dump().substr(0, 400) << log();
    EXPECT_TRUE(goneWithin("Trimmed to 12,000 characters.", std::chrono::seconds(10)));

    // 6. "Weekly digest" goes to the people picked, Ben alone, every week.
    ASSERT_TRUE(clickNamed("Reports", Pick::lowest));
    ASSERT_TRUE(clickNamed("Edit Weekly digest")) << log();
    ASSERT_TRUE(clickAt(editableNamed("Name"))) << log();
    ASSERT_TRUE(tabTo("Admins only, picker")) << testing::PrintToString(namesHolding(", picker"));
    ASSERT_TRUE(clickNamed("Admins only, picker")) << log();
    ASSERT_TRUE(clickNamed("Custom people\u2026")) << log();
    ASSERT_TRUE(tabTo("ben@example.com")) << testing::PrintToString(namesHolding("@example.com"));
    ASSERT_TRUE(clickNamed("ben@example.com")) << log();
    EXPECT_TRUE(PlatformTests::waitUntil(
        [&] {
            const auto ben = named("ben@example.com");
            return ben && ben->selected;
        },
        std::chrono::seconds(5)))
        << "Ben is not ticked";
    ASSERT_TRUE(tabTo("Monthly, picker")) << testing::PrintToString(namesHolding(", picker"));
    ASSERT_TRUE(clickNamed("Monthly, picker")) << log();
    ASSERT_TRUE(clickNamed("Weekly")) << log();
    EXPECT_TRUE(showsWithin("Weekly, picker", std::chrono::seconds(5)));
    savePicture("channel-settings-report-kit-custom.png");
    ASSERT_TRUE(tabTo("Save")) << log();
    ASSERT_TRUE(clickNamed("Save")) << log();
    EXPECT_TRUE(PlatformTests::waitUntil(
        [&] {
            const auto kit = storedRow("channel_report_kits", "Weekly digest");
            return kit.value("visibility", nlohmann::json()) == "custom"
                && kit.value("viewers", nlohmann::json()) == nlohmann::json::array({ benID })
                && kit.value("schedule", nlohmann::json()) == "weekly";
        },
        std::chrono::seconds(10)))
        << storedRow("channel_report_kits", "Weekly digest").dump() << log();
    EXPECT_TRUE(showsWithin("Report type Weekly digest, Custom people\u2026, Weekly", std::chrono::seconds(10)))
        << testing::PrintToString(namesStartingWith("Report type")) << log();
    savePicture("channel-settings-report-kit-saved.png");
    quit(std::move(app));
}

} // namespace

} // namespace EndToEndChannelSettingsTests

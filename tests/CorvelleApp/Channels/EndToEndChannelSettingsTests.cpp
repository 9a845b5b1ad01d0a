// A channel's Settings tab in two real programs on the private desktop, against the one local
// fake backend: Ana's, the owner of #design, and Ben's beside it, each with its own folders,
// session bus and keyring. Ana sees herself as the owner and invites Ben, who has an account and
// joins at once (his sidebar lists the channel when his hub comes forward), and an address
// without one (a pending invite, refused the second time). Ben's Settings are his to read only,
// after his first load of them failed and Retry loaded them. Ana renames the channel, and both
// sidebars follow. In the editors she gives "Weekly sync" the discovery lens and a playbook
// imported from a document too long to keep whole, and "Weekly digest" an audience of Ben alone
// and a weekly schedule, reaching each control by Tab. Made admin, Ben's next program shows the
// settings his to change; made member again, his next shows them read-only. With his socket just
// dropped, Ana removes him: his next message is refused, his page gives way to the section's and
// his sidebar drops the channel, and her next message does not reach him. Added back, the channel
// returns to his sidebar; Ana deletes it only for its exact name, and both sidebars drop it.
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
#include <thread>

#include <gtest/gtest.h>

#include "AccountKit/FakeChannelRealtime.h"
#include "AccountKit/FakeChannelTables.h"
#include "CorvelleApp/Channels/ChannelWalk.h"
#include "Platform/DesktopTestTools.h"
#include "Support/Base64.h"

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

    // How many of the channel's member lists the user's program has asked for: the requests'
    // tokens name their user in their payload's "sub".
    std::size_t memberListsAskedBy(const std::string& userID, const std::string& channelID)
    {
        std::size_t count = 0;
        for (const auto& request : backend.channels().requests()) {
            const auto header = request.headers.value("Authorization").value_or("");
            const auto first = header.find('.');
            const auto second = first == std::string::npos ? std::string::npos : header.find('.', first + 1);
            if (request.method != "GET" || request.path.find("channel_members") == std::string::npos
                || request.target.find(channelID) == std::string::npos || !header.starts_with("Bearer ")
                || second == std::string::npos) {
                continue;
            }
            const auto payload = Support::Base64URL::decode(header.substr(first + 1, second - first - 1));
            const auto claims = nlohmann::json::parse(payload.value_or(""), nullptr, false);
            if (claims.is_object() && claims.value("sub", std::string()) == userID) {
                ++count;
            }
        }
        return count;
    }

    // The fake's invites of the channel to `email`.
    std::size_t invitesTo(const std::string& email)
    {
        const auto invites = backend.channels().rows("channel_invites");
        return static_cast<std::size_t>(std::count_if(invites.begin(), invites.end(),
            [&](const nlohmann::json& row) { return row.value("email", std::string()) == email; }));
    }

    // A plain member's open Settings of `channelID`, named `channelName`: the sections to read,
    // and none of the controls that change them. Assistive technology reads Qt Quick's disabled
    // controls as enabled and its read-only fields as editable, so each is tried as the member
    // would: what is typed and pressed changes nothing. Pictures as `picture`.
    void expectReadOnly(const std::string& channelID, const std::string& channelName, const std::string& picture)
    {
        ASSERT_TRUE(showsWithin("ben@example.com, Member", std::chrono::seconds(15))) << log();
        // Ana's row is named by what the member may know of her, her role after it.
        EXPECT_EQ(namesHolding(", Owner").size(), 1U) << testing::PrintToString(namesHolding(", "));
        EXPECT_FALSE(shows("Retry loading settings"));
        EXPECT_FALSE(shows("Make admin"));
        EXPECT_FALSE(shows("Remove ana@example.com"));
        savePicture(picture + "-members.png");

        ASSERT_TRUE(clickNamed("Invites"));
        EXPECT_TRUE(showsWithin("Pending invite new.hire@example.com", std::chrono::seconds(5)));
        EXPECT_FALSE(shows("Revoke"));
        ASSERT_TRUE(clickAt(fieldNamed("Invite by email")));
        typeText("not.invited@example.com");
        pressKey("Return");
        std::this_thread::sleep_for(std::chrono::seconds(1));
        EXPECT_EQ(fieldText("Invite by email"), "") << "the member's invite field took what he typed";
        EXPECT_EQ(invitesTo("not.invited@example.com"), 0U);
        savePicture(picture + "-invites.png");

        ASSERT_TRUE(clickNamed("Meeting types"));
        EXPECT_TRUE(firstNameWithin("Meeting type Weekly sync", std::chrono::seconds(5)) != "")
            << testing::PrintToString(namesStartingWith("Meeting type"));
        EXPECT_FALSE(shows("Edit Weekly sync"));
        EXPECT_FALSE(shows("Delete Weekly sync"));

        ASSERT_TRUE(clickNamed("Danger zone"));
        EXPECT_TRUE(showsWithin("Only the channel owner can delete it.", std::chrono::seconds(5)));
        ASSERT_TRUE(clickAt(fieldNamed("Channel name")));
        pressKey("ctrl+a");
        typeText("taken-over");
        pressKey("Return");
        ASSERT_TRUE(clickNamed("Delete channel"));
        std::this_thread::sleep_for(std::chrono::seconds(1));
        EXPECT_FALSE(shows("Type " + channelName)) << "the member could start a deletion";
        savePicture(picture + "-danger.png");
        const auto channels = backend.channels().rows("channels");
        EXPECT_TRUE(std::any_of(channels.begin(), channels.end(), [&](const nlohmann::json& row) {
            return row.value("id", std::string()) == channelID && row.value("name", std::string()) == channelName;
        })) << "the member renamed the channel";
    }
};

TEST_F(EndToEndChannelSettings, TheOwnersChangesReachTheMembersOwnProgram)
{
    backend.addUser("ana@example.com", password);
    const auto benID = backend.addUser("ben@example.com", password);
    startSecondSeat();
    writeSettings();
    const auto ana = signIn("ana@example.com", As::theProgram);
    const auto ben = signIn("ben@example.com", As::theSecondProgram);
    const auto design = clientOf(ana)->createChannel("design");
    clientOf(ana)->createMeetingType(
        design.id, "Weekly sync", std::nullopt, "royal", std::nullopt, "channel", "weekly", false, 0);
    clientOf(ana)->createLens(design.id, "Our discovery", std::string("Ask about the budget."), std::nullopt);
    clientOf(ana)->createReportKit(
        design.id, "Weekly digest", {}, std::nullopt, "admins", {}, std::nullopt, "monthly", true);

    // Ana's program, then Ben's beside it on his own bus and keyring (hers holds the talk key):
    // no channel of his yet.
    auto app = startProgram("ana.log");
    ASSERT_TRUE(app) << log();
    auto benApp = startProgram("ben.log", "Corvelle signed-in surfaces arm: complete=Y", Seat::second);
    ASSERT_TRUE(benApp) << log();
    readFrom(Seat::second);
    // Signed in from his own keyring: the sidebar offers a new channel.
    ASSERT_TRUE(showsWithin("New channel", std::chrono::seconds(15))) << log();
    EXPECT_FALSE(shows("Channel design"));
    savePicture("channel-settings-member-before.png");
    turnTo(*app, Seat::first);

    // 1. Ana's Settings open on the members: her own row says Owner.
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

    // His sidebar lists the channel once his hub comes forward.
    bringForward(Seat::second);
    readFrom(Seat::second);
    EXPECT_TRUE(showsWithin("Channel design", std::chrono::seconds(15))) << log();
    savePicture("channel-settings-member-sidebar.png");

    // An address without an account gets a pending invite; the same address again is refused;
    // Ben's again is already a member.
    turnTo(*app, Seat::first);
    ASSERT_TRUE(clickNamed("Invites")) << testing::PrintToString(namesStartingWith("")) << log();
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

    // 3. Ben's Settings: his first load fails on the member list and shows the failure card,
    // Retry loads them, and they are his to read only.
    turnTo(*benApp, Seat::second);
    const auto memberListsBefore = memberListsAskedBy(benID, design.id);
    ASSERT_TRUE(clickNamed("Channel design")) << log();
    ASSERT_TRUE(showsWithin("Channel sub-tabs", std::chrono::seconds(15))) << log();
    // The failure goes to the Settings' load, once the page's own has listed the members.
    ASSERT_TRUE(PlatformTests::waitUntil(
        [&] { return memberListsAskedBy(benID, design.id) > memberListsBefore; }, std::chrono::seconds(15)))
        << log();
    backend.channels().failNextOf({ "GET", "channel_members", benID }, 500);
    ASSERT_TRUE(clickNamed("Settings", Pick::rightmost)) << log();
    EXPECT_TRUE(showsWithin("Couldn't load settings.", std::chrono::seconds(15))) << log();
    EXPECT_TRUE(shows("Retry loading settings"));
    EXPECT_FALSE(shows("Members")) << "the failure card stands in for the sections";
    savePicture("channel-settings-member-failed.png");
    ASSERT_TRUE(clickNamed("Retry loading settings")) << log();
    expectReadOnly(design.id, "design", "channel-settings-member");

    // 4. Ana renames the channel: her sidebar follows at once, Ben's when his hub comes forward.
    turnTo(*app, Seat::first);
    ASSERT_TRUE(clickNamed("Danger zone"));
    ASSERT_TRUE(clickAt(fieldNamed("Channel name"))) << log();
    pressKey("ctrl+a");
    typeText("design-team");
    pressKey("Return");
    // The backend first, then what the program shows once it has its answer: the sidebar's row
    // and the page's title, both read in the same tree.
    EXPECT_TRUE(PlatformTests::waitUntil([&] { return lists(ana, "design-team"); }, std::chrono::seconds(10)))
        << "the rename never reached the backend\n"
        << log();
    const auto titled = [] {
        const auto tree = shownControls({ "Channel design-team", "Channel design" });
        return tree.named("Channel design-team").size() == 2 && !tree.first("Channel design");
    };
    EXPECT_TRUE(PlatformTests::waitUntil(titled, std::chrono::seconds(15))) << [] {
        // Where each of them shows: a second page or row behind the one on top says which.
        std::string where;
        const auto tree = shownControls({ "Channel design-team", "Channel design" });
        for (const auto& control : tree.controls()) {
            where += control.name + " at " + std::to_string(control.x) + "," + std::to_string(control.y) + " "
                + std::to_string(control.width) + "x" + std::to_string(control.height) + "\n";
        }
        return where;
    }() << testing::PrintToString(namesStartingWith("Channel "))
        << "\n"
        << log();
    savePicture("channel-settings-renamed.png");
    bringForward(Seat::second);
    readFrom(Seat::second);
    EXPECT_TRUE(PlatformTests::waitUntil(
        [&] { return shows("Channel design-team") && !shows("Channel design"); }, std::chrono::seconds(15)))
        << log();
    savePicture("channel-settings-member-renamed.png");
    turnTo(*app, Seat::first);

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
    // 7. Made admin, Ben's next load of the page (his next program) shows the settings his to
    // change; made member again, his next shows them read-only once more.
    ASSERT_TRUE(clickNamed("Members"));
    ASSERT_TRUE(clickNamed("Make admin"));
    EXPECT_TRUE(PlatformTests::waitUntil(
        [&] { return roleOf(ana, design.id, benID) == ChannelsKit::ChannelRole::admin; }, std::chrono::seconds(10)))
        << log();
    EXPECT_TRUE(showsWithin("ben@example.com, Admin", std::chrono::seconds(10)));
    quit(std::move(benApp));
    benApp = startProgram("ben-admin.log", "Corvelle signed-in surfaces arm: complete=Y", Seat::second);
    ASSERT_TRUE(benApp) << log();
    readFrom(Seat::second);
    openSettings("design-team");
    ASSERT_TRUE(showsWithin("ben@example.com, Admin", std::chrono::seconds(15))) << log();
    ASSERT_TRUE(clickNamed("Invites"));
    ASSERT_TRUE(clickAt(fieldNamed("Invite by email"))) << log();
    typeText("second.hire@example.com");
    pressKey("Return");
    EXPECT_TRUE(showsWithin("Pending invite second.hire@example.com", std::chrono::seconds(10))) << log();
    EXPECT_EQ(invitesTo("second.hire@example.com"), 1U);
    EXPECT_TRUE(shows("Revoke"));
    savePicture("channel-settings-admin-invites.png");
    ASSERT_TRUE(clickNamed("Meeting types"));
    EXPECT_TRUE(showsWithin("Edit Weekly sync", std::chrono::seconds(5))) << log();

    turnTo(*app, Seat::first);
    ASSERT_TRUE(clickNamed("Members"));
    ASSERT_TRUE(clickNamed("Remove admin"));
    EXPECT_TRUE(PlatformTests::waitUntil(
        [&] { return roleOf(ana, design.id, benID) == ChannelsKit::ChannelRole::member; }, std::chrono::seconds(10)))
        << log();
    quit(std::move(benApp));
    benApp = startProgram("ben-member.log", "Corvelle signed-in surfaces arm: complete=Y", Seat::second);
    ASSERT_TRUE(benApp) << log();
    readFrom(Seat::second);
    openSettings("design-team");
    expectReadOnly(design.id, "design-team", "channel-settings-member-again");
    ASSERT_TRUE(
        PlatformTests::waitUntil([&] { return joined(benID, "channel:" + design.id); }, std::chrono::seconds(15)))
        << log();

    // 8. His socket drops just before Ana removes him, and comes back on its own: the client's
    // first reconnect is due within 1.5 s of the drop (1 s, stretched by up to half so that the
    // clients of one server do not return at once), and it rejoins the channel while he is still
    // a member (a join after his removal would be refused, and would not count as his). Her
    // "Remove" after "Remove this member?" takes him off the channel; his next message on the
    // page is refused, the page gives way to the section's and his sidebar drops the channel, and
    // her next message does not reach him.
    const auto connectionsBefore = backend.realtime().connectionsOf(benID).size();
    for (const auto connection : backend.realtime().connectionsOf(benID)) {
        backend.realtime().drop(connection);
    }
    // His sockets since the drop.
    const auto reconnected = [&] {
        const auto all = backend.realtime().connectionsOf(benID);
        return std::vector<std::size_t>(all.begin() + static_cast<std::ptrdiff_t>(connectionsBefore), all.end());
    };
    EXPECT_TRUE(PlatformTests::waitUntil(
        [&] {
            const auto since = reconnected();
            return std::any_of(since.begin(), since.end(), [&](std::size_t connection) {
                return backend.realtime().isOpen(connection)
                    && backend.realtime().hasJoined(connection, "channel:" + design.id);
            });
        },
        std::chrono::seconds(15)))
        << "his socket came back\n"
        << log();
    turnTo(*app, Seat::first);
    ASSERT_TRUE(clickNamed("Remove ben@example.com")) << log();
    ASSERT_TRUE(showsWithin("Remove this member?", std::chrono::seconds(5))) << log();
    savePicture("channel-settings-remove-confirm.png");
    ASSERT_TRUE(clickNamed("Remove")) << log();
    EXPECT_TRUE(
        PlatformTests::waitUntil([&] { return !roleOf(ana, design.id, benID).has_value(); }, std::chrono::seconds(10)))
        << log();
    EXPECT_TRUE(goneWithin("ben@example.com, Member", std::chrono::seconds(10)));

    turnTo(*benApp, Seat::second);
    ASSERT_TRUE(clickNamed("Chat", Pick::rightmost)) << log();
    ASSERT_TRUE(clickAt(settled("Message the channel\u2026"))) << log();
    typeText("still here?");
    pressKey("Return");
    EXPECT_TRUE(goneWithin("Channel design-team", std::chrono::seconds(15))) << log();
    EXPECT_TRUE(goneWithin("Channel sub-tabs", std::chrono::seconds(5))) << "the section's page shows";
    savePicture("channel-settings-member-removed.png");
    // What the backend sends on the channel's topic goes to his open sockets joined on it.
    const auto listening = [&] {
        const auto connections = backend.realtime().connectionsOf(benID);
        return std::any_of(connections.begin(), connections.end(), [&](std::size_t connection) {
            return backend.realtime().isOpen(connection)
                && backend.realtime().hasJoined(connection, "channel:" + design.id);
        });
    };
    EXPECT_TRUE(PlatformTests::waitUntil([&] { return !listening(); }, std::chrono::seconds(10))) << log();
    clientOf(ana)->postMessage(design.id, "after you left");
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_TRUE(namesHolding("after you left").empty());
    EXPECT_FALSE(listening());

    // 9. Added back, the channel returns to his sidebar when his hub comes forward. Ana deletes
    // it: a name in other capitals keeps the button disabled, the exact name deletes, and both
    // sidebars drop it.
    turnTo(*app, Seat::first);
    ASSERT_TRUE(clickNamed("Invites"));
    ASSERT_TRUE(clickAt(fieldNamed("Invite by email"))) << log();
    pressKey("ctrl+a BackSpace");
    typeText("ben@example.com");
    pressKey("Return");
    ASSERT_TRUE(
        PlatformTests::waitUntil([&] { return roleOf(ana, design.id, benID).has_value(); }, std::chrono::seconds(10)))
        << log();
    bringForward(Seat::second);
    readFrom(Seat::second);
    EXPECT_TRUE(showsWithin("Channel design-team", std::chrono::seconds(15))) << log();
    savePicture("channel-settings-member-added-back.png");

    turnTo(*app, Seat::first);
    ASSERT_TRUE(clickNamed("Danger zone"));
    ASSERT_TRUE(clickNamed("Delete channel"));
    ASSERT_TRUE(clickAt(fieldNamed("Type design-team"))) << log();
    typeText("Design-Team");
    // The confirming button, below the one that opened the confirmation, does nothing yet.
    ASSERT_TRUE(clickNamed("Delete channel", Pick::lowest));
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_TRUE(lists(ana, "design-team")) << "a name in other capitals deleted the channel";
    EXPECT_TRUE(shows("Type design-team"));
    savePicture("channel-settings-delete-wrong-case.png");
    ASSERT_TRUE(clickAt(fieldNamed("Type design-team"))) << log();
    pressKey("ctrl+a");
    typeText("design-team");
    ASSERT_TRUE(clickNamed("Delete channel", Pick::lowest));
    EXPECT_TRUE(goneWithin("Channel design-team", std::chrono::seconds(15))) << log();
    EXPECT_FALSE(lists(ana, "design-team"));
    EXPECT_FALSE(lists(ben, "design-team"));
    savePicture("channel-settings-deleted.png");
    bringForward(Seat::second);
    readFrom(Seat::second);
    EXPECT_TRUE(goneWithin("Channel design-team", std::chrono::seconds(15))) << log();
    savePicture("channel-settings-member-deleted.png");

    quit(std::move(benApp));
    quit(std::move(app));
}
// Ben's #design has "Daily stand-up", a type that shares by itself. Ana, a member, finds her own
// switch for it in the channel's settings, off: she turns it on, and it is still on in her next
// program; she turns it off again. Nothing of it reaches the channel: the type is as Ben made it.
TEST_F(EndToEndChannelSettings, AMembersSwitchToShareHerCallsUnaskedIsKeptOnHerComputerAlone)
{
    const auto anaID = backend.addUser("ana@example.com", password);
    backend.addUser("ben@example.com", password);
    writeSettings();
    const auto ben = signIn("ben@example.com", As::anotherComputer);
    signIn("ana@example.com", As::theProgram);
    const auto design = clientOf(ben)->createChannel("design");
    clientOf(ben)->addMember(design.id, anaID);
    clientOf(ben)->createMeetingType(
        design.id, "Daily stand-up", std::nullopt, "gold", std::nullopt, "channel", "daily", true, 0);
    const auto mine = "Share my calls without asking";
    const auto switchOf = [&] {
        const auto places = placesNamed(mine);
        return places.empty() ? std::optional<Place>() : std::optional(places.front());
    };

    auto app = startProgram("ana.log");
    ASSERT_TRUE(app) << log();
    openSettings("design");
    ASSERT_TRUE(clickNamed("Meeting types")) << log();
    ASSERT_TRUE(showsWithin(mine, std::chrono::seconds(15))) << testing::PrintToString(namesHolding("")) << log();
    EXPECT_FALSE(switchOf()->checked);
    savePicture("channel-settings-shares-mine-off.png");
    ASSERT_TRUE(clickAt(switchOf()));
    EXPECT_TRUE(PlatformTests::waitUntil([&] { return switchOf() && switchOf()->checked; }, std::chrono::seconds(5)))
        << log();
    savePicture("channel-settings-shares-mine-on.png");
    quit(std::move(app));

    // Her next program shows it as she left it; she takes it back.
    app = startProgram("ana-again.log");
    ASSERT_TRUE(app) << log();
    openSettings("design");
    ASSERT_TRUE(clickNamed("Meeting types")) << log();
    ASSERT_TRUE(PlatformTests::waitUntil([&] { return switchOf() && switchOf()->checked; }, std::chrono::seconds(15)))
        << log();
    ASSERT_TRUE(clickAt(switchOf()));
    EXPECT_TRUE(PlatformTests::waitUntil([&] { return switchOf() && !switchOf()->checked; }, std::chrono::seconds(5)))
        << log();
    quit(std::move(app));

    const auto stored = storedRow("channel_meeting_types", "Daily stand-up");
    EXPECT_TRUE(stored.value("auto_share", false));
    for (const auto& request : backend.channels().requests())
        EXPECT_FALSE(request.method == "PATCH" && request.target.find("channel_meeting_types") != std::string::npos)
            << request.target;
}

} // namespace

} // namespace EndToEndChannelSettingsTests

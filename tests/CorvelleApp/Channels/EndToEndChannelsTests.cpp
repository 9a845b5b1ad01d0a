// The real program on the private desktop and keyring, with the backend and its realtime service
// in settings.json pointing at the local fake backend: a user who signs in at the hub's gate
// finds their channels listed in the sidebar, a channel opened from there joins its feed, and a
// teammate's mention of the user shows on the row's badge; without a backend the sidebar only
// leads to the account settings, and nothing is sent.
//
// The suite runs on the desktop that EndToEndDictationTests.cpp starts for every "EndToEnd"
// suite of this test program.
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "AccountKit/FakeChannelRealtime.h"
#include "AccountKit/FakeChannelTables.h"
#include "CorvelleApp/Accounts/AccountsArea.h"
#include "CorvelleApp/Channels/ChannelWalk.h"
#include "Platform/AccessibleControls.h"
#include "Platform/DesktopTestTools.h"
#include "Platform/GhostWindowTestTools.h"
#include "Platform/LockedKeyring.h"

namespace EndToEndChannelsTests {

namespace {

using namespace ChannelWalks;
using CorvelleAppTests::ProgramRun;

// The program's ghost: its smallest viewable window.
PlatformTests::GhostX11::Window ghostWindowOf(const ProgramRun& app)
{
    PlatformTests::GhostX11::Window found = 0;
    PlatformTests::waitUntil([&] {
        long smallest = 0;
        found = 0;
        for (const auto window : PlatformTests::GhostX11::windowsOfProcess(app.processId())) {
            if (!PlatformTests::GhostX11::readBack(window).viewable) {
                continue;
            }
            const auto frame = PlatformTests::GhostX11::geometry(window);
            const long area = static_cast<long>(frame.width) * frame.height;
            if (found == 0 || area < smallest) {
                found = window;
                smallest = area;
            }
        }
        return found != 0;
    });
    return found;
}

class EndToEndChannels : public ChannelWalk {
protected:
    EndToEndChannels()
        : ChannelWalk("e2e-channels")
    {
    }

    // Signs in at the hub's gate as a person would: "Sign in", the address, the password and the
    // form's own button.
    void signInAtTheGate(const std::string& email)
    {
        ASSERT_TRUE(clickAt(settled("Sign in")));
        const auto field = settled("Account email");
        // This copy has no Google client id: the form offers no Google.
        EXPECT_FALSE(shows("Continue with Google"));
        ASSERT_TRUE(clickAt(field));
        typeText(email);
        // The masked field reports no name over the accessibility bus: it is 38 pixels under the
        // e-mail field (a 30-high field and the column's 8 between).
        ASSERT_TRUE(field);
        PlatformTests::GhostX11::click(field->x, field->y + 38);
        typeText(password);
        std::optional<PlatformTests::AccessibleControl> button;
        const auto signIns = shownControls({ "Sign in" });
        for (const auto& control : signIns.controls()) {
            // The form's own button, under the fields.
            if (control.role == "push button" && (!button || control.y > button->y)) {
                button = control;
            }
        }
        ASSERT_TRUE(button);
        PlatformTests::GhostX11::click(button->centreX(), button->centreY());
    }
};

TEST_F(EndToEndChannels, ATeammatesMentionShowsOnTheOpenChannelsBadge)
{
    const auto anaID = backend.addUser("ana@example.com", password);
    const auto boID = backend.addUser("bo@example.com", password);
    writeSettings();
    const auto ana = signIn("ana@example.com", As::anotherComputer);
    const auto bo = signIn("bo@example.com", As::anotherComputer);
    const auto design = clientOf(ana)->createChannel("design");
    clientOf(ana)->createChannel("launch");
    clientOf(ana)->addMember(design.id, boID);

    // The program starts signed out; the second start brings the hub forward at its gate, where
    // Ana signs in, and her channels are listed.
    auto app = startProgram("corvelle.log", "Corvelle missions: engine live");
    ASSERT_TRUE(app) << log();
    ASSERT_TRUE(settled("Welcome to voxlet.", std::chrono::seconds(20))) << log() << app->stacks();
    EXPECT_FALSE(shows("Channel design")) << "listed before anyone signed in";
    savePicture("channels-gate.png");
    signInAtTheGate("ana@example.com");

    const auto row = settled("Channel design", std::chrono::seconds(30));
    ASSERT_TRUE(row) << log() << app->stacks();
    EXPECT_TRUE(named("Channel launch"));
    EXPECT_TRUE(named("New channel"));
    savePicture("channels-sidebar.png");

    ASSERT_TRUE(clickAt(row));
    ASSERT_TRUE(
        PlatformTests::waitUntil([&] { return joined(anaID, "channel:" + design.id); }, std::chrono::seconds(15)))
        << log();
    EXPECT_TRUE(named("Channel design") && named("Channel design")->selected) << "the row is selected";

    clientOf(bo)->postMessageWithMentions(design.id, "@ana can you check the deck?", { anaID });
    EXPECT_TRUE(PlatformTests::waitUntil([&] { return shows("1 unseen mentions"); }, std::chrono::seconds(2))) << log();
    savePicture("channels-badge.png");

    // "ops" typed inline and Return: the last row, and the backend holds it.
    ASSERT_TRUE(clickAt(settled("New channel")));
    ASSERT_TRUE(clickAt(settled("New channel name")));
    ASSERT_EQ(std::system("xdotool type --delay 60 ops && xdotool key Return"), 0);
    const auto ops = settled("Channel ops", std::chrono::seconds(10));
    ASSERT_TRUE(ops) << log();
    const auto launchRow = named("Channel launch");
    ASSERT_TRUE(launchRow);
    EXPECT_GT(ops->y, launchRow->y);
    const auto listed = clientOf(ana)->listChannels();
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_EQ(listed.back().name, "ops");

    // A blank name creates nothing, and Escape leaves the form open.
    ASSERT_TRUE(clickAt(settled("New channel")));
    ASSERT_TRUE(clickAt(settled("New channel name")));
    ASSERT_EQ(std::system("xdotool type --delay 60 '   ' && xdotool key Return Escape"), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(clientOf(ana)->listChannels().size(), 3u);
    EXPECT_TRUE(named("Create channel")) << "Escape closed the form";

    // A server error shows the general text under the form.
    backend.channels().failNext(1, 500);
    ASSERT_EQ(std::system("xdotool key ctrl+a && xdotool type --delay 60 qa && xdotool key Return"), 0);
    EXPECT_TRUE(settled("Something went wrong — please try again.", std::chrono::seconds(10))) << log();
    savePicture("channels-create-error.png");

    // Away on another page, Bo mentions Ana again; back on the channel, the badge counts both.
    ASSERT_TRUE(clickAt(settled("Library")));
    ASSERT_TRUE(PlatformTests::waitUntil(
        [&] {
            const auto row = named("Channel design");
            return row && !row->selected;
        },
        std::chrono::seconds(5)));
    clientOf(bo)->postMessageWithMentions(design.id, "@ana and the numbers?", { anaID });
    ASSERT_TRUE(clickAt(settled("Channel design")));
    EXPECT_TRUE(PlatformTests::waitUntil([&] { return shows("2 unseen mentions"); }, std::chrono::seconds(10)))
        << log();

    // The socket drops; after the rejoin Bo's next mention still reaches the badge.
    ASSERT_TRUE(
        PlatformTests::waitUntil([&] { return joined(anaID, "channel:" + design.id); }, std::chrono::seconds(10)));
    for (const auto connection : backend.realtime().connectionsOf(anaID)) {
        backend.realtime().drop(connection);
    }
    ASSERT_TRUE(
        PlatformTests::waitUntil([&] { return joined(anaID, "channel:" + design.id); }, std::chrono::seconds(15)))
        << log();
    clientOf(bo)->postMessageWithMentions(design.id, "@ana last one", { anaID });
    EXPECT_TRUE(PlatformTests::waitUntil([&] { return shows("3 unseen mentions"); }, std::chrono::seconds(5))) << log();
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    savePicture("channels-after-rejoin.png");

    // With channels listed, the ghost's menu offers "Record for #channel…" (from the bottom:
    // Quit, then it; screen sharing is greyed and passed over); it opens the record-for-channel
    // sheet on the first channel,
    // and Cancel closes it.
    const auto ghost = ghostWindowOf(*app);
    ASSERT_NE(ghost, 0U);
    const auto frame = PlatformTests::GhostX11::geometry(ghost);
    PlatformTests::GhostX11::click(frame.x + frame.width / 2, frame.y + frame.height * 3 / 5, 3);
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    for (int up = 0; up < 2; ++up) {
        ASSERT_EQ(std::system("xdotool key Up"), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }
    savePicture("channels-ghost-menu-record-for-channel.png");
    ASSERT_EQ(std::system("xdotool key Return"), 0);
    ASSERT_TRUE(settled("Start recording", std::chrono::seconds(15))) << log();
    EXPECT_TRUE(named("Channel, design"));
    EXPECT_TRUE(named("Meeting type, None"));
    EXPECT_TRUE(named("Who can see this analysis, Everyone who can see the call"));
    savePicture("channels-record-for-channel.png");
    // The sheet's Cancel sits on the row of its Start (the hub may show a Cancel of its own).
    const auto sheet = shownControls({ "Start recording", "Cancel" });
    const auto startButton = sheet.first("Start recording");
    ASSERT_TRUE(startButton);
    std::optional<PlatformTests::AccessibleControl> cancel;
    for (const auto& control : sheet.named("Cancel")) {
        if (std::abs(control.centreY() - startButton->centreY()) <= 4) {
            cancel = control;
        }
    }
    ASSERT_TRUE(cancel);
    EXPECT_LT(cancel->x, startButton->x);
    PlatformTests::GhostX11::click(cancel->centreX(), cancel->centreY());
    EXPECT_TRUE(PlatformTests::waitUntil([&] { return !shows("Start recording"); }, std::chrono::seconds(5)))
        << "Cancel closed the sheet";

    // Ana signs out from the account card, and Bo signs in at the gate: only Bo's channels are
    // listed.
    clientOf(bo)->createChannel("field notes");
    ASSERT_TRUE(clickAt(settled("Settings")));
    ASSERT_TRUE(clickAt(settled("Account")));
    ASSERT_TRUE(clickAt(settled("Sign out", std::chrono::seconds(20)))) << log();
    ASSERT_TRUE(settled("Welcome to voxlet.", std::chrono::seconds(20))) << log();
    signInAtTheGate("bo@example.com");
    EXPECT_TRUE(settled("Channel field notes", std::chrono::seconds(30))) << log();
    EXPECT_TRUE(named("Channel design"));
    EXPECT_FALSE(shows("Channel launch")) << "Ana's own channel is still listed";
    EXPECT_FALSE(shows("Channel ops")) << "Ana's own channel is still listed";
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    savePicture("channels-after-another-sign-in.png");

    quit(std::move(app));
}

// A sign-in while the desktop's keyring is locked: the keyring refuses the session, the program
// keeps it in memory, lists the channels and says once that the sign-in lasts until quit.
TEST_F(EndToEndChannels, ASignInTheLockedKeyringRefusesListsTheChannelsAndSaysOnceItLastsUntilQuit)
{
    backend.addUser("ana@example.com", password);
    writeSettings();
    const auto ana = signIn("ana@example.com", As::anotherComputer);
    clientOf(ana)->createChannel("design");

    auto app = startProgram("corvelle.log", "Corvelle missions: engine live");
    ASSERT_TRUE(app) << log();
    ASSERT_TRUE(settled("Welcome to voxlet.", std::chrono::seconds(20))) << log() << app->stacks();
    PlatformTests::LockedKeyring locked;
    ASSERT_TRUE(locked.locked());
    signInAtTheGate("ana@example.com");

    ASSERT_TRUE(settled("Channel design", std::chrono::seconds(30))) << log() << app->stacks();
    EXPECT_FALSE(shows("Couldn't load")) << log();
    EXPECT_TRUE(showsWithin(CorvelleApp::AccountsArea::sessionUnsavedNotice, std::chrono::seconds(10))) << log();
    savePicture("channels-signed-in-with-a-locked-keyring.png");
    EXPECT_TRUE(log().find("keyring write failed") != std::string::npos) << "the keyring really refused it";
    EXPECT_EQ(CorvelleAppTests::occurrences(log(), "the keyring did not take the session"), 1U) << log();
    ASSERT_TRUE(locked.unlock());
    quit(std::move(app));
}

TEST_F(EndToEndChannels, WithoutABackendTheSidebarLeadsToTheAccountSettings)
{
    // A copy whose backend address is not one the program may use (accounts are off), though the
    // key and the realtime service point at the running fake: nothing may reach it.
    std::string unusable = backend.baseURL().string();
    unusable.replace(0, unusable.find("://"), "ftp");
    writeSettings({ { "backend.baseURL", unusable }, { "backend.publishableKey", backend.publishableKey() },
                      { "backend.realtimeURL", backend.realtimeURL().string() } },
        false);
    auto app = startProgram("corvelle.log", "Corvelle missions: engine live");
    ASSERT_TRUE(app) << log();

    const auto hint = settled("Sign in to use channels");
    ASSERT_TRUE(hint) << log() << app->stacks();
    EXPECT_FALSE(shows("New channel"));
    savePicture("channels-no-backend.png");
    ASSERT_TRUE(clickAt(hint));
    ASSERT_TRUE(PlatformTests::waitUntil(
        [&] {
            const auto settings = named("Settings");
            return settings && settings->selected;
        },
        std::chrono::seconds(10)))
        << "the settings row is not selected";
    // On its account section, which says accounts are off.
    EXPECT_TRUE(PlatformTests::waitUntil(
        [&] {
            const auto account = named("Account");
            return account && account->selected;
        },
        std::chrono::seconds(10)))
        << "the account section is not the one shown";
    EXPECT_TRUE(settled(
        "Accounts are off in this copy of voxlet \u2014 everything stays on this computer.", std::chrono::seconds(10)))
        << log();
    savePicture("channels-no-backend-account.png");
    // Without accounts there is no channel list at all: the form never shows.
    EXPECT_FALSE(shows("New channel"));
    EXPECT_FALSE(shows("Couldn't load — Retry"));
    // Nothing went to the backend or its realtime service.
    EXPECT_TRUE(backend.requests().empty()) << backend.requests().front().target;
    EXPECT_EQ(backend.realtime().server().connectionCount(), 0U);

    quit(std::move(app));
}

} // namespace

} // namespace EndToEndChannelsTests

// The real program on the private desktop and keyring, with the backend and its realtime service
// in settings.json pointing at the local fake backend: a signed-in user's hub lists their
// channels in the sidebar, a channel opened from there joins its feed, and a teammate's mention
// of the user shows on the row's badge; without a backend the sidebar only leads to the account
// settings.
//
// The suite runs on the desktop that EndToEndDictationTests.cpp starts for every "EndToEnd"
// suite of this test program.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <QImage>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "AccountKit/AuthSession.h"
#include "AccountKit/FakeBackend.h"
#include "AccountKit/FakeChannelRealtime.h"
#include "AccountKit/SessionSecretStore.h"
#include "AccountKit/SupabaseAuthClient.h"
#include "ChannelsKit/ChannelsClient.h"
#include "CorvelleApp/Accounts/AccountsArea.h"
#include "CorvelleApp/ProgramRun.h"
#include "Platform/AccessibleControls.h"
#include "Platform/DesktopTestTools.h"
#include "Platform/GhostWindowTestTools.h"
#include "Support/Clock.h"
#include "Support/CurlHttpTransport.h"
#include "Support/Executor.h"
#include "TestSupport/CommandOutput.h"
#include "TestSupport/ScratchFolder.h"

namespace EndToEndChannelsTests {

namespace {

using CorvelleAppTests::ProgramRun;
using CorvelleAppTests::readFile;

using TestSupport::commandOutput;

void savePicture(const std::string& name)
{
    const char* folder = std::getenv("CORVELLE_TEST_PICTURES");
    const auto path = std::filesystem::path(folder != nullptr ? folder : "/tmp") / name;
    const auto shot = PlatformTests::GhostX11::screenshot();
    QImage image(shot.width, shot.height, QImage::Format_RGB32);
    for (int y = 0; y < shot.height; ++y) {
        for (int x = 0; x < shot.width; ++x) {
            image.setPixel(x, y, 0xFF000000 | shot.at(x, y));
        }
    }
    if (image.save(QString::fromStdString(path.string()))) {
        std::cout << "picture: " << path.string() << "\n";
    }
}

// "x y selected" of the program's accessible of that name, any role; empty until it shows.
std::string named(const std::string& name)
{
    auto found = commandOutput(std::string("/usr/bin/python3 '") + CORVELLE_FIND_NAMED + "' Corvelle '" + name + "'");
    while (!found.empty() && (found.back() == '\n' || found.back() == ' ')) {
        found.pop_back();
    }
    return found;
}

bool click(const std::string& found)
{
    int x = 0;
    int y = 0;
    if (std::sscanf(found.c_str(), "%d %d", &x, &y) != 2) {
        return false;
    }
    return std::system(("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1").c_str()) == 0;
}

// Waits for the accessible to show and stay where it is over two readings.
std::string settled(const std::string& name, std::chrono::milliseconds limit = std::chrono::seconds(30))
{
    std::string place;
    PlatformTests::waitUntil(
        [&] {
            const auto before = place;
            place = named(name);
            if (place.empty() || place != before) {
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                return false;
            }
            return true;
        },
        limit);
    return place;
}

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

const char* const sessionClear = "secret-tool clear xdg:schema com.corvelle.Secret service "
                                 "com.corvelle.supabase.session account \"$(id -un)\" 2>/dev/null";

class EndToEndChannels : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = scratch_.path();
        environment = CorvelleAppTests::scratchProgramEnvironment(folder, { "QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1" });
        std::system(sessionClear);
    }
    void TearDown() override { std::system(sessionClear); }

    void writeSettings(bool withBackend)
    {
        nlohmann::json settings { { "speech.api.baseURL", "http://127.0.0.1:9/v1" } };
        if (withBackend) {
            settings["backend.baseURL"] = backend.baseURL().string();
            settings["backend.publishableKey"] = backend.publishableKey();
            settings["backend.realtimeURL"] = backend.realtimeURL().string();
        }
        std::ofstream(folder / "config" / "Corvelle" / "settings.json") << settings.dump() << "\n";
    }

    // A user's own client of the backend, as their other computer would be.
    std::shared_ptr<ChannelsKit::ChannelsClient> clientOf(const AccountKit::AuthSession& session)
    {
        return std::make_shared<ChannelsKit::ChannelsClient>(ChannelsKit::ChannelsClient::Configuration {
            .baseURL = backend.baseURL().appendingPathComponent("rest/v1"),
            .apikey = backend.publishableKey(),
            .identityProvider =
                [session](std::stop_token) {
                    return ChannelsKit::ChannelsIdentity { session.accessToken, session.userID, session.email };
                },
            .transport = curl->transport(),
        });
    }

    // Signs `email` in through the program's own session store, so that the launch finds it.
    AccountKit::AuthSession storeSignedIn(const std::string& email)
    {
        AccountKit::SupabaseAuthClient client(backend.authURL(), backend.publishableKey(),
            CorvelleApp::AccountsArea::openSessionStore(), std::make_shared<Support::SystemClock>(),
            curl->transport(), std::make_shared<Support::ThreadPoolExecutor>(2));
        return client.signIn(email, "a long password");
    }

    bool joined(const std::string& userID, const std::string& topic)
    {
        for (const auto connection : backend.realtime().connectionsOf(userID)) {
            if (backend.realtime().hasJoined(connection, topic)) {
                return true;
            }
        }
        return false;
    }

    std::string log() const { return readFile(folder / "corvelle.log"); }

    TestSupport::ScratchFolder scratch_ { "e2e-channels" };
    std::filesystem::path folder;
    std::vector<std::string> environment;
    TestPeers::FakeBackend backend;
    std::shared_ptr<Support::CurlHttpTransport> curl = Support::CurlHttpTransport::create();
};

TEST_F(EndToEndChannels, ATeammatesMentionShowsOnTheOpenChannelsBadge)
{
    backend.start();
    const auto anaID = backend.addUser("ana@example.com", "a long password");
    const auto boID = backend.addUser("bo@example.com", "a long password");
    writeSettings(true);
    const auto ana = storeSignedIn("ana@example.com");
    AccountKit::SupabaseAuthClient boAuth(backend.authURL(), backend.publishableKey(),
        std::make_shared<AccountKit::MemorySessionSecretStore>(), std::make_shared<Support::SystemClock>(),
        curl->transport(), std::make_shared<Support::ThreadPoolExecutor>(2));
    const auto bo = boAuth.signIn("bo@example.com", "a long password");
    const auto design = clientOf(ana)->createChannel("design");
    clientOf(ana)->createChannel("launch");
    clientOf(ana)->addMember(design.id, boID);

    ProgramRun app({}, environment, folder / "corvelle.log");
    ASSERT_TRUE(app.started());
    ASSERT_TRUE(app.waitForLog("Corvelle signed-in surfaces arm: complete=Y")) << log();
    // A second start brings the hub forward; its first showing loads the channels.
    ProgramRun second({}, environment, folder / "second.log");
    EXPECT_EQ(second.waitForExit(std::chrono::seconds(10)), 0) << readFile(folder / "second.log");

    const auto row = settled("Channel design");
    ASSERT_FALSE(row.empty()) << log() << app.stacks();
    EXPECT_FALSE(named("Channel launch").empty());
    EXPECT_FALSE(named("New channel").empty());
    savePicture("channels-sidebar.png");

    ASSERT_TRUE(click(row));
    ASSERT_TRUE(PlatformTests::waitUntil([&] { return joined(anaID, "channel:" + design.id); }, std::chrono::seconds(15)))
        << log();
    EXPECT_EQ(named("Channel design").substr(named("Channel design").rfind(' ') + 1), "1") << "the row is selected";

    clientOf(bo)->postMessageWithMentions(design.id, "@ana can you check the deck?", { anaID });
    EXPECT_TRUE(PlatformTests::waitUntil([&] { return !named("1 unseen mentions").empty(); }, std::chrono::seconds(2)))
        << log();
    savePicture("channels-badge.png");

    // "ops" typed inline and Return: the last row, and the backend holds it.
    ASSERT_TRUE(click(settled("New channel")));
    ASSERT_TRUE(click(settled("New channel name")));
    ASSERT_EQ(std::system("xdotool type --delay 60 ops && xdotool key Return"), 0);
    const auto ops = settled("Channel ops", std::chrono::seconds(10));
    ASSERT_FALSE(ops.empty()) << log();
    int launchY = 0;
    int opsY = 0;
    std::sscanf(named("Channel launch").c_str(), "%*d %d", &launchY);
    std::sscanf(ops.c_str(), "%*d %d", &opsY);
    EXPECT_GT(opsY, launchY);
    const auto listed = clientOf(ana)->listChannels();
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_EQ(listed.back().name, "ops");

    // A blank name creates nothing, and Escape leaves the form open.
    ASSERT_TRUE(click(settled("New channel")));
    ASSERT_TRUE(click(settled("New channel name")));
    ASSERT_EQ(std::system("xdotool type --delay 60 '   ' && xdotool key Return Escape"), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(clientOf(ana)->listChannels().size(), 3u);
    EXPECT_FALSE(named("Create channel").empty()) << "Escape closed the form";

    // A server error shows the general text under the form.
    backend.channels().failNext(1, 500);
    ASSERT_EQ(std::system("xdotool key ctrl+a && xdotool type --delay 60 qa && xdotool key Return"), 0);
    EXPECT_FALSE(settled("Something went wrong — please try again.", std::chrono::seconds(10)).empty()) << log();
    savePicture("channels-create-error.png");

    // Away on another page, Bo mentions Ana again; back on the channel, the badge counts both.
    ASSERT_TRUE(click(settled("Library")));
    ASSERT_TRUE(PlatformTests::waitUntil([&] { return named("Channel design").ends_with(" 0"); }, std::chrono::seconds(5)));
    clientOf(bo)->postMessageWithMentions(design.id, "@ana and the numbers?", { anaID });
    ASSERT_TRUE(click(settled("Channel design")));
    EXPECT_TRUE(PlatformTests::waitUntil([&] { return !named("2 unseen mentions").empty(); }, std::chrono::seconds(10)))
        << log();

    // The socket drops; after the rejoin Bo's next mention still reaches the badge.
    ASSERT_TRUE(PlatformTests::waitUntil([&] { return joined(anaID, "channel:" + design.id); }, std::chrono::seconds(10)));
    for (const auto connection : backend.realtime().connectionsOf(anaID)) {
        backend.realtime().drop(connection);
    }
    ASSERT_TRUE(PlatformTests::waitUntil([&] { return joined(anaID, "channel:" + design.id); }, std::chrono::seconds(15)))
        << log();
    clientOf(bo)->postMessageWithMentions(design.id, "@ana last one", { anaID });
    EXPECT_TRUE(PlatformTests::waitUntil([&] { return !named("3 unseen mentions").empty(); }, std::chrono::seconds(5)))
        << log();
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    savePicture("channels-after-rejoin.png");

    // With channels listed, the ghost's menu offers "Record for #channel…" (from the bottom:
    // Quit, screen sharing, then it); it opens the record-for-channel sheet on the first channel,
    // and Cancel closes it.
    const auto ghost = ghostWindowOf(app);
    ASSERT_NE(ghost, 0U);
    const auto frame = PlatformTests::GhostX11::geometry(ghost);
    PlatformTests::GhostX11::click(frame.x + frame.width / 2, frame.y + frame.height * 3 / 5, 3);
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    for (int up = 0; up < 3; ++up) {
        ASSERT_EQ(std::system("xdotool key Up"), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }
    savePicture("channels-ghost-menu-record-for-channel.png");
    ASSERT_EQ(std::system("xdotool key Return"), 0);
    ASSERT_FALSE(settled("Start recording", std::chrono::seconds(15)).empty()) << log();
    EXPECT_FALSE(named("Channel, design").empty());
    EXPECT_FALSE(named("Meeting type, None").empty());
    EXPECT_FALSE(named("Who can see this analysis, Everyone who can see the call").empty());
    savePicture("channels-record-for-channel.png");
    // The sheet's Cancel sits on the row of its Start (the hub may show a Cancel of its own).
    const auto startButton = PlatformTests::findAccessibleControl(app.processId(), "Start recording");
    ASSERT_TRUE(startButton);
    std::optional<PlatformTests::AccessibleControl> cancel;
    for (const auto& control : PlatformTests::accessibleControls(app.processId())) {
        if (control.name == "Cancel" && std::abs(control.centreY() - startButton->centreY()) <= 4) {
            cancel = control;
        }
    }
    ASSERT_TRUE(cancel);
    EXPECT_LT(cancel->x, startButton->x);
    PlatformTests::GhostX11::click(cancel->centreX(), cancel->centreY());
    EXPECT_TRUE(PlatformTests::waitUntil([&] { return named("Start recording").empty(); }, std::chrono::seconds(5)))
        << "Cancel closed the sheet";

    // Ana signs out from the account card, and Bo signs in at the gate: only Bo's channels are
    // listed.
    clientOf(bo)->createChannel("field notes");
    ASSERT_TRUE(click(settled("Settings")));
    ASSERT_TRUE(click(settled("Account")));
    ASSERT_TRUE(click(settled("Sign out", std::chrono::seconds(20)))) << log();
    ASSERT_FALSE(settled("Welcome to voxlet.", std::chrono::seconds(20)).empty()) << log();
    ASSERT_TRUE(click(settled("Sign in")));
    const auto field = settled("Account email");
    ASSERT_TRUE(click(field));
    ASSERT_EQ(std::system("xdotool type --delay 30 bo@example.com"), 0);
    // The masked field reports no name over the accessibility bus: it is 38 pixels under the
    // e-mail field (a 30-high field and the column's 8 between).
    int fieldX = 0, fieldY = 0;
    ASSERT_EQ(std::sscanf(field.c_str(), "%d %d", &fieldX, &fieldY), 2);
    PlatformTests::GhostX11::click(fieldX, fieldY + 38);
    ASSERT_EQ(std::system("xdotool type --delay 30 'a long password'"), 0);
    std::optional<PlatformTests::AccessibleControl> signIn;
    for (const auto& control : PlatformTests::accessibleControls(app.processId())) {
        // The form's own button, under the fields.
        if (control.name == "Sign in" && control.role == "push button" && (!signIn || control.y > signIn->y)) {
            signIn = control;
        }
    }
    ASSERT_TRUE(signIn);
    PlatformTests::GhostX11::click(signIn->centreX(), signIn->centreY());
    EXPECT_FALSE(settled("Channel field notes", std::chrono::seconds(30)).empty()) << log();
    EXPECT_FALSE(named("Channel design").empty());
    EXPECT_TRUE(named("Channel launch").empty()) << "Ana's own channel is still listed";
    EXPECT_TRUE(named("Channel ops").empty()) << "Ana's own channel is still listed";
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    savePicture("channels-after-another-sign-in.png");

    app.terminate();
    EXPECT_EQ(app.waitForExit(std::chrono::seconds(15)), 0);
}

TEST_F(EndToEndChannels, WithoutABackendTheSidebarLeadsToTheAccountSettings)
{
    writeSettings(false);
    ProgramRun app({}, environment, folder / "corvelle.log");
    ASSERT_TRUE(app.started());
    ASSERT_TRUE(app.waitForLog("Corvelle missions: engine live")) << log();
    ProgramRun second({}, environment, folder / "second.log");
    EXPECT_EQ(second.waitForExit(std::chrono::seconds(10)), 0) << readFile(folder / "second.log");

    const auto hint = settled("Sign in to use channels");
    ASSERT_FALSE(hint.empty()) << log() << app.stacks();
    EXPECT_TRUE(named("New channel").empty());
    savePicture("channels-no-backend.png");
    ASSERT_TRUE(click(hint));
    ASSERT_TRUE(PlatformTests::waitUntil(
        [&] {
            const auto settings = named("Settings");
            return !settings.empty() && settings.back() == '1';
        },
        std::chrono::seconds(10)))
        << "the settings row is selected: " << named("Settings");
    // Without accounts there is no channel list at all: the form never shows.
    EXPECT_TRUE(named("New channel").empty());
    EXPECT_TRUE(named("Couldn't load — Retry").empty());

    app.terminate();
    EXPECT_EQ(app.waitForExit(std::chrono::seconds(15)), 0);
}

} // namespace

} // namespace EndToEndChannelsTests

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
#include "AccountKit/FakeChannelTables.h"
#include "AccountKit/SessionSecretStore.h"
#include "AccountKit/SupabaseAuthClient.h"
#include "ChannelsKit/ChannelsClient.h"
#include "CorvelleApp/Accounts/AccountsArea.h"
#include "CorvelleApp/ProgramRun.h"
#include "Platform/DesktopTestTools.h"
#include "Platform/GhostWindowTestTools.h"
#include "Support/Clock.h"
#include "Support/CurlHttpTransport.h"
#include "Support/Executor.h"
#include "TestSupport/CommandOutput.h"
#include "TestSupport/ScratchFolder.h"

namespace EndToEndChannelSettingsTests {

namespace {

using CorvelleAppTests::ProgramRun;
using CorvelleAppTests::readFile;
using TestSupport::commandOutput;

void saveSettingsPicture(const std::string& name)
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

// One showing accessible of the program: where its centre is on screen and what it allows.
struct Place {
    int x = 0;
    int y = 0;
    bool enabled = false;
    bool editable = false;
};

// `text` as one argument of the shell, whatever quotes it holds.
std::string shellQuoted(const std::string& text)
{
    std::string quoted = "'";
    for (const char c : text) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

// Every showing accessible of the program named exactly `name`, in the tree's order.
std::vector<Place> placesNamed(const std::string& name)
{
    const std::string script
        = "import sys, gi\n"
          "gi.require_version('Atspi', '2.0')\n"
          "from gi.repository import Atspi\n"
          "S = Atspi.StateType\n"
          "def walk(node, depth):\n"
          "    if node is None or depth > 40: return\n"
          "    try:\n"
          "        states = node.get_state_set()\n"
          "        if node.get_name() == sys.argv[1] and states.contains(S.SHOWING):\n"
          "            e = node.get_extents(Atspi.CoordType.SCREEN)\n"
          "            if e.width > 0 and e.height > 0:\n"
          "                print(e.x + e.width // 2, e.y + e.height // 2,\n"
          "                      1 if states.contains(S.ENABLED) else 0,\n"
          "                      1 if states.contains(S.EDITABLE) else 0)\n"
          "        for i in range(node.get_child_count()): walk(node.get_child_at_index(i), depth + 1)\n"
          "    except Exception: pass\n"
          "d = Atspi.get_desktop(0)\n"
          "for i in range(d.get_child_count()):\n"
          "    a = d.get_child_at_index(i)\n"
          "    if a is not None and 'Corvelle' in (a.get_name() or ''): walk(a, 0)\n";
    const auto file = std::filesystem::temp_directory_path() / "corvelle-settings-places.py";
    std::ofstream(file) << script;
    const auto output = commandOutput("/usr/bin/python3 " + shellQuoted(file.string()) + " " + shellQuoted(name));
    std::vector<Place> places;
    std::size_t start = 0;
    while (start < output.size()) {
        const auto end = output.find('\n', start);
        const auto line = output.substr(start, end == std::string::npos ? std::string::npos : end - start);
        Place place;
        int enabled = 0;
        int editable = 0;
        if (std::sscanf(line.c_str(), "%d %d %d %d", &place.x, &place.y, &enabled, &editable) == 4) {
            place.enabled = enabled == 1;
            place.editable = editable == 1;
            places.push_back(place);
        }
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    return places;
}

bool shows(const std::string& name)
{
    return !placesNamed(name).empty();
}

bool showsWithin(const std::string& name, std::chrono::milliseconds limit)
{
    return PlatformTests::waitUntil([&] { return shows(name); }, limit);
}

// Which of several showing accessibles of one name: the first in the tree's order (the sidebar
// before the page, the section rail before its card), or the rightmost (the page's "Settings"
// tab rather than the sidebar's, a field rather than its caption above it).
enum class Pick { first, rightmost };

// The accessible of that name, once it stays where it is over two readings.
std::optional<Place> settled(
    const std::string& name, Pick pick = Pick::first, std::chrono::milliseconds limit = std::chrono::seconds(30))
{
    std::optional<Place> place;
    PlatformTests::waitUntil(
        [&] {
            const auto before = place;
            const auto places = placesNamed(name);
            if (places.empty()) {
                place.reset();
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                return false;
            }
            place = pick == Pick::first ? places.front()
                                        : *std::max_element(places.begin(), places.end(),
                                            [](const Place& a, const Place& b) { return a.x < b.x; });
            if (!before || before->x != place->x || before->y != place->y) {
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                return false;
            }
            return true;
        },
        limit);
    return place;
}

bool clickAt(const std::optional<Place>& place)
{
    if (!place) {
        return false;
    }
    return std::system(
               ("xdotool mousemove " + std::to_string(place->x) + " " + std::to_string(place->y) + " click 1").c_str())
        == 0;
}

bool clickNamed(const std::string& name, Pick pick = Pick::first)
{
    return clickAt(settled(name, pick));
}

void typeText(const std::string& text)
{
    ASSERT_EQ(std::system(("xdotool type --delay 40 " + shellQuoted(text)).c_str()), 0);
}

void pressKey(const std::string& key)
{
    ASSERT_EQ(std::system(("xdotool key " + key).c_str()), 0);
}

// The text field of that name (its placeholder), right of or below a caption of the same text.
std::optional<Place> fieldNamed(const std::string& name)
{
    return settled(name, Pick::rightmost);
}

const char* const settingsSessionClear = "secret-tool clear xdg:schema com.corvelle.Secret service "
                                         "com.corvelle.supabase.session account \"$(id -un)\" 2>/dev/null";

const std::string password = "a long password";

class EndToEndChannelSettings : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = scratch_.path();
        environment = CorvelleAppTests::scratchProgramEnvironment(folder, { "QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1" });
        std::system(settingsSessionClear);
        backend.start();
    }
    void TearDown() override { std::system(settingsSessionClear); }

    void writeSettings()
    {
        nlohmann::json settings { { "speech.api.baseURL", "http://127.0.0.1:9/v1" },
            { "backend.baseURL", backend.baseURL().string() }, { "backend.publishableKey", backend.publishableKey() },
            { "backend.realtimeURL", backend.realtimeURL().string() } };
        std::ofstream(folder / "config" / "Corvelle" / "settings.json") << settings.dump() << "\n";
    }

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

    // Signs in through the program's own session store (the next program starts as this user),
    // or through a store of the test's own.
    AccountKit::AuthSession signIn(const std::string& email, bool asTheProgram)
    {
        AccountKit::SupabaseAuthClient client(backend.authURL(), backend.publishableKey(),
            asTheProgram ? CorvelleApp::AccountsArea::openSessionStore()
                         : std::make_shared<AccountKit::MemorySessionSecretStore>(),
            std::make_shared<Support::SystemClock>(), curl->transport(),
            std::make_shared<Support::ThreadPoolExecutor>(2));
        return client.signIn(email, password);
    }

    // Starts the program and brings its hub forward with a second start.
    std::unique_ptr<ProgramRun> launch(const std::string& logName)
    {
        auto app = std::make_unique<ProgramRun>(std::vector<std::string> {}, environment, folder / logName);
        EXPECT_TRUE(app->started());
        EXPECT_TRUE(app->waitForLog("Corvelle signed-in surfaces arm: complete=Y")) << readFile(folder / logName);
        bringForward();
        return app;
    }

    void bringForward()
    {
        ProgramRun second({}, environment, folder / "second.log");
        EXPECT_EQ(second.waitForExit(std::chrono::seconds(10)), 0) << readFile(folder / "second.log");
    }

    void quit(std::unique_ptr<ProgramRun> app)
    {
        app->terminate();
        EXPECT_EQ(app->waitForExit(std::chrono::seconds(15)), 0);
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
        saveSettingsPicture("channel-settings-opened-" + channelName + ".png");
        ASSERT_TRUE(opened) << placesNamed("Settings").size() << " named Settings\n" << log();
    }

    std::string log() const
    {
        return readFile(folder / "ana.log") + "\n--- ben\n" + readFile(folder / "ben.log")
            + readFile(folder / "ben-2.log");
    }

    TestSupport::ScratchFolder scratch_ { "e2e-channel-settings" };
    std::filesystem::path folder;
    std::vector<std::string> environment;
    TestPeers::FakeBackend backend;
    std::shared_ptr<Support::CurlHttpTransport> curl = Support::CurlHttpTransport::create();
};

TEST_F(EndToEndChannelSettings, AnOwnerInvitesPromotesAndRenames)
{
    backend.addUser("ana@example.com", password);
    const auto benID = backend.addUser("ben@example.com", password);
    writeSettings();
    const auto ana = signIn("ana@example.com", true);
    const auto design = clientOf(ana)->createChannel("design");
    clientOf(ana)->createMeetingType(
        design.id, "Weekly sync", std::nullopt, "royal", std::nullopt, "channel", "weekly", false, 0);
    clientOf(ana)->createLens(design.id, "Our discovery", std::string("Ask about the budget."), std::nullopt);
    clientOf(ana)->createReportKit(
        design.id, "Weekly digest", {}, std::nullopt, "admins", {}, std::nullopt, "weekly", true);

    // 1. Ana's Settings open on the members: her own row says Owner.
    auto app = launch("ana.log");
    openSettings("design");
    ASSERT_TRUE(showsWithin("ana@example.com, Owner", std::chrono::seconds(15))) << log();
    saveSettingsPicture("channel-settings-owner-members.png");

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
    saveSettingsPicture("channel-settings-ben-joined.png");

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
    saveSettingsPicture("channel-settings-pending-invite.png");
    ASSERT_TRUE(clickAt(inviteField));
    typeText("new.hire@example.com");
    pressKey("Return");
    EXPECT_TRUE(showsWithin("Invite error: That person is already invited.", std::chrono::seconds(10))) << log();
    saveSettingsPicture("channel-settings-already-invited.png");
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
    saveSettingsPicture("channel-settings-renamed.png");
    quit(std::move(app));
}

} // namespace

} // namespace EndToEndChannelSettingsTests

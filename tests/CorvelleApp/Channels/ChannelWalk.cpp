#include "CorvelleApp/Channels/ChannelWalk.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <set>
#include <thread>

#include "AccountKit/FakeChannelRealtime.h"
#include "AccountKit/SessionSecretStore.h"
#include "AccountKit/SupabaseAuthClient.h"
#include "CorvelleApp/Accounts/AccountsArea.h"
#include "CorvelleApp/ScreenPictures.h"
#include "Platform/DesktopTestTools.h"
#include "Support/Clock.h"
#include "Support/Executor.h"

namespace ChannelWalks {

namespace {

using CorvelleAppTests::ProgramRun;
using CorvelleAppTests::readFile;

// The program's accessible application: its name holds this.
const std::string programName = "Corvelle";

const char* const sessionClear = "secret-tool clear xdg:schema com.corvelle.Secret service "
                                 "com.corvelle.supabase.session account \"$(id -un)\" 2>/dev/null";

Place placeOf(const PlatformTests::AccessibleControl& control)
{
    return { .x = control.centreX(),
        .y = control.centreY(),
        .selected = control.selected,
        .enabled = control.enabled,
        .editable = control.editable,
        .checked = control.checked,
        .focused = control.focused };
}

PlatformTests::AccessibleTree controlsNamed(const std::string& name)
{
    return PlatformTests::AccessibleTree(programName, [&](const std::string& shown) { return shown == name; });
}

} // namespace

std::vector<Place> placesNamed(const std::string& name)
{
    std::vector<Place> places;
    const auto shown = controlsNamed(name);
    for (const auto& control : shown.controls()) {
        places.push_back(placeOf(control));
    }
    return places;
}

std::optional<Place> named(const std::string& name)
{
    const auto control = PlatformTests::firstShownControl(programName, name);
    return control ? std::optional(placeOf(*control)) : std::nullopt;
}

bool shows(const std::string& name)
{
    return named(name).has_value();
}

bool showsWithin(const std::string& name, std::chrono::milliseconds limit)
{
    return PlatformTests::waitUntil([&] { return shows(name); }, limit);
}

bool goneWithin(const std::string& name, std::chrono::milliseconds limit)
{
    return PlatformTests::waitUntil([&] { return !shows(name); }, limit);
}

std::optional<Place> editableNamed(const std::string& name)
{
    for (const auto& place : placesNamed(name)) {
        if (place.editable) {
            return place;
        }
    }
    return std::nullopt;
}

PlatformTests::AccessibleTree shownControls(const std::set<std::string>& names)
{
    return PlatformTests::AccessibleTree(programName, [&](const std::string& name) { return names.contains(name); });
}

std::vector<std::string> namesStartingWith(const std::string& prefix)
{
    return PlatformTests::AccessibleTree(programName, [&](const std::string& name) {
        return name.starts_with(prefix);
    }).namesStartingWith(prefix);
}

std::vector<std::string> namesHolding(const std::string& part)
{
    return PlatformTests::AccessibleTree(programName, [&](const std::string& name) {
        return name.find(part) != std::string::npos;
    }).namesHolding(part);
}

std::string firstNameWithin(const std::string& prefix, std::chrono::milliseconds limit)
{
    std::string found;
    PlatformTests::waitUntil(
        [&] {
            const auto names = namesStartingWith(prefix);
            found = names.empty() ? std::string() : names.front();
            return !found.empty();
        },
        limit);
    return found;
}

std::string fieldText(const std::string& name)
{
    return PlatformTests::accessibleText(programName, name).value_or("");
}

std::optional<Place> settled(const std::string& name, Pick pick, std::chrono::milliseconds limit)
{
    std::optional<Place> place;
    PlatformTests::waitUntil(
        [&] {
            const auto before = place;
            if (pick == Pick::first) {
                place = named(name);
            } else {
                const auto places = placesNamed(name);
                const auto further
                    = [pick](const Place& a, const Place& b) { return pick == Pick::lowest ? a.y < b.y : a.x < b.x; };
                place = places.empty() ? std::nullopt
                                       : std::optional(*std::max_element(places.begin(), places.end(), further));
            }
            if (!place) {
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                return false;
            }
            if (!before || before->x != place->x || before->y != place->y) {
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                return false;
            }
            return true;
        },
        limit);
    return place;
}

std::optional<Place> settled(const std::string& name, std::chrono::milliseconds limit)
{
    return settled(name, Pick::first, limit);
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

bool clickNamed(const std::string& name, Pick pick)
{
    return clickAt(settled(name, pick));
}

std::optional<Place> fieldNamed(const std::string& name)
{
    return settled(name, Pick::rightmost);
}

void typeText(const std::string& text)
{
    ASSERT_EQ(std::system(("xdotool type --delay 40 " + shellQuoted(text)).c_str()), 0);
}

void pressKey(const std::string& keys)
{
    ASSERT_EQ(std::system(("xdotool key " + keys).c_str()), 0);
}

std::string shellQuoted(const std::string& text)
{
    std::string quoted = "'";
    for (const char c : text) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

void savePicture(const std::string& name)
{
    CorvelleAppTests::savePicture(CorvelleAppTests::picturesIn("/tmp") / name);
}

const std::string ChannelWalk::password = "a long password";

ChannelWalk::ChannelWalk(const std::string& scratchName)
    : scratch_(scratchName)
{
}

void ChannelWalk::SetUp()
{
    folder = scratch_.path();
    environment = CorvelleAppTests::scratchProgramEnvironment(folder, { "QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1" });
    std::system(sessionClear);
    beforeBackendStarts();
    backend.start();
}

void ChannelWalk::TearDown()
{
    // Before what a walk adds behind the backend (the speech service of its functions) goes.
    backend.stop();
    std::system(sessionClear);
}

void ChannelWalk::writeSettings(const nlohmann::json& more, bool withBackend)
{
    nlohmann::json settings { { "speech.api.baseURL", "http://127.0.0.1:9/v1" } };
    if (withBackend) {
        settings["backend.baseURL"] = backend.baseURL().string();
        settings["backend.publishableKey"] = backend.publishableKey();
        settings["backend.realtimeURL"] = backend.realtimeURL().string();
    }
    settings.update(more);
    std::ofstream(folder / "config" / "Corvelle" / "settings.json") << settings.dump() << "\n";
}

std::shared_ptr<ChannelsKit::ChannelsClient> ChannelWalk::clientOf(const AccountKit::AuthSession& session)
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

AccountKit::AuthSession ChannelWalk::signIn(const std::string& email, As as)
{
    AccountKit::SupabaseAuthClient client(backend.authURL(), backend.publishableKey(),
        as == As::theProgram ? CorvelleApp::AccountsArea::openSessionStore()
                             : std::make_shared<AccountKit::MemorySessionSecretStore>(),
        std::make_shared<Support::SystemClock>(), curl->transport(), std::make_shared<Support::ThreadPoolExecutor>(2));
    return client.signIn(email, password);
}

std::unique_ptr<ProgramRun> ChannelWalk::startProgram(const std::string& logName, const std::string& ready)
{
    logs.push_back(logName);
    auto app = std::make_unique<ProgramRun>(std::vector<std::string> {}, environment, folder / logName);
    if (!app->started()) {
        ADD_FAILURE() << "the program did not start";
        return nullptr;
    }
    if (!app->waitForLog(ready)) {
        ADD_FAILURE() << "the program's log never said \"" << ready << "\"";
        return nullptr;
    }
    bringForward();
    return app;
}

void ChannelWalk::bringForward()
{
    ProgramRun second({}, environment, folder / "second.log");
    EXPECT_EQ(second.waitForExit(std::chrono::seconds(10)), 0) << readFile(folder / "second.log");
}

void ChannelWalk::quit(std::unique_ptr<ProgramRun> app)
{
    app->terminate();
    EXPECT_EQ(app->waitForExit(std::chrono::seconds(15)), 0);
}

bool ChannelWalk::joined(const std::string& userID, const std::string& topic)
{
    for (const auto connection : backend.realtime().connectionsOf(userID)) {
        if (backend.realtime().hasJoined(connection, topic)) {
            return true;
        }
    }
    return false;
}

std::string ChannelWalk::log() const
{
    std::string all;
    for (const auto& name : logs) {
        all += "--- " + name + "\n" + readFile(folder / name) + "\n";
    }
    return all;
}

} // namespace ChannelWalks

// The application's controller in this process on the private desktop, on the fakes the self-check
// drives ("--mock": the mock transport, no key read) with the session in memory and the panels
// in memory: the launch's lines come in the launch's order, and quit flushes and lets the areas go
// in the reverse of the order they were made in.
#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AccountKit/SessionSecretStore.h"
#include "CorvelleApp/AppController.h"
#include "Platform/QtGhostDesktop.h"
#include "Support/Log.h"
#include "Support/UserDefaults.h"
#include "TestApplication.h"
#include "TestSupport/ScratchFolder.h"

namespace {

using CorvelleAppTests::TestApplication;

// Where each line holding one of `fragments` first comes in `lines`; -1 for one missing.
std::vector<long> firstPlaces(const std::vector<std::string>& lines, const std::vector<std::string>& fragments)
{
    std::vector<long> places;
    for (const auto& fragment : fragments) {
        const auto found = std::find_if(lines.begin(), lines.end(),
            [&](const std::string& line) { return line.find(fragment) != std::string::npos; });
        places.push_back(found == lines.end() ? -1 : static_cast<long>(found - lines.begin()));
    }
    return places;
}

} // namespace

TEST(EndToEndAppControllerLaunch, LogsTheLaunchInItsOrderAndQuitLetsTheAreasGoInReverse)
{
    TestApplication application("xcb");
    TestSupport::ScratchFolder folder("launch");
    std::filesystem::create_directories(folder.path() / "config");
    Support::Log::Capture log;

    std::vector<std::string> made;
    std::vector<std::string> released;
    bool quitAsked = false;
    char program[] = "corvelle";
    char mock[] = "--mock";
    char* argv[] = { program, mock, nullptr };
    CorvelleApp::AppController::Environment environment;
    environment.arguments = CorvelleApp::LaunchArguments::from(2, argv);
    environment.defaults = std::make_shared<Support::UserDefaults>(folder.path() / "config" / "settings.json");
    environment.dataHome = folder.path();
    environment.variable = [](const std::string&) -> std::optional<std::string> { return std::nullopt; };
    environment.quitEventLoop = [&] { quitAsked = true; };
    const auto ghostDesktop = std::make_shared<Platform::QtGhostDesktop>();
    environment.ghostDesktop = [ghostDesktop](std::shared_ptr<Support::MainQueue> mainQueue) {
        return ghostDesktop->desktop(std::move(mainQueue));
    };
    environment.panelWindowSystem = [] { return std::optional<CorvelleUI::PanelWindowSystem>(); };
    environment.sessionStore = std::make_shared<AccountKit::MemorySessionSecretStore>();
    environment.areaMade = [&](const std::string& area) { made.push_back(area); };
    environment.areaReleased = [&](const std::string& area) { released.push_back(area); };

    auto controller = CorvelleApp::AppController::create(std::move(environment));
    controller->applicationDidFinishLaunching();
    ASSERT_TRUE(TestApplication::pumpUntil([&] { return log.contains("Corvelle signed-in surfaces arm: "); }));
    TestApplication::pump(std::chrono::milliseconds(300));

    // The launch's lines, in the launch's order: the store's missions, the transport, how calls
    // are transcribed, the ghost on screen, the talk key, then the surfaces armed.
    const std::vector<std::string> launch { "Corvelle missions: engine live", "Corvelle transport: mock",
        "Corvelle call STT: mock", "Corvelle ghost: shown", "Corvelle talk key armed",
        "Corvelle signed-in surfaces arm: complete=Y" };
    const auto places = firstPlaces(log.lines(), launch);
    for (std::size_t n = 0; n < launch.size(); ++n) {
        EXPECT_GE(places[n], 0) << "missing: " << launch[n];
        if (n > 0) {
            EXPECT_LT(places[n - 1], places[n]) << launch[n - 1] << " before " << launch[n];
        }
    }

    // The areas, made in the launch's order (no backend, so no accounts, channels or sync); the
    // desktop watchers come on the turn after the talk key is armed.
    EXPECT_EQ(made,
        (std::vector<std::string> { "main menu", "companion", "panels", "library", "overlays", "room",
            "signed-in surfaces", "hub", "google", "settings", "speech", "permissions", "desktop services", "dictation",
            "onboarding", "notepads", "ghost menu", "calls", "assistant", "desktop watchers" }));

    controller->quit();
    ASSERT_TRUE(TestApplication::pumpUntil([&] { return quitAsked; }));
    EXPECT_TRUE(log.contains("Corvelle quit: flushed"));
    EXPECT_TRUE(released.empty()) << "nothing is let go before the controller goes";
    controller.reset();
    ASSERT_FALSE(made.empty());
    EXPECT_EQ(released, std::vector<std::string>(made.rbegin(), made.rend()));
}

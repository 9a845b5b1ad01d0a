// The process entry: the usage or the version, the self-check, or the application with one
// running copy per user.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string_view>
#include <thread>
#include <unistd.h>

#include <QApplication>
#include <QTimer>

#include "CharacterKit/CharacterController.h"
#include "CharacterUI/GhostSymbols.h"
#include "CorvelleApp/AppController.h"
#include "CorvelleApp/EventLoopProbe.h"
#include "CorvelleApp/LaunchArguments.h"
#include "CorvelleApp/PanelWindows.h"
#include "CorvelleApp/QuickDrawing.h"
#include "CorvelleApp/QuickViews.h"
#include "CorvelleApp/SmokeHarness.h"
#include "CorvelleApp/Updates/UpdateInstallLayout.h"
#include "Platform/AtspiAccessibilityTree.h"
#include "Platform/FontConfiguration.h"
#include "Platform/QtGhostDesktop.h"
#include "Platform/RenderCaches.h"
#include "Platform/SignalWatcher.h"
#include "Platform/SingleInstance.h"
#include "Support/Date.h"
#include "Support/Log.h"
#include "Support/UiThread.h"
#include "Support/UserDefaults.h"

#ifdef CORVELLE_TEST_HOOKS
#include <charconv>
#include <chrono>
#include <system_error>

#include "Support/SkippableClock.h"
#endif

namespace {

std::filesystem::path dataHome()
{
    if (const char* value = std::getenv("XDG_DATA_HOME"); value != nullptr && value[0] == '/') {
        return value;
    }
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home != nullptr ? home : "/") / ".local" / "share";
}

std::vector<std::string> instanceRequests(const CorvelleApp::LaunchArguments& arguments)
{
    std::vector<std::string> requests;
    for (const auto& url : arguments.urls) {
        requests.push_back("url " + url);
    }
    if (requests.empty()) {
        requests.push_back("reopen");
    }
    return requests;
}

#ifdef CORVELLE_TEST_HOOKS
// The test build's end-to-end walks move the program's time forward instead of waiting it out:
// "debug skip-clock <seconds>" (with CORVELLE_DEBUG_HOOKS=1) skips the clock the areas read and
// wait on, and fires the main-thread timers the skip made due, as if the time had passed.
void armClockSkips(CorvelleApp::AppController::Environment& environment)
{
    auto clock = std::make_shared<Support::SkippableClock>();
    environment.clock = clock;
    environment.ghostDesktop
        = [made = std::move(environment.ghostDesktop), clock](std::shared_ptr<Support::MainQueue> mainQueue) {
              auto desktop = made(std::move(mainQueue));
              desktop.timers = Support::SkippableMainThreadTimers::create(desktop.timers, clock);
              return desktop;
          };
    environment.buildProbe = [clock](const std::string& probe) {
        static constexpr std::string_view command = "skip-clock ";
        if (!probe.starts_with(command)) {
            return false;
        }
        const auto text = std::string_view(probe).substr(command.size());
        double seconds = -1;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
        if (error != std::errc() || end != text.data() + text.size() || !(seconds >= 0 && seconds <= 86400)) {
            Support::Log::error("Corvelle DEBUG: clock skip refused: not a number of seconds from 0 to 86400");
            return true;
        }
        clock->skip(std::chrono::duration_cast<Support::Clock::Duration>(std::chrono::duration<double>(seconds)));
        Support::Log::info("Corvelle DEBUG: clock skipped seconds={}", seconds);
        return true;
    };
}
#endif

} // namespace

int main(int argc, char** argv)
{
    const auto arguments = CorvelleApp::LaunchArguments::from(argc, argv);
    using Request = CorvelleApp::LaunchArguments::Request;
    switch (arguments.request) {
    case Request::help:
        std::fputs(arguments.usage().c_str(), stdout);
        return 0;
    case Request::version:
        std::fputs(CorvelleApp::LaunchArguments::versionText().c_str(), stdout);
        return 0;
    case Request::usageError:
        std::fputs(arguments.usageErrorText().c_str(), stderr);
        return 2;
    case Request::run:
        break;
    }
    if (arguments.wantsSelfCheck()) {
        return CorvelleApp::runSmokeChecks() ? 0 : 1;
    }

    // Before any thread starts (the environment is read by every thread) and before the
    // toolkit loads its graphics driver: a full disk must never end the program.
    Platform::keepRenderCachesSafe();

    // Before any thread starts, so that every thread inherits the mask. With CV_DEBUG_SIGHUB
    // exactly "1", SIGUSR1 opens the hub (for developers); otherwise it keeps its default action.
    const std::vector<int> quitSignals { SIGTERM, SIGINT };
    const char* hubSignalSetting = std::getenv("CV_DEBUG_SIGHUB");
    const bool hubSignalArmed = hubSignalSetting != nullptr && std::string_view(hubSignalSetting) == "1";
    std::vector<int> blockedSignals = quitSignals;
    if (hubSignalArmed) {
        blockedSignals.push_back(SIGUSR1);
    }
    Platform::SignalWatcher::blockInThisThread(blockedSignals);

    using HandOff = Platform::SingleInstance::HandOff;
    const auto socket = Platform::SingleInstance::defaultSocketPath();
    const auto requests = instanceRequests(arguments);
    if (!Platform::SingleInstance::fitsSocketAddress(socket)) {
        Support::Log::error("Corvelle instance: the instance socket's path is too long for a socket — not starting "
                            "path={} (set XDG_RUNTIME_DIR to a shorter folder)",
            socket.string());
        return 1;
    }
    if (const auto problem = Platform::SingleInstance::prepareFolder(socket)) {
        Support::Log::error("{}", Platform::SingleInstance::unfitFolderMessage(socket, *problem));
        return 1;
    }
    switch (Platform::SingleInstance::handOff(socket, requests)) {
    case HandOff::delivered:
        return 0;
    case HandOff::refused:
        Support::Log::error("Corvelle instance: another program answers on the instance socket — not starting");
        return 1;
    case HandOff::noInstance:
        break;
    }

    // The launch's first read (the speech key) runs while Qt starts.
    auto earlyWork = CorvelleApp::AppController::startEarlyWork(arguments);
    // So does the accessibility thread's start (its bus connection and hooks), which the
    // dictation road would otherwise wait for on the UI thread.
    earlyWork.executor->spawn([](std::stop_token) { Platform::AtspiAccessibilityTree::startThread(); });
    // And so does the time-zone database's first read (a walk over the system's zone files),
    // which the desktop watchers' sleep schedule would otherwise make on the UI thread.
    earlyWork.executor->spawn([](std::stop_token) { Support::Calendar::current(); });
    QApplication application(argc, argv);
    Support::UiThread::adopt();
    QApplication::setApplicationName(QStringLiteral("Corvelle"));
    QApplication::setDesktopFileName(QStringLiteral("corvelle"));
    QApplication::setQuitOnLastWindowClosed(false);
    // Before the first Qt Quick window: on a desktop without a graphics processor the pages are
    // drawn in software, never loading the OpenGL driver.
    CorvelleApp::chooseQuickDrawing();

    std::weak_ptr<CorvelleApp::AppController> weakController;
    auto instance = Platform::SingleInstance::listen(socket, [&weakController](const std::string& request) {
        if (const auto controller = weakController.lock()) {
            controller->handleInstanceRequest(request);
        }
    });
    if (!instance) {
        // Another copy is starting at this very moment: give it a little time to listen.
        for (int attempt = 0; attempt < 20; ++attempt) {
            if (Platform::SingleInstance::handOff(socket, requests) == HandOff::delivered) {
                return 0;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        Support::Log::error("Corvelle instance: cannot claim the instance socket path={}", socket.string());
        return 1;
    }

    // A freshly installed version whose earlier start never completed goes back to the one before.
    if (const auto layout
        = CorvelleApp::UpdateInstallLayout::detect(CorvelleApp::UpdateInstallLayout::runningExecutable(),
            CorvelleApp::UpdateInstallLayout::defaultRoot(dataHome()))) {
        if (const auto previous = layout->recordStart()) {
            instance.reset();
            ::execv(previous->c_str(), argv);
        }
    }

    // Every panel is drawn by the views library, loaded at the first one: a program without it
    // could show nothing but the ghost. (After the start is recorded: a fresh version without it
    // goes back to the one before at its next start.)
    if (!CorvelleApp::hasQuickViews()) {
        return 1;
    }

    CorvelleApp::AppController::Environment environment;
    environment.arguments = arguments;
    environment.early = std::move(earlyWork);
    environment.defaults = std::make_shared<Support::UserDefaults>(Support::UserDefaults::defaultPath());
    environment.dataHome = dataHome();
    environment.variable = [](const std::string& name) -> std::optional<std::string> {
        const char* value = std::getenv(name.c_str());
        return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
    };
    environment.quitEventLoop = [] { QCoreApplication::quit(); };
    // The desktop's font configuration and Qt's font database are read on the executor once the
    // talk key is armed: nothing drawn before needs a font, and they are the largest reads of
    // the launch. On a thread of its own, ended before the application object goes: the font
    // cache Qt keeps for the thread that used a font is freed when that thread ends, which needs
    // the font database still there (a pool thread ends only when the last owner of the pool lets
    // it go, after the application object).
    std::jthread fontWarm;
    environment.launched = [&fontWarm] {
        fontWarm = std::jthread([] {
            Platform::readFontConfiguration();
            CharacterUI::warmInterfaceFont();
        });
    };
    // The ghost's window on this desktop, drawing the frames of the character it is built for.
    const auto ghostDesktop = std::make_shared<Platform::QtGhostDesktop>();
    environment.ghostDesktop = [ghostDesktop](std::shared_ptr<Support::MainQueue> mainQueue) {
        return ghostDesktop->desktop(std::move(mainQueue));
    };
    // The panels beside the ghost: the ghost window's traits and its compositor check.
    environment.panelWindowSystem = [ghostDesktop]() -> std::optional<CorvelleUI::PanelWindowSystem> {
        return CorvelleApp::x11PanelWindowSystem(ghostDesktop->compositor());
    };
#ifdef CORVELLE_TEST_HOOKS
    armClockSkips(environment);
#endif
    auto controller = CorvelleApp::AppController::create(std::move(environment));
    weakController = controller;
    ghostDesktop->follow(controller->character()->framePublisher());

    auto signalWatcher = Platform::SignalWatcher::create(quitSignals, [&controller](int number) {
        Support::Log::info("Corvelle quit: signal={}", number);
        controller->quit();
    });
    std::unique_ptr<Platform::SignalWatcher> hubSignalWatcher;
    if (hubSignalArmed) {
        hubSignalWatcher = Platform::SignalWatcher::create(
            { SIGUSR1 }, [&controller](int) { controller->openHub(CorvelleUI::HubSection::home); });
        if (hubSignalWatcher) {
            Support::Log::info("Corvelle DEBUG: SIGUSR1 hub trigger armed");
        }
    }

    // CORVELLE_EVENT_LOOP_PROBE_MS: a debug line at every turn of a timer of that period, which
    // shows from outside that the UI thread's event loop keeps turning.
    std::unique_ptr<CorvelleApp::EventLoopProbe> eventLoopProbe;
    if (const char* probe = std::getenv("CORVELLE_EVENT_LOOP_PROBE_MS"); probe != nullptr) {
        if (const auto period = CorvelleApp::EventLoopProbe::periodFrom(probe)) {
            eventLoopProbe = std::make_unique<CorvelleApp::EventLoopProbe>(*period);
        }
    }

    QTimer::singleShot(0, [&controller] { controller->applicationDidFinishLaunching(); });
    const int status = QApplication::exec();
    eventLoopProbe.reset();
    if (fontWarm.joinable()) {
        fontWarm.join();
    }
    hubSignalWatcher.reset();
    signalWatcher.reset();
    instance.reset();
    controller.reset();
    // An installed update: the new version takes this process's place (the instance socket is
    // free again, everything has been flushed on the way out).
    if (const auto binary = CorvelleApp::UpdateInstallLayout::pendingRelaunch()) {
        ::execv(binary->c_str(), argv);
        Support::Log::error("Corvelle vantor path=relaunch status=failed");
    }
    return status;
}

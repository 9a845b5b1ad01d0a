#pragma once

// The real program on the private desktop over a scratch data folder whose library the test
// filled beforehand, for the hub's end-to-end walks: it starts the program with the hub's debug
// signal armed, finds the hub's window and its controls through the accessibility tree the way
// assistive technology does, clicks them at their centre and saves screenshots under
// CORVELLE_TEST_PICTURES. Each page's walk adds its cases on top of it.
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QImage>

#include <gtest/gtest.h>

#include "AppCore/Recording.h"
#include "CorvelleApp/Hub/QtHubWindow.h"
#include "CorvelleApp/ProgramRun.h"
#include "Platform/AccessibleControls.h"
#include "Platform/DesktopTestTools.h"
#include "Platform/GhostWindowTestTools.h"
#include "CorvelleApp/ScreenPictures.h"
#include "Store/SQLiteStore.h"
#include "Support/Date.h"
#include "TestSupport/ScratchFolder.h"

namespace CorvelleAppTests {

class HubProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = scratch_.path();
        environment = scratchProgramEnvironment(folder, { "QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1", "CV_DEBUG_SIGHUB=1" });
        // Nothing listens at the speech service's address: the hub needs none.
        settings = "{\"speech.api.baseURL\": \"http://127.0.0.1:9/v1\"}\n";
    }

    // The library the program opens, filled before it starts: `count` dictations a minute apart,
    // the newest now.
    void fillLibrary(int count, const std::vector<std::string>& flags = {})
    {
        Store::SQLiteStore store(database().string());
        const auto now = Support::Date::now();
        for (int index = 0; index < count; ++index) {
            AppCore::Recording recording;
            recording.id = "seed-" + std::to_string(index);
            recording.kind = AppCore::Recording::Kind::dictation;
            recording.transcript = "seeded words number " + std::to_string(index);
            recording.durationSeconds = 4;
            recording.createdAt = Support::Date::fromSecondsSince1970(now.secondsSince1970() - 60.0 * index);
            recording.updatedAt = recording.createdAt;
            store.saveRecording(recording);
        }
        for (const auto& flag : flags) {
            store.setFlag(flag);
        }
    }

    std::filesystem::path database() const { return folder / "data" / "Corvelle" / "quorrel.sqlite"; }
    std::string log() const { return readFile(folder / "corvelle.log"); }

    std::unique_ptr<ProgramRun> launch(const std::vector<std::string>& arguments = { "--mock" })
    {
        std::ofstream(folder / "config" / "Corvelle" / "settings.json") << settings;
        auto app = std::make_unique<ProgramRun>(arguments, environment, folder / "corvelle.log");
        EXPECT_TRUE(app->started());
        return app;
    }

    // Waits until the hub, closed, has let its window and pages go. The pause before is the
    // program's own time, moved on rather than waited out when the run has CORVELLE_DEBUG_HOOKS=1
    // (waited out otherwise).
    static bool waitForHubLetGo(const ProgramRun& app)
    {
        if (!app.waitForLog("Corvelle hub: closed")) {
            return false;
        }
        app.skipClock(std::chrono::duration<double>(CorvelleApp::QtHubWindow::releaseAfterClosed).count());
        return app.waitForLog("Corvelle hub: closed long enough, its window and pages let go", std::chrono::seconds(30));
    }

    // The program's window that is active now, none when another program's is.
    static std::optional<PlatformTests::GhostX11::Window> activeWindowOf(const ProgramRun& app)
    {
        const auto active = PlatformTests::GhostX11::activeWindow();
        for (const auto window : PlatformTests::GhostX11::windowsOfProcess(app.processId())) {
            if (window == active) {
                return window;
            }
        }
        return std::nullopt;
    }

    // Waits until the control shows with that name (and role) and stands still: the window
    // manager may still be placing the window.
    static std::optional<PlatformTests::AccessibleControl> waitForControl(
        const ProgramRun& app, const std::string& name, const std::optional<std::string>& role = std::nullopt)
    {
        return PlatformTests::waitForSteadyControl(app.processId(), name, role, std::chrono::seconds(30));
    }

    // Whether a control of that name shows now.
    static bool shows(const ProgramRun& app, const std::string& name)
    {
        return PlatformTests::findAccessibleControl(app.processId(), name).has_value();
    }

    static void clickCentre(const PlatformTests::AccessibleControl& control)
    {
        PlatformTests::GhostX11::click(control.centreX(), control.centreY());
    }

    // The whole screen to <CORVELLE_TEST_PICTURES>/<name>.png; the image for pixel checks.
    QImage savePicture(const std::string& name) const
    {
        return CorvelleAppTests::savePicture(CorvelleAppTests::picturesIn(folder) / (name + ".png"));
    }

    TestSupport::ScratchFolder scratch_ { "e2e-hub" };
    std::filesystem::path folder;
    std::vector<std::string> environment;
    std::string settings;
};

} // namespace CorvelleAppTests

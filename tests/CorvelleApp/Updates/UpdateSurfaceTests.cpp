// The update check as a surface of the application: its switch, the pill's model, and the
// desktop services' wiring of both against a local manifest server and a stand-in browser.
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <future>
#include <iterator>
#include <thread>

#include <QVariant>
#include <gtest/gtest.h>

#include "CorvelleApp/Desktop/DesktopServicesArea.h"
#include "CorvelleApp/Accounts/SurfaceSwitch.h"
#include "CorvelleUI/Settings/UpdateAvailableModel.h"
#include "CorvelleApp/Updates/UpdateChecker.h"
#include "Support/Clock.h"
#include "Support/Executor.h"
#include "Support/LocalHttpServer.h"
#include "Support/MainQueue.h"
#include "Support/Sleeper.h"
#include "Support/UserDefaults.h"
#include "TestSupport/ScratchFolder.h"

using namespace CorvelleApp;
using TestPeers::LocalHttpServer;

namespace {

// What the operations of a switch did, in order.
struct Journal {
    void note(const std::string& event)
    {
        std::lock_guard lock(mutex);
        events.push_back(event);
    }
    std::vector<std::string> read()
    {
        std::lock_guard lock(mutex);
        return events;
    }
    std::mutex mutex;
    std::vector<std::string> events;
};

} // namespace

TEST(SurfaceSwitch, RunsStartStopStartInCallOrderEachAfterThePreviousHasFinished)
{
    auto executor = std::make_shared<Support::ThreadPoolExecutor>();
    Journal journal;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<int> starts = 0;
    SurfaceSwitch surface(
        [&] {
            const int number = ++starts;
            journal.note("start " + std::to_string(number));
            // The first start is slow: it waits for the test.
            if (number == 1) {
                released.wait();
            }
            journal.note("started " + std::to_string(number));
        },
        [&] {
            journal.note("stop");
            journal.note("stopped");
        },
        executor);

    EXPECT_TRUE(surface.chain().isDone());
    surface.start();
    surface.stop();
    const auto last = surface.start();
    release.set_value();
    last.wait();
    EXPECT_EQ(journal.read(),
        (std::vector<std::string> { "start 1", "started 1", "stop", "stopped", "start 2", "started 2" }));
}

TEST(UpdateAvailableModel, SetsAndClearsVersionAndAddressTogether)
{
    using CorvelleUI::UpdateAvailableModel;
    UpdateAvailableModel model;
    int changes = 0;
    QObject::connect(&model, &UpdateAvailableModel::changed, [&] { ++changes; });
    const auto publish = [&](const std::optional<AvailableUpdate>& offer) {
        model.publish(offer ? std::optional(offer->version) : std::nullopt, offer ? std::optional(offer->url) : std::nullopt);
    };
    EXPECT_FALSE(model.isAvailable());
    EXPECT_TRUE(model.versionText().isEmpty());
    EXPECT_TRUE(model.downloadAddress().isEmpty());

    const AvailableUpdate update { "1.10.0", *Support::Url::parse("https://corvelle.app/download?v=1.10.0") };
    publish(update);
    EXPECT_EQ(model.property("version").toString(), QStringLiteral("1.10.0"));
    EXPECT_EQ(model.property("downloadURL").toUrl(), QUrl(QStringLiteral("https://corvelle.app/download?v=1.10.0")));
    EXPECT_TRUE(model.property("available").toBool());
    EXPECT_EQ(model.offeredURL(), update.url);
    EXPECT_EQ(changes, 1);

    // The same offer again (every check publishes) is no change for the views.
    publish(update);
    EXPECT_EQ(changes, 1);

    publish(std::nullopt);
    EXPECT_EQ(changes, 2);
    EXPECT_FALSE(model.offeredVersion());
    EXPECT_FALSE(model.offeredURL());
    EXPECT_TRUE(model.property("version").toString().isEmpty());
    EXPECT_FALSE(model.property("downloadURL").toUrl().isValid());

    // A partial offer, an empty version or no address, clears an offered update.
    publish(update);
    EXPECT_EQ(changes, 3);
    model.publish(std::string(), update.url);
    EXPECT_FALSE(model.isAvailable());
    EXPECT_EQ(changes, 4);
    publish(update);
    model.publish(std::string("1.10.0"), std::nullopt);
    EXPECT_FALSE(model.isAvailable());
    EXPECT_FALSE(model.offeredVersion());
    EXPECT_EQ(changes, 6);
}

// The desktop services of a program that is no per-user install (the test binary), reading the
// manifest from a local server, with a stand-in "xdg-open" as the only program on the PATH.
class UpdateSurface : public ::testing::Test {
protected:
    void SetUp() override
    {
        server.on("GET", "/download/version.json", [this](const LocalHttpServer::Request&) {
            if (holding) {
                server.waitUntilReleased();
            }
            return LocalHttpServer::Reply { .status = 200,
                .body = R"({"version":"99.0.0","url":"https://corvelle.app/download"})" };
        });
        server.start();

        std::filesystem::create_directories(scratch / "bin");
        const auto opener = scratch / "bin" / "xdg-open";
        std::ofstream(opener) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << (scratch / "opened.tmp").string()
                              << "' && /bin/mv '" << (scratch / "opened.tmp").string() << "' '"
                              << (scratch / "opened").string() << "'\n";
        std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
        savedPath = std::getenv("PATH") ? std::getenv("PATH") : "";
        ::setenv("PATH", (scratch / "bin").c_str(), 1);

        // A calendar file an earlier run handed over and had no time left to remove.
        std::filesystem::create_directories(scratch / "invites");
        std::filesystem::permissions(scratch / "invites", std::filesystem::perms::owner_all);
        std::ofstream(scratch / "invites" / "invite-earlier.ics") << "BEGIN:VCALENDAR\r\n";
        std::filesystem::last_write_time(scratch / "invites" / "invite-earlier.ics",
            std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));

        defaults = std::make_shared<Support::UserDefaults>(scratch / "defaults.json");
        defaults->set(UpdateChecker::manifestURLSetting, server.url("/download/version.json").string());
        area = std::make_unique<DesktopServicesArea>(DesktopServicesArea::Dependencies {
            .dataHome = scratch / "data",
            .defaults = defaults,
            .settings = nullptr,
            .flags = nullptr,
            .variable = [](const std::string&) { return std::optional<std::string>(); },
            .showNotice = [this](const std::string& text, const std::string& symbol,
                              std::function<void()>) { notices.push_back(text + " | " + symbol); },
            .relaunch = [](const std::filesystem::path&) {},
            .executor = executor,
            .mainQueue = mainQueue,
            .sleeper = sleeper,
            .calendarFolder = scratch / "invites",
        });
    }
    void TearDown() override
    {
        area->stopUpdateCheck().wait();
        area.reset();
        ::setenv("PATH", savedPath.c_str(), 1);
    }

    // The stand-in browser's argument vector, once it has run.
    std::optional<std::string> opened()
    {
        for (int i = 0; i < 1000 && !std::filesystem::exists(scratch / "opened"); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::ifstream in(scratch / "opened");
        if (!in) {
            return std::nullopt;
        }
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    TestSupport::ScratchFolder scratch { "update-surface" };
    LocalHttpServer server;
    std::atomic<bool> holding = false;
    std::string savedPath;
    std::shared_ptr<Support::UserDefaults> defaults;
    std::shared_ptr<Support::ThreadPoolExecutor> executor = std::make_shared<Support::ThreadPoolExecutor>();
    std::shared_ptr<Support::ManualMainQueue> mainQueue = std::make_shared<Support::ManualMainQueue>();
    std::shared_ptr<Support::ManualClock> clock = std::make_shared<Support::ManualClock>();
    std::shared_ptr<Support::ManualSleeper> sleeper = std::make_shared<Support::ManualSleeper>(clock);
    std::vector<std::string> notices;
    std::unique_ptr<DesktopServicesArea> area;
};

TEST_F(UpdateSurface, OffersTheUpdateOnThePillWhoseLinkOpensInTheBrowserWithoutAnEngine)
{
    area->startUpdateCheck();
    sleeper->waitForSleepers(1);
    mainQueue->drain();
    const auto& model = *area->updateAvailableModel();
    EXPECT_EQ(model.versionText(), QStringLiteral("99.0.0"));
    EXPECT_EQ(notices,
        std::vector<std::string> { "voxlet 99.0.0 is out — grab it at corvelle.app/download. | arrow.down.circle" });

    EXPECT_FALSE(area->hasUpdateEngine());
    area->openURL(*model.offeredURL());
    EXPECT_EQ(opened(), "https://corvelle.app/download\n");
}

TEST_F(UpdateSurface, TheCalendarFilesAnEarlierRunLeftGoAtLaunch)
{
    const auto leftover = scratch / "invites" / "invite-earlier.ics";
    for (int i = 0; i < 1000 && std::filesystem::exists(leftover); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_FALSE(std::filesystem::exists(leftover));
    EXPECT_TRUE(std::filesystem::is_directory(scratch / "invites"));
}

TEST_F(UpdateSurface, AStopAndAStartRightAfterItLeaveTheCheckRunning)
{
    area->startUpdateCheck();
    ASSERT_TRUE(server.waitForRequests(1));
    area->stopUpdateCheck();
    area->startUpdateCheck();
    // The second start checks again at once, so its loop is the one running.
    EXPECT_TRUE(server.waitForRequests(2));
    sleeper->waitForSleepers(1);
}

TEST_F(UpdateSurface, AStopAtQuitEndsTheCheckInFlightBeforeItPublishesAnything)
{
    holding = true;
    area->startUpdateCheck();
    ASSERT_TRUE(server.waitForRequests(1));
    const auto stopped = area->stopUpdateCheck();
    stopped.wait();
    server.release();
    EXPECT_EQ(mainQueue->drain(), 0u);
    EXPECT_FALSE(area->updateAvailableModel()->isAvailable());
    EXPECT_TRUE(notices.empty());
    EXPECT_EQ(sleeper->sleepingCount(), 0u);
}

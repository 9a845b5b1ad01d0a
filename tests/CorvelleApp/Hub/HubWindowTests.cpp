// The hub window's manager and its focus sequence on fakes: the plans, the gates, the log lines,
// the floating presentation and the room's hook.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CorvelleApp/Hub/HubActivation.h"
#include "CorvelleApp/Hub/WindowManager.h"
#include "Store/MemoryStore.h"
#include "Support/Log.h"
#include <stdexcept>

namespace CorvelleAppTests {
namespace {

using CorvelleApp::ActivationJuggler;
using CorvelleApp::HubActivationGate;
using CorvelleApp::HubFocusStep;
using CorvelleApp::HubWindow;
using CorvelleApp::WindowManager;
using CorvelleUI::HubAppearance;
using CorvelleUI::HubSection;

// The hub window: what was done to it, in order, and its state as a window manager keeps it.
class FakeHubWindow final : public CorvelleApp::HubPresentedWindow {
public:
    bool isVisible() const override { return visible; }
    bool isMinimized() const override { return minimized; }
    bool isOnCurrentDesktop() const override { return onCurrentDesktop; }
    int level() const override { return level_; }
    void setLevel(int level) override
    {
        level_ = level;
        calls.push_back("level " + std::to_string(level));
    }
    void center() override { calls.push_back("center"); }
    void requestActivate() override { calls.push_back("activate"); }
    void deminiaturize() override
    {
        minimized = false;
        calls.push_back("deminiaturize");
    }
    void orderFront() override
    {
        visible = true;
        calls.push_back("orderFront");
    }
    void setAppearance(HubAppearance appearance) override { appearances.push_back(appearance); }
    Support::Subscription observeFocusLost(std::function<void()> lost) override
    {
        auto id = ++nextObserver_;
        focusLost[id] = std::move(lost);
        return Support::Subscription([this, id] { focusLost.erase(id); });
    }
    void setOnClose(std::function<void()> closing) override { onClose = std::move(closing); }
    void setOnClosedLongEnough(std::function<void()> closedLongEnough) override
    {
        onClosedLongEnough = std::move(closedLongEnough);
    }
    QRect geometry() const override { return geometry_; }
    void setGeometry(const QRect& geometry) override
    {
        geometry_ = geometry;
        calls.push_back("geometry");
    }

    void loseFocus()
    {
        auto observers = focusLost;
        for (auto& [id, observer] : observers) {
            observer();
        }
    }

    bool visible = false;
    bool minimized = false;
    bool onCurrentDesktop = true;
    std::vector<std::string> calls;
    std::vector<HubAppearance> appearances;
    std::map<int, std::function<void()>> focusLost;
    std::function<void()> onClose;
    std::function<void()> onClosedLongEnough;
    QRect geometry_ { 10, 20, 1200, 820 };

private:
    int level_ = 0;
    int nextObserver_ = 0;
};

class FakeShell final : public CorvelleUI::HubShell {
public:
    HubSection section() const override { return section_; }
    void navigate(HubSection section) override { section_ = section; }
    HubAppearance appearance() const override { return appearance_; }
    Support::Subscription observeAppearance(std::function<void(HubAppearance)> changed) override
    {
        observer_ = std::move(changed);
        observer_(appearance_);
        return Support::Subscription([this] { observer_ = nullptr; });
    }
    void setAppearance(HubAppearance appearance)
    {
        appearance_ = appearance;
        if (observer_) {
            observer_(appearance);
        }
    }

private:
    HubSection section_ = HubSection::home;
    HubAppearance appearance_ = HubAppearance::automatic;
    std::function<void(HubAppearance)> observer_;
};

// The main loop's scheduled work and the application's state, run by hand.
struct FocusDesk {
    bool active = false;
    std::optional<std::string> front;
    std::vector<std::pair<double, std::function<void()>>> scheduled;
    std::vector<std::shared_ptr<HubActivationGate>> gates;
    std::vector<std::function<void()>> activeObservers;
    std::vector<std::pair<double, std::function<void()>>> fallbacks;
    int removed = 0;

    CorvelleApp::HubFocusEnvironment environment()
    {
        return { [this] { return active; }, [this] { return front; },
            [this](
                double seconds, std::function<void()> action) { scheduled.emplace_back(seconds, std::move(action)); } };
    }

    std::function<std::shared_ptr<HubActivationGate>()> gateMaker()
    {
        return [this] {
            auto gate = std::make_shared<HubActivationGate>();
            gate->install = [this](std::function<void()> action) {
                activeObservers.push_back(action);
                return HubActivationGate::Remover([this] { ++removed; });
            };
            gate->scheduleFallback = [this](double seconds, std::function<void()> action) {
                fallbacks.emplace_back(seconds, std::move(action));
            };
            gates.push_back(gate);
            return gate;
        };
    }

    // The application becomes active: every armed observer hears it.
    void becomeActive()
    {
        active = true;
        for (auto& observer : std::vector(activeObservers)) {
            observer();
        }
    }
    void runFallbacks()
    {
        for (auto& [seconds, action] : std::vector(fallbacks)) {
            action();
        }
    }
    void runScheduled()
    {
        auto work = std::move(scheduled);
        scheduled.clear();
        for (auto& [seconds, action] : work) {
            action();
        }
    }
};

TEST(ActivationJuggler, PlansTheStepsFromTheApplicationStateAndTheMinimizedWindow)
{
    struct Case {
        bool minimized;
        bool active;
        std::vector<HubFocusStep> plan;
    };
    const std::vector<Case> cases {
        { false, true, { HubFocusStep::flipPolicyRegular, HubFocusStep::orderFront } },
        { true, true, { HubFocusStep::flipPolicyRegular, HubFocusStep::deminiaturize, HubFocusStep::orderFront } },
        { false, false, { HubFocusStep::flipPolicyRegular, HubFocusStep::activate, HubFocusStep::deferredOrderFront } },
        { true, false,
            { HubFocusStep::flipPolicyRegular, HubFocusStep::activate, HubFocusStep::deminiaturize,
                HubFocusStep::deferredOrderFront } },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ActivationJuggler::plan(c.minimized, c.active), c.plan) << c.minimized << c.active;
    }
}

TEST(ActivationJuggler, AnActiveApplicationGetsItsWindowInFrontAtOnceWithoutAGate)
{
    FocusDesk desk;
    desk.active = true;
    auto juggler = ActivationJuggler::create(desk.environment(), desk.gateMaker());
    auto window = std::make_shared<FakeHubWindow>();
    window->minimized = true;
    juggler->focus(window, false);
    EXPECT_TRUE(juggler->flipped);
    EXPECT_EQ(window->calls, (std::vector<std::string> { "deminiaturize", "orderFront" }));
    EXPECT_TRUE(desk.gates.empty());
}

TEST(ActivationJuggler, AnInactiveApplicationIsActivatedAndOrderedFrontOnceWhenItBecomesActive)
{
    for (const bool fallbackFirst : { false, true }) {
        FocusDesk desk;
        auto juggler = ActivationJuggler::create(desk.environment(), desk.gateMaker());
        auto window = std::make_shared<FakeHubWindow>();
        window->minimized = true;
        juggler->focus(window, true);
        EXPECT_EQ(window->calls, (std::vector<std::string> { "activate" })) << "held back until active";
        ASSERT_EQ(desk.fallbacks.size(), 1U);
        EXPECT_DOUBLE_EQ(desk.fallbacks[0].first, 0.5);

        if (fallbackFirst) {
            desk.runFallbacks();
            desk.becomeActive();
        } else {
            desk.becomeActive();
            desk.runFallbacks();
        }
        EXPECT_EQ(window->calls, (std::vector<std::string> { "activate", "deminiaturize", "orderFront" }));
        EXPECT_TRUE(desk.gates[0]->fired);
        EXPECT_EQ(desk.removed, 1) << "the observer is disarmed when the gate fires";
    }
}

TEST(ActivationJuggler, TwoRequestsMakeTwoGatesThatEachFireOnce)
{
    FocusDesk desk;
    auto juggler = ActivationJuggler::create(desk.environment(), desk.gateMaker());
    auto window = std::make_shared<FakeHubWindow>();
    juggler->focus(window, true);
    juggler->focus(window, false);
    ASSERT_EQ(desk.gates.size(), 2U);
    EXPECT_NE(desk.gates[0], desk.gates[1]);
    desk.becomeActive();
    desk.runFallbacks();
    desk.becomeActive();
    EXPECT_EQ(std::count(window->calls.begin(), window->calls.end(), "orderFront"), 2);
    EXPECT_TRUE(desk.gates[0]->fired);
    EXPECT_TRUE(desk.gates[1]->fired);
}

TEST(ActivationJuggler, AGateOutlivingItsWindowDoesNothing)
{
    FocusDesk desk;
    auto juggler = ActivationJuggler::create(desk.environment(), desk.gateMaker());
    auto window = std::make_shared<FakeHubWindow>();
    juggler->focus(window, true);
    std::weak_ptr<FakeHubWindow> weak = window;
    window.reset();
    desk.runFallbacks();
    EXPECT_TRUE(desk.gates[0]->fired);
    EXPECT_TRUE(weak.expired());
    Support::Log::Capture log;
    desk.runScheduled();
    EXPECT_TRUE(log.lines().empty()) << "no settled line without a window";
}

struct ManagerScene {
    FocusDesk desk;
    std::shared_ptr<FakeShell> shell = std::make_shared<FakeShell>();
    std::shared_ptr<Store::MemoryStore> store = std::make_shared<Store::MemoryStore>();
    std::shared_ptr<FakeHubWindow> window = std::make_shared<FakeHubWindow>();
    int windowsBuilt = 0;
    int roomOpened = 0;
    int visitsEnded = 0;
    int windowsLetGo = 0;

    std::shared_ptr<WindowManager> make(std::shared_ptr<Store::RecordingStore> recordings = nullptr)
    {
        WindowManager::Services services;
        services.store = recordings ? recordings : store;
        services.shell = shell;
        services.makeWindow = [this] {
            ++windowsBuilt;
            return window;
        };
        services.environment = desk.environment();
        services.now = [] { return Support::Date::fromSecondsSince1970(1'700'000'000); };
        services.makeGate = desk.gateMaker();
        services.roomHubOpened = [this] { ++roomOpened; };
        services.roomVisitEnded = [this] { ++visitsEnded; };
        services.windowLetGo = [this] { ++windowsLetGo; };
        return WindowManager::create(std::move(services));
    }
};

TEST(WindowManager, WritesTheOpenAndSettledLinesByteForByte)
{
    ManagerScene scene;
    auto manager = scene.make();
    Support::Log::Capture log;
    manager->showHub(HubSection::calls, false);
    scene.desk.becomeActive();
    scene.desk.front = "org.gnome.gedit";
    ASSERT_EQ(scene.desk.scheduled.size(), 1U);
    EXPECT_DOUBLE_EQ(scene.desk.scheduled[0].first, 0.4);
    scene.desk.runScheduled();

    scene.desk.front = "corvelle";
    scene.window->onCurrentDesktop = false;
    manager->showHub(HubSection::settings, false);
    scene.desk.runScheduled();

    EXPECT_EQ(log.lines(),
        (std::vector<std::string> {
            "open section=calls wasVisible=N fresh=Y appActive=N front=nil",
            "settled fresh=Y onActiveSpace=Y visible=Y appActive=Y level=0 cb=4 policy=0 front=org.gnome.gedit",
            "open section=settings wasVisible=Y fresh=N appActive=Y front=corvelle",
            "settled fresh=N onActiveSpace=N visible=Y appActive=Y level=0 cb=4 policy=0 front=corvelle",
        }));
    EXPECT_EQ(scene.windowsBuilt, 1) << "the window is built once and kept";
}

TEST(WindowManager, TellsTheRoomOnlyWhenTheHubOpensHiddenOnHome)
{
    struct Case {
        HubSection section;
        bool visibleBefore;
        int told;
    };
    const std::vector<Case> cases {
        { HubSection::home, false, 1 },
        { HubSection::home, true, 0 },
        { HubSection::library, false, 0 },
    };
    for (const auto& c : cases) {
        ManagerScene scene;
        scene.desk.active = true;
        auto manager = scene.make();
        if (c.visibleBefore) {
            manager->showHub(HubSection::settings, false);
            scene.roomOpened = 0;
        }
        manager->showHub(c.section, false);
        EXPECT_EQ(scene.roomOpened, c.told) << CorvelleUI::toString(c.section) << c.visibleBefore;
    }
}

TEST(WindowManager, AFloatingPresentationStaysAboveUntilTheWindowFirstLosesTheFocus)
{
    ManagerScene scene;
    auto manager = scene.make();
    scene.window->minimized = true;
    manager->showHub(HubSection::home, true);
    EXPECT_EQ(scene.window->level(), HubWindow::floatingLevel);
    EXPECT_EQ(scene.window->calls,
        (std::vector<std::string> { "center", "level 3", "deminiaturize", "center", "activate", "orderFront" }));
    EXPECT_TRUE(scene.desk.gates.empty()) << "the floating path brings the window forward itself";
    EXPECT_EQ(scene.roomOpened, 0);

    scene.window->loseFocus();
    EXPECT_EQ(scene.window->level(), HubWindow::normalLevel);
    EXPECT_TRUE(scene.window->focusLost.empty()) << "the observer removes itself";

    manager->showHub(HubSection::home, false);
    EXPECT_EQ(scene.window->level(), HubWindow::normalLevel);
}

TEST(WindowManager, ANewRequestDropsTheFloatingObserverOfTheOneBefore)
{
    ManagerScene scene;
    auto manager = scene.make();
    manager->showHub(HubSection::home, true);
    manager->showHub(HubSection::home, true);
    EXPECT_EQ(scene.window->focusLost.size(), 1U);
    manager->showHub(HubSection::home, false);
    EXPECT_TRUE(scene.window->focusLost.empty());
}

TEST(WindowManager, AppliesTheAppearanceOnlyOnceAWindowExistsAndAtEveryChange)
{
    ManagerScene scene;
    auto manager = scene.make();
    scene.shell->setAppearance(HubAppearance::night);
    EXPECT_TRUE(scene.window->appearances.empty());
    manager->showHub(HubSection::home, false);
    scene.window->visible = false; // closed: hidden
    scene.shell->setAppearance(HubAppearance::day);
    EXPECT_EQ(scene.window->appearances, (std::vector<HubAppearance> { HubAppearance::night, HubAppearance::day }));
}

TEST(WindowManager, ClosingTheWindowClearsTheFlipAndEndsTheRoomVisit)
{
    ManagerScene scene;
    scene.desk.active = true;
    auto manager = scene.make();
    manager->showHub(HubSection::home, false);
    EXPECT_TRUE(manager->juggler()->flipped);
    scene.window->onClose();
    EXPECT_FALSE(manager->juggler()->flipped);
    EXPECT_EQ(scene.visitsEnded, 1);
}

// Closed long enough, the window goes (after the window's own event) and the builder hears of
// it; the next request builds a window in the last one's place on the shell's section. A window
// shown again before the scheduled step, or never closed, stays.
TEST(WindowManager, AWindowClosedLongEnoughGoesAndTheNextRequestBuildsOneInItsPlace)
{
    ManagerScene scene;
    scene.desk.active = true;
    auto manager = scene.make();
    manager->showHub(HubSection::library, false);
    scene.desk.runScheduled();
    ASSERT_TRUE(scene.window->onClosedLongEnough);
    const std::weak_ptr<FakeHubWindow> first = scene.window;

    // Shown again between the window's word and the scheduled step: it stays.
    scene.window->onClosedLongEnough();
    EXPECT_EQ(scene.windowsLetGo, 0) << "not inside the window's own event";
    scene.desk.runScheduled();
    EXPECT_EQ(scene.windowsLetGo, 0) << "a shown window stays";
    EXPECT_EQ(manager->window(), scene.window);

    Support::Log::Capture log;
    scene.window->onClose();
    scene.window->visible = false;
    scene.window->geometry_ = QRect(40, 50, 1300, 900);
    scene.window->onClosedLongEnough();
    scene.desk.runScheduled();
    EXPECT_EQ(scene.windowsLetGo, 1);
    EXPECT_EQ(manager->windowsLetGo(), 1);
    EXPECT_EQ(manager->window(), nullptr);
    const auto lines = log.lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Corvelle hub: closed long enough, its window and pages let go"),
        lines.end());
    scene.window.reset();
    EXPECT_TRUE(first.expired()) << "the manager holds the window no more";

    scene.window = std::make_shared<FakeHubWindow>();
    manager->showHub(scene.shell->section(), false);
    EXPECT_EQ(scene.windowsBuilt, 2);
    EXPECT_EQ(scene.window->geometry(), QRect(40, 50, 1300, 900));
    EXPECT_EQ(std::count(scene.window->calls.begin(), scene.window->calls.end(), "center"), 0);
    EXPECT_EQ(scene.shell->section(), HubSection::library) << "the section shown last";
}

// A store whose folder operations all fail.
class FolderlessStore final : public Store::RecordingStore {
public:
    void saveRecording(const AppCore::Recording&) override { }
    std::vector<AppCore::Recording> allRecordings() override { return {}; }
    std::optional<AppCore::Recording> recording(const std::string&) override { return std::nullopt; }
    std::optional<AppCore::Recording> latestRecording(AppCore::Recording::Kind) override { return std::nullopt; }
    std::vector<AppCore::Recording> searchRecordings(const std::string&) override { return {}; }
    std::vector<AppCore::Recording> recordingPage(const Store::RecordingPageRequest&) override { return {}; }
    void deleteRecording(const std::string&) override { }
    std::vector<Store::NoteFolder> noteFolders() override { throw std::runtime_error("disk I/O error"); }
    Store::NoteFolder createNoteFolder(const std::string&, const std::string&, Support::Date) override
    {
        throw std::runtime_error("disk I/O error");
    }
    void renameNoteFolder(const std::string&, const std::string&) override
    {
        throw std::runtime_error("disk I/O error");
    }
    void deleteNoteFolder(const std::string&) override { throw std::runtime_error("disk I/O error"); }
    void moveRecording(const std::string&, const std::optional<std::string>&) override
    {
        throw std::runtime_error("disk I/O error");
    }
};

TEST(WindowManager, GivesTheNotepadItsFolderOperationsOverTheStoreSwallowingFailures)
{
    ManagerScene scene;
    auto manager = scene.make();
    const auto& folders = manager->noteFolders();
    folders.createNoteFolderRow("F1", "Ideas");
    folders.renameNoteFolderRow("F1", "Plans");
    ASSERT_EQ(folders.loadNoteFolders().size(), 1U);
    EXPECT_EQ(folders.loadNoteFolders()[0].name, "Plans");
    EXPECT_EQ(folders.loadNoteFolders()[0].createdAt, Support::Date::fromSecondsSince1970(1'700'000'000));
    folders.deleteNoteFolderRow("F1");
    EXPECT_TRUE(folders.loadNoteFolders().empty());

    ManagerScene failing;
    auto broken = failing.make(std::make_shared<FolderlessStore>());
    const auto& ops = broken->noteFolders();
    EXPECT_TRUE(ops.loadNoteFolders().empty());
    EXPECT_NO_THROW(ops.createNoteFolderRow("F", "n"));
    EXPECT_NO_THROW(ops.renameNoteFolderRow("F", "n"));
    EXPECT_NO_THROW(ops.deleteNoteFolderRow("F"));
    EXPECT_NO_THROW(ops.assignNoteFolderRow("R", std::nullopt));
}

TEST(HubSection, ReadsOnlyItsExactRawValues)
{
    EXPECT_EQ(CorvelleUI::hubSectionFromString("home"), HubSection::home);
    EXPECT_EQ(CorvelleUI::hubSectionFromString("Zibbo"), std::nullopt);
    EXPECT_EQ(CorvelleUI::hubSectionFromString("room"), std::nullopt);
    EXPECT_EQ(CorvelleUI::title(HubSection::home), "Room");
    EXPECT_EQ(CorvelleUI::hubAppearanceFromString("auto"), HubAppearance::automatic);
    EXPECT_EQ(CorvelleUI::toString(HubAppearance::night), "night");
}

} // namespace
} // namespace CorvelleAppTests

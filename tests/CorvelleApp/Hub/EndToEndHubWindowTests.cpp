// The hub's real window on the private desktop: brought forward as the active window while
// another application is active, also from minimized, and kept above other windows in its
// floating presentation until it first loses the focus.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QApplication>
#include <QImage>
#include <QQuickImageProvider>
#include <QQmlEngine>
#include <QQuickItem>
#include <QPointer>
#include <QQuickView>
#include <QTimer>

#include <gtest/gtest.h>

#include "CharacterKit/FakeGhostDesktop.h"
#include "CorvelleApp/Accounts/AccountsArea.h"
#include "CorvelleApp/Hub/AppIconImageProvider.h"
#include "CorvelleApp/Hub/HubArea.h"
#include "CorvelleApp/QtMainQueue.h"
#include "CorvelleApp/GhostMenu/MainMenu.h"
#include "CorvelleApp/Hub/QtHubWindow.h"
#include "CorvelleApp/Hub/WindowManager.h"
#include "Platform/DesktopTestTools.h"
#include "Platform/GhostWindowTestTools.h"
#include "Platform/X11DesktopWindows.h"
#include "Store/MemoryStore.h"
#include "Support/Executor.h"
#include "TestSupport/ScratchFolder.h"

namespace {

namespace GhostX11 = PlatformTests::GhostX11;
using CorvelleUI::HubAppearance;
using CorvelleUI::HubSection;

class StillShell final : public CorvelleUI::HubShell {
public:
    HubSection section() const override { return section_; }
    void navigate(HubSection section) override { section_ = section; }
    HubAppearance appearance() const override { return HubAppearance::day; }
    Support::Subscription observeAppearance(std::function<void(HubAppearance)> changed) override
    {
        changed(HubAppearance::day);
        return {};
    }

private:
    HubSection section_ = HubSection::home;
};

// The private desktop is the end-to-end suites' (EndToEndDictationTests.cpp starts it).
class EndToEndHubWindow : public ::testing::Test {
protected:
    EndToEndHubWindow()
    {
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        application_ = std::make_unique<QApplication>(argc_, argv_);
        std::ofstream(rootView_) << "import QtQuick\nRectangle { color: \"#eef1f8\"; property string appearance\n"
                                    "    property bool typed: false\n    function holdsTypedText() { return typed }\n}\n";
        engine_ = std::make_unique<QQmlEngine>();
        WindowManager::Services services;
        services.store = std::make_shared<Store::MemoryStore>();
        services.shell = std::make_shared<StillShell>();
        services.makeWindow = [this] {
            ++windowsMade_;
            window_ = std::make_shared<CorvelleApp::QtHubWindow>(engine_.get(),
                QUrl::fromLocalFile(QString::fromStdString(rootView_)), QVariantMap {},
                CorvelleApp::QtHubWindow::Desktop { Platform::X11DesktopWindows::isOnCurrentDesktop,
                    Platform::X11DesktopWindows::setAbove, releaseTimers_ });
            return window_;
        };
        services.environment = { [] { return QGuiApplication::applicationState() == Qt::ApplicationActive; },
            [] { return std::optional<std::string>(); },
            [](double seconds, std::function<void()> action) {
                QTimer::singleShot(static_cast<int>(seconds * 1000), qApp, std::move(action));
            } };
        services.now = [] { return Support::Date::now(); };
        // As the application's hub area does: its own hold on the window goes too.
        services.windowLetGo = [this] { window_.reset(); };
        manager_ = WindowManager::create(std::move(services));
    }
    ~EndToEndHubWindow() override
    {
        manager_.reset();
        window_.reset();
        engine_.reset();
        pump();
        application_.reset();
    }

    using WindowManager = CorvelleApp::WindowManager;

    void pump(std::chrono::milliseconds duration = std::chrono::milliseconds(50))
    {
        const auto until = std::chrono::steady_clock::now() + duration;
        do {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        } while (std::chrono::steady_clock::now() < until);
    }
    bool pumpUntil(const std::function<bool()>& condition)
    {
        return PlatformTests::waitUntil(condition, std::chrono::seconds(10), [this] { pump(); });
    }
    GhostX11::Window hubID() const { return static_cast<GhostX11::Window>(window_->view().winId()); }
    bool hubIsAbove() const
    {
        const auto states = GhostX11::readBack(hubID()).states;
        return std::find(states.begin(), states.end(), "_NET_WM_STATE_ABOVE") != states.end();
    }
    // Another application's window is activated, as a task bar does when the user picks it.
    void focusOtherWindow(const PlatformTests::TestTextWindow& other)
    {
        const auto windows = GhostX11::windowsOfProcess(other.processId());
        ASSERT_FALSE(windows.empty());
        const std::string command = "xdotool windowactivate " + std::to_string(windows.back());
        ASSERT_EQ(std::system(command.c_str()), 0);
        ASSERT_TRUE(pumpUntil([&] { return GhostX11::activeWindow() == windows.back(); }));
    }

    int argc_ = 1;
    char name_[16] = "hub";
    char* argv_[2] = { name_, nullptr };
    std::unique_ptr<QApplication> application_;
    TestSupport::ScratchFolder folder_ { "hub", "/tmp" };
    std::string rootView_ = (folder_.path() / "HubRoot.qml").string();
    std::unique_ptr<QQmlEngine> engine_;
    std::shared_ptr<CorvelleApp::QtHubWindow> window_;
    int windowsMade_ = 0;
    // The timers of the windows made from now on; Qt's own when empty.
    std::shared_ptr<CharacterKit::FakeMainThreadTimers> releaseTimers_;
    std::shared_ptr<WindowManager> manager_;
};

TEST_F(EndToEndHubWindow, TheHubOfAnInactiveApplicationBecomesTheActiveWindowAlsoFromMinimized)
{
    PlatformTests::TestTextWindow other(PlatformTests::TestTextWindow::Toolkit::gtk);
    ASSERT_TRUE(other.waitUntilFocused());
    pump(std::chrono::milliseconds(200));
    ASSERT_NE(QGuiApplication::applicationState(), Qt::ApplicationActive);

    manager_->showHub(HubSection::library, false);
    ASSERT_TRUE(pumpUntil([&] { return GhostX11::activeWindow() == hubID(); })) << "a fresh hub comes forward";
    EXPECT_EQ(window_->view().title(), "voxlet");
    EXPECT_EQ(window_->view().size(), QSize(1200, 820));
    EXPECT_EQ(window_->view().minimumSize(), QSize(1080, 740));
    EXPECT_FALSE(hubIsAbove());

    // Closing only hides; another application in front; the hub minimized.
    window_->view().close();
    ASSERT_TRUE(pumpUntil([&] { return !window_->view().isVisible(); }));
    manager_->showHub(HubSection::library, false);
    ASSERT_TRUE(pumpUntil([&] { return GhostX11::activeWindow() == hubID(); })) << "a closed hub comes back";
    focusOtherWindow(other);
    window_->view().showMinimized();
    ASSERT_TRUE(pumpUntil([&] { return window_->isMinimized(); }));
    ASSERT_TRUE(pumpUntil([&] { return QGuiApplication::applicationState() != Qt::ApplicationActive; }));

    manager_->showHub(HubSection::calls, false);
    ASSERT_TRUE(pumpUntil([&] { return GhostX11::activeWindow() == hubID(); })) << "a minimized hub comes forward";
    EXPECT_FALSE(window_->isMinimized());
}

// Given the program's timers, the closed hub's pause runs on them rather than on real time: the
// window stays until they have passed its release time, however long that takes, and goes then.
TEST_F(EndToEndHubWindow, AHubOnTheProgramsTimersGoesOnceTheyPassItsReleaseTime)
{
    releaseTimers_ = std::make_shared<CharacterKit::FakeMainThreadTimers>();
    manager_->showHub(HubSection::library, false);
    ASSERT_TRUE(pumpUntil([&] { return window_->view().isVisible() && window_->view().isExposed(); }));
    QPointer<QQuickItem> root = window_->view().rootObject();
    ASSERT_FALSE(root.isNull());

    window_->view().close();
    ASSERT_TRUE(pumpUntil([&] { return !window_->view().isVisible(); }));
    EXPECT_EQ(releaseTimers_->pendingCount(), 1u) << "the pause waits on the timers given";
    const double pause = std::chrono::duration<double>(CorvelleApp::QtHubWindow::releaseAfterClosed).count();
    releaseTimers_->advance(pause - 0.5);
    pump();
    EXPECT_FALSE(root.isNull()) << "before its release time the window stays";
    EXPECT_EQ(manager_->windowsLetGo(), 0);

    releaseTimers_->advance(0.5);
    ASSERT_TRUE(pumpUntil([&] { return root.isNull(); })) << "the pages go";
    EXPECT_EQ(manager_->windowsLetGo(), 1);
    EXPECT_EQ(releaseTimers_->pendingCount(), 0u);
}

// Closed past its release time, the hub's window goes with its root view and every item in it
// (the pages), unless the root view holds typed text of its own, which keeps it until it holds
// none. Shown again before the time, it stays. The next show builds a window in the last one's
// place and draws the view again.
TEST_F(EndToEndHubWindow, AHubClosedPastItsReleaseTimeLetsItsWindowAndPagesGoAndTheNextShowDrawsThemAgain)
{
    manager_->showHub(HubSection::library, false);
    ASSERT_TRUE(pumpUntil([&] { return window_->view().isVisible() && window_->view().isExposed(); }));
    window_->setReleaseDelay(std::chrono::milliseconds(400));
    QPointer<QQuickItem> root = window_->view().rootObject();
    ASSERT_FALSE(root.isNull());

    window_->view().close();
    pump(std::chrono::milliseconds(100));
    manager_->showHub(HubSection::library, false);
    ASSERT_TRUE(pumpUntil([&] { return window_->view().isExposed(); }));
    pump(std::chrono::milliseconds(600));
    EXPECT_FALSE(root.isNull()) << "shown again in time, the pages stay";
    EXPECT_EQ(manager_->windowsLetGo(), 0);

    // Typed text that lives only in the view keeps it.
    root->setProperty("typed", true);
    window_->view().close();
    pump(std::chrono::milliseconds(1000));
    EXPECT_FALSE(root.isNull()) << "the typed text stays";
    EXPECT_EQ(manager_->windowsLetGo(), 0);
    const QRect place = window_->view().geometry();

    root->setProperty("typed", false);
    ASSERT_TRUE(pumpUntil([&] { return root.isNull(); })) << "the pages go";
    EXPECT_EQ(manager_->windowsLetGo(), 1);
    EXPECT_EQ(manager_->window(), nullptr);
    EXPECT_EQ(window_, nullptr);

    manager_->showHub(HubSection::library, false);
    ASSERT_NE(window_, nullptr);
    EXPECT_EQ(windowsMade_, 2);
    bool drawn = false;
    QObject::connect(&window_->view(), &QQuickWindow::frameSwapped, qApp, [&] { drawn = true; }, Qt::QueuedConnection);
    ASSERT_TRUE(pumpUntil([&] { return drawn; }));
    EXPECT_EQ(window_->view().geometry().size(), place.size()) << "in the last window's place";
    EXPECT_NE(window_->view().rootObject(), nullptr);
    const QImage picture = window_->view().grabWindow();
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.pixelColor(picture.width() / 2, picture.height() / 2), QColor("#eef1f8"));
}

TEST_F(EndToEndHubWindow, AFloatingPresentationStaysAboveOtherWindowsUntilItLosesTheFocus)
{
    PlatformTests::TestTextWindow other(PlatformTests::TestTextWindow::Toolkit::gtk);
    ASSERT_TRUE(other.waitUntilFocused());
    manager_->showHub(HubSection::home, true);
    ASSERT_TRUE(pumpUntil([&] { return GhostX11::activeWindow() == hubID(); }));
    ASSERT_TRUE(pumpUntil([&] { return hubIsAbove(); }));
    pump(std::chrono::milliseconds(300));
    EXPECT_TRUE(hubIsAbove()) << "above while it has the focus";
    EXPECT_EQ(window_->level(), CorvelleApp::HubWindow::floatingLevel);

    focusOtherWindow(other);
    ASSERT_TRUE(pumpUntil([&] { return !hubIsAbove(); })) << "lowered once it lost the focus";
    EXPECT_EQ(window_->level(), CorvelleApp::HubWindow::normalLevel);

    manager_->showHub(HubSection::home, false);
    ASSERT_TRUE(pumpUntil([&] { return GhostX11::activeWindow() == hubID(); }));
    pump(std::chrono::milliseconds(200));
    EXPECT_FALSE(hubIsAbove());
}

} // namespace

namespace {

// The application's hub: the window manager with the hub's root view and the main menu's keys.
class EndToEndHubArea : public EndToEndHubWindow {
protected:
    EndToEndHubArea()
    {
        mainMenu_ = CorvelleApp::MainMenu::create([this] { ++quits_; });
        area_ = CorvelleApp::HubArea::create(CorvelleApp::HubArea::Dependencies {
            .store = store_,
            .account = [] { return static_cast<QObject*>(nullptr); },
            .frontIdentifier = [] { return std::optional<std::string>(); },
            .attachKeys =
                [this](QWindow& window, std::function<void()> close) {
                    ++attached_;
                    mainMenu_->attach(window, std::move(close));
                },
            .desktop = { Platform::X11DesktopWindows::isOnCurrentDesktop, Platform::X11DesktopWindows::setAbove },
            .rootView = {},
            .ghostName = [this] { return ghostName_; },
            .executor = std::make_shared<Support::ThreadPoolExecutor>(),
            .mainQueue = std::make_shared<CorvelleApp::QtMainQueue>(),
        });
    }
    ~EndToEndHubArea() override { area_.reset(); }

    std::string ghostName_ = "Zib";

    std::shared_ptr<Store::MemoryStore> store_ = std::make_shared<Store::MemoryStore>();

    GhostX11::Window areaHubID() const { return static_cast<GhostX11::Window>(area_->window()->view().winId()); }
    // The shell is made once its QML is compiled, after the window is.
    bool pumpUntilTheShellIsMade()
    {
        QQuickItem* root = area_->window()->view().rootObject();
        auto* holder = root != nullptr ? root->findChild<QQuickItem*>(QStringLiteral("hub-shell")) : nullptr;
        return holder != nullptr
            && pumpUntil([holder] { return holder->property("item").value<QObject*>() != nullptr; });
    }

    std::shared_ptr<CorvelleApp::MainMenu> mainMenu_;
    std::shared_ptr<CorvelleApp::HubArea> area_;
    int quits_ = 0;
    int attached_ = 0;
};

void tap(const char* key)
{
    PlatformTests::pressKey("Control_L");
    PlatformTests::pressKey(key);
    PlatformTests::releaseKey(key);
    PlatformTests::releaseKey("Control_L");
}

// The shell's QML, every page's, is compiled at the window's first open off the UI thread: the
// window is made while it compiles, with nothing of the shell yet, and the shell comes once the
// event loop has had the compiled component.
TEST_F(EndToEndHubArea, TheHubsFirstOpenCompilesItsShellOffTheUIThreadAndShowsItOnceCompiled)
{
    area_->opener(HubSection::modes)();
    ASSERT_NE(area_->window(), nullptr);
    QQuickView& view = area_->window()->view();
    ASSERT_NE(view.rootObject(), nullptr) << "the root view loads";
    auto* shellHolder = view.rootObject()->findChild<QQuickItem*>(QStringLiteral("hub-shell"));
    ASSERT_NE(shellHolder, nullptr);
    // A Loader's status: 1 ready, 2 loading.
    EXPECT_EQ(shellHolder->property("status").toInt(), 2) << "the shell was compiled before the window was made";
    EXPECT_EQ(shellHolder->property("item").value<QObject*>(), nullptr);
    ASSERT_TRUE(pumpUntil([&] { return shellHolder->property("item").value<QObject*>() != nullptr; }))
        << "the shell never came";
    EXPECT_EQ(shellHolder->property("status").toInt(), 1);
    EXPECT_EQ(area_->shell().section(), HubSection::modes);
}

TEST_F(EndToEndHubArea, TheMenusOpenerMakesTheHubAtFirstUseAndCtrlMWAndQActOnIt)
{
    PlatformTests::TestTextWindow other(PlatformTests::TestTextWindow::Toolkit::gtk);
    ASSERT_TRUE(other.waitUntilFocused());
    EXPECT_EQ(area_->window(), nullptr) << "nothing of the window before the first request";

    area_->opener(HubSection::modes)();
    ASSERT_NE(area_->window(), nullptr);
    ASSERT_TRUE(pumpUntil([&] { return GhostX11::activeWindow() == areaHubID(); }));
    QQuickView& view = area_->window()->view();
    EXPECT_EQ(view.title(), "voxlet");
    ASSERT_NE(view.rootObject(), nullptr) << "the root view loads";
    auto* gate = view.rootObject()->findChild<QQuickItem*>(QStringLiteral("hub-gate"));
    ASSERT_NE(gate, nullptr);
    EXPECT_FALSE(gate->property("active").toBool()) << "no backend: no gate";
    auto* shellHolder = view.rootObject()->findChild<QQuickItem*>(QStringLiteral("hub-shell"));
    ASSERT_NE(shellHolder, nullptr);
    EXPECT_TRUE(shellHolder->property("active").toBool()) << "no backend: the shell at once, on the local profile";
    EXPECT_EQ(area_->shell().section(), HubSection::modes);
    EXPECT_EQ(attached_, 1);
    const QImage shot = view.grabWindow();
    const char* pictures = std::getenv("CORVELLE_TEST_PICTURES");
    shot.save(QString::fromStdString(
        (pictures != nullptr ? std::string(pictures) : std::string("/tmp")) + "/hub-area-modes.png"));

    // The accounts' sections.
    const struct {
        CorvelleApp::HubSection asked;
        HubSection shown;
    } sections[] = {
        { CorvelleApp::HubSection::settingsAccount, HubSection::settings },
        { CorvelleApp::HubSection::current, HubSection::settings },
        { CorvelleApp::HubSection::home, HubSection::home },
        { CorvelleApp::HubSection::current, HubSection::home },
    };
    for (const auto& row : sections) {
        area_->showForAccount(row.asked, false);
        EXPECT_EQ(area_->shell().section(), row.shown) << static_cast<int>(row.asked);
    }
    ASSERT_TRUE(pumpUntil([&] { return GhostX11::activeWindow() == areaHubID() && view.isActive(); }));

    tap("m");
    ASSERT_TRUE(pumpUntil([&] { return area_->window()->isMinimized(); })) << "Ctrl+M minimizes the hub";
    area_->showHub(HubSection::home, false);
    ASSERT_TRUE(pumpUntil([&] { return GhostX11::activeWindow() == areaHubID() && view.isActive(); }));

    const auto* made = area_->window().get();
    tap("w");
    ASSERT_TRUE(pumpUntil([&] { return !view.isVisible(); })) << "Ctrl+W hides the hub";
    EXPECT_EQ(area_->window().get(), made) << "hidden, not destroyed";
    EXPECT_EQ(quits_, 0);

    area_->showHub(HubSection::home, false);
    ASSERT_TRUE(pumpUntil([&] { return GhostX11::activeWindow() == areaHubID() && view.isActive(); }));
    EXPECT_EQ(attached_, 1) << "the keys are attached once";
    tap("q");
    EXPECT_TRUE(pumpUntil([&] { return quits_ == 1; })) << "Ctrl+Q takes the quit path";
}

TEST_F(EndToEndHubArea, TabShowsWhereTheKeyboardIsInTheSidebar)
{
    area_->opener(HubSection::modes)();
    ASSERT_NE(area_->window(), nullptr);
    QQuickView& view = area_->window()->view();
    ASSERT_TRUE(pumpUntil([&] { return GhostX11::activeWindow() == areaHubID() && view.isActive(); }));
    ASSERT_TRUE(pumpUntilTheShellIsMade());
    pump(std::chrono::milliseconds(300));
    const QImage before = view.grabWindow();
    PlatformTests::pressKey("Tab");
    PlatformTests::releaseKey("Tab");
    QQuickItem* focused = nullptr;
    ASSERT_TRUE(pumpUntil([&] {
        focused = view.activeFocusItem();
        return focused != nullptr && focused->objectName().startsWith(QStringLiteral("sidebar-"));
    })) << "Tab goes to the sidebar first, as it reads";
    pump(std::chrono::milliseconds(300));
    const QImage after = view.grabWindow();
    const char* pictures = std::getenv("CORVELLE_TEST_PICTURES");
    after.save(QString::fromStdString(
        (pictures != nullptr ? std::string(pictures) : std::string("/tmp")) + "/hub-area-tab-focus.png"));
    // The pixels differ just outside the focused row's left edge, where its ring is drawn.
    const QPointF corner = focused->mapToScene(QPointF(-2, focused->height() / 2));
    const qreal scale = after.devicePixelRatio();
    const QPoint at(static_cast<int>(corner.x() * scale), static_cast<int>(corner.y() * scale));
    EXPECT_NE(before.pixelColor(at), after.pixelColor(at)) << focused->objectName().toStdString();
    EXPECT_NE(before, after);
}

TEST_F(EndToEndHubArea, ARenameShowsAtOnceInTheOpenHubsTexts)
{
    area_->ghostNameChanged(); // before the window: nothing to update
    ghostName_ = "Pip";
    area_->opener(HubSection::modes)();
    ASSERT_NE(area_->window(), nullptr);
    QQuickView& view = area_->window()->view();
    ASSERT_TRUE(pumpUntil([&] { return view.isExposed(); }));
    // The page's header, found as assistive technology would: by its text.
    const auto shows = [&](const std::string& wanted) {
        std::vector<QQuickItem*> items { view.contentItem() };
        while (!items.empty()) {
            QQuickItem* item = items.back();
            items.pop_back();
            if (item->isVisible() && item->property("text").toString().toStdString() == wanted)
                return true;
            for (auto* child : item->childItems())
                items.push_back(child);
        }
        return false;
    };
    EXPECT_TRUE(pumpUntil([&] { return shows("How Pip shapes what you say — per app, per moment."); }));
    ghostName_ = "Mochi";
    area_->ghostNameChanged();
    EXPECT_TRUE(shows("How Mochi shapes what you say — per app, per moment.")) << "at once, without a restart";
    EXPECT_FALSE(shows("How Pip shapes what you say — per app, per moment."));
}

TEST_F(EndToEndHubArea, EachStoredTakeBringsOneHomeRefreshThatCountsItAndTheHubServesApplicationIcons)
{
    const auto& home = area_->manager()->home();
    ASSERT_NE(home, nullptr);
    ASSERT_NE(area_->manager()->appInfo(), nullptr);
    EXPECT_EQ(home->publishedRefreshes(), 0) << "nothing is read before a change or a show";

    // A take as the dictation road stores it: saved, then filed, in one turn of the loop.
    const auto now = Support::Date::now();
    store_->saveRecording(
        { .id = "take-1", .transcript = "one two three", .createdAt = now.addingSeconds(-0.001), .updatedAt = now });
    store_->moveRecording("take-1", std::nullopt);
    ASSERT_TRUE(pumpUntil([&] { return home->publishedRefreshes() == 1; }));
    EXPECT_EQ(home->stats().dictationsToday, 1);
    EXPECT_EQ(home->stats().wordsToday, 3);
    EXPECT_EQ(home->wordsToday(), 3);
    // Nothing more follows on its own.
    pump(std::chrono::milliseconds(300));
    EXPECT_EQ(home->publishedRefreshes(), 1);

    store_->saveRecording({ .id = "take-2", .transcript = "four", .createdAt = now, .updatedAt = now });
    ASSERT_TRUE(pumpUntil([&] { return home->publishedRefreshes() == 2; }));
    EXPECT_EQ(home->stats().dictationsToday, 2);
    EXPECT_EQ(home->stats().recent.at(0).id, "take-2");

    // Showing the hub refreshes too, and its engine serves the applications' icons.
    area_->showHub(HubSection::home, false);
    ASSERT_TRUE(pumpUntil([&] { return home->publishedRefreshes() == 3; }));
    ASSERT_NE(area_->window(), nullptr);
    auto* provider = dynamic_cast<QQuickImageProvider*>(area_->window()->view().engine()->imageProvider("appicon"));
    ASSERT_NE(provider, nullptr);
    QSize size;
    EXPECT_TRUE(provider->requestPixmap(QStringLiteral("no.such.application"), &size, QSize(32, 32)).isNull());
}

TEST_F(EndToEndHubArea, TheApplicationIconsAreServedFromTheirEntriesAtTheAskedSize)
{
    TestSupport::ScratchFolder scratch("app-icons");
    const auto folder = scratch.path() / "applications";
    std::filesystem::create_directories(folder);
    QImage red(16, 16, QImage::Format_ARGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(QString::fromStdString((scratch.path() / "painter.png").string())));
    std::ofstream(folder / "painter.desktop")
        << "[Desktop Entry]\nName=Painter\nIcon=" << (scratch.path() / "painter.png").string() << "\n";
    std::ofstream(folder / "plain.desktop") << "[Desktop Entry]\nName=Plain\n";
    std::ofstream(folder / "themeless.desktop") << "[Desktop Entry]\nName=Themeless\nIcon=no-such-icon-anywhere\n";
    const Platform::DesktopEntries entries(
        { { folder }, {}, [](pid_t) { return Platform::DesktopEntries::Process {}; } });
    CorvelleApp::AppIconImageProvider provider([&]() -> const Platform::DesktopEntries& { return entries; });

    QSize size;
    const QPixmap painted = provider.requestPixmap(QStringLiteral("painter"), &size, QSize(32, 32));
    ASSERT_FALSE(painted.isNull());
    EXPECT_EQ(size, QSize(32, 32));
    EXPECT_EQ(painted.toImage().pixelColor(16, 16), QColor(Qt::red));
    EXPECT_EQ(provider.requestPixmap(QStringLiteral("painter"), &size, QSize()).size(), QSize(64, 64))
        << "no size asked: the default";
    for (const auto* id : { "plain", "themeless", "nobody", "" }) {
        EXPECT_TRUE(provider.requestPixmap(QString::fromUtf8(id), &size, QSize(32, 32)).isNull()) << id;
        EXPECT_TRUE(size.isEmpty()) << id;
    }
}

} // namespace

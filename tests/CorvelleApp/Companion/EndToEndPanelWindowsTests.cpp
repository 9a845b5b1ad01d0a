// The panels' real windows on the private desktop: a balloon shown while keys are typed into a
// GTK and a Qt field, its traits, its place and its pixels, and a click on it.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <QApplication>
#include <QImage>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include "CharacterKit/CharacterController.h"
#include "CharacterKit/FakeGhostDesktop.h"
#include "CorvelleApp/Companion/CompanionPanels.h"
#include "CorvelleApp/PanelWindows.h"
#include "CorvelleUI/BalloonPlacement.h"
#include "CorvelleUI/GhostTheme.h"
#include "CorvelleUI/Panels/DictationRecoveryPanel.h"
#include "CorvelleUI/Panels/NoticePanels.h"
#include "CorvelleUI/DeferredPanelHost.h"
#include "CorvelleUI/QuickPanelHost.h"
#include "Platform/CompositorMonitor.h"
#include "Platform/DesktopCoordinates.h"
#include "Platform/DesktopTestTools.h"
#include "Platform/GhostWindowTestTools.h"
#include "Platform/PointerButton.h"
#include "Platform/QtGhostDesktop.h"
#include "Platform/QtScreenList.h"
#include "Platform/TestCompositor.h"
#include "Support/Log.h"
#include "Support/MainQueue.h"

namespace {

namespace GhostX11 = PlatformTests::GhostX11;

// The private desktop is the end-to-end suites' (EndToEndDictationTests.cpp starts it for every
// suite named EndToEnd…).

class EndToEndPanelWindows : public ::testing::Test {
protected:
    EndToEndPanelWindows()
    {
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        application_ = std::make_unique<QApplication>(argc_, argv_);
        compositor_ = std::make_shared<Platform::CompositorMonitor>();
        screens_ = std::make_shared<Platform::QtScreenList>();
        panels_ = CorvelleApp::CompanionPanels::create({
            .timers = timers_,
            .screens = screens_,
            .windowSystem = CorvelleApp::x11PanelWindowSystem(compositor_),
            .recoveryPasteboard = [](const std::string&) { return true; },
        });
    }
    ~EndToEndPanelWindows() override
    {
        panels_.reset();
        pump();
        application_.reset();
    }

    void pump(std::chrono::milliseconds duration = std::chrono::milliseconds(50))
    {
        const auto until = std::chrono::steady_clock::now() + duration;
        do {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        } while (std::chrono::steady_clock::now() < until);
    }
    bool pumpUntil(const std::function<bool()>& condition)
    {
        return PlatformTests::waitUntil(condition, std::chrono::seconds(10), [this] { pump(); });
    }
    // The ghost's panel at the right edge of the screen, in desktop coordinates.
    CorvelleUI::BalloonAnchor ghostAtTheRight() const
    {
        const auto screen = screens_->mainScreen();
        return { CharacterKit::Rect(screen->frame.maxX() - 150, 100, 150, 200), true };
    }
    QQuickWindow* windowOf(const CorvelleUI::BalloonPanel& balloon) const
    {
        auto* host = dynamic_cast<CorvelleUI::QuickPanelHost*>(CorvelleUI::DeferredPanelHost::behind(balloon.host().get()));
        return host != nullptr ? host->window() : nullptr;
    }

    int argc_ = 1;
    char name_[16] = "panels";
    char* argv_[2] = { name_, nullptr };
    std::unique_ptr<QApplication> application_;
    std::shared_ptr<Platform::CompositorMonitor> compositor_;
    std::shared_ptr<Platform::QtScreenList> screens_;
    std::shared_ptr<CharacterKit::FakeMainThreadTimers> timers_
        = std::make_shared<CharacterKit::FakeMainThreadTimers>();
    std::shared_ptr<CorvelleApp::CompanionPanels> panels_;
};

} // namespace

TEST_F(EndToEndPanelWindows, ABalloonShownWhileKeysAreTypedTakesNoFocusAndEveryCharacterLands)
{
    using Toolkit = PlatformTests::TestTextWindow::Toolkit;
    for (const auto toolkit : { Toolkit::gtk, Toolkit::qt }) {
        SCOPED_TRACE(toolkit == Toolkit::gtk ? "GTK text window" : "Qt text window");
        PlatformTests::TestTextWindow field(toolkit);
        ASSERT_TRUE(field.waitUntilFocused());
        GhostX11::Window active = 0;
        ASSERT_TRUE(pumpUntil([&] { return (active = GhostX11::activeWindow()) != 0; }));
        const auto focus = GhostX11::inputFocus();

        int taps = 0;
        const auto anchor = ghostAtTheRight();
        panels_->guardian()->show("Zib can't type here — turn on assistive technologies in Accessibility Settings.",
            "keyboard", anchor, [&] { ++taps; });
        QQuickWindow* window = windowOf(panels_->guardian()->balloon());
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(pumpUntil([&] { return GhostX11::readBack(window->winId()).viewable; }));
        pump(std::chrono::milliseconds(300));

        // The floating panel's traits: no input hint, above, skipping task bars and pagers.
        const auto traits = GhostX11::readBack(window->winId());
        EXPECT_EQ(traits.inputHint, false);
        const auto has = [&](const char* state) {
            return std::find(traits.states.begin(), traits.states.end(), state) != traits.states.end();
        };
        EXPECT_TRUE(has("_NET_WM_STATE_ABOVE"));
        EXPECT_TRUE(has("_NET_WM_STATE_SKIP_TASKBAR"));
        EXPECT_TRUE(has("_NET_WM_STATE_SKIP_PAGER"));

        // Where the placement puts it: 6 above the ghost, 8 in from the screen's right edge.
        const auto plate = *panels_->guardian()->balloon().host()->frame();
        const auto expected = Platform::DesktopCoordinates::current().toScreen(plate).toRect();
        const auto geometry = GhostX11::geometry(window->winId());
        EXPECT_EQ(geometry.x, expected.x());
        EXPECT_EQ(geometry.y, expected.y());
        EXPECT_EQ(geometry.x + geometry.width, QGuiApplication::primaryScreen()->geometry().width() - 8);
        EXPECT_EQ(plate.minY(), anchor.frame.maxY() + 6);

        // Read from the screen: the capsule's middle is drawn, its corner shows the desktop.
        const auto shot = GhostX11::screenshot();
        const auto middle = shot.at(geometry.x + geometry.width / 2, geometry.y + 2);
        const auto corner = shot.at(geometry.x, geometry.y);
        EXPECT_GT((middle >> 16) & 0xFF, 0xF0U) << "the top of the chip is white";
        EXPECT_LT((corner >> 16) & 0xFF, 0x40U) << "the desktop shows outside the capsule";

        // Typing goes on into the field while the balloon is up.
        const std::string typed = "typed past the balloon";
        for (const char c : typed) {
            const std::string key = c == ' ' ? "space" : std::string(1, c);
            PlatformTests::pressKey(key);
            PlatformTests::releaseKey(key);
            pump(std::chrono::milliseconds(5));
        }
        EXPECT_EQ(field.waitForText(typed, [this] { pump(); }), typed);
        EXPECT_EQ(GhostX11::activeWindow(), active);
        EXPECT_EQ(GhostX11::inputFocus(), focus);

        // A click on the chip's padding runs its tap and closes it; the keyboard stays where it was.
        // (This process cannot read its own accessibility tree while it waits for the answer: the
        // program's end-to-end cases find the controls that way.)
        GhostX11::click(geometry.x + 4, geometry.y + geometry.height / 2);
        EXPECT_TRUE(pumpUntil([&] { return taps == 1; }));
        EXPECT_FALSE(panels_->guardian()->isShowing());
        EXPECT_TRUE(pumpUntil([&] { return !GhostX11::readBack(window->winId()).viewable; }));
        EXPECT_EQ(GhostX11::activeWindow(), active);
        EXPECT_EQ(GhostX11::inputFocus(), focus);
    }
}

TEST_F(EndToEndPanelWindows, TheRecoveryPanelsTextTakesTheKeyboardOnlyWhenPressedInto)
{
    PlatformTests::TestTextWindow field(PlatformTests::TestTextWindow::Toolkit::gtk);
    ASSERT_TRUE(field.waitUntilFocused());
    GhostX11::Window active = 0;
    ASSERT_TRUE(pumpUntil([&] { return (active = GhostX11::activeWindow()) != 0; }));
    panels_->recovery()->show("Pick some of these words by hand.", ghostAtTheRight());
    QQuickWindow* window = windowOf(panels_->recovery()->balloon());
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return GhostX11::readBack(window->winId()).viewable; }));
    pump(std::chrono::milliseconds(300));
    EXPECT_EQ(GhostX11::activeWindow(), active);

    auto* host = dynamic_cast<CorvelleUI::QuickPanelHost*>(
        CorvelleUI::DeferredPanelHost::behind(panels_->recovery()->balloon().host().get()));
    ASSERT_NE(host, nullptr);
    auto* text = host->item()->findChild<QQuickItem*>(QStringLiteral("recovery-text-body"));
    ASSERT_NE(text, nullptr);
    const QPoint inText = text->mapToGlobal(QPointF(10, text->height() / 2)).toPoint();
    GhostX11::click(inText.x(), inText.y());
    EXPECT_TRUE(pumpUntil([&] { return GhostX11::activeWindow() == window->winId(); }))
        << "pressing into the text makes the panel the active window";

    // Closed, the keyboard goes back to the field.
    panels_->recovery()->dismiss();
    EXPECT_TRUE(pumpUntil([&] { return GhostX11::activeWindow() == active; }));
    PlatformTests::pressKey("x");
    PlatformTests::releaseKey("x");
    EXPECT_EQ(field.waitForText("x", [this] { pump(); }), "x");
}

TEST_F(EndToEndPanelWindows, OneWindowServesEveryShowOfItsController)
{
    const auto anchor = ghostAtTheRight();
    panels_->guardian()->show("First", "mic.slash", anchor);
    QQuickWindow* first = windowOf(panels_->guardian()->balloon());
    ASSERT_TRUE(pumpUntil([&] { return GhostX11::readBack(first->winId()).viewable; }));
    const auto id = first->winId();
    for (int i = 0; i < 5; ++i) {
        panels_->guardian()->show("Show " + std::to_string(i), "mic.slash", anchor);
        pump();
        panels_->guardian()->dismiss();
        pump();
    }
    panels_->guardian()->show("Last", "mic.slash", anchor);
    EXPECT_EQ(windowOf(panels_->guardian()->balloon()), first);
    EXPECT_EQ(first->winId(), id);
    ASSERT_TRUE(pumpUntil([&] { return GhostX11::readBack(id).viewable; }));
}

// The pause after a take warms the first Qt Quick window, unless a panel has made its own
// already.
TEST_F(EndToEndPanelWindows, ThePauseAfterATakeWarmsTheFirstQuickWindowUnlessAPanelMadeOne)
{
    for (const bool panelFirst : { false, true }) {
        SCOPED_TRACE(panelFirst ? "a panel shown before" : "no panel shown before");
        Support::Log::Capture log;
        const auto panels = CorvelleApp::CompanionPanels::create({
            .timers = timers_,
            .screens = screens_,
            .windowSystem = CorvelleApp::x11PanelWindowSystem(compositor_),
            .recoveryPasteboard = [](const std::string&) { return true; },
        });
        if (panelFirst) {
            panels->guardian()->show("First", "mic.slash", ghostAtTheRight());
            QQuickWindow* window = windowOf(panels->guardian()->balloon());
            ASSERT_NE(window, nullptr);
            ASSERT_TRUE(pumpUntil([&] { return GhostX11::readBack(window->winId()).viewable; }));
        }
        panels->takeStarted();
        panels->takeEnded();
        timers_->advance(CorvelleApp::CompanionPanels::warmUpQuietSeconds - 1);
        pump(std::chrono::milliseconds(200));
        EXPECT_FALSE(log.contains("Corvelle panels: first Qt Quick window warmed")) << "before the pause was over";
        timers_->advance(1);
        if (panelFirst) {
            pump(std::chrono::milliseconds(500));
            EXPECT_FALSE(log.contains("Corvelle panels: first Qt Quick window warmed"));
        } else {
            EXPECT_TRUE(pumpUntil([&] { return log.contains("Corvelle panels: first Qt Quick window warmed in"); }));
        }
    }
}

// A panel's window shown again before its release time is the same window; one hidden past it
// is let go with its scene graph, and the next show makes a new window that shows the new content.
TEST_F(EndToEndPanelWindows, AWindowHiddenPastItsReleaseTimeIsLetGoAndTheNextShowDrawsAgain)
{
    const auto anchor = ghostAtTheRight();
    auto& guardian = *panels_->guardian();
    guardian.show("First", "mic.slash", anchor);
    auto* host = dynamic_cast<CorvelleUI::QuickPanelHost*>(CorvelleUI::DeferredPanelHost::behind(guardian.balloon().host().get()));
    ASSERT_NE(host, nullptr);
    host->setReleaseDelay(std::chrono::milliseconds(400));
    QPointer<QQuickWindow> first = host->window();
    ASSERT_TRUE(pumpUntil([&] { return GhostX11::readBack(first->winId()).viewable; }));

    // Hidden for less than the delay, then shown again and kept shown past it: the same window.
    guardian.dismiss();
    pump(std::chrono::milliseconds(150));
    guardian.show("Second", "mic.slash", anchor);
    pump(std::chrono::milliseconds(600));
    EXPECT_EQ(host->window(), first.data());
    EXPECT_EQ(host->releasedWindows(), 0);

    bool invalidated = false;
    QObject::connect(first.data(), &QQuickWindow::sceneGraphInvalidated, [&] { invalidated = true; });
    guardian.dismiss();
    ASSERT_TRUE(pumpUntil([&] { return first.isNull(); }));
    EXPECT_EQ(host->releasedWindows(), 1);
    EXPECT_EQ(host->window(), nullptr);
    EXPECT_TRUE(invalidated) << "the scene graph went with the window";

    bool swapped = false;
    host->setOnFrameSwapped([&] { swapped = true; });
    guardian.show("Third", "mic.slash", anchor);
    QQuickWindow* again = host->window();
    ASSERT_NE(again, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return swapped && GhostX11::readBack(again->winId()).viewable; }));
    auto* text = host->item()->findChild<QQuickItem*>(QStringLiteral("guardian-text"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->property("text").toString(), "Third");
    EXPECT_TRUE(text->isVisible());
    EXPECT_GT(text->width(), 0);
}

// A balloon's view is compiled on the panels' loader thread at the first show of a new engine:
// the show is open at once, its window made and off screen with no view, and the balloon comes,
// placed, once the view is compiled. A dismissal before then keeps it off screen, and a second
// show before then is the one that comes, its tap the one that runs.
TEST_F(EndToEndPanelWindows, ABalloonsViewIsCompiledOffTheUIThreadAndTheBalloonComesOnceCompiled)
{
    enum class Meanwhile { nothing, dismissed, shownAgain };
    for (const auto meanwhile : { Meanwhile::nothing, Meanwhile::dismissed, Meanwhile::shownAgain }) {
        SCOPED_TRACE(meanwhile == Meanwhile::nothing ? "left to come"
                : meanwhile == Meanwhile::dismissed  ? "dismissed before it came"
                                                     : "shown again before it came");
        // Panels of their own: an engine that has compiled nothing yet.
        const auto panels = CorvelleApp::CompanionPanels::create({
            .timers = timers_,
            .screens = screens_,
            .windowSystem = CorvelleApp::x11PanelWindowSystem(compositor_),
            .recoveryPasteboard = [](const std::string&) { return true; },
        });
        auto& guardian = *panels->guardian();
        std::vector<std::string> tapped;
        guardian.show("First", "mic.slash", ghostAtTheRight(), [&] { tapped.push_back("First"); });
        auto* host = dynamic_cast<CorvelleUI::QuickPanelHost*>(
            CorvelleUI::DeferredPanelHost::behind(guardian.balloon().host().get()));
        ASSERT_NE(host, nullptr);
        QQuickWindow* window = host->window();
        ASSERT_NE(window, nullptr) << "the window is made at the show";
        EXPECT_EQ(host->item(), nullptr) << "the view was compiled before the show returned";
        EXPECT_TRUE(host->isShown());
        EXPECT_FALSE(host->frame()) << "placed before its size is known";
        EXPECT_FALSE(window->isVisible());
        bool everVisible = false;
        QObject::connect(window, &QWindow::visibleChanged, window, [&](bool visible) { everVisible |= visible; });
        std::string expected = "First";
        if (meanwhile == Meanwhile::dismissed) {
            guardian.dismiss();
            EXPECT_FALSE(host->isShown());
            // A view made ahead comes only once compiled, as the dismissed show would have.
            host->prepare(QStringLiteral("GuardianBalloonView"));
            ASSERT_TRUE(pumpUntil([&] { return host->preparedItem() != nullptr || host->item() != nullptr; }))
                << "the view never compiled";
            pump(std::chrono::milliseconds(300));
            EXPECT_EQ(host->item(), nullptr);
            EXPECT_FALSE(everVisible) << "a balloon dismissed while its view compiled came anyway";
            EXPECT_FALSE(guardian.isShowing());
            EXPECT_TRUE(tapped.empty());
            continue;
        }
        if (meanwhile == Meanwhile::shownAgain) {
            guardian.show("Second", "mic.slash", ghostAtTheRight(), [&] { tapped.push_back("Second"); });
            expected = "Second";
        }

        ASSERT_TRUE(pumpUntil([&] { return host->item() != nullptr; })) << "the view never came";
        ASSERT_TRUE(pumpUntil([&] { return GhostX11::readBack(window->winId()).viewable; }));
        auto* text = host->item()->findChild<QQuickItem*>(QStringLiteral("guardian-text"));
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->property("text").toString().toStdString(), expected);
        const auto plate = host->frame();
        ASSERT_TRUE(plate);
        EXPECT_EQ(plate->minY(), ghostAtTheRight().frame.maxY() + 6) << "placed beside the ghost once sized";
        const auto geometry = GhostX11::geometry(window->winId());
        EXPECT_EQ(geometry.x + geometry.width, QGuiApplication::primaryScreen()->geometry().width() - 8);

        GhostX11::click(geometry.x + 4, geometry.y + geometry.height / 2);
        EXPECT_TRUE(pumpUntil([&] { return !tapped.empty(); }));
        EXPECT_EQ(tapped, std::vector<std::string> { expected }) << "the tap of the show that came";
        EXPECT_FALSE(guardian.isShowing());
        EXPECT_TRUE(pumpUntil([&] { return !GhostX11::readBack(window->winId()).viewable; }));
    }
}

// A notice shown while the recovery panel is open beside the ghost goes above the panel: the
// two windows do not overlap on the screen, and every pixel of the panel's buttons is the
// panel's. The screen is saved to be looked at.
TEST_F(EndToEndPanelWindows, ANoticeOverAnOpenRecoveryPanelGoesAboveIt)
{
    const auto anchor = ghostAtTheRight();
    panels_->recovery()->show("Pick some of these words by hand.", anchor);
    QQuickWindow* recovery = windowOf(panels_->recovery()->balloon());
    ASSERT_NE(recovery, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return GhostX11::readBack(recovery->winId()).viewable; }));
    panels_->guardian()->show("Your microphone is muted.", "mic.slash", anchor);
    QQuickWindow* notice = windowOf(panels_->guardian()->balloon());
    ASSERT_NE(notice, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return GhostX11::readBack(notice->winId()).viewable; }));
    pump(std::chrono::milliseconds(400));
    ASSERT_TRUE(panels_->recovery()->isShowing());

    const auto a = GhostX11::geometry(recovery->winId());
    const auto b = GhostX11::geometry(notice->winId());
    const bool overlap = a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
    EXPECT_FALSE(overlap) << "recovery " << a.x << "," << a.y << " " << a.width << "x" << a.height << "; notice " << b.x
                          << "," << b.y << " " << b.width << "x" << b.height;
    EXPECT_LT(b.y + b.height, a.y + 1) << "the notice is above the panel";

    const auto shot = GhostX11::screenshot();
    QImage picture(shot.width, shot.height, QImage::Format_RGB32);
    for (int y = 0; y < shot.height; ++y) {
        for (int x = 0; x < shot.width; ++x) {
            picture.setPixel(x, y, 0xFF000000 | shot.at(x, y));
        }
    }
    const QRect both = QRect(a.x, a.y, a.width, a.height).united(QRect(b.x, b.y, b.width, b.height)).adjusted(-30, -30, 30, 30);
    const char* folder = std::getenv("CORVELLE_TEST_PICTURES");
    const QString path = QString::fromStdString(std::string(folder != nullptr ? folder : "/tmp") + "/notice-over-recovery.png");
    picture.copy(both).save(path);
    std::cout << "picture: " << path.toStdString() << "\n";
}

// The real ghost with the recovery panel open beside it, dragged across the screen with the
// pointer: once it has settled, the panel sits beside its new frame, where the placement puts a
// panel beside that frame, and covers nothing of the ghost's window. The screen is saved.
TEST_F(EndToEndPanelWindows, AfterTheGhostIsDraggedItsOpenPanelSitsBesideIt)
{
    Platform::QtGhostDesktop desktop;
    const auto queue = std::make_shared<Support::ManualMainQueue>();
    const auto character = CharacterKit::CharacterController::create(desktop.desktop(queue),
        [] { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); });
    desktop.follow(character->framePublisher());
    auto panels = CorvelleApp::CompanionPanels::create({
        .character = character,
        .timers = timers_,
        .screens = screens_,
        .windowSystem = CorvelleApp::x11PanelWindowSystem(compositor_),
        .recoveryPasteboard = [](const std::string&) { return true; },
    });
    const auto settle = [&](std::chrono::milliseconds duration) {
        const auto until = std::chrono::steady_clock::now() + duration;
        while (std::chrono::steady_clock::now() < until) {
            pump(std::chrono::milliseconds(10));
            queue->drain();
        }
    };
    ASSERT_TRUE(character->show({ 150, 200 }));
    settle(std::chrono::milliseconds(1500));
    panels->showRecovery("Pick some of these words by hand.");
    QQuickWindow* panel = windowOf(panels->recovery()->balloon());
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return GhostX11::readBack(panel->winId()).viewable; }));
    settle(std::chrono::milliseconds(300));
    const auto before = GhostX11::geometry(panel->winId());

    // Press on the ghost's middle, drag it left and down by steps, let go.
    const QPoint start = Platform::DesktopCoordinates::current().toScreen(*character->panelFrame()).toRect().center();
    GhostX11::movePointer(start.x(), start.y());
    settle(std::chrono::milliseconds(150));
    PlatformTests::pressLeftButton();
    settle(std::chrono::milliseconds(150));
    for (int step = 1; step <= 8; ++step) {
        GhostX11::movePointer(start.x() - 60 * step, start.y() + 30 * step);
        settle(std::chrono::milliseconds(80));
    }
    PlatformTests::releaseLeftButton();
    // The ghost settles where it was let go or at the edge it docks to.
    CharacterKit::Rect last = *character->panelFrame();
    for (int turn = 0; turn < 40; ++turn) {
        settle(std::chrono::milliseconds(150));
        const auto now = *character->panelFrame();
        if (now == last) {
            break;
        }
        last = now;
    }
    settle(std::chrono::milliseconds(300));

    const auto frame = *character->panelFrame();
    const auto plate = *panels->recovery()->balloon().host()->frame();
    const auto expected = CorvelleUI::BalloonPlacement::beside({ plate.width(), plate.height() },
        { frame, character->isDockedRight() }, screens_->screens(), screens_->mainScreen());
    EXPECT_DOUBLE_EQ(plate.minX(), expected.x);
    EXPECT_DOUBLE_EQ(plate.minY(), expected.y);
    const auto after = GhostX11::geometry(panel->winId());
    EXPECT_NE(after.x * 10000 + after.y, before.x * 10000 + before.y) << "the panel moved with the ghost";
    const QRect ghostOnScreen = Platform::DesktopCoordinates::current().toScreen(frame).toRect();
    const QRect plateOnScreen = Platform::DesktopCoordinates::current().toScreen(plate).toRect();
    EXPECT_FALSE(plateOnScreen.intersects(ghostOnScreen.adjusted(0, 0, 0, -ghostOnScreen.height() / 4)))
        << "the panel is above the ghost, not over it";

    const auto shot = GhostX11::screenshot();
    QImage picture(shot.width, shot.height, QImage::Format_RGB32);
    for (int y = 0; y < shot.height; ++y) {
        for (int x = 0; x < shot.width; ++x) {
            picture.setPixel(x, y, 0xFF000000 | shot.at(x, y));
        }
    }
    const char* folder = std::getenv("CORVELLE_TEST_PICTURES");
    const QString path = QString::fromStdString(std::string(folder != nullptr ? folder : "/tmp") + "/panel-after-ghost-drag.png");
    picture.copy(plateOnScreen.united(ghostOnScreen).adjusted(-40, -40, 40, 40)).save(path);
    std::cout << "picture: " << path.toStdString() << " ghost " << ghostOnScreen.x() << "," << ghostOnScreen.y()
              << " panel " << plateOnScreen.x() << "," << plateOnScreen.y() << "\n";
    panels.reset();
    character->hide();
    settle(std::chrono::milliseconds(100));
}

// Without a compositor a panel's window is shaped to its plate and has no per-pixel alpha: every
// pixel at the edge of the shape, on each row's two ends and along the top and bottom rows, is
// the plate's light surface, never the dark of a partly transparent pixel.
TEST_F(EndToEndPanelWindows, WithoutACompositorThePlatesShapedEdgeHasNoDarkOutline)
{
    ASSERT_FALSE(compositor_->composited());
    const auto anchor = ghostAtTheRight();
    struct Case {
        const char* name;
        std::function<void()> show;
        const CorvelleUI::BalloonPanel& balloon;
    };
    const Case cases[] = {
        { "the capsule of a notice", [&] { panels_->guardian()->show("Your microphone is muted.", "mic.slash", anchor); },
            panels_->guardian()->balloon() },
        { "the rounded plate of the recovery panel",
            [&] { panels_->recovery()->show("Pick some of these words by hand.", anchor); },
            panels_->recovery()->balloon() },
    };
    for (const auto& one : cases) {
        SCOPED_TRACE(one.name);
        one.show();
        QQuickWindow* window = windowOf(one.balloon);
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(pumpUntil([&] { return GhostX11::readBack(window->winId()).viewable; }));
        pump(std::chrono::milliseconds(400));
        const auto geometry = GhostX11::geometry(window->winId());
        const auto shape = GhostX11::boundingRegion(window->winId());
        ASSERT_FALSE(shape.empty()) << "the window is shaped";

        const auto shot = GhostX11::screenshot();
        const auto darkest = [&](int x, int y) {
            const auto pixel = shot.at(geometry.x + x, geometry.y + y);
            return static_cast<int>(std::min({ (pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF }));
        };
        int top = geometry.height;
        int bottom = 0;
        for (const auto& rect : shape) {
            top = std::min(top, rect.y);
            bottom = std::max(bottom, rect.y + rect.height - 1);
        }
        int checked = 0;
        int dark = 0;
        std::string first;
        const auto check = [&](int x, int y) {
            ++checked;
            if (darkest(x, y) < 0xB0) {
                if (dark++ == 0) {
                    first = std::to_string(x) + "," + std::to_string(y) + " is " + std::to_string(darkest(x, y));
                }
            }
        };
        for (const auto& rect : shape) {
            for (int y = rect.y; y < rect.y + rect.height; ++y) {
                check(rect.x, y);
                check(rect.x + rect.width - 1, y);
                if (y == top || y == bottom) {
                    for (int x = rect.x + 1; x < rect.x + rect.width - 1; ++x) {
                        check(x, y);
                    }
                }
            }
        }
        EXPECT_GT(checked, geometry.width) << "the edge was read";
        EXPECT_EQ(dark, 0) << dark << " of " << checked << " edge pixels are dark, first at " << first;
    }
}

TEST_F(EndToEndPanelWindows, WithACompositorTheBalloonDrawsItsShadowPastThePlate)
{
    PlatformTests::Compositor compositor;
    ASSERT_TRUE(compositor.started());
    ASSERT_TRUE(pumpUntil([&] { return compositor_->composited(); }));
    const auto anchor = ghostAtTheRight();
    panels_->emptyTake()->show(anchor);
    QQuickWindow* window = windowOf(panels_->emptyTake()->balloon());
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return GhostX11::readBack(window->winId()).viewable; }));
    pump(std::chrono::milliseconds(500));

    // The window is the plate and the shadow's margin on every side.
    const auto plate = *panels_->emptyTake()->balloon().host()->frame();
    const auto geometry = GhostX11::geometry(window->winId());
    EXPECT_EQ(geometry.width, static_cast<int>(plate.width()) + 2 * CorvelleUI::GhostTheme::shadowMargin);
    EXPECT_EQ(geometry.height, static_cast<int>(plate.height()) + 2 * CorvelleUI::GhostTheme::shadowMargin);
    // Read from the screen: the window's corner shows the desktop through it, the rows just below
    // the plate are darker than the desktop by the shadow, and the plate's top is white.
    const auto shot = GhostX11::screenshot();
    const int margin = CorvelleUI::GhostTheme::shadowMargin;
    const auto red = [](std::uint32_t pixel) { return static_cast<int>((pixel >> 16) & 0xFF); };
    const int desktop = red(shot.at(geometry.x - 10, geometry.y + geometry.height / 2));
    EXPECT_GT(red(shot.at(geometry.x + geometry.width / 2, geometry.y + margin + 2)), 0xF0);
    EXPECT_NEAR(red(shot.at(geometry.x + 1, geometry.y + 1)), desktop, 4) << "the corner of the window is transparent";
    const int belowPlate = red(shot.at(geometry.x + geometry.width / 2, geometry.y + geometry.height - margin + 2));
    EXPECT_LT(belowPlate, desktop - 8) << "the shadow darkens the desktop below the plate";
    // Clicks on the shadow go through: the input region is the plate.
    const auto input = GhostX11::inputRegion(window->winId());
    ASSERT_FALSE(input.empty());
    int firstRow = geometry.height;
    for (const auto& rect : input) {
        firstRow = std::min(firstRow, rect.y);
    }
    EXPECT_EQ(firstRow, margin);
}

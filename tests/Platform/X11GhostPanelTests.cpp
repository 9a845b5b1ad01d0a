// The ghost's window on the private desktop (Xvfb and openbox), with a compositor where a case
// starts one.
#include "Platform/QtGhostPanel.h"

#include <QApplication>
#include <QCursor>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QRasterWindow>
#include <QScreen>
#include <QStyleHints>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "CharacterKit/ResolvedSkinStyle.h"
#include "CharacterKit/ShapeHitTest.h"
#include "GhostWindowTestTools.h"
#include "Platform/CompositorMonitor.h"
#include "Platform/DesktopCoordinates.h"
#include "Platform/DesktopTestTools.h"
#include "Platform/FloatingPanels.h"
#include "Platform/QtFrameTicker.h"
#include "Platform/QtMainThreadTimers.h"
#include "Platform/QtQuickMenu.h"
#include "Platform/QtScreenList.h"
#include "TestCompositor.h"

namespace PlatformTests {
namespace {

using CharacterKit::Point;
using CharacterKit::Rect;
using Platform::QtGhostPanel;
using Platform::X11PanelTraits::PixelRect;

constexpr QRgb beneathColour = 0x2878C8; // the plain window under the ghost
constexpr QRgb bodyColour = 0xF0C040; // the stand-in drawing's ellipse
constexpr QRgb glowColour = 0xFFFFFF; // its half-transparent glow, drawn only with shadows
constexpr QRgb wholePanelColour = 0xC83232; // the whole panel, when the stand-in is asked to cover it
constexpr QRgb dotColour = 0x20A040; // a small square the stand-in draws when asked

// A stand-in for the ghost's drawing: an ellipse of one colour, 110 × 124 in the middle of the
// panel, and with shadows a half-transparent ring around it.
class EllipseDrawing final : public Platform::GhostDrawing {
public:
    void paint(QPainter& painter, const QSizeF& size, double, bool withShadows) override
    {
        ++paintCount;
        lastWithShadows = withShadows;
        if (coversPanel) {
            painter.fillRect(QRectF(QPointF(), size), QColor::fromRgb(wholePanelColour));
            return;
        }
        const QRectF body((size.width() - 110) / 2, (size.height() - 124) / 2, 110, 124);
        painter.setRenderHint(QPainter::Antialiasing);
        if (withShadows) {
            painter.setPen(QPen(QColor::fromRgba(0x80000000 | glowColour), 6));
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(body.adjusted(-3, -3, 3, 3));
        }
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgb(bodyColour));
        painter.drawEllipse(body);
        if (!dot.isEmpty()) {
            painter.fillRect(dot, QColor::fromRgb(dotColour));
        }
    }
    void setRepaintRequest(std::function<void()> request) override { repaint = std::move(request); }

    int paintCount = 0;
    bool lastWithShadows = false;
    bool coversPanel = false;
    QRectF dot; // a square drawn beside the ellipse when not empty
    std::function<void()> repaint;
};

// A plain window of one colour beneath the ghost that records the presses it gets.
class BeneathWindow final : public QRasterWindow {
public:
    int presses = 0;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(QRect(QPoint(), size()), QColor::fromRgb(beneathColour));
    }
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

// Another panel of ours (a balloon, later), at a level of its own.
class StandInPanel final : public QRasterWindow {
public:
    StandInPanel() { Platform::FloatingPanels::prepare(*this); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(QRect(QPoint(), size()), Qt::darkGreen);
    }
};

bool contains(const std::vector<std::string>& names, const std::string& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

std::ptrdiff_t stackIndex(GhostX11::Window window)
{
    const auto stacking = GhostX11::clientStacking();
    const auto found = std::find(stacking.begin(), stacking.end(), window);
    return found == stacking.end() ? -1 : found - stacking.begin();
}

bool regionContains(const std::vector<PixelRect>& region, int x, int y)
{
    return std::any_of(region.begin(), region.end(), [&](const PixelRect& rect) {
        return x >= rect.x && x < rect.x + rect.width && y >= rect.y && y < rect.y + rect.height;
    });
}

std::string hex(std::uint32_t colour)
{
    char text[16];
    std::snprintf(text, sizeof text, "#%06X", colour & 0xFFFFFF);
    return text;
}

class X11GhostPanelTest : public ::testing::Test {
protected:
    // The ghost's panel in screen pixels (top-left origin) and as the controller gives it.
    static constexpr QRect panelGeometry { 300, 200, 150, 200 };

    X11GhostPanelTest()
    {
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        application_ = std::make_unique<QApplication>(argc_, argv_);
        compositor_ = std::make_shared<Platform::CompositorMonitor>();
    }

    ~X11GhostPanelTest() override
    {
        panel_.reset();
        beneath_.reset();
        pump();
    }

    static void pump() { QCoreApplication::processEvents(QEventLoop::AllEvents, 20); }
    static bool waitFor(const std::function<bool()>& condition)
    {
        return waitUntil(condition, std::chrono::seconds(10), [] { pump(); });
    }
    // A few turns of the event loop, so that what the X server and the window manager do next
    // has come back.
    static void settle()
    {
        for (int turn = 0; turn < 10; ++turn) {
            pump();
            ::usleep(20'000);
        }
    }

    Rect desktopFrame() const { return Platform::DesktopCoordinates::current().toDesktop(QRectF(panelGeometry)); }

    void showBeneath()
    {
        beneath_ = std::make_unique<BeneathWindow>();
        beneath_->setGeometry(panelGeometry.adjusted(-100, -100, 100, 100));
        beneath_->show();
        ASSERT_TRUE(waitFor([&] { return GhostX11::activeWindow() == beneath_->winId(); }));
        settle();
    }

    void showGhost()
    {
        auto drawing = std::make_unique<EllipseDrawing>();
        drawing_ = drawing.get();
        panel_ = std::make_shared<QtGhostPanel>(
            desktopFrame(), std::move(drawing),
            [this](const CharacterKit::ResolvedSkinStyle&) {
                auto next = std::make_unique<EllipseDrawing>();
                drawing_ = next.get();
                return next;
            },
            compositor_);
        panel_->orderFrontWithoutActivating();
        ASSERT_TRUE(waitFor([&] { return GhostX11::readBack(ghostWindow()).viewable; }));
        ASSERT_TRUE(waitFor([&] { return drawing_->paintCount > 0; }));
        settle();
    }

    GhostX11::Window ghostWindow() const { return panel_->window()->winId(); }

    // Saves the screen for a look at it.
    static void savePicture(const GhostX11::Screenshot& shot, const std::string& name)
    {
        QImage image(shot.width, shot.height, QImage::Format_RGB32);
        for (int y = 0; y < shot.height; ++y) {
            for (int x = 0; x < shot.width; ++x) {
                image.setPixel(x, y, 0xFF000000 | shot.at(x, y));
            }
        }
        const char* folder = std::getenv("CORVELLE_TEST_PICTURES");
        const std::string path = std::string(folder != nullptr ? folder : "/tmp") + "/" + name + ".png";
        image.copy(panelGeometry.adjusted(-40, -40, 40, 40)).save(QString::fromStdString(path));
        std::cout << "picture: " << path << "\n";
    }

    int argc_ = 1;
    char name_[16] = "PlatformTests";
    char* argv_[2] = { name_, nullptr };
    std::unique_ptr<QApplication> application_;
    std::shared_ptr<Platform::CompositorMonitor> compositor_;
    std::unique_ptr<BeneathWindow> beneath_;
    std::shared_ptr<QtGhostPanel> panel_;
    EllipseDrawing* drawing_ = nullptr;
};

TEST_F(X11GhostPanelTest, NeverTakesTheFocusAndStaysOnEveryDesktop)
{
    showBeneath();
    showGhost();
    const auto window = ghostWindow();

    const auto properties = GhostX11::readBack(window);
    ASSERT_TRUE(properties.inputHint.has_value());
    EXPECT_FALSE(*properties.inputHint);
    EXPECT_FALSE(contains(properties.protocols, "WM_TAKE_FOCUS"));
    EXPECT_TRUE(contains(properties.states, "_NET_WM_STATE_ABOVE"));
    EXPECT_TRUE(contains(properties.states, "_NET_WM_STATE_SKIP_TASKBAR"));
    EXPECT_TRUE(contains(properties.states, "_NET_WM_STATE_SKIP_PAGER"));
    ASSERT_TRUE(properties.desktop.has_value());
    EXPECT_EQ(*properties.desktop, 0xFFFFFFFFU);
    std::cout << "_NET_WM_STATE after mapping:";
    for (const auto& state : properties.states) {
        std::cout << " " << state;
    }
    std::cout << "\n";

    // The focus and the active window stay the window beneath's, even when a window manager
    // offers the ghost the focus.
    EXPECT_EQ(GhostX11::activeWindow(), beneath_->winId());
    GhostX11::offerFocus(window);
    settle();
    EXPECT_EQ(GhostX11::activeWindow(), beneath_->winId());
    EXPECT_EQ(GhostX11::inputFocus(), beneath_->winId());
    EXPECT_FALSE(panel_->window()->isActive());

    // On another desktop the ghost is still shown; the window beneath is not.
    GhostX11::setDesktopCount(2);
    ASSERT_TRUE(waitFor([] { return GhostX11::currentDesktop() == 0; }));
    GhostX11::switchToDesktop(1);
    ASSERT_TRUE(waitFor([] { return GhostX11::currentDesktop() == 1; }));
    EXPECT_TRUE(waitFor([&] { return !GhostX11::readBack(beneath_->winId()).viewable; }));
    settle();
    EXPECT_TRUE(GhostX11::readBack(window).viewable);
    EXPECT_EQ(GhostX11::readBack(window).desktop, 0xFFFFFFFFU);
    GhostX11::switchToDesktop(0);
    ASSERT_TRUE(waitFor([] { return GhostX11::currentDesktop() == 0; }));
}

TEST_F(X11GhostPanelTest, TakesClicksOnlyInsideTheGhostUnlessItClaimsItsBounds)
{
    showGhost();
    const auto window = ghostWindow();

    // Every pixel of the window is in the input region exactly when its centre is inside the
    // ghost's ellipse (the view's y runs upwards).
    const auto checkEllipse = [&](int width, int height) {
        const auto region = GhostX11::inputRegion(window);
        const Rect bounds(0, 0, width, height);
        int mismatches = 0;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const bool expected = CharacterKit::ShapeHitTest::contains({ x + 0.5, height - (y + 0.5) }, bounds);
                mismatches += regionContains(region, x, y) != expected ? 1 : 0;
            }
        }
        EXPECT_EQ(mismatches, 0) << width << " x " << height;
        // The corners and the top and bottom bands go through; the middle is the ghost's.
        EXPECT_FALSE(regionContains(region, 0, 0));
        EXPECT_FALSE(regionContains(region, width - 1, height - 1));
        EXPECT_FALSE(regionContains(region, width / 2, 5));
        EXPECT_FALSE(regionContains(region, width / 2, height - 6));
        EXPECT_TRUE(regionContains(region, width / 2, height / 2));
    };
    checkEllipse(150, 200);

    panel_->setClaimsWholeBounds(true);
    settle();
    EXPECT_EQ(GhostX11::inputRegion(window), (std::vector<PixelRect> { { 0, 0, 150, 200 } }));

    panel_->setClaimsWholeBounds(false);
    settle();
    checkEllipse(150, 200);

    // A new size gets a new region. Without a compositor the new size starts a scene: the window
    // grows once to hold the scene's frames, and the region is the frame's, where it lies in it.
    Rect wider = desktopFrame();
    wider.size = { 240, 200 };
    panel_->setFrame(wider, true);
    ASSERT_TRUE(waitFor([&] { return panel_->window()->width() >= 240; }));
    settle();
    const QRect frameOnScreen = Platform::DesktopCoordinates::current().toScreen(wider).toRect();
    const QPoint offset = frameOnScreen.topLeft() - panel_->window()->geometry().topLeft();
    const auto region = GhostX11::inputRegion(window);
    const Rect bounds(0, 0, 240, 200);
    int mismatches = 0;
    for (int y = 0; y < panel_->window()->height(); ++y) {
        for (int x = 0; x < panel_->window()->width(); ++x) {
            const int fx = x - offset.x();
            const int fy = y - offset.y();
            const bool expected = fx >= 0 && fy >= 0 && fx < 240 && fy < 200
                && CharacterKit::ShapeHitTest::contains({ fx + 0.5, 200 - (fy + 0.5) }, bounds);
            mismatches += regionContains(region, x, y) != expected ? 1 : 0;
        }
    }
    EXPECT_EQ(mismatches, 0);
    // While it claims its bounds, the frame takes every click and the rest of the window none.
    panel_->setClaimsWholeBounds(true);
    settle();
    EXPECT_EQ(GhostX11::inputRegion(window), (std::vector<PixelRect> { { offset.x(), offset.y(), 240, 200 } }));
    panel_->setClaimsWholeBounds(false);

    // Back at its size from before, the window is the frame again.
    panel_->setFrame(desktopFrame(), true);
    ASSERT_TRUE(waitFor([&] { return panel_->window()->geometry() == panelGeometry; }));
    settle();
    checkEllipse(150, 200);
}

TEST_F(X11GhostPanelTest, KeepsOurPanelsInLevelOrderAboveOtherWindows)
{
    showBeneath();
    showGhost();
    StandInPanel balloon;
    balloon.setGeometry(panelGeometry.translated(60, 60));
    Platform::FloatingPanels::show(balloon, 3);
    ASSERT_TRUE(waitFor([&] { return stackIndex(balloon.winId()) >= 0; }));
    settle();

    EXPECT_LT(stackIndex(beneath_->winId()), stackIndex(balloon.winId()));
    EXPECT_LT(stackIndex(balloon.winId()), stackIndex(ghostWindow())) << "ghost at 25 above the panel at 3";

    panel_->setLevel(QtGhostPanel::belowFloatingLevel);
    EXPECT_TRUE(waitFor([&] { return stackIndex(ghostWindow()) < stackIndex(balloon.winId()); }))
        << "ghost at 2 below the panel at 3";
    EXPECT_LT(stackIndex(beneath_->winId()), stackIndex(ghostWindow()));

    panel_->setLevel(QtGhostPanel::statusBarLevel);
    EXPECT_TRUE(waitFor([&] { return stackIndex(balloon.winId()) < stackIndex(ghostWindow()); }));

    // Clicking the window beneath raises it, but not above our panels.
    GhostX11::click(panelGeometry.x() - 50, panelGeometry.y() - 50);
    settle();
    EXPECT_LT(stackIndex(beneath_->winId()), stackIndex(balloon.winId()));
    Platform::FloatingPanels::hide(balloon);
}

TEST_F(X11GhostPanelTest, ClicksOutsideTheGhostReachTheWindowBeneath)
{
    showBeneath();
    showGhost();
    std::vector<Point> downs;
    std::vector<std::pair<Point, int>> ups;
    std::vector<Point> rights;
    panel_->setMouseCallbacks({ .onMouseDown = [&](Point at) { downs.push_back(at); },
        .onMouseDragged = {},
        .onMouseUp = [&](Point at, int count) { ups.emplace_back(at, count); },
        .onRightMouseDown = [&](const CharacterKit::RightClickEvent& event) { rights.push_back(event.location); } });

    // A corner of the panel: the window beneath gets the press, the ghost nothing.
    GhostX11::click(panelGeometry.x() + 3, panelGeometry.y() + 3);
    EXPECT_TRUE(waitFor([&] { return beneath_->presses == 1; }));
    // The band below the ghost too.
    GhostX11::click(panelGeometry.center().x(), panelGeometry.bottom() - 4);
    EXPECT_TRUE(waitFor([&] { return beneath_->presses == 2; }));
    settle();
    EXPECT_TRUE(downs.empty());

    // The ghost's middle: the ghost gets it, at the pointer's desktop location, and the window
    // beneath nothing; the focus stays where it was.
    const QPoint middle = panelGeometry.center();
    GhostX11::click(middle.x(), middle.y());
    ASSERT_TRUE(waitFor([&] { return ups.size() == 1; }));
    ASSERT_EQ(downs.size(), 1U);
    const Point expected = Platform::DesktopCoordinates::current().toDesktop(QPointF(middle));
    EXPECT_EQ(downs[0], expected);
    EXPECT_EQ(ups[0].first, expected);
    EXPECT_EQ(ups[0].second, 1);
    EXPECT_EQ(beneath_->presses, 2);
    EXPECT_EQ(GhostX11::activeWindow(), beneath_->winId());
    EXPECT_EQ(GhostX11::inputFocus(), beneath_->winId());

    // A second click at once is a double click; the ghost counts it itself.
    GhostX11::click(middle.x(), middle.y());
    ASSERT_TRUE(waitFor([&] { return ups.size() == 2; }));
    EXPECT_EQ(ups[1].second, 2);

    // A right click, and a click with Control held, are right clicks and no press.
    GhostX11::click(middle.x(), middle.y(), 3);
    ASSERT_TRUE(waitFor([&] { return rights.size() == 1; }));
    GhostX11::click(middle.x() + 5, middle.y(), 1, true);
    ASSERT_TRUE(waitFor([&] { return rights.size() == 2; }));
    EXPECT_EQ(rights[1], Platform::DesktopCoordinates::current().toDesktop(QPointF(middle + QPoint(5, 0))));
    EXPECT_EQ(downs.size(), 2U);
    EXPECT_EQ(beneath_->presses, 2);
}

// Presses are counted by when they happened, not by when the UI thread got to them: three
// presses 60 ms apart stay a triple click though the first one's handling keeps the thread
// busy for longer than the double-click interval.
TEST_F(X11GhostPanelTest, ATripleClickStaysOneWhileTheUiThreadIsBusyBetweenItsPresses)
{
    showGhost();
    std::vector<int> counts;
    const auto busy = std::chrono::milliseconds(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 300);
    panel_->setMouseCallbacks({ .onMouseDown = {},
        .onMouseDragged = {},
        .onMouseUp =
            [&](Point, int count) {
                counts.push_back(count);
                if (counts.size() == 1) {
                    std::this_thread::sleep_for(busy);
                }
            },
        .onRightMouseDown = {} });

    const QPoint middle = panelGeometry.center();
    GhostX11::clicks(middle.x(), middle.y(), 3, 60);
    ASSERT_TRUE(waitFor([&] { return counts.size() == 3; }));
    EXPECT_EQ(counts, (std::vector<int> { 1, 2, 3 }));
}

// Without a compositor the window is only its silhouette, so what it claims beyond the drawing
// is clicked through all the same; with one, the claimed window takes every click.
TEST_F(X11GhostPanelTest, WhileClaimingItsBoundsTakesClicksInItsCorners)
{
    Compositor compositor;
    ASSERT_TRUE(compositor.started());
    ASSERT_TRUE(waitFor([&] { return compositor_->composited(); }));
    showBeneath();
    showGhost();
    int downs = 0;
    panel_->setMouseCallbacks({ .onMouseDown = [&](Point) { ++downs; } });

    GhostX11::click(panelGeometry.x() + 3, panelGeometry.y() + 3);
    ASSERT_TRUE(waitFor([&] { return beneath_->presses == 1; }));
    panel_->setClaimsWholeBounds(true);
    settle();
    GhostX11::click(panelGeometry.x() + 3, panelGeometry.y() + 3);
    ASSERT_TRUE(waitFor([&] { return downs == 1; }));
    settle();
    EXPECT_EQ(beneath_->presses, 1);
    EXPECT_EQ(GhostX11::inputFocus(), beneath_->winId());
}

TEST_F(X11GhostPanelTest, PopsItsQuickMenuUpAtThePointer)
{
    showGhost();
    Platform::QtQuickMenu menu;
    menu.menu().addAction(QStringLiteral("Wave"));
    const QPoint at = panelGeometry.center();
    panel_->popUpContextMenu(menu, { Platform::DesktopCoordinates::current().toDesktop(QPointF(at)) });
    ASSERT_TRUE(waitFor([&] { return menu.menu().isVisible(); }));
    EXPECT_EQ(menu.menu().geometry().topLeft(), at);
    menu.menu().close();
}

TEST_F(X11GhostPanelTest, WithoutACompositorTheWindowIsShapedToTheDrawing)
{
    ASSERT_FALSE(compositor_->composited());
    showBeneath();
    showGhost();
    EXPECT_FALSE(drawing_->lastWithShadows);
    const auto shot = GhostX11::screenshot();
    savePicture(shot, "ghost-without-compositor");

    const QRect g = panelGeometry;
    for (const QPoint corner : { g.topLeft(), g.topRight(), g.bottomLeft(), g.bottomRight() }) {
        EXPECT_EQ(hex(shot.at(corner.x(), corner.y())), hex(beneathColour))
            << "corner " << corner.x() << "," << corner.y();
    }
    EXPECT_EQ(hex(shot.at(g.center().x(), g.bottom() - 4)), hex(beneathColour)) << "band below the ghost";
    EXPECT_EQ(hex(shot.at(g.center().x(), g.center().y())), hex(bodyColour)) << "body";
    // Nothing black anywhere in the panel: what is not drawn is not shown.
    EXPECT_EQ(shot.blackPixels(g.left(), g.top(), g.right(), g.bottom()), 0);
    const auto shape = GhostX11::boundingRegion(ghostWindow());
    EXPECT_GT(shape.size(), 100U) << "one run per row of the silhouette";
}

TEST_F(X11GhostPanelTest, WithoutACompositorWhatAnotherPanelCoveredIsShownAgainWhenItGoes)
{
    ASSERT_FALSE(compositor_->composited());
    showBeneath();
    showGhost();
    const int paintsBefore = drawing_->paintCount;
    const QRect g = panelGeometry;
    StandInPanel cover;
    cover.setGeometry(g.adjusted(20, 30, -20, -30));
    Platform::FloatingPanels::show(cover, QtGhostPanel::statusBarLevel + 1);
    ASSERT_TRUE(waitFor([&] { return stackIndex(ghostWindow()) < stackIndex(cover.winId()); }));
    settle();
    ASSERT_EQ(hex(GhostX11::screenshot().at(g.center().x(), g.center().y())), hex(QColor(Qt::darkGreen).rgb()))
        << "the panel covers the ghost's middle";

    Platform::FloatingPanels::hide(cover);
    settle();
    const auto shot = GhostX11::screenshot();
    savePicture(shot, "ghost-uncovered-without-compositor");
    EXPECT_EQ(hex(shot.at(g.center().x(), g.center().y())), hex(bodyColour)) << "body";
    EXPECT_EQ(hex(shot.at(g.center().x(), g.top() + 31)), hex(beneathColour)) << "above the ellipse, inside the cover";
    EXPECT_EQ(shot.blackPixels(g.left(), g.top(), g.right(), g.bottom()), 0);
    EXPECT_EQ(drawing_->paintCount, paintsBefore) << "the picture on screen is shown again, not drawn again";
}

TEST_F(X11GhostPanelTest, WithACompositorTheWindowHasPerPixelAlpha)
{
    Compositor compositor;
    ASSERT_TRUE(compositor.started());
    ASSERT_TRUE(waitFor([&] { return compositor_->composited(); }));
    showBeneath();
    showGhost();
    EXPECT_TRUE(drawing_->lastWithShadows);
    EXPECT_EQ(GhostX11::boundingRegion(ghostWindow()), (std::vector<PixelRect> { { 0, 0, 150, 200 } }));
    settle();
    const auto shot = GhostX11::screenshot();
    savePicture(shot, "ghost-with-compositor");

    const QRect g = panelGeometry;
    for (const QPoint corner : { g.topLeft(), g.topRight(), g.bottomLeft(), g.bottomRight() }) {
        EXPECT_EQ(hex(shot.at(corner.x(), corner.y())), hex(beneathColour))
            << "corner " << corner.x() << "," << corner.y();
    }
    for (int x = g.left(); x <= g.right(); x += 10) {
        EXPECT_EQ(hex(shot.at(x, g.bottom() - 4)), hex(beneathColour)) << "band below the ghost at x " << x;
    }
    EXPECT_EQ(hex(shot.at(g.center().x(), g.center().y())), hex(bodyColour)) << "body";
    // The glow ring, half transparent, shows the window beneath through it.
    const std::uint32_t ring = shot.at(g.center().x(), g.center().y() - 62 - 3);
    EXPECT_NE(ring, beneathColour);
    EXPECT_NE(ring, glowColour);
    EXPECT_GT(ring & 0xFF, beneathColour & 0xFF) << hex(ring) << " blends the glow with the window beneath";
}

// Each frame starts from a transparent window: a frame that covered
// the whole panel leaves nothing behind in the corners of the next.
TEST_F(X11GhostPanelTest, WithACompositorAFrameLeavesNothingOfTheOneBeforeInItsCorners)
{
    Compositor compositor;
    ASSERT_TRUE(compositor.started());
    ASSERT_TRUE(waitFor([&] { return compositor_->composited(); }));
    showBeneath();
    showGhost();
    const QRect g = panelGeometry;
    const auto corners = [&] {
        const auto shot = GhostX11::screenshot();
        std::vector<std::string> colours;
        for (const QPoint corner : { g.topLeft(), g.topRight(), g.bottomLeft(), g.bottomRight() }) {
            colours.push_back(hex(shot.at(corner.x(), corner.y())));
        }
        return colours;
    };
    const auto paintAgain = [&](bool coversPanel) {
        drawing_->coversPanel = coversPanel;
        const int before = drawing_->paintCount;
        drawing_->repaint();
        ASSERT_TRUE(waitFor([&] { return drawing_->paintCount > before; }));
        settle();
    };
    paintAgain(true);
    EXPECT_EQ(corners(), std::vector<std::string>(4, hex(wholePanelColour))) << "the covering frame shows";
    paintAgain(false);
    EXPECT_EQ(corners(), std::vector<std::string>(4, hex(beneathColour)));
    const auto shot = GhostX11::screenshot();
    EXPECT_EQ(hex(shot.at(g.center().x(), g.center().y())), hex(bodyColour));
}

// The pointer is asked of the X server when a device moved it since the last look, and else only
// once the refresh period is over: a still pointer costs no round trip per look, a moved one is
// seen at the next look, also after a time without looks, and a warp (no device) once the refresh
// period is over.
TEST_F(X11GhostPanelTest, ScreenListAsksForThePointerOnlyAfterADeviceMovedItOrOncePerRefresh)
{
    int asked = 0;
    const auto ask = [&] {
        ++asked;
        return QCursor::pos();
    };
    const auto toScreen = [](const CharacterKit::Point& point) {
        return Platform::DesktopCoordinates::current().toScreen(point).toPoint();
    };
    {
        const Platform::QtScreenList screens(ask, std::chrono::hours(1));
        GhostX11::movePointer(200, 300);
        ASSERT_TRUE(waitFor([&] { return toScreen(screens.pointerLocation()) == QPoint(200, 300); }));
        settle();
        (void)screens.pointerLocation();
        const int settled = asked;
        for (int look = 0; look < 20; ++look) {
            EXPECT_EQ(toScreen(screens.pointerLocation()), QPoint(200, 300));
        }
        EXPECT_EQ(asked, settled) << "a still pointer is not asked for again";

        GhostX11::movePointer(420, 310);
        ASSERT_TRUE(waitFor([&] { return toScreen(screens.pointerLocation()) == QPoint(420, 310); }));
        EXPECT_LE(asked, settled + 3) << "one move, a few looks";

        // Nobody looks for a while (the ghost hidden): the watch stops listening, and the next
        // look after a move listens again and asks.
        const auto idleEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(2500);
        while (std::chrono::steady_clock::now() < idleEnd) {
            pump();
        }
        GhostX11::movePointer(300, 320);
        ASSERT_TRUE(waitFor([&] { return toScreen(screens.pointerLocation()) == QPoint(300, 320); }));
    }
    {
        // Asked of the X server on the watch's own connection: the same position as Qt's.
        const Platform::QtScreenList screens;
        GhostX11::movePointer(333, 344);
        ASSERT_TRUE(waitFor([&] { return toScreen(screens.pointerLocation()) == QPoint(333, 344); }));
        EXPECT_EQ(toScreen(screens.pointerLocation()), QCursor::pos());
    }
    {
        const Platform::QtScreenList screens(ask, std::chrono::milliseconds(200));
        (void)screens.pointerLocation();
        QCursor::setPos(QPoint(250, 260));
        ASSERT_TRUE(waitFor([&] { return toScreen(screens.pointerLocation()) == QPoint(250, 260); }))
            << "a warp is seen once the refresh period is over";
    }
}

TEST_F(X11GhostPanelTest, FollowsACompositorThatComesAndGoesWhileShown)
{
    showBeneath();
    showGhost();
    const auto window = ghostWindow();
    ASSERT_NE(GhostX11::boundingRegion(window), (std::vector<PixelRect> { { 0, 0, 150, 200 } }));

    auto compositor = std::make_unique<Compositor>();
    ASSERT_TRUE(compositor->started());
    ASSERT_TRUE(waitFor([&] { return compositor_->composited(); }));
    EXPECT_TRUE(waitFor([&] { return drawing_->lastWithShadows; }));
    EXPECT_EQ(GhostX11::boundingRegion(window), (std::vector<PixelRect> { { 0, 0, 150, 200 } }));
    settle();
    auto shot = GhostX11::screenshot();
    savePicture(shot, "ghost-compositor-started");
    EXPECT_EQ(hex(shot.at(panelGeometry.x(), panelGeometry.y())), hex(beneathColour));
    EXPECT_EQ(hex(shot.at(panelGeometry.center().x(), panelGeometry.center().y())), hex(bodyColour));

    // The compositor goes away: shaped again, without shadows, and no black.
    compositor->stop();
    ASSERT_TRUE(waitFor([&] { return !compositor_->composited(); }));
    EXPECT_TRUE(waitFor([&] { return !drawing_->lastWithShadows; }));
    EXPECT_TRUE(waitFor([&] { return GhostX11::boundingRegion(window).size() > 100; }));
    settle();
    shot = GhostX11::screenshot();
    savePicture(shot, "ghost-compositor-gone");
    EXPECT_EQ(hex(shot.at(panelGeometry.x(), panelGeometry.y())), hex(beneathColour));
    EXPECT_EQ(hex(shot.at(panelGeometry.center().x(), panelGeometry.center().y())), hex(bodyColour));
}

// The recording bar's scene resizes the panel on every frame, from the ghost's 150 × 200 to the
// bar's 220 × 90 and back. Every frame on screen shows the picture of its own size (the
// stand-in's ellipse centred in the panel); with a compositor none shows black. Without one,
// openbox reshapes its frame around the window after each resize and now and then a frame shows
// a thin black edge for that moment: counted and printed, not yet avoided.
class X11GhostPanelResizeTest : public X11GhostPanelTest, public ::testing::WithParamInterface<bool> { };

TEST_P(X11GhostPanelResizeTest, ResizesFrameByFrameWithoutBlackOrStaleFrames)
{
    std::unique_ptr<Compositor> compositor;
    if (GetParam()) {
        compositor = std::make_unique<Compositor>();
        ASSERT_TRUE(compositor->started());
        ASSERT_TRUE(waitFor([&] { return compositor_->composited(); }));
    }
    showBeneath();
    showGhost();
    const Rect start = desktopFrame();
    constexpr int steps = 24;
    const QRect area = panelGeometry.adjusted(-10, -10, 80, 10);
    QImage strip(area.width() * steps, area.height(), QImage::Format_RGB32);
    int blackFrames = 0;
    int staleFrames = 0;
    for (int step = 0; step < steps; ++step) {
        // Out and back, anchored at the panel's top left as the bar grows to the right.
        const double t = step < steps / 2 ? step / (steps / 2.0 - 1) : (steps - 1 - step) / (steps / 2.0 - 1);
        const double width = 150 + (220 - 150) * t;
        const double height = 200 + (90 - 200) * t;
        Rect frame(start.minX(), start.maxY() - height, width, height);
        panel_->setFrame(frame, true);
        // One frame's time, then what the screen shows.
        const auto frameEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(16);
        while (std::chrono::steady_clock::now() < frameEnd) {
            pump();
        }
        const auto shot = GhostX11::screenshot();
        const int black = shot.blackPixels(area.left(), area.top(), area.right(), area.bottom());
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                strip.setPixel(step * area.width() + x - area.left(), y - area.top(), 0xFF000000 | shot.at(x, y));
            }
        }
        blackFrames += black > 0 ? 1 : 0;
        // The centre of this frame's panel shows the body; a stale picture of another size shows
        // the window beneath there once the panel is wide and low.
        const QRectF onScreen = Platform::DesktopCoordinates::current().toScreen(frame);
        staleFrames += shot.at(int(onScreen.center().x()), int(onScreen.center().y())) != bodyColour ? 1 : 0;
    }
    const char* folder = std::getenv("CORVELLE_TEST_PICTURES");
    const std::string path = std::string(folder != nullptr ? folder : "/tmp") + "/ghost-resize-"
        + (GetParam() ? "composited" : "shaped") + ".png";
    strip.save(QString::fromStdString(path));
    std::cout << "picture: " << path << " (" << blackFrames << " frames with black, " << staleFrames
              << " with the body off centre)\n";
    if (GetParam()) {
        EXPECT_EQ(blackFrames, 0);
    }
    EXPECT_EQ(staleFrames, 0);
}

INSTANTIATE_TEST_SUITE_P(X11, X11GhostPanelResizeTest, ::testing::Bool(),
    [](const auto& info) { return info.param ? "WithCompositor" : "WithoutCompositor"; });

// With and without a compositor: a frame identical to the one on screen is neither painted nor
// flushed (the X server reports no damage and no shape change), and a frame that changes a small
// square flushes that square only, which then shows.
class X11GhostPanelFrameTest : public X11GhostPanelTest, public ::testing::WithParamInterface<bool> { };

TEST_P(X11GhostPanelFrameTest, AnIdenticalFrameIsNotFlushedAndAChangedOneFlushesOnlyWhatChanged)
{
    const bool composited = GetParam();
    std::optional<Compositor> compositor;
    if (composited) {
        compositor.emplace();
        ASSERT_TRUE(compositor->started());
        ASSERT_TRUE(waitFor([&] { return compositor_->composited(); }));
    }
    showBeneath();
    showGhost();
    GhostX11::WindowReports reports(ghostWindow());
    settle();
    (void)reports.take();

    const int repainted = panel_->repaintedFrames();
    const int unchanged = panel_->unchangedFrames();
    const int shapes = panel_->boundingShapesSet();
    for (int frame = 1; frame <= 5; ++frame) {
        const int before = drawing_->paintCount;
        drawing_->repaint();
        ASSERT_TRUE(waitFor([&] { return drawing_->paintCount > before; }));
    }
    settle();
    auto counts = reports.take();
    EXPECT_EQ(counts.damage, 0) << "pixels " << counts.damagedPixels;
    EXPECT_EQ(counts.shapes, 0);
    EXPECT_EQ(panel_->unchangedFrames(), unchanged + 5);
    EXPECT_EQ(panel_->repaintedFrames(), repainted);
    EXPECT_EQ(panel_->boundingShapesSet(), shapes);

    // A square inside the ellipse: the silhouette stays, and only the square is flushed.
    const QRect dot(72, 90, 6, 6);
    drawing_->dot = QRectF(dot);
    drawing_->repaint();
    ASSERT_TRUE(waitFor([&] { return panel_->repaintedFrames() > repainted; }));
    settle();
    counts = reports.take();
    EXPECT_GE(counts.damage, 1);
    EXPECT_GE(counts.left, dot.left());
    EXPECT_GE(counts.top, dot.top());
    EXPECT_LE(counts.right, dot.right() + 1);
    EXPECT_LE(counts.bottom, dot.bottom() + 1);
    EXPECT_LE(counts.damagedPixels, long(counts.damage) * dot.width() * dot.height());
    EXPECT_EQ(counts.shapes, 0);
    EXPECT_EQ(panel_->boundingShapesSet(), shapes);
    auto shot = GhostX11::screenshot();
    savePicture(shot, composited ? "ghost-changed-square-composited" : "ghost-changed-square");
    const QPoint middle = panelGeometry.topLeft() + dot.center();
    EXPECT_EQ(hex(shot.at(middle.x(), middle.y())), hex(dotColour));
    EXPECT_EQ(hex(shot.at(panelGeometry.center().x(), panelGeometry.center().y() + 20)), hex(bodyColour));

    // The square moved above the ellipse, which spans rows 38 to 162: without a compositor the
    // silhouette changed, and the bounding shape is set once.
    drawing_->dot = QRectF(70, 14, 6, 6);
    const int before = panel_->repaintedFrames();
    drawing_->repaint();
    ASSERT_TRUE(waitFor([&] { return panel_->repaintedFrames() > before; }));
    settle();
    counts = reports.take();
    EXPECT_EQ(panel_->boundingShapesSet(), shapes + (composited ? 0 : 1));
    EXPECT_EQ(counts.shapes > 0, !composited);
    shot = GhostX11::screenshot();
    EXPECT_EQ(hex(shot.at(panelGeometry.left() + 73, panelGeometry.top() + 17)), hex(dotColour));
}

INSTANTIATE_TEST_SUITE_P(X11, X11GhostPanelFrameTest, ::testing::Bool(),
    [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "WithACompositor" : "WithoutACompositor"; });

// The silhouette of one row of pixels: '.' transparent, 'o' opaque, 'e' an edge pixel at alpha 200,
// 'h' one at exactly half alpha (128) and 'l' one under it (100), each premultiplied. The row is
// cut into runs wherever a pixel under half alpha lies, whether or not the pixels fall in groups
// of four; kept edge pixels become opaque in their own colour and the rest stay as drawn.
TEST(QtGhostPanelSilhouette, KeepsTheRunsOfHalfAlphaPixelsAndMakesThemOpaque)
{
    constexpr QRgb opaque = 0xFF336699;
    constexpr QRgb edge = qRgba(100, 50, 20, 200);
    constexpr QRgb edgeOpaque = qRgba(127, 63, 25, 255); // each channel × 255 / 200, truncated
    constexpr QRgb half = qRgba(64, 32, 0, 128);
    constexpr QRgb halfOpaque = qRgba(127, 63, 0, 255);
    constexpr QRgb low = qRgba(40, 20, 10, 100);
    const auto drawn = [&](char c) -> QRgb {
        switch (c) {
        case 'o':
            return opaque;
        case 'e':
            return edge;
        case 'h':
            return half;
        case 'l':
            return low;
        default:
            return 0;
        }
    };
    const auto kept = [&](char c) -> QRgb {
        switch (c) {
        case 'e':
            return edgeOpaque;
        case 'h':
            return halfOpaque;
        default:
            return drawn(c);
        }
    };
    struct Case {
        const char* row;
        std::vector<std::pair<int, int>> runs; // start and width
    };
    const std::vector<Case> cases {
        { "........", {} },
        { "..l....l...", {} },
        { "oooooooooooo", { { 0, 12 } } },
        { "ooooooooo", { { 0, 9 } } },
        { ".....oooooooo.....", { { 5, 8 } } },
        { "....h......", { { 4, 1 } } },
        { "...o", { { 3, 1 } } },
        { "e", { { 0, 1 } } },
        { "ooooeooooooe", { { 0, 12 } } },
        { "oooolooooooo", { { 0, 4 }, { 5, 7 } } },
        { "oo.oo..eeh.l.ooooooooo", { { 0, 2 }, { 3, 2 }, { 7, 3 }, { 13, 9 } } },
        { "eeeeeeehhhheoe", { { 0, 14 } } },
    };
    const auto argb = [](QRgb colour) {
        char text[16];
        std::snprintf(text, sizeof text, "#%08X", colour);
        return std::string(text);
    };
    for (const auto& c : cases) {
        const std::string row = c.row;
        const int width = static_cast<int>(row.size());
        // Two rows, the second the same: each row's runs are its own, in order.
        QImage picture(width, 2, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < width; ++x) {
                picture.setPixel(x, y, drawn(row[static_cast<std::size_t>(x)]));
            }
        }
        const auto runs = QtGhostPanel::takeSilhouette(picture);
        std::vector<PixelRect> expected;
        for (int y = 0; y < 2; ++y) {
            for (const auto& [start, length] : c.runs) {
                expected.push_back({ start, y, length, 1 });
            }
        }
        EXPECT_EQ(runs, expected) << row;
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < width; ++x) {
                EXPECT_EQ(argb(picture.pixel(x, y)), argb(kept(row[static_cast<std::size_t>(x)])))
                    << row << " at " << x << ", " << y;
            }
        }
    }
}

TEST_F(X11GhostPanelTest, TicksAtTheScreensRateAwakeAndTwelveASecondAsleep)
{
    Platform::QtFrameTicker ticker;
    ticker.setPreferredFrameRateRange({ 80, 120, 120 });
    const double screenRate = QGuiApplication::primaryScreen()->refreshRate();
    EXPECT_EQ(ticker.framesPerSecond(), screenRate > 0 ? std::min(screenRate, 120.0) : 60.0);
    ticker.setPreferredFrameRateRange({ 10, 15, 12 });
    EXPECT_EQ(ticker.framesPerSecond(), 12);

    // Ticks come with rising time stamps until the ticker is stopped, from inside a tick too.
    ticker.setPreferredFrameRateRange({ 80, 120, 120 });
    std::vector<double> stamps;
    ticker.start([&](double stamp) {
        stamps.push_back(stamp);
        if (stamps.size() == 5) {
            ticker.stop();
        }
    });
    ASSERT_TRUE(waitFor([&] { return stamps.size() == 5; }));
    settle();
    EXPECT_EQ(stamps.size(), 5U);
    EXPECT_TRUE(std::is_sorted(stamps.begin(), stamps.end()));
    EXPECT_LT(stamps.front(), stamps.back());
}

// A rest asked in a tick skips that many frames of the schedule; a wake, or the first motion of
// the pointer a device moves, brings the next tick forward to the next frame. Rests are only
// taken from inside a tick.
TEST_F(X11GhostPanelTest, ARestSkipsFramesUntilItEndsOrTheTickerIsWokenOrThePointerMoves)
{
    Platform::QtScreenList screens;
    Platform::QtFrameTicker ticker(
        {}, [&](std::function<void()> moved) { return screens.watchPointerMotion(std::move(moved)); });
    ticker.setPreferredFrameRateRange({ 80, 120, 120 });
    const double period = 1 / ticker.framesPerSecond();
    EXPECT_FALSE(ticker.rest(10)) << "outside a tick";
    GhostX11::movePointer(40, 40);
    ASSERT_TRUE(waitFor([&] { return screens.pointerLocation().x > 0; }));
    settle();

    struct Rest {
        const char* name;
        int frames;
        std::function<void()> during; // started as the rest begins
        double atLeast; // seconds to the next tick
        double below;
    };
    const Rest rests[] = {
        { "a rest of 12 frames", 12, [] {}, 11 * period, 1e9 },
        { "woken 60 ms into a rest of a second", int(1 / period),
            [&] { QTimer::singleShot(60, [&] { ticker.wake(); }); }, 0.055, 0.6 },
        { "the pointer moved 60 ms into a rest of a second", int(1 / period),
            [&] { QTimer::singleShot(60, [] { GhostX11::movePointer(80, 90); }); }, 0.055, 0.6 },
        { "after the move, a still pointer: a rest of half a second", int(0.5 / period), [] {}, 0.5 - 2 * period, 1e9 },
    };
    std::vector<double> stamps;
    std::size_t next = 0;
    bool granted = true;
    ticker.start([&](double stamp) {
        stamps.push_back(stamp);
        (void)screens.pointerLocation();
        // Two plain frames between rests.
        if (stamps.size() % 3 != 0 || next == std::size(rests)) {
            return;
        }
        granted = granted && ticker.rest(rests[next].frames);
        rests[next].during();
        ++next;
    });
    ASSERT_TRUE(waitFor([&] { return stamps.size() >= 3 * std::size(rests) + 1; }));
    ticker.stop();
    EXPECT_TRUE(granted);
    EXPECT_FALSE(ticker.resting());
    for (std::size_t i = 0; i < std::size(rests); ++i) {
        const double gap = stamps[3 * i + 3] - stamps[3 * i + 2];
        EXPECT_GE(gap, rests[i].atLeast) << rests[i].name;
        EXPECT_LT(gap, rests[i].below) << rests[i].name;
    }
}

TEST_F(X11GhostPanelTest, RunsOneShotTimersOnTheEventLoopUnlessInvalidated)
{
    Platform::QtMainThreadTimers timers;
    EXPECT_EQ(timers.doubleClickInterval(), QGuiApplication::styleHints()->mouseDoubleClickInterval() / 1000.0);
    int fired = 0;
    int cancelled = 0;
    auto kept = timers.schedule(0.01, [&] { ++fired; });
    auto dropped = timers.schedule(0.01, [&] { ++cancelled; });
    dropped->invalidate();
    auto destroyed = timers.schedule(0.01, [&] { ++cancelled; });
    destroyed.reset();
    // One that drops its own handle while it runs.
    std::unique_ptr<Support::OneShotTimer> self;
    self = timers.schedule(0.0, [&] {
        self.reset();
        ++fired;
    });
    ASSERT_TRUE(waitFor([&] { return fired == 2; }));
    settle();
    EXPECT_EQ(fired, 2);
    EXPECT_EQ(cancelled, 0);
}

} // namespace
} // namespace PlatformTests

// The character on the ghost's real desktop (Xvfb and openbox, with a compositor where a case
// starts one): the controller's frames drawn in its raster window, read back from the screen.
#include "Platform/QtGhostDesktop.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QRasterWindow>
#include <QScreen>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CharacterKit/CharacterController.h"
#include "CharacterUI/GhostCharacterView.h"
#include "GhostWindowTestTools.h"
#include "Platform/CompositorMonitor.h"
#include "Platform/DesktopCoordinates.h"
#include "Platform/DesktopTestTools.h"
#include "Platform/QtGhostPanel.h"
#include "TestCompositor.h"

namespace PlatformTests {
namespace {

using AppCore::Activity;
using CharacterKit::Rect;

constexpr QRgb beneathColour = 0x2878C8;

// A plain frameless window of one colour under the right side of the screen, where the ghost
// shows.
class PlainWindow final : public QRasterWindow {
public:
    PlainWindow() { setFlag(Qt::FramelessWindowHint); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(QRect(QPoint(), size()), QColor::fromRgb(beneathColour));
    }
};

int channelDistance(QRgb a, QRgb b)
{
    return std::max({ std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b)) });
}

QImage pictureOf(const GhostX11::Screenshot& shot, const QRect& area)
{
    QImage image(area.size(), QImage::Format_RGB32);
    for (int y = 0; y < area.height(); ++y) {
        for (int x = 0; x < area.width(); ++x) {
            image.setPixel(x, y, 0xFF000000 | shot.at(area.x() + x, area.y() + y));
        }
    }
    return image;
}

std::string savePicture(const QImage& image, const std::string& name)
{
    const char* folder = std::getenv("CORVELLE_TEST_PICTURES");
    const std::string path = std::string(folder != nullptr ? folder : "/tmp") + "/" + name + ".png";
    image.save(QString::fromStdString(path));
    std::cout << "picture: " << path << "\n";
    return path;
}

class X11GhostDesktopTest : public ::testing::TestWithParam<bool> {
protected:
    static constexpr QRect beneathGeometry { 760, 120, 520, 800 };

    X11GhostDesktopTest()
    {
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        application_ = std::make_unique<QApplication>(argc_, argv_);
        host_ = std::make_unique<Platform::QtGhostDesktop>();
        character_ = CharacterKit::CharacterController::create(host_->desktop(mainQueue_),
            [] { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); });
        host_->follow(character_->framePublisher());
    }

    ~X11GhostDesktopTest() override
    {
        character_->hide();
        character_.reset();
        beneath_.reset();
        pump();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        host_.reset();
    }

    void pump()
    {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        mainQueue_->drain();
    }
    bool waitFor(const std::function<bool()>& condition)
    {
        return waitUntil(condition, std::chrono::seconds(10), [this] { pump(); });
    }
    // Runs the event loop for `duration`, ticks and repaints included.
    void run(std::chrono::milliseconds duration)
    {
        const auto end = std::chrono::steady_clock::now() + duration;
        while (std::chrono::steady_clock::now() < end) {
            pump();
        }
    }

    void startCompositorWhenAsked()
    {
        if (!GetParam()) {
            ASSERT_FALSE(host_->compositor()->composited());
            return;
        }
        compositor_ = std::make_unique<Compositor>();
        ASSERT_TRUE(compositor_->started());
        ASSERT_TRUE(waitFor([&] { return host_->compositor()->composited(); }));
    }

    void showBeneathAndGhost()
    {
        beneath_ = std::make_unique<PlainWindow>();
        beneath_->setGeometry(beneathGeometry);
        beneath_->show();
        ASSERT_TRUE(waitFor([&] { return GhostX11::readBack(beneath_->winId()).viewable; }));
        run(std::chrono::milliseconds(200));
        ASSERT_TRUE(character_->show({ 150, 200 }));
        ASSERT_TRUE(
            waitFor([&] { return ghostWindow() != nullptr && GhostX11::readBack(ghostWindow()->winId()).viewable; }));
    }

    QWindow* ghostWindow() const
    {
        const auto panel = host_->panels()->newest();
        return panel ? panel->window() : nullptr;
    }

    // The panel's frame on the screen, in X11's pixels.
    QRect panelOnScreen() const
    {
        return Platform::DesktopCoordinates::current().toScreen(*character_->panelFrame()).toRect();
    }
    const char* mode() const { return GetParam() ? "composited" : "shaped"; }

    int argc_ = 1;
    char name_[16] = "PlatformTests";
    char* argv_[2] = { name_, nullptr };
    std::unique_ptr<QApplication> application_;
    std::shared_ptr<Support::ManualMainQueue> mainQueue_ = std::make_shared<Support::ManualMainQueue>();
    std::unique_ptr<Platform::QtGhostDesktop> host_;
    std::shared_ptr<CharacterKit::CharacterController> character_;
    std::unique_ptr<PlainWindow> beneath_;
    std::unique_ptr<Compositor> compositor_;
};

// What the screen shows of the ghost is the character's own picture of its current frame, awake,
// listening and asleep: every opaque pixel of the view's picture (away from its edges, which the
// breathing moves) shows on the screen in its colour, and what the picture leaves transparent
// shows the window beneath.
TEST_P(X11GhostDesktopTest, ShowsTheCharactersFramesAtTheRightEdgeOverTheWindowBeneath)
{
    startCompositorWhenAsked();
    showBeneathAndGhost();
    struct State {
        const char* name;
        AppCore::CharacterState state;
        int leastOpaque; // pixels of the picture that are opaque and away from its edges
        double leastShown; // the share of the ghost's width on the screen
    };
    const std::vector<State> states {
        { "listening", AppCore::CharacterState(Activity::listening, AppCore::Mood::neutral, 0, 0.6), 3000, 0.66 },
        { "idle", AppCore::CharacterState(Activity::peeking, AppCore::Mood::neutral, 0, 0), 1000, 0.1 },
        // Asleep, the ghost shows only a faded sliver beyond the edge: none of it is opaque.
        { "asleep", AppCore::CharacterState(Activity::sleeping, AppCore::Mood::neutral, 0, 0), 0, 0.1 },
    };
    for (const auto& state : states) {
        SCOPED_TRACE(state.name);
        character_->render(state.state);
        run(std::chrono::milliseconds(1500));

        const QRect panel = panelOnScreen();
        const int screenWidth = QGuiApplication::primaryScreen()->geometry().width();
        // Docked at the right edge, partly beyond it.
        EXPECT_EQ(panel.width(), 150);
        EXPECT_EQ(panel.height(), 200);
        EXPECT_GE(panel.right() + 1, screenWidth);
        EXPECT_LE(panel.x(), screenWidth - state.leastShown * 150);
        ASSERT_TRUE(beneathGeometry.contains(panel.intersected(QRect(0, 0, screenWidth, 4096))))
            << panel.x() << "," << panel.y() << " " << panel.width() << " x " << panel.height();

        CharacterUI::GhostCharacterView view(character_->skin());
        view.setTransparency(
            GetParam() ? CharacterUI::Transparency::perPixelAlpha : CharacterUI::Transparency::silhouette);
        view.setFrame(character_->frame());
        const auto shot = GhostX11::screenshot();
        const QImage expected = view.render(panel.size(), 1).convertToFormat(QImage::Format_ARGB32);
        const QRect visible = panel.intersected(QRect(0, 0, screenWidth, shot.height));
        savePicture(
            pictureOf(shot, visible.adjusted(-40, -40, 0, 40)), std::string("ghost-") + state.name + "-" + mode());

        int opaque = 0;
        int opaqueMatching = 0;
        int black = 0;
        int drawn = 0;
        int drawnShown = 0;
        for (int y = 2; y < panel.height() - 2; ++y) {
            for (int x = 2; x < visible.width() - 2; ++x) {
                const QRgb onScreen = shot.at(panel.x() + x, panel.y() + y);
                black += onScreen == 0 ? 1 : 0;
                if (qAlpha(expected.pixel(x, y)) >= 192) {
                    ++drawn;
                    drawnShown += onScreen != beneathColour ? 1 : 0;
                }
                bool inside = true;
                for (int dy = -2; dy <= 2 && inside; ++dy) {
                    for (int dx = -2; dx <= 2 && inside; ++dx) {
                        inside = qAlpha(expected.pixel(x + dx, y + dy)) == 255;
                    }
                }
                if (inside) {
                    ++opaque;
                    opaqueMatching += channelDistance(onScreen, expected.pixel(x, y)) <= 24 ? 1 : 0;
                }
            }
        }
        // Without a compositor a breath that moves the silhouette's edge may show it black for the
        // moment the window manager's frame takes the new shape: never more than a row's worth.
        EXPECT_LE(black, GetParam() ? 0 : visible.width());
        EXPECT_GE(opaque, state.leastOpaque) << "the ghost's body";
        EXPECT_GE(opaqueMatching, opaque * 9 / 10) << opaqueMatching << " of " << opaque;
        // What the picture draws at least mostly opaque is on the screen over the window beneath.
        EXPECT_GT(drawn, 100);
        EXPECT_GE(drawnShown, drawn * 9 / 10) << drawnShown << " of " << drawn;

        // The panel's corners on the screen and the band along its bottom show the window beneath.
        for (const QPoint point : { panel.topLeft(), panel.bottomLeft() }) {
            EXPECT_EQ(shot.at(point.x(), point.y()), beneathColour) << point.x() << "," << point.y();
        }
        if (state.state.activity != Activity::listening) {
            continue;
        }
        EXPECT_EQ(shot.at(panel.x() + 40, panel.bottom() - 1), beneathColour);
        // The bubble is open above the ghost: some of the picture's top quarter is drawn and shown.
        int bubble = 0;
        for (int y = 0; y < panel.height() / 4; ++y) {
            for (int x = 0; x < visible.width(); ++x) {
                bubble += shot.at(panel.x() + x, panel.y() + y) != beneathColour ? 1 : 0;
            }
        }
        EXPECT_GT(bubble, 200);
    }
}

// The recording bar's scene grows the panel out of the ghost frame by frame and takes it back.
// With a compositor every frame the screen shows during both transitions is free of black.
// Without one the window is sized once for the scene and the frame moves inside it; still, the
// window manager's frame takes the window's new shape a moment before the picture is there, and
// now and then a screenshot catches a few black pixels at an edge that moved (and one larger patch
// where the window grew for the scene): counted and printed.
TEST_P(X11GhostDesktopTest, GrowsIntoTheRecordingBarAndBackWithoutBlackFrames)
{
    startCompositorWhenAsked();
    showBeneathAndGhost();
    run(std::chrono::milliseconds(300));

    const QRect area = beneathGeometry.adjusted(1, 1, -1, -1);
    int frames = 0;
    int blackFrames = 0;
    int sizes = 0;
    QSize lastSize;
    QImage strip;
    // Screens every frame's time until `done` holds (and a few frames more), at most 30 s: each
    // screenshot holds up the loop, and a tick moves the scene on by 1/30 s at most.
    const auto capture = [&](const std::string& phase, const std::function<bool()>& done) {
        std::vector<QImage> pictures;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        int after = 0;
        while (std::chrono::steady_clock::now() < end && after < 3) {
            after += done() ? 1 : 0;
            const auto frameEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(16);
            while (std::chrono::steady_clock::now() < frameEnd) {
                pump();
            }
            const auto shot = GhostX11::screenshot();
            const int black = shot.blackPixels(area.left(), area.top(), area.right(), area.bottom());
            ++frames;
            blackFrames += black > 0 ? 1 : 0;
            if (black > 0) {
                QRect where;
                for (int y = area.top(); y <= area.bottom(); ++y) {
                    for (int x = area.left(); x <= area.right(); ++x) {
                        if (shot.at(x, y) == 0) {
                            where |= QRect(x, y, 1, 1);
                        }
                    }
                }
                const QRect p = panelOnScreen();
                std::cout << phase << " frame " << frames << ": " << black << " black pixels in " << where.x() << ","
                          << where.y() << " " << where.width() << " x " << where.height() << ", panel " << p.x() << ","
                          << p.y() << " " << p.width() << " x " << p.height() << "\n";
                savePicture(pictureOf(shot, where.adjusted(-30, -30, 30, 30).intersected(area)),
                    std::string("ghost-black-") + std::to_string(frames));
            }
            const QSize size = panelOnScreen().size();
            sizes += size != lastSize ? 1 : 0;
            lastSize = size;
            if (pictures.size() < 40) {
                const QRect around = panelOnScreen().adjusted(-20, -20, 20, 20).intersected(area);
                pictures.push_back(pictureOf(shot, QRect(around.x(), area.y() + 280, area.right() - around.x(), 320)));
            }
        }
        int width = 0;
        for (const auto& picture : pictures) {
            width += picture.width();
        }
        QImage sheet(std::max(width, 1), 320, QImage::Format_RGB32);
        sheet.fill(Qt::white);
        QPainter painter(&sheet);
        int x = 0;
        for (const auto& picture : pictures) {
            painter.drawImage(x, 0, picture);
            x += picture.width();
        }
        savePicture(sheet, std::string("ghost-recording-") + phase + "-" + mode());
    };

    character_->render(AppCore::CharacterState(Activity::recording, AppCore::Mood::neutral, 0, 0));
    capture("grow", [&] { return character_->frame().sceneProgress >= 0.999; });
    EXPECT_GT(character_->frame().sceneProgress, 0.99);
    EXPECT_NE(panelOnScreen().size(), QSize(150, 200));
    character_->render(AppCore::CharacterState(Activity::peeking, AppCore::Mood::neutral, 0, 0));
    capture("shrink", [&] { return !character_->frame().sceneActive; });
    EXPECT_EQ(panelOnScreen().size(), QSize(150, 200));

    std::cout << frames << " frames, " << sizes << " sizes, " << blackFrames << " with black\n";
    EXPECT_GT(sizes, 6) << "the panel grew frame by frame";
    RecordProperty("blackFrames", blackFrames);
    if (GetParam()) {
        EXPECT_EQ(blackFrames, 0);
    }
}

// The eyes follow the pointer a device moves: near the ghost, the frame's gaze turns up while the
// pointer is above its middle and down while it is below, back and forth.
TEST_P(X11GhostDesktopTest, EyesFollowThePointerADeviceMoves)
{
    startCompositorWhenAsked();
    showBeneathAndGhost();
    const QPoint centre = panelOnScreen().center();
    const auto gazeFollows = [&](int dy, const std::function<bool(double)>& holds) {
        GhostX11::movePointer(centre.x(), centre.y() + dy);
        return waitFor([&] { return holds(character_->framePublisher().value().gaze.height); });
    };
    for (int turn = 0; turn < 2; ++turn) {
        EXPECT_TRUE(gazeFollows(-90, [](double height) { return height < -0.2; })) << "up, turn " << turn;
        EXPECT_TRUE(gazeFollows(90, [](double height) { return height > 0.2; })) << "down, turn " << turn;
    }
}

// The ghost awake and idle, the pointer far away, over 10 s: it ticks only for the frames drawn
// differently from the one before, far fewer than the screen's, and what the X server is told of
// its window follows the pictures that changed: with a compositor one damaged rectangle each,
// never the whole window; without one a bounding shape only when the outline changed.
TEST_P(X11GhostDesktopTest, TheIdleGhostFlushesOnlyTheFramesThatChangeOverTenSeconds)
{
    startCompositorWhenAsked();
    GhostX11::movePointer(5, 5);
    showBeneathAndGhost();
    character_->render(AppCore::CharacterState(Activity::peeking, AppCore::Mood::neutral, 0, 0));
    run(std::chrono::milliseconds(1500));
    const auto panel = host_->panels()->newest();
    ASSERT_NE(panel, nullptr);
    int published = 0;
    auto counting = character_->framePublisher().subscribe([&](const CharacterKit::CharacterFrame&) { ++published; });
    GhostX11::WindowReports reports(ghostWindow()->winId());
    const int repainted0 = panel->repaintedFrames();
    const int shapes0 = panel->boundingShapesSet();
    run(std::chrono::seconds(10));
    const auto counts = reports.take();
    const int repainted = panel->repaintedFrames() - repainted0;
    const int shapes = panel->boundingShapesSet() - shapes0;
    std::cout << mode() << ": " << published << " frames published, " << repainted << " repainted, " << counts.damage
              << " damaged rectangles of " << counts.damagedPixels << " pixels, " << counts.shapes << " shape reports, "
              << shapes << " bounding shapes set\n";

    const double screenFrames = 10 * std::min(QGuiApplication::primaryScreen()->refreshRate(), 120.0);
    EXPECT_LT(published, screenFrames / 2) << "the ghost rests through the frames that show the same picture";
    EXPECT_GT(repainted, 20) << "the idle ghost still bobs and sways";
    EXPECT_LE(repainted, published) << "each picture is a frame ticked";
    if (GetParam()) {
        // The server reports damage after the flush: the repaint flushed just before the count
        // began may be reported inside it.
        EXPECT_LE(counts.damage, repainted + 1);
        EXPECT_LT(counts.damagedPixels, long(counts.damage) * 150 * 200) << "only what changed is flushed";
        EXPECT_EQ(counts.shapes, 0);
    } else {
        EXPECT_LE(shapes, repainted);
        EXPECT_LE(counts.shapes, 2 * shapes) << "a bounding shape, and the frame's copy of it, per change";
    }
}

INSTANTIATE_TEST_SUITE_P(X11, X11GhostDesktopTest, ::testing::Bool(),
    [](const auto& info) { return info.param ? "WithCompositor" : "WithoutCompositor"; });

// A window of ours as the perch target: its frame is its Qt geometry in desktop coordinates,
// which the controller takes as a perch on the screen.
TEST(X11GhostDesktop, TakesAPerchTargetsFrameFromItsWindowGeometry)
{
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    int argc = 1;
    char name[] = "PlatformTests";
    char* argv[] = { name, nullptr };
    QApplication application(argc, argv);
    PlainWindow overlay;
    overlay.setGeometry(QRect(400, 300, 360, 480));
    overlay.show();
    ASSERT_TRUE(waitUntil([&] { return GhostX11::readBack(overlay.winId()).viewable; }, std::chrono::seconds(10),
        [] { QCoreApplication::processEvents(); }));
    const int screenHeight = QGuiApplication::primaryScreen()->geometry().height();
    EXPECT_EQ(Platform::QtGhostDesktop::perchTargetFrame(overlay), Rect(400, screenHeight - 780, 360, 480));

    Platform::QtGhostDesktop host;
    auto queue = std::make_shared<Support::ManualMainQueue>();
    const auto character = CharacterKit::CharacterController::create(host.desktop(queue), [] { return 0.0; });
    EXPECT_TRUE(character->isUsablePerchRect(Platform::QtGhostDesktop::perchTargetFrame(overlay)));
    overlay.setGeometry(QRect(-2000, 300, 360, 480));
    EXPECT_FALSE(character->isUsablePerchRect(Platform::QtGhostDesktop::perchTargetFrame(overlay)));
}

} // namespace
} // namespace PlatformTests

// The ghost's drawing, rendered into images without a window and checked at the points its
// geometry gives. Every picture is written to the test's scratch folder, and copied to
// $CORVELLE_PICTURES_DIR when that is set, to be looked at.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include "AppCore/SkinCatalog.h"
#include "CharacterKit/ResolvedSkinStyle.h"
#include "CharacterUI/GhostCharacterView.h"
#include "CharacterUI/GhostRenderer.h"
#include "CharacterUI/PaintSupport.h"
#include "CharacterUI/SceneCurves.h"
#include "TestSupport/ScratchFolder.h"

namespace {

using AppCore::Activity;
using CharacterKit::ArmPose;
using CharacterKit::CharacterFrame;
using CharacterKit::EdgeSide;
using CharacterKit::ResolvedSkinStyle;
using CharacterKit::SkinRGB;
using namespace CharacterUI;

constexpr double shimmerAtMiddle = 0.18 + (0.05 - 0.18) * (0.5 - 0.38) / (0.55 - 0.38);

void ensureApplication()
{
    static QGuiApplication* application = [] {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
        static int argc = 1;
        static char name[] = "CharacterUITests";
        static char* argv[] = { name, nullptr };
        return new QGuiApplication(argc, argv);
    }();
    (void)application;
}

std::filesystem::path resources()
{
    const char* folder = std::getenv("CORVELLE_RESOURCES");
    return folder ? std::filesystem::path(folder) : std::filesystem::path();
}

std::shared_ptr<const AppCore::DecodedImage> decode(const std::filesystem::path& file)
{
    QImage image(QString::fromStdString(file.string()));
    if (image.isNull())
        return nullptr;
    image = image.convertToFormat(QImage::Format_RGBA8888);
    auto decoded = std::make_shared<AppCore::DecodedImage>();
    decoded->width = image.width();
    decoded->height = image.height();
    for (int y = 0; y < image.height(); ++y)
        decoded->pixels.insert(
            decoded->pixels.end(), image.constScanLine(y), image.constScanLine(y) + image.width() * 4);
    return decoded;
}

ResolvedSkinStyle catalogSkin(std::string_view id)
{
    const auto catalog = AppCore::SkinCatalog::loadFromBundle(resources());
    const auto spec = catalog.skin(id);
    if (!spec) {
        ADD_FAILURE() << "no skin " << id << " under " << resources();
        return ResolvedSkinStyle::classic();
    }
    std::shared_ptr<const AppCore::DecodedImage> texture;
    if (spec->material.textureAsset)
        texture = decode(resources() / "Skins" / (*spec->material.textureAsset + ".png"));
    return ResolvedSkinStyle(spec->material, texture);
}

struct NamedSkin {
    std::string name;
    ResolvedSkinStyle style;
};

const std::vector<NamedSkin>& skins()
{
    static const std::vector<NamedSkin> all = [] {
        std::vector<NamedSkin> list;
        list.push_back({ "classic", ResolvedSkinStyle::classic() });
        list.push_back({ "textured", catalogSkin("skin_marble") });
        list.push_back({ "glowing", catalogSkin("skin_midnight") });
        list.push_back({ "diagonal", catalogSkin("skin_librarian") });
        return list;
    }();
    return all;
}

// The colour a skin's body shows at the centre of its box: its gradient half-way (or the
// texture's middle pixel), under the shimmer.
SkinRGB bodyCentre(const ResolvedSkinStyle& skin, AppCore::Mood mood = AppCore::Mood::neutral)
{
    SkinRGB colour;
    if (skin.texture) {
        const auto& t = *skin.texture;
        const auto* pixel = &t.pixels[(static_cast<std::size_t>(t.height / 2) * t.width + t.width / 2) * 4];
        colour = { pixel[0] / 255.0, pixel[1] / 255.0, pixel[2] / 255.0 };
    } else {
        std::vector<double> locations;
        std::vector<SkinRGB> colours;
        for (const auto& stop : skin.gradientStops(mood)) {
            colours.push_back(stop.color.rgb);
            locations.push_back(stop.location);
        }
        colour = SkinRGB::sample(colours, locations, 0.5);
    }
    if (skin.shimmer) {
        colour = { colour.r + (1 - colour.r) * shimmerAtMiddle, colour.g + (1 - colour.g) * shimmerAtMiddle,
            colour.b + (1 - colour.b) * shimmerAtMiddle };
    }
    return colour;
}

// The arms' and paws' colour half-way down.
SkinRGB limbCentre(const ResolvedSkinStyle& skin)
{
    std::vector<double> locations;
    std::vector<SkinRGB> colours;
    for (const auto& stop :
        skin.isClassic ? skin.gradientStops(AppCore::Mood::neutral) : skin.shadedStops(AppCore::Mood::neutral)) {
        colours.push_back(stop.color.rgb);
        locations.push_back(stop.location);
    }
    return SkinRGB::sample(colours, locations, 0.5);
}

SkinRGB over(SkinRGB top, double alpha, SkinRGB below)
{
    return { top.r * alpha + below.r * (1 - alpha), top.g * alpha + below.g * (1 - alpha),
        top.b * alpha + below.b * (1 - alpha) };
}

QColor pixel(const QImage& image, double x, double y)
{
    const double ratio = image.devicePixelRatio();
    return image.pixelColor(static_cast<int>(std::floor(x * ratio)), static_cast<int>(std::floor(y * ratio)));
}

::testing::AssertionResult near(const QColor& actual, SkinRGB expected, double tolerance = 0.035)
{
    const double dr = std::abs(actual.redF() - expected.r);
    const double dg = std::abs(actual.greenF() - expected.g);
    const double db = std::abs(actual.blueF() - expected.b);
    if (actual.alpha() >= 250 && dr <= tolerance && dg <= tolerance && db <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << actual.redF() << ", " << actual.greenF() << ", "
                                         << actual.blueF() << ", alpha " << actual.alpha() << ") is not (" << expected.r
                                         << ", " << expected.g << ", " << expected.b << ")";
}

// The smallest rect holding every pixel with an alpha above 8, in logical points.
QRectF drawnBounds(const QImage& image)
{
    int left = image.width(), right = -1, top = image.height(), bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(line[x]) > 8) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    if (right < 0)
        return {};
    const double r = image.devicePixelRatio();
    return QRectF(left / r, top / r, (right - left + 1) / r, (bottom - top + 1) / r);
}

::testing::AssertionResult within(const QRectF& drawn, const QRectF& allowed)
{
    if (allowed.contains(drawn))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "drawn (" << drawn.left() << ", " << drawn.top() << ") - (" << drawn.right()
                                         << ", " << drawn.bottom() << ") reaches beyond (" << allowed.left() << ", "
                                         << allowed.top() << ") - (" << allowed.right() << ", " << allowed.bottom()
                                         << ")";
}

class Pictures {
public:
    Pictures()
        : folder_("ghostdraw")
    {
    }
    void write(const QImage& image, const std::string& name)
    {
        const auto file = folder_ / (name + ".png");
        EXPECT_TRUE(image.save(QString::fromStdString(file.string()))) << file;
        if (const char* copies = std::getenv("CORVELLE_PICTURES_DIR")) {
            std::filesystem::create_directories(copies);
            std::filesystem::copy_file(file, std::filesystem::path(copies) / file.filename(),
                std::filesystem::copy_options::overwrite_existing);
        }
    }

private:
    TestSupport::ScratchFolder folder_;
};

Pictures& pictures()
{
    static Pictures instance;
    return instance;
}

// A frame of the ghost standing still (no lean, bob or squash, full size), docked right.
CharacterFrame still()
{
    CharacterFrame frame;
    frame.scale = 1;
    frame.peek = 1;
    frame.edgeSide = EdgeSide::right;
    frame.clock = 0.5; // the recording dot's pulse at its height
    return frame;
}

enum class Scene { free, recording, perched };

struct FrameCase {
    std::string name;
    CharacterFrame frame;
    Scene scene = Scene::free;
};

std::vector<FrameCase> frameTable()
{
    std::vector<FrameCase> cases;
    auto add = [&](std::string name, Scene scene, std::function<void(CharacterFrame&)> pose) {
        CharacterFrame frame = still();
        pose(frame);
        cases.push_back({ std::move(name), frame, scene });
    };
    add("peeking", Scene::free, [](CharacterFrame& f) { f.gaze = { 0.4, 0.2 }; });
    add("listening", Scene::free, [](CharacterFrame& f) {
        f.activity = Activity::listening;
        f.bubbleScale = 1;
        f.waveEnergy = 0.6;
        f.audioLevel = 0.5;
        f.leanZ = 1;
        f.eyeWiden = 0.3;
        f.mouthOpen = 0.25;
        f.clock = 1.37;
    });
    add("processing", Scene::free, [](CharacterFrame& f) {
        f.activity = Activity::processing;
        f.bubbleScale = 1;
        f.browRaise = 0.3;
        f.gaze = { 0, -0.6 };
        f.clock = std::numbers::pi / 8.4; // the first dot at its pulse's height
    });
    add("delivering", Scene::free, [](CharacterFrame& f) {
        f.activity = Activity::delivering;
        f.bubbleScale = 1;
        f.deliveredLabel = std::string("Text Editor");
        f.mouthCurve = 0.7;
        f.mouthOpen = 0.2;
        f.armPose = ArmPose::gesture;
        f.armR = 1;
    });
    add("needsYou", Scene::free, [](CharacterFrame& f) {
        f.activity = Activity::needsYou;
        f.eyeWiden = 1;
        f.browRaise = 0.6;
        f.browAsym = 0.3;
        f.armPose = ArmPose::gesture;
        f.armL = 1;
        f.secretGlow = 0.8;
        f.recDot = 1;
    });
    add("muted", Scene::free, [](CharacterFrame& f) {
        f.activity = Activity::muted;
        f.armPose = ArmPose::coverEars;
        f.armL = 1;
        f.armR = 1;
        f.eyeOpen = 0.2; // squeezed shut
        f.mouthCurve = -0.5;
    });
    add("napping", Scene::free, [](CharacterFrame& f) {
        f.activity = Activity::napping;
        f.sink = 0.25;
        f.eyeOpen = 0.1;
    });
    add("sleeping", Scene::free, [](CharacterFrame& f) {
        f.activity = Activity::sleeping;
        f.sink = 0.5;
        f.eyeOpen = 0;
        f.mouthOpen = 0.15;
    });
    for (double progress : { 0.0, 0.5, 1.0 }) {
        add("recording-" + std::to_string(static_cast<int>(progress * 100)), Scene::recording, [=](CharacterFrame& f) {
            f.activity = Activity::recording;
            f.sceneActive = true;
            f.sceneProgress = progress;
            f.recordingSeconds = 65;
        });
    }
    add("recording-paused", Scene::recording, [](CharacterFrame& f) {
        f.activity = Activity::recording;
        f.sceneActive = true;
        f.sceneProgress = 1;
        f.recordingSeconds = 65;
        f.recordingPaused = true;
    });
    for (double progress : { 0.85, 0.95, 1.0 }) {
        add("perched-" + std::to_string(static_cast<int>(progress * 100)), Scene::perched,
            [=](CharacterFrame& f) { f.perchProgress = progress; });
    }
    return cases;
}

const QSize panel(150, 200);

struct WithApplication {
    WithApplication() { ensureApplication(); }
};

class GhostRendering : public ::testing::Test {
protected:
    WithApplication application;
    GhostRenderer renderer;
};

// The free ghost's square: S = 110 in the 110 × 124 box centred in the panel.
constexpr double S = 110;

void checkFreeGhost(const QImage& image, const FrameCase& c, const ResolvedSkinStyle& skin)
{
    const CharacterFrame& f = c.frame;
    const QPointF centre(75, 100 + f.sink * S * 0.15);
    EXPECT_TRUE(near(pixel(image, centre.x(), centre.y()), bodyCentre(skin))) << "the body's centre";

    const double grow = 1 + 0.03 * f.leanZ;
    const double rim = skin.inkEdge ? 0.018 * S : 0;
    const double eyeX = (0.075 * S + (0.155 * S + rim) / 2) * grow;
    const double eyeY = centre.y() - 0.05 * S * grow;
    for (double side : { -1.0, 1.0 })
        EXPECT_TRUE(near(pixel(image, centre.x() + side * eyeX, eyeY), skin.ink.rgb, 0.05)) << "the eye's ink " << side;

    QRectF allowed = QRectF(20, 45 + f.sink * S * 0.15, S, S).adjusted(-12, -12, 12, 14);
    if (f.bubbleScale > 0.01) {
        // The stack sits 30 points left of the centre (tail on the right) and 66 points up.
        const double stackTop = 100 - 66 - BubbleLayout::stackHeight / 2;
        allowed = allowed.united(QRectF(0, stackTop - 8, 150, 60));
    }
    EXPECT_TRUE(within(drawnBounds(image), allowed));
}

void checkBubble(const QImage& image, const FrameCase& c, const ResolvedSkinStyle& skin)
{
    using namespace BubbleLayout;
    const CharacterFrame& f = c.frame;
    const SkinRGB white { 1, 1, 1 };
    const SkinRGB accentColour = skin.glow ? skin.glow->rgb : SkinRGB { 0.55, 0.67, 0.98 };
    const double accentAlpha = skin.glow ? skin.glow->opacity : 1.0;
    const double stackTop = 100 - 66 - stackHeight / 2;
    const double mid = stackTop + paddingY + contentHeight / 2;
    if (f.activity == Activity::listening) {
        const double left = 45 - (soundBarsWidth + 2 * paddingX) / 2 + paddingX;
        for (int i = 0; i < 5; ++i) {
            const double x = left + i * (barWidth + barGap) + barWidth / 2;
            EXPECT_TRUE(near(pixel(image, x, mid), over(accentColour, 0.9 * accentAlpha, white), 0.05)) << "bar " << i;
        }
        // The pill is white between the bars' row and its edge.
        EXPECT_TRUE(near(pixel(image, 45, stackTop + 3), white, 0.02));
        // The larger tail dot, 11 points in from the right edge.
        const double right = 45 + (soundBarsWidth + 2 * paddingX) / 2;
        EXPECT_TRUE(
            near(pixel(image, right - largeDotInset - largeDot / 2, stackTop + pillHeight + spacing + largeDot / 2),
                white, 0.03));
        EXPECT_LT(pixel(image, right - 2, stackTop + pillHeight + spacing + largeDot / 2).alpha(), 60);
    } else if (f.activity == Activity::processing) {
        const double left = 45 - (typingDotsWidth + 2 * paddingX) / 2 + paddingX;
        const double pulse = dotPulse(0, f.clock);
        EXPECT_TRUE(near(pixel(image, left + dotSide / 2, mid), over(skin.ink.rgb, 0.3 + 0.55 * pulse, white), 0.05));
    } else if (f.activity == Activity::delivering) {
        // Somewhere in the check mark's box, the accent colour.
        int accentPixels = 0;
        const SkinRGB expected = over(accentColour, accentAlpha, white);
        for (double y = mid - 5; y <= mid + 5; y += 1)
            for (double x = 0; x < 150; x += 1)
                accentPixels += near(pixel(image, x, y), expected, 0.04) ? 1 : 0;
        EXPECT_GT(accentPixels, 6);
    }
}

struct BarGeometry {
    double fit = std::min(200.0 / 90, 150.0 / 220);
    double lift = 0; // the entrance offset
    QPointF at(double x, double y) const { return { 75 + (x - 110) * fit, 200 - (90 - y - lift) * fit }; }
};

void checkRecordingBar(const QImage& image, const FrameCase& c, const ResolvedSkinStyle& skin, Transparency mode)
{
    const CharacterFrame& f = c.frame;
    BarGeometry g;
    g.lift = (1 - f.sceneProgress) * -28;
    const QPointF middle = g.at(110, 58);
    const SkinRGB bar = [&] {
        std::vector<double> locations;
        std::vector<SkinRGB> colours;
        for (const auto& stop : skin.gradientStops(AppCore::Mood::neutral)) {
            colours.push_back(stop.color.rgb);
            locations.push_back(stop.location);
        }
        return SkinRGB::sample(colours, locations, 0.5);
    }();
    if (f.sceneProgress >= 0.5) {
        EXPECT_TRUE(near(pixel(image, middle.x(), middle.y()), bar)) << "the bar's middle";
        // The bar's rectangle: the opaque run through its middle row spans its width.
        const int row = static_cast<int>(middle.y());
        int left = -1, right = -1;
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, row).alpha() >= 250) {
                if (left < 0)
                    left = x;
                right = x;
            }
        }
        EXPECT_NEAR(left, g.at(10, 58).x(), 1.5);
        EXPECT_NEAR(right + 1, g.at(210, 58).x(), 1.5);
    }
    const QPointF dot = g.at(24, 58);
    if (f.sceneProgress == 1 && !f.recordingPaused) {
        EXPECT_TRUE(near(pixel(image, dot.x(), dot.y()), { 0.93, 0.19, 0.20 }, 0.05)) << "the recording dot";
    }
    if (f.recordingPaused) {
        EXPECT_TRUE(near(pixel(image, dot.x(), dot.y()), over(skin.ink.rgb, 0.35, bar), 0.05)) << "the paused dot";
    }
    if (f.sceneProgress == 0.5) {
        EXPECT_TRUE(near(pixel(image, dot.x(), dot.y()), bar)) << "no items before the texts come in";
    }
    if (f.sceneProgress == 0) {
        // Only the doubled head, 28 points above its place: its body's centre.
        const QPointF head = g.at(110, 88.28 - 46);
        EXPECT_TRUE(near(pixel(image, head.x(), head.y()), bodyCentre(skin)));
        EXPECT_LT(pixel(image, g.at(15, 58).x(), g.at(15, 58).y()).alpha(), 40) << "no bar yet";
    }
    if (f.sceneProgress == 1) {
        // The paws grip the top edge, or are lifted off it while paused.
        const double dx = f.recordingPaused ? 16.5 : 23;
        const double dy = f.recordingPaused ? 16 : 3.5;
        const QPointF paw = g.at(110 - dx, 36 - dy + 6.5);
        if (skin.texture) {
            EXPECT_EQ(pixel(image, paw.x(), paw.y()).alpha(), 255);
        } else {
            EXPECT_TRUE(near(pixel(image, paw.x(), paw.y()), limbCentre(skin), 0.04)) << "the left paw";
        }
        // The glow shows beyond the bar's end only with a compositor.
        const QPointF beyond = g.at(5, 58);
        const QColor glow = pixel(image, beyond.x(), beyond.y());
        if (mode == Transparency::perPixelAlpha) {
            EXPECT_GT(glow.alpha(), 5);
            EXPECT_GT(glow.redF(), glow.greenF() + 0.3);
        } else {
            EXPECT_EQ(glow.alpha(), 0);
        }
    }
    // Nothing above the content's box (the head's peak included).
    EXPECT_TRUE(within(drawnBounds(image), QRectF(0, 200 - (90 + 28 + 60) * g.fit, 150, 200)));
}

void checkPerched(const QImage& image, const FrameCase& c, const ResolvedSkinStyle& skin)
{
    const auto curves = PerchCurves::at(c.frame.perchProgress, false);
    const double rise = ((124 - S) / 2 + 0.09 * S) - (26 - 0.52 * S);
    EXPECT_NEAR(rise, 48.1, 1e-9);
    EXPECT_TRUE(near(pixel(image, 75, 100 - curves.settle * rise), bodyCentre(skin))) << "the settled body";
    const double pawY = 38 + 26 - 7.0 / 92 * S + 26.0 / 92 * S / 2;
    for (double x : { 20.0, 130.0 }) {
        const QColor paw = pixel(image, x, pawY + (1 - curves.paws) * 7);
        if (curves.paws == 0) {
            EXPECT_LT(paw.alpha(), 128) << "no paws yet at " << x;
        } else if (curves.paws == 1 && !skin.texture) {
            EXPECT_TRUE(near(paw, limbCentre(skin), 0.04)) << "the paw at " << x;
        } else if (curves.paws == 1) {
            EXPECT_EQ(paw.alpha(), 255);
        }
    }
    EXPECT_TRUE(within(drawnBounds(image), QRectF(-1, 38 - curves.settle * rise - 14, 152, 124 + 28)));
}

TEST_F(GhostRendering, TableOfFramesInEverySkinShowsEachPartWhereItsGeometryPutsIt)
{
    for (const auto& skin : skins()) {
        for (const auto& c : frameTable()) {
            SCOPED_TRACE(skin.name + " " + c.name);
            const QImage image = renderer.renderFrame(c.frame, skin.style, panel, 1);
            ASSERT_EQ(image.size(), panel);
            pictures().write(image, skin.name + "-" + c.name);
            switch (c.scene) {
            case Scene::free:
                checkFreeGhost(image, c, skin.style);
                checkBubble(image, c, skin.style);
                break;
            case Scene::recording:
                checkRecordingBar(image, c, skin.style, Transparency::perPixelAlpha);
                break;
            case Scene::perched:
                checkPerched(image, c, skin.style);
                break;
            }
            // The panel's corners are always clear.
            for (const QPointF corner : { QPointF(0, 0), QPointF(149, 0), QPointF(0, 199), QPointF(149, 199) })
                EXPECT_EQ(pixel(image, corner.x(), corner.y()).alpha(), 0);
        }
    }
}

TEST_F(GhostRendering, WithoutACompositorShadowsAndGlowsAreLeftOutAndTheSilhouetteIsTheBody)
{
    renderer.setTransparency(Transparency::silhouette);
    const auto& glowing = skins()[2].style;
    for (const auto& c : frameTable()) {
        SCOPED_TRACE(c.name);
        const QImage image = renderer.renderFrame(c.frame, glowing, panel, 1);
        if (c.name == "peeking" || c.name == "recording-100") {
            pictures().write(image, "silhouette-" + c.name);
        }
        if (c.scene == Scene::recording)
            checkRecordingBar(image, c, glowing, Transparency::silhouette);
    }
    const QImage peeking = renderer.renderFrame(still(), glowing, panel, 1);
    // The body spans 29.9 ... 120.1 across and 54.9 ... 145.1 down; beside and below it nothing.
    EXPECT_EQ(pixel(peeking, 27, 100).alpha(), 0) << "no halo";
    EXPECT_EQ(pixel(peeking, 75, 148).alpha(), 0) << "no shadow";
    EXPECT_EQ(pixel(peeking, 75, 100).alpha(), 255);
    const auto rows = silhouetteRows(peeking);
    ASSERT_FALSE(rows.empty());
    QRect bounds;
    for (const QRect& run : rows)
        bounds = bounds.united(run);
    EXPECT_NEAR(bounds.left(), 30, 1);
    EXPECT_NEAR(bounds.right() + 1, 120, 1);
    EXPECT_NEAR(bounds.top(), 55, 1);
    EXPECT_NEAR(bounds.bottom() + 1, 145, 1);

    renderer.setTransparency(Transparency::perPixelAlpha);
    const QImage composited = renderer.renderFrame(still(), glowing, panel, 1);
    EXPECT_GT(pixel(composited, 27, 100).alpha(), 0) << "the halo";
    EXPECT_GT(pixel(composited, 75, 148).alpha(), 0) << "the shadow";
}

TEST_F(GhostRendering, DrawsAtTheDevicePixelRatio)
{
    CharacterFrame frame = frameTable()[1].frame; // listening
    const QImage sharp = renderer.renderFrame(frame, ResolvedSkinStyle::classic(), panel, 2);
    pictures().write(sharp, "classic-listening-dpr2");
    EXPECT_EQ(sharp.size(), QSize(300, 400));
    EXPECT_EQ(sharp.devicePixelRatio(), 2);
    checkFreeGhost(sharp, frameTable()[1], ResolvedSkinStyle::classic());
    checkBubble(sharp, frameTable()[1], ResolvedSkinStyle::classic());
}

TEST_F(GhostRendering, OpacityFadesTheWholePictureOnce)
{
    CharacterFrame frame = still();
    frame.opacity = 0.4;
    const QImage faded = renderer.renderFrame(frame, ResolvedSkinStyle::classic(), panel, 1);
    EXPECT_NEAR(pixel(faded, 75, 100).alphaF(), 0.4, 0.01);
    // The eyes over the body: one fade of the composed picture, not of each layer.
    EXPECT_NEAR(pixel(faded, 75 + 0.075 * S + 0.155 * S / 2, 100 - 0.05 * S).alphaF(), 0.4, 0.01);
    frame.opacity = 0;
    EXPECT_TRUE(drawnBounds(renderer.renderFrame(frame, ResolvedSkinStyle::classic(), panel, 1)).isEmpty());
    frame.activity = Activity::recording;
    frame.sceneProgress = 1;
    frame.opacity = 0.5;
    const QImage bar = renderer.renderFrame(frame, ResolvedSkinStyle::classic(), panel, 1);
    const QPointF middle = BarGeometry().at(110, 58);
    EXPECT_NEAR(pixel(bar, middle.x(), middle.y()).alphaF(), 0.5, 0.01);
}

TEST_F(GhostRendering, BadSkinInputGetsItsFallbacksAndNeverFails)
{
    AppCore::SkinMaterial material;
    material.bodyStops = { { "#zzz", 0 }, { "not a colour", 1 } };
    material.outlineHex = "#12345G";
    material.outlineOpacity = 7;
    material.inkHex = "";
    material.glowHex = "#ffcc00";
    material.glowOpacity = -3;
    material.glowRadius = -5;
    material.shimmer = false;
    // A texture whose pixels do not match its size, and one with no size at all.
    auto broken = std::make_shared<AppCore::DecodedImage>();
    broken->width = 10;
    broken->height = 10;
    broken->pixels = { 1, 2, 3 };
    for (const auto& texture : { broken, std::make_shared<AppCore::DecodedImage>() }) {
        const ResolvedSkinStyle skin(material, texture);
        const QImage image = renderer.renderFrame(still(), skin, panel, 1);
        pictures().write(image, "bad-skin");
        EXPECT_TRUE(near(pixel(image, 75, 100), { 1, 1, 1 })) << "unparsed stops are white";
        const double eyeX = 75 + 0.075 * S + 0.155 * S / 2;
        EXPECT_TRUE(near(pixel(image, eyeX, 100 - 0.05 * S), ResolvedSkinStyle::classic().ink.rgb, 0.05));
    }

    // A negative glow radius draws the halo one point wide: beside the body's edge (x = 29.9)
    // it adds to the shadow, a little further out it adds nothing.
    material.bodyStops = {};
    material.glowOpacity = 1;
    const QImage thin = renderer.renderFrame(still(), ResolvedSkinStyle(material, nullptr), panel, 1);
    pictures().write(thin, "negative-glow-radius");
    material.glowHex.reset();
    const QImage none = renderer.renderFrame(still(), ResolvedSkinStyle(material, nullptr), panel, 1);
    EXPECT_GT(pixel(thin, 29, 100).alpha(), pixel(none, 29, 100).alpha() + 60);
    EXPECT_EQ(pixel(thin, 27, 100), pixel(none, 27, 100));
}

TEST_F(GhostRendering, FramesThatAreNotNumbersAndOddLabelsDrawWithoutFailing)
{
    CharacterFrame frame = still();
    for (double* field : { &frame.lean, &frame.bobY, &frame.scale, &frame.sink, &frame.armL, &frame.browRaise,
             &frame.mouthCurve, &frame.eyeOpen, &frame.clock, &frame.gaze.width })
        *field = NAN;
    frame.bubbleScale = 1;
    frame.activity = Activity::delivering;
    const QImage image = renderer.renderFrame(frame, ResolvedSkinStyle::classic(), panel, 1);
    EXPECT_FALSE(drawnBounds(image).isEmpty());

    for (const std::string& label :
        { std::string("👩‍👩‍👧‍👦👍🏽🇩🇪😀😀😀😀😀😀😀😀😀😀😀😀"),
            std::string("日本語のテキストエディタです"), std::string("straße straße"),
            std::string("\xff\xfe broken utf-8") }) {
        CharacterFrame delivering = frameTable()[3].frame;
        delivering.deliveredLabel = label;
        const QImage picture = renderer.renderFrame(delivering, skins()[2].style, panel, 1);
        checkFreeGhost(picture, { "label", delivering, Scene::free }, skins()[2].style);
        pictures().write(picture, "label-" + std::to_string(label.size()));
    }
}

TEST_F(GhostRendering, SteadyFramesComposeCachedLayersAndANewSkinDropsThem)
{
    const auto& classic = ResolvedSkinStyle::classic();
    CharacterFrame frame = frameTable()[1].frame; // listening: body, halo-less, pill, tail dots
    (void)renderer.renderFrame(frame, classic, panel, 1);
    const std::size_t layers = renderer.cachedLayerCount();
    EXPECT_GE(layers, 3u);
    for (int i = 0; i < 10; ++i) {
        frame.clock += 1.0 / 60;
        frame.gaze.width = 0.1 * i;
        frame.eyeOpen = 1 - 0.05 * i;
        (void)renderer.renderFrame(frame, classic, panel, 1);
    }
    EXPECT_EQ(renderer.cachedLayerCount(), layers) << "moving eyes and bars make no new images";
    (void)renderer.renderFrame(frame, skins()[2].style, panel, 1);
    EXPECT_GT(renderer.cachedLayerCount(), 0u);
    const QImage midnight = renderer.renderFrame(frame, skins()[2].style, panel, 1);
    EXPECT_TRUE(near(pixel(midnight, 75, 100), bodyCentre(skins()[2].style)));
}

// The free ghost is drawn once per pose and composed: frames that only bob, lean, breathe,
// stretch, sink or lean in depth make no new pose image, and each comes out as its paths drawn
// under the same motion would, within a resampling's difference at the edges; a whole-point bob is
// the rest picture moved by whole pixels. A new mouth, a blink or another skin makes a new pose.
TEST_F(GhostRendering, FramesThatOnlyMoveTheGhostComposeOnePoseImage)
{
    const auto& glowing = skins()[2].style;
    const auto reference = [&](const CharacterFrame& frame) {
        // The paths drawn directly under the frame's motion, as the character view composes it.
        QImage image(panel, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        const QRectF box(20, 38, 110, 124);
        const QPointF bottom(75, 162);
        const QPointF pivot(75, 38 + 0.92 * 124);
        const double k = frame.stretch + frame.squash;
        painter.translate(0, -frame.bobY);
        painter.translate(bottom);
        painter.scale(frame.scale, frame.scale);
        painter.scale(1 - k, 1 + k);
        painter.translate(-bottom);
        painter.translate(pivot);
        painter.rotate(frame.lean);
        painter.translate(-pivot);
        painter.translate(box.topLeft());
        GhostRenderer paths;
        paths.paintFace(painter, GhostFace::fromFrame(frame), glowing, box.size(), 1);
        return image;
    };
    const auto meanDifference = [](const QImage& a, const QImage& b) {
        double total = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                const QRgb p = a.pixel(x, y);
                const QRgb q = b.pixel(x, y);
                total += std::abs(qAlpha(p) - qAlpha(q)) + std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q))
                    + std::abs(qBlue(p) - qBlue(q));
            }
        return total / (4.0 * a.width() * a.height());
    };

    struct Motion {
        const char* name;
        std::function<void(CharacterFrame&)> apply;
    };
    const std::vector<Motion> motions = {
        { "at rest", [](CharacterFrame&) {} },
        { "bob", [](CharacterFrame& f) { f.bobY = 2.4; } },
        { "lean", [](CharacterFrame& f) { f.lean = -1.6; } },
        { "breathing scale", [](CharacterFrame& f) { f.scale = 0.79; } },
        { "stretch and squash",
            [](CharacterFrame& f) {
                f.stretch = 0.04;
                f.squash = -0.1;
            } },
        { "sink", [](CharacterFrame& f) { f.sink = 0.3; } },
        { "depth lean", [](CharacterFrame& f) { f.leanZ = 0.8; } },
        { "eyes settling by less than a pose step", [](CharacterFrame& f) { f.eyeOpen = 1 - 1.0 / 1024; } },
        // The eyes and the mouth are drawn over the pose image.
        { "half way through a blink", [](CharacterFrame& f) { f.eyeOpen = 0.4; } },
        { "eyes shut", [](CharacterFrame& f) { f.eyeOpen = 0; } },
        { "looking up and aside",
            [](CharacterFrame& f) {
                f.gaze = { -0.8, 0.6 };
                f.gazeConverge = 0.5;
            } },
        { "eyes wide", [](CharacterFrame& f) { f.eyeWiden = 0.7; } },
        { "talking and smiling",
            [](CharacterFrame& f) {
                f.mouthOpen = 0.3;
                f.mouthCurve = 0.6;
            } },
        { "talking while bobbing and leaning",
            [](CharacterFrame& f) {
                f.mouthOpen = 0.2;
                f.bobY = 1;
                f.lean = 2.5;
                f.scale = 1.02;
            } },
    };
    CharacterFrame rest = still();
    rest.clock = 0;
    for (const auto& motion : motions) {
        SCOPED_TRACE(motion.name);
        CharacterFrame frame = rest;
        motion.apply(frame);
        const QImage composed = renderer.renderFrame(frame, glowing, panel, 1);
        EXPECT_EQ(renderer.cachedPoseCount(), 1u);
        EXPECT_LT(meanDifference(composed, reference(frame)), 1.0);
        pictures().write(composed, std::string("pose-") + motion.name);
    }

    const QImage atRest = renderer.renderFrame(rest, glowing, panel, 1);
    CharacterFrame lifted = rest;
    lifted.bobY = 3;
    const QImage up = renderer.renderFrame(lifted, glowing, panel, 1);
    EXPECT_TRUE(up.copy(0, 0, 150, 197) == atRest.copy(0, 3, 150, 197)) << "three points up, pixel for pixel";

    CharacterFrame smiling = rest;
    smiling.mouthCurve = 0.8;
    const QImage smile = renderer.renderFrame(smiling, glowing, panel, 1);
    EXPECT_EQ(renderer.cachedPoseCount(), 1u) << "a smile is drawn over the rest pose";
    EXPECT_GT(meanDifference(smile, atRest), 0.0);
    CharacterFrame blinking = rest;
    blinking.eyeOpen = 0.1;
    EXPECT_GT(meanDifference(renderer.renderFrame(blinking, glowing, panel, 1), atRest), 0.0);
    EXPECT_EQ(renderer.cachedPoseCount(), 1u) << "so is a blink";
    CharacterFrame waving = rest;
    waving.armR = 0.9;
    (void)renderer.renderFrame(waving, glowing, panel, 1);
    EXPECT_EQ(renderer.cachedPoseCount(), 2u) << "an arm held out is a pose of its own";
    (void)renderer.renderFrame(rest, glowing, panel, 1);
    EXPECT_EQ(renderer.cachedPoseCount(), 2u) << "the rest pose is still held after a gesture";

    // Where something is drawn over the face, or the whole ghost is faded, the eyes and the
    // mouth stay in the pose image and the picture is still the paths' own.
    for (const auto& [name, apply] : std::vector<std::pair<const char*, std::function<void(CharacterFrame&)>>> {
             { "ears covered",
                 [](CharacterFrame& f) {
                     f.armPose = ArmPose::coverEars;
                     f.armL = f.armR = 1;
                 } },
             { "faded", [](CharacterFrame& f) { f.opacity = 0.5; } },
         }) {
        SCOPED_TRACE(name);
        GhostRenderer own;
        CharacterFrame frame = rest;
        apply(frame);
        const QImage first = own.renderFrame(frame, glowing, panel, 1);
        EXPECT_LT(meanDifference(first, reference(frame)), 1.0);
        frame.mouthCurve = 0.8;
        frame.eyeOpen = 0.3;
        const QImage second = own.renderFrame(frame, glowing, panel, 1);
        EXPECT_EQ(own.cachedPoseCount(), 2u);
        EXPECT_LT(meanDifference(second, reference(frame)), 1.0);
        EXPECT_GT(meanDifference(second, first), 0.0);
    }
    (void)renderer.renderFrame(rest, ResolvedSkinStyle::classic(), panel, 1);
    EXPECT_EQ(renderer.cachedPoseCount(), 1u) << "another skin drops the poses of the one before";
}

// The ghost's window paints on a thread of Qt's pool while the main thread waits: every frame of
// the table, in every skin and both modes, comes out exactly as painted on the calling thread,
// the label's text included. With every thread of the pool busy, the painting runs on the calling
// thread instead of waiting for one.
TEST_F(GhostRendering, PaintedOnAPoolThreadEveryFrameIsThePictureOfTheCallingThread)
{
    QThreadPool* pool = QThreadPool::globalInstance();
    const auto paintElsewhere = [&](const CharacterFrame& frame, const ResolvedSkinStyle& skin) {
        QImage image(panel, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        const QThread* thread = nullptr;
        paintOnOnePoolThread(image, [&](QPainter& painter) {
            thread = QThread::currentThread();
            renderer.paintFrame(painter, frame, skin, QSizeF(panel), 1);
        });
        return std::pair { image, thread };
    };
    for (const Transparency mode : { Transparency::perPixelAlpha, Transparency::silhouette }) {
        renderer.setTransparency(mode);
        for (const auto& skin : skins()) {
            for (const auto& c : frameTable()) {
                SCOPED_TRACE(skin.name + " " + c.name + (mode == Transparency::silhouette ? " silhouette" : ""));
                const QImage expected = renderer.renderFrame(c.frame, skin.style, panel, 1);
                // That frame handed some of its fills to the pool, whose threads may still be
                // finishing them: with as few pool threads as a two-core machine has, none would
                // be free yet and the painting would stay on this thread, as it is meant to.
                pool->waitForDone();
                const auto [image, thread] = paintElsewhere(c.frame, skin.style);
                EXPECT_NE(thread, QThread::currentThread());
                EXPECT_TRUE(pool->contains(thread));
                EXPECT_TRUE(image == expected);
            }
        }
    }

    renderer.setTransparency(Transparency::perPixelAlpha);
    const CharacterFrame delivering = frameTable()[3].frame;
    const QImage expected = renderer.renderFrame(delivering, skins()[0].style, panel, 1);
    const int threads = pool->maxThreadCount();
    QSemaphore started;
    QSemaphore hold;
    for (int i = 0; i < threads; ++i) {
        pool->start([&] {
            started.release();
            hold.acquire();
        });
    }
    started.acquire(threads);
    // Qt's own fills on the calling thread still queue their share for the pool: the busy threads
    // are let go a moment later, from elsewhere.
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        hold.release(threads);
    });
    const auto [image, thread] = paintElsewhere(delivering, skins()[0].style);
    release.join();
    pool->waitForDone();
    EXPECT_EQ(thread, QThread::currentThread());
    EXPECT_TRUE(image == expected);
}

TEST(GhostCharacterView, RepaintsForANewFrameOrSkinAndDrawsTheLatest)
{
    ensureApplication();
    GhostCharacterView view;
    int repaints = 0;
    view.onNeedsRepaint = [&] { ++repaints; };
    Support::Observable<CharacterFrame> published(still());
    auto subscription = view.follow(published);
    EXPECT_EQ(repaints, 1) << "the current frame at once";
    published.set(still());
    EXPECT_EQ(repaints, 1) << "an equal frame is not published";
    CharacterFrame sleeping = frameTable()[7].frame;
    published.set(sleeping);
    EXPECT_EQ(repaints, 2);
    EXPECT_EQ(view.frame(), sleeping);
    view.setSkin(ResolvedSkinStyle::classic());
    EXPECT_EQ(repaints, 2);
    view.setSkin(skins()[3].style);
    EXPECT_EQ(repaints, 3);
    view.setTransparency(Transparency::silhouette);
    EXPECT_EQ(repaints, 4);

    QImage image(panel, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.translate(3, 4);
        view.paint(painter, QSizeF(panel), 1);
        EXPECT_EQ(painter.transform(), QTransform::fromTranslate(3, 4)) << "the painter is left as it was";
    }
    const QImage rendered = view.render(panel, 1);
    EXPECT_EQ(pixel(image, 75 + 3, 100 + 4 + 0.5 * S * 0.15), pixel(rendered, 75, 100 + 0.5 * S * 0.15));
    EXPECT_TRUE(near(pixel(rendered, 75, 100 + 0.5 * S * 0.15), bodyCentre(skins()[3].style)));
    subscription.cancel();
    published.set(still());
    EXPECT_EQ(view.frame(), sleeping);
}

// A frame that would be drawn as the one before asks for no repaint: the idle ghost's sub-point
// bob, a clock that nothing on screen follows, the mood's intensity. One that moves something
// drawn by a step does, and the picture is that of the frame as drawn.
TEST(GhostCharacterView, AFrameDrawnLikeTheOneBeforeAsksForNoRepaint)
{
    ensureApplication();
    struct Change {
        const char* name;
        std::function<void(CharacterFrame&)> apply;
        bool repaints;
    };
    const std::vector<Change> changes = {
        { "bob by a fifth of a point", [](CharacterFrame& f) { f.bobY += 0.2; }, false },
        { "bob by a point", [](CharacterFrame& f) { f.bobY += 1; }, true },
        { "lean by a tenth of a degree", [](CharacterFrame& f) { f.lean += 0.1; }, false },
        { "lean by a degree", [](CharacterFrame& f) { f.lean += 1; }, true },
        { "breathing by a thousandth", [](CharacterFrame& f) { f.scale += 0.001; }, false },
        { "breathing by a hundredth", [](CharacterFrame& f) { f.scale += 0.01; }, true },
        { "clock with nothing that follows it", [](CharacterFrame& f) { f.clock += 1.0 / 60; }, false },
        { "clock with the bubble open",
            [](CharacterFrame& f) {
                f.bubbleScale = 1;
                f.activity = Activity::processing;
                f.clock += 1.0 / 30;
            },
            true },
        { "clock with the recording dot",
            [](CharacterFrame& f) {
                f.recDot = 1;
                f.clock += 0.1;
            },
            true },
        { "mood intensity", [](CharacterFrame& f) { f.moodIntensity = 0.7; }, false },
        { "wave envelope", [](CharacterFrame& f) { f.waveEnvelope = 0.5; }, false },
        { "sound level with the bubble closed",
            [](CharacterFrame& f) {
                f.audioLevel = 0.8;
                f.waveEnergy = 0.4;
            },
            false },
        { "eyes settling by a thousandth", [](CharacterFrame& f) { f.eyeOpen -= 0.001; }, false },
        { "a blink", [](CharacterFrame& f) { f.eyeOpen = 0.2; }, true },
        { "gaze by a tenth", [](CharacterFrame& f) { f.gaze.width += 0.1; }, true },
    };
    for (const auto& change : changes) {
        SCOPED_TRACE(change.name);
        GhostCharacterView view;
        CharacterFrame frame = still();
        frame.bobY = 0.1;
        frame.clock = 3;
        view.setFrame(frame);
        int repaints = 0;
        view.onNeedsRepaint = [&] { ++repaints; };
        change.apply(frame);
        view.setFrame(frame);
        EXPECT_EQ(repaints, change.repaints ? 1 : 0);
        EXPECT_EQ(view.frame(), frame) << "the frame itself is kept as published";
        EXPECT_EQ(view.drawn(), GhostCharacterView::drawnFrame(frame));
        EXPECT_TRUE(view.render(panel, 1) == GhostRenderer().renderFrame(view.drawn(), view.skin(), panel, 1));
    }
    // Steps: the bob to whole points, the lean to quarter degrees.
    CharacterFrame frame = still();
    frame.bobY = 2.4;
    frame.lean = -1.6;
    const CharacterFrame drawn = GhostCharacterView::drawnFrame(frame);
    EXPECT_EQ(drawn.bobY, 2);
    EXPECT_EQ(drawn.lean, -1.5);

    // The bubble's sound bars follow the clock's 30 steps a second: a new level within a step
    // waits for the next one, unless the clock stands still.
    GhostCharacterView view;
    CharacterFrame listening = still();
    listening.activity = Activity::listening;
    listening.bubbleScale = 1;
    listening.clock = 3;
    listening.waveEnergy = 0.2;
    view.setFrame(listening);
    int repaints = 0;
    view.onNeedsRepaint = [&] { ++repaints; };
    listening.clock += 0.004;
    listening.waveEnergy = 0.6;
    view.setFrame(listening);
    EXPECT_EQ(repaints, 0);
    EXPECT_EQ(view.drawn().waveEnergy, 0.2);
    listening.clock += 1.0 / 30;
    view.setFrame(listening);
    EXPECT_EQ(repaints, 1);
    EXPECT_EQ(view.drawn().waveEnergy, 0.6);
    listening.waveEnergy = 0.9;
    view.setFrame(listening);
    EXPECT_EQ(repaints, 2) << "a frozen clock lets the new level through";
    EXPECT_EQ(view.drawn().waveEnergy, 0.9);
}

} // namespace

#include "CorvelleUI/Hub/HubModeChip.h"

#include <memory>

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using CorvelleUI::HubModeChip;
using CorvelleUI::HubModeChipGeometry;
using CorvelleUI::HubPalette;

namespace {

// Fonts need an application; the offscreen platform needs no display.
struct HubModeChipApplication {
    HubModeChipApplication()
    {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        if (QGuiApplication::instance() == nullptr)
            application = std::make_unique<QGuiApplication>(argc, argv);
    }
    int argc = 1;
    char name[8] = "chip";
    char* argv[2] = { name, nullptr };
    std::unique_ptr<QGuiApplication> application;
};

QImage paintedChip(HubModeChip& chip)
{
    chip.setSize(QSizeF(chip.implicitWidth(), chip.implicitHeight()));
    QImage image(chip.size().toSize(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    chip.paint(&painter);
    painter.end();
    return image;
}

// Alpha-weighted closeness of two colours, channel by channel.
void expectNear(QColor actual, QColor expected, const char* where)
{
    EXPECT_NEAR(actual.alphaF(), expected.alphaF(), 0.02) << where;
    if (expected.alphaF() > 0.1) {
        EXPECT_NEAR(actual.redF(), expected.redF(), 0.03) << where;
        EXPECT_NEAR(actual.greenF(), expected.greenF(), 0.03) << where;
        EXPECT_NEAR(actual.blueF(), expected.blueF(), 0.03) << where;
    }
}

} // namespace

TEST(HubModeChip, AnEmptyNameIsAPlateOfTheTwoInsetsAndTheFixedHeight)
{
    HubModeChipApplication app;
    EXPECT_EQ(HubModeChipGeometry::size(QString()), QSizeF(14, 18));
    HubModeChip chip;
    EXPECT_EQ(chip.implicitWidth(), 14);
    EXPECT_EQ(chip.implicitHeight(), 18);
}

TEST(HubModeChip, ItsWidthFollowsTheNameAndItsHeightStays)
{
    HubModeChipApplication app;
    const QFontMetricsF metrics(HubModeChipGeometry::font());
    HubModeChip chip;
    for (const QString& name : { QStringLiteral("45s"), QStringLiteral("3 min"), QStringLiteral("120 min"),
             QStringLiteral("<b>&amp;</b>"), QStringLiteral("دقيقة") }) {
        chip.setName(name);
        EXPECT_DOUBLE_EQ(chip.implicitWidth(), metrics.horizontalAdvance(name) + 14) << name.toStdString();
        EXPECT_EQ(chip.implicitHeight(), 18) << name.toStdString();
    }
    EXPECT_GT(HubModeChipGeometry::size(QStringLiteral("120 min")).width(),
        HubModeChipGeometry::size(QStringLiteral("45s")).width());
}

TEST(HubModeChip, TheOutlineLiesInsideThePlateAndTheTextBetweenTheInsets)
{
    const QSizeF size(60, 18);
    EXPECT_EQ(HubModeChipGeometry::plate(size), QRectF(0, 0, 60, 18));
    EXPECT_EQ(HubModeChipGeometry::outline(size), QRectF(0.5, 0.5, 59, 17));
    EXPECT_EQ(HubModeChipGeometry::textBox(size), QRectF(7, 0, 46, 18));
}

TEST(HubModeChip, ThePlateIsTheAccentFaintlyAndItsEdgeStrongerInBothPalettes)
{
    HubModeChipApplication app;
    for (const HubPalette* palette : { &HubPalette::day(), &HubPalette::night() }) {
        QColor fill = palette->accent();
        fill.setAlphaF(fill.alphaF() * 0.18);
        QColor stroke = palette->accent();
        stroke.setAlphaF(stroke.alphaF() * 0.6);
        EXPECT_EQ(HubModeChipGeometry::fill(*palette), fill);
        EXPECT_EQ(HubModeChipGeometry::stroke(*palette), stroke);
        EXPECT_EQ(HubModeChipGeometry::text(*palette), palette->accentBright());

        HubModeChip chip;
        chip.setPalette(*palette);
        const QImage image = paintedChip(chip);
        ASSERT_EQ(image.size(), QSize(14, 18));
        // Inside: the faint plate only; on the left edge, halfway down: the outline over it.
        expectNear(image.pixelColor(7, 9), fill, "centre");
        const QColor edge = image.pixelColor(0, 9);
        EXPECT_GT(edge.alphaF(), fill.alphaF() + 0.2) << "edge";
        // The rounded corner leaves the very corner pixel nearly clear.
        EXPECT_LT(image.pixelColor(0, 0).alphaF(), edge.alphaF());
    }
}

TEST(HubModeChip, TheNameIsDrawnInTheBrightAccentBetweenTheInsets)
{
    HubModeChipApplication app;
    HubModeChip chip;
    chip.setPalette(HubPalette::night());
    chip.setName(QStringLiteral("88 min"));
    const QImage image = paintedChip(chip);
    const QColor bright = HubPalette::night().accentBright();
    int textPixels = 0;
    for (int y = 2; y < image.height() - 2; ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            const bool isText = pixel.alphaF() > 0.7 && std::abs(pixel.redF() - bright.redF()) < 0.1
                && std::abs(pixel.greenF() - bright.greenF()) < 0.1 && std::abs(pixel.blueF() - bright.blueF()) < 0.1;
            if (isText) {
                ++textPixels;
                EXPECT_GE(x, 6) << "text inside the left inset";
                EXPECT_LT(x, image.width() - 6) << "text inside the right inset";
            }
        }
    }
    EXPECT_GT(textPixels, 10);
}

#include "CorvelleUI/GhostTheme.h"

#include <string>
#include <utility>
#include <vector>

#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include "CharacterUI/SymbolNames.h"
#include "Support/Log.h"

using CorvelleUI::GhostTheme;

namespace {

// Fonts need an application; the offscreen platform needs no display.
struct FontApplication {
    FontApplication()
    {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        application = std::make_unique<QGuiApplication>(argc, argv);
    }
    int argc = 1;
    char name[8] = "theme";
    char* argv[2] = { name, nullptr };
    std::unique_ptr<QGuiApplication> application;
};

} // namespace

TEST(GhostTheme, EverySymbolOfTheTableIsAGlyphOfTheSymbolFontAndAnUnknownOneIsLoggedOnce)
{
    FontApplication app;
    ASSERT_TRUE(QFontDatabase::families().contains(GhostTheme::symbolFontFamily()))
        << "fonts-material-design-icons-iconfont is installed";
    const QFont font(GhostTheme::symbolFontFamily());
    const QFontMetrics metrics(font);
    for (const std::string name : { "arrow.down.circle", "checkmark.circle.fill", "doc.on.clipboard", "ellipsis.bubble",
             "exclamationmark.icloud", "externaldrive.badge.exclamationmark", "keyboard", "mic.slash", "number",
             "pause.fill", "person.crop.circle.badge.exclamationmark", "rectangle.on.rectangle.slash", "sparkles",
             "speaker.slash", "square.and.pencil", "stop.fill", "arrow.uturn.backward", "waveform", "xmark" }) {
        const auto entry = CharacterUI::SymbolNames::named(name);
        ASSERT_TRUE(entry) << name;
        const QString glyph = GhostTheme::glyph(QString::fromStdString(name));
        ASSERT_EQ(glyph.size(), 1) << name;
        EXPECT_TRUE(metrics.inFontUcs4(glyph.at(0).unicode())) << name << " (" << entry->materialLigature << ")";
    }
    Support::Log::Capture log;
    EXPECT_TRUE(GhostTheme::glyph(QStringLiteral("no.such.symbol")).isEmpty());
    EXPECT_TRUE(GhostTheme::glyph(QStringLiteral("no.such.symbol")).isEmpty());
    EXPECT_EQ(log.count("Corvelle panels: unknown symbol name=no.such.symbol"), 1U);
}

TEST(GhostTheme, EveryHubSymbolDrawsInkOfItsOwn)
{
    FontApplication app;
    QFont font(GhostTheme::symbolFontFamily());
    font.setPixelSize(24);
    // Drawn to an image, each symbol leaves ink, and no two of them draw the same picture (a
    // codepoint the font lacks draws its one empty box for every name).
    std::vector<QImage> drawn;
    for (const std::string name :
        { "bubble.left.fill", "sparkles", "books.vertical", "note.text", "phone", "slider.horizontal.3",
            "character.book.closed", "gearshape", "magnifyingglass", "xmark.circle.fill", "arrow.right", "chevron.left",
            "chevron.right", "chevron.up", "chevron.down", "arrow.up.circle.fill", "plus" }) {
        const QString glyph = GhostTheme::glyph(QString::fromStdString(name));
        ASSERT_EQ(glyph.size(), 1) << name;
        ASSERT_TRUE(QFontMetrics(font).inFontUcs4(glyph.at(0).unicode())) << name;
        QImage image(32, 32, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            painter.setFont(font);
            painter.setPen(Qt::black);
            painter.drawText(image.rect(), Qt::AlignCenter, glyph);
        }
        int ink = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                ink += qAlpha(image.pixel(x, y)) > 128 ? 1 : 0;
            }
        }
        EXPECT_GT(ink, 12) << name;
        for (const QImage& earlier : drawn) {
            EXPECT_NE(earlier, image) << name << " draws like an earlier symbol";
        }
        drawn.push_back(image);
    }
}

TEST(GhostTheme, EveryRoomSymbolDrawsInkOfItsOwn)
{
    FontApplication app;
    QFont font(GhostTheme::symbolFontFamily());
    font.setPixelSize(24);
    const auto picture = [&font](const std::string& name) {
        const QString glyph = GhostTheme::glyph(QString::fromStdString(name));
        QImage image(32, 32, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        if (glyph.size() != 1 || !QFontMetrics(font).inFontUcs4(glyph.at(0).unicode())) {
            return image;
        }
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(image.rect(), Qt::AlignCenter, glyph);
        return image;
    };
    const auto ink = [](const QImage& image) {
        int count = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                count += qAlpha(image.pixel(x, y)) > 128 ? 1 : 0;
            }
        }
        return count;
    };
    // The pinned and unpinned pins share the font's one pin; every other symbol is its own.
    std::vector<std::pair<std::string, QImage>> drawn;
    for (const std::string name : { "party.popper.fill", "chevron.left", "chevron.right", "info.circle", "dice",
             "pencil", "lock.fill", "pin", "checkmark", "square.and.arrow.up" }) {
        const QImage image = picture(name);
        EXPECT_GT(ink(image), 12) << name;
        for (const auto& [earlierName, earlier] : drawn) {
            EXPECT_NE(earlier, image) << name << " draws like " << earlierName;
        }
        drawn.emplace_back(name, image);
    }
    EXPECT_GT(ink(picture("pin.fill")), 12);
}

TEST(GhostTheme, HoldsTheTokensOfTheBalloonSurface)
{
    EXPECT_EQ(GhostTheme::surfaceTop(), QColor(255, 255, 255));
    EXPECT_EQ(GhostTheme::surfaceBottom().rgb(), QColor::fromRgbF(0.87F, 0.91F, 0.99F).rgb());
    EXPECT_NEAR(GhostTheme::hairline().alphaF(), 0.16, 0.01);
    EXPECT_NEAR(GhostTheme::shadow().alphaF(), 0.12, 0.01);
    EXPECT_EQ(GhostTheme::cornerRadius(), 22);
    EXPECT_NEAR(GhostTheme::shade(GhostTheme::ink(), GhostTheme::closeInk()).alphaF(), 0.4, 0.01);
}

TEST(GhostTheme, EveryChannelPageSymbolDrawsInkOfItsOwn)
{
    FontApplication app;
    QFont font(GhostTheme::symbolFontFamily());
    font.setPixelSize(24);
    const auto picture = [&font](const std::string& name) {
        const QString glyph = GhostTheme::glyph(QString::fromStdString(name));
        QImage image(32, 32, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        if (glyph.size() != 1 || !QFontMetrics(font).inFontUcs4(glyph.at(0).unicode())) {
            return image;
        }
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(image.rect(), Qt::AlignCenter, glyph);
        return image;
    };
    const auto ink = [](const QImage& image) {
        int count = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                count += qAlpha(image.pixel(x, y)) > 128 ? 1 : 0;
            }
        }
        return count;
    };
    std::vector<std::pair<std::string, QImage>> drawn;
    for (const std::string name : { "number", "sparkles", "arrow.clockwise", "chevron.left", "chevron.right",
             "chevron.down", "video.fill", "plus.circle", "person.2", "envelope", "square.grid.2x2", "camera.aperture",
             "slider.horizontal.3", "doc.text.magnifyingglass", "exclamationmark.triangle", "pencil", "trash",
             "chevron.up.chevron.down", "circle", "square.and.arrow.down" }) {
        const QImage image = picture(name);
        EXPECT_GT(ink(image), 12) << name;
        for (const auto& [earlierName, earlier] : drawn) {
            EXPECT_NE(earlier, image) << name << " draws like " << earlierName;
        }
        drawn.emplace_back(name, image);
    }
}

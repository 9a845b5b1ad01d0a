#include "CorvelleUI/GhostTheme.h"

#include <string>
#include <vector>

#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>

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
             "exclamationmark.icloud", "keyboard", "mic.slash", "number", "pause.fill",
             "person.crop.circle.badge.exclamationmark", "rectangle.on.rectangle.slash", "sparkles", "speaker.slash",
             "square.and.pencil", "stop.fill", "arrow.uturn.backward", "waveform", "xmark" }) {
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

TEST(GhostTheme, HoldsTheTokensOfTheBalloonSurface)
{
    EXPECT_EQ(GhostTheme::surfaceTop(), QColor(255, 255, 255));
    EXPECT_EQ(GhostTheme::surfaceBottom().rgb(), QColor::fromRgbF(0.87F, 0.91F, 0.99F).rgb());
    EXPECT_NEAR(GhostTheme::hairline().alphaF(), 0.16, 0.01);
    EXPECT_NEAR(GhostTheme::shadow().alphaF(), 0.12, 0.01);
    EXPECT_EQ(GhostTheme::cornerRadius(), 22);
    EXPECT_NEAR(GhostTheme::shade(GhostTheme::ink(), GhostTheme::closeInk()).alphaF(), 0.4, 0.01);
}

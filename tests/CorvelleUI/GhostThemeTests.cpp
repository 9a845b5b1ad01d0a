#include "CorvelleUI/GhostTheme.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QMetaProperty>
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

// `glyph` drawn in black in a 32-pixel square of `font`, and how many of its pixels are inked.
QImage glyphPicture(const QFont& font, const QString& glyph)
{
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(image.rect(), Qt::AlignCenter, glyph);
    return image;
}

int inkOf(const QImage& image)
{
    int ink = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            ink += qAlpha(image.pixel(x, y)) > 128 ? 1 : 0;
        }
    }
    return ink;
}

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
        const QImage image = glyphPicture(font, glyph);
        const int ink = inkOf(image);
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

// Each step of the spacing, radius and type scales is a property of the singleton whose name
// spells its size, and whose value is that size (as points, for the type scale).
TEST(GhostTheme, EveryStepOfTheScalesIsAPropertyNamedAfterItsSize)
{
    FontApplication app;
    GhostTheme theme;
    const auto name = [](const char* prefix, double step) {
        QString text = QString::number(step);
        return QByteArray(prefix) + text.replace(QLatin1Char('.'), QLatin1Char('_')).toUtf8();
    };
    const auto read = [&](const QByteArray& property) {
        const QVariant value = theme.property(property.constData());
        EXPECT_TRUE(value.isValid()) << property.constData();
        return value.toDouble();
    };
    for (const double step : GhostTheme::spaceSteps) {
        EXPECT_DOUBLE_EQ(read(name("space", step)), step);
    }
    for (const double step : GhostTheme::radiusSteps) {
        EXPECT_DOUBLE_EQ(read(name("radius", step)), step);
    }
    for (const double step : GhostTheme::typeSteps) {
        EXPECT_DOUBLE_EQ(read(name("type", step)), GhostTheme::points(step));
    }
    int properties = 0;
    for (int index = 0; index < GhostTheme::staticMetaObject.propertyCount(); ++index) {
        const QByteArray property = GhostTheme::staticMetaObject.property(index).name();
        properties += static_cast<int>(std::regex_match(property.toStdString(), std::regex("(space|radius|type)[0-9_]+")));
    }
    EXPECT_EQ(properties, std::ssize(GhostTheme::spaceSteps) + std::ssize(GhostTheme::radiusSteps)
                              + std::ssize(GhostTheme::typeSteps));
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

// Every symbol name the sources hand to a view is one of the symbol table's, and its glyph is in
// the installed symbol font and draws: a name missing from either draws as nothing.
namespace {

// The symbol names one source file gives to views, with their line numbers: string literals
// shaped like a symbol name ("mic", "person.fill") standing where a symbol goes —
// - the value of a property, field or argument whose name holds "symbol" or "glyph"
//   (`symbol: "mic"`, `headerSymbol = "calendar"`, `GhostTheme.glyph("xmark")`), also on the
//   continuation lines of a conditional value that start with "?" or ":";
// - the results of a function whose name holds "symbol" (`return "phone";`);
// - the arguments of a notice (`notify(`, `showNotice(`, `guardianNotice(`), whose text has
//   spaces and so never looks like a name.
// A literal compared against (`kind === "call"`) is a value, not a symbol.
std::multimap<std::string, int> symbolNamesIn(const std::string& text)
{
    static const std::regex literal(R"re((===?|!==?)?\s*"([a-z][a-z0-9]*(?:\.[a-z0-9]+)*)")re");
    static const std::regex keyed(R"re(\b\w*(?:symbol|Symbol|glyph)\w*\s*(?::|=(?!=)|\()\s*(.*)$)re");
    static const std::regex symbolFunction(
        R"re(^\s*(?:function\s+\w*[Ss]ymbol\w*\s*\(|[\w:<>,\s*&]*\b\w*[Ss]ymbol\w*\s*\([^;]*\)\s*(?:const)?\s*(?:override)?\s*\{?\s*$))re");
    static const std::regex notice(R"re(\b(?:notify|showNotice|guardianNotice)\s*\((.*)$)re");

    std::multimap<std::string, int> found;
    const auto take = [&](const std::string& part, int line) {
        for (std::sregex_iterator it(part.begin(), part.end(), literal), end; it != end; ++it) {
            if (!(*it)[1].matched) {
                found.emplace((*it)[2].str(), line);
            }
        }
    };
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    std::optional<std::size_t> functionIndent;
    bool continuing = false;
    while (std::getline(lines, line)) {
        ++number;
        const auto first = line.find_first_not_of(" \t");
        if (first == std::string::npos) {
            continue;
        }
        const std::string stripped = line.substr(first);
        if (stripped.starts_with("//") || stripped.starts_with("*")) {
            continue;
        }
        // The patterns run only on lines that may hold what they look for: std::regex is slow.
        const bool mentionsSymbol = line.find("ymbol") != std::string::npos || line.find("glyph") != std::string::npos;
        const bool mentionsNotice = line.find("otify") != std::string::npos || line.find("otice(") != std::string::npos;
        if (!functionIndent && mentionsSymbol && std::regex_search(line, symbolFunction) && !stripped.ends_with(";")) {
            functionIndent = first;
            continue;
        }
        if (functionIndent) {
            if (stripped.starts_with("}") && first <= *functionIndent) {
                functionIndent.reset();
            } else if (stripped.starts_with("return") || stripped.starts_with("case") || stripped.starts_with("?")
                || stripped.starts_with(":")) {
                take(stripped, number);
            }
        }
        std::smatch match;
        if (mentionsSymbol && std::regex_search(line, match, keyed)) {
            take(match[1].str(), number);
            continuing = true;
        } else if (continuing && (stripped.starts_with("?") || stripped.starts_with(":"))) {
            take(stripped, number);
        } else {
            continuing = false;
        }
        if (mentionsNotice && std::regex_search(line, match, notice)) {
            take(match[1].str(), number);
        }
    }
    return found;
}

std::string readText(const std::filesystem::path& path)
{
    std::ifstream input(path, std::ios::binary);
    std::stringstream text;
    text << input.rdbuf();
    return text.str();
}

} // namespace

TEST(SymbolUse, FindsTheNamesWhereViewsTakeASymbolAndNothingElse)
{
    struct Case {
        const char* source;
        std::set<std::string> names;
    };
    const std::vector<Case> cases {
        { "SymbolGlyph { symbol: \"person.fill\" }", { "person.fill" } },
        { "    symbol: row.listening ? \"waveform\"\n        : \"mic.fill\"\n    color: \"white\"",
            { "waveform", "mic.fill" } },
        { "symbol: pill.kind === \"analyzed\" ? \"checkmark.circle.fill\" : \"circle\"",
            { "checkmark.circle.fill", "circle" } },
        { "text: GhostTheme.glyph(\"xmark\")", { "xmark" } },
        { "static constexpr const char* sendSymbol = \"paperplane.fill\";", { "paperplane.fill" } },
        { "QString kindSymbol(const QString& kind)\n{\n    if (kind == \"call\")\n        return \"phone\";\n"
          "    return \"mic\";\n}\nQString other()\n{\n    return \"unrelated\";\n}",
            { "phone", "mic" } },
        { "function chipSymbol(kind) {\n    return kind === \"note\" ? \"note.text\" : \"mic\"\n}\nreturn \"plain\"",
            { "note.text", "mic" } },
        { "self->notify(\"Zib couldn't save that take.\", \"doc.text\");", { "doc.text" } },
        { "guardianNotice(micSilentNotice, \"mic.slash\");", { "mic.slash" } },
        // Not symbols: a role list, a flag key, a comparison, a commented-out name.
        { "roles { \"symbol\", \"title\" };\nflags.set(\"calls.live.disabled\");\nif (x == \"mic\") {}\n"
          "// symbol: \"gone\"",
            {} },
    };
    for (const auto& one : cases) {
        std::set<std::string> names;
        for (const auto& [name, line] : symbolNamesIn(one.source)) {
            names.insert(name);
        }
        EXPECT_EQ(names, one.names) << one.source;
    }
}

TEST(SymbolUse, EverySymbolNameTheSourcesUseIsAGlyphOfTheInstalledSymbolFontThatDraws)
{
    FontApplication app;
    ASSERT_TRUE(QFontDatabase::families().contains(GhostTheme::symbolFontFamily()))
        << "fonts-material-design-icons-iconfont is installed";
    QFont font(GhostTheme::symbolFontFamily());
    font.setPixelSize(24);
    const QFontMetrics metrics(font);

    std::map<std::string, std::vector<std::string>> uses;
    const std::filesystem::path sources(CORVELLE_SOURCE_TREE);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(sources)) {
        const auto extension = entry.path().extension();
        if (!entry.is_regular_file()
            || (extension != ".qml" && extension != ".js" && extension != ".cpp" && extension != ".h")
            || entry.path().filename() == "SymbolNames.cpp") {
            continue;
        }
        for (const auto& [name, line] : symbolNamesIn(readText(entry.path()))) {
            uses[name].push_back(
                std::filesystem::relative(entry.path(), sources).string() + ":" + std::to_string(line));
        }
    }
    ASSERT_GT(uses.size(), 60U) << "the scan finds the views' symbols";
    for (const char* listed : { "person.fill", "mic.fill", "arrow.up.right", "arrow.triangle.merge",
             "arrow.uturn.backward.circle", "note.text", "phone", "mic" }) {
        EXPECT_TRUE(uses.contains(listed)) << listed << " is used by a view";
    }

    for (const auto& [name, where] : uses) {
        const auto entry = CharacterUI::SymbolNames::named(name);
        EXPECT_TRUE(entry) << "\"" << name << "\" (" << where.front() << ") is not in the symbol table";
        if (!entry) {
            continue;
        }
        const QString glyph = GhostTheme::glyph(QString::fromStdString(name));
        ASSERT_EQ(glyph.size(), 1) << name;
        EXPECT_TRUE(metrics.inFontUcs4(glyph.at(0).unicode()))
            << name << " (" << entry->materialLigature << ") is not in the font";
        const QImage image = glyphPicture(font, glyph);
        const int ink = inkOf(image);
        EXPECT_GT(ink, 12) << name << " draws no ink";
    }
}


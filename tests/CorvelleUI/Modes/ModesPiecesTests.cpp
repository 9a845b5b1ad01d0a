#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "AppCore/BuiltinModes.h"
#include "AppCore/CallLens.h"
#include "CorvelleUI/GhostTheme.h"
#include "CorvelleUI/Modes/ModesFlowLayout.h"
#include "CorvelleUI/Modes/ModesPageState.h"
#include "CorvelleUI/Modes/ModesPlaybook.h"
#include "CorvelleUI/Modes/ModesSymbols.h"

namespace ModesPiecesTests {

namespace {

using CorvelleUI::ModesFlowLayout::Arrangement;
using CorvelleUI::ModesFlowLayout::arrange;
using CorvelleUI::ModesFlowLayout::unspecifiedWidth;

struct SymbolApplication {
    SymbolApplication()
    {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        if (!QGuiApplication::instance())
            application = std::make_unique<QGuiApplication>(argc, argv);
    }
    int argc = 1;
    char name[8] = "modes";
    char* argv[2] = { name, nullptr };
    std::unique_ptr<QGuiApplication> application;
};

} // namespace

TEST(ModesFlowLayout, WrapsOnlyAChildThatWouldEndStrictlyPastTheLimitAndReportsAtMostTheLimit)
{
    struct Case {
        const char* what;
        std::vector<QSizeF> sizes;
        qreal limit;
        Arrangement expected;
    };
    const std::vector<Case> cases {
        { "no children, a width", {}, 300, { {}, { 0, 0 } } },
        { "no children, no width", {}, unspecifiedWidth, { {}, { 0, 0 } } },
        { "one row", { { 50, 20 }, { 60, 20 } }, 300, { { { 0, 0 }, { 58, 0 } }, { 118, 20 } } },
        { "an exact fit stays on the row", { { 50, 20 }, { 42, 20 } }, 100, { { { 0, 0 }, { 58, 0 } }, { 100, 20 } } },
        { "one point over wraps", { { 50, 20 }, { 43, 20 } }, 100, { { { 0, 0 }, { 0, 28 } }, { 50, 48 } } },
        { "an over-wide first child is not compressed, the width is the limit", { { 180, 20 }, { 30, 10 } }, 100,
            { { { 0, 0 }, { 0, 28 } }, { 100, 38 } } },
        { "width 0: a row each, width 0", { { 30, 10 }, { 40, 12 }, { 20, 8 } }, 0,
            { { { 0, 0 }, { 0, 18 }, { 0, 38 } }, { 0, 46 } } },
        { "unspecified width: one row, the last right edge", { { 30, 10 }, { 40, 12 }, { 20, 8 } }, unspecifiedWidth,
            { { { 0, 0 }, { 38, 0 }, { 86, 0 } }, { 106, 12 } } },
        { "a row is as tall as its tallest child, the others at its top", { { 30, 10 }, { 30, 26 }, { 30, 10 } }, 70,
            { { { 0, 0 }, { 38, 0 }, { 0, 34 } }, { 68, 44 } } },
    };
    for (const auto& c : cases) {
        const auto arrangement = arrange(c.sizes, c.limit, 8, 8);
        EXPECT_EQ(arrangement.positions, c.expected.positions) << c.what;
        EXPECT_EQ(arrangement.size, c.expected.size) << c.what;
    }
}

TEST(ModesSymbols, BuiltInItemsHaveTheirOwnSymbolAndEveryOtherIdTheUsersOne)
{
    const std::vector<std::pair<std::string, std::string>> modes { { "builtin.instant", "bolt" },
        { "builtin.cleanup", "wand.and.stars" }, { "builtin.email", "envelope" },
        { "builtin.slack", "bubble.left.and.bubble.right" },
        { "builtin.commit", "chevron.left.forwardslash.chevron.right" }, { "builtin.prompt", "sparkles" },
        { "builtin.doc", "doc.text" }, { "builtin.meeting", "person.2" }, { "builtin.Email", "slider.horizontal.3" },
        { "6F1C0F8A-user", "slider.horizontal.3" }, { "", "slider.horizontal.3" } };
    for (const auto& [id, symbol] : modes)
        EXPECT_EQ(CorvelleUI::modeSymbolName(id), symbol) << id;
    // A user mode named after a built-in one is still the user's.
    AppCore::Mode namedEmail("U1", "Email", "", AppCore::ModeWeight::light, std::nullopt, {}, AppCore::Mode::Scope::user);
    EXPECT_EQ(CorvelleUI::modeSymbolName(namedEmail), "slider.horizontal.3");
    for (const auto& mode : AppCore::BuiltinModes::all())
        EXPECT_NE(CorvelleUI::modeSymbolName(mode), "slider.horizontal.3") << mode.id;

    const std::vector<std::pair<std::string, std::string>> lenses { { "lens_sales", "chart.line.uptrend.xyaxis" },
        { "lens_team_sync", "person.3" }, { "lens_one_on_one", "person.2" }, { "lens_discovery", "questionmark.bubble" },
        { "lens_interview", "person.text.rectangle" }, { "LENS_SALES", "magnifyingglass" },
        { "lens_sales ", "magnifyingglass" }, { "lens_other", "magnifyingglass" } };
    for (const auto& [id, symbol] : lenses)
        EXPECT_EQ(CorvelleUI::lensSymbolName(id), symbol) << id;
    for (const auto& lens : AppCore::BuiltinCallLenses::all())
        EXPECT_NE(CorvelleUI::lensSymbolName(lens), "magnifyingglass") << lens.id;
}

TEST(ModesSymbols, EverySymbolThePageShowsDrawsInkOfItsOwn)
{
    SymbolApplication app;
    QFont font(CorvelleUI::GhostTheme::symbolFontFamily());
    font.setPixelSize(24);
    std::vector<std::string> names;
    for (const auto& mode : AppCore::BuiltinModes::all())
        names.emplace_back(CorvelleUI::modeSymbolName(mode));
    names.emplace_back(CorvelleUI::modeSymbolName("user"));
    for (const auto& lens : AppCore::BuiltinCallLenses::all()) {
        if (const std::string name(CorvelleUI::lensSymbolName(lens)); name != "person.2") // the meeting mode's
            names.push_back(name);
    }
    names.emplace_back(CorvelleUI::lensSymbolName("user"));
    names.insert(names.end(), { "app.fill", "xmark", "plus" });
    std::vector<QImage> drawn;
    for (const auto& name : names) {
        const QString glyph = CorvelleUI::GhostTheme::glyph(QString::fromStdString(name));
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
            for (int x = 0; x < image.width(); ++x)
                ink += qAlpha(image.pixel(x, y)) > 128 ? 1 : 0;
        }
        EXPECT_GT(ink, 12) << name;
        for (const QImage& earlier : drawn)
            EXPECT_NE(earlier, image) << name << " draws like an earlier symbol";
        drawn.push_back(image);
    }
}

TEST(ModesPlaybook, GroupedCountPutsACommaBeforeEveryThreeDigitsFromTheRight)
{
    const std::vector<std::pair<long long, const char*>> cases { { -5, "0" }, { 0, "0" }, { 7, "7" },
        { 999, "999" }, { 1000, "1,000" }, { 12000, "12,000" }, { 123456, "123,456" }, { 1234567, "1,234,567" } };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(CorvelleUI::ModesPlaybook::groupedCount(value), text) << value;
}

TEST(ModesPlaybook, CutKeepsTheFirstTwelveThousandCharactersAndNeverSplitsOne)
{
    const auto repeated = [](const std::string& piece, std::size_t times) {
        std::string text;
        for (std::size_t i = 0; i < times; ++i)
            text += piece;
        return text;
    };
    const std::string thumb = "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD"; // thumbs up with a skin tone: one character
    const std::string accented = "e\xCC\x81"; // e and a combining acute: one character
    struct Case {
        const char* what;
        std::string text;
        std::string kept;
    };
    const std::vector<Case> cases {
        { "short", "1. Greet", "1. Greet" },
        { "empty", "", "" },
        { "exactly the limit", repeated("a", 12'000), repeated("a", 12'000) },
        { "one over", repeated("a", 12'001), repeated("a", 12'000) },
        { "the limit in wide characters", repeated(accented, 12'000), repeated(accented, 12'000) },
        { "wide characters over", repeated(accented, 12'003), repeated(accented, 12'000) },
        { "an emoji at the cut", repeated("a", 11'999) + thumb + thumb, repeated("a", 11'999) + thumb },
    };
    for (const auto& c : cases)
        EXPECT_EQ(CorvelleUI::ModesPlaybook::cut(c.text), c.kept) << c.what;
}

TEST(ModesPlaybook, TheCounterGroupsItsDigitsAndAssistiveTechnologyHearsThemWhole)
{
    struct Case {
        long long length;
        const char* text;
        const char* accessibleName;
    };
    const std::vector<Case> cases {
        { 0, "0 / 12,000", "Playbook length 0 of 12000 characters" },
        { 1234, "1,234 / 12,000", "Playbook length 1234 of 12000 characters" },
        { 12'000, "12,000 / 12,000", "Playbook length 12000 of 12000 characters" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CorvelleUI::ModesPlaybook::counterText(c.length), c.text) << c.length;
        EXPECT_EQ(CorvelleUI::ModesPlaybook::counterAccessibleName(c.length), c.accessibleName) << c.length;
    }
}

TEST(ModesPageState, EachEventOfThePageSetsEditingAndTheConfirmationsAsItsTableSays)
{
    struct Case {
        const char* what;
        std::function<void(CorvelleUI::ModesPageState&)> event;
        bool editingAfter;
    };
    const std::vector<Case> cases {
        { "a family segment", [](auto& s) { s.familyClicked(); }, false },
        { "New mode or New lens", [](auto& s) { s.newItemClicked(); }, true },
        { "a sidebar row", [](auto& s) { s.rowClicked(); }, false },
        { "Duplicate, Edit or Duplicate & Edit", [](auto& s) { s.editRequested(); }, true },
        { "Cancel or Save", [](auto& s) { s.editorClosed(); }, false },
        { "a confirmed delete", [](auto& s) { s.deleteConfirmed(); }, false },
    };
    for (const bool startEditing : { false, true }) {
        for (const auto& c : cases) {
            CorvelleUI::ModesPageState state;
            state.setEditing(startEditing);
            c.event(state);
            EXPECT_EQ(state.editing(), c.editingAfter) << c.what << " from editing " << startEditing;
        }
    }

    CorvelleUI::ModesPageState state;
    state.setEditing(true);
    state.deleteRequested(false);
    EXPECT_TRUE(state.confirmingDelete());
    EXPECT_FALSE(state.confirmingLensDelete());
    state.confirmationClosed();
    EXPECT_FALSE(state.confirmingDelete());
    EXPECT_TRUE(state.editing()) << "a cancelled confirmation leaves editing as it was";
    state.deleteRequested(true);
    EXPECT_TRUE(state.confirmingLensDelete());
    state.deleteConfirmed();
    EXPECT_FALSE(state.confirmingLensDelete());
    EXPECT_FALSE(state.editing());
}

TEST(ModesPageState, TheMovedFromNoteShowsAfterAnAddAndGoesWithTheNextModeSelection)
{
    CorvelleUI::ModesPageState state;
    QSignalSpy noted(&state, &CorvelleUI::ModesPageState::movedFromNoteChanged);
    state.appAdded("Email");
    EXPECT_EQ(state.movedFromNote(), "Email");
    state.setAddAppBundleID("org.gnome.gedit");
    state.editorClosed();
    EXPECT_EQ(state.movedFromNote(), "Email") << "only the selection clears it";
    state.modeSelectionChanged();
    EXPECT_EQ(state.movedFromNote(), "");
    state.appAdded("");
    EXPECT_EQ(state.movedFromNote(), "") << "an add without an earlier mode shows no note";
    EXPECT_EQ(noted.count(), 2);
    EXPECT_EQ(state.addAppBundleID(), "org.gnome.gedit");
}

} // namespace ModesPiecesTests

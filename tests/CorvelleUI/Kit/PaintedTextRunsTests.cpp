#include "CorvelleUI/Kit/PaintedTextRuns.h"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include <QGuiApplication>
#include <QTextLine>

#include <gtest/gtest.h>

namespace CorvelleUI {
namespace {

// Laying text out needs fonts, and fonts an application; the offscreen platform needs no display.
struct PaintedRunsApplication {
    PaintedRunsApplication()
    {
        if (QCoreApplication::instance() != nullptr)
            return;
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        application = std::make_unique<QGuiApplication>(argc, argv);
    }
    int argc = 1;
    char name[8] = "runs";
    char* argv[2] = { name, nullptr };
    std::unique_ptr<QGuiApplication> application;
};

// Paints what it is given, as a subclass composes it from its data.
class GivenRuns : public PaintedTextRuns {
public:
    GivenRuns()
        : PaintedTextRuns(Relayout::atOnce)
    {
    }
    void give(Runs runs)
    {
        runs_ = std::move(runs);
        invalidate();
    }
    void alignRight() { setLineAlignment(LineAlignment::right); }
    using PaintedTextRuns::textLayout;

protected:
    Runs compose() const override { return runs_; }

private:
    Runs runs_;
};

QTextLayout::FormatRange boldRange(int start, int length)
{
    QTextLayout::FormatRange range;
    range.start = start;
    range.length = length;
    range.format.setFontWeight(QFont::Bold);
    return range;
}

TEST(PaintedTextRuns, CutsAnEnormousTextWithAnEllipsisNeverBetweenTheHalvesOfAPair)
{
    const int limit = PaintedTextRuns::maxDrawnLength;
    const QString pair = QString::fromUtf8("😀");
    struct Case {
        const char* name;
        QString text;
        QString shown;
    };
    const std::vector<Case> cases {
        { "empty", QString(), QString() },
        { "a text at the limit", QString(limit, QLatin1Char('a')), QString(limit, QLatin1Char('a')) },
        { "one past the limit", QString(limit + 1, QLatin1Char('a')),
            QString(limit, QLatin1Char('a')) + QChar(0x2026) },
        { "a pair across the cut", QString(limit - 1, QLatin1Char('a')) + pair + QStringLiteral("tail"),
            QString(limit - 1, QLatin1Char('a')) + QChar(0x2026) },
        { "a pair just before the cut", QString(limit - 2, QLatin1Char('a')) + pair + QStringLiteral("tail"),
            QString(limit - 2, QLatin1Char('a')) + pair + QChar(0x2026) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PaintedTextRuns::clippedForDrawing(c.text), c.shown);
    }
}

TEST(PaintedTextRuns, KeepsFormatsInsideTheTextAndBreaksLinesAtNewlines)
{
    PaintedRunsApplication app;
    GivenRuns runs;
    // A format past the end (the text was cut) and one wholly beyond it.
    runs.give({ QStringLiteral("one\ntwo"), { boldRange(4, 40), boldRange(50, 3) } });
    EXPECT_EQ(runs.lineCount(), 2);
    const QList<QTextLayout::FormatRange> formats = runs.textLayout()->formats();
    ASSERT_EQ(formats.size(), 1);
    EXPECT_EQ(formats[0].start, 4);
    EXPECT_EQ(formats[0].length, 3);
    EXPECT_GT(runs.implicitHeight(), 0);
}

TEST(PaintedTextRuns, WrapsAtItsMaximumWidthAndRightAlignedLinesHugTheWidestOne)
{
    PaintedRunsApplication app;
    GivenRuns runs;
    runs.setWidth(2000);
    runs.give({ QStringLiteral("a short line\na much, much longer line of text"), {} });
    const QTextLayout* layout = runs.textLayout();
    ASSERT_EQ(layout->lineCount(), 2);
    EXPECT_EQ(layout->lineAt(0).x(), 0);
    EXPECT_EQ(layout->lineAt(1).x(), 0);
    const qreal box = runs.implicitWidth();
    EXPECT_LT(box, 2000);

    runs.alignRight();
    layout = runs.textLayout();
    ASSERT_EQ(layout->lineCount(), 2);
    EXPECT_NEAR(layout->lineAt(0).x() + layout->lineAt(0).naturalTextWidth(), box, 1);
    EXPECT_NEAR(layout->lineAt(1).x() + layout->lineAt(1).naturalTextWidth(), box, 1);
    EXPECT_GT(layout->lineAt(0).x(), 0);

    // Narrower than the longer line, it wraps there whatever width the item has.
    runs.setMaximumWidth(box / 2);
    EXPECT_GT(runs.lineCount(), 2);
    EXPECT_LE(runs.implicitWidth(), std::ceil(box / 2));
}

} // namespace
} // namespace CorvelleUI

#include <gtest/gtest.h>

#include <string>

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include "CorvelleUI/Assistant/NoteDraftCard.h"
#include "CorvelleUI/Assistant/ZibboMarkdownBlockModel.h"
#include "ZibboCore/ZibboMarkdown.h"
#include "ZibboCore/ZibboTypewriter.h"

namespace CorvelleUI {
namespace {

using Model = ZibboMarkdownBlockModel;

const std::string everyKind = "# Plan for the week\n"
                              "Ana asked for **three** things, see [the doc](https://example.com/doc).\n"
                              "\n"
                              "- book the room\n"
                              "- send the *agenda*\n"
                              "\n"
                              "1. first\n"
                              "2. second\n"
                              "\n"
                              "> Keep it short.\n"
                              "\n"
                              "```\nlet x = 1\n```\n"
                              "---\n"
                              "| Who | What |\n|---|---|\n| Ana | Lead |\n| Rui | Notes |\n"
                              "\n"
                              "```note\n# Follow-up\n\n- call Rui\n```\n"
                              "```email\n{\"to\":[\"me\"],\"subject\":\"Plan\",\"body\":\"See you\"}\n```\n"
                              "```schedule\n{\"title\":\"Sync\",\"start\":\"2026-07-09T14:00:00Z\"}\n```\n"
                              "Thanks!";

QStringList kinds(const Model& model)
{
    QStringList list;
    for (int row = 0; row < model.rowCount(); ++row)
        list.append(model.data(model.index(row), Model::KindRole).toString());
    return list;
}

TEST(ZibboMarkdownBlockModel, FollowsAWholeRevealByTouchingOnlyItsLastRowsWithoutAReset)
{
    Model model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy removals(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy insertions(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);

    const auto schedule = ZibboCore::ZibboTypewriter::steps(everyKind);
    ASSERT_GT(schedule.size(), 20U);
    std::size_t touchedRows = 0;
    for (std::size_t count = 1; count <= schedule.size(); ++count) {
        const int before = model.rowCount();
        changes.clear();
        removals.clear();
        const std::string prefix(ZibboCore::ZibboTypewriter::revealedText(everyKind, schedule, count));
        model.setText(QString::fromStdString(prefix));
        ASSERT_EQ(static_cast<std::size_t>(model.rowCount()), ZibboCore::ZibboMarkdown::parse(prefix).size());
        // Only the row that grew, the row that stopped being last, and a lone list marker that
        // joined the list above it ("-" then "- send") change or go.
        for (const auto& change : changes) {
            ASSERT_GE(change.at(0).toModelIndex().row(), before - 2) << "at step " << count;
            touchedRows
                += static_cast<std::size_t>(change.at(1).toModelIndex().row() - change.at(0).toModelIndex().row() + 1);
        }
        for (const auto& removal : removals)
            ASSERT_GE(removal.at(1).toInt(), before - 1) << "at step " << count;
    }
    EXPECT_EQ(resets.count(), 0);
    EXPECT_GT(insertions.count(), 10);
    EXPECT_LT(touchedRows, 2 * schedule.size()) << "each step touches one or two rows";
    EXPECT_EQ(kinds(model),
        (QStringList { "heading", "paragraph", "bullets", "numbers", "quote", "code", "rule", "table", "note", "email",
            "event", "paragraph" }));
}

TEST(ZibboMarkdownBlockModel, GivesRowsTheirGapsDraftIdsAndColumns)
{
    Model model;
    model.setMessageId("m1");
    model.setText(QString::fromStdString(everyKind));
    const auto value = [&](int row, Model::Role role) { return model.data(model.index(row), role); };

    QList<int> gaps;
    for (int row = 0; row < model.rowCount(); ++row)
        gaps.append(value(row, Model::GapAboveRole).toInt());
    EXPECT_EQ(gaps, (QList<int> { 0, 6, 6, 6, 6, 6, 6, 6, 10, 6, 6, 6 }));

    EXPECT_EQ(value(0, Model::LevelRole).toInt(), 1);
    EXPECT_EQ(value(3, Model::NumberColumnWidthRole).toInt(), 14);
    EXPECT_EQ(value(8, Model::DraftIdRole).toString(), "m1#8");
    EXPECT_EQ(value(9, Model::DraftIdRole).toString(), "m1#9");
    EXPECT_EQ(value(10, Model::DraftIdRole).toString(), "m1#10");
    EXPECT_EQ(value(1, Model::DraftIdRole).toString(), "") << "only drafts have ids";
    EXPECT_EQ(value(8, Model::TitleRole).toString(), "Follow-up");
    EXPECT_EQ(value(8, Model::BodyRole).toString(), "- call Rui");
    EXPECT_EQ(value(7, Model::HeadersRole).toStringList(), (QStringList { "Who", "What" }));
    EXPECT_EQ(value(7, Model::CellsRole).toList().size(), 6);

    EXPECT_FALSE(value(8, Model::IsSavedRole).toBool());
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
    model.setSavedDraftIds({ "m1#8" });
    EXPECT_TRUE(value(8, Model::IsSavedRole).toBool());
    ASSERT_EQ(changes.count(), 1) << "only the note's row changes";
    EXPECT_EQ(changes.at(0).at(0).toModelIndex().row(), 8);

    const struct {
        std::size_t items;
        int width;
    } columns[] = { { 0, 14 }, { 1, 14 }, { 9, 14 }, { 10, 22 }, { 99, 22 }, { 100, 30 } };
    for (const auto& column : columns)
        EXPECT_EQ(Model::numberColumnWidth(column.items), column.width) << column.items;
}

TEST(ZibboMarkdownBlockModel, GivesTheRevealTailToTheLastRowOnly)
{
    Model model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setText("First paragraph.\n\nSecond one here");
    const auto tail = [&](int row) {
        QList<qreal> alphas;
        for (const QVariant& alpha : model.data(model.index(row), Model::TailAlphasRole).toList())
            alphas.append(alpha.toDouble());
        return alphas;
    };
    const auto opacity = [&](int row) { return model.data(model.index(row), Model::BlockOpacityRole).toDouble(); };
    const auto offset = [&](int row) { return model.data(model.index(row), Model::BlockOffsetRole).toDouble(); };

    model.setWordAlphas({ 0.8, 0.3 });
    EXPECT_TRUE(tail(0).isEmpty());
    EXPECT_EQ(tail(1), (QList<qreal> { 0.8, 0.3 }));
    EXPECT_DOUBLE_EQ(opacity(1), 1.0);

    model.setBlockAlpha(0.5);
    EXPECT_TRUE(tail(1).isEmpty()) << "a block fading whole has no fading words";
    EXPECT_DOUBLE_EQ(opacity(1), 0.5);
    EXPECT_DOUBLE_EQ(offset(1), 2.0);
    EXPECT_DOUBLE_EQ(opacity(0), 1.0);

    model.setBlockAlpha(-1);
    model.setText("First paragraph.\n\nSecond one here\n\nThird");
    EXPECT_TRUE(tail(1).isEmpty()) << "the tail moved on with the last row";
    EXPECT_EQ(tail(2), (QList<qreal> { 0.8, 0.3 }));
}

TEST(ZibboMarkdownBlockModel, DrawsNoteDraftsDeeperThanOneNestedCardAsCode)
{
    std::string openers;
    for (int index = 0; index < 10000; ++index)
        openers += "```note\n# Level " + std::to_string(index) + "\n";
    Model model;
    model.setText(QString::fromStdString(openers));
    ASSERT_EQ(model.rowCount(), 1);
    const struct {
        int level;
        const char* kind;
    } levels[] = { { 0, "note" }, { 1, "note" }, { 2, "code" }, { 3, "code" } };
    for (const auto& level : levels) {
        model.setNestingLevel(level.level);
        EXPECT_EQ(model.data(model.index(0), Model::KindRole).toString(), level.kind) << level.level;
    }
    const QString code = model.data(model.index(0), Model::TextRole).toString();
    EXPECT_TRUE(code.startsWith("# Level 0\n\n```note\n# Level 1\n")) << code.left(60).toStdString();
    EXPECT_TRUE(code.endsWith("# Level 9999\n"));
}

TEST(ZibboMarkdownBlockModel, ShowsNoMoreBlocksThanItsLimitAndSaysTheRestIsLeftOut)
{
    const QString fiveParagraphs = "one\n\ntwo\n\nthree\n\nfour\n\nfive";
    struct Case {
        int limit;
        QString text;
        QStringList texts;
    };
    const QString notice = Model::leftOutNotice;
    const std::vector<Case> cases {
        { 0, fiveParagraphs, { "one", "two", "three", "four", "five" } },
        { 5, fiveParagraphs, { "one", "two", "three", "four", "five" } },
        { 3, fiveParagraphs, { "one", "two", notice } },
        { 1, fiveParagraphs, { notice } },
        { 3, "one\n\ntwo", { "one", "two" } },
        // Past the byte limit the text is cut at its last line feed inside it.
        { 3, "one\n" + QString(int(Model::byteLimit), QLatin1Char('x')), { "one", notice } },
        { 3, QString(int(Model::byteLimit) + 10, QChar(0x00E9)), { QString(int(Model::byteLimit) / 2, QChar(0x00E9)), notice } },
        { 0, "one\n" + QString(int(Model::byteLimit), QLatin1Char('x')),
            { "one\n" + QString(int(Model::byteLimit), QLatin1Char('x')) } },
    };
    for (const Case& c : cases) {
        Model model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        model.setBlockLimit(c.limit);
        model.setText(c.text);
        QStringList texts;
        for (int row = 0; row < model.rowCount(); ++row)
            texts.append(model.data(model.index(row), Model::TextRole).toString());
        EXPECT_EQ(texts, c.texts) << c.limit;
    }

    // A limit set after the text cuts the rows already shown, and lifting it brings them back.
    Model model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setText(fiveParagraphs);
    model.setBlockLimit(2);
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.data(model.index(1), Model::TextRole).toString(), notice);
    model.setBlockLimit(0);
    EXPECT_EQ(model.rowCount(), 5);
}

TEST(NoteDraftCard, SavesFailsRetriesAndDismissesAsTheUserSeesIt)
{
    NoteDraftCard card;
    int calls = 0;
    bool succeeds = false;
    card.setSaveFunction([&] {
        ++calls;
        return succeeds;
    });
    EXPECT_EQ(card.saveLabel(), "Save note");
    EXPECT_EQ(card.saveSymbol(), "square.and.pencil");
    EXPECT_TRUE(card.showsDismiss());

    card.save();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(card.errorText(), QString::fromUtf8("Couldn't save — try again."));
    EXPECT_EQ(card.saveLabel(), "Save note");

    succeeds = true;
    card.save();
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(card.errorText(), "");
    EXPECT_EQ(card.saveLabel(), "Save note") << "saved only once the caller says so";

    card.setIsSaved(true);
    EXPECT_EQ(card.saveLabel(), "Saved to your notes");
    EXPECT_EQ(card.saveSymbol(), "checkmark");
    EXPECT_FALSE(card.showsDismiss());
    card.save();
    EXPECT_EQ(calls, 2) << "a saved note is not saved again";

    NoteDraftCard dismissed;
    dismissed.setSaveFunction([] { return false; });
    dismissed.save();
    dismissed.dismiss();
    EXPECT_TRUE(dismissed.dismissed());
    EXPECT_FALSE(dismissed.showsActions());
    EXPECT_FALSE(dismissed.showsDismiss());
}

} // namespace
} // namespace CorvelleUI

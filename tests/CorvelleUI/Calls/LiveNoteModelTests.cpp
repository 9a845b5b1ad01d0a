#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QPersistentModelIndex>
#include <QSignalSpy>

#include "CorvelleUI/Calls/LiveNoteModel.h"

namespace {

using CallPipeline::LiveNote;
using CorvelleUI::LiveNoteModel;
using Section = LiveNote::Section;

LiveNote::Bullet bullet(std::string text, std::optional<std::int64_t> refSeconds = std::nullopt)
{
    return { { { std::move(text), false } }, refSeconds };
}

QVariant role(const LiveNoteModel& model, int row, LiveNoteModel::Roles which)
{
    return model.data(model.index(row), which);
}

TEST(LiveNoteModel, FlattensBlocksIntoHeaderAndBulletRowsWithSymbolsStampsAndPlainText)
{
    LiveNoteModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_TRUE(model.isEmpty());
    LiveNote note;
    note.blocks.push_back({ Section::context, { bullet("Quarterly <b>review</b> &amp;") } });
    note.blocks.push_back({ Section::openQuestions, {} });
    note.blocks.push_back(
        { Section::keyPoints, { { { { "Ship in ", false }, { "Mörz", true } }, 754 }, bullet("Late", -5) } });
    model.setNote(note);
    ASSERT_EQ(model.rowCount(), 6);
    EXPECT_FALSE(model.isEmpty());

    EXPECT_TRUE(role(model, 0, LiveNoteModel::IsHeaderRole).toBool());
    EXPECT_EQ(role(model, 0, LiveNoteModel::SymbolRole).toString(), QStringLiteral("📌"));
    EXPECT_EQ(role(model, 0, LiveNoteModel::TitleRole).toString(), QStringLiteral("CONTEXT"));
    EXPECT_EQ(role(model, 1, LiveNoteModel::PlainTextRole).toString(), QStringLiteral("Quarterly <b>review</b> &amp;"));
    EXPECT_FALSE(role(model, 1, LiveNoteModel::IndentedRole).toBool());
    // A block without bullets still has its header.
    EXPECT_EQ(role(model, 2, LiveNoteModel::SymbolRole).toString(), QStringLiteral("?"));
    EXPECT_EQ(role(model, 2, LiveNoteModel::TitleRole).toString(), QStringLiteral("OPEN QUESTIONS"));
    EXPECT_EQ(role(model, 3, LiveNoteModel::TitleRole).toString(), QStringLiteral("KEY POINTS"));
    EXPECT_EQ(role(model, 4, LiveNoteModel::PlainTextRole).toString(), QStringLiteral("Ship in Mörz"));
    EXPECT_EQ(role(model, 4, LiveNoteModel::StampRole).toString(), QStringLiteral("[12:34]"));
    EXPECT_TRUE(role(model, 4, LiveNoteModel::IndentedRole).toBool());
    const QVariantList runs = role(model, 4, LiveNoteModel::RunsRole).toList();
    ASSERT_EQ(runs.size(), 2);
    EXPECT_FALSE(runs[0].toMap()["flagged"].toBool());
    EXPECT_TRUE(runs[1].toMap()["flagged"].toBool());
    EXPECT_EQ(role(model, 5, LiveNoteModel::StampRole).toString(), QStringLiteral("[00:00]"));
    EXPECT_EQ(role(model, 1, LiveNoteModel::StampRole).toString(), QString());
}

TEST(LiveNoteModel, ANewNoteChangesOnlyTheRowsThatDiffer)
{
    LiveNoteModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    LiveNote first;
    first.blocks.push_back({ Section::keyPoints, { bullet("One"), bullet("Two") } });
    first.blocks.push_back({ Section::nextSteps, { bullet("Call Ana") } });
    model.setNote(first);
    ASSERT_EQ(model.rowCount(), 5);
    std::vector<QPersistentModelIndex> kept;
    for (int row = 0; row < model.rowCount(); ++row) {
        kept.emplace_back(model.index(row));
    }
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

    // A bullet added at the end of the first block: one row inserted, nothing else touched.
    LiveNote second = first;
    second.blocks[0].bullets.push_back(bullet("Three"));
    model.setNote(second);
    EXPECT_EQ(resets.count(), 0);
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted[0][1].toInt(), 3);
    EXPECT_EQ(inserted[0][2].toInt(), 3);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(kept[0].row(), 0);
    EXPECT_EQ(kept[2].row(), 2);
    EXPECT_EQ(kept[3].row(), 4);
    EXPECT_EQ(kept[4].row(), 5);

    // One bullet reworded: that row changes in place.
    LiveNote third = second;
    third.blocks[1].bullets[0] = bullet("Call Ana on Monday", 65);
    model.setNote(third);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].value<QModelIndex>().row(), 5);
    EXPECT_EQ(changed[0][1].value<QModelIndex>().row(), 5);
    EXPECT_EQ(role(model, 5, LiveNoteModel::StampRole).toString(), QStringLiteral("[01:05]"));

    // The same note again: no signal at all.
    model.setNote(third);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(inserted.count(), 1);

    // The first block gone: its rows removed, the rest stays.
    LiveNote fourth;
    fourth.blocks.push_back(third.blocks[1]);
    model.setNote(fourth);
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(role(model, 0, LiveNoteModel::TitleRole).toString(), QStringLiteral("NEXT STEPS"));
    EXPECT_EQ(resets.count(), 0);

    model.setNote({});
    EXPECT_TRUE(model.isEmpty());
    EXPECT_EQ(model.rowCount(), 0);
}

} // namespace

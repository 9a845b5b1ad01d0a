#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QStringList>

#include "CorvelleUI/Kit/HubListModel.h"

namespace CorvelleUI {
namespace {

// A list of the shape the pages have: a title and a word count per row.
class TitledList : public HubListModel {
public:
    enum Roles {
        titleRole = firstRowRole, // the row's title
        wordsRole, // its word count
    };

    TitledList()
        : HubListModel({ "title", "words" })
    {
    }
};

// Rows from a compact text: "a b:7 c=Other" is the rows a, b and c, with the title of each
// its id in capitals unless given after "=", and 1 word unless given after ":".
QList<HubListRow> rowsOf(const std::string& text)
{
    QList<HubListRow> rows;
    for (const auto& part : QString::fromStdString(text).split(' ', Qt::SkipEmptyParts)) {
        auto id = part;
        int words = 1;
        QString title;
        if (const auto colon = id.indexOf(':'); colon >= 0) {
            words = id.mid(colon + 1).toInt();
            id = id.left(colon);
        }
        if (const auto equals = id.indexOf('='); equals >= 0) {
            title = id.mid(equals + 1);
            id = id.left(equals);
        }
        rows.append({ id, { title.isEmpty() ? id.toUpper() : title, words } });
    }
    return rows;
}

std::string shown(const HubListModel& model)
{
    std::string text;
    for (int row = 0; row < model.rowCount(); ++row) {
        const auto index = model.index(row);
        if (!text.empty())
            text += ' ';
        text += model.data(index, HubListModel::idRole).toString().toStdString();
        const auto title = model.data(index, TitledList::titleRole).toString();
        if (title != model.data(index, HubListModel::idRole).toString().toUpper())
            text += "=" + title.toStdString();
        if (const auto words = model.data(index, TitledList::wordsRole).toInt(); words != 1)
            text += ":" + std::to_string(words);
    }
    return text;
}

// Every signal a list model sends, counted, with the roles of each data change.
struct SignalCounts {
    explicit SignalCounts(HubListModel& model)
        : resets(&model, &QAbstractItemModel::modelReset)
        , insertions(&model, &QAbstractItemModel::rowsInserted)
        , removals(&model, &QAbstractItemModel::rowsRemoved)
        , moves(&model, &QAbstractItemModel::rowsMoved)
        , changes(&model, &QAbstractItemModel::dataChanged)
        , layouts(&model, &QAbstractItemModel::layoutChanged)
        , counts(&model, &HubListModel::countChanged)
    {
    }

    // "rows 1-2 title" for each change, in order.
    std::vector<std::string> changed() const
    {
        std::vector<std::string> list;
        for (const auto& change : changes) {
            std::string text = "rows " + std::to_string(change.at(0).toModelIndex().row()) + "-"
                + std::to_string(change.at(1).toModelIndex().row());
            for (const auto role : change.at(2).value<QList<int>>())
                text += role == TitledList::titleRole ? " title" : role == TitledList::wordsRole ? " words" : " other";
            list.push_back(text);
        }
        return list;
    }

    QSignalSpy resets;
    QSignalSpy insertions;
    QSignalSpy removals;
    QSignalSpy moves;
    QSignalSpy changes;
    QSignalSpy layouts;
    QSignalSpy counts;
};

TEST(HubListModel, TurnsEachNewListIntoTheFewestChangesByIdAndNeverResets)
{
    struct Case {
        const char* name;
        std::string before;
        std::string after;
        int resets;
        int insertions;
        int removals;
        int moves;
        std::vector<std::string> changed;
        int countChanges;
        // What shows afterwards, when that is not `after` itself.
        std::string shownAfter = {};
    };
    const std::vector<Case> cases {
        { "the same rows again", "a b c d", "a b c d", 0, 0, 0, 0, {}, 0 },
        { "one word count", "a b c d", "a b:5 c d", 0, 0, 0, 0, { "rows 1-1 words" }, 0 },
        { "a title and a count of one row", "a b c", "a b c=Renamed:3", 0, 0, 0, 0, { "rows 2-2 title words" }, 0 },
        { "two rows apart", "a b c d", "a=New b c d:2", 0, 0, 0, 0, { "rows 0-0 title", "rows 3-3 words" }, 0 },
        { "a run in the middle and the last row go", "a b c d e f", "a d e", 0, 0, 2, 0, {}, 1 },
        { "two new rows together in the middle", "a b c", "a x y b c", 0, 1, 0, 0, {}, 1 },
        { "new rows at both ends", "b c", "a b c d", 0, 2, 0, 0, {}, 1 },
        { "the last row comes first", "a b c d", "d a b c", 0, 0, 0, 1, {}, 0 },
        { "two rows swap", "a b c d", "a c b d", 0, 0, 0, 1, {}, 0 },
        { "reversed", "a b c d", "d c b a", 0, 0, 0, 3, {}, 0 },
        { "a moved row that also changed", "a b c", "c:9 a b", 0, 0, 0, 1, { "rows 0-0 words" }, 0 },
        { "removed, inserted and moved at once", "a b c d e", "e x b", 0, 1, 2, 1, {}, 1 },
        { "from nothing", "", "a b c", 0, 1, 0, 0, {}, 1 },
        { "from nothing, an id repeated", "", "a b a=Late c b:4", 0, 1, 0, 0, {}, 1, "a b c" },
        { "nothing again", "", "", 0, 0, 0, 0, {}, 0 },
        { "to nothing", "a b c", "", 0, 0, 1, 0, {}, 1 },
        { "nothing in common: a new page", "a b c", "x y", 0, 1, 1, 0, {}, 1 },
        { "a new page of the same length", "a b", "x y", 0, 1, 1, 0, {}, 0 },
        { "a repeated id keeps its first row", "a b", "a b a=Late c b:4", 0, 1, 0, 0, {}, 1, "a b c" },
    };
    for (const auto& test : cases) {
        TitledList model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        model.setRows(rowsOf(test.before));
        SignalCounts spy(model);

        model.setRows(rowsOf(test.after));

        EXPECT_EQ(shown(model), test.shownAfter.empty() ? test.after : test.shownAfter) << test.name;
        EXPECT_EQ(spy.resets.count(), test.resets) << test.name;
        EXPECT_EQ(spy.insertions.count(), test.insertions) << test.name;
        EXPECT_EQ(spy.removals.count(), test.removals) << test.name;
        EXPECT_EQ(spy.moves.count(), test.moves) << test.name;
        EXPECT_EQ(spy.layouts.count(), 0) << test.name;
        EXPECT_EQ(spy.changed(), test.changed) << test.name;
        EXPECT_EQ(spy.counts.count(), test.countChanges) << test.name;
        EXPECT_EQ(model.count(), model.rowCount()) << test.name;
        for (int row = 0; row < model.rowCount(); ++row)
            EXPECT_EQ(model.rowOf(model.data(model.index(row), HubListModel::idRole).toString()), row) << test.name;
    }
}

TEST(HubListModel, AListThatRewritesUnrelatedListsGivesANewPageToTheRowsOnShow)
{
    struct Case {
        const char* name;
        std::string before;
        std::string after;
        int insertions;
        int removals;
        int moves;
        std::vector<std::string> changed;
        int countChanges;
    };
    // "other" is the id role: every row in place takes another id.
    const std::vector<Case> cases {
        { "a new page of the same length", "a b", "x y", 0, 0, 0, { "rows 0-1 other title" }, 0 },
        { "a shorter page", "a b c", "x y", 0, 1, 0, { "rows 0-1 other title" }, 1 },
        { "a longer page", "a b", "x y z", 1, 0, 0, { "rows 0-1 other title" }, 1 },
        { "the roles that differ in any row", "a b", "x y:4", 0, 0, 0, { "rows 0-1 other title words" }, 0 },
        { "ids new but every value the same", "a=Same b=Same", "x=Same y=Same", 0, 0, 0, { "rows 0-1 other" }, 0 },
        // A row that stays keeps its place by id: the changes of an ordinary list.
        { "one row in common", "a b c", "x b", 1, 2, 0, {}, 1 },
        { "the same rows again", "a b c", "a b c", 0, 0, 0, {}, 0 },
        { "from nothing", "", "a b", 1, 0, 0, {}, 1 },
        { "to nothing", "a b", "", 0, 1, 0, {}, 1 },
    };
    for (const auto& test : cases) {
        TitledList model;
        model.setRewritesUnrelatedLists(true);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        model.setRows(rowsOf(test.before));
        SignalCounts spy(model);

        model.setRows(rowsOf(test.after));

        EXPECT_EQ(shown(model), test.after) << test.name;
        EXPECT_EQ(spy.resets.count(), 0) << test.name;
        EXPECT_EQ(spy.insertions.count(), test.insertions) << test.name;
        EXPECT_EQ(spy.removals.count(), test.removals) << test.name;
        EXPECT_EQ(spy.moves.count(), test.moves) << test.name;
        EXPECT_EQ(spy.layouts.count(), 0) << test.name;
        EXPECT_EQ(spy.changed(), test.changed) << test.name;
        EXPECT_EQ(spy.counts.count(), test.countChanges) << test.name;
        for (int row = 0; row < model.rowCount(); ++row)
            EXPECT_EQ(model.rowOf(model.data(model.index(row), HubListModel::idRole).toString()), row) << test.name;
        QStringList kept;
        for (const auto& row : rowsOf(test.after))
            kept.append(row.id);
        for (const auto& row : rowsOf(test.before)) {
            if (!kept.contains(row.id))
                EXPECT_EQ(model.rowOf(row.id), -1) << test.name << " " << row.id.toStdString();
        }
    }
}

TEST(HubListModel, AReplacingListKeepsTheLeadingRowsItSharesAndSwapsTheRestInOneRemovalAndOneInsertion)
{
    struct Case {
        const char* name;
        std::string before;
        std::string after;
        // The first and last row of the one removal and of the one insertion; empty for none.
        std::vector<int> removed;
        std::vector<int> inserted;
        std::vector<std::string> changed;
        int countChanges;
        std::string shownAfter = {};
    };
    const std::vector<Case> cases {
        { "a narrower search with the same top", "a b c d e f", "a b d", { 2, 5 }, { 2, 2 }, {}, 1 },
        { "a wider search with the same top", "a b d", "a b c d e", { 2, 2 }, { 2, 4 }, {}, 1 },
        { "only the tail goes", "a b c d", "a b", { 2, 3 }, {}, {}, 1 },
        { "only a tail comes", "a b", "a b c d", {}, { 2, 3 }, {}, 1 },
        { "the same rows again", "a b c", "a b c", {}, {}, {}, 0 },
        { "a shared row whose values changed", "a b c", "a b:4 x", { 2, 2 }, { 2, 2 }, { "rows 1-1 words" }, 0 },
        // A row further down that is shared is not looked for: it comes again with the rest.
        { "nothing shared at the top", "a b c", "x b c", { 0, 2 }, { 0, 2 }, {}, 0 },
        { "a moved row ends the shared top", "a b c", "a c b", { 1, 2 }, { 1, 2 }, {}, 0 },
        { "from nothing", "", "a b", {}, { 0, 1 }, {}, 1 },
        { "to nothing", "a b", "", { 0, 1 }, {}, {}, 1 },
        { "a repeated id keeps its first row", "a b c", "a b x b=Late", { 2, 2 }, { 2, 2 }, {}, 0, "a b x" },
    };
    for (const auto& test : cases) {
        TitledList model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        model.setRows(rowsOf(test.before));
        SignalCounts spy(model);

        model.replaceRows(rowsOf(test.after));

        EXPECT_EQ(shown(model), test.shownAfter.empty() ? test.after : test.shownAfter) << test.name;
        EXPECT_EQ(spy.resets.count(), 0) << test.name;
        EXPECT_EQ(spy.moves.count(), 0) << test.name;
        EXPECT_EQ(spy.layouts.count(), 0) << test.name;
        const auto range = [](const QSignalSpy& signals) {
            std::vector<int> rows;
            for (const auto& signal : signals) {
                rows.push_back(signal.at(1).toInt());
                rows.push_back(signal.at(2).toInt());
            }
            return rows;
        };
        EXPECT_EQ(range(spy.removals), test.removed) << test.name;
        EXPECT_EQ(range(spy.insertions), test.inserted) << test.name;
        EXPECT_EQ(spy.changed(), test.changed) << test.name;
        EXPECT_EQ(spy.counts.count(), test.countChanges) << test.name;
        EXPECT_EQ(model.count(), model.rowCount()) << test.name;
        for (int row = 0; row < model.rowCount(); ++row)
            EXPECT_EQ(model.rowOf(model.data(model.index(row), HubListModel::idRole).toString()), row) << test.name;
        QStringList kept;
        for (const auto& row : rowsOf(test.after))
            kept.append(row.id);
        for (const auto& row : rowsOf(test.before)) {
            if (!kept.contains(row.id))
                EXPECT_EQ(model.rowOf(row.id), -1) << test.name << " " << row.id.toStdString();
        }
    }
}

TEST(HubListModel, AFurtherFetchAppendsOnlyRowsNotShownYetInOneInsertion)
{
    TitledList model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setRows(rowsOf("a b c"));
    SignalCounts spy(model);

    model.appendRows(rowsOf("c=Again d e d"));
    EXPECT_EQ(shown(model), "a b c d e");
    ASSERT_EQ(spy.insertions.count(), 1);
    EXPECT_EQ(spy.insertions.at(0).at(1).toInt(), 3);
    EXPECT_EQ(spy.insertions.at(0).at(2).toInt(), 4);
    EXPECT_EQ(spy.counts.count(), 1);
    EXPECT_EQ(model.rowOf("e"), 4);

    model.appendRows(rowsOf("a b"));
    EXPECT_EQ(spy.insertions.count(), 1) << "rows already shown add nothing";
    EXPECT_EQ(spy.counts.count(), 1);
}

TEST(HubListModel, NamesItsRolesAndReadsValuesByName)
{
    TitledList model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setRows({ { "a", { "First", 4 } }, { "short", { "Only a title" } } });

    const auto names = model.roleNames();
    EXPECT_EQ(names.value(HubListModel::idRole), "rowId");
    EXPECT_EQ(names.value(TitledList::titleRole), "title");
    EXPECT_EQ(names.value(TitledList::wordsRole), "words");
    EXPECT_EQ(model.valueAt(0, "title").toString(), "First");
    EXPECT_EQ(model.valueAt(0, "words").toInt(), 4);
    EXPECT_EQ(model.valueAt(1, "rowId").toString(), "short");
    EXPECT_FALSE(model.valueAt(1, "words").isValid()) << "a value the row does not give";
    EXPECT_FALSE(model.valueAt(2, "title").isValid());
    EXPECT_FALSE(model.valueAt(0, "colour").isValid());
    EXPECT_FALSE(model.data(model.index(0), TitledList::wordsRole + 1).isValid());
    EXPECT_EQ(model.rowOf("missing"), -1);
}

} // namespace
} // namespace CorvelleUI

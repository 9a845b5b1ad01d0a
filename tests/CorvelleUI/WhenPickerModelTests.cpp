#include "CorvelleUI/Assistant/WhenPickerModel.h"

#include <vector>

#include <QVariantMap>

#include <gtest/gtest.h>

using CorvelleUI::WhenPickerModel;

TEST(WhenPickerModel, ShowsSixWeeksFromTheMondayOnOrBeforeTheFirstOfTheMonth)
{
    struct Case {
        QDate month;
        QDate firstShown;
    };
    for (const Case& c : std::vector<Case> { { QDate(2026, 7, 9), QDate(2026, 6, 29) },
             { QDate(2026, 6, 15), QDate(2026, 6, 1) }, { QDate(2026, 3, 31), QDate(2026, 2, 23) } }) {
        EXPECT_EQ(WhenPickerModel::gridStart(c.month), c.firstShown) << c.month.toString().toStdString();
    }
    WhenPickerModel picker;
    picker.setValue(QDateTime(QDate(2026, 7, 9), QTime(14, 30)));
    const QVariantList days = picker.days();
    ASSERT_EQ(days.size(), 42);
    EXPECT_EQ(days.front().toMap().value("date").toDate(), QDate(2026, 6, 29));
    EXPECT_FALSE(days.front().toMap().value("inMonth").toBool());
    const QVariantMap ninth = days.at(10).toMap();
    EXPECT_EQ(ninth.value("day").toInt(), 9);
    EXPECT_TRUE(ninth.value("selected").toBool());
    EXPECT_TRUE(ninth.value("focused").toBool());
    EXPECT_EQ(picker.monthTitle(), "July 2026");
}

TEST(WhenPickerModel, MovesThroughDaysAndMonthsWithoutPickingUntilADayIsChosen)
{
    WhenPickerModel picker;
    picker.setValue(QDateTime(QDate(2026, 1, 31), QTime(9, 5)));
    int picks = 0;
    QObject::connect(&picker, &WhenPickerModel::picked, [&picks] { ++picks; });

    picker.moveFocus(1);
    EXPECT_EQ(picker.focusedDate(), QDate(2026, 2, 1));
    EXPECT_EQ(picker.monthTitle(), "February 2026");
    picker.moveFocus(-7);
    EXPECT_EQ(picker.focusedDate(), QDate(2026, 1, 25));
    picker.moveFocus(6);
    picker.moveMonths(1); // the 31st of January has no twin in February
    EXPECT_EQ(picker.focusedDate(), QDate(2026, 2, 28));
    EXPECT_EQ(picks, 0);
    EXPECT_EQ(picker.value(), QDateTime(QDate(2026, 1, 31), QTime(9, 5)));

    picker.pickFocusedDate();
    EXPECT_EQ(picks, 1);
    EXPECT_EQ(picker.value(), QDateTime(QDate(2026, 2, 28), QTime(9, 5)));
}

TEST(WhenPickerModel, PicksTheHourAndMinuteOnTheShownDateAndReportsOnlyChanges)
{
    WhenPickerModel picker;
    picker.setValue(QDateTime(QDate(2026, 7, 9), QTime(14, 30, 42)));
    std::vector<QDateTime> picked;
    QObject::connect(&picker, &WhenPickerModel::picked, [&picked](const QDateTime& value) { picked.push_back(value); });

    picker.pickHour(9);
    picker.pickMinute(45);
    picker.pickMinute(45);
    picker.pickHour(99);
    ASSERT_EQ(picked.size(), 3U);
    EXPECT_EQ(picked[0], QDateTime(QDate(2026, 7, 9), QTime(9, 30)));
    EXPECT_EQ(picked[1], QDateTime(QDate(2026, 7, 9), QTime(9, 45)));
    EXPECT_EQ(picked[2], QDateTime(QDate(2026, 7, 9), QTime(23, 45)));
    EXPECT_EQ(picker.hour(), 23);
    EXPECT_EQ(picker.minute(), 45);
}

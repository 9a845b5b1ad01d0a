#pragma once

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace CorvelleUI {

// The state of the event card's date and time popup: the month on show (a six-week grid whose
// weeks start on Monday), the day the keyboard is on, and the hour and minute. Picking a day, an
// hour or a minute reports the new start through `picked`; moving through the grid reports
// nothing until a day is picked. Times are local. Main thread only.
class WhenPickerModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The start the popup opened with or last reported; setting it shows its month.
    Q_PROPERTY(QDateTime value READ value WRITE setValue NOTIFY valueChanged)
    Q_PROPERTY(QDate focusedDate READ focusedDate NOTIFY focusedDateChanged)
    // "March 2026".
    Q_PROPERTY(QString monthTitle READ monthTitle NOTIFY focusedDateChanged)
    // 42 maps of "date" (QDate), "day" (its number), "inMonth", "selected" and "focused".
    Q_PROPERTY(QVariantList days READ days NOTIFY daysChanged)
    Q_PROPERTY(int hour READ hour NOTIFY valueChanged)
    Q_PROPERTY(int minute READ minute NOTIFY valueChanged)

public:
    explicit WhenPickerModel(QObject* parent = nullptr);

    QDateTime value() const { return value_; }
    void setValue(const QDateTime& value);
    QDate focusedDate() const { return focused_; }
    QString monthTitle() const;
    QVariantList days() const;
    int hour() const { return value_.time().hour(); }
    int minute() const { return value_.time().minute(); }

    // The first day of the grid that shows `month`'s month: the Monday on or before its first.
    static QDate gridStart(QDate month);

    // Moves the keyboard's day by `days` (the arrows: ±1, ±7), showing its month.
    Q_INVOKABLE void moveFocus(int days);
    // Moves the keyboard's day by whole months (Page Up and Page Down), clamped to the month's end.
    Q_INVOKABLE void moveMonths(int months);
    // Picks `date` (a click, or Return and Space on the keyboard's day) at the current time of day.
    Q_INVOKABLE void pickDate(const QDate& date);
    Q_INVOKABLE void pickFocusedDate() { pickDate(focused_); }
    // Picks the time of day on the current date; seconds become 0.
    Q_INVOKABLE void pickHour(int hour);
    Q_INVOKABLE void pickMinute(int minute);

Q_SIGNALS:
    void valueChanged();
    void focusedDateChanged();
    void daysChanged();
    // The user's new start.
    void picked(const QDateTime& value);

private:
    void focus(QDate date);
    void pick(QDateTime value);

    QDateTime value_;
    QDate focused_;
};

} // namespace CorvelleUI

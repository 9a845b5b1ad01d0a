#include "CorvelleUI/Assistant/WhenPickerModel.h"

#include <algorithm>

#include <QLocale>
#include <QTime>
#include <QVariantMap>

namespace CorvelleUI {

WhenPickerModel::WhenPickerModel(QObject* parent)
    : QObject(parent)
    , value_(QDateTime::currentDateTime())
    , focused_(value_.date())
{
}

void WhenPickerModel::setValue(const QDateTime& value)
{
    if (!value.isValid() || value == value_)
        return;
    value_ = value;
    Q_EMIT valueChanged();
    focus(value_.date());
    Q_EMIT daysChanged();
}

QString WhenPickerModel::monthTitle() const
{
    return QLocale(QLocale::English).toString(focused_, QStringLiteral("MMMM yyyy"));
}

QDate WhenPickerModel::gridStart(QDate month)
{
    const QDate first(month.year(), month.month(), 1);
    return first.addDays(1 - first.dayOfWeek());
}

QVariantList WhenPickerModel::days() const
{
    QVariantList days;
    const QDate start = gridStart(focused_);
    for (int offset = 0; offset < 42; ++offset) {
        const QDate date = start.addDays(offset);
        days.append(QVariantMap {
            { QStringLiteral("date"), date },
            { QStringLiteral("day"), date.day() },
            { QStringLiteral("inMonth"), date.month() == focused_.month() },
            { QStringLiteral("selected"), date == value_.date() },
            { QStringLiteral("focused"), date == focused_ },
        });
    }
    return days;
}

void WhenPickerModel::moveFocus(int days)
{
    focus(focused_.addDays(days));
}

void WhenPickerModel::moveMonths(int months)
{
    focus(focused_.addMonths(months));
}

void WhenPickerModel::pickDate(const QDate& date)
{
    if (!date.isValid())
        return;
    focus(date);
    pick(QDateTime(date, value_.time()));
}

void WhenPickerModel::pickHour(int hour)
{
    const QTime time = value_.time();
    pick(QDateTime(value_.date(), QTime(std::clamp(hour, 0, 23), time.minute())));
}

void WhenPickerModel::pickMinute(int minute)
{
    const QTime time = value_.time();
    pick(QDateTime(value_.date(), QTime(time.hour(), std::clamp(minute, 0, 59))));
}

void WhenPickerModel::focus(QDate date)
{
    if (!date.isValid() || date == focused_)
        return;
    focused_ = date;
    Q_EMIT focusedDateChanged();
    Q_EMIT daysChanged();
}

void WhenPickerModel::pick(QDateTime value)
{
    if (!value.isValid() || value == value_)
        return;
    value_ = value;
    Q_EMIT valueChanged();
    Q_EMIT daysChanged();
    Q_EMIT picked(value_);
}

} // namespace CorvelleUI

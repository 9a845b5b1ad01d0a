#include "HubBarRules.h"

#include <algorithm>

#include <QVariantMap>

#include "ListPager.h"

namespace CorvelleUI {

HubBarRules::HubBarRules(QObject* parent)
    : QObject(parent)
{
}

QStringList HubBarRules::chipTitles() const
{
    return { QStringLiteral("All"), QStringLiteral("Today"), QStringLiteral("7 days"), QStringLiteral("30 days"),
        QStringLiteral("Custom") };
}

bool HubBarRules::chipIsSelected(Chip chip, const DateFilter& filter)
{
    switch (chip) {
    case Chip::all:
        return filter.kind() == DateFilter::Case::all;
    case Chip::today:
        return filter.kind() == DateFilter::Case::today;
    case Chip::last7:
        return filter.kind() == DateFilter::Case::last7;
    case Chip::last30:
        return filter.kind() == DateFilter::Case::last30;
    case Chip::custom:
        return filter.kind() == DateFilter::Case::custom;
    }
    return false;
}

std::optional<DateFilter> HubBarRules::filterForChip(Chip chip, const DateFilter& filter, const Now& now)
{
    switch (chip) {
    case Chip::all:
        return DateFilter::all();
    case Chip::today:
        return DateFilter::today();
    case Chip::last7:
        return DateFilter::last7();
    case Chip::last30:
        return DateFilter::last30();
    case Chip::custom: {
        // A range already chosen keeps its dates.
        if (filter.kind() == DateFilter::Case::custom)
            return std::nullopt;
        const auto end = now();
        return DateFilter::custom(end.addingSeconds(-customSpanSeconds), end);
    }
    }
    return std::nullopt;
}

Support::Date HubBarRules::shownDate(Picker picker, const DateFilter& filter, const Now& now)
{
    if (filter.kind() == DateFilter::Case::custom)
        return picker == Picker::from ? filter.from() : filter.to();
    const auto end = now();
    return picker == Picker::from ? end.addingSeconds(-customSpanSeconds) : end;
}

DateFilter HubBarRules::filterWithPicked(Picker picker, const DateFilter& filter, Support::Date picked, const Now& now)
{
    auto from = filter.from();
    auto to = filter.to();
    if (filter.kind() != DateFilter::Case::custom) {
        to = now();
        from = to.addingSeconds(-customSpanSeconds);
    }
    // Stored as picked: a from date after the to date still filters the days between them.
    (picker == Picker::from ? from : to) = picked;
    return DateFilter::custom(from, to);
}

std::optional<int> HubBarRules::pageToWrite(int requested, int page, int pageCount)
{
    const auto target = std::min(std::max(requested, 1), pageCount);
    if (target == page || target < 1)
        return std::nullopt;
    return target;
}

HubBarRules::Now HubBarRules::clockOf(const QJSValue& now)
{
    return [now] {
        auto clock = now;
        const auto value = clock.isCallable() ? clock.call() : clock;
        return fromQDateTime(value.toDateTime());
    };
}

bool HubBarRules::isChipSelected(int chip, const DateFilter& filter) const
{
    return chipIsSelected(static_cast<Chip>(chip), filter);
}

QVariant HubBarRules::chipTapped(int chip, const DateFilter& filter, const QJSValue& now) const
{
    if (chip < 0 || chip > static_cast<int>(Chip::custom))
        return {};
    const auto written = filterForChip(static_cast<Chip>(chip), filter, clockOf(now));
    return written ? QVariant::fromValue(*written) : QVariant();
}

QDateTime HubBarRules::pickerDate(int picker, const DateFilter& filter, const QJSValue& now) const
{
    return toQDateTime(shownDate(static_cast<Picker>(picker), filter, clockOf(now)));
}

DateFilter HubBarRules::datePicked(int picker, const DateFilter& filter, const QDateTime& picked, const QJSValue& now) const
{
    return filterWithPicked(static_cast<Picker>(picker), filter, fromQDateTime(picked), clockOf(now));
}

QVariantList HubBarRules::pagerCells(int page, int pageCount) const
{
    QVariantList cells;
    for (const auto& entry : ListPager::entries(page, pageCount)) {
        const bool isEllipsis = entry.kind == PagerEntry::Kind::ellipsis;
        cells.append(QVariantMap {
            { QStringLiteral("isEllipsis"), isEllipsis },
            { QStringLiteral("number"), entry.number },
            { QStringLiteral("isCurrent"), !isEllipsis && entry.number == page },
            { QStringLiteral("label"), isEllipsis ? QString() : QStringLiteral("Page %1").arg(entry.number) },
            { QStringLiteral("text"), isEllipsis ? QStringLiteral("\u2026") : QString::number(entry.number) },
        });
    }
    return cells;
}

int HubBarRules::pagerTarget(int requested, int page, int pageCount) const
{
    return pageToWrite(requested, page, pageCount).value_or(0);
}

QString HubBarRules::pagerLabel(int page, int pageCount) const
{
    return QStringLiteral("Page %1 of %2").arg(page).arg(pageCount);
}

} // namespace CorvelleUI

// The meta-object goes with the class into the Qt Quick half of the program (the views library).
#include "moc_HubBarRules.cpp"

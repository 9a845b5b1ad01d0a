#pragma once

#include <functional>
#include <optional>

#include <QDateTime>
#include <QJSValue>
#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "DateFilter.h"
#include "Support/Date.h"

namespace CorvelleUI {

// What the hub's date filter bar and pager bar do with a tap or a picked date, so that their
// views only bind and call. Each decision is a pure function of what the view passes in;
// `now` is called only where a decision needs the clock. Main thread.
class HubBarRules : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    // The date filter bar's chips, in order.
    enum class Chip { all, today, last7, last30, custom };
    Q_ENUM(Chip)
    // Which of the custom range's two pickers.
    enum class Picker { from, to };
    Q_ENUM(Picker)

    // The length of the range "Custom" starts with, ending now: seven times 24 hours.
    static constexpr double customSpanSeconds = 604'800;

    using Now = std::function<Support::Date()>;

    explicit HubBarRules(QObject* parent = nullptr);

    // "All", "Today", "7 days", "30 days", "Custom".
    Q_INVOKABLE QStringList chipTitles() const;
    Q_INVOKABLE bool isChipSelected(int chip, const CorvelleUI::DateFilter& filter) const;
    // The filter a tap on `chip` writes, or undefined when it writes nothing. `now` is a
    // function returning the page's current date.
    Q_INVOKABLE QVariant chipTapped(int chip, const CorvelleUI::DateFilter& filter, const QJSValue& now) const;
    // The date a custom range's picker shows.
    Q_INVOKABLE QDateTime pickerDate(
        int picker, const CorvelleUI::DateFilter& filter, const QJSValue& now) const;
    // The filter to write when the user picks `picked` in a picker.
    Q_INVOKABLE CorvelleUI::DateFilter datePicked(
        int picker, const CorvelleUI::DateFilter& filter, const QDateTime& picked, const QJSValue& now) const;
    // The filter the clear button and "Show all" write.
    Q_INVOKABLE CorvelleUI::DateFilter cleared() const { return DateFilter::all(); }

    // The pager's strip: maps of "isEllipsis", "number", "isCurrent" and "label".
    Q_INVOKABLE QVariantList pagerCells(int page, int pageCount) const;
    // The page a tap asking for `requested` writes, or 0 when it writes nothing.
    Q_INVOKABLE int pagerTarget(int requested, int page, int pageCount) const;
    // "Page 4 of 12".
    Q_INVOKABLE QString pagerLabel(int page, int pageCount) const;

    // The same decisions for C++ callers.
    static std::optional<DateFilter> filterForChip(Chip chip, const DateFilter& filter, const Now& now);
    static bool chipIsSelected(Chip chip, const DateFilter& filter);
    static Support::Date shownDate(Picker picker, const DateFilter& filter, const Now& now);
    static DateFilter filterWithPicked(Picker picker, const DateFilter& filter, Support::Date picked, const Now& now);
    static std::optional<int> pageToWrite(int requested, int page, int pageCount);

private:
    static Now clockOf(const QJSValue& now);
};

} // namespace CorvelleUI

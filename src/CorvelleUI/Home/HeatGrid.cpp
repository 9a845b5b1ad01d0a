#include "CorvelleUI/Home/HeatGrid.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <QVariantMap>

namespace CorvelleUI {

namespace {

constexpr std::array<const char*, 7> weekdayLetters { "M", "T", "W", "T", "F", "S", "S" };

} // namespace

HeatGrid::HeatGrid(QObject* parent)
    : QObject(parent)
{
}

int HeatGrid::level(std::int64_t value, std::int64_t largest)
{
    if (value == 0)
        return 0;
    const double share = static_cast<double>(value) / static_cast<double>(std::max<std::int64_t>(largest, 1)) * 4.0;
    // A value above the largest (a caller's slip) stays on the top level.
    return static_cast<int>(std::clamp(std::ceil(share), 1.0, 4.0));
}

void HeatGrid::setValues(std::vector<std::int64_t> values)
{
    if (values == values_)
        return;
    values_ = std::move(values);
    Q_EMIT inputsChanged();
}

void HeatGrid::setHighlight(std::optional<std::int64_t> index)
{
    if (index && *index < 0)
        index.reset();
    if (index == highlight_)
        return;
    highlight_ = index;
    Q_EMIT inputsChanged();
}

void HeatGrid::setAccessibilitySummary(std::optional<std::string> summary)
{
    if (summary == summary_)
        return;
    summary_ = std::move(summary);
    Q_EMIT inputsChanged();
}

void HeatGrid::setColumns(int columns)
{
    if (columns == columns_)
        return;
    columns_ = columns;
    Q_EMIT inputsChanged();
}

void HeatGrid::setLeadingEmpty(int count)
{
    if (count == leadingEmpty_)
        return;
    leadingEmpty_ = count;
    Q_EMIT inputsChanged();
}

void HeatGrid::setRampLength(int length)
{
    if (length == rampLength_)
        return;
    rampLength_ = length;
    Q_EMIT inputsChanged();
}

int HeatGrid::rows() const
{
    const std::int64_t columns = drawnColumns();
    const std::int64_t squares = std::max(leadingEmpty_, 0) + static_cast<std::int64_t>(values_.size());
    return static_cast<int>(std::max<std::int64_t>((squares + columns - 1) / columns, 1));
}

std::vector<HeatGrid::Cell> HeatGrid::cells() const
{
    const std::int64_t largest = values_.empty() ? 0 : *std::max_element(values_.begin(), values_.end());
    const std::int64_t lead = std::max(leadingEmpty_, 0);
    const std::int64_t count = static_cast<std::int64_t>(rows()) * drawnColumns();
    std::vector<Cell> cells(static_cast<std::size_t>(count));
    for (std::int64_t index = 0; index < count; ++index) {
        const std::int64_t valueIndex = index - lead;
        if (valueIndex < 0 || valueIndex >= static_cast<std::int64_t>(values_.size()) || rampLength_ < 1)
            continue;
        auto& cell = cells[static_cast<std::size_t>(index)];
        cell.colorIndex = std::min(rampLength_ - 1, level(values_[static_cast<std::size_t>(valueIndex)], largest));
        cell.ring = highlight_ == valueIndex;
    }
    return cells;
}

std::vector<std::string> HeatGrid::letters() const
{
    std::vector<std::string> letters;
    for (int column = 0; column < drawnColumns(); ++column)
        letters.emplace_back(weekdayLetters[static_cast<std::size_t>(column % 7)]);
    return letters;
}

std::string HeatGrid::label() const
{
    if (summary_)
        return *summary_;
    std::string label = "Words per day: ";
    for (std::size_t index = 0; index < values_.size(); ++index) {
        if (index > 0)
            label += ", ";
        label += std::to_string(values_[index]);
    }
    return label + ".";
}

QVariantList HeatGrid::valueList() const
{
    QVariantList list;
    for (const auto value : values_)
        list.append(QVariant::fromValue<qint64>(value));
    return list;
}

void HeatGrid::setValueList(const QVariantList& values)
{
    std::vector<std::int64_t> converted;
    converted.reserve(static_cast<std::size_t>(values.size()));
    for (const auto& value : values)
        converted.push_back(value.toLongLong());
    setValues(std::move(converted));
}

QVariant HeatGrid::highlightValue() const
{
    return highlight_ ? QVariant::fromValue<qint64>(*highlight_) : QVariant();
}

void HeatGrid::setHighlightValue(const QVariant& value)
{
    bool isNumber = false;
    const auto index = value.isValid() && !value.isNull() ? value.toLongLong(&isNumber) : 0;
    setHighlight(isNumber ? std::optional<std::int64_t>(index) : std::nullopt);
}

QVariant HeatGrid::summaryValue() const
{
    return summary_ ? QVariant(QString::fromStdString(*summary_)) : QVariant();
}

void HeatGrid::setSummaryValue(const QVariant& value)
{
    setAccessibilitySummary(
        value.isValid() && !value.isNull() ? std::optional<std::string>(value.toString().toStdString()) : std::nullopt);
}

QVariantList HeatGrid::cellList() const
{
    QVariantList list;
    for (const auto& cell : cells())
        list.append(QVariantMap { { "colorIndex", cell.colorIndex.value_or(-1) }, { "ring", cell.ring } });
    return list;
}

QStringList HeatGrid::letterList() const
{
    QStringList list;
    for (const auto& letter : letters())
        list.append(QString::fromStdString(letter));
    return list;
}

} // namespace CorvelleUI

#pragma once

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include <QAbstractListModel>
#include <QByteArray>
#include <QString>

namespace Bench {

// A floor's rows: two texts a row in a plain list model, read under the two role names given
// (the first under Qt::UserRole, the second under Qt::DisplayRole).
class PlainPairRows : public QAbstractListModel {
public:
    using Row = std::pair<QString, QString>;

    PlainPairRows(QByteArray firstRole, QByteArray secondRole, std::vector<Row> rows = {})
        : firstRole_(std::move(firstRole))
        , secondRole_(std::move(secondRole))
        , rows_(std::move(rows))
    {
    }
    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(rows_.size());
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid())
            return {};
        const auto& row = rows_[static_cast<std::size_t>(index.row())];
        return role == Qt::UserRole ? row.first : row.second;
    }
    QHash<int, QByteArray> roleNames() const override
    {
        return { { Qt::UserRole, firstRole_ }, { Qt::DisplayRole, secondRole_ } };
    }
    // Before the model is shown: no change signals.
    void append(QString first, QString second) { rows_.emplace_back(std::move(first), std::move(second)); }
    // The rows given in place of those held, in one reset: the least a list can be told.
    void replaceAll(std::vector<Row> rows)
    {
        beginResetModel();
        rows_ = std::move(rows);
        endResetModel();
    }
    // The rows given after those held, in one insertion.
    void appendShown(std::vector<Row> rows)
    {
        if (rows.empty())
            return;
        const int first = rowCount();
        beginInsertRows({}, first, first + static_cast<int>(rows.size()) - 1);
        for (auto& row : rows)
            rows_.push_back(std::move(row));
        endInsertRows();
    }
    // Takes the row whose first text is `first` out; the row, or nothing.
    std::optional<Row> take(const QString& first)
    {
        for (std::size_t i = 0; i < rows_.size(); ++i) {
            if (rows_[i].first == first) {
                beginRemoveRows({}, int(i), int(i));
                auto row = std::move(rows_[i]);
                rows_.erase(rows_.begin() + std::ptrdiff_t(i));
                endRemoveRows();
                return row;
            }
        }
        return std::nullopt;
    }
    void putFirst(Row row)
    {
        beginInsertRows({}, 0, 0);
        rows_.insert(rows_.begin(), std::move(row));
        endInsertRows();
    }

private:
    QByteArray firstRole_;
    QByteArray secondRole_;
    std::vector<Row> rows_;
};

} // namespace Bench

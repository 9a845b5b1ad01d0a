#include "HubListModel.h"

#include <algorithm>

#include <QSet>

namespace CorvelleUI {

namespace {

// The rows in order with every repeated id after its first left out.
QList<HubListRow> withoutRepeats(QList<HubListRow> rows, const QHash<QString, qsizetype>& alreadyShown)
{
    QSet<QString> seen;
    QList<HubListRow> kept;
    kept.reserve(rows.size());
    for (auto& row : rows) {
        if (alreadyShown.contains(row.id) || seen.contains(row.id))
            continue;
        seen.insert(row.id);
        kept.append(std::move(row));
    }
    return kept;
}

} // namespace

HubListModel::HubListModel(QList<QByteArray> roleNames, QObject* parent)
    : QAbstractListModel(parent)
    , roleNames_(std::move(roleNames))
{
}

int HubListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant HubListModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const auto& row = rows_.at(index.row());
    if (role == idRole)
        return row.id;
    const auto value = role - firstRowRole;
    if (value < 0 || value >= row.values.size() || value >= roleNames_.size())
        return {};
    return row.values.at(value);
}

QHash<int, QByteArray> HubListModel::roleNames() const
{
    QHash<int, QByteArray> names { { idRole, "rowId" } };
    for (qsizetype index = 0; index < roleNames_.size(); ++index)
        names.insert(firstRowRole + static_cast<int>(index), roleNames_.at(index));
    return names;
}

int HubListModel::rowOf(const QString& id) const
{
    return static_cast<int>(positions_.value(id, -1));
}

QVariant HubListModel::valueAt(int row, const QString& roleName) const
{
    if (row < 0 || row >= count())
        return {};
    const auto name = roleName.toUtf8();
    if (name == "rowId")
        return rows_.at(row).id;
    const auto value = roleNames_.indexOf(name);
    return value < 0 ? QVariant() : data(index(row), firstRowRole + static_cast<int>(value));
}

void HubListModel::setRows(QList<HubListRow> rows)
{
    // An empty list filled (a first read, a new search) or emptied needs no matching by id:
    // one insertion or one removal, and the positions made in the same pass.
    if (rows_.isEmpty()) {
        fillEmpty(std::move(rows));
        return;
    }
    if (rows.isEmpty()) {
        beginRemoveRows({}, 0, count() - 1);
        rows_.clear();
        positions_.clear();
        endRemoveRows();
        Q_EMIT countChanged();
        return;
    }
    auto wanted = withoutRepeats(std::move(rows), {});
    const auto countBefore = count();

    QHash<QString, qsizetype> wantedPositions;
    wantedPositions.reserve(wanted.size());
    for (qsizetype index = 0; index < wanted.size(); ++index)
        wantedPositions.insert(wanted.at(index).id, index);

    if (rewritesUnrelated_ && !rows_.isEmpty() && !wanted.isEmpty() && sharesNoRow(wantedPositions)) {
        rewriteInPlace(std::move(wanted));
        if (count() != countBefore)
            Q_EMIT countChanged();
        return;
    }
    // Never a reset, even when no row stays (a new page): a list view still making its rows
    // below the fold when its model resets fails to cancel the row it was making (Qt's
    // "DelegateModel::cancel: index out range") and leaves it being made for a row that is gone.
    // A removal and an insertion let the view drop exactly the rows that went.
    removeMissing(wantedPositions);
    // What is left is the wanted order with some rows missing and others out of place: walk
    // the wanted list, inserting each run of new rows at once and moving up each kept row that
    // is not where it belongs. `positions_` still names the rows shown before.
    qsizetype target = 0;
    while (target < wanted.size()) {
        if (!positions_.contains(wanted.at(target).id)) {
            auto end = target + 1;
            while (end < wanted.size() && !positions_.contains(wanted.at(end).id))
                ++end;
            beginInsertRows({}, static_cast<int>(target), static_cast<int>(end - 1));
            for (auto at = target; at < end; ++at)
                rows_.insert(at, std::move(wanted[at]));
            endInsertRows();
            target = end;
            continue;
        }
        auto& row = wanted[target];
        if (rows_.at(target).id != row.id) {
            qsizetype found = target + 1;
            while (rows_.at(found).id != row.id)
                ++found;
            const auto from = static_cast<int>(found);
            beginMoveRows({}, from, from, {}, static_cast<int>(target));
            rows_.move(found, target);
            endMoveRows();
        }
        const auto roles = changedRoles(rows_.at(target), row);
        if (!roles.isEmpty()) {
            rows_[target] = std::move(row);
            const auto changed = index(static_cast<int>(target));
            Q_EMIT dataChanged(changed, changed, roles);
        }
        ++target;
    }
    reindex();
    if (count() != countBefore)
        Q_EMIT countChanged();
}

void HubListModel::replaceRows(QList<HubListRow> rows)
{
    if (rows_.isEmpty() || rows.isEmpty()) {
        setRows(std::move(rows));
        return;
    }
    auto wanted = withoutRepeats(std::move(rows), {});
    const auto countBefore = count();
    qsizetype shared = 0;
    const auto common = std::min(rows_.size(), wanted.size());
    while (shared < common && rows_.at(shared).id == wanted.at(shared).id)
        ++shared;
    for (qsizetype at = 0; at < shared; ++at) {
        const auto roles = changedRoles(rows_.at(at), wanted.at(at));
        if (roles.isEmpty())
            continue;
        rows_[at] = std::move(wanted[at]);
        const auto changed = index(static_cast<int>(at));
        Q_EMIT dataChanged(changed, changed, roles);
    }
    if (rows_.size() > shared) {
        beginRemoveRows({}, static_cast<int>(shared), count() - 1);
        rows_.remove(shared, rows_.size() - shared);
        endRemoveRows();
    }
    // The positions of the rows that stay, and of those about to come, before the insertion
    // tells the view about them.
    if (wanted.size() > shared) {
        rows_.reserve(wanted.size());
        beginInsertRows({}, static_cast<int>(shared), static_cast<int>(wanted.size() - 1));
        for (auto at = shared; at < wanted.size(); ++at)
            rows_.append(std::move(wanted[at]));
        reindex();
        endInsertRows();
    } else {
        reindex();
    }
    if (count() != countBefore)
        Q_EMIT countChanged();
}

void HubListModel::fillEmpty(QList<HubListRow> rows)
{
    QList<HubListRow> kept;
    QHash<QString, qsizetype> positions;
    kept.reserve(rows.size());
    positions.reserve(rows.size());
    for (auto& row : rows) {
        if (positions.contains(row.id))
            continue;
        positions.insert(row.id, kept.size());
        kept.append(std::move(row));
    }
    if (kept.isEmpty())
        return;
    beginInsertRows({}, 0, static_cast<int>(kept.size()) - 1);
    rows_ = std::move(kept);
    positions_ = std::move(positions);
    endInsertRows();
    Q_EMIT countChanged();
}

void HubListModel::appendRows(QList<HubListRow> rows)
{
    // One look-up per row: the positions of the rows kept are noted as they are picked, so a
    // repeat within `rows` is found in the same table as a row already shown. The table names
    // the new rows a moment before they are inserted.
    const auto first = count();
    QList<HubListRow> added;
    added.reserve(rows.size());
    for (auto& row : rows) {
        const auto known = positions_.size();
        auto& position = positions_[row.id];
        if (positions_.size() == known)
            continue;
        position = first + added.size();
        added.append(std::move(row));
    }
    if (added.isEmpty())
        return;
    beginInsertRows({}, first, first + static_cast<int>(added.size()) - 1);
    for (auto& row : added)
        rows_.append(std::move(row));
    endInsertRows();
    Q_EMIT countChanged();
}

void HubListModel::setFetching(std::function<bool()> canFetch, std::function<void()> fetch)
{
    canFetch_ = std::move(canFetch);
    fetch_ = std::move(fetch);
}

bool HubListModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && canFetch_ && canFetch_();
}

void HubListModel::fetchMore(const QModelIndex& parent)
{
    if (!parent.isValid() && fetch_)
        fetch_();
}

void HubListModel::removeMissing(const QHash<QString, qsizetype>& wanted)
{
    // From the end, one removal per run of neighbouring rows, so positions above stay valid.
    qsizetype index = rows_.size();
    while (index > 0) {
        --index;
        if (wanted.contains(rows_.at(index).id))
            continue;
        const auto last = index;
        while (index > 0 && !wanted.contains(rows_.at(index - 1).id))
            --index;
        beginRemoveRows({}, static_cast<int>(index), static_cast<int>(last));
        rows_.remove(index, last - index + 1);
        endRemoveRows();
    }
}

bool HubListModel::sharesNoRow(const QHash<QString, qsizetype>& wanted) const
{
    const auto& smaller = wanted.size() < positions_.size() ? wanted : positions_;
    const auto& larger = wanted.size() < positions_.size() ? positions_ : wanted;
    for (auto id = smaller.keyBegin(); id != smaller.keyEnd(); ++id) {
        if (larger.contains(*id))
            return false;
    }
    return true;
}

void HubListModel::rewriteInPlace(QList<HubListRow> wanted)
{
    // The rows both lists fill change in one signal naming the roles that differ in any of them;
    // no row of the old list stays, so every id among them changes.
    const auto common = std::min(rows_.size(), wanted.size());
    QList<int> roles { idRole };
    for (qsizetype at = 0; at < common; ++at) {
        for (const auto role : changedRoles(rows_.at(at), wanted.at(at))) {
            if (!roles.contains(role))
                roles.append(role);
        }
    }
    std::sort(roles.begin(), roles.end());
    for (qsizetype at = 0; at < common; ++at)
        rows_[at] = std::move(wanted[at]);
    reindex();
    Q_EMIT dataChanged(index(0), index(static_cast<int>(common - 1)), roles);
    if (wanted.size() > common) {
        beginInsertRows({}, static_cast<int>(common), static_cast<int>(wanted.size() - 1));
        for (auto at = common; at < wanted.size(); ++at)
            rows_.append(std::move(wanted[at]));
        reindex();
        endInsertRows();
    } else if (rows_.size() > common) {
        beginRemoveRows({}, static_cast<int>(common), static_cast<int>(rows_.size() - 1));
        rows_.remove(common, rows_.size() - common);
        reindex();
        endRemoveRows();
    }
}

void HubListModel::reindex()
{
    positions_.clear();
    positions_.reserve(rows_.size());
    for (qsizetype index = 0; index < rows_.size(); ++index)
        positions_.insert(rows_.at(index).id, index);
}

QList<int> HubListModel::changedRoles(const HubListRow& shown, const HubListRow& wanted) const
{
    QList<int> roles;
    for (qsizetype value = 0; value < roleNames_.size(); ++value) {
        const auto before = value < shown.values.size() ? shown.values.at(value) : QVariant();
        const auto after = value < wanted.values.size() ? wanted.values.at(value) : QVariant();
        if (before != after)
            roles.append(firstRowRole + static_cast<int>(value));
    }
    return roles;
}

} // namespace CorvelleUI

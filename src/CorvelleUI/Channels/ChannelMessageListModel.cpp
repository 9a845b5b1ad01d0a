#include "CorvelleUI/Channels/ChannelMessageListModel.h"

#include "CorvelleUI/Channels/ChannelTimestamps.h"

namespace CorvelleUI {

namespace {

QString qt(const std::string& text)
{
    return QString::fromStdString(text);
}

} // namespace

ChannelMessageListModel::ChannelMessageListModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

int ChannelMessageListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant ChannelMessageListModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return {};
    }
    const auto& message = rows_[static_cast<std::size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case ContentRole:
        return qt(message.content);
    case IdRole:
        return qt(message.id);
    case UserIDRole:
        return qt(message.userID);
    case CreatedAtRole:
        return qt(message.createdAt.value_or(std::string()));
    case AuthorKindRole:
        return qt(message.authorKind);
    default:
        return {};
    }
}

QHash<int, QByteArray> ChannelMessageListModel::roleNames() const
{
    return {
        { IdRole, "messageID" },
        { ContentRole, "content" },
        { UserIDRole, "userID" },
        { CreatedAtRole, "createdAt" },
        { AuthorKindRole, "authorKind" },
    };
}

std::optional<std::size_t> ChannelMessageListModel::indexOf(const std::string& id) const
{
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (rows_[i].id == id) {
            return i;
        }
    }
    return std::nullopt;
}

void ChannelMessageListModel::append(ChannelsKit::ChannelMessage message)
{
    const auto row = static_cast<int>(rows_.size());
    beginInsertRows({}, row, row);
    ids_.insert(message.id);
    instants_.push_back(instantsOf({ message }).front());
    rows_.push_back(std::move(message));
    endInsertRows();
}

void ChannelMessageListModel::prepend(std::vector<ChannelsKit::ChannelMessage> older)
{
    if (older.empty()) {
        return;
    }
    beginInsertRows({}, 0, static_cast<int>(older.size()) - 1);
    for (const auto& message : older) {
        ids_.insert(message.id);
    }
    const auto olderInstants = instantsOf(older);
    instants_.insert(instants_.begin(), olderInstants.begin(), olderInstants.end());
    rows_.insert(rows_.begin(), std::make_move_iterator(older.begin()), std::make_move_iterator(older.end()));
    endInsertRows();
}

void ChannelMessageListModel::insertAt(std::size_t at, std::vector<ChannelsKit::ChannelMessage> rows)
{
    if (rows.empty()) {
        return;
    }
    at = std::min(at, rows_.size());
    beginInsertRows({}, static_cast<int>(at), static_cast<int>(at + rows.size()) - 1);
    for (const auto& message : rows) {
        ids_.insert(message.id);
    }
    const auto added = instantsOf(rows);
    instants_.insert(instants_.begin() + static_cast<std::ptrdiff_t>(at), added.begin(), added.end());
    rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(at), std::make_move_iterator(rows.begin()),
        std::make_move_iterator(rows.end()));
    endInsertRows();
}

void ChannelMessageListModel::replace(std::size_t row, ChannelsKit::ChannelMessage message)
{
    if (row >= rows_.size()) {
        return;
    }
    ids_.erase(ids_.find(rows_[row].id));
    ids_.insert(message.id);
    instants_[row] = instantsOf({ message }).front();
    rows_[row] = std::move(message);
    const auto changed = index(static_cast<int>(row));
    Q_EMIT dataChanged(changed, changed);
}

void ChannelMessageListModel::removeID(const std::string& id)
{
    if (!ids_.contains(id)) {
        return;
    }
    for (auto row = rows_.size(); row-- > 0;) {
        if (rows_[row].id == id) {
            beginRemoveRows({}, static_cast<int>(row), static_cast<int>(row));
            ids_.erase(ids_.find(id));
            instants_.erase(instants_.begin() + static_cast<std::ptrdiff_t>(row));
            rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(row));
            endRemoveRows();
        }
    }
}

void ChannelMessageListModel::resetRows(std::vector<ChannelsKit::ChannelMessage> rows)
{
    beginResetModel();
    rows_ = std::move(rows);
    instants_ = instantsOf(rows_);
    rebuildIDs();
    endResetModel();
}

void ChannelMessageListModel::replaceFrom(std::size_t keep, std::vector<ChannelsKit::ChannelMessage> rows)
{
    keep = std::min(keep, rows_.size());
    if (keep < rows_.size()) {
        beginRemoveRows({}, static_cast<int>(keep), static_cast<int>(rows_.size()) - 1);
        rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(keep), rows_.end());
        instants_.resize(keep);
        rebuildIDs();
        endRemoveRows();
    }
    if (!rows.empty()) {
        beginInsertRows({}, static_cast<int>(keep), static_cast<int>(keep + rows.size()) - 1);
        for (const auto& message : rows) {
            ids_.insert(message.id);
        }
        const auto added = instantsOf(rows);
        instants_.insert(instants_.end(), added.begin(), added.end());
        rows_.insert(rows_.end(), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
        endInsertRows();
    }
}

std::vector<std::optional<Support::Date>> ChannelMessageListModel::instantsOf(
    const std::vector<ChannelsKit::ChannelMessage>& rows)
{
    std::vector<std::optional<Support::Date>> instants;
    instants.reserve(rows.size());
    for (const auto& message : rows) {
        instants.push_back(
            message.createdAt ? ChannelTimestamps::parseTimestamp(*message.createdAt) : std::optional<Support::Date>());
    }
    return instants;
}

void ChannelMessageListModel::rebuildIDs()
{
    ids_.clear();
    for (const auto& message : rows_) {
        ids_.insert(message.id);
    }
}

} // namespace CorvelleUI

#include "CorvelleUI/Assistant/ZibboChatRowsModel.h"

#include <algorithm>

namespace CorvelleUI {

using ZibboChatRows::ChatRow;

ZibboChatRowsModel::ZibboChatRowsModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

ZibboChatRowsModel::Labels ZibboChatRowsModel::labelsFor(const ChatRow& row, const Support::Calendar& calendar)
{
    Labels labels { QString::fromStdString(ZibboChatRows::timeLabel(row.message.createdAt, calendar)), {} };
    for (const auto& source : row.message.sources) {
        labels.sources.push_back(QVariantMap {
            { QStringLiteral("id"), QString::fromStdString(source.id) },
            { QStringLiteral("kind"), QString::fromStdString(source.kind) },
            { QStringLiteral("title"), QString::fromStdString(ZibboChatRows::sourceTitle(source)) },
            { QStringLiteral("dateLabel"),
                QString::fromStdString(ZibboChatRows::sourceDateLabel(source.date, calendar)) },
        });
    }
    return labels;
}

void ZibboChatRowsModel::setRows(std::vector<ChatRow> rows, const Support::Calendar& calendar)
{
    const int oldCount = count();
    // Older messages arriving above the shown ones: the shown rows keep their place below them.
    std::size_t front = 0;
    if (!rows_.empty()) {
        const auto first = std::find_if(
            rows.begin(), rows.end(), [&](const ChatRow& row) { return row.message.id == rows_.front().message.id; });
        if (first != rows.end() && first != rows.begin()) {
            front = static_cast<std::size_t>(first - rows.begin());
        }
    }
    if (front > 0) {
        beginInsertRows({}, 0, static_cast<int>(front) - 1);
        std::vector<ChatRow> added;
        std::vector<Labels> addedLabels;
        for (std::size_t i = 0; i < front; ++i) {
            addedLabels.push_back(labelsFor(rows[i], calendar));
            added.push_back(rows[i]);
        }
        rows_.insert(rows_.begin(), added.begin(), added.end());
        labels_.insert(labels_.begin(), addedLabels.begin(), addedLabels.end());
        endInsertRows();
    }
    // The rows that keep their place: the longest run of equal ids from the top.
    std::size_t kept = front;
    while (kept < rows_.size() && kept < rows.size() && rows_[kept].message.id == rows[kept].message.id) {
        ++kept;
    }
    if (kept < rows_.size()) {
        beginRemoveRows({}, static_cast<int>(kept), count() - 1);
        rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(kept), rows_.end());
        labels_.erase(labels_.begin() + static_cast<std::ptrdiff_t>(kept), labels_.end());
        endRemoveRows();
    }
    for (std::size_t i = front; i < kept; ++i) {
        auto labels = labelsFor(rows[i], calendar);
        if (rows_[i] == rows[i] && labels_[i].time == labels.time && labels_[i].sources == labels.sources) {
            continue;
        }
        rows_[i] = std::move(rows[i]);
        labels_[i] = std::move(labels);
        const auto changed = index(static_cast<int>(i));
        Q_EMIT dataChanged(changed, changed);
    }
    if (kept < rows.size()) {
        beginInsertRows({}, static_cast<int>(kept), static_cast<int>(rows.size()) - 1);
        for (std::size_t i = kept; i < rows.size(); ++i) {
            labels_.push_back(labelsFor(rows[i], calendar));
            rows_.push_back(std::move(rows[i]));
        }
        endInsertRows();
    }
    if (count() != oldCount) {
        Q_EMIT countChanged();
    }
}

int ZibboChatRowsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant ZibboChatRowsModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return {};
    }
    const auto& row = rows_[static_cast<std::size_t>(index.row())];
    const auto& message = row.message;
    switch (role) {
    case MessageIdRole:
        return QString::fromStdString(message.id);
    case RoleRole:
        {
        const auto text = Store::toString(message.role);
        return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    }
    case ContentRole:
        return QString::fromStdString(message.content);
    case DayLabelRole:
        return QString::fromStdString(row.dayLabel.value_or(""));
    case SpacingRole:
        return QString::fromUtf8(ZibboChatRows::toString(row.spacing));
    case FirstOfRunRole:
        return row.isFirstOfRun;
    case TimeLabelRole:
        return labels_[static_cast<std::size_t>(index.row())].time;
    case SourcesRole:
        return labels_[static_cast<std::size_t>(index.row())].sources;
    case ErrorReplyRole:
        return message.role == Store::ZibboMessage::Role::assistant
            && message.content == ZibboChatRows::unreachableReplyText;
    default:
        return {};
    }
}

QHash<int, QByteArray> ZibboChatRowsModel::roleNames() const
{
    return {
        { MessageIdRole, "messageId" },
        { RoleRole, "role" },
        { ContentRole, "content" },
        { DayLabelRole, "dayLabel" },
        { SpacingRole, "rowSpacing" },
        { FirstOfRunRole, "firstOfRun" },
        { TimeLabelRole, "timeLabel" },
        { SourcesRole, "sources" },
        { ErrorReplyRole, "errorReply" },
    };
}

} // namespace CorvelleUI

#include "CorvelleUI/Channels/Chat/ChannelMentionListModel.h"

#include "CorvelleUI/Channels/ChannelMentions.h"
#include "CorvelleUI/Channels/ChannelPageCopy.h"
#include "CorvelleUI/Channels/Chat/ChannelChatCopy.h"

namespace CorvelleUI {

namespace {

QString mentionListText(const std::string& text)
{
    return QString::fromStdString(text);
}

bool sameMentionRows(const std::vector<ChannelMentionRow>& a, const std::vector<ChannelMentionRow>& b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].id() != b[i].id()) {
            return false;
        }
    }
    return true;
}

} // namespace

ChannelMentionListModel::ChannelMentionListModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

int ChannelMentionListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant ChannelMentionListModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return {};
    }
    const auto& row = rows_[static_cast<std::size_t>(index.row())];
    const auto handle = row.member ? ChannelMentions::memberShortName(row.member->email, row.member->userID)
                                   : std::string(ChannelMentions::zibboHandle);
    switch (role) {
    case RowIDRole:
        return mentionListText(row.id());
    case IsZibboRole:
        return row.isZibbo();
    case IdentifierRole:
        return row.isZibbo() ? QStringLiteral("channel-mention-zibbo")
                             : QStringLiteral("channel-mention-row-") + mentionListText(row.member->userID);
    case Qt::DisplayRole:
    case HandleRole:
        return mentionListText("@" + handle);
    case DetailRole:
        if (row.isZibbo()) {
            return QString::fromUtf8(ChannelPageCopy::zibboMentionCaption);
        }
        return mentionListText(row.member->email.value_or(std::string()));
    case InitialsRole:
        return row.member ? mentionListText(ChannelMentions::memberInitials(row.member->email, row.member->userID))
                          : QString();
    case AccessibleLabelRole:
        return row.isZibbo() ? QString::fromUtf8(ChannelChatCopy::zibboRowLabel)
                             : QString::fromUtf8(ChannelChatCopy::mentionPrefix) + mentionListText(handle);
    case HighlightedRole:
        return index.row() == highlight_;
    default:
        return {};
    }
}

QHash<int, QByteArray> ChannelMentionListModel::roleNames() const
{
    return {
        { RowIDRole, "rowID" },
        { IsZibboRole, "isZibbo" },
        { IdentifierRole, "identifier" },
        { HandleRole, "handle" },
        { DetailRole, "detail" },
        { InitialsRole, "initials" },
        { AccessibleLabelRole, "accessibleLabel" },
        { HighlightedRole, "highlighted" },
    };
}

void ChannelMentionListModel::update(std::vector<ChannelMentionRow> rows, int highlight)
{
    if (!sameMentionRows(rows, rows_)) {
        beginResetModel();
        rows_ = std::move(rows);
        highlight_ = highlight;
        endResetModel();
        return;
    }
    const bool changed = rows != rows_ || highlight != highlight_;
    rows_ = std::move(rows);
    highlight_ = highlight;
    if (changed && !rows_.empty()) {
        Q_EMIT dataChanged(index(0), index(static_cast<int>(rows_.size()) - 1));
    }
}

} // namespace CorvelleUI

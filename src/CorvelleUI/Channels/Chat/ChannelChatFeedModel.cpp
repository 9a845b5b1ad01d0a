#include "CorvelleUI/Channels/Chat/ChannelChatFeedModel.h"

#include "CorvelleUI/Channels/ChannelMentions.h"
#include "CorvelleUI/Channels/ChannelPageViewModel.h"
#include "CorvelleUI/Channels/ChannelTimestamps.h"

#include <algorithm>
#include "CorvelleUI/Channels/ChannelPageCopy.h"
#include "CorvelleUI/Channels/Chat/ChannelChatCopy.h"
#include "Support/Date.h"

namespace CorvelleUI {

namespace {

QString chatFeedText(const std::string& text)
{
    return QString::fromStdString(text);
}

} // namespace

ChannelPageViewModel* ChannelChatFeedModel::page() const
{
    return page_;
}

ChannelChatFeedModel::ChannelChatFeedModel(QObject* parent)
    : QIdentityProxyModel(parent)
{
}

void ChannelChatFeedModel::setPage(ChannelPageViewModel* page)
{
    if (page == page_) {
        return;
    }
    disconnect(membersConnection_);
    page_ = page;
    setSourceModel(page ? page->messageModel() : nullptr);
    if (page) {
        membersConnection_ = connect(page, &ChannelPageViewModel::membersChanged, this, &ChannelChatFeedModel::namesChanged);
    }
}

void ChannelChatFeedModel::namesChanged()
{
    // Names, initials and mention runs follow the members the page knows; the list view reads
    // again only the rows it shows.
    if (rowCount() > 0) {
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, 0),
            { IsMineRole, MentionsMeRole, AuthorNameRole, AvatarInitialsRole, AccessibleLabelRole, BodyRunsRole,
                HasMentionRunsRole });
    }
}

QVariant ChannelChatFeedModel::data(const QModelIndex& index, int role) const
{
    if (role < IsZibboRole || !page_ || !checkIndex(index, CheckIndexOption::IndexIsValid)) {
        return QIdentityProxyModel::data(index, role);
    }
    const auto& rows = page_->messages();
    const auto row = static_cast<std::size_t>(index.row());
    if (row >= rows.size()) {
        return {};
    }
    const auto& message = rows[row];
    const bool isZibbo = message.authorKind == "zibbo";
    const auto& identity = page_->context().identity();
    const bool isMine = !isZibbo && identity && message.userID == identity->userID;
    const bool mentionsMe = !isZibbo && identity
        && std::find(message.mentions.begin(), message.mentions.end(), identity->userID) != message.mentions.end();
    const auto authorName = [&]() -> std::string {
        if (isMine) {
            return ChannelChatCopy::you;
        }
        const auto display = page_->context().memberDisplay(message.userID);
        return ChannelMentions::memberName(display ? display->email : std::nullopt, message.userID);
    };
    // Any member may write a row that claims to be the companion's: the name says whose it is,
    // from the row's author, and a reply stands as the companion's alone only when no member
    // wrote it.
    const auto zibboName = [&]() -> std::string {
        if (message.userID.empty()) {
            return ChannelPageCopy::zibboName;
        }
        const bool asker = identity && message.userID == identity->userID;
        const auto display = page_->context().memberDisplay(message.userID);
        return std::string(ChannelChatCopy::zibboForPrefix)
            + (asker ? std::string(ChannelChatCopy::forYou)
                     : ChannelMentions::memberName(display ? display->email : std::nullopt, message.userID));
    };
    const auto runs = [&] {
        std::vector<std::string> handles;
        if (!isZibbo) {
            for (const auto& userID : message.mentions) {
                handles.push_back(page_->context().mentionLabel(userID));
            }
        }
        return ChannelMentions::mentionHighlightRuns(message.content, handles);
    };

    switch (role) {
    case IsZibboRole:
        return isZibbo;
    case IsMineRole:
        return isMine;
    case MentionsMeRole:
        return mentionsMe;
    case AuthorNameRole:
        return chatFeedText(isZibbo ? zibboName() : authorName());
    case AvatarInitialsRole: {
        const auto display = page_->context().memberDisplay(message.userID);
        return chatFeedText(ChannelMentions::memberInitials(display ? display->email : std::nullopt, message.userID));
    }
    case TimeLabelRole: {
        const auto now = clock_ ? clock_->now() : Support::Date::now();
        return chatFeedText(ChannelTimestamps::relativeTimeLabel(message.createdAt, now, Support::Calendar::current()));
    }
    case AccessibleLabelRole:
        if (isZibbo) {
            return chatFeedText(zibboName() + ": " + message.content);
        }
        return chatFeedText(
            authorName() + ": " + message.content + (mentionsMe ? std::string(ChannelChatCopy::mentionsYou) : ""));
    case BodyRunsRole: {
        QVariantList list;
        for (const auto& run : runs()) {
            list.append(QVariantMap { { QStringLiteral("text"), chatFeedText(run.text) },
                { QStringLiteral("mention"), run.isMention } });
        }
        return list;
    }
    case HasMentionRunsRole: {
        const auto pieces = runs();
        return std::any_of(pieces.begin(), pieces.end(), [](const MentionRun& run) { return run.isMention; });
    }
    default:
        return {};
    }
}

QHash<int, QByteArray> ChannelChatFeedModel::roleNames() const
{
    auto names = QIdentityProxyModel::roleNames();
    names.insert(IsZibboRole, "isZibbo");
    names.insert(IsMineRole, "isMine");
    names.insert(MentionsMeRole, "mentionsMe");
    names.insert(AuthorNameRole, "authorName");
    names.insert(AvatarInitialsRole, "avatarInitials");
    names.insert(TimeLabelRole, "timeLabel");
    names.insert(AccessibleLabelRole, "accessibleLabel");
    names.insert(BodyRunsRole, "bodyRuns");
    names.insert(HasMentionRunsRole, "hasMentionRuns");
    return names;
}

} // namespace CorvelleUI

#include "CorvelleUI/Channels/Chat/ChannelChatViewModel.h"

#include <algorithm>

#include "CorvelleUI/Channels/ChannelPageCopy.h"
#include "CorvelleUI/Channels/ChannelPageViewModel.h"
#include "CorvelleUI/Channels/Chat/ChannelChatCopy.h"
#include "CorvelleUI/Channels/Chat/ChannelChatFeedModel.h"
#include "CorvelleUI/Channels/Chat/ChannelChatMentions.h"

namespace CorvelleUI {

namespace {

QString chatViewText(const char* text)
{
    return QString::fromUtf8(text);
}

QString chatViewText(const std::optional<std::string>& text)
{
    return QString::fromStdString(text.value_or(std::string()));
}

} // namespace

ChannelPageViewModel* ChannelChatViewModel::page() const
{
    return page_;
}

ChannelChatViewModel::ChannelChatViewModel(QObject* parent)
    : QObject(parent)
    , feed_(new ChannelChatFeedModel(this))
    , mentions_(new ChannelChatMentions(this))
{
}

ChannelChatViewModel::~ChannelChatViewModel()
{
    for (const auto& connection : connections_) {
        disconnect(connection);
    }
}

QObject* ChannelChatViewModel::pageObject() const
{
    return page_;
}

void ChannelChatViewModel::setPageObject(QObject* page)
{
    setPage(qobject_cast<ChannelPageViewModel*>(page));
}

QObject* ChannelChatViewModel::feedObject() const
{
    return feed_;
}

QObject* ChannelChatViewModel::mentionsObject() const
{
    return mentions_;
}

void ChannelChatViewModel::setClock(std::shared_ptr<Support::Clock> clock)
{
    feed_->setClock(std::move(clock));
}

void ChannelChatViewModel::setPage(ChannelPageViewModel* page)
{
    if (page == page_) {
        return;
    }
    for (const auto& connection : connections_) {
        disconnect(connection);
    }
    connections_.clear();
    page_ = page;
    feed_->setPage(page);
    followsNewest_ = true;
    if (page) {
        const auto content = [this] {
            const auto now = this->content();
            if (now != shownContent_) {
                shownContent_ = now;
                Q_EMIT contentChanged();
            }
        };
        const auto state = [this] { Q_EMIT stateChanged(); };
        auto* messages = page->messageModel();
        connections_.push_back(connect(&page->feed(), &ChannelPageFeed::phaseChanged, this, content));
        connections_.push_back(connect(page, &ChannelPageViewModel::membersChanged, this, [this] {
            // The hint follows the member count, even while the content stays the hint.
            Q_EMIT contentChanged();
        }));
        connections_.push_back(connect(messages, &QAbstractItemModel::rowsInserted, this,
            [this, content](const QModelIndex&, int first, int last) {
                content();
                rowsArrived(first, last);
            }));
        connections_.push_back(connect(messages, &QAbstractItemModel::rowsRemoved, this, content));
        connections_.push_back(connect(messages, &QAbstractItemModel::modelReset, this, [this, content] {
            content();
            setFollowsNewest(true);
            Q_EMIT scrollToNewest();
        }));
        for (const auto signal :
            { &ChannelPageFeed::isRefreshingChanged, &ChannelPageFeed::realtimeDegradedChanged }) {
            connections_.push_back(connect(&page->feed(), signal, this, state));
        }
        for (const auto signal : { &ChannelChatTab::zibboThinkingChanged, &ChannelChatTab::isSendingChanged,
                 &ChannelChatTab::messageErrorChanged, &ChannelChatTab::zibboAskErrorChanged }) {
            connections_.push_back(connect(&page->chat(), signal, this, state));
        }
    }
    shownContent_ = content();
    mentions_->setPage(page);
    Q_EMIT pageChanged();
    Q_EMIT contentChanged();
    Q_EMIT stateChanged();
    Q_EMIT followsNewestChanged();
}

ChannelChatViewModel::Content ChannelChatViewModel::content() const
{
    if (!page_) {
        return Content::Empty;
    }
    if (page_->feed().phase() == ChannelsLoadPhase::failed) {
        return Content::Failed;
    }
    return page_->messages().empty() ? Content::Empty : Content::Messages;
}

QString ChannelChatViewModel::emptyHint() const
{
    return page_ ? QString::fromStdString(page_->emptyChatHint()) : chatViewText(ChannelPageCopy::emptyChatTeam);
}

bool ChannelChatViewModel::showsThinking() const
{
    return page_ && page_->chat().zibboThinking();
}

bool ChannelChatViewModel::canRefresh() const
{
    return page_ && !page_->feed().isRefreshing();
}

bool ChannelChatViewModel::showsDegradedNotice() const
{
    return page_ && page_->feed().realtimeDegraded();
}

bool ChannelChatViewModel::canSend() const
{
    return page_ && !page_->chat().isSending();
}

bool ChannelChatViewModel::sendBusy() const
{
    return page_ && page_->chat().isSending();
}

QString ChannelChatViewModel::sendError() const
{
    return page_ ? chatViewText(page_->chat().messageError()) : QString();
}

QString ChannelChatViewModel::sendErrorLabel() const
{
    return chatViewText(ChannelChatCopy::sendErrorPrefix) + sendError();
}

QString ChannelChatViewModel::zibboError() const
{
    return page_ ? chatViewText(page_->chat().zibboAskError()) : QString();
}

QString ChannelChatViewModel::zibboErrorLabel() const
{
    return chatViewText(ChannelChatCopy::zibboErrorPrefix) + zibboError();
}

bool ChannelChatViewModel::composerKey(int key)
{
    if (!page_) {
        return false;
    }
    const bool listShown = page_->chat().showsMentionSuggestions();
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (listShown) {
            page_->chat().acceptMentionHighlight();
        } else {
            page_->chat().sendMessage();
        }
        // A one-line field: Return never becomes a line break.
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (!listShown) {
            return false;
        }
        page_->chat().moveMentionHighlight(key == Qt::Key_Up ? -1 : 1);
        return true;
    case Qt::Key_Escape:
        if (!listShown) {
            return false;
        }
        page_->chat().dismissMentions();
        return true;
    default:
        return false;
    }
}

void ChannelChatViewModel::send()
{
    if (page_) {
        page_->chat().sendMessage();
    }
}

void ChannelChatViewModel::refresh()
{
    if (page_ && !page_->feed().isRefreshing()) {
        page_->feed().refresh();
    }
}

void ChannelChatViewModel::feedScrolled(bool atEnd, bool atTop)
{
    setFollowsNewest(atEnd);
    if (atTop && page_ && content() == Content::Messages && page_->feed().hasOlderMessages()) {
        page_->feed().loadOlderMessages();
    }
}

void ChannelChatViewModel::setFollowsNewest(bool follows)
{
    if (follows == followsNewest_) {
        return;
    }
    followsNewest_ = follows;
    Q_EMIT followsNewestChanged();
}

void ChannelChatViewModel::rowsArrived(int first, int last)
{
    const auto count = page_ ? static_cast<int>(page_->messages().size()) : 0;
    const auto inserted = last - first + 1;
    if (first == 0 && count > inserted) {
        Q_EMIT olderRowsArrived(inserted);
        return;
    }
    if (last != count - 1) {
        return;
    }
    // The user's own message, just sent, is always brought into view.
    const auto& newest = page_->messages().back();
    const bool ownPending = !newest.createdAt && newest.id.starts_with("temp-");
    if (followsNewest_ || ownPending) {
        setFollowsNewest(true);
        Q_EMIT scrollToNewest();
    }
}

QString ChannelChatViewModel::title() const
{
    return chatViewText(ChannelChatCopy::title);
}

QString ChannelChatViewModel::refreshLabel() const
{
    return chatViewText(ChannelChatCopy::refreshLabel);
}

QString ChannelChatViewModel::degradedNotice() const
{
    return chatViewText(ChannelChatCopy::degradedNotice);
}

QString ChannelChatViewModel::failureText() const
{
    return chatViewText(ChannelPageCopy::couldNotLoad);
}

QString ChannelChatViewModel::thinkingText() const
{
    return chatViewText(ChannelPageCopy::zibboThinking);
}

QString ChannelChatViewModel::zibboName() const
{
    return chatViewText(ChannelPageCopy::zibboName);
}

QString ChannelChatViewModel::placeholder() const
{
    return chatViewText(ChannelChatCopy::composerPlaceholder);
}

QString ChannelChatViewModel::sendTitle() const
{
    return chatViewText(ChannelChatCopy::send);
}

} // namespace CorvelleUI

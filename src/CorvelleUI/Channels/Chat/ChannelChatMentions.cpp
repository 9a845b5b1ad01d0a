#include "CorvelleUI/Channels/Chat/ChannelChatMentions.h"

#include <algorithm>

#include "CorvelleUI/Channels/ChannelPageViewModel.h"
#include "CorvelleUI/Channels/Chat/ChannelChatCopy.h"
#include "CorvelleUI/Channels/Chat/ChannelMentionListModel.h"

namespace CorvelleUI {

ChannelChatMentions::ChannelChatMentions(QObject* parent)
    : QObject(parent)
    , rows_(new ChannelMentionListModel(this))
{
}

ChannelChatMentions::~ChannelChatMentions()
{
    for (const auto& connection : connections_) {
        disconnect(connection);
    }
}

void ChannelChatMentions::setPage(ChannelPageViewModel* page)
{
    for (const auto& connection : connections_) {
        disconnect(connection);
    }
    connections_.clear();
    page_ = page;
    if (page) {
        connections_.push_back(
            connect(&page->chat(), &ChannelChatTab::mentionSuggestionsChanged, this, &ChannelChatMentions::update));
        connections_.push_back(
            connect(&page->chat(), &ChannelChatTab::mentionHighlightIndexChanged, this, &ChannelChatMentions::update));
    }
    update();
}

QObject* ChannelChatMentions::rowsObject() const
{
    return rows_;
}

bool ChannelChatMentions::shown() const
{
    return page_ && page_->chat().showsMentionSuggestions();
}

int ChannelChatMentions::shownRows() const
{
    return shown() ? std::min(rowsAtOnce, static_cast<int>(rows_->rows().size())) : 0;
}

int ChannelChatMentions::highlightIndex() const
{
    return page_ ? page_->chat().mentionHighlightIndex() : 0;
}

QString ChannelChatMentions::label() const
{
    return QString::fromUtf8(ChannelChatCopy::suggestionsLabel);
}

void ChannelChatMentions::accept(int row)
{
    const auto& rows = rows_->rows();
    if (!page_ || row < 0 || row >= static_cast<int>(rows.size())) {
        return;
    }
    const auto chosen = rows[static_cast<std::size_t>(row)];
    if (chosen.member) {
        page_->chat().insertMention(*chosen.member);
    } else {
        page_->chat().insertZibboMention();
    }
}

void ChannelChatMentions::update()
{
    rows_->update(page_ ? page_->chat().mentionSuggestions() : std::vector<ChannelMentionRow> {}, highlightIndex());
    Q_EMIT changed();
}

} // namespace CorvelleUI

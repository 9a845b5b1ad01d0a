#pragma once

#include <QObject>
#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "CorvelleUI/Channels/ChannelMentions.h"
#include "CorvelleUI/Channels/ChannelPageTypes.h"

namespace CorvelleUI {

class ChannelContext;
class ChannelPageViewModel;

// The Chat tab of one channel page: the composer's draft with the mentions typed into it, the
// send with its optimistic row, and the companion's answer to a message that asks it. The page's
// message list is the feed it adds to. Made by the page, which it belongs to. UI thread.
class ChannelChatTab final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString messageDraft READ messageDraftText WRITE setMessageDraftText NOTIFY messageDraftChanged)
    Q_PROPERTY(QString messageError READ messageErrorText NOTIFY messageErrorChanged)
    Q_PROPERTY(bool isSending READ isSending NOTIFY isSendingChanged)
    Q_PROPERTY(bool zibboThinking READ zibboThinking NOTIFY zibboThinkingChanged)
    Q_PROPERTY(QString zibboAskError READ zibboAskErrorText NOTIFY zibboAskErrorChanged)
    Q_PROPERTY(int mentionHighlightIndex READ mentionHighlightIndex NOTIFY mentionHighlightIndexChanged)
    Q_PROPERTY(bool showsMentionSuggestions READ showsMentionSuggestions NOTIFY mentionSuggestionsChanged)

public:
    ChannelChatTab(ChannelContext& context, ChannelPageViewModel& page);

    const std::string& messageDraft() const { return messageDraft_; }
    const std::optional<std::string>& messageError() const { return messageError_; }
    bool isSending() const { return isSending_; }
    bool zibboThinking() const { return zibboThinking_; }
    const std::optional<std::string>& zibboAskError() const { return zibboAskError_; }
    const std::vector<MentionToken>& mentionTokens() const { return mentionTokens_; }
    void setMessageDraft(std::string draft);

    Q_INVOKABLE void sendMessage();
    // The "@" word being typed at the end of the draft, and the rows it suggests: the companion
    // first while "zibbo" starts with the query, then the matching members in member order.
    std::optional<ActiveMention> activeMentionQuery() const;
    std::vector<ChannelMemberDisplay> matchingMentionMembers() const;
    std::vector<ChannelMentionRow> mentionSuggestions() const;
    // An "@" word is typed, something matches and the list was not dismissed.
    bool showsMentionSuggestions() const;
    int mentionHighlightIndex() const { return mentionHighlightIndex_; }
    bool mentionSuppressed() const { return mentionSuppressed_; }
    // The arrow keys: moves the highlight, stopping at the first and last rows.
    Q_INVOKABLE void moveMentionHighlight(int delta);
    // Return: inserts the highlighted row (the first when the highlight is past the end).
    Q_INVOKABLE void acceptMentionHighlight();
    // Escape: hides the list until the draft changes.
    Q_INVOKABLE void dismissMentions();
    void insertMention(const ChannelMemberDisplay& member);
    Q_INVOKABLE void insertZibboMention();
    void askZibbo(std::string question);

Q_SIGNALS:
    void messageDraftChanged();
    void messageErrorChanged();
    void isSendingChanged();
    void zibboThinkingChanged();
    void zibboAskErrorChanged();
    void mentionHighlightIndexChanged();
    // The draft, the members or the list's dismissal changed.
    void mentionSuggestionsChanged();

private:
    QString messageDraftText() const { return QString::fromStdString(messageDraft_); }
    void setMessageDraftText(const QString& text) { setMessageDraft(text.toStdString()); }
    QString messageErrorText() const { return QString::fromStdString(messageError_.value_or(std::string())); }
    QString zibboAskErrorText() const { return QString::fromStdString(zibboAskError_.value_or(std::string())); }

    void setMessageError(std::optional<std::string> error);
    void setIsSending(bool sending);
    void setZibboThinking(bool thinking);
    void setZibboAskError(std::optional<std::string> error);
    void setMentionHighlightIndex(int index);
    void finishAsk(std::uint64_t token, std::optional<std::string> error);

    ChannelContext& context_;
    ChannelPageViewModel& page_;
    std::string messageDraft_;
    std::optional<std::string> messageError_;
    bool isSending_ = false;
    bool mentionSuppressed_ = false;
    int mentionHighlightIndex_ = 0;
    std::vector<MentionToken> mentionTokens_;
    bool zibboThinking_ = false;
    std::optional<std::string> zibboAskError_;
    std::uint64_t zibboAskToken_ = 0;
    int zibboInFlight_ = 0;
};

} // namespace CorvelleUI

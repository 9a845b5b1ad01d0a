#pragma once

#include <QAbstractListModel>

#include <vector>

#include "CorvelleUI/Channels/ChannelPageTypes.h"

namespace CorvelleUI {

// The suggestion card's rows under the chat composer: the companion first when it matches, then
// the matching members, each with its identifier, texts and highlight. Rows keep their identity
// across keystrokes: a new query that keeps the same rows only changes their data. UI thread.
class ChannelMentionListModel final : public QAbstractListModel {
    Q_OBJECT

public:
    enum Roles {
        RowIDRole = Qt::UserRole + 1, // the member's user id, "__zibbo__" for the companion
        IsZibboRole, // the companion's row
        IdentifierRole, // "channel-mention-zibbo" or "channel-mention-row-" + user id
        HandleRole, // "@zibbo", or "@" + the member's handle
        DetailRole, // "Ask the channel", the member's e-mail, or empty
        InitialsRole, // the member's badge initials; empty for the companion
        AccessibleLabelRole, // "Ask @zibbo, Ask the channel" or "Mention @" + handle
        HighlightedRole, // the row the arrow keys are on
    };

    explicit ChannelMentionListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The rows now offered and the highlighted position (which may be past the last row).
    void update(std::vector<ChannelMentionRow> rows, int highlight);
    const std::vector<ChannelMentionRow>& rows() const { return rows_; }

private:
    std::vector<ChannelMentionRow> rows_;
    int highlight_ = 0;
};

} // namespace CorvelleUI

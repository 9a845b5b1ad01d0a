#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>

#include <vector>

namespace CorvelleUI {

class ChannelMentionListModel;
class ChannelPageViewModel;

// The suggestion card above the chat composer: the companion and the members whose names match
// the "@" word being typed, the highlighted row, and a click that inserts a row's mention. The
// page's ChannelChatTab holds what is typed and the matches; this is what the card shows of them.
// Made by the chat tab's view model, which hands it its page. UI thread.
class ChannelChatMentions final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject* rows READ rowsObject CONSTANT)
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    // The rows the card is tall enough for: at most `rowsAtOnce`, none while it is hidden.
    Q_PROPERTY(int shownRows READ shownRows NOTIFY changed)
    Q_PROPERTY(int highlightIndex READ highlightIndex NOTIFY changed)
    Q_PROPERTY(QString label READ label CONSTANT)

public:
    // The card shows this many rows at a time and scrolls through the rest.
    static constexpr int rowsAtOnce = 6;

    explicit ChannelChatMentions(QObject* parent);
    ~ChannelChatMentions() override;

    void setPage(ChannelPageViewModel* page);
    ChannelMentionListModel* rows() const { return rows_; }
    bool shown() const;
    int shownRows() const;
    int highlightIndex() const;
    QString label() const;

    // A click on the suggestion at `row`.
    Q_INVOKABLE void accept(int row);

Q_SIGNALS:
    void changed();

private:
    QObject* rowsObject() const;
    void update();

    QPointer<ChannelPageViewModel> page_;
    ChannelMentionListModel* rows_;
    std::vector<QMetaObject::Connection> connections_;
};

} // namespace CorvelleUI

#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

#include "Support/Clock.h"

namespace CorvelleUI {

class ChannelChatFeedModel;
class ChannelChatMentions;
class ChannelPageViewModel;

// What the Chat tab shows of a channel page, and what its keys and scrolling do: which content
// is on screen, the notices, the suggestion card, the composer's keys, and when the feed goes to
// its newest message or asks for older ones. The page model and its ChannelChatTab hold the
// state; this only reads it and calls it. Made by the view, for the life of the view; UI thread.
class ChannelChatViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject* page READ pageObject WRITE setPageObject NOTIFY pageChanged)
    Q_PROPERTY(QObject* feed READ feedObject CONSTANT)
    // The suggestion card (ChannelChatMentions).
    Q_PROPERTY(QObject* mentions READ mentionsObject CONSTANT)
    Q_PROPERTY(Content content READ content NOTIFY contentChanged)
    Q_PROPERTY(QString emptyHint READ emptyHint NOTIFY contentChanged)
    Q_PROPERTY(bool showsThinking READ showsThinking NOTIFY stateChanged)
    Q_PROPERTY(bool canRefresh READ canRefresh NOTIFY stateChanged)
    Q_PROPERTY(bool showsDegradedNotice READ showsDegradedNotice NOTIFY stateChanged)
    Q_PROPERTY(bool canSend READ canSend NOTIFY stateChanged)
    Q_PROPERTY(bool sendBusy READ sendBusy NOTIFY stateChanged)
    Q_PROPERTY(QString sendError READ sendError NOTIFY stateChanged)
    Q_PROPERTY(QString sendErrorLabel READ sendErrorLabel NOTIFY stateChanged)
    Q_PROPERTY(QString zibboError READ zibboError NOTIFY stateChanged)
    Q_PROPERTY(QString zibboErrorLabel READ zibboErrorLabel NOTIFY stateChanged)
    Q_PROPERTY(bool followsNewest READ followsNewest NOTIFY followsNewestChanged)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString refreshLabel READ refreshLabel CONSTANT)
    Q_PROPERTY(QString degradedNotice READ degradedNotice CONSTANT)
    Q_PROPERTY(QString failureText READ failureText CONSTANT)
    Q_PROPERTY(QString thinkingText READ thinkingText CONSTANT)
    Q_PROPERTY(QString zibboName READ zibboName CONSTANT)
    Q_PROPERTY(QString placeholder READ placeholder CONSTANT)
    Q_PROPERTY(QString sendTitle READ sendTitle CONSTANT)

public:
    // The feed's content, the first that applies.
    enum class Content { Failed, Empty, Messages };
    Q_ENUM(Content)

    explicit ChannelChatViewModel(QObject* parent = nullptr);
    ~ChannelChatViewModel() override;

    void setPage(ChannelPageViewModel* page);
    ChannelPageViewModel* page() const;
    ChannelChatFeedModel* feed() const { return feed_; }
    ChannelChatMentions& mentions() const { return *mentions_; }
    // The clock the time labels read; the system's when none is set.
    void setClock(std::shared_ptr<Support::Clock> clock);

    Content content() const;
    QString emptyHint() const;
    bool showsThinking() const;
    bool canRefresh() const;
    bool showsDegradedNotice() const;
    bool canSend() const;
    bool sendBusy() const;
    QString sendError() const;
    QString sendErrorLabel() const;
    QString zibboError() const;
    QString zibboErrorLabel() const;
    // The tab's fixed texts.
    QString title() const;
    QString refreshLabel() const;
    QString degradedNotice() const;
    QString failureText() const;
    QString thinkingText() const;
    QString zibboName() const;
    QString placeholder() const;
    QString sendTitle() const;
    // The user is at the newest message: a new one at the end brings the feed along.
    bool followsNewest() const { return followsNewest_; }

    // A key pressed in the composer (Qt::Key). Return sends, or inserts the highlighted
    // suggestion while the card shows; Up, Down and Escape act on the card only while it shows.
    // True when the key was used here; every other key (Tab included) belongs to the field.
    Q_INVOKABLE bool composerKey(int key);
    Q_INVOKABLE void send();
    Q_INVOKABLE void refresh();
    // Where the user has scrolled the feed to. At the top the page before the oldest is asked
    // for (one request at a time, while there is one); at the end the feed follows new messages.
    Q_INVOKABLE void feedScrolled(bool atEnd, bool atTop);

Q_SIGNALS:
    void pageChanged();
    void contentChanged();
    void stateChanged();
    void followsNewestChanged();
    // The feed goes to its newest message: it was filled anew, or a message came at its end
    // while the user was there, or the user sent one.
    void scrollToNewest();
    // `count` older rows went in before the first: what was on screen keeps its place.
    void olderRowsArrived(int count);

private:
    QObject* pageObject() const;
    void setPageObject(QObject* page);
    QObject* feedObject() const;
    QObject* mentionsObject() const;

    void rowsArrived(int first, int last);
    void setFollowsNewest(bool follows);

    QPointer<ChannelPageViewModel> page_;
    ChannelChatFeedModel* feed_;
    ChannelChatMentions* mentions_;
    std::vector<QMetaObject::Connection> connections_;
    bool followsNewest_ = true;
    Content shownContent_ = Content::Empty;
};

} // namespace CorvelleUI

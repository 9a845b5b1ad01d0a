#pragma once

#include <QPointer>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include "CorvelleUI/Assistant/ZibboStyledText.h"

namespace CorvelleUI {

// Where a click on a link of text another member wrote goes (a channel's overview, a task's
// description, a report): nowhere at once. The text a link shows may name another address than
// the one it opens, so the click only asks: `asking` turns true with the address's real host
// (`pendingHost`, international names in their ASCII form, so that a look-alike letter shows as
// what it is) and the whole address, and only `confirm` hands it on to `target` (the desktop's
// when unset). `cancel`, or a click on another link, drops it. Main thread.
class MemberLinkOpener : public LinkOpener {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool asking READ asking NOTIFY pendingChanged)
    Q_PROPERTY(QString pendingHost READ pendingHost NOTIFY pendingChanged)
    Q_PROPERTY(QString pendingAddress READ pendingAddress NOTIFY pendingChanged)
    Q_PROPERTY(LinkOpener* target READ target WRITE setTarget NOTIFY targetChanged)

public:
    explicit MemberLinkOpener(QObject* parent = nullptr);

    void open(const QUrl& url) override;
    // Opens the link asked about; nothing when none is.
    Q_INVOKABLE void confirm();
    Q_INVOKABLE void cancel();

    bool asking() const { return pending_.isValid(); }
    QString pendingHost() const { return asking() ? hostShown(pending_) : QString(); }
    QString pendingAddress() const { return pending_.toString(QUrl::FullyEncoded); }
    LinkOpener* target() const { return target_; }
    void setTarget(LinkOpener* target);

    // The part of an address that says where it leads: the host of a web address in its ASCII
    // form, the recipient's domain of a mail address.
    static QString hostShown(const QUrl& url);

Q_SIGNALS:
    void pendingChanged();
    void targetChanged();

private:
    QUrl pending_;
    QPointer<LinkOpener> target_;
};

} // namespace CorvelleUI

#include "CorvelleUI/Channels/MemberLinkOpener.h"

namespace CorvelleUI {

MemberLinkOpener::MemberLinkOpener(QObject* parent)
    : LinkOpener(parent)
{
}

void MemberLinkOpener::open(const QUrl& url)
{
    pending_ = url;
    Q_EMIT pendingChanged();
}

void MemberLinkOpener::confirm()
{
    if (!asking()) {
        return;
    }
    const auto url = std::exchange(pending_, QUrl());
    Q_EMIT pendingChanged();
    (target_ ? target_.data() : &LinkOpener::desktop())->open(url);
}

void MemberLinkOpener::cancel()
{
    if (!asking()) {
        return;
    }
    pending_ = QUrl();
    Q_EMIT pendingChanged();
}

void MemberLinkOpener::setTarget(LinkOpener* target)
{
    if (target_ != target) {
        target_ = target;
        Q_EMIT targetChanged();
    }
}

QString MemberLinkOpener::hostShown(const QUrl& url)
{
    if (url.scheme() == QLatin1String("mailto")) {
        const auto address = url.path(QUrl::FullyDecoded);
        const auto at = address.lastIndexOf(QLatin1Char('@'));
        const auto domain = at < 0 ? address : address.mid(at + 1);
        // The ASCII form of an international domain, as for a web address.
        return QString::fromLatin1(QUrl::toAce(domain)).toLower();
    }
    return url.host(QUrl::FullyEncoded).toLower();
}

} // namespace CorvelleUI

#include "moc_MemberLinkOpener.cpp"

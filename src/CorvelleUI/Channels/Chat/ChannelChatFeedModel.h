#pragma once

#include <QIdentityProxyModel>
#include <QPointer>

#include <memory>

#include "Support/Clock.h"

namespace CorvelleUI {

class ChannelPageViewModel;

// The chat feed's rows: the page's message list as it is, with what a row shows worked out for
// it from the page (who wrote it, whether it is the user's, whether it mentions the user, its
// time and its runs). Nothing is stored per row: the list view asks only for the rows it shows,
// so a channel of any length costs what is on screen. UI thread.
class ChannelChatFeedModel final : public QIdentityProxyModel {
    Q_OBJECT

public:
    enum Roles {
        IsZibboRole = Qt::UserRole + 100, // a companion reply (author kind "zibbo"), whoever posted it
        IsMineRole, // a member message of the signed-in user
        MentionsMeRole, // a member message that names the user among its mentions
        AuthorNameRole, // "You", else the author's e-mail, else their initials
        AvatarInitialsRole, // the initials on the author's badge
        TimeLabelRole, // "now", "5m", "3h", "6d" or "MMM d", as of the moment it is read
        AccessibleLabelRole, // what the row says to assistive technology
        BodyRunsRole, // the body as [{ text, mention }], mentions only of the mentioned members
        HasMentionRunsRole, // some run of the body is a mention
    };

    explicit ChannelChatFeedModel(QObject* parent = nullptr);

    // The page whose messages are shown; none shows nothing.
    void setPage(ChannelPageViewModel* page);
    ChannelPageViewModel* page() const;
    // The clock the time labels read; the system's when none is set.
    void setClock(std::shared_ptr<Support::Clock> clock) { clock_ = std::move(clock); }

    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    void namesChanged();

    QPointer<ChannelPageViewModel> page_;
    std::shared_ptr<Support::Clock> clock_;
    QMetaObject::Connection membersConnection_;
};

} // namespace CorvelleUI

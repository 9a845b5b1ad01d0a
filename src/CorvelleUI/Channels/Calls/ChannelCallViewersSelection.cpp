#include "CorvelleUI/Channels/Calls/ChannelCallViewersSelection.h"

#include <QPointer>

#include "CorvelleUI/Channels/Calls/ChannelCallsViewModel.h"
#include "CorvelleUI/Channels/ChannelMentions.h"

namespace CorvelleUI {

ChannelCallViewersSelection::ChannelCallViewersSelection(std::weak_ptr<ChannelCallsViewModel> calls,
    std::string sessionID, std::set<std::string> selection, QObject* parent)
    : QObject(parent)
    , calls_(std::move(calls))
    , sessionID_(std::move(sessionID))
    , selection_(std::move(selection))
    , members_(new HubListModel({ "userID", "name", "initials", "isMe", "ticked" }, this))
{
    refreshRows();
}

void ChannelCallViewersSelection::toggle(const QString& userID)
{
    const auto id = userID.toStdString();
    if (!selection_.erase(id)) {
        selection_.insert(id);
    }
    refreshRows();
}

void ChannelCallViewersSelection::done()
{
    const auto calls = calls_.lock();
    if (!calls) {
        Q_EMIT closed();
        return;
    }
    saving_ = true;
    Q_EMIT savingChanged();
    if (!error_.isEmpty()) {
        error_.clear();
        Q_EMIT errorChanged();
    }
    calls->analysis()->updateVisibility(sessionID_, ChannelsKit::ChannelCallRules::AnalysisVisibility::custom,
        std::vector<std::string>(selection_.begin(), selection_.end()),
        [self = QPointer<ChannelCallViewersSelection>(this)](bool accepted) {
            if (!self) {
                return;
            }
            self->saving_ = false;
            Q_EMIT self->savingChanged();
            if (accepted) {
                Q_EMIT self->closed();
                return;
            }
            self->error_ = QStringLiteral("Couldn't update who can see this.");
            Q_EMIT self->errorChanged();
        });
}

void ChannelCallViewersSelection::refreshRows()
{
    const auto calls = calls_.lock();
    if (!calls) {
        return;
    }
    const auto me = calls->myUserIDProvider ? calls->myUserIDProvider() : std::nullopt;
    QList<HubListRow> rows;
    for (const auto& member : calls->members()) {
        const auto name = ChannelMentions::memberName(member.email, member.userID);
        rows.append({ QString::fromStdString(member.userID),
            { QString::fromStdString(member.userID), QString::fromStdString(name),
                QString::fromStdString(ChannelMentions::memberInitials(member.email, member.userID)),
                me && *me == member.userID, selection_.contains(member.userID) } });
    }
    members_->setRows(std::move(rows));
}

} // namespace CorvelleUI

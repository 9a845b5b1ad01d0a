#include "CorvelleUI/Library/LibraryOverview.h"

#include <utility>

namespace CorvelleUI {

LibraryOverview::LibraryOverview(std::function<std::string()> talkKeyName,
    const std::function<Support::Subscription(std::function<void()>)>& observeTalkKey, QObject* parent)
    : QObject(parent)
    , talkKeyName_(std::move(talkKeyName))
    , alive_(std::make_shared<LibraryOverview*>(this))
{
    if (observeTalkKey) {
        talkKeyChanges_ = observeTalkKey([weak = std::weak_ptr<LibraryOverview*>(alive_)] {
            if (const auto alive = weak.lock())
                Q_EMIT(*alive)->emptyHintChanged();
        });
    }
}

LibraryOverview::~LibraryOverview()
{
    talkKeyChanges_ = {};
    alive_.reset();
}

void LibraryOverview::setSynced(bool synced)
{
    if (synced == synced_)
        return;
    synced_ = synced;
    Q_EMIT syncedChanged();
    Q_EMIT weekRollupChanged();
}

void LibraryOverview::setWeekRollup(const WeekRollup& rollup)
{
    if (rollup == rollup_)
        return;
    rollup_ = rollup;
    Q_EMIT weekRollupChanged();
}

QString LibraryOverview::weekSummary() const
{
    const auto items = rollup_.dictations + rollup_.calls;
    return QStringLiteral("%1 %2 this week · %3")
        .arg(items)
        .arg(items == 1 ? QStringLiteral("item") : QStringLiteral("items"))
        .arg(synced_ ? QStringLiteral("synced with your account") : QStringLiteral("stays on this computer"));
}

QString LibraryOverview::privacyBody(const QString& ghostName) const
{
    if (synced_)
        return QStringLiteral("Your audio stays on this computer — your words sync with your account.");
    return QStringLiteral("Your audio stays on this computer — ") + ghostName
        + QStringLiteral(" never uploads your recordings.");
}

QString LibraryOverview::emptyHint() const
{
    const auto key = talkKeyName_ ? talkKeyName_() : std::string();
    return QStringLiteral("Hold %1 and speak — your words land here.")
        .arg(QString::fromStdString(key.empty() ? std::string("right Super") : key));
}

} // namespace CorvelleUI

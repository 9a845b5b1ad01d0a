#include "CorvelleUI/Room/RoomCards.h"

#include <algorithm>

#include "CorvelleUI/Kit/DisplayFormatting.h"
#include "CorvelleUI/Room/RoomLabels.h"

namespace CorvelleUI {

RoomCards::RoomCards(QObject* parent)
    : QObject(parent)
{
}

QString RoomCards::stageLabel(const QString& name)
{
    return name + QStringLiteral(" \u2014 tap to poke him");
}

double RoomCards::stageColumnWidth(double width)
{
    return std::max(0.0, (width - bodyRowGap) * stageShare);
}

double RoomCards::ringFraction(qint64 progress, qint64 target)
{
    if (target < 1) {
        return 0;
    }
    return std::clamp(static_cast<double>(progress) / static_cast<double>(target), 0.0, 1.0);
}

QString RoomCards::progressText(qint64 progress, qint64 target)
{
    const qint64 shown = std::min(std::max<qint64>(progress, 0), target);
    return QString::number(shown) + QLatin1Char('/') + QString::number(target);
}

QString RoomCards::missionSummary(bool present, const RoomMissionCard& card)
{
    if (!present) {
        return QStringLiteral("Missions \u2014 every trail walked");
    }
    QStringList parts { card.qmlTitle() + QStringLiteral(" \u2014 ") + card.qmlDetail(),
        progressText(card.progress, card.target) };
    if (card.rewardSkinName) {
        parts.append(QStringLiteral("reward: ") + card.qmlRewardSkinName());
    }
    return parts.join(QStringLiteral(", "));
}

QString RoomCards::wardrobeSummary(bool present, const RoomWardrobeCard& card)
{
    if (!present) {
        return QStringLiteral("His closet");
    }
    QStringList parts { QStringLiteral("His closet \u2014 ") + card.qmlEquippedName() + QStringLiteral(" on him now") };
    for (const auto& slot : card.next) {
        parts.append(slot.qmlName() + (slot.owned ? QStringLiteral(", unlocked") : QStringLiteral(", in progress")));
    }
    return parts.join(QStringLiteral(", "));
}

QString RoomCards::awaySummary(const QStringList& lines)
{
    return QStringLiteral("While you were away: ") + lines.join(QLatin1Char(' '));
}

QString RoomCards::weekWords(qint64 words)
{
    return QString::fromStdString(DisplayFormatting::groupedNumberString(words));
}

QString RoomCards::typingSaved(qint64 minutes)
{
    return QLatin1Char('~') + QString::fromStdString(DisplayFormatting::groupedNumberString(minutes))
        + QLatin1Char('m');
}

QString RoomCards::meetings(qint64 meetings)
{
    return QString::number(meetings);
}

QString RoomCards::weekSummary(const RoomWeekDashboard& dashboard)
{
    return QString::fromStdString(
               RoomLabels::makeReceiptLine(dashboard.weekWords, dashboard.minutesSaved, dashboard.meetings))
        + QStringLiteral(" Open the month view.");
}

QString RoomCards::ceremonyCardText(const QString& kind)
{
    if (kind == QStringLiteral("cer_first_dictation")) {
        return QStringLiteral("His first work \u2014 he kept it safe.");
    }
    if (kind == QStringLiteral("cer_baptism") || kind == QStringLiteral("cer_founding")
        || kind == QStringLiteral("cer_skin_unlock")) {
        return {};
    }
    return QStringLiteral("A little milestone \u2014 he put on the party hat.");
}

} // namespace CorvelleUI

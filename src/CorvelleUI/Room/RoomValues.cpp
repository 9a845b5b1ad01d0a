#include "CorvelleUI/Room/RoomValues.h"

namespace CorvelleUI {

QVariantList RoomWardrobeCard::qmlNext() const
{
    QVariantList slots;
    for (const auto& slot : next) {
        slots.append(QVariant::fromValue(slot));
    }
    return slots;
}

QVariantList RoomWeekDashboard::qmlWeekBars() const
{
    QVariantList bars;
    for (const auto words : weekBars) {
        bars.append(QVariant::fromValue(static_cast<qint64>(words)));
    }
    return bars;
}

double RoomPlayingCeremony::holdDuration(bool reduceMotion) const
{
    switch (kind().value_or(CharacterKit::CeremonyID::milestone)) {
    case CharacterKit::CeremonyID::firstDictation:
    case CharacterKit::CeremonyID::baptism:
        return reduceMotion ? 2.2 : 4.0;
    case CharacterKit::CeremonyID::founding:
    case CharacterKit::CeremonyID::skinUnlock:
        return reduceMotion ? 1.8 : 3.5;
    case CharacterKit::CeremonyID::milestone:
        break;
    }
    return reduceMotion ? 1.5 : 3.0;
}

QString RoomPlayingCeremony::qmlKind() const
{
    const auto known = kind();
    return known ? QString::fromStdString(CharacterKit::toString(*known)) : QString();
}

} // namespace CorvelleUI

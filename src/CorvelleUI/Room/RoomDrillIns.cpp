#include "CorvelleUI/Room/RoomDrillIns.h"

#include <utility>

namespace CorvelleUI {

void RoomDrillIns::setModels(QObject* wardrobe, QObject* missions, QObject* month)
{
    wardrobe_ = wardrobe;
    missions_ = missions;
    month_ = month;
    Q_EMIT modelsChanged();
}

void RoomDrillIns::setViews(QUrl wardrobe, QUrl missions, QUrl month)
{
    wardrobeView_ = std::move(wardrobe);
    missionsView_ = std::move(missions);
    monthView_ = std::move(month);
}

QUrl RoomDrillIns::view(const QString& drillIn) const
{
    if (drillIn == QStringLiteral("wardrobe")) {
        return wardrobeView_;
    }
    if (drillIn == QStringLiteral("missions")) {
        return missionsView_;
    }
    if (drillIn == QStringLiteral("month")) {
        return monthView_;
    }
    return {};
}

} // namespace CorvelleUI

#include "CorvelleApp/Companion/CompanionRoomPort.h"

#include <QString>

#include "CorvelleApp/Companion/CompanionRoom.h"
#include "CorvelleUI/Missions/MissionsViewModel.h"
#include "CorvelleUI/Room/RoomViewModel.h"

namespace CorvelleApp {

std::shared_ptr<CorvelleUI::RoomViewModel> CompanionRoomPort::room() const
{
    const auto companionRoom = area();
    return companionRoom ? companionRoom->room() : nullptr;
}

void CompanionRoomPort::nameGhost(const std::string& name) const
{
    if (const auto companionRoom = area(); companionRoom && companionRoom->room()) {
        companionRoom->room()->baptize(QString::fromStdString(name), false);
    }
}

void CompanionRoomPort::pinMission(const std::string& missionID) const
{
    if (const auto companionRoom = area(); companionRoom && companionRoom->missionsBoard()) {
        companionRoom->missionsBoard()->pin(QString::fromStdString(missionID));
    }
}

} // namespace CorvelleApp

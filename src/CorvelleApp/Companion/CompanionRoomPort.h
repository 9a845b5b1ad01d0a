#pragma once

#include <memory>
#include <string>

#include "CorvelleApp/AreaPort.h"

namespace CorvelleUI {
class RoomViewModel;
}

namespace CorvelleApp {

class CompanionRoom;

// What the other areas use of the companion's room: its view model for the hub's home page,
// and the tour's naming of the ghost and pinning of a mission. Before the room exists there is
// no model and the tour's steps do nothing.
class CompanionRoomPort final : public AreaPort<CompanionRoom> {
public:
    std::shared_ptr<CorvelleUI::RoomViewModel> room() const;
    void nameGhost(const std::string& name) const;
    void pinMission(const std::string& missionID) const;
};

} // namespace CorvelleApp

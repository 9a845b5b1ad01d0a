#pragma once

#include <optional>
#include <string>

#include "AppCore/CompanionRows.h"
#include "AppCore/SkinCatalog.h"
#include "CorvelleUI/Room/RoomServices.h"
#include "CorvelleUI/Room/RoomValues.h"
#include "Support/Date.h"

namespace CorvelleUI {

// What one refresh of the room gathers off the UI thread: the identity, the stage's skin, the
// adoption label, the week's figures and receipt line, the mission and wardrobe cards and whether
// the naming card is offered.
struct RoomSnapshot {
    std::optional<AppCore::GhostIdentityRow> identity;
    std::string stageSkinID = std::string(AppCore::SkinCatalog::commonSkinID);
    std::optional<std::string> adoptedLabel;
    RoomWeekDashboard week;
    std::string receiptLine;
    std::optional<RoomMissionCard> missionCard;
    std::optional<RoomWardrobeCard> wardrobeCard;
    bool showsBaptismCard = false;

    // A skipped naming card comes back once, this long after the skip; the flag records that
    // it came back.
    static constexpr double reinviteAfterSeconds = 172'800;
    static constexpr const char* reinvitedFlag = "baptism.reinvited";

    // Reads every store once; a store that fails counts as no data. Blocks; any thread.
    static RoomSnapshot gather(const RoomServices& services, Support::Date now, bool reinviteGranted);
};

} // namespace CorvelleUI

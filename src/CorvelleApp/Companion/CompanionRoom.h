#pragma once

#include <filesystem>
#include <functional>
#include <memory>

#include "AppCore/SkinCatalog.h"

namespace AppCore {
class ImageDecoding;
}
namespace CorvelleUI {
class MissionsViewModel;
class MonthViewModel;
class RoomViewModel;
class SkinStyles;
class WardrobeViewModel;
} // namespace CorvelleUI
namespace Store {
class EventLog;
class IdentityStore;
class MissionStore;
class ModeStore;
class RecordingStore;
class SkinStateStore;
} // namespace Store
namespace Support {
class Executor;
class MainQueue;
} // namespace Support

namespace CorvelleApp {

class Companion;
class CompanionPanels;

// The companion's room in the hub: the room's model over the companion (its resolved state, its
// mood, its ceremonies, its missions), the name holder every balloon reads, the library's stores
// and one cache of skin styles for every page. Its pokes and ceremony takes reach the ghost, a
// naming feeds the naming mission, a visit the room's mission through the hub, and a ceremony
// queued while the room is on screen starts there. Its three drill-ins (the month, the missions
// board and the wardrobe) are made beside it over the same stores; a coat worn in the wardrobe
// dresses the ghost and the room, a first naming there is the room's baptism. Built once, after the companion's
// progression has started. UI thread only.
class CompanionRoom {
public:
    struct Dependencies {
        std::shared_ptr<Companion> companion;
        std::shared_ptr<CompanionPanels> panels;
        std::shared_ptr<Store::IdentityStore> identity;
        std::shared_ptr<Store::SkinStateStore> skins;
        std::shared_ptr<Store::MissionStore> missions;
        std::shared_ptr<Store::RecordingStore> recordings;
        std::shared_ptr<Store::EventLog> events;
        std::shared_ptr<Store::ModeStore> flags;
        AppCore::SkinCatalog catalog;
        std::filesystem::path bundle;
        std::shared_ptr<const AppCore::ImageDecoding> decoder;
        std::shared_ptr<Support::Executor> executor;
        std::shared_ptr<Support::MainQueue> mainQueue;
        // Whether the hub shows the room now (visible, on its home section).
        std::function<bool()> roomOnScreen;
        // The hub window manager's room-opened action (the room's mission).
        std::function<void()> roomOpened;
    };

    static std::shared_ptr<CompanionRoom> create(Dependencies dependencies);
    ~CompanionRoom();
    CompanionRoom(const CompanionRoom&) = delete;
    CompanionRoom& operator=(const CompanionRoom&) = delete;

    const std::shared_ptr<CorvelleUI::RoomViewModel>& room() const { return room_; }
    const std::shared_ptr<CorvelleUI::SkinStyles>& styles() const { return styles_; }
    const std::shared_ptr<CorvelleUI::MonthViewModel>& month() const { return month_; }
    const std::shared_ptr<CorvelleUI::MissionsViewModel>& missionsBoard() const { return missionsBoard_; }
    const std::shared_ptr<CorvelleUI::WardrobeViewModel>& wardrobe() const { return wardrobe_; }

private:
    CompanionRoom() = default;
    void makeMonth(const Dependencies& dependencies);
    void makeMissionsBoard(const Dependencies& dependencies);
    void makeWardrobe(const Dependencies& dependencies);

    std::shared_ptr<CorvelleUI::SkinStyles> styles_;
    std::shared_ptr<CorvelleUI::RoomViewModel> room_;
    std::shared_ptr<CorvelleUI::MonthViewModel> month_;
    std::shared_ptr<CorvelleUI::MissionsViewModel> missionsBoard_;
    std::shared_ptr<CorvelleUI::WardrobeViewModel> wardrobe_;
};

} // namespace CorvelleApp

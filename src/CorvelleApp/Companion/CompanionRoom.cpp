#include "CorvelleApp/Companion/CompanionRoom.h"

#include "AppCore/CharacterStateHub.h"
#include "CharacterKit/CeremonyDirector.h"
#include "CharacterKit/CharacterController.h"
#include "CharacterKit/MissionEngine.h"
#include "CorvelleApp/Companion/Companion.h"
#include "CorvelleApp/Companion/CompanionPanels.h"
#include "CorvelleUI/GhostName.h"
#include "CorvelleUI/Home/HomeViewModel.h"
#include "CorvelleUI/Room/RoomViewModel.h"
#include "CorvelleUI/Room/SkinStyles.h"
#include "Store/CompanionStores.h"
#include "Store/ModeStore.h"
#include "Support/Log.h"

namespace CorvelleApp {

std::shared_ptr<CompanionRoom> CompanionRoom::create(Dependencies dependencies)
{
    std::shared_ptr<CompanionRoom> made(new CompanionRoom());
    made->styles_ = std::make_shared<CorvelleUI::SkinStyles>(
        dependencies.catalog, CorvelleUI::SkinStyles::bundleLoader(dependencies.bundle, dependencies.decoder));

    std::weak_ptr<Companion> companion = dependencies.companion;
    std::weak_ptr<CompanionPanels> panels = dependencies.panels;
    const auto hub = dependencies.companion->stateHub();
    CorvelleUI::RoomViewModel::Services services;
    services.stateStream = [hub](std::function<void(const AppCore::CharacterState&)> deliver) {
        return hub->publisher().subscribe(std::move(deliver));
    };
    services.styles = made->styles_;
    services.identity = dependencies.identity;
    services.skins = dependencies.skins;
    services.missionStore = dependencies.missions;
    services.recordings = dependencies.recordings;
    services.events = dependencies.events;
    services.ghostName = [panels] {
        const auto strong = panels.lock();
        return strong ? strong->ghostName() : std::string(CorvelleUI::GhostName::defaultName);
    };
    services.dailyMood = [companion] {
        const auto strong = companion.lock();
        return strong && strong->character() ? strong->character()->dailyMood : AppCore::DailyMood::calm;
    };
    services.ceremonies = dependencies.companion->ceremonyDirector();
    services.pendingCeremonyCount = [director = std::weak_ptr(services.ceremonies)]() -> std::int64_t {
        const auto strong = director.lock();
        const auto pending = strong ? strong->pendingCeremonies() : std::nullopt;
        return pending ? 1 + static_cast<std::int64_t>(pending->second.size()) : 0;
    };
    if (dependencies.identity) {
        // The write runs on the executor; the holder every balloon reads takes the name after.
        services.baptize = [identity = dependencies.identity](const std::string& name) {
            return CorvelleUI::GhostName::storeName(*identity, name);
        };
        services.named = [panels](const std::string& name) {
            if (const auto strong = panels.lock(); strong && strong->ghostNameHolder()) {
                strong->ghostNameHolder()->adopt(name);
            }
        };
    }
    services.flagRead = [flags = dependencies.flags](const std::string& key) { return flags && flags->isFlagSet(key); };
    services.flagSet = [flags = dependencies.flags](const std::string& key) {
        if (flags) {
            flags->setFlag(key);
        }
    };
    services.now = [] { return Support::Date::now(); };
    services.calendar = CorvelleUI::HomeViewModel::isoCalendar();
    services.executor = dependencies.executor;
    services.mainQueue = dependencies.mainQueue;
    made->room_ = CorvelleUI::RoomViewModel::create(std::move(services));

    auto& room = *made->room_;
    room.onPoke = [hub] { hub->fire(AppCore::CharacterTrigger::poke()); };
    room.onCeremonyTake = [hub](const std::string& take) { hub->fire(AppCore::CharacterTrigger::take(take)); };
    room.onBaptized = [companion] {
        if (const auto strong = companion.lock(); strong && strong->missionEngine()) {
            strong->missionEngine()->recordBaptism();
        }
    };
    room.onRoomOpened = dependencies.roomOpened;
    // A ceremony queued while the room is on screen starts at once.
    dependencies.companion->onPendingChanged
        = [weakRoom = std::weak_ptr(made->room_), onScreen = dependencies.roomOnScreen](bool pending) {
              const auto strong = weakRoom.lock();
              if (strong && pending && onScreen && onScreen()) {
                  strong->refreshAwaySummaries();
              }
          };
    Support::Log::info("Corvelle room: the companion's room is made");
    return made;
}

CompanionRoom::~CompanionRoom() = default;

} // namespace CorvelleApp

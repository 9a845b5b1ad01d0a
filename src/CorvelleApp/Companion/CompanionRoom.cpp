#include "CorvelleApp/Companion/CompanionRoom.h"

#include "AppCore/CharacterStateHub.h"
#include "CharacterKit/CeremonyDirector.h"
#include "CharacterKit/CharacterController.h"
#include "CharacterKit/MissionEngine.h"
#include "CorvelleApp/Companion/Companion.h"
#include "CorvelleApp/Companion/CompanionPanels.h"
#include "CorvelleUI/GhostName.h"
#include "CorvelleUI/Home/HomeViewModel.h"
#include "CorvelleUI/Missions/MissionsViewModel.h"
#include "CorvelleUI/Missions/MonthViewModel.h"
#include "CorvelleUI/Missions/WardrobeViewModel.h"
#include "CorvelleUI/Room/RoomViewModel.h"
#include "CorvelleUI/Room/SkinStyles.h"
#include "Store/CompanionStores.h"
#include "Store/ModeStore.h"
#include "Support/AsyncFlow.h"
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
    made->makeMonth(dependencies);
    services.reloadMonth = [month = std::weak_ptr(made->month_)] {
        if (const auto strong = month.lock()) {
            strong->refreshIfRead();
        }
    };
    made->room_ = CorvelleUI::RoomViewModel::create(std::move(services));
    made->makeMissionsBoard(dependencies);
    made->makeWardrobe(dependencies);
    made->room_->drillIns()->setModels(made->wardrobe_.get(), made->missionsBoard_.get(), made->month_.get());
    made->room_->drillIns()->setViews(QUrl(QStringLiteral("qrc:/CorvelleUI/Missions/WardrobeView.qml")),
        QUrl(QStringLiteral("qrc:/CorvelleUI/Missions/MissionsBoardView.qml")),
        QUrl(QStringLiteral("qrc:/CorvelleUI/Missions/MonthView.qml")));

    auto& room = *made->room_;
    room.onPoke = [hub] { hub->fire(AppCore::CharacterTrigger::poke()); };
    room.ceremonies()->onCeremonyTake = [hub](const std::string& take) { hub->fire(AppCore::CharacterTrigger::take(take)); };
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
                  strong->ceremonies()->refreshAwaySummaries();
              }
          };
    Support::Log::info("Corvelle room: the companion's room is made");
    return made;
}

void CompanionRoom::makeMonth(const Dependencies& dependencies)
{
    std::weak_ptr<CompanionPanels> panels = dependencies.panels;
    month_ = CorvelleUI::MonthViewModel::create(CorvelleUI::MonthViewModel::Services {
        .recordings = dependencies.recordings,
        .identity = dependencies.identity,
        .ghostName =
            [panels] {
                const auto strong = panels.lock();
                return strong ? strong->ghostName() : std::string(CorvelleUI::GhostName::defaultName);
            },
        .now = [] { return Support::Date::now(); },
        .calendar = CorvelleUI::HomeViewModel::isoCalendar(),
        .executor = dependencies.executor,
        .mainQueue = dependencies.mainQueue,
    },
        // The month reads every dictation and call: not at launch, only once its page opens.
        CorvelleUI::MonthViewModel::FirstRead::whenAsked);
}

void CompanionRoom::makeMissionsBoard(const Dependencies& dependencies)
{
    // The catalogue is a plain value read on the board's executor job.
    missionsBoard_ = CorvelleUI::MissionsViewModel::create(CorvelleUI::MissionsViewModel::Services {
        .missions = dependencies.missions,
        .skinNames = [catalog = dependencies.catalog](const std::string& skinID) -> std::optional<std::string> {
            const auto skin = catalog.skin(skinID);
            return skin ? std::optional(skin->name) : std::nullopt;
        },
        .calendar = CorvelleUI::HomeViewModel::isoCalendar(),
        .executor = dependencies.executor,
        .mainQueue = dependencies.mainQueue,
    });
}

void CompanionRoom::makeWardrobe(const Dependencies& dependencies)
{
    std::weak_ptr<Companion> companion = dependencies.companion;
    std::weak_ptr<CompanionPanels> panels = dependencies.panels;
    std::weak_ptr<CorvelleUI::RoomViewModel> room = room_;
    CorvelleUI::WardrobeViewModel::Services services;
    services.catalog = dependencies.catalog;
    services.skins = dependencies.skins;
    services.missions = dependencies.missions;
    services.identity = dependencies.identity;
    services.calendar = CorvelleUI::HomeViewModel::isoCalendar();
    services.executor = dependencies.executor;
    services.mainQueue = dependencies.mainQueue;
    if (dependencies.identity) {
        // A stored name reaches the holder every balloon reads, a first naming or a renaming.
        auto adopt = Support::weakly(panels, [](CompanionPanels& strong, const std::string& name) {
            if (strong.ghostNameHolder()) {
                strong.ghostNameHolder()->adopt(name);
            }
        });
        auto refresh = Support::weakly(room, [](CorvelleUI::RoomViewModel& strong, bool first) {
            if (!first) {
                strong.refresh();
            }
        });
        services.baptize = [identity = dependencies.identity,
                               named = Support::onMainQueue(dependencies.mainQueue,
                                   [adopt, refresh](const std::string& name, bool first) {
                                       adopt(name);
                                       refresh(first);
                                   })](const std::string& name) {
            const bool first = CorvelleUI::GhostName::storeName(*identity, name);
            named(name, first);
            return first;
        };
    }
    if (dependencies.identity && dependencies.decoder) {
        // The worn skin is read back from the identity row (the texture decoded) off the UI
        // thread; of two equips in flight only the newer dresses the ghost.
        auto equips = std::make_shared<Support::Generation>();
        services.onEquip = [flow = Support::AsyncFlow(dependencies.executor, dependencies.mainQueue),
                               identity = dependencies.identity, catalog = dependencies.catalog,
                               bundle = dependencies.bundle, decoder = dependencies.decoder, companion, room,
                               equips](const std::string& skinID) {
            const auto request = equips->next();
            flow.run(
                equips,
                [identity, catalog, bundle, decoder](std::stop_token) {
                    return Companion::resolveEquippedSkinStyle(*identity, catalog, bundle, *decoder);
                },
                [companion, room, equips, request, skinID](CharacterKit::ResolvedSkinStyle style) {
                    if (!equips->isCurrent(request)) {
                        return;
                    }
                    if (const auto strong = companion.lock(); strong && strong->character()) {
                        strong->character()->setSkin(style);
                    }
                    if (const auto strongRoom = room.lock()) {
                        strongRoom->refresh();
                    }
                    Support::Log::info("Corvelle wardrobe: the ghost now wears {}", skinID);
                });
        };
    }
    wardrobe_ = CorvelleUI::WardrobeViewModel::create(std::move(services));
    wardrobe_->onFirstNaming = [room](const std::string& name) {
        if (const auto strong = room.lock()) {
            strong->logBaptism(name, false);
        }
    };
}

CompanionRoom::~CompanionRoom() = default;

} // namespace CorvelleApp

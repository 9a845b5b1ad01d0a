#pragma once

// What the room's view tests hand to QML: the skin styles over the program's own skin
// catalogue (textures decoded from the resource bundle), and rooms over memory stores set up as
// a test describes, with the companion's pokes and the stored name read back.
#include <memory>
#include <vector>

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QQmlEngine>
#include <QStringList>
#include <QVariantMap>

#include "AppCore/ResourceBundle.h"
#include "AppCore/SkinCatalog.h"
#include "CharacterKit/CeremonyDirector.h"
#include "CharacterKit/MissionEngine.h"
#include "CorvelleUI/GhostName.h"
#include "CorvelleUI/Home/HomeViewModel.h"
#include "CorvelleUI/Hub/HubPages.h"
#include "CorvelleUI/Room/BrandMarble.h"
#include "CorvelleUI/Room/RoomViewModel.h"
#include "CorvelleUI/Room/SkinStyles.h"
#include "EventLoopQueue.h"
#include "Store/MemoryStore.h"
#include "Support/Executor.h"

class RoomFixtures : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject* styles READ styles CONSTANT)
    Q_PROPERTY(int pokes MEMBER pokes_ NOTIFY changed)

public:
    RoomFixtures()
        : styles_(std::make_shared<CorvelleUI::SkinStyles>(AppCore::SkinCatalog::loadFromBundle(),
              CorvelleUI::SkinStyles::bundleLoader(AppCore::ResourceBundle::folder(),
                  std::shared_ptr<const AppCore::ImageDecoding>(
                      &CorvelleUI::BrandMarble::imageDecoder(), [](const AppCore::ImageDecoding*) {}))))
    {
        QQmlEngine::setObjectOwnership(styles_.get(), QQmlEngine::CppOwnership);
    }

    QObject* styles() { return styles_.get(); }

    // A room on a Thursday (12 March 2026, Berlin). Options: "name" (the companion's name; none:
    // unnamed "Zib"), "dictation" (a take exists: the naming card is offered to an unnamed one),
    // "weekWords" and "meetings" (this week's figures), "equipped" (a skin id), "owned" (skin ids),
    // "missionProgress" (maps of id and progress), "pin" (a mission id), "allDone" (every mission
    // complete), "ceremonies" (maps of cerID and payload, queued; the visit starts and plays the
    // first), "adopted" (false: no identity store).
    Q_INVOKABLE QObject* makeRoom(const QVariantMap& options)
    {
        pokes_ = 0;
        Q_EMIT changed();
        auto store = std::make_shared<Store::MemoryStore>();
        store_ = store;
        const auto calendar = CorvelleUI::HomeViewModel::isoCalendar("Europe/Berlin");
        const auto now = calendar.date(2026, 3, 12, 15);
        store->saveIdentity([&](AppCore::GhostIdentityRow& row) {
            row.adoptedAt = calendar.date(2026, 3, 5, 10);
            if (options.contains("name"))
                row.name = options.value("name").toString().toStdString();
            if (options.contains("equipped"))
                row.equippedSkinID = options.value("equipped").toString().toStdString();
        });
        if (options.value("dictation").toBool() || options.contains("weekWords")) {
            AppCore::Recording take;
            take.id = "take";
            take.kind = AppCore::Recording::Kind::dictation;
            take.createdAt = calendar.date(2026, 3, 10, 9);
            take.updatedAt = take.createdAt;
            const int words = options.value("weekWords", 3).toInt();
            for (int i = 0; i < words; ++i)
                take.transcript += i == 0 ? "word" : " word";
            store->saveRecording(take);
        }
        for (int i = 0; i < options.value("meetings").toInt(); ++i) {
            AppCore::Recording call;
            call.id = "call" + std::to_string(i);
            call.kind = AppCore::Recording::Kind::call;
            call.createdAt = calendar.date(2026, 3, 11, 9 + static_cast<unsigned>(i));
            call.updatedAt = call.createdAt;
            store->saveRecording(call);
        }
        for (const auto& skin : options.value("owned").toStringList())
            store->grantSkin(skin.toStdString(), std::nullopt);
        for (const auto& entry : options.value("missionProgress").toList()) {
            AppCore::MissionRow row;
            row.mID = entry.toMap().value("id").toString().toStdString();
            row.progress = entry.toMap().value("progress").toLongLong();
            store->saveMission(row);
        }
        if (options.value("allDone").toBool()) {
            for (const auto& mission : CharacterKit::MissionEngine::catalog()) {
                AppCore::MissionRow row;
                row.mID = mission.id;
                row.progress = mission.target;
                row.completedAt = now;
                store->saveMission(row);
            }
        }
        if (options.contains("pin")) {
            AppCore::MissionRow row;
            row.mID = options.value("pin").toString().toStdString();
            for (const auto& existing : store->missions())
                if (existing.mID == row.mID)
                    row = existing;
            store->saveMission(row);
            store->pinMission(row.mID);
        }
        auto director = std::make_shared<CharacterKit::CeremonyDirector>(store, store, [now] { return now; });
        for (const auto& entry : options.value("ceremonies").toList()) {
            const auto map = entry.toMap();
            const auto id = CharacterKit::ceremonyIDFromString(map.value("cerID").toString().toStdString());
            if (id) {
                director->enqueue(*id, map.contains("payload")
                        ? std::optional(map.value("payload").toString().toStdString())
                        : std::nullopt);
            } else {
                store->enqueueCeremony(map.value("cerID").toString().toStdString(), std::nullopt);
            }
        }
        auto holder = std::make_shared<CorvelleUI::GhostName>(store);
        CorvelleUI::RoomViewModel::Services services;
        services.styles = styles_;
        if (options.value("adopted", true).toBool())
            services.identity = store;
        services.skins = store;
        services.missionStore = store;
        services.recordings = store;
        services.events = store;
        services.ceremonies = director;
        services.ghostName = [holder] { return holder->name(); };
        services.dailyMood = [] { return AppCore::DailyMood::cozy; };
        services.pendingCeremonyCount = [store] { return static_cast<std::int64_t>(store->pendingCeremonies().size()); };
        services.baptize = [store](const std::string& name) { return CorvelleUI::GhostName::storeName(*store, name); };
        services.named = [holder](const std::string& name) { holder->adopt(name); };
        services.flagRead = [](const std::string&) { return false; };
        services.flagSet = [](const std::string&) {};
        services.now = [now] { return now; };
        services.calendar = calendar;
        services.executor = std::make_shared<Support::InlineExecutor>();
        services.mainQueue = std::make_shared<EventLoopQueue>();
        auto room = CorvelleUI::RoomViewModel::create(services);
        room->onPoke = [this] {
            ++pokes_;
            Q_EMIT changed();
        };
        QQmlEngine::setObjectOwnership(room.get(), QQmlEngine::CppOwnership);
        rooms_.push_back({ room, director, holder });
        if (!options.value("ceremonies").toList().isEmpty())
            room->hubOpened();
        return room.get();
    }

    // A page registry with the Room page on `home` over `room`: on screen a visit starts, off
    // screen it ends.
    Q_INVOKABLE QObject* makePages(QObject* room)
    {
        auto pages = std::make_unique<CorvelleUI::HubPages>();
        QPointer<CorvelleUI::RoomViewModel> model = qobject_cast<CorvelleUI::RoomViewModel*>(room);
        pages->add(CorvelleUI::HubSection::home,
            { .view = QUrl(QStringLiteral("qrc:/CorvelleUI/Room/RoomView.qml")),
                .makeModel = {},
                .onScreen = [model] { if (model) model->hubOpened(); },
                .sharedModel = [model]() -> QObject* { return model.data(); },
                .offScreen = [model] { if (model) model->visitEnded(); } });
        QQmlEngine::setObjectOwnership(pages.get(), QQmlEngine::CppOwnership);
        pages_.push_back(std::move(pages));
        return pages_.back().get();
    }

    // What the last room's store holds: the companion's name ("" for none) and how many events
    // of a name were logged.
    Q_INVOKABLE QString storedName() const
    {
        const auto name = store_ ? store_->loadIdentity().name : std::nullopt;
        return QString::fromStdString(name.value_or(""));
    }
    Q_INVOKABLE int eventCount(const QString& name) const
    {
        return store_ ? static_cast<int>(store_->recentEvents(name.toStdString(), -1).size()) : 0;
    }

Q_SIGNALS:
    void changed();

private:
    struct Made {
        std::shared_ptr<CorvelleUI::RoomViewModel> room;
        std::shared_ptr<CharacterKit::CeremonyDirector> director;
        std::shared_ptr<CorvelleUI::GhostName> holder;
    };
    std::shared_ptr<CorvelleUI::SkinStyles> styles_;
    std::shared_ptr<Store::MemoryStore> store_;
    std::vector<Made> rooms_;
    std::vector<std::unique_ptr<CorvelleUI::HubPages>> pages_;
    int pokes_ = 0;
};

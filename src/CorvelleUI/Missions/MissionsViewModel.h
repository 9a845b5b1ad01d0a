#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "CorvelleUI/Kit/HubListModel.h"
#include "CorvelleUI/Missions/MissionBoard.h"
#include "Store/CompanionStores.h"
#include "Support/AsyncFlow.h"
#include "Support/Date.h"

namespace CorvelleUI {

// The missions board's model: the catalogue's missions in trail order (side quests last) as one
// list of mission rows, each naming its trail, and the pinned mission (at most one). Reloads,
// pins and unpins read and write the mission store off the UI thread and publish the rebuilt
// rows on it; of two in flight only the newer publishes. Pinning an unknown or completed mission
// writes nothing and rebuilds nothing. Store failures never surface: the rows then show what the
// store gives (every mission fresh when it cannot be read).
//
// UI thread only. Made through `create`, which starts the first reload.
class MissionsViewModel : public QObject, public std::enable_shared_from_this<MissionsViewModel> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")
    // Every mission, trail by trail; roles below.
    Q_PROPERTY(CorvelleUI::HubListModel* missions READ missions CONSTANT)
    // The trails in display order: maps of `id`, `title` and `isSideQuest`.
    Q_PROPERTY(QVariantList trails READ trailList NOTIFY sectionsChanged)

public:
    enum Roles {
        trailRole = HubListModel::firstRowRole, // the trail's id (QString)
        trailTitleRole, // the trail's display title (QString)
        isSideQuestRole, // the trail is the side quests' (bool)
        titleRole, // the mission's title (QString)
        detailRole, // its one-line description (QString)
        progressLabelRole, // "2/3 apps", or empty when not started or complete (QString)
        ringFractionRole, // 0 to 1 (double)
        completeRole, // (bool)
        completedLabelRole, // "Mar 4, 2025", or empty (QString)
        pinnedRole, // (bool)
        hasRewardRole, // (bool)
        rewardSkinIDRole, // (QString)
        rewardNameRole, // (QString)
        rewardEarnedRole, // (bool)
        firstInTrailRole, // the first row of its trail's card (bool)
        lastInTrailRole, // the last row of its trail's card (bool)
        accessibleLabelRole, // what a screen reader says for the row (QString)
    };
    Q_ENUM(Roles)

    struct Services {
        std::shared_ptr<Store::MissionStore> missions;
        // Names of reward skins; called off the UI thread, so it must be safe from any thread.
        MissionBoard::SkinNames skinNames;
        // Completion dates are written in its zone.
        Support::Calendar calendar = Support::Calendar::current();
        std::shared_ptr<Support::Executor> executor;
        std::shared_ptr<Support::MainQueue> mainQueue;
    };

    static std::shared_ptr<MissionsViewModel> create(Services services);
    ~MissionsViewModel() override;

    // Rebuilds from the store.
    Q_INVOKABLE void reload();
    // Makes `missionID` the one pinned mission (creating its row when it has none), then
    // rebuilds; nothing for an id outside the catalogue or a completed mission.
    Q_INVOKABLE void pin(const QString& missionID);
    // Unpins every mission, then rebuilds.
    Q_INVOKABLE void unpin();

    HubListModel* missions() { return &list_; }
    const std::vector<MissionBoard::TrailSection>& sections() const { return sections_; }
    QVariantList trailList() const;
    // How many rebuilds have published since the model was made.
    std::int64_t publishedRebuilds() const { return publishedRebuilds_; }

    // The rows of the catalogue's missions over the store, as a rebuild makes them; any thread.
    static std::vector<MissionBoard::TrailSection> build(
        Store::MissionStore& store, const MissionBoard::SkinNames& skinNames, const Support::Calendar& calendar);

Q_SIGNALS:
    // The sections changed.
    void sectionsChanged();

private:
    explicit MissionsViewModel(Services services);
    void publish(std::vector<MissionBoard::TrailSection> sections);

    Services services_;
    Support::AsyncFlow flow_;
    Support::Generation rebuilds_;
    HubListModel list_;
    std::vector<MissionBoard::TrailSection> sections_;
    std::int64_t publishedRebuilds_ = 0;
};

} // namespace CorvelleUI

#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include "AppCore/CharacterState.h"
#include "AppCore/CompanionRows.h"
#include "AppCore/DailyMood.h"
#include "AppCore/SkinCatalog.h"
#include "CorvelleUI/Room/RoomCeremonies.h"
#include "CorvelleUI/Room/RoomDeck.h"
#include "CorvelleUI/Room/RoomDrillIns.h"
#include "CorvelleUI/Room/RoomLabels.h"
#include "CorvelleUI/Room/RoomServices.h"
#include "CorvelleUI/Room/RoomSnapshot.h"
#include "CorvelleUI/Room/RoomValues.h"
#include "CorvelleUI/Room/SkinStyles.h"
#include "Support/AsyncFlow.h"
#include "Support/Date.h"
#include "Support/Subscription.h"

namespace CorvelleUI {

// The companion's room: what the hub's Room page shows (the stage's state and skin, the name,
// whether the naming card is offered; the labels and cards in `deck`, the ceremony on stage and
// the away lines in `ceremonies`) and what it does (visits, naming, skipping it).
//
// A refresh reads every store in one job on the executor and publishes every field in one turn
// of the UI thread; of two refreshes in flight only the newer publishes, and work that waits for
// a refresh (a visit's start) runs once a refresh begun after it has published. It refreshes by
// itself after committed changes of the recordings, at most once per turn. The ceremony
// director is used on the UI thread. A change signal is sent only when its values changed.
// Store failures count as no data and are not reported.
//
// UI thread only. Made through `create`; a job in flight keeps it alive until it lands.
class RoomViewModel : public QObject, public std::enable_shared_from_this<RoomViewModel> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the application makes the room once")
    // {activity, mood, moodIntensity, audioLevel} as the portrait reads it; empty until the
    // state stream's first value.
    Q_PROPERTY(QVariantMap stageState READ stageStateValue NOTIFY stageStateChanged)
    Q_PROPERTY(bool hasStageState READ hasStageState NOTIFY stageStateChanged)
    // The equipped skin, drawn through `styles`.
    Q_PROPERTY(QString stageSkinID READ stageSkinIDValue NOTIFY stageSkinChanged)
    // What the stage wears now: a new or founding coat's skin while its ceremony plays, else
    // `stageSkinID`.
    Q_PROPERTY(QString shownSkinID READ shownSkinID NOTIFY shownSkinChanged)
    Q_PROPERTY(QString name READ nameValue NOTIFY nameChanged)
    Q_PROPERTY(bool showsBaptismCard READ showsBaptismCard NOTIFY showsBaptismCardChanged)
    Q_PROPERTY(bool visitActive READ visitActive NOTIFY visitActiveChanged)
    Q_PROPERTY(CorvelleUI::SkinStyles* styles READ styles CONSTANT)
    // The drill-ins' models and pages, set by the application.
    Q_PROPERTY(CorvelleUI::RoomDrillIns* drillIns READ drillIns CONSTANT)
    // The ceremony on stage and the away lines.
    Q_PROPERTY(CorvelleUI::RoomCeremonies* ceremonies READ ceremonies CONSTANT)
    // The adoption and mood labels, the week's, the mission's and the wardrobe's cards.
    Q_PROPERTY(CorvelleUI::RoomDeck* deck READ deck CONSTANT)

public:

    // What the room reads and calls, and what one refresh gathers (RoomSnapshot::gather).
    using Services = RoomServices;
    using Snapshot = RoomSnapshot;

    // Subscribes to the state stream and starts the first refresh.
    static std::shared_ptr<RoomViewModel> create(Services services);
    ~RoomViewModel() override;

    // ---- Set by the application right after `create` ----
    std::function<void()> onPoke;
    std::function<void()> onRoomOpened;
    std::function<void()> onBaptized;
    RoomDrillIns* drillIns() { return &drillIns_; }
    // Its take handler is set by the application too.
    RoomCeremonies* ceremonies() { return &ceremonies_; }
    RoomDeck* deck() { return &deck_; }

    // Recomputes every derived field; `then` runs once a refresh begun now or later has
    // published.
    Q_INVOKABLE void refresh() { refresh({}); }
    void refresh(std::function<void()> then);
    // A visit starts (once until it ends): the away lines are cleared, the room refreshes, then
    // the one re-invitation to name him may be granted, "ev_hub_opened" is logged, the room's
    // visit is reported and the next ceremony starts.
    Q_INVOKABLE void hubOpened();
    Q_INVOKABLE void visitEnded();
    // Names him when the name passes the rules and the store takes it; a first naming queues its
    // ceremony, is reported and logged ("ev_baptism"); a renaming refreshes.
    Q_INVOKABLE void baptize(const QString& name, bool viaDice);
    void logBaptism(const std::string& name, bool viaDice);
    Q_INVOKABLE void skipBaptism();
    // The stage was clicked.
    Q_INVOKABLE void poke();

    const std::optional<AppCore::CharacterState>& stageState() const { return stageState_; }
    const std::string& stageSkinID() const { return stageSkinID_; }
    const std::string& name() const { return name_; }
    bool showsBaptismCard() const { return showsBaptismCard_; }
    bool visitActive() const { return visitActive_; }
    bool reinviteGrantedThisSession() const { return reinviteGranted_; }
    std::int64_t publishedRefreshes() const { return publishedRefreshes_; }
    SkinStyles* styles() const { return services_.styles.get(); }

    QVariantMap stageStateValue() const;
    bool hasStageState() const { return stageState_.has_value(); }
    QString stageSkinIDValue() const { return QString::fromStdString(stageSkinID_); }
    QString shownSkinID() const { return shownSkinID_; }
    QString nameValue() const { return QString::fromStdString(name_); }

Q_SIGNALS:
    void stageStateChanged();
    void stageSkinChanged();
    void shownSkinChanged();
    void nameChanged();
    void showsBaptismCardChanged();
    void visitActiveChanged();
    // After every published refresh, equal values included.
    void refreshed();

private:
    explicit RoomViewModel(Services services);
    void start();
    void publish(Snapshot snapshot);
    void setStageState(const AppCore::CharacterState& state);
    // Sends `shownSkinChanged` when the stage's skin or the coat a ceremony shows changed it.
    void updateShownSkin();
    void setShowsBaptismCard(bool shows);
    void grantReinviteIfDue();
    void logEvent(std::string name, std::map<std::string, std::string> properties);

    Services services_;
    Support::AsyncFlow flow_;
    Support::Generation refreshes_;
    std::vector<std::function<void()>> afterRefresh_;
    Support::Subscription stateSink_;
    Support::Subscription storeChanges_;

    std::optional<AppCore::CharacterState> stageState_;
    std::string stageSkinID_ = std::string(AppCore::SkinCatalog::commonSkinID);
    QString shownSkinID_ = QString::fromStdString(stageSkinID_);
    std::string name_ = "Zib";
    bool showsBaptismCard_ = false;
    // The identity row the last refresh read, for the re-invitation.
    std::optional<AppCore::GhostIdentityRow> lastIdentity_;
    bool reinviteGranted_ = false;
    bool visitActive_ = false;
    std::int64_t publishedRefreshes_ = 0;
    RoomDrillIns drillIns_;
    RoomCeremonies ceremonies_;
    RoomDeck deck_;
};

} // namespace CorvelleUI

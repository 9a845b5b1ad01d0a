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
// the adoption and mood labels, the week's figures, the mission and wardrobe cards, whether the
// naming card is offered, the ceremony on stage and the lines of what happened while the user
// was away) and what it does (visits, naming, skipping it, ceremonies one at a time).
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
    // "" when absent.
    Q_PROPERTY(QString adoptedLabel READ adoptedLabelValue NOTIFY labelsChanged)
    Q_PROPERTY(bool hasAdoptedLabel READ hasAdoptedLabel NOTIFY labelsChanged)
    Q_PROPERTY(QString moodLabel READ moodLabelValue NOTIFY labelsChanged)
    Q_PROPERTY(QString receiptLine READ receiptLineValue NOTIFY weekChanged)
    Q_PROPERTY(CorvelleUI::RoomWeekDashboard weekDashboard READ weekDashboard NOTIFY weekChanged)
    Q_PROPERTY(bool hasMissionCard READ hasMissionCard NOTIFY missionCardChanged)
    Q_PROPERTY(CorvelleUI::RoomMissionCard missionCard READ missionCardValue NOTIFY missionCardChanged)
    Q_PROPERTY(bool hasWardrobeCard READ hasWardrobeCard NOTIFY wardrobeCardChanged)
    Q_PROPERTY(CorvelleUI::RoomWardrobeCard wardrobeCard READ wardrobeCardValue NOTIFY wardrobeCardChanged)
    Q_PROPERTY(bool showsBaptismCard READ showsBaptismCard NOTIFY showsBaptismCardChanged)
    Q_PROPERTY(bool hasPlayingCeremony READ hasPlayingCeremony NOTIFY playingCeremonyChanged)
    Q_PROPERTY(CorvelleUI::RoomPlayingCeremony playingCeremony READ playingCeremonyValue NOTIFY playingCeremonyChanged)
    // The name of the skin a new or founding coat's ceremony names, "" when the catalogue has none.
    Q_PROPERTY(QString ceremonySkinName READ ceremonySkinName NOTIFY playingCeremonyChanged)
    Q_PROPERTY(QStringList awaySummaries READ awaySummariesValue NOTIFY awaySummariesChanged)
    Q_PROPERTY(bool visitActive READ visitActive NOTIFY visitActiveChanged)
    Q_PROPERTY(CorvelleUI::SkinStyles* styles READ styles CONSTANT)
    // The drill-ins' models and pages, set by the application.
    Q_PROPERTY(CorvelleUI::RoomDrillIns* drillIns READ drillIns CONSTANT)

public:
    using MissionCard = RoomMissionCard;
    using WardrobeSlot = RoomWardrobeSlot;
    using WardrobeCard = RoomWardrobeCard;
    using WeekDashboard = RoomWeekDashboard;
    using PlayingCeremony = RoomPlayingCeremony;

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
    // A one-shot take of the companion by its name ("bigHappyWake", "happyWake", "wave").
    std::function<void(const std::string&)> onCeremonyTake;
    RoomDrillIns* drillIns() { return &drillIns_; }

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
    // Starts the next pending ceremony when none plays; the others become away lines.
    Q_INVOKABLE void refreshAwaySummaries();
    Q_INVOKABLE void ceremonyFinished();
    // The stage was clicked.
    Q_INVOKABLE void poke();

    const std::optional<AppCore::CharacterState>& stageState() const { return stageState_; }
    const std::string& stageSkinID() const { return stageSkinID_; }
    const std::string& name() const { return name_; }
    const std::optional<std::string>& adoptedLabel() const { return adoptedLabel_; }
    const std::string& moodLabel() const { return moodLabel_; }
    const std::string& receiptLine() const { return receiptLine_; }
    const WeekDashboard& weekDashboard() const { return week_; }
    const std::optional<MissionCard>& missionCard() const { return missionCard_; }
    const std::optional<WardrobeCard>& wardrobeCard() const { return wardrobeCard_; }
    bool showsBaptismCard() const { return showsBaptismCard_; }
    const std::optional<PlayingCeremony>& playingCeremony() const { return playingCeremony_; }
    const std::vector<std::string>& awaySummaries() const { return awaySummaries_; }
    bool visitActive() const { return visitActive_; }
    bool reinviteGrantedThisSession() const { return reinviteGranted_; }
    std::int64_t publishedRefreshes() const { return publishedRefreshes_; }
    SkinStyles* styles() const { return services_.styles.get(); }

    QVariantMap stageStateValue() const;
    bool hasStageState() const { return stageState_.has_value(); }
    QString stageSkinIDValue() const { return QString::fromStdString(stageSkinID_); }
    QString shownSkinID() const;
    QString nameValue() const { return QString::fromStdString(name_); }
    QString adoptedLabelValue() const { return QString::fromStdString(adoptedLabel_.value_or("")); }
    bool hasAdoptedLabel() const { return adoptedLabel_.has_value(); }
    QString moodLabelValue() const { return QString::fromStdString(moodLabel_); }
    QString receiptLineValue() const { return QString::fromStdString(receiptLine_); }
    bool hasMissionCard() const { return missionCard_.has_value(); }
    MissionCard missionCardValue() const { return missionCard_.value_or(MissionCard {}); }
    bool hasWardrobeCard() const { return wardrobeCard_.has_value(); }
    WardrobeCard wardrobeCardValue() const { return wardrobeCard_.value_or(WardrobeCard {}); }
    bool hasPlayingCeremony() const { return playingCeremony_.has_value(); }
    PlayingCeremony playingCeremonyValue() const { return playingCeremony_.value_or(PlayingCeremony {}); }
    QString ceremonySkinName() const;
    QStringList awaySummariesValue() const;

Q_SIGNALS:
    void stageStateChanged();
    void stageSkinChanged();
    void shownSkinChanged();
    void nameChanged();
    void labelsChanged();
    void weekChanged();
    void missionCardChanged();
    void wardrobeCardChanged();
    void showsBaptismCardChanged();
    void playingCeremonyChanged();
    void awaySummariesChanged();
    void visitActiveChanged();
    // After every published refresh, equal values included.
    void refreshed();

private:
    explicit RoomViewModel(Services services);
    void start();
    void publish(Snapshot snapshot);
    void setStageState(const AppCore::CharacterState& state);
    void setPlaying(std::optional<PlayingCeremony> playing);
    void setAwaySummaries(std::vector<std::string> lines);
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
    std::string name_ = "Zib";
    std::optional<std::string> adoptedLabel_;
    std::string moodLabel_ = "feeling: calm";
    std::string receiptLine_ = RoomLabels::makeReceiptLine(0, 0, 0);
    WeekDashboard week_;
    std::optional<MissionCard> missionCard_;
    std::optional<WardrobeCard> wardrobeCard_;
    bool showsBaptismCard_ = false;
    std::optional<PlayingCeremony> playingCeremony_;
    std::vector<std::string> awaySummaries_;
    // The identity row the last refresh read, for the re-invitation.
    std::optional<AppCore::GhostIdentityRow> lastIdentity_;
    bool reinviteGranted_ = false;
    bool visitActive_ = false;
    std::int64_t publishedRefreshes_ = 0;
    RoomDrillIns drillIns_;
};

} // namespace CorvelleUI

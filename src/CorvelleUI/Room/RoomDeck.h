#pragma once

#include <optional>
#include <string>

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "CorvelleUI/Room/RoomLabels.h"
#include "CorvelleUI/Room/RoomSnapshot.h"
#include "CorvelleUI/Room/RoomValues.h"

namespace CorvelleUI {

// The room's labels and cards: the adoption and mood labels under the name, the week's figures
// and its receipt line, the mission card and the wardrobe card, as the room's last published
// refresh found them. A change signal is sent
// only when its values changed. UI thread only.
class RoomDeck : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the room makes its cards")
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

public:
    using QObject::QObject;

    // Takes the adoption label a refresh gathered and today's mood label.
    void publishLabels(const RoomSnapshot& snapshot, std::string moodLabel);
    // Takes the cards a refresh gathered; each card's signal goes out when it changed.
    void publishCards(const RoomSnapshot& snapshot);

    const std::optional<std::string>& adoptedLabel() const { return adoptedLabel_; }
    const std::string& moodLabel() const { return moodLabel_; }

    const std::string& receiptLine() const { return receiptLine_; }
    const RoomWeekDashboard& weekDashboard() const { return week_; }
    const std::optional<RoomMissionCard>& missionCard() const { return missionCard_; }
    const std::optional<RoomWardrobeCard>& wardrobeCard() const { return wardrobeCard_; }

    QString adoptedLabelValue() const { return QString::fromStdString(adoptedLabel_.value_or("")); }
    bool hasAdoptedLabel() const { return adoptedLabel_.has_value(); }
    QString moodLabelValue() const { return QString::fromStdString(moodLabel_); }
    QString receiptLineValue() const { return QString::fromStdString(receiptLine_); }
    bool hasMissionCard() const { return missionCard_.has_value(); }
    RoomMissionCard missionCardValue() const { return missionCard_.value_or(RoomMissionCard {}); }
    bool hasWardrobeCard() const { return wardrobeCard_.has_value(); }
    RoomWardrobeCard wardrobeCardValue() const { return wardrobeCard_.value_or(RoomWardrobeCard {}); }

Q_SIGNALS:
    void labelsChanged();
    void weekChanged();
    void missionCardChanged();
    void wardrobeCardChanged();

private:
    std::optional<std::string> adoptedLabel_;
    std::string moodLabel_ = "feeling: calm";
    std::string receiptLine_ = RoomLabels::makeReceiptLine(0, 0, 0);
    RoomWeekDashboard week_;
    std::optional<RoomMissionCard> missionCard_;
    std::optional<RoomWardrobeCard> wardrobeCard_;
};

} // namespace CorvelleUI

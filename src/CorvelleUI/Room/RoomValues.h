#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <QMetaType>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "CharacterKit/CeremonyID.h"

namespace CorvelleUI {

// The values the room's page and cards draw, as the room's model publishes them. Plain values
// with field-wise equality; QML reads them through their properties.

// The mission on the room's mission card. Its progress is as stored (the card clamps it).
struct RoomMissionCard {
    Q_GADGET
    QML_VALUE_TYPE(roomMissionCard)
    Q_PROPERTY(QString id READ qmlID)
    Q_PROPERTY(QString title READ qmlTitle)
    Q_PROPERTY(QString detail READ qmlDetail)
    Q_PROPERTY(qint64 progress MEMBER progress)
    Q_PROPERTY(qint64 target MEMBER target)
    // "" when absent.
    Q_PROPERTY(QString rewardSkinID READ qmlRewardSkinID)
    Q_PROPERTY(QString rewardSkinName READ qmlRewardSkinName)
    Q_PROPERTY(bool hasRewardSkinID READ hasRewardSkinID)
    Q_PROPERTY(bool hasRewardSkinName READ hasRewardSkinName)

public:
    std::string id;
    std::string title;
    std::string detail;
    std::int64_t progress = 0;
    std::int64_t target = 0;
    std::optional<std::string> rewardSkinID;
    std::optional<std::string> rewardSkinName;

    QString qmlID() const { return QString::fromStdString(id); }
    QString qmlTitle() const { return QString::fromStdString(title); }
    QString qmlDetail() const { return QString::fromStdString(detail); }
    QString qmlRewardSkinID() const { return QString::fromStdString(rewardSkinID.value_or("")); }
    QString qmlRewardSkinName() const { return QString::fromStdString(rewardSkinName.value_or("")); }
    bool hasRewardSkinID() const { return rewardSkinID.has_value(); }
    bool hasRewardSkinName() const { return rewardSkinName.has_value(); }
    bool operator==(const RoomMissionCard&) const = default;
};

// One of the wardrobe card's next skins: owned already, or one being worked towards.
struct RoomWardrobeSlot {
    Q_GADGET
    QML_VALUE_TYPE(roomWardrobeSlot)
    Q_PROPERTY(QString id READ qmlID)
    Q_PROPERTY(QString name READ qmlName)
    Q_PROPERTY(bool owned MEMBER owned)

public:
    std::string id;
    std::string name;
    bool owned = false;

    QString qmlID() const { return QString::fromStdString(id); }
    QString qmlName() const { return QString::fromStdString(name); }
    bool operator==(const RoomWardrobeSlot&) const = default;
};

struct RoomWardrobeCard {
    Q_GADGET
    QML_VALUE_TYPE(roomWardrobeCard)
    Q_PROPERTY(QString equippedID READ qmlEquippedID)
    Q_PROPERTY(QString equippedName READ qmlEquippedName)
    // At most two RoomWardrobeSlot values, in display order.
    Q_PROPERTY(QVariantList next READ qmlNext)

public:
    std::string equippedID;
    std::string equippedName;
    std::vector<RoomWardrobeSlot> next;

    QString qmlEquippedID() const { return QString::fromStdString(equippedID); }
    QString qmlEquippedName() const { return QString::fromStdString(equippedName); }
    QVariantList qmlNext() const;
    bool operator==(const RoomWardrobeCard&) const = default;
};

// The week's dictation figures: words, minutes of typing saved, calls, and words per day from
// Monday, with today's place among them.
struct RoomWeekDashboard {
    Q_GADGET
    QML_VALUE_TYPE(roomWeekDashboard)
    Q_PROPERTY(qint64 weekWords MEMBER weekWords)
    Q_PROPERTY(qint64 minutesSaved MEMBER minutesSaved)
    Q_PROPERTY(qint64 meetings MEMBER meetings)
    Q_PROPERTY(QVariantList weekBars READ qmlWeekBars)
    Q_PROPERTY(int todayIndex MEMBER todayIndex)

public:
    std::int64_t weekWords = 0;
    std::int64_t minutesSaved = 0;
    std::int64_t meetings = 0;
    std::vector<std::int64_t> weekBars = std::vector<std::int64_t>(7, 0);
    int todayIndex = 0;

    QVariantList qmlWeekBars() const;
    bool operator==(const RoomWeekDashboard&) const = default;
};

// The ceremony on the stage: its queue id, its ceremony id and payload (the new name of a
// naming, the skin id of a new or founding coat).
struct RoomPlayingCeremony {
    Q_GADGET
    QML_VALUE_TYPE(roomPlayingCeremony)
    Q_PROPERTY(qint64 id MEMBER id)
    Q_PROPERTY(QString cerID READ qmlCerID)
    Q_PROPERTY(QString payload READ qmlPayload)
    Q_PROPERTY(bool hasPayload READ hasPayload)
    // The ceremony id's raw value when it is a known one, else "" (shown as a milestone).
    Q_PROPERTY(QString kind READ qmlKind)

public:
    std::int64_t id = 0;
    std::string cerID;
    std::optional<std::string> payload;

    std::optional<CharacterKit::CeremonyID> kind() const { return CharacterKit::ceremonyIDFromString(cerID); }
    // How long the page keeps it on stage before it ends it, in seconds.
    double holdDuration(bool reduceMotion) const;

    QString qmlCerID() const { return QString::fromStdString(cerID); }
    QString qmlPayload() const { return QString::fromStdString(payload.value_or("")); }
    bool hasPayload() const { return payload.has_value(); }
    QString qmlKind() const;
    Q_INVOKABLE double holdSeconds(bool reduceMotion) const { return holdDuration(reduceMotion); }
    bool operator==(const RoomPlayingCeremony&) const = default;
};

} // namespace CorvelleUI

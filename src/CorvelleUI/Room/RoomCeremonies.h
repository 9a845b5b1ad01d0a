#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include "CorvelleUI/Room/RoomValues.h"

namespace CharacterKit {
class CeremonyDirector;
}

namespace CorvelleUI {

class SkinStyles;

// The room's ceremonies: the one on stage, the name of the coat it shows, and the lines of the
// ones that happened while the user was away. Ceremonies start one at a time from the director's
// queue; those it gives to summarise become away lines and are marked played. A change signal
// is sent only when its values changed. UI thread only.
class RoomCeremonies : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the room makes its ceremonies")
    Q_PROPERTY(bool hasPlayingCeremony READ hasPlayingCeremony NOTIFY playingCeremonyChanged)
    Q_PROPERTY(CorvelleUI::RoomPlayingCeremony playingCeremony READ playingCeremonyValue NOTIFY playingCeremonyChanged)
    // The name of the skin a new or founding coat's ceremony names, "" when the catalogue has none.
    Q_PROPERTY(QString ceremonySkinName READ ceremonySkinName NOTIFY playingCeremonyChanged)
    Q_PROPERTY(QStringList awaySummaries READ awaySummariesValue NOTIFY awaySummariesChanged)

public:
    // Either may be null: without a director nothing plays, without styles no skin is named.
    RoomCeremonies(std::shared_ptr<CharacterKit::CeremonyDirector> director, std::shared_ptr<SkinStyles> styles,
        QObject* parent = nullptr);

    // A one-shot take of the companion by its name ("bigHappyWake", "happyWake", "wave").
    std::function<void(const std::string&)> onCeremonyTake;

    // Starts the next pending ceremony when none plays; the others become away lines.
    Q_INVOKABLE void refreshAwaySummaries();
    Q_INVOKABLE void ceremonyFinished();
    // A visit starts: the last visit's away lines go.
    void clearAwaySummaries() { setAwaySummaries({}); }

    const std::optional<RoomPlayingCeremony>& playingCeremony() const { return playing_; }
    const std::vector<std::string>& awaySummaries() const { return awaySummaries_; }
    // The skin a new or founding coat's ceremony puts on the stage while it plays.
    std::optional<std::string> coatSkinID() const;

    bool hasPlayingCeremony() const { return playing_.has_value(); }
    RoomPlayingCeremony playingCeremonyValue() const { return playing_.value_or(RoomPlayingCeremony {}); }
    QString ceremonySkinName() const;
    QStringList awaySummariesValue() const;

Q_SIGNALS:
    void playingCeremonyChanged();
    // After `playingCeremonyChanged`, when `coatSkinID` changed with it.
    void coatSkinChanged();
    void awaySummariesChanged();

private:
    void setPlaying(std::optional<RoomPlayingCeremony> playing);
    void setAwaySummaries(std::vector<std::string> lines);

    std::shared_ptr<CharacterKit::CeremonyDirector> director_;
    std::shared_ptr<SkinStyles> styles_;
    std::optional<RoomPlayingCeremony> playing_;
    std::vector<std::string> awaySummaries_;
};

} // namespace CorvelleUI

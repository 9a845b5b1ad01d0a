#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "CorvelleUI/Room/RoomValues.h"

namespace CorvelleUI {

// What the Room page and its cards say and measure, so the views only place it: the stage's and
// the cards' accessible sentences, the ring's fraction and text, the week's figures and the body
// row's split. QML reads it as the `RoomCards` singleton. Any thread.
class RoomCards : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static constexpr double bodyRowGap = 16;
    static constexpr double stageShare = 0.55;

    explicit RoomCards(QObject* parent = nullptr);

    // "<name> — tap to poke him".
    Q_INVOKABLE static QString stageLabel(const QString& name);
    // The stage column's width in a body row of `width`.
    Q_INVOKABLE static double stageColumnWidth(double width);
    // progress ÷ target within 0 … 1; 0 for a target below 1.
    Q_INVOKABLE static double ringFraction(qint64 progress, qint64 target);
    // The progress clamped to 0 … target, "/", the target.
    Q_INVOKABLE static QString progressText(qint64 progress, qint64 target);
    Q_INVOKABLE static QString missionSummary(bool present, const CorvelleUI::RoomMissionCard& card);
    Q_INVOKABLE static QString wardrobeSummary(bool present, const CorvelleUI::RoomWardrobeCard& card);
    Q_INVOKABLE static QString awaySummary(const QStringList& lines);
    // "12,345"; "~1,234m"; the plain "1234".
    Q_INVOKABLE static QString weekWords(qint64 words);
    Q_INVOKABLE static QString typingSaved(qint64 minutes);
    Q_INVOKABLE static QString meetings(qint64 meetings);
    // The receipt sentence and " Open the month view.".
    Q_INVOKABLE static QString weekSummary(const CorvelleUI::RoomWeekDashboard& dashboard);
    // The ceremony card's sentence for a kind ("" for the kinds without a card).
    Q_INVOKABLE static QString ceremonyCardText(const QString& kind);
};

} // namespace CorvelleUI

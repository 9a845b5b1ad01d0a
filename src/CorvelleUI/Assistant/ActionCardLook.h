#pragma once

#include <QColor>
#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include "CorvelleUI/Kit/HubPalette.h"

namespace CorvelleUI {

// The fixed colours and palette rules of the e-mail and event cards, for their views:
// `ActionCardLook.actionAmber` (the marks and warning lines), the commit capsule's two colours
// (the primary buttons' royal gradient, top first), the card's fill and border for a palette,
// and where a symbol's drawing lives. Every value is built once; main thread only.
class ActionCardLook : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QColor actionAmber READ actionAmber CONSTANT)
    Q_PROPERTY(QColor commitTop READ commitTop CONSTANT)
    Q_PROPERTY(QColor commitBottom READ commitBottom CONSTANT)

public:
    static QColor actionAmber();
    static QColor commitTop();
    static QColor commitBottom();
    // The accent at 12% by night and 8% by day.
    Q_INVOKABLE static QColor cardFill(const CorvelleUI::HubPalette& palette);
    // The accent at 35% in both appearances.
    Q_INVOKABLE static QColor cardBorder(const CorvelleUI::HubPalette& palette);
};

} // namespace CorvelleUI

#pragma once

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace CorvelleUI {

// How a live note is drawn: the section titles' and the bullets' colours and sizes, the dotted
// underline of unsure terms and the bullets' stamps. Views read it as a `liveNoteStyle`; the
// live-call panel's is `LiveNoteStyles.panel`.
struct LiveNoteStyle {
    Q_GADGET
    QML_VALUE_TYPE(liveNoteStyle)
    Q_PROPERTY(QColor headerColor MEMBER headerColor)
    Q_PROPERTY(QColor bodyColor MEMBER bodyColor)
    Q_PROPERTY(QColor flagColor MEMBER flagColor)
    Q_PROPERTY(QColor refColor MEMBER refColor)
    Q_PROPERTY(double bodyFontSize MEMBER bodyFontSize)
    Q_PROPERTY(double headerFontSize MEMBER headerFontSize)

public:
    QColor headerColor;
    QColor bodyColor;
    QColor flagColor;
    QColor refColor;
    double bodyFontSize = 13;
    double headerFontSize = 10.5;

    // Ink at 50 % for titles, ink for bullets, ink at 35 % for the underline, accent at 80 % for
    // stamps; 13 and 10.5.
    static LiveNoteStyle panel();
    bool operator==(const LiveNoteStyle&) const = default;
};

class LiveNoteStyles : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(CorvelleUI::LiveNoteStyle panel READ panel CONSTANT)

public:
    explicit LiveNoteStyles(QObject* parent = nullptr)
        : QObject(parent)
    {
    }
    static LiveNoteStyle panel() { return LiveNoteStyle::panel(); }
};

} // namespace CorvelleUI

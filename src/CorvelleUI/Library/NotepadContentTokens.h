#pragma once

#include <QColor>
#include <QFont>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include "CorvelleUI/Kit/HubPalette.h"

namespace CorvelleUI {

// How NotepadContentView is styled: its heading row, gaps, fonts and colours. Two sets are in
// use: `standard()` for the call notes, on the companion theme's ink, and `panel(palette)` for
// the floating notepad, on the hub palette. Views read them as `notepadContentTokens` values
// from the `NotepadTokens` singleton. Sizes in logical pixels; fonts carry point sizes made from
// them through GhostTheme::points.
struct NotepadContentTokens {
    Q_GADGET
    QML_VALUE_TYPE(notepadContentTokens)
    // Qt::AlignTop or Qt::AlignVCenter: how the mark, the title block and the close button line
    // up in the heading row.
    Q_PROPERTY(int headerAlignment MEMBER headerAlignment CONSTANT)
    Q_PROPERTY(double headerSpacing MEMBER headerSpacing CONSTANT)
    Q_PROPERTY(double headerGap MEMBER headerGap CONSTANT)
    // 0: no gap at all between the editor and the footer.
    Q_PROPERTY(double footerGap MEMBER footerGap CONSTANT)
    Q_PROPERTY(QColor kickerColor MEMBER kickerColor CONSTANT)
    Q_PROPERTY(QFont titleFont MEMBER titleFont CONSTANT)
    Q_PROPERTY(QColor titleColor MEMBER titleColor CONSTANT)
    Q_PROPERTY(QFont closeFont MEMBER closeFont CONSTANT)
    Q_PROPERTY(QColor closeColor MEMBER closeColor CONSTANT)
    Q_PROPERTY(double closeHit MEMBER closeHit CONSTANT)
    Q_PROPERTY(QFont editorFont MEMBER editorFont CONSTANT)
    Q_PROPERTY(QColor editorColor MEMBER editorColor CONSTANT)
    Q_PROPERTY(QColor editorBackground MEMBER editorBackground CONSTANT)

public:
    int headerAlignment = Qt::AlignVCenter;
    double headerSpacing = 0;
    double headerGap = 0;
    double footerGap = 0;
    QColor kickerColor;
    QFont titleFont;
    QColor titleColor;
    QFont closeFont;
    QColor closeColor;
    double closeHit = 0;
    QFont editorFont;
    QColor editorColor;
    QColor editorBackground;

    static NotepadContentTokens standard();
    static NotepadContentTokens panel(const HubPalette& palette);
    bool operator==(const NotepadContentTokens&) const = default;
};

// The token sets for views: `NotepadTokens.standard` and `NotepadTokens.panel(palette)`.
class NotepadTokens : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(CorvelleUI::NotepadContentTokens standard READ standard CONSTANT)

public:
    explicit NotepadTokens(QObject* parent = nullptr);
    static NotepadContentTokens standard() { return NotepadContentTokens::standard(); }
    Q_INVOKABLE static CorvelleUI::NotepadContentTokens panel(const CorvelleUI::HubPalette& palette)
    {
        return NotepadContentTokens::panel(palette);
    }
};

} // namespace CorvelleUI

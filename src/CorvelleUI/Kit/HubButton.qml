import QtQuick
import QtQuick.Templates as T
import CorvelleUI

// The plain button of every hub page: no chrome of its own, its content and background come
// from the page. The whole shape takes the pointer (empty parts of a row included), Space
// presses it while it has the focus, and assistive technology sees a button named
// `accessibleName`, pressable, with the selected state while `selected`. While the focus
// came from the keyboard the focus ring shows around it, following `focusRadius`.
T.AbstractButton {
    id: button
    property string accessibleName: text
    property bool selected: false
    property real focusRadius: 8

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)
    padding: 0
    focusPolicy: Qt.StrongFocus
    hoverEnabled: true

    Accessible.role: Accessible.Button
    Accessible.name: button.accessibleName
    Accessible.selectable: true
    Accessible.selected: button.selected
    Accessible.onPressAction: button.clicked()

    FocusRing {
        shown: button.visualFocus
        controlRadius: button.focusRadius
    }
}

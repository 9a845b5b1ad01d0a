import QtQuick
import QtQuick.Templates as T

// The plain button of every hub page: no chrome of its own, its content and background come
// from the page. The whole shape takes the pointer (empty parts of a row included), Space
// presses it while it has the focus, and assistive technology sees a button named
// `accessibleName`, pressable, with the selected state while `selected`.
T.AbstractButton {
    id: button
    property string accessibleName: text
    property bool selected: false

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
}

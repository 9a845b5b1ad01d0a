import QtQuick
import CorvelleUI

// The label of a filled channel action: the title in 12-point semibold white on a royal capsule,
// at half opacity while `busy`. Its width follows the title; its height is fixed.
Item {
    id: label
    property hubPalette palette: HubPalettes.day
    property string title
    property bool busy: false
    property real sidePadding: 14
    property real labelHeight: 30

    implicitWidth: caption.implicitWidth + 2 * sidePadding
    implicitHeight: labelHeight
    Accessible.ignored: true

    Rectangle {
        objectName: "capsule"
        anchors.fill: parent
        radius: height / 2
        antialiasing: true
        color: label.palette.royal
        opacity: label.busy ? 0.5 : 1
    }
    KitText {
        id: caption
        anchors.centerIn: parent
        text: label.title
        textFormat: Text.PlainText
        color: "white"
        font.pointSize: GhostTheme.type12
        font.weight: Font.DemiBold
        Accessible.ignored: true
    }
}

import QtQuick
import CorvelleUI

// A card's top row: its symbol in the accent, its title, and at the trailing edge a cross whose
// whole 20 by 20 square cancels the card.
Item {
    id: header
    required property var palette
    required property string icon
    required property string title
    signal cancel()

    implicitHeight: Math.max(titleText.implicitHeight, 20)
    implicitWidth: row.implicitWidth + 4 + 20

    Row {
        id: row
        anchors.verticalCenter: parent.verticalCenter
        spacing: GhostTheme.space7
        SymbolIcon {
            objectName: "header-symbol"
            anchors.verticalCenter: parent.verticalCenter
            width: 13
            height: 13
            name: header.icon
            color: header.palette.accent
        }
        KitText {
            id: titleText
            objectName: "header-title"
            anchors.verticalCenter: parent.verticalCenter
            text: header.title
            textFormat: Text.PlainText
            color: header.palette.textPrimary
            font.pointSize: GhostTheme.type13_5
            font.weight: Font.DemiBold
        }
    }
    Item {
        id: cross
        objectName: "header-cancel"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        width: 20
        height: 20
        SymbolIcon {
            anchors.centerIn: parent
            width: 11
            height: 11
            name: "xmark"
            color: header.palette.textTertiary
        }
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: header.cancel()
        }
        Accessible.role: Accessible.Button
        Accessible.name: qsTr("Cancel")
        Accessible.onPressAction: header.cancel()
    }
}

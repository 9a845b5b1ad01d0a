import QtQuick
import CorvelleUI

// What stands in for a list that the date filter emptied: "Nothing in this range." over a
// "Show all" button (read as "Clear date filter"), which calls `onClear` once and changes
// nothing itself.
Item {
    id: empty
    required property hubPalette palette
    property var onClear: function() {}

    Column {
        anchors.centerIn: parent
        spacing: GhostTheme.space8
        KitText {
            objectName: "empty-title"
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Nothing in this range."
            textFormat: Text.PlainText
            color: empty.palette.textPrimary
            font.pointSize: GhostTheme.type15
            font.weight: Font.DemiBold
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        HubButton {
            objectName: "show-all"
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Show all"
            accessibleName: "Clear date filter"
            contentItem: KitText {
                text: "Show all"
                textFormat: Text.PlainText
                color: empty.palette.accentBright
                font.pointSize: GhostTheme.type12
                font.weight: Font.DemiBold
            }
            onClicked: empty.onClear()
        }
    }
}

import QtQuick
import CorvelleUI

// One conversation of the assistant page's list: its title over the time of its last update,
// the whole row pressable; only the selected row has the pill behind it. A secondary click asks
// for the conversation's menu.
HubButton {
    id: row
    required property hubPalette palette
    required property string rowId
    required property string title
    required property string timeLabel
    property bool isSelected: false
    signal menuRequested(real x, real y)

    accessibleName: row.title
    selected: row.isSelected
    implicitHeight: titleText.implicitHeight + timeText.implicitHeight + 3 + 16

    background: Item {
        visible: row.isSelected
        Rectangle {
            anchors.fill: parent
            radius: GhostTheme.radius8
            color: row.palette.navPillFill
        }
        // The edge fades from the top: only its upper half is drawn.
        Item {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            height: parent.height / 2
            clip: true
            Rectangle {
                width: parent.width
                height: row.height
                radius: GhostTheme.radius8
                color: "transparent"
                border.width: 1
                border.color: row.palette.navPillEdge
            }
        }
    }
    contentItem: Column {
        leftPadding: GhostTheme.space10
        rightPadding: GhostTheme.space10
        topPadding: GhostTheme.space8
        bottomPadding: GhostTheme.space8
        spacing: GhostTheme.space3
        KitText {
            id: titleText
            objectName: "conversation-title"
            width: row.width - 20
            text: row.title
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            color: row.isSelected ? row.palette.textPrimary : row.palette.textSecondary
            font.pointSize: GhostTheme.type12_5
            font.weight: Font.DemiBold
        }
        KitText {
            id: timeText
            objectName: "conversation-time"
            width: row.width - 20
            text: row.timeLabel
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            color: row.palette.textTertiary
            font.pointSize: GhostTheme.type10_5
        }
    }
    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: eventPoint => row.menuRequested(eventPoint.position.x, eventPoint.position.y)
    }
}

import QtQuick
import CorvelleUI

// The channel's members to tick as the people who may see something: one row per member, the
// whole row the click, a tick while `selectedIDs` holds the member. A ListView, so a channel of
// thousands makes only the rows on screen.
ListView {
    id: list
    property hubPalette colors: HubPalettes.day
    property var selectedIDs: []
    property string idPrefix
    property real maximumHeight: 260
    signal toggled(string userID)
    width: parent ? parent.width : 0
    // The rows are of one height, so the list's is known without making them all.
    height: Math.min(count > 0 ? count * 43 - 1 : 0, maximumHeight)
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    delegate: Column {
        id: row
        required property int index
        required property string rowId
        required property string name
        required property string initials
        required property bool isSelf
        readonly property bool ticked: list.selectedIDs.indexOf(rowId) >= 0
        width: list.width
        SettingsRowDivider { colors: list.colors; visible: row.index > 0 }
        HubButton {
            objectName: list.idPrefix + row.rowId
            width: parent.width
            height: 42
            accessibleName: row.name
            selected: row.ticked
            onClicked: list.toggled(row.rowId)
            background: Item { }
            contentItem: Item {
                MemberAvatar {
                    id: avatar
                    anchors.left: parent.left
                    anchors.verticalCenter: parent.verticalCenter
                    colors: list.colors
                    size: 26
                    initials: row.initials
                    highlighted: row.isSelf
                }
                KitText {
                    anchors.left: avatar.right
                    anchors.leftMargin: GhostTheme.space10
                    anchors.right: tick.left
                    anchors.rightMargin: GhostTheme.space8
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.name
                    textFormat: Text.PlainText
                    elide: Text.ElideMiddle
                    maximumLineCount: 1
                    color: list.colors.textPrimary
                    font.pointSize: GhostTheme.type12_5
                }
                SymbolGlyph {
                    id: tick
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    symbol: row.ticked ? "checkmark.circle.fill" : "circle"
                    size: GhostTheme.type14
                    color: row.ticked ? list.colors.royal : list.colors.textTertiary
                }
            }
        }
    }
}

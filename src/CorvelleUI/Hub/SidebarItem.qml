import QtQuick
import CorvelleUI

// One section's row in the sidebar: its symbol and title, 36 high, the whole row pressable,
// with the selection's tinted, outlined rounded rectangle while selected. Reads the sidebar
// model's row.
HubButton {
    id: item
    required property string section
    required property string title
    required property string symbol
    required property string group
    property hubPalette palette: HubPalettes.day
    required property bool isSelected

    objectName: "sidebar-" + section
    width: parent ? parent.width : 168
    height: 36
    leftPadding: GhostTheme.space10
    rightPadding: GhostTheme.space10
    accessibleName: title
    selected: isSelected

    background: Rectangle {
        objectName: "sidebar-selection"
        visible: item.selected
        radius: GhostTheme.radius8
        antialiasing: true
        color: Qt.rgba(item.palette.royal.r, item.palette.royal.g, item.palette.royal.b, item.palette.isDark ? 0.22 : 0.12)
        border.width: 1
        border.color: Qt.rgba(item.palette.royal.r, item.palette.royal.g, item.palette.royal.b, 0.25)
    }
    contentItem: Row {
        spacing: GhostTheme.space10
        SymbolGlyph {
            width: 17
            anchors.verticalCenter: parent.verticalCenter
            horizontalAlignment: Text.AlignHCenter
            symbol: item.symbol
            size: GhostTheme.type13
            color: item.selected ? item.palette.royal : item.palette.textSecondary
        }
        KitText {
            anchors.verticalCenter: parent.verticalCenter
            text: item.title
            textFormat: Text.PlainText
            color: item.selected ? item.palette.textPrimary : item.palette.textSecondary
            font.pointSize: GhostTheme.type13
            font.weight: Font.Medium
            font.letterSpacing: 0.1
            Accessible.ignored: true
        }
    }
}

import QtQuick
import CorvelleUI

// One tab of the call page's topic strip: its symbol and label on the chosen-pill background
// while active; the whole pill takes the pointer.
HubButton {
    id: tab
    required property hubPalette palette
    required property string label
    required property string symbol
    property color tintColor: palette.textSecondary
    property bool active: false

    text: label
    selected: active
    height: 32
    leftPadding: GhostTheme.space13
    rightPadding: GhostTheme.space13
    background: NavPillBackground {
        palette: tab.palette
        active: tab.active
    }
    contentItem: Row {
        spacing: GhostTheme.space6
        SymbolGlyph {
            anchors.verticalCenter: parent.verticalCenter
            symbol: tab.symbol
            size: GhostTheme.type11
            weight: Font.DemiBold
            color: tab.active ? tab.tintColor : GhostTheme.shade(tab.palette.textSecondary, 0.7)
        }
        KitText {
            anchors.verticalCenter: parent.verticalCenter
            text: tab.label
            textFormat: Text.PlainText
            color: tab.active ? tab.palette.textPrimary : tab.palette.textSecondary
            font.pointSize: GhostTheme.type12_5
            font.weight: Font.DemiBold
        }
    }
}
